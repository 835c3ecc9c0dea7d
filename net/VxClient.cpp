/*
 * Carries messages to hosts and workers: TCP exchanges with a reply, one-way TCP sends, UDP
 * datagrams, and broadcasts that gather one answer or many. Each path opens its own connection,
 * and _prepare stamps the sender's identity on the message and packs it before _send hands the
 * bytes over. Replies pass through _unpackReply, and single ones then through _judge, which turns
 * a refusal into a pause and a false result. _error, _rejected and _lastcontact are shared by
 * these calls and overwritten by later ones, so read them before the next exchange.
 */
#include "net/VxClient.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxDecodeBudget.h"
#include "core/VxInterrupt.h"
#include "core/VxTypeCodes.h"
#include "net/VxClientTesting.h"
#include "net/VxConnection.h"
#include "net/VxFrame.h"
#include "net/VxNetInit.h"
#include "net/VxPollPass.h"
#include "net/VxSenderIdentity.h"
#include "net/VxTags.h"

namespace {

// Time-out of one-way sends and of the connection a poll opens.
constexpr int OneWayMs = 30000;
// One wait of a poll, and the number of broadcasts it makes.
constexpr int PollWaitMs = 5000;
// Six waits of 5000 ms bound an unanswered poll to about 30 seconds.
constexpr int PollPasses = 6;

}  // namespace

// Seeds the process-wide rand() behind _draw and retrying, so creating a client restarts that
// sequence for the whole program.
VxClient::VxClient() : _timeout(30000), _rejected(false) { srand(static_cast<unsigned>(getpid())); }

VxClient::VxClient(const VxClientConfig& config) : _config(config), _timeout(30000), _rejected(false) {
    srand(static_cast<unsigned>(getpid()));
}

VxClient::~VxClient() {}

int VxClient::type() { return vxtype::VxClient; }

// ---- the sender's identity ----

VxString VxClient::currentuser() {
    VxNetInit::init();
    // The lookup reports through its result, not errno: errno is made to say what the
    // result said, so perror names the real reason and "no entry" stays errno 0.
    int rc = 0;
    VxString name = VxSenderIdentity::user(rc);
    if (name.length() > 0) return name;
    const uid_t uid = getuid();
    errno = rc;
    if (errno != 0) {
        std::perror("ERROR: VxClient::currentuser(), on calling getpwuid()");
    } else {
        vx_debug_line(false, "WARNING: pw database entry not found for uid[", static_cast<long long>(uid),
                      "]");
    }
    vx_debug_line(false, "ERROR: couldn't validate user's login.");
    return VxString();
}

VxString VxClient::currentdomain() {
    VxNetInit::init();
    // Reads a configuration of its own for this call, so the answer can differ from the one a
    // client stamps from _config.
    const VxClientConfig config;
    return _hostDomain(config);
}

VxString VxClient::_hostDomain(const VxClientConfig& config) {
    const VxString& domain = config.client_host_domain();
    return domain.length() > 0 ? domain : VxString(".");
}

VxMacAddress VxClient::currentmacaddress() { return VxSenderIdentity::macaddress(); }

VxTime VxClient::currenttime() {
    VxTime now;
    now.setToNow();
    return now;
}

// ---- helpers of every exchange ----

int VxClient::_draw(int n) { return static_cast<int>((static_cast<long long>(n) * rand()) / 2147483648LL); }

// Runs anew for each exchange, so a request reused by a retry is stamped and packed again. All
// fields must be set before pack(), which produces the bytes _send passes on.
bool VxClient::_prepare(VxMessage& message, VxConnection& connection) {
    message.user(currentuser());
    // The host domain of the client's own reading of the configuration, as every other
    // field: a conversation never mixes two readings.
    message.domain(_hostDomain(_config));
    message.macaddress(currentmacaddress());
    message.vexodomain(_domain.length() > 0 ? _domain : _config.vx_domain());
    message.vexoregion(_config.vx_region());
    message.pack();
    if (!message.packIncomplete()) return true;
    // Bytes that miss fields would be read by the peer as a different request.
    connection.error()->value(vxframe::NoMemory);
    return false;
}

int VxClient::_send(VxMessage& message, VxConnection& connection) {
    return connection.send(message.packContents(), message.packSize(), message.packSecret());
}

// Returns the count of what the decode built, which only the list poll uses, to bound a pass.
int64_t VxClient::_unpackReply(VxMessage& reply, char* bytes, int length) {
    // A reused reply must not show what an earlier answer left: an answer without content,
    // or one that cannot be decoded, reads like a fresh message.
    reply.copy(VxMessage());
    VxDecodeBudget budget(length);  // the decode's own budget, opened here to read its count
    reply.unpack(bytes, length);
    return budget.built();
}

// Decides whether a decoded answer counts as success. Both refusal tags sleep before returning
// false, so a caller can block here for several seconds; only a rejection sets _rejected and
// _error. host is null for a poll, where no single host was asked.
bool VxClient::_judge(const VxMessage& reply, int zeroSpan, const VxString* host,
                      const VxError& connectionError) {
    if (reply.tag() == vxtag::NoAnswer) {
        // _draw(n) gives 0 to n - 1, so a span of 10 waits 1 to 10 seconds; with rand() at
        // 1073741824 it draws 5 and the wait is 6.
        VxTime::sleep_seconds(1 + _draw(zeroSpan));
        return false;
    }
    if (reply.tag() == vxtag::Rejected) {
        if (host != nullptr) {
            vx_debug_line(false, "ERROR: max connections reached for ", *host, " - connection rejected.");
        } else {
            vx_debug_line(false, "ERROR: max connections reached.");
        }
        _rejected = true;
        _error.copy(connectionError);
        VxTime::sleep_seconds(1 + _draw(10));
        return false;
    }
    return true;
}

void VxClient::_failLine(VxConnection& connection) {
    vx_debug_line(false, "ERROR: ", connection.error()->value(), ".");
    _error.copy(*connection.error());
}

// ---- exchanges ----

bool VxClient::converse(const VxString& host, int port, VxMessage& request, VxMessage& reply) {
    // Cleared per attempt, because _retrying reads it right after to tell whether a pause was
    // already taken.
    _rejected = false;
    // An empty host fails at once, leaving _error and _lastcontact from the previous call.
    if (host.length() == 0) return false;
    _lastcontact = host;
    VxConnection connection(host, port, vxtype::VxConnectionTcp, _timeout);
    VxString failure;
    char* bytes = nullptr;
    int length = 0;
    // The chain stops at the first step that fails, with bytes still null, so the failure return
    // has nothing to free.
    if (!connection.active()) {
        failure = "ERROR: unable to establish ";
        failure += connection.stringtype();
        failure += " connection with ";
    } else if (!_prepare(request, connection) || _send(request, connection) <= 0) {
        failure = "ERROR: unable to transmit to ";
    } else if ((bytes = connection.receive(length)) == nullptr) {
        failure = "ERROR: unable to receive from ";
    }
    if (failure.length() > 0) {
        vx_debug_line(false, failure, host, " - ", connection.error()->value(), ".");
        _error.copy(*connection.error());
        return false;
    }
    _unpackReply(reply, bytes, length);
    // Set after the unpack, which begins by resetting the whole reply.
    reply.address(connection.address());
    delete[] bytes;
    connection.release();
    return _judge(reply, 10, &host, *connection.error());
}

bool VxClient::converseWorker(const VxString& host, VxMessage& request, VxMessage& reply) {
    return converse(host, _config.worker_port(), request, reply);
}

// Runs exchange until it succeeds, the attempts run out or an interrupt is seen. After each other
// failure, the last included, lines is called and returns the seconds to sleep, 0 for none.
bool VxClient::retrying(long long attempts, const std::function<bool()>& exchange, const RetryLines& lines) {
    for (long long i = 1; i <= attempts; ++i) {
        srand(static_cast<unsigned>(time(nullptr)));
        const int pause = 5 + rand() % 6;
        if (exchange()) return true;
        if (VxInterrupt::stopped()) return false;  // a wait gave up: so does the call
        const int seconds = lines(i, attempts, pause);
        if (seconds > 0) VxTime::sleep_seconds(seconds);
    }
    return false;
}

bool VxClient::_retrying(const char* name, const VxString& tail, int count,
                         const std::function<bool()>& exchange) {
    // count is the number of retries after the first try: 3 gives 4 attempts and 0 gives one.
    // Widening before the addition keeps the largest int from overflowing.
    return retrying(static_cast<long long>(count) + 1, exchange,
                    [&](long long i, long long attempts, int pause) {
                        vx_debug_line(true, "WARNING: ", name, "() attempt[", i, "/", attempts, "]", tail);
                        // A rejected attempt has paused already in converse.
                        if (i == attempts || _rejected) return 0;
                        vx_debug_line(true, "WARNING:: retrying in [", pause, "] seconds.");
                        return pause;
                    });
}

bool VxClient::converseWorkerWithRetries(const VxString& host, VxMessage& request, VxMessage& reply,
                                         int count) {
    VxString tail(" to worker[");
    tail += host;
    tail += "] failed (worker down?)";
    return _retrying("converseWorker", tail, count, [&] { return converseWorker(host, request, reply); });
}

// Returns true once the bytes are sent; no reply is read, so this does not show that the peer
// acted on them. _error is copied on success as well, unlike in converse.
bool VxClient::transmit(const VxString& host, int port, VxMessage& message) {
    if (host.length() == 0) return false;
    _lastcontact = host;
    VxConnection connection(host, port, vxtype::VxConnectionTcp, OneWayMs);
    if (!connection.active()) {
        _error.copy(*connection.error());
        return false;
    }
    const int sent = _prepare(message, connection) ? _send(message, connection) : 0;
    _error.copy(*connection.error());
    return sent > 0;
}

bool VxClient::transmitWorker(const VxString& host, VxMessage& message) {
    return transmit(host, _config.worker_port(), message);
}

// An empty host makes this a broadcast, which is why telegram turns one away first.
bool VxClient::_datagram(const VxString& host, int port, VxMessage& message) {
    VxConnection connection(host, port, vxtype::VxConnectionUdp, OneWayMs);
    const int sent = _prepare(message, connection) ? _send(message, connection) : 0;
    _error.copy(*connection.error());
    return sent > 0;
}

bool VxClient::telegram(const VxString& host, int port, VxMessage& message) {
    if (host.length() == 0) return false;
    return _datagram(host, port, message);
}

bool VxClient::telegramWorker(const VxString& host, VxMessage& message) {
    return telegram(host, _config.worker_port(), message);
}

bool VxClient::broadcast(int port, VxMessage& message) { return _datagram(VxString(), port, message); }

bool VxClient::poll(int port, VxMessage& request, VxMessage& reply) {
    _rejected = false;
    VxConnection connection(VxString(), port, vxtype::VxConnectionUdp, OneWayMs);
    connection.timeout(PollWaitMs);
    // Packed once: every pass sends the same bytes, and a failed preparation is reported by the
    // first pass.
    const bool ready = _prepare(request, connection);
    char* bytes = nullptr;
    int length = 0;
    // A null receive, whether from a time-out or another error, leads to another broadcast until
    // the passes run out; the first datagram received ends the loop, even if _judge then refuses
    // it.
    for (int pass = 0; pass < PollPasses && bytes == nullptr && !VxInterrupt::stopped(); ++pass) {
        // Every pass broadcasts again, whoever answered a datagram before.
        connection.host(VxString());
        connection.port(port);
        if (!ready || _send(request, connection) <= 0) {
            _failLine(connection);
            return false;
        }
        connection.timeout(vxpoll::receiveWait(PollWaitMs));
        bytes = connection.receive(length);
    }
    if (bytes == nullptr) {
        _failLine(connection);
        return false;
    }
    _unpackReply(reply, bytes, length);
    reply.address(connection.address());
    delete[] bytes;
    connection.release();
    return _judge(reply, 20, nullptr, *connection.error());
}

// Collects answers over all the passes and does not stop at the first, so the same peer may answer
// again in a later pass. Refusals are dropped without _judge, hence without its pause and without
// setting _rejected.
bool VxClient::poll(int port, VxMessage& request, VxMessageList& list) {
    _rejected = false;
    VxConnection connection(VxString(), port, vxtype::VxConnectionUdp, OneWayMs);
    connection.timeout(PollWaitMs);
    const bool ready = _prepare(request, connection);
    // Counts this call's answers only, so entries already in list do not make a silent poll
    // succeed.
    int kept = 0;
    int64_t passBytes = 0;  // what the answers kept by the current pass built
    auto receive = [&](int waitMs) {
        connection.timeout(vxpoll::receiveWait(waitMs));
        int length = 0;
        char* bytes = connection.receive(length);
        if (bytes == nullptr)
            return connection.error()->integervalue() == vxframe::UdpTimeout ? vxpoll::Silence
                                                                             : vxpoll::Failed;
        VxMessage* answer = new VxMessage();
        const int64_t built = _unpackReply(*answer, bytes, length);
        answer->address(connection.address());
        delete[] bytes;
        if (answer->tag() == vxtag::NoAnswer || answer->tag() == vxtag::Rejected) {
            delete answer;
        } else if (list.pushOwned(answer)) {
            ++kept;
            passBytes += built;
            // The answer that crosses the limit is already in list when Full is reported.
            if (passBytes > vxlimit::PollPassBytes) return vxpoll::Full;
        }
        return vxpoll::Datagram;
    };
    for (int pass = 0; pass < PollPasses && !VxInterrupt::stopped(); ++pass) {
        connection.host(VxString());
        connection.port(port);
        if (!ready || _send(request, connection) <= 0) {
            _failLine(connection);
            return false;
        }
        passBytes = 0;
        vxpoll::pass(PollWaitMs, receive, vxpoll::clockMs);
    }
    if (kept > 0) {
        connection.release();
        return true;
    }
    _failLine(connection);
    return false;
}

// ---- for tests and fuzzing: the reply rules on received bytes ----

bool _vx_client_reply(VxClient& client, const char* bytes, int length, VxMessage& reply, bool polled) {
    client._rejected = false;
    static const VxString& host = *new VxString("peer");
    // _unpackReply takes a writable buffer, so the caller's const bytes are copied; a length of 0
    // or less gives an empty one.
    std::vector<char> copy(bytes, bytes + (length > 0 ? length : 0));
    VxClient::_unpackReply(reply, copy.data(), length > 0 ? length : 0);
    return client._judge(reply, polled ? 20 : 10, polled ? nullptr : &host, VxError());
}
