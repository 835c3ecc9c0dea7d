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

// The numbers of the settings this library reads, and of each component's configuration
// file. The tables hold many more rows, known by number only.
enum {
    // Text table.
    VX_DEFAULT_INSTALL_DIR = 0,
    VX_DEFAULT_SUPERVISOR_CONFIG = 1,
    VX_DEFAULT_SUPERVISOR_LOGPATH = 8,
    VX_DEFAULT_SUPERVISOR_LOGFILE = 13,
    VX_DEFAULT_SUPERVISOR_WORKER_CONFIG = 19,
    VX_DEFAULT_SUPERVISOR_CACHE_DIR = 32,  // directory of the client's supervisor cache file
    VX_DEFAULT_WORKER_CONFIG = 101,
    VX_DEFAULT_WORKER_LOGPATH = 111,
    VX_DEFAULT_WORKER_TEMPLATE_PATH = 112,
    VX_DEFAULT_WORKER_LOGFILE = 114,
    VX_DEFAULT_WORKER_LOGMODE = 117,
    VX_DEFAULT_CLIENT_CONFIG = 301,
    VX_DEFAULT_CLIENT_TYPES_PATH = 302,
    VX_DEFAULT_CLIENT_TEMP_DIR = 304,  // directory of the clock-offset file
    VX_DEFAULT_FRONTEND_CONFIG = 401,
    VX_DEFAULT_DATABASE_CONFIG = 501,
    VX_DEFAULT_MAIL_CONFIG = 601,
    // Integer table.
    VX_DEFAULT_SUPERVISOR_PORT = 10,
    VX_DEFAULT_SUPERVISOR_HTTP_PORT = 48,
    VX_DEFAULT_SUPERVISOR_SUB_PORT = 49,
    VX_DEFAULT_WORKER_PORT = 113,
    VX_DEFAULT_CLIENT_JOB_FLAGS = 305,
    VX_DEFAULT_CLIENT_TIMEOUT = 306  // milliseconds
};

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
