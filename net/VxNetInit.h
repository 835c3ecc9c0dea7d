#ifndef VX_NET_VXNETINIT_H
#define VX_NET_VXNETINIT_H

// The set-up of a program that talks to the farm, run by the client and the server before
// they reach the network: the connections' own set-up (VxConnection::init), and the
// messaging time service made the clock synchronisation's default. The core cannot reach
// up to the client that asks the supervisor for its time, and a connection knows nothing
// of the client, so the service is handed down here, above both.
class VxNetInit {
public:
    // Runs once per process; later calls return at once.
    static void init();
};

#endif
