/*
 * Serves the clock by delegation: user name and supervisor conversation come from VxClient, the
 * directory from the defaults, with a new client built for each time request.
 */
#include "net/VxClientTimeService.h"

#include "config/VxDefaults.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "net/VxClient.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"

VxString VxClientTimeService::currentuser() { return VxClient::currentuser(); }

VxString VxClientTimeService::tempdir() { return vx_default_string(VX_DEFAULT_CLIENT_TEMP_DIR); }

int VxClientTimeService::converse(const VxString* host, int& contenttype, VxTime& time) {
    VxMessage request(vxtag::CurrentTime);
    VxMessage reply;
    VxClient client;
    // A given host is asked first, with the full supervisor selection as fallback; null goes
    // straight to the selection.
    const bool ok = host != nullptr ? client.converseSupervisor(*host, request, reply)
                                    : client.converseSupervisor(request, reply);
    if (!ok) return 0;
    // Success alone does not mean time was set: an empty reply gives type 0, and only a VxTime
    // content is copied out.
    contenttype = reply.content() != nullptr ? reply.contenttype() : 0;
    if (contenttype == vxtype::VxTime) time = *static_cast<VxTime*>(reply.content());
    return 1;
}

VxClientTimeService& VxClientTimeService::instance() {
    // Never destroyed: the clock's sync may run on a thread still calling during exit.
    static VxClientTimeService* const service = new VxClientTimeService();
    return *service;
}
