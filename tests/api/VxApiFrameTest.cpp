// The client library's small functions: settings, pings, the clock, job archive files,
// path conversion, the local configuration file and the install directory.
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>

#include "api/VxApi.h"
#include "api/VxApiState.h"
#include "api/VxCallRows.h"
#include "config/VxDefaults.h"
#include "core/VxFile.h"
#include "core/VxMacAddress.h"
#include "core/VxOldError.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxJob.h"
#include "net/VxFrame.h"
#include "net/VxIntro.h"
#include "net/VxTags.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using ApiFrameTest = ApiFixture;

// Each timeout row runs in the same process as the one before it, so the order matters. After 5000
// has been set, the next row sets 0 and gets the configured 1234, which shows that 0 withdraws the
// earlier setting. A configured 0 counts as not configured and gives 600000. The setter answers
// its own argument even when, as with -1, that value does not become the timeout.
TEST_F(ApiFrameTest, Settings) {
    const struct {
        int set;
        const char* config;
        int timeout;
    } timeouts[] = {
        {0, "", 600000},
        {-1, "", 600000},
        {5000, "", 5000},
        {0, "client_timeout = 1234\n", 1234},
        {0, "client_timeout = 0\n", 600000},
        {5000, "client_timeout = 1234\n", 5000},
    };
    for (const auto& t : timeouts) {
        SCOPED_TRACE(t.config + std::to_string(t.set));
        ClientConfigFile file(t.config);
        EXPECT_EQ(vxsettimeout(t.set), t.set);
        EXPECT_EQ(vxgettimeout(), t.timeout);
    }
    // The rows run from the strongest source of the log path to the weakest: the path set by the
    // caller, then client_logpath, then supervisor_logpath, then the built-in /var/spool/vexo.
    const struct {
        const char* set;
        const char* config;
        const char* path;
    } logpaths[] = {
        {"/set", "client_logpath = /configured\n", "/set"},
        {"", "client_logpath = /configured\n", "/configured"},
        {"", "supervisor_logpath = /supervisor\n", "/supervisor"},
        {"", "", "/var/spool/vexo"},
    };
    for (const auto& l : logpaths) {
        SCOPED_TRACE(l.config);
        ClientConfigFile file(l.config);
        vxsetclientlogpath(VxString(l.set));
        EXPECT_EQ(str(vxgetclientlogpath()), l.path);
    }
    vxsetsupervisor(VxString("farmhead"));
    EXPECT_EQ(str(vxgetsupervisor()), "farmhead");
    // Equal addresses mean that each accessor gives a reference to one lasting object. Other tests
    // here depend on it: they write vxerror().value(-1) and read the error back through a second
    // vxerror() call, which would fail if each call gave a copy.
    EXPECT_EQ(&vxgetsupervisor(), &vxgetsupervisor());
    EXPECT_EQ(&vxerror(), &vxerror());
    EXPECT_EQ(str(vxversion()), "6.10-1");
    EXPECT_EQ(vxsupervisorlock(), 1);
    EXPECT_EQ(vxsupervisorunlock(), 1);
    EXPECT_EQ(vxsleep(0), 0u);
}

TEST_F(ApiFrameTest, IdentityOfThisProcess) {
    char name[256] = {};
    // The length passed is one less than the zeroed buffer, so the name stays terminated even if
    // the system cuts it short.
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(str(vxthishostname()), name);
    EXPECT_EQ(vxcurrentuser(), VxClient::currentuser());
    ClientConfigFile file("client_host_domain = studio.example\n");
    EXPECT_EQ(str(vxcurrentdomain()), "studio.example");
}

// ---- pings ----

const char* const kText = "supervisor 6.10";

// The address differs from machine to machine, so the expected text is built at run time instead
// of being written into the tables.
std::string macText() { return str(VxMacAddress().value()); }

// What each ping makes of each answer: the old-release marks, an old-style record's text,
// an introduction with the MAC address (not from a bare host ping); any other content
// leaves the output alone but answers 1.
TEST_F(ApiFrameTest, PingTexts) {
    enum Fn { Ping, Worker, Host };
    const struct {
        Fn fn;
        int content;
        std::string out;
    } cases[] = {
        {Ping, 0, "127.0.0.1 <3.0-8"},
        {Worker, 0, "127.0.0.1 <3.0-22"},
        {Host, 0, "127.0.0.1 <3.0-22"},
        {Ping, vxtype::VxOldError, "127.0.0.1 supervisor 6.10"},
        {Worker, vxtype::VxOldError, "127.0.0.1 supervisor 6.10"},
        {Host, vxtype::VxOldError, "127.0.0.1 supervisor 6.10"},
        {Ping, vxtype::VxIntro, "127.0.0.1 " + macText() + " supervisor 6.10"},
        {Worker, vxtype::VxIntro, "127.0.0.1 " + macText() + " supervisor 6.10"},
        {Host, vxtype::VxIntro, "127.0.0.1 supervisor 6.10"},
        {Ping, vxtype::VxStringList, "before"},
        {Worker, vxtype::VxStringList, "before"},
        {Host, vxtype::VxStringList, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fn) + " " + std::to_string(c.content));
        // The number in the row picks the reply's content. The two types that carry text are built
        // with kText, any other nonzero type is made from its code alone, and 0 sends a reply with
        // no content at all.
        VxPack* content = c.content == vxtype::VxOldError
                              ? static_cast<VxPack*>(new VxOldError(VxString(kText)))
                          : c.content == vxtype::VxIntro ? new VxIntro(VxString(kText))
                          : c.content != 0               ? VxMessage::mapobj(c.content)
                                                         : nullptr;
        TestPeer& peer = serve({PeerAction::reply(1, content)});
        VxString out("before");
        const VxString host(Loopback);
        // Only the host ping is told the peer's port. The other two take theirs from the client's
        // configuration, so they reach this peer only if the configuration names it.
        const int result = c.fn == Ping     ? vxping(out, nullptr)
                           : c.fn == Worker ? vxworkerping(host, out)
                                            : vxhostping(host, peer.port(), out);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(str(out), c.out);
    }
}

// A port has 16 bits: a larger or negative number, given by the caller or written in the
// configuration, must not reach the port of its low 16 bits. None is tried, and the
// failure's reason names the port as written.
TEST_F(ApiFrameTest, PortsOutsideSixteenBitsReachNoPeer) {
    // Two good replies are ready although none should be used. If a port were cut to 16 bits, the
    // ping would then be answered and return 1, instead of failing for some other reason and
    // hiding the mistake.
    TestPeer& peer = serve({PeerAction::reply(1), PeerAction::reply(1)});
    const auto refused = [](long long port) {
        return "unable to connect to host: port " + std::to_string(port) + " is outside 0-65535";
    };
    // Adding or subtracting 65536 leaves the low 16 bits alone. For a peer on port 40000 the
    // numbers tried are 105536 and -25536, and both would become 40000 if truncated.
    for (int port : {peer.port() + 65536, peer.port() - 65536, -1}) {
        SCOPED_TRACE(port);
        VxString out("before");
        EXPECT_EQ(vxhostping(VxString(Loopback), port, out), 0);
        EXPECT_EQ(str(out), "before");
        EXPECT_EQ(str(vxerror().value()), refused(port));
    }
    for (int port : {peer.port() + 65536, peer.port() - 65536}) {
        SCOPED_TRACE(port);
        configure(port);
        VxString out("before");
        // The two pings of a round fail with the same text, so the error is put back to -1 before
        // each. Otherwise the second check could pass on the reason left by the first.
        vxerror().value(-1);
        EXPECT_EQ(vxping(out, nullptr), 0);
        EXPECT_EQ(str(vxerror().value()), refused(port));
        vxerror().value(-1);
        EXPECT_EQ(vxworkerping(VxString(Loopback), out), 0);
        EXPECT_EQ(str(vxerror().value()), refused(port));
        EXPECT_EQ(str(out), "before");
    }
    // The return values alone cannot show that no connection was made, so the peer is asked as
    // well. It must have seen no request from either loop.
    EXPECT_TRUE(peer.requests(1, 300).empty());
}

// A ping that fails where the client keeps no error of its own still names its reason,
// never -1 'none': no supervisor set or configured, no host given, a port outside 16
// bits, a peer that answers "no answer" or turns the request away.
TEST_F(ApiFrameTest, FailedPingsNameTheirReason) {
    enum Fn { Ping, Worker, Host };
    const struct {
        const char* name;
        Fn fn;
        const char* host;
        int reply;  // the peer's reply tag; -1: no peer
        int port;   // the host ping's; 0: the peer's
        int number;
        std::string reason;
    } cases[] = {
        {"no supervisor", Ping, nullptr, -1, 0, 100000,
         "no supervisor: none set, and none configured (vx_supervisor) or found (vx_domain)"},
        {"worker ping without a host", Worker, "", -1, 0, 32, "host name unspecified"},
        {"host ping without a host", Host, "", -1, 1, 32, "host name unspecified"},
        {"port outside 16 bits", Host, Loopback, -1, 70000, vxframe::ConnectReason,
         "unable to connect to host: port 70000 is outside 0-65535"},
        {"no answer", Ping, nullptr, vxtag::NoAnswer, 0, 100000, "no answer from 127.0.0.1"},
        {"rejected", Ping, nullptr, vxtag::Rejected, 0, 1051, "connection rejected - too many connections"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset, a supervisor or an error left by an earlier row could decide this row's
        // result.
        _vx_api_reset();
        int port = c.port;
        // A row with a reply tag uses the port of the peer started for it. The others keep the
        // port in the table: 1 is within range, so the missing host is the only thing wrong in
        // that row, while 70000 is itself the fault being tested.
        if (c.reply >= 0) port = serve({PeerAction::reply(c.reply)}).port();
        VxString out("before");
        StreamCapture err;
        // The rows with a null host all call vxping, which is not given this string. The
        // substitution just keeps a null pointer away from the VxString constructor.
        const VxString host(c.host != nullptr ? c.host : "");
        const int result = c.fn == Ping     ? vxping(out, nullptr)
                           : c.fn == Worker ? vxworkerping(host, out)
                                            : vxhostping(host, port, out);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(str(out), "before");
        EXPECT_EQ(vxerror().integervalue(), c.number);
        EXPECT_EQ(str(vxerror().value()), c.reason);
    }
}

// A ping's host replaces the override for that call only.
TEST_F(ApiFrameTest, PingHostOverridesOnce) {
    serve({PeerAction::reply(1)});
    // Names under .invalid are reserved and never resolve, so a ping sent to the set supervisor
    // would fail. The answer 1 can only come through the host argument.
    vxsetsupervisor(VxString("no-such-host.invalid"));
    VxString out;
    const VxString host(Loopback);
    EXPECT_EQ(vxping(out, &host), 1);
    EXPECT_EQ(str(out), "127.0.0.1 <3.0-8");
    EXPECT_EQ(str(vxgetsupervisor()), "no-such-host.invalid");
}

// Builds the contract's subject for one ping function. The callbacks hold a pointer to this object
// and share its output text, so it must stay alive and in place until playContract has returned.
struct PingContract {
    VxString out;
    ApiSubject subject(const VxCall::Row& row, std::function<int(VxString&)> fn) {
        ApiSubject s;
        s.row = &row;
        s.normal = [] { return new VxIntro(VxString(kText)); };
        s.prepare = [this] { out = "before"; };
        s.call = [this, fn] { return fn(out); };
        s.untouched = [this] { return str(out) == "before"; };
        // The row is recognised by its address, not its contents. Callers must pass the vxrow
        // object itself, because a copy of the hostping row would be expected to show a MAC
        // address.
        const bool mac = &row != &vxrow::hostping;
        s.checkNormal = [this, mac] {
            EXPECT_EQ(str(out), std::string("127.0.0.1 ") + (mac ? macText() + " " : "") + kText);
        };
        // A reply of another class leaves the text as it was.
        const VxCall::Row* judged = &row;
        // The expected outcome comes from the row's tags, and then keepsOutput is overwritten in
        // both directions: true for the two class cases, false for every other case, whatever
        // outcomeByTags had put there.
        s.expect = [judged](ApiCase c) {
            ApiOutcome o = outcomeByTags(*judged, c);
            o.keepsOutput = c == ApiCase::WrongClass || c == ApiCase::ForgedClass;
            return o;
        };
        return s;
    }
};

TEST_F(ApiFrameTest, PingsUnderTheContract) {
    // The contract below takes its expectations from these same rows. Fixing their printed form
    // first means that an edited row fails here, instead of quietly changing the expectation along
    // with the behaviour.
    EXPECT_EQ(describeRows({&vxrow::ping, &vxrow::workerping, &vxrow::hostping}),
              "vxping 400 supervisor set | - +error | 4:- 3:- accepts 1 | 0 | none\n"
              "vxworkerping 400 worker set | - +error | 4:- 3:- accepts 1 | 0 | none\n"
              "vxhostping 400 host and port set | - +error | 4:- 3:- accepts 1 | 0 | none\n");
    PingContract ping;
    playContract(*this, ping.subject(vxrow::ping, [](VxString& out) { return vxping(out, nullptr); }));
    PingContract worker;
    playContract(*this, worker.subject(vxrow::workerping,
                                       [](VxString& out) { return vxworkerping(VxString(Loopback), out); }));
    PingContract host;
    // The peer's port is read when the ping is made, not when the subject is built, so each call
    // goes to the peer serving at that moment.
    ApiSubject s = host.subject(vxrow::hostping, [this](VxString& out) {
        return vxhostping(VxString(Loopback), peer().port(), out);
    });
    s.stall = true;  // the one host-and-port row
    playContract(*this, s);
}

// ---- clock ----

TEST_F(ApiFrameTest, CurrentTimeAsksTheSupervisorFirst) {
    TestPeer& peer = serve({PeerAction::reply(1, new VxTime(static_cast<int64_t>(Now + 60), 1))});
    // The clock is held at Now here, and the answer is that time, not the peer's Now + 60. It
    // counts from VxTime::EPOCH, hence the subtraction. That the supervisor was asked shows in the
    // recorded request and in the offset file left behind.
    EXPECT_EQ(vxcurrenttime(), static_cast<int>(Now - VxTime::EPOCH));
    const auto seen = peer.requests(1);
    ASSERT_EQ(seen.size(), 1u);
    VxMessage request;
    ASSERT_TRUE(TestPeer::decode(seen[0].payload, request));
    EXPECT_EQ(request.tag(), vxtag::CurrentTime);
    EXPECT_TRUE(VxFile::exists(_vx_time_offset_path()));
}

// On the real clock: the offset measured against a supervisor an hour ahead (or two hours
// behind) is in the time answered. The reading belongs to the middle of the round trip,
// so the answer lies between the supervisor's reading and that plus the call's length.
TEST_F(ApiFrameTest, CurrentTimeCarriesTheMeasuredOffset) {
    for (const int offset : {3600, -7200}) {
        SCOPED_TRACE(offset);
        // Passing null releases the fixed clock, so that the call measures real elapsed time.
        _vx_time_fix_now(nullptr);
        const int64_t before = time(nullptr);
        serve({PeerAction::reply(1, new VxTime(before + offset, 1))});
        const int answered = vxcurrenttime();
        const int64_t after = time(nullptr);
        EXPECT_GE(answered, before - VxTime::EPOCH + offset);
        // With before 1000, after 1002 and offset 3600, the peer's reading is 4600 and answers
        // from 4600 to 4605 pass, less EPOCH on both sides. The slack covers the length of the
        // call and the rounding to whole seconds.
        EXPECT_LE(answered, after - VxTime::EPOCH + offset + (after - before) + 1);
    }
    const int64_t fixed = Now;
    // Puts the clock back on the fixed Now, so that the real clock does not outlast this test.
    _vx_time_fix_now(&fixed);
}

// ---- job archive files ----

class ApiFileTest : public ApiFixture {
public:
    // The result is a temporary at each call below. Its c_str() is good only within the same
    // expression, so it has to go straight into a VxString.
    std::string path(const char* name) const { return files.dir / name; }
    static VxJob named(const char* name) {
        VxJob job;
        job.name(VxString(name));
        return job;
    }
};

TEST_F(ApiFileTest, ArchiveRoundTrips) {
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        const VxString file(path("job").c_str());
        VxJob job = named("shot 12");
        const int written = vxarchivejob(file, job, format);
        EXPECT_GT(written, 0);
        // All four formats write to the same path, so equal sizes also show that the previous
        // archive was replaced and not appended to.
        EXPECT_EQ(VxFile::size(file), written);
        VxJob back;
        EXPECT_GT(vxrecoverjob(file, back, format), 0);
        EXPECT_EQ(str(back.name()), "shot 12");
    }
    VxJob job = named("x");
    // The archive call does not create missing directories; it answers 0.
    EXPECT_EQ(vxarchivejob(VxString(path("missing/dir/job").c_str()), job, 1), 0);
}

// Which formats read which file: format 0 takes either, an XML list giving its first job.
TEST_F(ApiFileTest, RecoverByFormat) {
    VxJob binary = named("binary");
    binary.archive(VxString(path("binary").c_str()));
    VxJob single = named("single");
    single.archiveXML(VxString(path("single.xml").c_str()));
    VxJobList list;
    list.pushOwned(new VxJob(named("first")));
    list.pushOwned(new VxJob(named("second")));
    list.archiveXML(VxString(path("list.xml").c_str()));

    // Of these files, formats 1 and 3 read only the binary one and format 2 only the single XML
    // job. The list is tried with format 0 alone.
    const struct {
        const char* file;
        int format;
        const char* name;  // null: nothing read
    } cases[] = {
        {"binary", 0, "binary"},     {"binary", 1, "binary"},     {"binary", 2, nullptr},
        {"binary", 3, "binary"},     {"single.xml", 0, "single"}, {"single.xml", 1, nullptr},
        {"single.xml", 2, "single"}, {"single.xml", 3, nullptr},  {"list.xml", 0, "first"},
        {"missing", 0, nullptr},     {"missing", 1, nullptr},     {"missing", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.format));
        // The job starts with a name that no file holds, so a successful row must really have
        // replaced it.
        VxJob job = named("kept");
        const int n = vxrecoverjob(VxString(path(c.file).c_str()), job, c.format);
        if (c.name == nullptr) {
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_GT(n, 0);
            EXPECT_EQ(str(job.name()), c.name);
        }
    }
}

// ---- paths ----

TEST_F(ApiFrameTest, ConvertPath) {
    const VxString path("/Net/Show/shot");
    VxPathMap empty;
    EXPECT_EQ(vxconvertpath(path, empty), path);
    VxPathMap map;
    // The map entry is in lower case and the path is not, so the prefix matches without regard to
    // case. "/Net/Show" becomes "/mnt/show" and the remaining "/shot" is kept as it was.
    map.addToDirectMap(VxString("/net/show"), VxString("/mnt/show"));
    EXPECT_EQ(str(vxconvertpath(path, map)), "/mnt/show/shot");
    EXPECT_EQ(vxconvertpath(path), path);  // no assignment

    VxAssignment assignment;
    // The library's shared state now points at a local object. The pointer must be cleared before
    // the function returns, and the checks in between are EXPECT, not ASSERT, so that a failure
    // cannot skip that step.
    VxApiState::get().assignment = &assignment;
    EXPECT_EQ(vxconvertpath(path), path);  // its map is empty
    // The map is filled after the assignment was installed, so the conversion has to look it up at
    // each call.
    assignment.pathmap() = map;
    EXPECT_EQ(str(vxconvertpath(path)), "/mnt/show/shot");
    VxApiState::get().assignment = nullptr;
}

// ---- local configuration and install directory ----

TEST_F(ApiFrameTest, LocalConfigReadsAndUpdatesTheClientFile) {
    ClientConfigFile file("# site settings\nvx_supervisor = head\nclient_timeout = 10\n");
    VxConfig section;
    EXPECT_EQ(vxlocalconfig(section), 1);
    EXPECT_EQ(str(section.option(VxString("vx_supervisor"))), "head");

    // One option already in the file and one new to it. The first is changed in place with the
    // comment above it kept, and the second goes to the end under a marker line.
    section.option(VxString("client_timeout"), VxString("20"));
    section.option(VxString("vx_domain"), VxString("farm"));
    EXPECT_EQ(vxlocalupdateconfig(section), 1);
    std::ifstream in(file.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "# site settings\nvx_supervisor = head\nclient_timeout = 20\n"
              "# these are not included in the template\nvx_domain = farm\n\n");

    VxConfig missing;
    ClientConfigFile none("");
    // The client is first pointed at a file, which is then deleted. Reading still answers 1, so a
    // caller learns that nothing was read only from valid() on the section.
    std::remove(none.path().c_str());
    EXPECT_EQ(vxlocalconfig(missing), 1);
    EXPECT_FALSE(missing.valid());
}

TEST_F(ApiFrameTest, InitApiSetsTheInstallDirectoryAboveEnvironment) {
    _vx_init_api(VxString("/opt/vx/lib/python2.7"), 2);
    // The directory is the given path without its "lib/python2.7" part, and it keeps a closing
    // slash.
    EXPECT_EQ(str(vx_default_get_vxdir()), "/opt/vx/");
    env.set("VX_DIR", "/elsewhere");
    // The object is made only for what its construction does: VX_DIR is read after the directory
    // was set, and must not replace it.
    VxClient client;  // reads the environment at level 3
    EXPECT_EQ(str(vx_default_get_vxdir()), "/opt/vx/");
}

}  // namespace
