#ifndef VX_NET_VXCLIENTTIMESERVICE_H
#define VX_NET_VXCLIENTTIMESERVICE_H

#include "core/VxTimeService.h"

// The clock synchronisation's service as the messaging layer gives it: the login name
// the client stamps on its messages, the client's temporary directory from the defaults,
// and the supervisor's time asked with request tag 107. The network layer's set-up
// (VxNetInit::init) makes it the default, so every program that talks to the farm
// measures its clock offset against the supervisor it talks to.
class VxClientTimeService : public VxTimeService {
public:
    VxString currentuser() override;
    VxString tempdir() override;
    int converse(const VxString* host, int& contenttype, VxTime& time) override;

    // The one instance, alive for the whole process.
    static VxClientTimeService& instance();
};

#endif
