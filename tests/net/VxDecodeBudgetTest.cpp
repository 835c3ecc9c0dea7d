// The memory budget of a decode from peer bytes: a small frame of empty items must not
// build gigabytes, running out of memory must not end the process, and genuine records
// must decode whole.
#include "core/VxDecodeBudget.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxDebug.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxJob.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"
#include "net/VxMessageFactory.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/CpuTime.h"
#include "tests/support/EmptyItems.h"
#include "tests/support/FrameBytes.h"

namespace {

// The bytes a decode of input bytes may build.
int64_t budgetOf(size_t input) {
    return static_cast<int64_t>(input) * vxlimit::DecodeBytesPerInputByte + vxlimit::DecodeBytesSpare;
}

// A frame whose message content is an assignment list of count empty items (12 bytes
// each): 333,325 of them restore to 4 MB from 7.8 KB of frame.
std::string assignmentFrame(int count) {
    const emptyitems::Item item{false, VxPack::FieldPack, vxtype::VxAssignment};
    return frameOf(emptyitems::message(vxtype::VxAssignmentList, emptyitems::body(item, count)));
}

// Restores a frame as a receive does and unpacks its message; the content kept, if any.
bool frameKeepsContent(const std::string& frame) {
    int length, err, version;
    char* body = vxframe::readFrame(frame.data(), frame.size(), length, err, version);
    if (body == nullptr) return false;
    VxMessage m;
    m.unpack(body, length);
    delete[] body;
    return m.content() != nullptr;
}

std::string packed(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

class DecodeBudget : public ::testing::Test {
protected:
    // Classes a probe finds no item for are logged; keep the log out of the output.
    void SetUp() override { vx_debug_filename(VxString("/dev/null"), 0); }
};

}  // namespace

TEST_F(DecodeBudget, SmallFrameOfEmptyItemsFailsFastWithSmallPeak) {
    const std::string frame = assignmentFrame(333325);
    EXPECT_LT(frame.size(), 8000u);
    resetPeakBytes();
    const size_t before = g_liveBytes.load();
    // Processor time, not wall time: a busy machine does not make the decode slower.
    const double seconds = cpuSecondsOf([&] { EXPECT_FALSE(frameKeepsContent(frame)); });
    EXPECT_LT(g_peakBytes.load() - before, size_t{64} << 20);
    EXPECT_LT(seconds, 5.0);
}

// Without the budget a 194 KB frame builds gigabytes; with it the decode stays near a
// gigabyte at most, and wherever memory runs out first the decode ends as at a forged
// field: the child exits by itself under an address-space limit instead of aborting.
TEST_F(DecodeBudget, FramesUnderAnAddressSpaceLimitFailCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    struct Row {
        const char* name;
        int items;
    };
    const Row rows[] = {{"7.8 KB frame, 4 MB body", 333325}, {"194 KB frame, 100 MB body", 8333325}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string frame = assignmentFrame(row.items);
        ASSERT_FALSE(frame.empty());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
            _exit(frameKeepsContent(frame) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Records as peers really send them are never cut by the budget: each reads back whole,
// the same bytes when packed again.
TEST_F(DecodeBudget, GenuineRecordsDecodeWhole) {
    std::vector<std::pair<std::string, std::unique_ptr<VxPack>>> rows;
    {
        auto jobs = std::make_unique<VxJobList>();
        for (int i = 0; i < 100000; ++i) {
            VxJob* job = new VxJob();
            if (i % 2 == 0) job->name(VxString("shot_010/comp_v") + VxString(i));
            jobs->pushOwned(job);
        }
        rows.emplace_back("100k-job list", std::move(jobs));
    }
    {
        auto letters = std::make_unique<VxStringList>();
        for (int i = 0; i < 200000; ++i)
            letters->pushOwned(new VxString(static_cast<char>('a' + i % 26)));
        rows.emplace_back("200k one-letter texts", std::move(letters));
    }
    for (int code : vxfactory::numbers()) {
        auto m = std::make_unique<VxMessage>(7);
        m->content(vxfactory::make(code));
        rows.emplace_back("message with a default content of class " + std::to_string(code), std::move(m));
    }
    for (auto& row : rows) {
        SCOPED_TRACE(row.first);
        std::string bytes = packed(*row.second);
        std::unique_ptr<VxPack> back(
            row.second->type() == vxtype::VxMessage ? new VxMessage() : vxfactory::make(row.second->type()));
        ASSERT_NE(back, nullptr);
        int64_t built = 0;
        {
            VxDecodeBudget budget(static_cast<int64_t>(bytes.size()));
            ASSERT_EQ(back->unpack(&bytes[0], static_cast<int>(bytes.size())), VxPack::Unpacked);
            built = budget.built();
        }
        EXPECT_LE(built, budgetOf(bytes.size()));
        EXPECT_EQ(packed(*back), bytes);
    }
}

// Every container class of the factory, sent as a message content of empty items: where
// its items cost more than the budget allows per input byte, a body sized to pass the
// budget drops the content and builds no more than the budget and one item; where they
// cost less, no body can pass it and the items are all kept.
TEST_F(DecodeBudget, EveryContainerClassOfEmptyItems) {
    int containers = 0, passed = 0;
    for (int code : vxfactory::numbers()) {
        emptyitems::Item item;
        if (!emptyitems::probe(code, item)) continue;
        ++containers;
        SCOPED_TRACE("class " + std::to_string(code));
        // What one item builds and costs in bytes, from a body of a thousand.
        const std::string sample = emptyitems::message(code, emptyitems::body(item, 1000));
        int64_t perThousand = 0;
        {
            VxMessage m;
            std::string bytes = sample;
            VxDecodeBudget budget(int64_t{1} << 40);
            m.unpack(&bytes[0], static_cast<int>(bytes.size()));
            perThousand = budget.built();
        }
        const double perItem = static_cast<double>(perThousand) / 1000;
        // Input bytes per item, at most (hash keys count up to five digits here).
        const double itemBytes = static_cast<double>(emptyitems::itemBytes(item, "99999").size());
        const double allowed = itemBytes * vxlimit::DecodeBytesPerInputByte;
        // Sized to pass the budget by twice the spare where items cost clearly more than
        // it allows; else four times the spare's worth of items. Classes close to the
        // bound are only held to the budget.
        const bool passes = perItem > 1.25 * allowed;
        const bool keeps = perItem < allowed;
        const int count = static_cast<int>(passes ? 2.0 * vxlimit::DecodeBytesSpare / (perItem - allowed)
                                                  : 4.0 * vxlimit::DecodeBytesSpare / perItem) +
                          1;
        std::string bytes = emptyitems::message(code, emptyitems::body(item, count));
        VxMessage m;
        int64_t built = 0;
        {
            VxDecodeBudget budget(static_cast<int64_t>(bytes.size()));
            EXPECT_EQ(m.unpack(&bytes[0], static_cast<int>(bytes.size())), VxPack::Unpacked);
            built = budget.built();
        }
        EXPECT_LE(built, budgetOf(bytes.size()) + static_cast<int64_t>(perItem) + 64);
        if (passes) {
            ++passed;
            EXPECT_EQ(m.content(), nullptr);
        } else if (keeps) {
            ASSERT_NE(m.content(), nullptr);
            EXPECT_EQ(_rc_int32(packed(*m.content()).data() + 8), count);
        }
    }
    EXPECT_GT(containers, 20);
    EXPECT_GT(passed, 0);
}

// Memory running out anywhere inside a decode ends it as a forged field does: no
// exception reaches the caller, nothing is lost (the sanitizer's leak check), and what
// was read before stays.
TEST_F(DecodeBudget, RunningOutOfMemoryEndsTheDecode) {
    VxJobList jobs;
    for (int i = 0; i < 2000; ++i)
        jobs.pushOwned(new VxJob());
    std::string list = packed(jobs);
    VxMessage carrier(7);
    carrier.content(new VxJobList());
    static_cast<VxJobList*>(carrier.content())->pushOwned(new VxJob());
    std::string message = packed(carrier);
    jobs.packXML();
    std::string xml(jobs.packContents(), static_cast<size_t>(jobs.packSize()));

    const size_t room = size_t{2} << 20;  // about 450 default jobs
    {
        SCOPED_TRACE("binary list");
        VxJobList back;
        g_allocationCeiling.store(g_liveBytes.load() + room);
        EXPECT_EQ(back.unpack(&list[0], static_cast<int>(list.size())), VxPack::Unpacked);
        g_allocationCeiling.store(0);
        EXPECT_GT(back.length(), 0);
        EXPECT_LT(back.length(), 2000);
    }
    {
        SCOPED_TRACE("XML list");
        VxJobList back;
        g_allocationCeiling.store(g_liveBytes.load() + room);
        // Out of memory while the document is parsed makes it read as malformed; later, it
        // ends the decode of what was parsed.
        const int rc = back.unpackXML(&xml[0], static_cast<int>(xml.size()));
        g_allocationCeiling.store(0);
        EXPECT_TRUE(rc == VxPack::UnpackXMLMalformed || rc == VxPack::UnpackedXML) << rc;
        EXPECT_LT(back.length(), 2000);
    }
    {
        SCOPED_TRACE("message content");
        VxMessage back;
        g_allocationCeiling.store(g_liveBytes.load() + 1024);  // the list, not its job
        EXPECT_EQ(back.unpack(&message[0], static_cast<int>(message.size())), VxPack::Unpacked);
        g_allocationCeiling.store(0);
        EXPECT_EQ(back.content(), nullptr);
    }
}
