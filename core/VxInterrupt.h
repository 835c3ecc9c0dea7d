#ifndef VX_CORE_VXINTERRUPT_H
#define VX_CORE_VXINTERRUPT_H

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
