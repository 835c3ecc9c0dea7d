#ifndef VX_CORE_VXTIMESERVICE_H
#define VX_CORE_VXTIMESERVICE_H

#include "core/VxString.h"

class VxTime;

// What the clock synchronisation of VxTime needs from the layers above it: the real
// user's login name and the client's temporary directory (they name and place the
// clock-offset file) and one time conversation with the supervisor. The core cannot reach
// the messaging client, so the network layer hands its implementation in as the default
// when it initialises (anything that talks to the network does so first); until then the
// built-in one names the user from the password database, places the file in "/tmp" and
// has no supervisor to ask.
class VxTimeService {
public:
    virtual ~VxTimeService();

    // The login name of the process's real user; empty when it has none.
    virtual VxString currentuser() = 0;

    // The directory of the clock-offset file. The default is the client's built-in
    // temporary directory, "/tmp" (the defaults table holds the same text under the
    // client's temporary-directory number); a service plugged in from above answers with
    // the configured one.
    virtual VxString tempdir();

    // Asks the supervisor for its time (request tag 107), asking host first when one is
    // given. Returns 0 when no conversation completed. Otherwise returns 1 with
    // contenttype set to the reply's content type (0 when it carries no content) and,
    // when that is a time, time set to the reply's time.
    virtual int converse(const VxString* host, int& contenttype, VxTime& time) = 0;
};

// Installs the service VxTime uses; null puts the default back. The caller keeps
// ownership and keeps the service alive while it is installed.
void vx_time_service(VxTimeService* service);
VxTimeService* vx_time_service();
// Makes service the default that vx_time_service(nullptr) puts back (null: the built-in
// one). The network layer's set-up calls it with the messaging client's service, which
// lives as long as the process.
void vx_time_default_service(VxTimeService* service);

#endif
