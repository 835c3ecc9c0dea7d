/*
 * Fetches the host name through a 256-byte stack buffer, keeping at most 255 characters.
 */
#include "core/VxMachineName.h"

#include <unistd.h>

bool vx_machine_name(VxString& name) {
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0) {
        name = VxString();
        return false;
    }
    buffer[sizeof buffer - 1] = 0;
    name = VxString(buffer);
    return true;
}
