/*
 * Installs the client's time service from a static local's initialiser, so even concurrent first
 * calls install it once.
 */
#include "net/VxNetInit.h"

#include "core/VxTimeService.h"
#include "net/VxClientTimeService.h"
#include "net/VxConnection.h"

void VxNetInit::init() {
    VxConnection::init();
    static const bool installed = [] {
        vx_time_default_service(&VxClientTimeService::instance());
        return true;
    }();
    static_cast<void>(installed);
}
