#ifndef VX_CORE_VXINTERRUPT_H
#define VX_CORE_VXINTERRUPT_H

#include <poll.h>

// What the library's waits do when a signal interrupts them. A wait (a poll of a socket,
// a pause before a retry) that a signal cuts short asks interrupted(). With no question
// set, the default, the answer is no and the wait resumes with the time it has left, as
// a plain program expects: a signal its handler has dealt with does not end a
// conversation. A host that wants a signal to end the call in progress (an interpreter
// whose Ctrl-C raises) sets a question; the wait gives up when it answers yes.
//
// A thread one of whose waits gave up is stopped until the host clears it: from then on
// its waits end at once as if their time had run out, it connects and sends nothing
// more, and retry loops stop, so the call ends promptly with the failure it has for a
// wait that ran out. The question is process-wide; being stopped belongs to one thread.
//
// A signal that comes while the thread is busy between two waits (reading a reply that
// trickles in) interrupts no wait. A host that notes each signal on a descriptor (an
// interpreter's wake-up pipe) may name it for the threads whose signals it handles; their
// waits watch it beside their own, and find it readable when a signal came before they
// began as well as while they block, which they take as a wait a signal cut short.
class VxInterrupt {
public:
    // Asked on the interrupted thread, with no lock of the caller's known to it: true to
    // give up. It may take locks of its own, lend the locks its thread holds around the
    // wait (the wait touches no shared state) and run the host's signal handlers, which
    // may call the library; it leaves the thread holding what it held.
    using Question = bool (*)();

    // Sets the question; null puts the default back.
    static void question(Question ask);

    // For a wait that a signal interrupted: true when it gives up, and the thread is
    // stopped from then on. Always true on a stopped thread.
    static bool interrupted();

    // Whether this thread is stopped.
    static bool stopped();

    // Names the descriptor the asking thread's waits watch (-1: none), asked at each wait.
    // The question empties it. Null, the default: waits watch none.
    using Watched = int (*)();
    static void watch(Watched descriptor);

    // The descriptor this thread's waits watch; -1: none.
    static int watched();

    // poll(2) of n descriptors for at most ms milliseconds, watching the thread's
    // descriptor beside them: -1 with errno EINTR when it is readable, as for a signal that
    // interrupts the poll, so the caller asks interrupted() the same way. A watched
    // descriptor that has failed or whose writing end has closed is left out.
    static int poll(pollfd* fds, int n, int ms);

    // A whole wait of at most ms milliseconds for one of n descriptors, through poll():
    // each interruption asks interrupted(), and one that does not give up resumes the wait
    // with the time left of a deadline fixed before it began. After the handlers ran, the
    // descriptors are looked at, without the watched one, before that one is watched again,
    // and so is the deadline: a stream of signals whose handlers outlast their period keeps
    // the watched descriptor readable at every poll, and neither keeps a ready descriptor
    // from being reported nor the wait from ending at its time. As poll(2): the count of
    // ready descriptors, 0 when the time ran out, -1 with errno when the wait failed; EINTR
    // when it gave up, at once on a stopped thread.
    static int pollWithin(pollfd* fds, int n, int ms);

    // Lets this thread wait again: the host calls it once the call that gave up has ended.
    static void clear();

    // Lets this thread wait again for the life of the object, and leaves it stopped after
    // when it was before or became so meanwhile: for a call's own clean-up conversation
    // after a wait gave up, which a further signal may end as well.
    class Resumed {
    public:
        Resumed();
        ~Resumed();
        Resumed(const Resumed&) = delete;
        Resumed& operator=(const Resumed&) = delete;

    private:
        bool _was;
    };
};

#endif
