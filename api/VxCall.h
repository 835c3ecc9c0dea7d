#ifndef VX_API_VXCALL_H
#define VX_API_VXCALL_H

#include <functional>
#include <type_traits>
#include <utility>

#include "api/VxCallSettings.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "net/VxClient.h"
#include "net/VxMessage.h"

// The one conversation every client function that talks to the farm holds, written once.
// A function states only what differs, as a Row; the engine then runs the steps:
//
//   1. a client on the caller's stack with the call's settings (VxCallSettings: the
//      configuration read once per call), the supervisor override passed on;
//   2. the conversation time-out: the one set (vxsettimeout) when the call began, when
//      greater than 0, else the configuration's client_timeout; or the client's own
//      30000 ms;
//   3. the request with the row's tag and the caller's record as borrowed content;
//   4. the conversation with the row's target;
//   5. the borrowed content detached again, on every path (the call is its guard);
//   6. a failed conversation: the row's line (on standard error unless the row says
//      standard output), the client's error kept
//      where the row says so (where the client kept none, the reason named: no host, no
//      supervisor, a rejection, a redirect without a host, no answer); result 0;
//   7. reply tag 4, where the row checks it: the peer's error recorded; result 0;
//   8. reply tag 3, where the row checks it: refused (code 2054) or the peer's error;
//   9. the content: present and of the row's class, else the row's lines and codes;
//  10. the content handed to the caller's output: only on success;
//  11. reply, request and client destroyed with the call.
//
// Steps 7 to 9 are judge(), a pure function of the row and the reply: it decides, and
// report() then prints and records what it decided. Two rules hold on every row:
//  - content is read only when present and of exactly the row's class (the reply reports
//    the class its content really is, so a peer cannot make a record pass as another);
//  - tags 3 (refused), 4 (error) and 7 (redirect) are never a success, also where a
//    function would otherwise judge the reply by its content or not look at it; when the
//    row records nothing of its own then, tag 4 records the peer's error, tag 3 code 2054
//    and tag 7 code 2051. Only replies the row marks as not examined escape this.
//
// Callers hold VxApiLock; the engine never takes it.
class VxCall {
public:
    enum class Target { Supervisor, SubSupervisor, Worker, LocalWorker, HostPort };
    // Set: the time-out set through vxsettimeout, else client_timeout. Client: the
    // client's own default (30000 ms).
    enum class Wait { Set, Client };
    // Tag 3 where the row looks at it: unchecked (only the tag rule), refused (code
    // 2054), or handled as the error reply of tag 4.
    enum class Refusal { Unchecked, Refused, AsError };
    // How the reply's content reaches the caller's output: not at all; each element
    // shifted from the reply's list and pushed onto the caller's (behind what it holds);
    // each element pushed and the reply's list released; the record assigned; the
    // caller's lists replaced by the reply's (steal, of a list or a record).
    enum class HandOver { None, Move, Push, Assign, Steal };

    // What one function does differently: built with the chain below, e.g.
    //   Row("vxjobinfo", vxtag::JobInfo).unreachable(ContactSupervisor, true)
    //       .checksError().expects(vxtype::VxJobList, "list").reportsBad(true, true)
    //       .hands(HandOver::Move)
    struct Row {
        const char* name;
        int tag;
        Target target = Target::Supervisor;
        Wait wait = Wait::Set;
        int retries = 0;                 // > 0: the retrying conversation, this count
        const char* failLine = nullptr;  // printed when the conversation fails
        bool failOnStdout = false;       // ... on standard output instead of standard error
        bool copyError = false;          // the client's error into vxerror() then
        bool checkError = false;         // tag 4 handled as an error reply
        Refusal refusal = Refusal::Unchecked;
        int accept = 0;                       // not 0: the only reply tag that succeeds
        bool examined = true;                 // false: the reply is not looked at
        int expected = 0;                     // class code of the content read; 0: none
        int expectedBefore530 = 0;            // the same for peers older than 530; 0: same
        const char* word = nullptr;           // "ERROR: <word> object returned invalid. - "
        const char* wordBefore530 = nullptr;  // the same for peers older than 530; null: same
        bool printBad = false;                // missing or wrong content prints its line
        bool printBlank = true;               // ... missing content included
        bool codeBad = false;                 // ... and records 2052, or 2053 with ID
        bool blankOk = false;                 // no content: a success that hands nothing over
        HandOver handOver = HandOver::None;

        constexpr Row(const char* n, int t) : name(n), tag(t) {}
        // The same row under another request tag (a flagged variant of a request).
        constexpr Row retag(int t) const {
            Row r = *this;
            r.tag = t;
            return r;
        }
        constexpr Row to(Target t) const {
            Row r = *this;
            r.target = t;
            return r;
        }
        constexpr Row supervisor() const { return to(Target::Supervisor); }
        // The same row sending another request tag (a row whose tag is chosen per call).
        constexpr Row tagged(int t) const {
            Row r = *this;
            r.tag = t;
            return r;
        }
        constexpr Row clientWait() const {
            Row r = *this;
            r.wait = Wait::Client;
            return r;
        }
        constexpr Row retrying(int count) const {
            Row r = *this;
            r.retries = count;
            return r;
        }
        constexpr Row unreachable(const char* line, bool copy) const {
            Row r = *this;
            r.failLine = line;
            r.copyError = copy;
            return r;
        }
        constexpr Row onStdout() const {
            Row r = *this;
            r.failOnStdout = true;
            return r;
        }
        constexpr Row blankIsEmpty() const {
            Row r = *this;
            r.blankOk = true;
            return r;
        }
        constexpr Row checksError() const {
            Row r = *this;
            r.checkError = true;
            return r;
        }
        constexpr Row refuses(Refusal how) const {
            Row r = *this;
            r.refusal = how;
            return r;
        }
        constexpr Row accepts(int replyTag) const {
            Row r = *this;
            r.accept = replyTag;
            return r;
        }
        constexpr Row unexamined() const {
            Row r = *this;
            r.examined = false;
            return r;
        }
        constexpr Row expects(int code, const char* w) const {
            Row r = *this;
            r.expected = code;
            r.word = w;
            return r;
        }
        constexpr Row before530(int code, const char* w = nullptr) const {
            Row r = *this;
            r.expectedBefore530 = code;
            r.wordBefore530 = w;
            return r;
        }
        // Missing content fails without the blank line (wrong content still prints).
        constexpr Row quietBlank() const {
            Row r = *this;
            r.printBlank = false;
            return r;
        }
        constexpr Row reportsBad(bool print, bool code) const {
            Row r = *this;
            r.printBad = print;
            r.codeBad = code;
            return r;
        }
        constexpr Row hands(HandOver h) const {
            Row r = *this;
            r.handOver = h;
            return r;
        }
    };

    // What judge() decided about one reply.
    struct Verdict {
        enum Line { NoLine, Blank, Invalid };
        enum Record { Keep, PeerError, Code };
        bool ok = false;       // the content may be handed over
        Line line = NoLine;    // printed on standard error
        Record record = Keep;  // what vxerror() takes
        int code = -1;         // Code: the number (2053 also sets ID to contenttype)
        int contenttype = 0;   // the reply's content class, for the lines and ID
    };

    // The row's lines of a failed conversation.
    static constexpr const char* ContactSupervisor = "ERROR: unable to contact supervisor.";
    static constexpr const char* ContactWorker = "ERROR: unable to contact worker.";

    // A call of row, lending content (may be null) to the request.
    explicit VxCall(const Row& row, VxPack* content = nullptr);
    ~VxCall();
    VxCall(const VxCall&) = delete;
    VxCall& operator=(const VxCall&) = delete;

    // The worker or host of a Worker or HostPort row, and the port of a HostPort row.
    VxCall& host(const VxString& host) {
        _host = host;
        return *this;
    }
    VxCall& port(int port) {
        _port = port;
        return *this;
    }
    // A supervisor override for this call instead of vxsetsupervisor()'s (null: that one).
    VxCall& override(const VxString* host) {
        _override = host;
        return *this;
    }

    // Steps 1 to 6: true when a reply came back.
    bool talk();
    // Writes the lines of failed try `attempt` (from 1), told whether the peer answered
    // (with tag 4) or the conversation failed, and answers the seconds to pause before
    // the next try (0: none); `pause` is the try's draw of 5 to 10 s.
    using TryLines = std::function<int(long long attempt, bool answered, int pause)>;
    // Steps 1 to 6 with up to `tries` conversations in the client's retrying loop, until
    // one is answered with a tag other than 4 (the request keeps its content meanwhile):
    // true when the last one got a reply. The row's failure line is printed once, after
    // the last try.
    bool talk(long long tries, const TryLines& lines);
    // Steps 1 to 4 alone: one conversation, the request's content left attached, nothing
    // printed, for loops of their own that send the same request again. The destructor
    // detaches the content.
    bool converse();
    // Steps 7 to 9 on the reply, printed and recorded: true when the content may be used.
    bool accepted();
    // talk(), accepted() and the hand-over into out (only on success); 1 or 0.
    template <class T>
    int run(T& out) {
        if (!talk() || !accepted()) return 0;
        return handOver(_row, _reply, out);
    }
    // talk() and accepted() for a row whose reply carries nothing for the caller.
    int run() { return talk() && accepted() ? 1 : 0; }

    const Row& row() const { return _row; }
    VxClient& client() { return _client; }
    VxMessage& request() { return _request; }
    VxMessage& reply() { return _reply; }

    // Steps 7 to 9 as a pure decision.
    static Verdict judge(const Row& row, const VxMessage& reply);
    // Prints the verdict's line and records its error in vxerror().
    static void report(const Row& row, const Verdict& verdict, const VxMessage& reply);
    // Records in vxerror() a reason of the library's own, as the free-text error 100000.
    static void recordReason(const VxString& text);
    // Step 7: the error a tag-4 reply carries into vxerror(): an old-style record's text
    // as code 100000, an error record as it is, else code 2051.
    static void recordPeerError(const VxMessage& reply);
    // The content of reply when it is of exactly class code (and of C++ class T), else
    // null.
    template <class T>
    static T* contentAs(const VxMessage& reply, int code) {
        if (reply.content() == nullptr || reply.contenttype() != code) return nullptr;
        return dynamic_cast<T*>(reply.content());
    }
    // Every element of from shifted onto to, behind what to holds; from ends empty. 1, or
    // 0 when to could not grow (the element that did not fit is deleted).
    template <class L>
    static int moveList(L& from, L& to) {
        // Push and release ends as a move does: to owns every element, in order, and from
        // is empty; shifting each first keeps ownership single when a push fails.
        while (auto* element = from.shift())
            if (!to.pushOwned(element)) return 0;
        from.release();
        return 1;
    }
    // Step 10 after an accepted reply: 1, or 0 when out could not take it.
    template <class T>
    static int handOver(const Row& row, VxMessage& reply, T& out);

private:
    template <class L, class = void>
    struct IsList : std::false_type {};
    template <class L>
    struct IsList<L, std::void_t<decltype(std::declval<L&>().shift())>> : std::true_type {};
    template <class R, class = void>
    struct CanSteal : std::false_type {};
    template <class R>
    struct CanSteal<R, std::void_t<decltype(std::declval<R&>().steal(std::declval<R&>()))>> : std::true_type {
    };

    static bool older(const Row& row, const VxMessage& reply) {
        return reply.version() < 530 && row.expectedBefore530 != 0;
    }
    static int expectedOf(const Row& row, const VxMessage& reply) {
        return older(row, reply) ? row.expectedBefore530 : row.expected;
    }
    // Steps 5 and 6 after the last conversation.
    bool _finish(bool ok);
    // The reason of a failed conversation whose client kept none (error -1) into error.
    void nameUnkeptReason(VxError& error);

    const Row& _row;
    VxCallSettings _settings;  // the call's, or read now outside every call
    VxClient _client;
    VxMessage _request;
    VxMessage _reply;
    VxString _host;
    int _port = 0;
    const VxString* _override = nullptr;
};

template <class T>
int VxCall::handOver(const Row& row, VxMessage& reply, T& out) {
    if (row.blankOk && reply.content() == nullptr) return 1;
    T* in = contentAs<T>(reply, expectedOf(row, reply));
    if (in == nullptr) return 0;
    switch (row.handOver) {
    case HandOver::None: return 1;
    case HandOver::Assign:
        if constexpr (std::is_copy_assignable<T>::value)
            out = *in;
        else
            out.copy(*in);
        return 1;
    case HandOver::Steal:
        // A list replaced by the reply's, or a record whose lists are (a result).
        if constexpr (CanSteal<T>::value) {
            out.steal(*in);
            return 1;
        } else {
            return 0;
        }
    case HandOver::Move:
    case HandOver::Push:
        if constexpr (IsList<T>::value)
            return moveList(*in, out);
        else
            return 0;
    }
    return 0;
}

#endif
