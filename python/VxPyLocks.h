#ifndef VX_PYTHON_VXPYLOCKS_H
#define VX_PYTHON_VXPYLOCKS_H

// The module's two locks, the binding lock (VxPyBindingLock) and the library's
// (VxApiLock), where a call is not the one deciding: around the library's waits and
// around a fork.
//
// A wait lets go both locks this thread holds before it blocks and takes them back after,
// the binding lock first; a thread that holds the interpreter lock (a method that keeps
// it) only tries them, and lets the interpreter lock go while it waits for them, since
// the thread holding one of them may need the interpreter lock to finish its stretch. So
// a call waits for a lock only while another call reads its arguments, packs or
// converts, never for that call's network time.
//
// A fork, by any thread at any moment, takes both locks first (unless the forking thread
// holds them), in the same order and by the same rule, and lets them go after in parent
// and child: the child inherits no lock held by a thread it does not have, and no state
// half written.
class VxPyLocks {
public:
    // Sets the library's waits to let the module's locks go, and the fork handlers. Once
    // per process; later calls do nothing.
    static void install();
};

#endif
