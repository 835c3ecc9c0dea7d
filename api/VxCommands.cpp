// Job, work and callback commands, and the id texts scripts name their targets with.
#include <algorithm>
#include <cstdio>
#include <new>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "api/VxCallSettings.h"
#include "api/VxCommandReply.h"
#include "api/VxCommandWrapper.h"
#include "core/VxDebug.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "expr/VxRange.h"
#include "farm/VxBumpCommand.h"

namespace {

// The actions the supervisor knows, as closed ranges.
constexpr int kAccepted[][2] = {{201, 201}, {207, 211}, {215, 217}, {219, 221}, {223, 227},
                                {231, 231}, {290, 291}, {604, 615}, {802, 802}};
// Top and bottom of the queue: no tags of their own, sent as a bump.
constexpr int kTop = 290;
constexpr int kBottom = 291;

bool isAccepted(int code) {
    for (const auto& range : kAccepted)
        if (code >= range[0] && code <= range[1]) return true;
    return false;
}

// ---- id texts ----

// The two parts of an id text at its first own separator (all of it is the first part
// when there is none); false when a separator of another kind of id comes before it.
// What follows the own separator is never tested.
bool splitIdText(const VxString& text, char own, char otherA, char otherB, VxString& first,
                 VxString& second) {
    const char* p = text.value();
    const int n = text.length();
    for (int i = 0; i < n; ++i) {
        if (p[i] == otherA || p[i] == otherB) return false;
        if (p[i] == own) {
            first = VxString(p, i);
            second = VxString(p + i + 1, n - i - 1);
            return true;
        }
    }
    first = text;
    second = VxString();
    return true;
}

// What one id text names, counted before any id is made: the numbers before its
// separator and, for job and callback ids, those after it (subjob or call numbers); for
// work ids what follows the separator is the name, which every id gets a copy of.
struct IdText {
    VxString first, second;
    long long count = 0;
    long long nameBytes = 0;  // of all the ids' copies of the name
};

// Reads text as one kind of id; numbered kinds multiply the numbers of both parts. False
// when it names more than room ids (nothing is made then; a text's parts are each bounded
// by the range reader, but their product is not: "0-9999999.0-9999999" names 10^14). A
// part with an element the range reader refuses names more than that reader's bound, and
// so more than any room: the text is refused whole, never cut to the elements before it.
bool countIds(const VxString& text, char own, char otherA, char otherB, bool numbered, long long room,
              IdText& out) {
    out.count = 0;
    out.nameBytes = 0;
    if (!splitIdText(text, own, otherA, otherB, out.first, out.second)) return true;
    long long outer = 0;
    if (!VxRange::count(out.first, outer)) return false;
    if (outer == 0) return true;
    long long inner = 0;
    if (numbered && !VxRange::count(out.second, inner)) return false;
    if (outer > room || inner > room) return false;
    out.count = outer * (inner > 0 ? inner : 1);
    if (!numbered) out.nameBytes = out.count * out.second.length();
    return out.count <= room;
}

// Appends the ids a counted text names, make(number, j) for each number of the first part
// and each j below each (first-part numbers outer). False when memory ran out; the list
// then holds what it held before.
template <class List, class Make>
bool makeIds(const IdText& text, int each, List& ids, Make make) {
    if (text.count == 0) return true;
    const int before = ids.length();
    const VxRange outer(text.first);
    for (int i = 0; i < outer.length(); ++i)
        for (int j = 0; j < each; ++j) {
            auto* id = make(outer.get(i), j);
            if (id == nullptr || !ids.pushOwned(id)) {
                delete id;
                while (ids.length() > before)
                    delete ids.pop();
                return false;
            }
        }
    return true;
}

// Job ids and callback ids: numbers, then subjob or call numbers.
template <class Id, class List>
bool makeNumbered(const IdText& text, List& ids) {
    const VxRange inner(text.second);
    const int n = inner.length();
    return makeIds(text, n > 0 ? n : 1, ids, [&inner, n](int number, int j) {
        return n > 0 ? new (std::nothrow) Id(number, inner.get(j)) : new (std::nothrow) Id(number);
    });
}

bool makeWorkIds(const IdText& text, VxWorkIdList& ids) {
    const VxString& name = text.second;
    return makeIds(text, 1, ids, [&name](int job, int) {
        return name.length() > 0 ? new (std::nothrow) VxWorkId(job, name) : new (std::nothrow) VxWorkId(job);
    });
}

// The ids a list (or a command's lists together) may still take.
long long idRoom(long long held) { return held < vxlimit::CommandIds ? vxlimit::CommandIds - held : 0; }

// Why an id text names nothing.
enum class Refusal { Ids, NameBytes, Memory };

// A text refused by the id bound, by the bound of the name bytes its ids would copy or by
// memory running out names nothing, as one outside the grammar does; the reason is left
// in vxerror(), and in reason when given.
int refuseIds(Refusal why, VxString* reason = nullptr) {
    VxApiLock lock;
    char text[96];
    switch (why) {
    case Refusal::Ids:
        std::snprintf(text, sizeof text, "id texts name more than %d ids in one call", vxlimit::CommandIds);
        break;
    case Refusal::NameBytes:
        std::snprintf(text, sizeof text, "arguments carry more than %lld bytes of texts in one call",
                      vxlimit::CallTextBytes);
        break;
    case Refusal::Memory:
        std::snprintf(text, sizeof text, "out of memory making the ids of an id text");
        break;
    }
    VxCall::recordReason(VxString(text));
    if (reason != nullptr) *reason = VxString(text);
    return 0;
}

// One interpreter: the text counted against the room its list leaves (its ids' names
// against the text bound), then made.
template <class List, class Make>
int interpret(const VxString& text, char own, char otherA, char otherB, bool numbered, List& ids, Make make) {
    IdText counted;
    if (!countIds(text, own, otherA, otherB, numbered, idRoom(ids.length()), counted))
        return refuseIds(Refusal::Ids);
    if (counted.nameBytes > vxlimit::CallTextBytes) return refuseIds(Refusal::NameBytes);
    return make(counted, ids) ? 0 : refuseIds(Refusal::Memory);
}

// ---- commands ----

// One conversation of a command record, its reply judged and handed into result.
int converse(const VxCall::Row& row, VxCommand& record, VxResult& result, bool workIds) {
    VxCall call(row, &record);
    if (!call.talk()) return 0;
    return vx_command_reply(row, call.reply(), result, workIds);
}

// The bump that moves the jobs command selects to the top (290) or bottom (291): the
// command part copied, diff left at 0.
int bump(const VxCall::Row& row, int action, const VxCommand& command, VxResult& result, bool workIds) {
    VxBumpCommand record;
    record.copy(command);
    record.direction(action == kTop ? 1 : 2);
    return converse(row, record, result, workIds);
}

int apiCommand(VxCommand& command, VxResult& result) {
    const int action = command.action();
    if (!isAccepted(action)) {
        vx_debug_line(true, "ERROR: unknown command: ", action);
        return 0;
    }
    if (action == kTop || action == kBottom) {
        const VxCall::Row row = vxrow::command.tagged(vxtag::BumpJob);
        return bump(row, action, command, result, true);
    }
    const VxCall::Row row = vxrow::command.tagged(action);
    return converse(row, command, result, true);
}

// The command with action code; take picks the result's list that is appended to ids.
template <class List, class Take>
int commandInto(int code, VxCommand& command, List& ids, Take take) {
    VxApiLock lock;
    command.action(code);
    VxResult result;
    if (!apiCommand(command, result)) return 0;
    return VxCall::moveList(take(result), ids);
}

// The jobs of a reply moved behind ids: the top, bottom and modify commands.
int jobsInto(const VxCall::Row& row, int action, VxCommand& command, VxJobIdList& ids) {
    VxApiLock lock;
    VxResult result;
    const int ok =
        action != 0 ? bump(row, action, command, result, false) : converse(row, command, result, false);
    return ok ? VxCall::moveList(result.jobids(), ids) : 0;
}

}  // namespace

VxCall::Row vx_command_reply_row(const VxCall::Row& row, const VxMessage& reply, bool workIds) {
    if (reply.version() >= 530) return row;
    // Older supervisors answer with the bare id list, or with something else when the
    // command reached nothing; that still counts as done.
    const int type = reply.contenttype();
    const bool list = type == vxtype::VxJobIdList || (workIds && type == vxtype::VxWorkIdList);
    return row.expects(list ? type : 0, row.word).hands(VxCall::HandOver::Move);
}

int vx_command_hand_over(const VxCall::Row& judged, VxMessage& reply, VxResult& result) {
    switch (judged.expected) {
    case vxtype::VxResult: return VxCall::handOver(judged, reply, result);
    case vxtype::VxJobIdList: return VxCall::handOver(judged, reply, result.jobids());
    case vxtype::VxWorkIdList: return VxCall::handOver(judged, reply, result.workids());
    default: return 1;
    }
}

int vx_command_reply(const VxCall::Row& row, VxMessage& reply, VxResult& result, bool workIds) {
    const VxCall::Row judged = vx_command_reply_row(row, reply, workIds);
    const VxCall::Verdict verdict = VxCall::judge(judged, reply);
    VxCall::report(judged, verdict, reply);
    return verdict.ok ? vx_command_hand_over(judged, reply, result) : 0;
}

bool _vx_is_job_command(int code) { return code >= 200 && code < 300; }
bool _vx_is_work_command(int code) { return code >= 600 && code < 700; }

int _vx_interprit_jobids(const VxString& text, VxJobIdList& ids) {
    return interpret(text, '.', '^', ':', true, ids, makeNumbered<VxJobId, VxJobIdList>);
}

int _vx_interprit_callbackids(const VxString& text, VxCallbackIdList& ids) {
    return interpret(text, '^', ':', '.', true, ids, makeNumbered<VxCallbackId, VxCallbackIdList>);
}

int _vx_interprit_workids(const VxString& text, VxWorkIdList& ids) {
    return interpret(text, ':', '^', '.', false, ids, makeWorkIds);
}

int _vx_interprit_commandids(const VxStringList& texts, VxCommand& command, long long most,
                             long long nameRoom, long long* nameBytes, VxString* reason) {
    VxWorkIdList& works = command.workids();
    VxJobIdList& jobs = command.jobids();
    // Every text is counted before any id is made, so a call refused late builds nothing.
    long long room = std::min(idRoom(static_cast<long long>(works.length()) + jobs.length()), most);
    long long names = 0;
    IdText asWorks, asJobs;
    for (int i = 0; i < texts.length(); ++i) {
        const VxString* text = texts.get(i);
        if (text == nullptr) continue;
        if (!countIds(*text, ':', '^', '.', false, room, asWorks) ||
            !countIds(*text, '.', '^', ':', true, room - asWorks.count, asJobs))
            return refuseIds(Refusal::Ids, reason);
        room -= asWorks.count + asJobs.count;
        names += asWorks.nameBytes;
        if (names > nameRoom) return refuseIds(Refusal::NameBytes, reason);
    }
    const int worksBefore = works.length();
    const int jobsBefore = jobs.length();
    for (int i = 0; i < texts.length(); ++i) {
        const VxString* text = texts.get(i);
        if (text == nullptr) continue;
        countIds(*text, ':', '^', '.', false, vxlimit::CommandIds, asWorks);
        countIds(*text, '.', '^', ':', true, vxlimit::CommandIds, asJobs);
        if (!makeWorkIds(asWorks, works) || !makeNumbered<VxJobId>(asJobs, jobs)) {
            while (works.length() > worksBefore)
                delete works.pop();
            while (jobs.length() > jobsBefore)
                delete jobs.pop();
            return refuseIds(Refusal::Memory, reason);
        }
    }
    if (nameBytes != nullptr) *nameBytes = names;
    return 1;
}

int _vx_api_command(VxCommand& command, VxResult& result) {
    VxApiLock lock;
    return apiCommand(command, result);
}
int vxcommand(VxCommand& command, VxResult& result) { return _vx_api_command(command, result); }
int vxcommandwork(VxCommand& command, VxResult& result) { return _vx_api_command(command, result); }

int _vx_api_command(int code, VxCommand& command, VxJobIdList& ids) {
    return commandInto(code, command, ids, [](VxResult& r) -> VxJobIdList& { return r.jobids(); });
}
int _vx_api_work_command(int code, VxCommand& command, VxWorkIdList& ids) {
    return commandInto(code, command, ids, [](VxResult& r) -> VxWorkIdList& { return r.workids(); });
}
int _vx_api_callback_command(int code, VxCommand& command, VxCallbackIdList& ids) {
    return commandInto(code, command, ids, [](VxResult& r) -> VxCallbackIdList& { return r.callbackids(); });
}
int vxcommand(int code, VxCommand& command, VxJobIdList& ids) { return _vx_api_command(code, command, ids); }
int vxcommandwork(int code, VxCommand& command, VxWorkIdList& ids) {
    return _vx_api_work_command(code, command, ids);
}

// Each named command is its row's code through the form of its kind of id.
#define VX_WRAPPER(fn, List, K, form)                                        \
    int fn(VxCommand& command, List& ids) {                                  \
        static_assert(vxwrapper::fn.kind == VxCommandWrapper::K, "id kind"); \
        return form(vxwrapper::fn.code, command, ids);                       \
    }
#define VX_JOB_WRAPPER(fn) VX_WRAPPER(fn, VxJobIdList, Job, _vx_api_command)
#define VX_WORK_WRAPPER(fn) VX_WRAPPER(fn, VxWorkIdList, Work, _vx_api_work_command)

VX_JOB_WRAPPER(vxremove)
VX_JOB_WRAPPER(vxkill)
VX_JOB_WRAPPER(vxinterrupt)
VX_JOB_WRAPPER(vxpreempt)
VX_JOB_WRAPPER(vxblock)
VX_JOB_WRAPPER(vxunblock)
VX_JOB_WRAPPER(vxsuspend)
VX_JOB_WRAPPER(vxresume)
VX_JOB_WRAPPER(vxrequeue)
VX_JOB_WRAPPER(vxretry)
VX_JOB_WRAPPER(vxmigrate)
VX_JOB_WRAPPER(vxshove)
VX_JOB_WRAPPER(vxretire)
VX_JOB_WRAPPER(vxreset)
VX_WORK_WRAPPER(vxretrywork)
VX_WORK_WRAPPER(vxkillwork)
VX_WORK_WRAPPER(vxblockwork)
VX_WORK_WRAPPER(vxunblockwork)
VX_WORK_WRAPPER(vxrequeuework)
VX_WORK_WRAPPER(vxcompletework)
VX_WORK_WRAPPER(vxretirework)
VX_WRAPPER(vxremovecallback, VxCallbackIdList, Callback, _vx_api_callback_command)

int vxtop(VxCommand& command, VxJobIdList& ids) { return jobsInto(vxrow::top, kTop, command, ids); }
int vxbottom(VxCommand& command, VxJobIdList& ids) { return jobsInto(vxrow::bottom, kBottom, command, ids); }
int vxmodify(VxModifyCommand& command, VxJobIdList& ids) { return jobsInto(vxrow::modify, 0, command, ids); }
