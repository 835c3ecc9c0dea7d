// The client library's header declares its whole surface: a program that includes
// api/VxApi.h alone reaches every client function, the package decoders among them.
// Naming each function here makes a declaration that goes missing a build failure.
#include <gtest/gtest.h>

#include <string>

#include "api/VxApi.h"

namespace {

// One row of the table below: the function's name as text, for the failure message, and its
// address. The address is stored as void (*)() whatever the function's real type, so that
// functions of unlike signatures fit into one array.
struct Declared {
    const char* name;
    // Only compared with null. Calling through this type would be undefined behaviour for a
    // function of another signature; the pointer would first have to be cast back to its own type.
    void (*address)();
};

// F is deduced from the pointer passed in, so one helper takes every signature in the table.
// Deduction needs one definite function: the bare address of an overloaded name does not settle F,
// which is why overloads go through the second macro.
template <class F>
Declared declared(const char* name, F* function) {
    // A function pointer may be converted to another function pointer type with reinterpret_cast,
    // and the value survives the way there and back. A static_cast between two different function
    // types would not compile.
    return {name, reinterpret_cast<void (*)()>(function)};
}

// For a name with a single declaration: vxping becomes declared("vxping", &vxping). The signature
// is not pinned, so a changed parameter list still builds, but a second overload of the name
// breaks the build until its row moves to the other macro.
#define VX_FUNCTION(name) declared(#name, &name)
// The cast picks the overload whose type matches exactly, return type included, so such a row pins
// the whole signature: with int (*)() it selects the vxreset that takes no parameters. Commas
// inside the parentheses of type do not split the macro argument. The rows of one overloaded name
// carry the same text, so a failure message does not tell them apart.
#define VX_OVERLOAD(name, type) declared(#name, static_cast<type>(&name))

// Taking an address also uses the function, so a name that is declared but defined in nothing
// linked fails at link time. The table is kept by hand: a new client function is covered once it
// has a row, and an overloaded one needs a row for each overload.
const Declared kSurface[] = {
    VX_FUNCTION(_vx_api_callback_command),
    VX_OVERLOAD(_vx_api_command, int (*)(VxCommand&, VxResult&)),
    VX_OVERLOAD(_vx_api_command, int (*)(int, VxCommand&, VxJobIdList&)),
    VX_FUNCTION(_vx_api_work_command),
    VX_FUNCTION(_vx_debug_init_job),
    VX_FUNCTION(_vx_debug_submit),
    VX_FUNCTION(_vx_get_log),
    VX_FUNCTION(_vx_get_worker_flight_checks),
    VX_FUNCTION(_vx_init_api),
    VX_FUNCTION(_vx_init_assign),
    VX_FUNCTION(_vx_interprit_callbackids),
    VX_FUNCTION(_vx_interprit_jobids),
    VX_FUNCTION(_vx_interprit_workids),
    VX_FUNCTION(_vx_is_job_command),
    VX_FUNCTION(_vx_is_work_command),
    VX_FUNCTION(_vx_jobinit),
    VX_FUNCTION(_vx_logstream),
    VX_FUNCTION(_vx_run_flight_checks),
    VX_FUNCTION(_vx_set_assign),
    VX_FUNCTION(_vx_set_job),
    VX_FUNCTION(_vx_set_jobid),
    VX_FUNCTION(_vxsystem_unix),
    VX_FUNCTION(_vxsystem_win32),
    VX_FUNCTION(vx_debug),
    VX_FUNCTION(vx_delete_preference),
    VX_FUNCTION(vx_get_preferences),
    VX_FUNCTION(vx_set_preference),
    VX_OVERLOAD(vxadmincommand, int (*)(VxAdminOrder&, VxAdminResult&)),
    VX_OVERLOAD(vxadmincommand, int (*)(const VxString&)),
    VX_FUNCTION(vxadmingroupperm),
    VX_FUNCTION(vxadminuserperm),
    VX_FUNCTION(vxarchivejob),
    VX_FUNCTION(vxassignmentinfo),
    VX_FUNCTION(vxbackup),
    VX_FUNCTION(vxblock),
    VX_FUNCTION(vxblockwork),
    VX_FUNCTION(vxbottom),
    VX_FUNCTION(vxcapturehosts),
    VX_FUNCTION(vxcheckpassword),
    VX_OVERLOAD(vxcommand, int (*)(VxCommand&, VxResult&)),
    VX_OVERLOAD(vxcommand, int (*)(int, VxCommand&, VxJobIdList&)),
    VX_OVERLOAD(vxcommandwork, int (*)(VxCommand&, VxResult&)),
    VX_OVERLOAD(vxcommandwork, int (*)(int, VxCommand&, VxWorkIdList&)),
    VX_FUNCTION(vxcompletework),
    VX_FUNCTION(vxconfigworkers),
    VX_OVERLOAD(vxconvertpath, VxString (*)(const VxString&, VxPathMap&)),
    VX_OVERLOAD(vxconvertpath, VxString (*)(const VxString&)),
    VX_FUNCTION(vxcurrentdomain),
    VX_FUNCTION(vxcurrenttime),
    VX_FUNCTION(vxcurrentuser),
    VX_FUNCTION(vxdeletevariable),
    VX_FUNCTION(vxdeleteworkerproperties),
    VX_FUNCTION(vxdeleteworkerresources),
    VX_FUNCTION(vxdutyinfo),
    VX_FUNCTION(vxencryptpassword),
    VX_FUNCTION(vxerror),
    VX_FUNCTION(vxfarminfo),
    VX_FUNCTION(vxfilterparam),
    VX_FUNCTION(vxgetclientlogpath),
    VX_FUNCTION(vxgetfiles),
    VX_FUNCTION(vxgetsupervisor),
    VX_FUNCTION(vxgettimeout),
    VX_FUNCTION(vxgetvariable),
    VX_FUNCTION(vxgrouppermissions),
    VX_FUNCTION(vxhist),
    VX_FUNCTION(vxhostinfo),
    VX_FUNCTION(vxhostorder),
    VX_FUNCTION(vxhostping),
    VX_FUNCTION(vxinterrupt),
    VX_FUNCTION(vxisadmin),
    VX_FUNCTION(vxjobconfig),
    VX_FUNCTION(vxjobid),
    VX_FUNCTION(vxjobinfo),
    VX_FUNCTION(vxjobobj),
    VX_FUNCTION(vxjoborder),
    VX_FUNCTION(vxjobtypeavailable),
    VX_FUNCTION(vxkill),
    VX_FUNCTION(vxkillwork),
    VX_FUNCTION(vxlistfiles),
    VX_FUNCTION(vxlocalconfig),
    VX_FUNCTION(vxlocalupdateconfig),
    VX_FUNCTION(vxmigrate),
    VX_FUNCTION(vxmodify),
    VX_FUNCTION(vxping),
    VX_FUNCTION(vxpreempt),
    VX_FUNCTION(vxqueuesummary),
    VX_FUNCTION(vxqueuetally),
    VX_FUNCTION(vxrecoverjob),
    VX_FUNCTION(vxremove),
    VX_FUNCTION(vxremovecallback),
    VX_FUNCTION(vxremovehost),
    VX_OVERLOAD(vxreportjob, int (*)(VxSubjob&)),
    VX_OVERLOAD(vxreportjob, int (*)(const VxStatus&)),
    VX_FUNCTION(vxreportwork),
    VX_FUNCTION(vxrequestwork),
    VX_FUNCTION(vxrequeue),
    VX_FUNCTION(vxrequeuework),
    VX_OVERLOAD(vxreset, int (*)()),
    VX_OVERLOAD(vxreset, int (*)(VxCommand&, VxJobIdList&)),
    VX_FUNCTION(vxresource),
    VX_FUNCTION(vxresume),
    VX_FUNCTION(vxresync),
    VX_FUNCTION(vxretire),
    VX_FUNCTION(vxretirework),
    VX_FUNCTION(vxretry),
    VX_FUNCTION(vxretrywork),
    VX_FUNCTION(vxsendworkerconfig),
    VX_FUNCTION(vxsetclientlogpath),
    VX_FUNCTION(vxsetsupervisor),
    VX_FUNCTION(vxsettimeout),
    VX_FUNCTION(vxsetvariable),
    VX_FUNCTION(vxshove),
    VX_FUNCTION(vxsleep),
    VX_FUNCTION(vxstats),
    VX_FUNCTION(vxstderr),
    VX_FUNCTION(vxstderrstream),
    VX_FUNCTION(vxstdout),
    VX_FUNCTION(vxstdoutstream),
    VX_FUNCTION(vxsubid),
    VX_FUNCTION(vxsubjobobj),
    VX_FUNCTION(vxsubmit),
    VX_FUNCTION(vxsubmitcallback),
    VX_FUNCTION(vxsubmitgraph),
    VX_FUNCTION(vxsubmitpost),
    VX_FUNCTION(vxsupervisorconfig),
    VX_FUNCTION(vxsupervisorinfo),
    VX_FUNCTION(vxsupervisorlock),
    VX_FUNCTION(vxsupervisorsetmode),
    VX_FUNCTION(vxsupervisorunlock),
    VX_FUNCTION(vxsupervisorunsetmode),
    VX_FUNCTION(vxsuspend),
    VX_OVERLOAD(vxsystem, int (*)(VxString, unsigned char, VxString)),
    VX_OVERLOAD(vxsystem, int (*)(VxString, VxString)),
    VX_OVERLOAD(vxsystem, int (*)(VxString)),
    VX_FUNCTION(vxthishostname),
    VX_FUNCTION(vxtop),
    VX_FUNCTION(vxtrigger),
    VX_FUNCTION(vxunblock),
    VX_FUNCTION(vxunblockwork),
    VX_FUNCTION(vxupdatepassword),
    VX_FUNCTION(vxupdateresource),
    VX_FUNCTION(vxupdateworkerproperties),
    VX_FUNCTION(vxupdateworkerresources),
    VX_FUNCTION(vxuserpermissions),
    VX_FUNCTION(vxusers),
    VX_FUNCTION(vxversion),
    VX_FUNCTION(vxwaitfor),
    VX_FUNCTION(vxworkerassign),
    VX_FUNCTION(vxworkerconfig),
    VX_FUNCTION(vxworkerdelete),
    VX_FUNCTION(vxworkerinfo),
    VX_OVERLOAD(vxworkerlock, int (*)(VxOrder&, VxHostnameList&)),
    VX_OVERLOAD(vxworkerlock, int (*)(VxString&, const VxString&)),
    VX_FUNCTION(vxworkerpathmap),
    VX_FUNCTION(vxworkerping),
    VX_FUNCTION(vxworkerqueue),
    VX_FUNCTION(vxworkerreboot),
    VX_FUNCTION(vxworkershutdown),
    VX_FUNCTION(vxworkerundelete),
    VX_FUNCTION(vxworkerupdateproperties),
    VX_FUNCTION(vxworkerupdateresources),
    VX_FUNCTION(vxworkerupdatevars),
    VX_FUNCTION(vxdecodepackage),
    VX_FUNCTION(vxdecodepackagexml),
};

#undef VX_FUNCTION
#undef VX_OVERLOAD

TEST(ApiHeader, DeclaresEveryClientFunction) {
    // Walking the table puts it to use at run time. EXPECT_NE goes on after a failure, so one null
    // address does not hide the rows behind it.
    for (const Declared& d : kSurface)
        EXPECT_NE(d.address, nullptr) << d.name;
}

// The table only takes addresses. This test calls two of the functions, so it also shows that the
// header brings in the string type their arguments and results need.
TEST(ApiHeader, PackageDecodersAnswerThroughIt) {
    // The std::string around value() makes this a comparison of text, and it copies the text
    // within the same expression, while the object the decoder returned still exists.
    EXPECT_EQ(std::string(vxdecodepackage(VxString("")).value()), "\n");
    EXPECT_EQ(std::string(vxdecodepackagexml(VxString("")).value()), "");
}

}  // namespace
