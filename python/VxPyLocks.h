#ifndef VX_PYTHON_VXPYLOCKS_H
#define VX_PYTHON_VXPYLOCKS_H

// The module's two locks, the binding lock (VxPyBindingLock) and the library's
// (VxApiLock), where a call is not the one deciding: around the library's waits and
// around a fork. Neither is held while the caller's Python code runs: a method reads its
// arguments before it takes them, converts its result after it let them go, and a
// signal handler runs inside a wait, which let them go.
//
// A wait lets go both locks this thread holds before it blocks and takes them back after,
// the binding lock first; a thread that holds the interpreter lock (a method that keeps
// it) only tries them, and lets the interpreter lock go while it waits for them, since
// the thread holding one of them may need the interpreter lock to finish its stretch. So
// a call waits for a lock only while another call makes its library call between two
// waits (packing, decoding, copying what it returns), never while that call reads its
// arguments, converts its result or runs the caller's code, and never for its network
// time.
//
// A fork, by any thread at any moment, takes the library's lock first (unless the
// forking thread holds it; the library's fork handlers, VxApiFork, take it this way and
// the locks below it after), never holding the interpreter lock while it waits, and lets
// it go after in parent and child: the child finds the library's state whole. It does
// not wait for the binding lock, whose holder may be waiting for the interpreter lock the
// forking thread holds; the child makes that lock anew, held only where the forking
// thread held it.
class VxPyLocks {
public:
    // Sets the library's waits to let the module's locks go, and the fork handlers. Once
    // per process; later calls do nothing.
    static void install();
};

#endif
