#ifndef VX_CONFIG_VXDEFAULTS_H
#define VX_CONFIG_VXDEFAULTS_H

#include "core/VxString.h"

// Built-in defaults of every component of the farm, looked up by number. The numbers are
// grouped by hundreds: 0-99 supervisor, 100-199 worker, 200-299 programming interface,
// 300-399 client, 400-499 graphical front end, 500-599 database, 600-699 mail, and a few
// entries from 700 up. Each group's configuration file sits at its number ending in 01.
//
// Several text defaults are built at call time from the install directory, so they
// follow every change of it.

// The text default of a setting; an empty text (and a warning on the process log) for a
// number without a row.
VxString vx_default_string(int number);
// The integer default of a setting; 0 for a number without a row.
int vx_default_int(int number);
// The same tables with the overrides of a packaged installation: no configuration files.
VxString vx_oem_default_string(int number);
int vx_oem_default_int(int number);

// Precedence levels of the install directory; an offer replaces the current value only
// at a strictly higher level.
enum {
    VX_DIR_LEVEL_BUILTIN = 0,
    VX_DIR_LEVEL_CONFIG = 2,  // the vx_directory key of the client configuration file
    VX_DIR_LEVEL_ENV = 3,     // the environment variable VX_DIR
    VX_DIR_LEVEL_API = 4      // the programming interface
};

// A copy of the current install directory.
VxString vx_default_get_vxdir();
// Offers a new install directory at a level; an empty text is ignored.
void vx_default_set_vxdir(const VxString& directory, int level);

// The process-wide install directory and the level of the value it holds. Both live in
// function-local statics, so a static initialiser of another file can read them safely.
VxString& vx_default_dir();
unsigned char vx_default_dir_level();

#endif
