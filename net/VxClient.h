#ifndef VX_NET_VXCLIENT_H
#define VX_NET_VXCLIENT_H

#include <cstdint>
#include <functional>

#include "config/VxClientConfig.h"
#include "core/VxBase.h"
#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "net/VxMessage.h"

class VxConnection;
class VxDomain;

// The conversation partner of one library call: built on the caller's stack, it reads the
// client configuration, stamps the sender's identity on every message it sends, opens one
// connection per exchange and lets it go again. Exchanges: a TCP request with one reply
// (converse), a one-way TCP send (transmit), a one-way datagram (telegram), a one-way
// broadcast (broadcast) and a broadcast that waits for answers (poll); on top of them
// worker conversations, a retrying loop, and the supervisor procedures that find the
// supervisor (override host, configured hosts from a random start, the cached address of
// an earlier discovery, a discovery broadcast; see VxClientSupervisor.cpp).
//
// Every exchange blocks, waiting at most its connection's time-outs and the pauses after
// a "no answer" (tag 0) or "rejected" (tag 5) reply. The client keeps the error of the
// last failed exchange and whether the peer turned the last request away for lack of
// connections.
class VxClient : public VxBase {
public:
    // Reads the client configuration and seeds the process's rand() with the process id.
    VxClient();
    // The same with the configuration a caller read before (one reading for all the
    // clients of one call); the client changes only its own copy.
    explicit VxClient(const VxClientConfig& config);
    VxClient(const VxClient&) = delete;
    VxClient& operator=(const VxClient&) = delete;
    ~VxClient() override;

    int type() override;
    VxString nametag() const { return VxString("VxClient"); }

    // When non-empty, every supervisor exchange goes to this host alone.
    void setSupervisor(const VxString& host) { _supervisor = host; }
    // When non-empty, the farm domain stamped on messages instead of the configured one.
    void setDomain(const VxString& domain) { _domain = domain; }
    VxClientConfig& config() { return _config; }
    // The configured supervisor hosts; discovered ones are added here, in memory only.
    VxHostnameList& supe_list() { return _config.supervisor_hosts(); }
    const VxString& logpath() const { return _config.client_logpath(); }
    // The time-out of the TCP connection converse opens, milliseconds; returns it.
    int conversetimeout(int ms) { return _timeout = ms; }
    // True when the last converse or poll was answered with tag 5.
    bool rejected() const { return _rejected; }
    // The host of the last converse or transmit.
    const VxString& lastcontact() const { return _lastcontact; }
    // The connection's error after the last failed exchange (and after every transmit,
    // telegram and broadcast).
    VxError* error() { return &_error; }

    // The sender's identity, stamped on every message; the user and the MAC address are
    // looked up once and kept for a minute (VxSenderIdentity).
    static VxString currentuser();
    static VxString currentdomain();
    static VxMacAddress currentmacaddress();
    static VxTime currenttime();

    // Exchanges: true on success. Each stamps and packs the request (the caller's message
    // changes); a message that cannot be packed whole is not sent and fails as a send.
    // converse and poll succeed on a reply whose tag is neither 0 (no answer) nor 5
    // (rejected); after either they pause before returning false.
    bool converse(const VxString& host, int port, VxMessage& request, VxMessage& reply);
    bool converseWorker(const VxString& host, VxMessage& request, VxMessage& reply);
    // converseWorker up to count+1 times, pausing 5 to 10 s between attempts.
    bool converseWorkerWithRetries(const VxString& host, VxMessage& request, VxMessage& reply, int count);

    // Writes the lines of failed attempt `attempt` (from 1) of `attempts` and answers the
    // seconds to pause before the next (0: none); `pause` is this attempt's draw of 5 to
    // 10 s. rejected() tells whether converse has paused already.
    using RetryLines = std::function<int(long long attempt, long long attempts, int pause)>;
    // The retrying loop of every conversation that must get through: exchange() up to
    // `attempts` times until it answers true. Before each attempt the random generator is
    // seeded with the time in seconds and the attempt's pause drawn; after a failed one,
    // lines() writes what the caller logs and the loop pauses as it answers.
    bool retrying(long long attempts, const std::function<bool()>& exchange, const RetryLines& lines);
    bool transmit(const VxString& host, int port, VxMessage& message);
    bool transmitWorker(const VxString& host, VxMessage& message);
    bool telegram(const VxString& host, int port, VxMessage& message);
    bool telegramWorker(const VxString& host, VxMessage& message);
    bool broadcast(int port, VxMessage& message);
    // Broadcasts up to 6 times, 5 s apart, until the first answer.
    bool poll(int port, VxMessage& request, VxMessage& reply);
    // Broadcasts 6 times and keeps every answer whose tag is neither 0 nor 5.
    bool poll(int port, VxMessage& request, VxMessageList& list);

    // The supervisor procedures (VxClientSupervisor.cpp).
    bool converseSupervisor(VxMessage& request, VxMessage& reply);
    bool converseSubSupervisor(VxMessage& request, VxMessage& reply);
    bool converseSupervisor(const VxString& host, VxMessage& request, VxMessage& reply);
    bool converseSubSupervisor(const VxString& host, VxMessage& request, VxMessage& reply);
    bool converseSubSupervisorWithRetries(VxMessage& request, VxMessage& reply, int count);
    bool transmitSupervisor(VxMessage& message);
    bool telegramSupervisor(VxMessage& message);
    bool telegramSubSupervisor(VxMessage& message);
    bool joinDomain(VxDomain& domain);
    bool findSupervisor(VxHostnameList& list, bool force);
    bool meetSupervisor(VxMessage& request, VxMessage& reply);

private:
    friend bool _vx_client_reply(VxClient& client, const char* bytes, int length, VxMessage& reply,
                                 bool polled);

    // The configured host domain, "." when none.
    static VxString _hostDomain(const VxClientConfig& config);
    // ⌊n · rand() / 2^31⌋, in 0 .. n-1, computed in 64 bits.
    static int _draw(int n);
    // Stamps the sender's identity on message and packs it. False, with error 14 in the
    // connection's error, when the packed bytes would be incomplete: they are not sent.
    bool _prepare(VxMessage& message, VxConnection& connection);
    // Sends the packed bytes of message (after _prepare) through connection: the send result.
    static int _send(VxMessage& message, VxConnection& connection);
    // Forgets what a previous answer left in reply, then unpacks bytes into it; returns
    // the bytes the decode built.
    static int64_t _unpackReply(VxMessage& reply, char* bytes, int length);
    // The tag rules after a received reply: tag 0 pauses 1 to zeroSpan seconds; tag 5
    // logs the rejection (naming host when given), sets the rejected flag, copies
    // connectionError and pauses 1 to 10 seconds; both give false, any other tag true.
    bool _judge(const VxMessage& reply, int zeroSpan, const VxString* host, const VxError& connectionError);
    // Copies the connection's error and writes "ERROR: <text>." to the process log.
    void _failLine(VxConnection& connection);
    // retrying() up to count+1 times. A failed attempt logs the marked line
    // "WARNING: <name>() attempt[i/count+1]<tail>" and, unless it was the last or the
    // peer rejected it (converse paused already), a marked retry line and a pause of 5 to
    // 10 s.
    bool _retrying(const char* name, const VxString& tail, int count, const std::function<bool()>& exchange);
    // The one datagram of telegram and broadcast (an empty host broadcasts).
    bool _datagram(const VxString& host, int port, VxMessage& message);

    // Supervisor selection (VxClientSupervisor.cpp). The exchange a selection runs with
    // each host it tries: a conversation, or a one-way send.
    enum class SelectKind { Converse, Transmit, Telegram };
    // Override, configured hosts, cache, discovery, on port; reply only for Converse.
    bool _select(SelectKind kind, int port, VxMessage& request, VxMessage* reply);
    bool _selectOne(SelectKind kind, const VxString& host, int port, VxMessage& request, VxMessage* reply);
    // After one exchange of a selection: done when it ends the selection (a success, or a
    // redirect, which is followed once on port); the selection's result.
    bool _afterExchange(bool ok, SelectKind kind, int port, VxMessage& request, VxMessage* reply, bool& done);

    VxString _supervisor;
    VxString _domain;
    VxClientConfig _config;
    int _timeout;
    bool _rejected;
    VxString _lastcontact;
    VxError _error;
};

#endif
