#ifndef VX_NET_VXDAEMONTESTING_H
#define VX_NET_VXDAEMONTESTING_H

class VxConnection;
class VxDaemon;

// Internal entry point of the daemon loop, for tests and fuzzing; not part of the client
// interface. Unpacks the bytes of one received message (version preset to 350), applies
// admission and, for an admitted message, fills a blank MAC address from the
// connection's peer, sets the connection's version and calls the daemon's handler. A
// message refused for its missing farm domain is answered with tag 0 on any connection
// but UDP. Returns 1 when the handler was called, else 0.
int _vx_daemon_message(VxDaemon& daemon, char* bytes, int length, VxConnection& connection, int clientflags);

#endif
