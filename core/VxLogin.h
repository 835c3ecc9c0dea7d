#ifndef VX_CORE_VXLOGIN_H
#define VX_CORE_VXLOGIN_H

#include <sys/types.h>

#include "core/VxString.h"

// The login name of uid from the password database. name becomes the name, or the empty
// text when there is none; the result is the lookup's error number (0 when the database
// answered, also with "no such entry").
int vx_login_name(uid_t uid, VxString& name);

#endif
