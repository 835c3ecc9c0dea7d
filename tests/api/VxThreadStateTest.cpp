// What vxerror() and vxgetsupervisor() refer to is read whole beside other threads' calls:
// failing calls that record their reasons, setters of the supervisor. On one thread the
// references show the last failure and the supervisor set when the thread asks for them or
// fails itself, and keep what was read meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"

namespace {

using ThreadStateTest = ApiFixture;

// Failing calls that talk to nothing: id texts the caller's bounds refuse. The two record
// reasons of different lengths, so a read made while one replaces the other shows a torn
// text.
void refuseIds() {
    VxStringList texts;
    texts.pushOwned(new VxString("5"));
    VxCommand command;
    EXPECT_EQ(_vx_interprit_commandids(texts, command, 0), 0);
}

void refuseNames() {
    VxStringList texts;
    texts.pushOwned(new VxString("5:a-name"));
    VxCommand command;
    EXPECT_EQ(_vx_interprit_commandids(texts, command, vxlimit::CommandIds, 0), 0);
}

// The reason each failure records.
std::string reasonOf(void (*fail)()) {
    fail();
    return str(vxerror().value());
}

// Starts count threads running body(thread index) at the same moment, and joins them.
void runTogether(int count, const std::function<void(int)>& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < count)
                std::this_thread::yield();
            body(t);
        });
    for (std::thread& thread : threads)
        thread.join();
}

constexpr int Failures = 20000;  // calls of each failing thread

// Two threads fail with one reason each; the readers copy vxerror(), as a logger of the
// last failure does, or each failing thread reads its own reason after its failure, as
// the usual idiom does. Every read is one of the two reasons, whole.
TEST_F(ThreadStateTest, ReadersOfTheErrorBesideFailingThreadsReadWholeReasons) {
    const std::string ids = reasonOf(refuseIds);
    const std::string names = reasonOf(refuseNames);
    ASSERT_NE(ids.size(), names.size());
    struct Case {
        const char* name;
        int readers;       // threads that only read, beside the two failing ones
        bool failersRead;  // each failing thread reads vxerror() after each failure
    };
    const std::vector<Case> cases = {
        {"copies beside two failing threads", 2, false},
        {"each failing thread reads its own reason", 0, true},
        {"both together", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> failing{2};
        std::atomic<long long> torn{0}, read{0};
        auto judge = [&](const std::string& text) {
            ++read;
            if (text != ids && text != names) ++torn;
        };
        runTogether(2 + c.readers, [&](int t) {
            if (t < 2) {
                void (*fail)() = t == 0 ? refuseIds : refuseNames;
                for (int i = 0; i < Failures; ++i) {
                    fail();
                    if (c.failersRead) judge(str(vxerror().value()));
                }
                --failing;
                return;
            }
            // Until the failing threads are done: their count bounds the reads.
            while (failing.load() > 0) {
                const VxError copy(vxerror());
                judge(str(copy.value()));
            }
        });
        EXPECT_GT(read.load(), 0);
        EXPECT_EQ(torn.load(), 0) << "of " << read.load() << " reads";
    }
}

// Setters of two supervisors of different lengths beside readers that copy the one set,
// a few times from each reference they are handed, as a caller that keeps it does.
TEST_F(ThreadStateTest, ReadersOfTheSupervisorBesideSettersReadWholeNames) {
    const std::string shortName = "127.0.0.1";
    const std::string longName = "supervisor-with-a-much-longer-name.example.com";
    vxsetsupervisor(VxString(shortName.c_str()));
    constexpr int Setters = 2, Readers = 2, Sets = 300000, CopiesEach = 8;
    std::atomic<int> setting{Setters};
    std::atomic<long long> torn{0}, read{0};
    runTogether(Setters + Readers, [&](int t) {
        if (t < Setters) {
            for (int i = 0; i < Sets; ++i)
                vxsetsupervisor(VxString((i + t) % 2 == 0 ? shortName.c_str() : longName.c_str()));
            --setting;
            return;
        }
        // Until the setters are done: their count bounds the reads.
        while (setting.load() > 0) {
            const VxString& set = vxgetsupervisor();
            for (int k = 0; k < CopiesEach; ++k) {
                const std::string name = str(VxString(set));
                ++read;
                if (name != shortName && name != longName) ++torn;
            }
        }
    });
    EXPECT_GT(read.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "of " << read.load() << " reads";
}

// On one thread the references are to one object each. A failure or a setter of another
// thread shows when this thread asks for them again, not at a call that records nothing;
// this thread's own failure and its own setter show at once; what it wrote through them
// holds until a failing call or a setter of any thread replaces it.
TEST_F(ThreadStateTest, OnOneThreadTheReferencesShowTheLastFailureAndTheSupervisorSet) {
    const std::string ids = reasonOf(refuseIds);
    VxError& error = vxerror();
    VxString& supervisor = vxgetsupervisor();
    EXPECT_EQ(&error, &vxerror());
    EXPECT_EQ(&supervisor, &vxgetsupervisor());

    std::string names;
    std::thread([&] {
        names = reasonOf(refuseNames);
        vxsetsupervisor(VxString("elsewhere"));
    }).join();
    EXPECT_EQ(str(error.value()), ids);  // no call of this thread since
    EXPECT_EQ(vxsettimeout(5), 5);       // a call that records nothing
    EXPECT_EQ(str(error.value()), ids);
    EXPECT_EQ(str(supervisor), "");
    EXPECT_EQ(&vxerror(), &error);
    EXPECT_EQ(str(error.value()), names);
    EXPECT_EQ(&vxgetsupervisor(), &supervisor);
    EXPECT_EQ(str(supervisor), "elsewhere");

    // The thread's own setter shows at once; it records no failure.
    vxsetsupervisor(VxString("farmhead"));
    EXPECT_EQ(str(supervisor), "farmhead");
    EXPECT_EQ(str(error.value()), names);

    // What this thread writes through them stays its own until a call of any thread
    // replaces it: its calls go to the supervisor written.
    error = VxError();
    supervisor = VxString("written");
    EXPECT_EQ(vxsettimeout(6), 6);
    EXPECT_EQ(error.integervalue(), -1);
    EXPECT_EQ(str(vxgetsupervisor()), "written");
    // The thread's own failure shows at once.
    refuseIds();
    EXPECT_EQ(str(error.value()), ids);
    std::string seenThere;
    std::thread([&] { seenThere = str(vxerror().value()); }).join();
    EXPECT_EQ(seenThere, ids);
}

// A supervisor a thread writes through the reference is the one its calls talk to, as it
// was when the reference was to the process-wide setting.
// One set after it by another thread takes them, though the reference shows what was
// written until the thread asks for it again.
TEST_F(ThreadStateTest, ASupervisorWrittenThroughTheReferenceTakesTheThreadsCalls) {
    serve({PeerAction::reply(1), PeerAction::reply(1)});
    vxsetsupervisor(VxString("no-such-host.invalid"));
    VxString& supervisor = vxgetsupervisor();
    supervisor = VxString(Loopback);
    VxString out;
    EXPECT_EQ(vxping(out, nullptr), 1);
    EXPECT_EQ(str(out), "127.0.0.1 <3.0-8");

    supervisor = VxString("no-such-host.invalid");
    std::thread([] { vxsetsupervisor(VxString(Loopback)); }).join();
    out = VxString();
    EXPECT_EQ(vxping(out, nullptr), 1);
    EXPECT_EQ(str(out), "127.0.0.1 <3.0-8");
    EXPECT_EQ(str(supervisor), "no-such-host.invalid");
    EXPECT_EQ(str(vxgetsupervisor()), Loopback);
}

}  // namespace
