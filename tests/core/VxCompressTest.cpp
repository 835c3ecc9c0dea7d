#include "core/VxCompress.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <zlib.h>

// Array allocations of this program are counted so the tests can show that a hostile frame
// is refused before anything large is allocated.
#include "tests/support/LargestArray.h"

namespace {

using Bytes = std::string;

// Runs Python's zlib over data: mode "c<level>" compresses, "d" decompresses.
class PythonZlib {
public:
    PythonZlib() {
        char tmpl[] = "/tmp/vxcompress.XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir_ = d ? d : "";
    }
    ~PythonZlib() {
        std::remove(in().c_str());
        std::remove(out().c_str());
        rmdir(dir_.c_str());
    }
    bool run(const std::string& mode, const Bytes& data, Bytes& result) {
        {
            std::ofstream f(in(), std::ios::binary);
            f.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        std::string cmd =
            "python3 -c 'import sys, zlib\n"
            "d = open(sys.argv[2], \"rb\").read()\n"
            "m = sys.argv[1]\n"
            "r = zlib.decompress(d) if m == \"d\" else zlib.compress(d, int(m[1:]))\n"
            "open(sys.argv[3], \"wb\").write(r)' " +
            mode + " " + in() + " " + out();
        if (dir_.empty() || std::system(cmd.c_str()) != 0) return false;
        std::ifstream f(out(), std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return true;
    }

private:
    std::string in() const { return dir_ + "/in"; }
    std::string out() const { return dir_ + "/out"; }
    std::string dir_;
};

Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n, '\0');
    for (auto& c : b)
        c = static_cast<char>(gen() & 0xff);
    return b;
}

// Runs of repeated bytes broken by short random stretches: compresses well but not trivially.
Bytes runs(size_t n) {
    std::mt19937 gen(7);
    Bytes b;
    while (b.size() < n) {
        b.append(gen() % 4000, static_cast<char>(gen() & 0xff));
        b += randomBytes(gen() % 16, gen());
    }
    b.resize(n);
    return b;
}

struct Sample {
    const char* name;
    Bytes data;
};

std::vector<Sample> samples() {
    return {
        {"one byte", "x"},
        {"short text", "Render job 42: frames 1-100 by 2\n"},
        {"random 100 KB", randomBytes(100 * 1000, 1)},
        {"random 3 MB", randomBytes(3 * 1000 * 1000, 2)},
        {"runs 2 MB", runs(2 * 1000 * 1000)},
        // Zeros reach the highest ratio deflate gives (about 1026:1 at this size).
        {"zeros 4 MiB", Bytes(4 << 20, '\0')},
    };
}

char* uncompactBytes(const Bytes& z, int origlen) {
    int announced = origlen;
    char* out = VxCompress::uncompact(announced, const_cast<char*>(z.data()), static_cast<int>(z.size()));
    EXPECT_EQ(announced, origlen) << "origlen must not change";
    return out;
}

TEST(VxCompressTest, RestoresWhatPythonCompressed) {
    PythonZlib py;
    for (const auto& s : samples()) {
        for (const char* level : {"c1", "c6", "c9"}) {
            SCOPED_TRACE(std::string(s.name) + " " + level);
            Bytes z;
            ASSERT_TRUE(py.run(level, s.data, z));
            char* out = uncompactBytes(z, static_cast<int>(s.data.size()));
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(0, std::memcmp(out, s.data.data(), s.data.size()));
            delete[] out;
        }
    }
}

TEST(VxCompressTest, PythonRestoresWhatWasCompacted) {
    PythonZlib py;
    auto all = samples();
    all.push_back({"empty", Bytes()});
    for (const auto& s : all) {
        SCOPED_TRACE(s.name);
        int outlen = -1;
        char* z =
            VxCompress::compact(outlen, const_cast<char*>(s.data.data()), static_cast<int>(s.data.size()));
        ASSERT_NE(z, nullptr);
        ASSERT_GT(outlen, 0);
        Bytes back;
        ASSERT_TRUE(py.run("d", Bytes(z, static_cast<size_t>(outlen)), back));
        EXPECT_TRUE(back == s.data);
        // And back through our own restore (the empty stream is refused there, see below).
        if (!s.data.empty()) {
            char* out =
                uncompactBytes(Bytes(z, static_cast<size_t>(outlen)), static_cast<int>(s.data.size()));
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(0, std::memcmp(out, s.data.data(), s.data.size()));
            delete[] out;
        }
        delete[] z;
    }
}

// The kept stream gives compress()'s very bytes whatever came through it before, in
// this thread or another: a stream not reset would carry the last message's history.
TEST(VxCompressTest, KeptStreamMatchesOneCallCompression) {
    auto all = samples();
    all.push_back({"empty", Bytes()});
    auto oneCall = [](const Bytes& data) {
        uLongf n = compressBound(static_cast<uLong>(data.size()));
        Bytes z(n, '\0');
        EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(data.data()),
                           static_cast<uLong>(data.size())),
                  Z_OK);
        z.resize(n);
        return z;
    };
    auto kept = [](const Bytes& data) {
        size_t n = compressBound(static_cast<uLong>(data.size()));
        Bytes z(n, '\0');
        EXPECT_TRUE(VxCompress::deflateInto(&z[0], n, data.data(), data.size()));
        z.resize(n);
        return z;
    };
    for (size_t i = 0; i < all.size(); ++i) {  // each sample after a different one, both ways
        SCOPED_TRACE(all[i].name);
        EXPECT_TRUE(kept(all[i].data) == oneCall(all[i].data));
        EXPECT_TRUE(kept(all[all.size() - 1 - i].data) == oneCall(all[all.size() - 1 - i].data));
    }
    std::thread other([&] {
        for (const auto& s : all)
            EXPECT_TRUE(kept(s.data) == oneCall(s.data)) << s.name;
    });
    other.join();
    // An output buffer too small is a failure, and the stream serves the next call whole.
    const Bytes data = randomBytes(4000, 9);
    size_t small = 100;
    Bytes z(small, '\0');
    EXPECT_FALSE(VxCompress::deflateInto(&z[0], small, data.data(), data.size()));
    EXPECT_TRUE(kept(data) == oneCall(data));
}

TEST(VxCompressTest, CompactRefusesNegativeLength) {
    char data[4] = {1, 2, 3, 4};
    for (int len : {-1, INT_MIN}) {
        int outlen = 99;
        EXPECT_EQ(VxCompress::compact(outlen, data, len), nullptr);
        EXPECT_EQ(outlen, 0);
    }
}

// The announced length may fall short of the true length by up to half; a body shorter
// than announced would leave unset bytes and is refused.
TEST(VxCompressTest, AnnouncedLengthAgainstTrueLength) {
    const Bytes data = randomBytes(1000, 3);
    int zlen = 0;
    char* z = VxCompress::compact(zlen, const_cast<char*>(data.data()), 1000);
    ASSERT_NE(z, nullptr);
    const Bytes stream(z, static_cast<size_t>(zlen));
    delete[] z;
    struct Row {
        int origlen;
        bool ok;
    } rows[] = {
        {1000, true},  {999, true},   {501, true}, {500, true},  // 1000 bytes fit in 2 * origlen
        {499, false},  {1, false},                               // more than twice the announced length
        {1001, false}, {2000, false},                            // fewer bytes than announced
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.origlen);
        char* out = uncompactBytes(stream, r.origlen);
        EXPECT_EQ(out != nullptr, r.ok);
        if (out) {
            EXPECT_EQ(0, std::memcmp(out, data.data(), static_cast<size_t>(r.origlen)));
        }
        delete[] out;
    }
}

TEST(VxCompressTest, EmptyStreamIsRefused) {
    int zlen = 0;
    char* z = VxCompress::compact(zlen, nullptr, 0);
    ASSERT_NE(z, nullptr);
    ASSERT_GT(zlen, 0);
    for (int origlen : {0, 1, 100}) {
        int announced = origlen;
        EXPECT_EQ(VxCompress::uncompact(announced, z, zlen), nullptr) << origlen;
    }
    delete[] z;
}

TEST(VxCompressTest, CorruptStreamsAreRefused) {
    const Bytes data = runs(50000);
    int zlen = 0;
    char* z = VxCompress::compact(zlen, const_cast<char*>(data.data()), static_cast<int>(data.size()));
    ASSERT_NE(z, nullptr);
    const Bytes good(z, static_cast<size_t>(zlen));
    delete[] z;
    Bytes badChecksum = good;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    Bytes badHeader = good;
    badHeader[0] = 0x79;
    const struct {
        const char* name;
        Bytes stream;
    } rows[] = {
        {"plain text", Bytes("this is not a zlib stream at all")},
        {"truncated", good.substr(0, good.size() / 2)},
        {"no checksum", good.substr(0, good.size() - 4)},
        {"bad checksum", badChecksum},
        {"bad header", badHeader},
        {"random", randomBytes(5000, 9)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        char* out = uncompactBytes(r.stream, static_cast<int>(data.size()));
        EXPECT_EQ(out, nullptr);
        delete[] out;
    }
}

// Lengths a peer may announce that no body can honour: each is refused before the output
// buffer is allocated.
TEST(VxCompressTest, HostileLengthsAllocateNothing) {
    Bytes zeros(1 << 20, '\0');
    int zlen = 0;
    char* z = VxCompress::compact(zlen, const_cast<char*>(zeros.data()), static_cast<int>(zeros.size()));
    ASSERT_NE(z, nullptr);
    const Bytes stream(z, static_cast<size_t>(zlen));
    delete[] z;
    const int n = static_cast<int>(stream.size());
    // Every row's input length lies within this buffer, whose start is the real stream.
    const Bytes input = stream + Bytes(1 << 21, '\0');
    const struct {
        const char* name;
        int origlen;
        int len;
    } rows[] = {
        {"zero length", 0, n},
        {"negative length", -1, n},
        {"most negative length", INT_MIN, n},
        {"beyond deflate's ratio", 1032 * n + 1, n},
        {"2 GiB claim", INT_MAX, n},
        {"above the 1 GiB cap", (1 << 30) + 1, 1 << 21},
        {"no input", 100, 0},
        {"negative input length", 100, -5},
        {"1 GiB claim from one byte", 1 << 30, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        g_largestArray = 0;
        int announced = r.origlen;
        char* out = VxCompress::uncompact(announced, const_cast<char*>(input.data()), r.len);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(announced, r.origlen);
        EXPECT_EQ(g_largestArray.load(), 0u);
        delete[] out;
    }
    // At the ratio bound the claim is still possible, but the buffer only grows as far as
    // the body really restores: 1 MiB, not twice the claim.
    g_largestArray = 0;
    char* out = uncompactBytes(stream, 1032 * n);
    EXPECT_EQ(out, nullptr);  // the body is 1 MiB, not 1032 * n bytes
    EXPECT_EQ(g_largestArray.load(), zeros.size());
}

// 1 MiB of bytes that are not a zlib stream, announced as 1 GiB (within the ratio bound):
// refused after a first buffer of 64 KiB. zlib's own state (about 40 KiB) is not counted.
TEST(VxCompressTest, JunkClaimingAGibibyteCostsAlmostNothing) {
    Bytes junk = randomBytes(1 << 20, 11);
    junk[0] = 'J';  // no zlib header
    const size_t before = startArrayPeak();
    char* out = uncompactBytes(junk, 1 << 30);
    EXPECT_EQ(out, nullptr);
    EXPECT_LE(g_peakArrayBytes.load() - before, VxCompress::RESTORE_START + 4096);
}

// Lines of render-log text: what a large reply looks like, restored at about 30:1.
Bytes logText(size_t n) {
    Bytes b;
    b.reserve(n + 64);
    for (int i = 0; b.size() < n; ++i)
        b += "frame " + std::to_string(i) + " rendered on host render" + std::to_string(i % 97) + "\n";
    b.resize(n);
    return b;
}

// A genuine body restores whole into a buffer of the announced length (the doubling from
// 64 KiB stops there), held at most beside the buffer it grew from.
void restoresLargeBody(size_t n) {
    SCOPED_TRACE(n);
    const Bytes data = logText(n);
    int zlen = 0;
    char* z = VxCompress::compact(zlen, const_cast<char*>(data.data()), static_cast<int>(n));
    ASSERT_NE(z, nullptr);
    size_t previous = VxCompress::RESTORE_START;
    while (2 * previous < n)
        previous *= 2;
    g_largestArray = 0;
    const size_t before = startArrayPeak();
    int l = static_cast<int>(n);
    char* out = VxCompress::uncompact(l, z, zlen);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(g_largestArray.load(), n);
    EXPECT_LE(g_peakArrayBytes.load() - before, n + previous + (64u << 10));
    EXPECT_EQ(0, std::memcmp(out, data.data(), n));
    delete[] out;
    delete[] z;
}

TEST(VxCompressTest, RestoresLargeBodies) {
    restoresLargeBody(64u << 20);
    restoresLargeBody((3u << 20) + 5);
}

// The largest body a peer may announce. Slow (a few seconds, 1.5 GiB held at most): run
// with --gtest_also_run_disabled_tests.
TEST(VxCompressTest, DISABLED_RestoresGibibyteBodySlow) { restoresLargeBody(1u << 30); }

}  // namespace
