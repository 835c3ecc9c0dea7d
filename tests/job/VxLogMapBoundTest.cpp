#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/VxLimits.h"
#include "job/VxCommand.h"
#include "job/VxLog.h"
#include "job/VxLogList.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakBytes.h"
#include "tests/support/TempDir.h"

namespace {

// A work map of size bytes, sparse, holding line at offset at (the rest reads as NUL
// bytes): it costs no disk, as a planted one does not.
void plantMap(const std::string& path, const std::string& line, long long at, long long size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(fd, line.data(), line.size(), static_cast<off_t>(at)),
              static_cast<ssize_t>(line.size()));
    ::close(fd);
}

// Anyone may put a file of any size where a job's work map belongs, and every read of the
// job's logs by work name reads the map. It is read as a stream, in memory of the size of
// the names asked for, and no further than the bound: a longer map reads as a missing one
// at once, whatever it holds.
TEST(VxLogMapBoundTest, APlantedMapCostsNeitherTimeNorMemory) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 5);
    const std::string map = dir / "job/0/5/5.map";
    const std::string line = "5\t3\t0\tf1\n";
    dir.write("job/0/5/5_3.out", "got work: 1:f1 - started\nframe one\n");

    // Past the bound by one byte, the line naming the item first.
    plantMap(map, line, 0, vxlimit::LogMapBytes + 1);
    int sub = 0;
    double cpu = cpuSecondsOf(
        [&] { EXPECT_LT(peakBytesOf([&] { sub = VxLog::readmap(root, 5, VxString("f1")); }), 1 << 20); });
    EXPECT_EQ(sub, -1);
    EXPECT_LT(cpu, 1.0 * kCpuBoundScale);
    // The same through the readers of logs by work name.
    cpu = cpuSecondsOf([&] {
        const VxLog log(root, 5, VxString("f1"), 1, 0, -1);
        EXPECT_EQ(log.subid(), -1);
        EXPECT_EQ(log.data().length(), 0);
        VxCommand c;
        c.workids().push(new VxWorkId(5, VxString("f1")));
        VxLogList logs;
        EXPECT_LT(peakBytesOf([&] { logs.load(root, c, 1); }), 1 << 20);
        ASSERT_EQ(logs.length(), 1);
        EXPECT_EQ(logs.get(0)->subid(), -1);
        EXPECT_EQ(logs.get(0)->data().length(), 0);
    });
    EXPECT_LT(cpu, 1.0 * kCpuBoundScale);

    // At the bound the map is read.
    plantMap(map, line, 0, vxlimit::LogMapBytes);
    EXPECT_EQ(VxLog::readmap(root, 5, VxString("f1")), 3);
    const VxLog log(root, 5, VxString("f1"), 1, 0, -1);
    EXPECT_EQ(std::string(log.data().value(), static_cast<size_t>(log.data().length())),
              "got work: 1:f1 - started\nframe one\n");

    // Within it, a line as long as the map allows is passed over without being held, and
    // the line after it is found.
    plantMap(map, "\n" + line, vxlimit::LogMapBytes - static_cast<long long>(line.size()) - 1,
             vxlimit::LogMapBytes);
    EXPECT_LT(peakBytesOf([&] { sub = VxLog::readmap(root, 5, VxString("f1")); }), 1 << 20);
    EXPECT_EQ(sub, 3);
}

}  // namespace
