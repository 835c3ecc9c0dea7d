#ifndef VX_API_VXAPIFORK_H
#define VX_API_VXAPIFORK_H

// The library's fork handlers, so that a child forked by any thread, beside threads in the
// middle of their calls, can go on calling the library. In the forking thread, before the
// fork, they take the library's lock (VxApiLock) and then every lock a call takes below it
// (the kept configuration file's, the sender identity's, the record tables'), in that
// order; each is held only for a short stretch with no wait for the farm inside, so this
// waits at most for such a stretch. After the fork parent and child let them go: in the
// child, whose only thread is the forking one, each is then as if made anew, free of the
// threads that held it in the parent. A fork inside a call (the forking thread holds the
// library's lock) keeps that lock held in both.
//
// Installed with the library's lock's first use. A host that holds locks of its own around
// library calls (an interpreter's binding) says how its forking thread takes the library's
// lock: with its own locks let go while it waits, since a holder of the library's lock may
// be waiting for them.
class VxApiFork {
public:
    // Sets the handlers once per process; later calls do nothing.
    static void install();
    // Takes the library's lock for a fork when the forking thread does not hold it; null:
    // the library waits for it plainly. Set once, before the forks it is for.
    static void host(void (*take)());
};

#endif
