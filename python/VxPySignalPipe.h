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
// leaves it in place and the waits watch nothing. The handlers the module runs during a
// call have none (checkSignals); a call one of them makes sets the pipe again for its
// own time and none at its end, so that its waits see a signal that goes to another
// thread or comes between two of them as the outer call's do. Between calls none of the
// module's is set, so a byte never goes to a descriptor number the caller has closed and
// reused; a pipe whose descriptors the caller closed is made anew. Closed during a call
// (by a handler, or another thread), the pipe is given up the first time the module would
// read it or has run handlers, and the call goes on as it would without one. A forked
// child gets a pipe of its own at the same numbers, so that parent and child never take
// each other's bytes.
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
        bool _on = false;      // whether this call set the pipe as the wake-up descriptor
        bool _nested = false;  // whether it set it again inside the handlers of a watching call
    };

    // Where this thread watches a pipe that is no longer there (a handler or another
    // thread closed its descriptors, whose numbers may be the caller's files by now), stops
    // watching for the rest of the call and puts back the wake-up descriptor the call found,
    // so that neither the module nor the interpreter reads or writes those numbers: after
    // every run of the handlers.
    static void recheck();

    // PyErr_CheckSignals for the module: on a watching thread the wake-up descriptor is
    // set aside while the handlers run, so that a signal that comes meanwhile notes no byte
    // at a number a handler may have closed and given to a file of its own (the handler's
    // next instruction runs that signal's handler anyway), then recheck(), and the pipe is
    // set again where it is still there; the handlers of a signal that came as they
    // returned, which noted nothing, run then. -1 with the exception a handler raised.
    static int checkSignals();

    // Empties the pipe where this thread watches it, once recheck() found it still there:
    // for the question, before it runs the handlers of the signals the bytes stand for.
    static void drain();

    // The library's watch: the pipe's reading end while this thread is inside a call
    // that watches it; -1 otherwise.
    static int descriptor();
};

#endif
