#ifndef VX_CONFIG_VXENVTESTING_H
#define VX_CONFIG_VXENVTESTING_H

#include <cstdio>

#include "core/VxString.h"

class VxEnv;

// For tests and fuzz targets only: the pieces of VxEnv::setToEnv(user, shell), so that
// they can be driven without su.

// The command line handed to the shell; false, with command untouched, when the user or
// the shell is refused.
bool _vx_env_su_command(const VxString& user, const VxString& shell, VxString& command);
// Reads the stream to its end, appending to out each chunk up to its first NUL byte while
// out holds fewer than cap bytes.
void _vx_env_read_all(FILE* in, long long cap, VxString& out);
// Reads su's output into env: whatever follows the first line "__VXSTART__".
void _vx_env_read_login(VxEnv& env, const char* bytes, int length);

#endif
