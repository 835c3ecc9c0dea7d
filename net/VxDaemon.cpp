/*
 * Turns a listening server into a message loop. The loop takes connections from the server one at
 * a time, reads and unpacks the message, drops those that admission refuses, and hands the rest to
 * the event handler, which can answer through reply. Raw connections skip all of that and go to
 * connhandler as they are. The loop owns each connection it is given and deletes it after the
 * handler returns, so a handler must not keep a reference. The remaining code turns callers away
 * without handling them and moves, prunes and writes the process log.
 */
#include "net/VxDaemon.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/VxDebug.h"
#include "core/VxFile.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "net/VxClient.h"
#include "net/VxConnection.h"
#include "net/VxDaemonTesting.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"

namespace {

// Verbosity bits of the daemon's process-log lines.
constexpr int ErrorLines = 0x2000;
constexpr int WarningLines = 0x4000;
constexpr int InfoLines = 0x100000;

// Client flag that makes a daemon drop messages naming no farm domain.
constexpr int RestrictDomain = 0x80;

bool logging(int bit) { return (vx_debug_verb() & bit) != 0; }

// "ERROR: " lines: the text, an error's message and a line end, without the prefix.
void errorLine(const char* text, const VxError& error) {
    if (logging(ErrorLines)) vx_debug_line(false, text, error.value());
}

bool isRaw(int kind) { return kind == vxtype::VxConnectionRawTcp || kind == vxtype::VxConnectionSslRawTcp; }

}  // namespace

// Shared by all daemons of the process; a negative value means no limit.
int VxDaemon::_sizelimit = -1;

VxDaemon::VxDaemon() : _logcount(0) {}

VxDaemon::~VxDaemon() {}

// Success is judged by whether the server is active, not by the result passed in: an inactive
// server gives 0 and its error is logged.
int VxDaemon::_opened(int result) {
    if (active()) return result;
    errorLine("ERROR: ", *error());
    return 0;
}

int VxDaemon::openport(int port) { return _opened(VxServer::openport(port)); }

int VxDaemon::openport(int address, int port) { return _opened(VxServer::openport(address, port)); }

int VxDaemon::openport(int address, int port, int kind) {
    return _opened(VxServer::openport(address, port, kind));
}

void VxDaemon::connhandler(VxConnection&) {}

void VxDaemon::setSizeLimit(int limit) { _sizelimit = limit; }

// The empty tag is tested first, so such a message is dropped silently even when it also lacks a
// domain.
VxDaemon::Admission VxDaemon::admission(const VxMessage& message, int clientflags) {
    if (message.tag() == vxtag::NoAnswer) return EmptyTag;
    if ((clientflags & RestrictDomain) != 0 && message.vexodomain().length() == 0) return NoFarmDomain;
    return Admitted;
}

// Builds a substitute MAC from the peer's address, so that different peers stay distinguishable. A
// hex form of 0A.00.00.05, for instance, gives EE:EE:0A:00:00:05.
VxMacAddress VxDaemon::blankmac(const VxAddress& peer) {
    VxString text("EE:EE:");
    text += peer.hexvalue().replacevalue(VxString("."), VxString(":"), 0);
    return VxMacAddress(text);
}

// Returns 1 when the message reached the event handler and 0 when it was dropped; eventloop adds
// this to its count.
int _vx_daemon_message(VxDaemon& daemon, char* bytes, int length, VxConnection& connection, int clientflags) {
    VxMessage message;
    message.version(VxDaemon::ReceivedVersion);
    // What the unpack reports is not examined: a message cut short keeps what it read.
    message.unpack(bytes, length);

    switch (VxDaemon::admission(message, clientflags)) {
    case VxDaemon::EmptyTag: return 0;
    case VxDaemon::NoFarmDomain:
        // A datagram sender is never answered; a connected peer learns it was dropped.
        if (connection.type() != vxtype::VxConnectionUdp) {
            // The refusal carries the very tag that admission drops without an answer, so two
            // daemons cannot keep refusing each other.
            VxMessage refusal(vxtag::NoAnswer);
            daemon.reply(refusal, connection);
            if (logging(WarningLines))
                vx_debug_line(false, "WARNING: ignoring undefined domain communication - ",
                              connection.address().stringvalue());
        }
        return 0;
    case VxDaemon::Admitted: break;
    }

    // Both the MAC and the connection's version are filled in before the handler runs, because it
    // may read either.
    if (message.macaddress().blank()) message.macaddress(VxDaemon::blankmac(connection.address()));
    connection.version(message.version());
    daemon.eventhandler(message.tag(), message, connection);
    return 1;
}

// A negative n loops without a turn limit. Otherwise n limits the connections taken, not the
// messages handled: with n = 3 and one message dropped, the loop ends after three connections and
// returns 2.
int VxDaemon::eventloop(int n) {
    // Only the client flags of the configuration are wanted here.
    const int clientflags = VxClient().config().client_flags();
    const bool counted = n >= 0;
    int count = 0;
    for (;;) {
        if (counted) {
            if (n == 0) return count;
            --n;
        }

        VxConnection* connection = service(-1);
        if (connection == nullptr) {
            if (status() == -1) {
                errorLine("ERROR: ", *error());
                return -1;
            }
            if (counted) return 0;
            continue;
        }

        if (isRaw(connection->type())) {
            connhandler(*connection);
            ++count;
        } else {
            int length = 0;
            char* bytes = connection->receive(length);
            if (bytes != nullptr) {
                count += _vx_daemon_message(*this, bytes, length, *connection, clientflags);
                // Released only after the handler has returned, since receive passes ownership of
                // the buffer to its caller.
                delete[] bytes;
            }
        }

        // Must be read before the delete. The limit is compared with the bytes of this one
        // connection, not a running total: with a limit of 1000, a connection that moved 1000 ends
        // the loop, while two of 600 do not.
        const bool full = _sizelimit >= 0 && connection->handled() >= _sizelimit;
        delete connection;
        if (full) return count;
    }
}

// Returns 1 only when bytes were sent. The MAC has to be set before pack, which produces the bytes
// that go out.
int VxDaemon::reply(VxMessage& message, VxConnection& connection) {
    message.macaddress(VxConnection::primarymacaddress());
    message.pack();
    // Bytes that miss fields must never reach a peer.
    if (message.packIncomplete()) return 0;
    const int sent = connection.send(message.packContents(), message.packSize(), message.packSecret());
    if (sent >= 0) return sent > 0 ? 1 : 0;
    errorLine("ERROR: unable to reply - ", *connection.error());
    return 0;
}

// Takes at most one waiting connection. The time-out is set to 0 for that single call and restored
// at once, before any return. The address is left untouched when nobody was waiting.
int VxDaemon::reject(VxAddress& address) {
    const int saved = timeout();
    timeout(0);
    VxConnection* connection = service(2);
    timeout(saved);
    if (connection == nullptr) return 0;

    address = connection->address();
    const int kind = connection->type();
    int result = 0;
    // Datagrams and raw connections carry no framed request to answer (kind 3 is none a
    // server hands out, and is turned away with them).
    if (kind != vxtype::VxConnectionUdp && kind != 3 && !isRaw(kind)) {
        int length = 0;
        char* bytes = connection->receive(length);
        if (bytes != nullptr && length >= 1) {
            VxMessage rejection(vxtag::Rejected);
            rejection.version(ReceivedVersion);
            reply(rejection, *connection);
            // Means a request was read and a rejection attempted; the outcome of the reply is not
            // consulted.
            result = 1;
        }
        delete[] bytes;
    }
    delete connection;
    return result;
}

void VxDaemon::redirectOutput(const VxString& path, int count) {
    if (path.length() == 0) return;
    if (path == VxString("stdout") || path == VxString("stderr")) {
        if (logging(InfoLines)) vx_debug_line(false, "INFO: pipe output to STDOUT");
        return;
    }

    _logpath = path;
    _logcount = count;
    if (logging(InfoLines)) vx_debug_line(false, "INFO: redirecting output to: '", path, "'");

    // The file is opened before either stream is touched, so a path that cannot be
    // opened leaves the output (and the process log) where it was instead of closing it.
    const int fd = ::open(path.value(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Text still buffered is flushed while the descriptors point to the old destination; after the
    // switch it would land in the new file.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    vx_debug_filename(path, 0);
}

// The sort puts the newest file first, so everything from index _logcount on is the oldest
// surplus. With a count of 3 and five files, those at 3 and 4 are removed.
void VxDaemon::manageLogs() {
    if (_logpath.length() == 0) return;
    VxStringList files;
    vx_debug_logfiles(_logpath, files);
    files.sort(vx_daemon_filecmp);
    for (int i = _logcount > 0 ? _logcount : 0; i < files.length(); ++i) {
        const VxString* file = files.get(i);
        if (file == nullptr) continue;
        if (logging(InfoLines)) vx_debug_line(true, "INFO: removing log file: ", *file);
        VxFile::remove(*file);
    }
}

void VxDaemon::display() {
    if (!logging(InfoLines)) return;
    VxDebug* log = vx_debug_obj();
    // Held across the whole listing so that it stays in one piece among threads that take the same
    // lock.
    log->lock();
    for (int i = 0; i < length(); ++i) {
        *log << "INFO: opened address: " << VxAddress(address(i)).stringvalue() << " port: " << port(i)
             << " type: " << porttype(i) << "."
             << "\n";
    }
    *log << "INFO: mac address: " << VxClient::currentmacaddress().value() << "\n";
    log->unlock();
}

// Orders by modification time, newest first. The times are compared rather than subtracted because
// a long long difference may not fit the int result.
int vx_daemon_filecmp(const VxString* a, const VxString* b) {
    const long long ta = VxFile::modified(*a);
    const long long tb = VxFile::modified(*b);
    if (ta < tb) return 1;
    if (ta > tb) return -1;
    return 0;
}
