#include "net/VxFrameReader.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FrameBytes.h"
#include "tests/support/LargestArray.h"

namespace {

// Hands the frame over in reads of the given sizes (the last read takes what is left when
// the sizes run out early), then closes when asked. The status after the last step.
VxFrameReader::Status readIn(VxFrameReader& r, const std::string& frame, const std::vector<size_t>& reads,
                             bool close) {
    size_t at = 0;
    for (size_t n : reads) {
        if (n > frame.size() - at) n = frame.size() - at;
        r.feed(frame.data() + at, n);
        at += n;
    }
    if (close) r.feed(nullptr, 0);
    return r.status();
}

// More than one body chunk, so the buffer grows on the way.
const std::string payload = randomBytes(150000, 21) + std::string(100000, 'r');
const std::string frame = frameOf(payload);
const size_t z = frame.size() - vxframe::HeaderBytes;

// The header field by field, then the body in pieces of n bytes.
std::vector<size_t> fieldsThenPieces(size_t n) {
    std::vector<size_t> reads = {1, 4, 4};
    reads.resize(3 + z / n + 1, n);
    return reads;
}

TEST(VxFrameReader, AFrameInAnyPiecesThatKeepEachLengthWhole) {
    const struct Row {
        const char* name;
        std::vector<size_t> reads;
    } rows[] = {
        {"one read", {frame.size()}},
        {"field by field, then the body", {1, 4, 4, z}},
        {"header, then the body in two", {9, 1000, z}},
        {"header and part of the body, then the rest", {9 + 70000, z}},
        {"the body in reads of 7 bytes", fieldsThenPieces(7)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VxFrameReader reader;
        g_largestArray = 0;
        ASSERT_EQ(readIn(reader, frame, r.reads, false), VxFrameReader::Done);
        EXPECT_EQ(reader.error(), vxframe::None);
        EXPECT_EQ(reader.version(), 2);
        EXPECT_EQ(reader.reason(), VxString(""));
        // Neither the body buffer outgrows the body, nor the message buffer the doubling
        // of its 64 KiB start that first holds the message.
        EXPECT_LE(g_largestArray.load(), 262144u);
        int length;
        char* out = reader.take(length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), payload);
        delete[] out;
        EXPECT_EQ(reader.take(length), nullptr);  // handed over once
        EXPECT_EQ(length, 0);
    }
}

TEST(VxFrameReader, WhatStopsAFrameAndTheWordsForIt) {
    const struct Row {
        const char* name;
        std::vector<size_t> reads;
        int error;
        const char* reason;
    } rows[] = {
        {"closed at once", {}, vxframe::BlankMessage, ""},
        {"closed after the version byte", {1}, vxframe::LengthNotRead, "connection closed by peer"},
        {"compressed length cut", {1, 3}, vxframe::LengthNotRead, "3 of 4 bytes in one read"},
        {"version byte and part of a length in one read",
         {2},
         vxframe::LengthNotRead,
         "1 of 4 bytes in one read"},
        {"closed after the compressed length", {5}, vxframe::LengthNotRead, "connection closed by peer"},
        {"length cut", {5, 2}, vxframe::LengthNotRead, "2 of 4 bytes in one read"},
        {"body cut", {9, 1000}, vxframe::BodyShort, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VxFrameReader reader;
        EXPECT_EQ(readIn(reader, frame, r.reads, true), VxFrameReader::Failed);
        EXPECT_EQ(reader.error(), r.error);
        EXPECT_EQ(reader.reason(), VxString(r.reason));
        int length = 5;
        EXPECT_EQ(reader.take(length), nullptr);
        EXPECT_EQ(length, 0);
        // Nothing more is taken once it failed.
        EXPECT_EQ(reader.feed(frame.data(), frame.size()), VxFrameReader::Failed);
        EXPECT_EQ(reader.error(), r.error);
    }
}

// A read that fails: the system's words for it where the error number has room for them.
TEST(VxFrameReader, FailedReads) {
    const struct Row {
        size_t before;  // bytes that came first
        int error;
        const char* reason;
    } rows[] = {
        {0, vxframe::ReceiveFailed, "Connection reset by peer"},
        {1, vxframe::LengthNotRead, "Connection reset by peer"},
        {5, vxframe::LengthNotRead, "Connection reset by peer"},
        {9 + 100, vxframe::BodyShort, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        VxFrameReader reader;
        if (r.before > 0) reader.feed(frame.data(), r.before);
        EXPECT_EQ(reader.fail(ECONNRESET), VxFrameReader::Failed);
        EXPECT_EQ(reader.error(), r.error);
        EXPECT_EQ(reader.reason(), VxString(r.reason));
    }
}

// The socket's side: reads go straight into the space offered, which never reaches past
// the frame (the next frame's bytes stay in the socket) and grows by doubling.
TEST(VxFrameReader, SpaceIsTheFieldThenTheGrowingBody) {
    VxFrameReader reader;
    std::vector<size_t> rooms;
    size_t at = 0;
    while (reader.status() == VxFrameReader::NeedMore) {
        size_t room;
        char* p = reader.space(room);
        ASSERT_NE(p, nullptr);
        rooms.push_back(room);
        std::memcpy(p, frame.data() + at, room);
        at += room;
        reader.commit(room);
    }
    EXPECT_EQ(reader.status(), VxFrameReader::Done);
    EXPECT_EQ(at, frame.size());
    ASSERT_GE(z, 65536u);
    std::vector<size_t> want = {1, 4, 4, 65536};
    for (size_t capacity = 65536; capacity < z; capacity *= 2)
        want.push_back((2 * capacity < z ? 2 * capacity : z) - capacity);
    EXPECT_EQ(rooms, want);
    size_t room = 7;
    EXPECT_EQ(reader.space(room), nullptr);
    EXPECT_EQ(room, 0u);
}

TEST(VxFrameReader, NoMemoryForTheBodyFailsTheFrame) {
    VxFrameReader reader;
    reader.feed(frame.data(), vxframe::HeaderBytes);
    g_refuseArrays = true;
    size_t room;
    EXPECT_EQ(reader.space(room), nullptr);
    g_refuseArrays = false;
    EXPECT_EQ(reader.status(), VxFrameReader::Failed);
    EXPECT_EQ(reader.error(), vxframe::NoMemory);
}

}  // namespace
