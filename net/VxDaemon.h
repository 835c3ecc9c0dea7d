#ifndef VX_NET_VXDAEMON_H
#define VX_NET_VXDAEMON_H

#include "core/VxAddress.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"
#include "net/VxServer.h"

class VxConnection;
class VxMessage;

// A listening server driven by messages: its loop takes one connection at a time, reads
// one message from it, applies the admission rules (an empty tag, the farm-domain
// restriction, a missing MAC address) and hands what passes to eventhandler(), which a
// concrete daemon supplies; unframed (raw) connections go to connhandler() instead. Each
// connection lives for one message. Around the loop a daemon can reply, turn away a
// peer beyond its connection limit, send its output to a log file and remove old weekly
// log files.
//
// Nothing here ends the process: a port that does not open is reported in the process
// log and by the result, and the caller decides (the library may run inside a script
// interpreter).
class VxDaemon : public VxServer {
public:
    // What admission decides for a received message.
    enum Admission {
        Admitted = 0,     // goes to the handler
        EmptyTag = 1,     // tag 0: dropped unanswered
        NoFarmDomain = 2  // the farm domain is restricted and the message names none
    };

    // Version preset on every received message (one without a version field keeps it),
    // and the version of a rejection.
    static const int ReceivedVersion = 350;

    VxDaemon();
    ~VxDaemon() override;

    // VxServer's forms; when the server is not active afterwards, the process log gets
    // "ERROR: " and the server's error text, and the result is 0.
    using VxServer::openport;
    int openport(int port);
    int openport(int address, int port);
    int openport(int address, int port, int kind);

    // Called with every admitted message; its MAC address is never blank.
    virtual void eventhandler(int tag, VxMessage& message, VxConnection& connection) = 0;
    // Called with every raw (unframed) connection; does nothing by default.
    virtual void connhandler(VxConnection& connection);

    // Serves connections; n < 0 runs until a wait fails or the size limit is reached,
    // n >= 0 allows at most n waits. Returns the connections handled; 0 when a counted
    // wait passed without traffic (even after some were handled); -1 when a wait failed.
    int eventloop(int n);
    // Sends message back through connection, stamped with this machine's primary MAC
    // address: 1 when bytes were sent, else 0 (nothing is sent for a message that could
    // not be wholly packed).
    int reply(VxMessage& message, VxConnection& connection);
    // Answers one waiting connection of service class 2 with a rejection (tag 5): 1 when
    // it did, else 0. address receives the peer of any connection taken.
    int reject(VxAddress& address);

    // Sends standard output, standard error and the process log to path (appended to),
    // keeping count weekly log files for manageLogs(). An empty path does nothing;
    // "stdout" and "stderr" leave the output where it is. A file that cannot be opened
    // leaves the output where it was.
    void redirectOutput(const VxString& path, int count);
    // Removes the weekly log files of the log path (path.0 .. path.52) beyond the newest
    // count.
    void manageLogs();
    // Byte limit of a connection after which the loop ends, for every daemon of the
    // process; negative means none.
    static void setSizeLimit(int limit);
    // Lists the rows and the primary MAC address in the process log.
    void display();

    // Admission rules for a message received with the given client flags.
    static Admission admission(const VxMessage& message, int clientflags);
    // The MAC address recorded for a message that carries none: "EE:EE:" and the peer
    // address's octets in hex (10.1.2.200 gives EE:EE:0A:01:02:C8).
    static VxMacAddress blankmac(const VxAddress& peer);

private:
    int _opened(int result);

    VxString _logpath;
    int _logcount;

    static int _sizelimit;
};

// Orders files newest first by modification time: 1 when a is older than b, -1 when a
// is newer, 0 when their times are equal.
int vx_daemon_filecmp(const VxString* a, const VxString* b);

#endif
