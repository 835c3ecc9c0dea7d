#ifndef VX_PYTHON_VXPYSIGNALPIPE_H
#define VX_PYTHON_VXPYSIGNALPIPE_H

// The interpreter's C handler only notes a signal; its Python handler runs at the next
// instruction of the thread that handles signals (the main thread). While that thread is
// in one of the module's calls, a signal that interrupts one of the library's waits has
// its handlers run at once (VxPyCall::signalRaised), but one that comes while the library
// is busy between two waits (reading a reply that trickles in) interrupts nothing, and
// would wait for the call's end: seconds, or many minutes against a peer that keeps
// sending a little at a time.
//
// So for the time of each call on the main thread the module's own pipe is the
// interpreter's wake-up descriptor, on which its C handler writes a byte for each signal
// it notes, and the library's waits of that thread watch the pipe's reading end
// (VxInterrupt::watch): a signal noted before a wait began ends it at once, as one that
// interrupts it does. Where the caller has set a wake-up descriptor of its own, the module
// leaves it in place and the waits watch nothing. Between calls none of the module's is
// set, so a byte never goes to a descriptor number the caller has closed and reused; a
// pipe whose descriptors the caller closed is made anew. A forked child gets a pipe of
// its own at the same numbers, so that parent and child never take each other's bytes.
class VxPySignalPipe {
public:
    // Sets the library's watch and the fork handler; once, at the module's start.
    static void install();

    // The pipe watched for the time of one of the module's calls, made with the
    // interpreter lock held before the call's handlers of pending signals run.
    class Watch {
    public:
        Watch();
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        bool _on = false;   // whether this call set the pipe as the wake-up descriptor
        bool _was = false;  // whether the thread watched before (an outer call)
        int _write = -1;    // the pipe's writing end it set
        int _before = -1;   // the wake-up descriptor it found
    };

    // Empties the pipe where this thread watches it: for the question, before it runs the
    // handlers of the signals the bytes stand for.
    static void drain();

    // The library's watch: the pipe's reading end while this thread is inside a call
    // that watches it; -1 otherwise.
    static int descriptor();
};

#endif
