#ifndef VX_PYTHON_VXPYMODULE_H
#define VX_PYTHON_VXPYMODULE_H

#include <Python.h>

// The module's entry points. The same code registers itself under "_vx" and under
// "_vx22" to "_vx27" (links to the one file, so all names share one library state); the
// interpreter calls the entry point named after the module it imports.
//
// Importing registers the methods and the constants only: it reads no file, opens no
// socket and starts no thread. A failed registration fails the import with the
// interpreter's exception.

// Registers the module under name with its methods and constants.
void init_vxModule(const char* name);

PyMODINIT_FUNC init_vx();
PyMODINIT_FUNC init_vx22();
PyMODINIT_FUNC init_vx23();
PyMODINIT_FUNC init_vx24();
PyMODINIT_FUNC init_vx25();
PyMODINIT_FUNC init_vx26();
PyMODINIT_FUNC init_vx27();

#endif
