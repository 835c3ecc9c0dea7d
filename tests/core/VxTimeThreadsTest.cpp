// The process's clock offset beside threads: what setToNow reads of it while other
// threads measure it is one offset whole, and settling it from the offset file never
// undoes a measurement made while the file was read.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

#include "core/VxTime.h"
#include "core/VxTimeService.h"
#include "core/VxTimeTesting.h"
#include "tests/support/TempDir.h"

namespace {

int64_t nowOwnEpoch() { return static_cast<int64_t>(time(nullptr)) - VxTime::EPOCH; }

// The offset file's user; no supervisor to ask.
class QuietService : public VxTimeService {
public:
    VxString currentuser() override { return VxString("tester"); }
    int converse(const VxString*, int&, VxTime&) override { return 0; }
};

class VxTimeThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        const VxString dir(dir_.path().c_str());
        _vx_time_offset_dir(&dir);
        vx_time_service(&service_);
        dir_.write("time_tester.tmp", "42");
        _vx_time_offset_state(0, false, false);
    }
    void TearDown() override {
        _vx_time_offset_state(0, false, false);
        vx_time_service(nullptr);
        _vx_time_offset_dir(nullptr);
    }

    // The offset a reference time Offset seconds ahead of this clock gives.
    static VxTime ahead(int seconds) { return VxTime(static_cast<int>(nowOwnEpoch() + seconds)); }

    TempDir dir_;
    QuietService service_;
};

// One thread's first setToNow settles the offset from the file (42) while another sets
// it from a reference time (1000): whichever comes first, the reference time's offset
// is the one in force after both, in every round.
TEST_F(VxTimeThreadsTest, AnOffsetSetWhileTheFileIsReadStands) {
    constexpr int Rounds = 300;
    int lost = 0;
    for (int round = 0; round < Rounds; ++round) {
        _vx_time_offset_state(0, false, false);
        std::atomic<int> ready{0};
        auto together = [&] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
        };
        std::thread reader([&] {
            together();
            VxTime now;
            now.setToNow();
        });
        std::thread setter([&] {
            together();
            VxTime::syncToDatabase(ahead(1000));
        });
        reader.join();
        setter.join();
        if (VxTime::diff() < 999 || VxTime::diff() > 1001) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << Rounds << " rounds";
}

// Readers beside a thread that sets the offset to one of two values, and then makes the
// process the time reference: every time read is the clock with one of the offsets.
TEST_F(VxTimeThreadsTest, ReadersSeeOneOffsetWhole) {
    VxTime::syncToDatabase(ahead(1000));
    constexpr int Readers = 3, Sets = 20000;
    std::atomic<bool> setting{true};
    std::atomic<bool> reading{false};
    std::atomic<long long> odd{0}, read{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < Readers; ++r)
        readers.emplace_back([&] {
            while (setting.load()) {
                const int64_t before = nowOwnEpoch();
                VxTime now;
                now.setToNow();
                const int64_t offset = now.value() - before;
                if (++read == 1) reading = true;
                // 1000 or -1000 seconds, or none once the process is the reference; the
                // clock may tick once between the two readings.
                const bool whole = (offset >= 1000 && offset <= 1001) ||
                                   (offset >= -1000 && offset <= -999) || (offset >= 0 && offset <= 1);
                if (!whole) ++odd;
            }
        });
    // The setting starts once a reader has read.
    while (!reading.load())
        std::this_thread::yield();
    for (int i = 0; i < Sets; ++i)
        VxTime::syncToDatabase(ahead(i % 2 == 0 ? -1000 : 1000));
    VxTime::setAsReference();
    VxTime::syncToDatabase(ahead(1000));
    setting = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_GT(read.load(), 0);
    EXPECT_EQ(odd.load(), 0) << "of " << read.load() << " reads";
    EXPECT_EQ(VxTime::diff(), 0) << "the reference keeps no offset";
}

}  // namespace
