// The buffer kinds at their ends: alignment across wrap laps, growth, seeks,
// peeks and pokes, resizing and the fast buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BufferBytes.h"
#include "data/IBuffer.h"

namespace {

// Checks buffers at the level of single bytes: each test builds one with a small size, sets or
// moves its position, and compares the stored bytes, the new position and the returned code. Fixed
// buffers stop at their end, grow buffers get larger and wrap buffers continue at their start.
// Position, wrap offset and size belong together, because alignment in a wrap buffer depends on
// how many laps were made. Reads put their value into the buffer's own m_scratch, so it is checked
// before the next read.
TEST(IBufferKinds, AlignmentIsTheNextPowerOfTwoUpTo1024)
{
    // Each pair is the wanted alignment and the one used: 3 goes up to 4, 0 becomes 1, and 4096 is
    // cut to 1024. The address of the data itself must be a multiple of it, not just the positions
    // inside.
    const int32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {512, 512}, {1000, 1024}, {1024, 1024}, {4096, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(IBuffer_AlignmentFor(c[0]), c[1]) << c[0];
        Buffer_Standard buffer(4, eBuffer_Fixed, c[0]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.m_pData) % uintptr_t(c[1]), 0u) << c[0];
    }
}

TEST(IBufferKinds, GrowDoublesFromAnySizeIncludingNothing)
{
    // Start size, number of one-byte writes and final size. Starting with 1, three writes need 1,
    // 2, then 4 bytes. Starting with 0 must also work, although doubling 0 alone would stay at 0.
    struct Case {
        int32_t start, writes, size;
    } cases[] = {{4, 5, 8}, {0, 5, 8}, {1, 3, 4}};
    for (const Case& c : cases) {
        Buffer_Standard buffer(c.start, eBuffer_Grow, 1);
        // The old bytes are filled with 0xAA so they can be told from the added ones, which must
        // be 0 up to the new size.
        std::memset(buffer.m_pData, 0xAA, size_t(c.start));
        for (int i = 0; i < c.writes; ++i) {
            RValue v = Real(i + 1);
            ASSERT_EQ(buffer.Write(eBuffer_U8, &v), 0) << c.start;
        }
        EXPECT_EQ(buffer.m_size, c.size) << c.start;
        EXPECT_EQ(buffer.m_position, c.writes) << c.start;
        EXPECT_EQ(buffer.m_usedSize, std::max(c.start, c.writes)) << c.start;
        for (int32_t i = c.writes; i < c.size; ++i) EXPECT_EQ(buffer.m_pData[i], 0) << c.start << " @" << i;
    }
}

TEST(IBufferKinds, AlignedWritesSkipBytesUntouched)
{
    Buffer_Standard buffer(12, eBuffer_Fixed, 4);
    // After one byte the position is 1, so the 32-bit value moves on to 4. The filler shows that
    // bytes 1 to 3 are skipped and not cleared. The value is stored with its lowest byte first,
    // and the position ends at 4 + 4 = 8.
    std::memset(buffer.m_pData, 0xEE, 12);
    RValue a = Real(1), b = Real(0x01020304);
    ASSERT_EQ(buffer.Write(eBuffer_U8, &a), 0);
    ASSERT_EQ(buffer.Write(eBuffer_U32, &b), 0);
    EXPECT_EQ(buffer.m_position, 8);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{1, 0xEE, 0xEE, 0xEE, 4, 3, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(IBufferKinds, WrapBuffersSplitValuesAndKeepTheAlignmentPerLap)
{
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    RValue v = Real(0x44332211);
    // Four bytes from position 4 of 6 do not fit: 0x11 and 0x22 go to the last two places, 0x33
    // and 0x44 to the first two.
    buffer.m_position = 4;
    ASSERT_EQ(buffer.Write(eBuffer_U32, &v), 0);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x33, 0x44, 0, 0, 0x11, 0x22}));
    // A lap of 6 bytes shifts the alignment by 6 mod 4 = 2. Position 2 then counts as 2 + 2 = 4, a
    // multiple of 4, so no bytes are skipped there.
    EXPECT_EQ(buffer.m_wrapOffset, 2);
    EXPECT_EQ(buffer.m_position, 2);
    // Position 2 is aligned in this lap: the next value starts there.
    RValue w = Real(0x0A);
    ASSERT_EQ(buffer.Write(eBuffer_U16, &w), 0);
    EXPECT_EQ(buffer.m_pData[2], 0x0A);

    // Reading across the end takes the last and first bytes; a fixed buffer
    // refuses the same read.
    for (int32_t kind : {eBuffer_Wrap, eBuffer_Fixed}) {
        Buffer_Standard bytes(6, kind, 1);
        bytes.m_pData[5] = 0x22;
        bytes.m_pData[0] = 0x33;
        bytes.Seek(eBuffer_SeekStart, 5);
        // The low byte 0x22 comes from the last place and the high byte 0x33 from the first, which
        // gives 0x3322 and leaves the position at 1. The fixed buffer returns an error code and
        // puts a set value into the scratch.
        int32_t read = bytes.Read(eBuffer_U16, &bytes.m_scratch);
        if (kind == eBuffer_Wrap) {
            EXPECT_EQ(read, 0);
            EXPECT_EQ(bytes.m_scratch.v32, 0x3322);
            EXPECT_EQ(bytes.m_position, 1);
        } else {
            EXPECT_EQ(read, eBuffer_PastEnd);
            EXPECT_EQ(bytes.m_scratch.val, kBufferReadPastEndValue);
        }
    }

    // Seeking back over the start shifts the lap the other way.
    Buffer_Standard back(6, eBuffer_Wrap, 4);
    // One step back from 0 lands on 5 and counts as a lap backwards: -6 is 2 above a multiple of
    // 4, so the offset is 2.
    EXPECT_EQ(back.Seek(eBuffer_SeekRelative, -1), 5);
    EXPECT_EQ(back.m_wrapOffset, 2);
    EXPECT_EQ(back.Seek(eBuffer_SeekRelative, 13), 0);
    EXPECT_EQ(back.m_wrapOffset, 0);  // three laps forward: 2 + 18 is aligned
}

TEST(IBufferKinds, SeekOrigins)
{
    // The size is 10 in each case. From the end, offsets count backwards and the result is held
    // between 0 and 10. From the start, a negative offset becomes 0, but 40 is kept even though it
    // lies past the end. Wrap buffers take the remainder: 1 - 3 = -2 gives 8, and 9 + 23 = 32
    // gives 2. The unknown origin 7 leaves the position at 3.
    struct Case {
        int32_t kind, from, origin, offset, expected;
    } cases[] = {
        {eBuffer_Fixed, 0, eBuffer_SeekEnd, 2, 8},     {eBuffer_Fixed, 0, eBuffer_SeekEnd, 20, 0},
        {eBuffer_Fixed, 0, eBuffer_SeekEnd, -5, 10},   {eBuffer_Fixed, 1, eBuffer_SeekRelative, -3, 0},
        {eBuffer_Fixed, 1, eBuffer_SeekStart, -3, 0},  {eBuffer_Fixed, 1, eBuffer_SeekStart, 40, 40},
        {eBuffer_Wrap, 1, eBuffer_SeekRelative, -3, 8}, {eBuffer_Wrap, 9, eBuffer_SeekRelative, 23, 2},
        {eBuffer_Fixed, 3, 7, 5, 3},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(10, c.kind, 1);
        buffer.m_position = c.from;
        EXPECT_EQ(buffer.Seek(c.origin, c.offset), c.expected)
            << c.kind << " from " << c.from << " origin " << c.origin << " offset " << c.offset;
    }
}

TEST(IBufferKinds, PeekAndPokeLeaveThePositionAndRespectTheEnd)
{
    Buffer_Standard buffer(8, eBuffer_Fixed, 4);
    RValue half = Real(1.5);
    buffer.Poke(0, eBuffer_F64, &half);
    RValue out = Real(99);
    buffer.Peek(0, eBuffer_F64, &out);
    EXPECT_EQ(out.val, 1.5);
    EXPECT_EQ(buffer.m_position, 0);

    RValue big;
    // Set as a 64-bit integer because a double cannot hold this value exactly: it needs 54
    // significant bits and a double has 53.
    RValue_SetInt64(&big, int64_t(0x0102030405060708));
    buffer.Poke(0, eBuffer_U64, &big);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));

    // Past the end, before the start and text types: nothing is read.
    struct Case {
        int32_t offset, type;
        double expected;
    } cases[] = {{6, eBuffer_U32, 99}, {-1, eBuffer_U8, 99}, {0, eBuffer_String, 0}, {0, eBuffer_F16, 0}};
    for (const Case& c : cases) {
        // The value starts as 99, so 99 afterwards means the result was left alone, as for offsets
        // outside the buffer. The types that cannot be peeked set it to 0 instead.
        RValue r = Real(99);
        buffer.Peek(c.offset, c.type, &r);
        EXPECT_EQ(r.val, c.expected) << c.offset << " type " << c.type;
    }
    // A poke that would pass the end of a fixed buffer writes nothing; a wrap
    // buffer stores across it.
    RValue v = Real(0xAABBCCDD);
    // Offset 6 plus four bytes is past 8, so byte 6 keeps the 2 from the 64-bit poke above and no
    // part of the value is stored.
    buffer.Poke(6, eBuffer_U32, &v);
    EXPECT_EQ(buffer.m_pData[6], 2);
    Buffer_Standard wrap(6, eBuffer_Wrap, 1);
    // Offset 10 in a buffer of 6 is place 4. Two bytes go there, and the other two go to places 0
    // and 1.
    wrap.Poke(10, eBuffer_U32, &v);
    EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{0xBB, 0xAA, 0, 0, 0xDD, 0xCC}));
}

TEST(IBufferKinds, ResizeKeepsWhatFitsAndRewindsAPositionPastTheEnd)
{
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    for (int i = 0; i < 8; ++i) buffer.m_pData[i] = uint8_t(i + 1);
    // Position 7 is inside the old size but past the new one of 5, so it goes back to 0, and the
    // wrap offset is cleared with it.
    buffer.m_position = 7;
    buffer.m_wrapOffset = 3;
    buffer.Resize(5);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(buffer.m_position, 0);
    EXPECT_EQ(buffer.m_wrapOffset, 0);
    // Bytes gained by growing again are 0. The old 6 and 7 were lost when the buffer shrank.
    buffer.Resize(7);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0}));
    // A negative size counts as 0, and the data pointer still has to be valid.
    buffer.Resize(-4);
    EXPECT_EQ(buffer.m_size, 0);
    EXPECT_NE(buffer.m_pData, nullptr);
}

TEST(IBufferKinds, FastBuffersTakeOnlyBytesAndReadReals)
{
    // Room for two bytes. The refused 32-bit write takes none of it, so two byte writes still fit
    // and the third finds no room. 300 is stored as 300 - 256 = 44.
    Buffer_Fast fast(2, 8);
    RValue v = Real(300);
    EXPECT_EQ(fast.Write(eBuffer_S32, &v), eBuffer_FastTypeOnly);
    EXPECT_EQ(fast.Write(eBuffer_U8, &v), 0);
    EXPECT_EQ(fast.Write(eBuffer_U8, &v), 0);
    EXPECT_EQ(fast.Write(eBuffer_U8, &v), eBuffer_NoRoom);
    fast.Seek(eBuffer_SeekStart, 0);
    ASSERT_EQ(fast.Read(eBuffer_U8, &fast.m_scratch), 0);
    EXPECT_EQ(RValue_Kind(&fast.m_scratch), VALUE_REAL);
    EXPECT_EQ(fast.m_scratch.val, 44.0);
    // Reading at the end reports an error and sets the scratch to 0, so the 44 from the last read
    // does not linger.
    fast.Seek(eBuffer_SeekEnd, 0);
    EXPECT_EQ(fast.Read(eBuffer_U8, &fast.m_scratch), eBuffer_NoRoom);
    EXPECT_EQ(fast.m_scratch.val, 0.0);

    // The same byte read from a standard buffer is an integer, while the fast buffer gives a real.
    // Code that looks at the kind of the value sees the difference.
    Buffer_Standard standard(1, eBuffer_Fixed, 1);
    standard.Write(eBuffer_U8, &v);
    standard.Seek(eBuffer_SeekStart, 0);
    ASSERT_EQ(standard.Read(eBuffer_U8, &standard.m_scratch), 0);
    EXPECT_EQ(RValue_Kind(&standard.m_scratch), VALUE_INT32);
}

TEST(IBufferKinds, SmallTypesConvertBothWays)
{
    // Values too large keep their low bits, so 257 becomes 1 as an unsigned byte. Negative ones
    // come back with their sign from the signed types, and a bool stores 1 for 5.
    struct Case {
        int32_t type;
        double in;
        std::vector<uint8_t> bytes;
        int32_t back;
    } cases[] = {
        {eBuffer_U8, 257, {1}, 1},        {eBuffer_S8, -2, {0xFE}, -2},
        {eBuffer_U16, 65535, {0xFF, 0xFF}, 65535}, {eBuffer_S16, -2, {0xFE, 0xFF}, -2},
        {eBuffer_Bool, 5, {1}, 1},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(int32_t(c.bytes.size()), eBuffer_Fixed, 1);
        RValue v = Real(c.in);
        ASSERT_EQ(buffer.Write(c.type, &v), 0) << c.type;
        EXPECT_EQ(Bytes(buffer), c.bytes) << c.type;
        buffer.Seek(eBuffer_SeekStart, 0);
        ASSERT_EQ(buffer.Read(c.type, &buffer.m_scratch), 0) << c.type;
        EXPECT_EQ(buffer.m_scratch.v32, c.back) << c.type;
    }
    // f16 takes its two bytes and yields 0.
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    // The position moves although the type is reported as unknown, so a following read starts
    // behind the two bytes.
    EXPECT_EQ(buffer.Read(eBuffer_F16, &buffer.m_scratch), eBuffer_UnknownType);
    EXPECT_EQ(buffer.m_position, 2);
}

TEST(IBufferKinds, RawBytesWrapInLapsAndStopAtTheEnd)
{
    const uint8_t data[] = {1, 2, 3, 4, 5};
    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    // Position 6 in a buffer of 4 is place 2. The bytes 1 and 2 fill places 2 and 3, then 3, 4 and
    // 5 go to 0, 1 and 2, where the 5 replaces the 1.
    wrap.m_position = 6;
    EXPECT_EQ(wrap.WriteBytes(data, 1, 5), 5);
    EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{3, 4, 5, 2}));
    EXPECT_EQ(wrap.m_position, 3);

    Buffer_Standard fixed(3, eBuffer_Fixed, 1);
    fixed.m_position = 1;
    // From position 1 of 3 there is room for two bytes, and the result tells how many were stored.
    EXPECT_EQ(fixed.WriteBytes(data, 1, 5), 2);
    uint8_t out[8] = {};
    fixed.Seek(eBuffer_SeekStart, 0);
    // Asks for 2 times 4 = 8 bytes and gets 3. The result counts bytes, not whole items of two.
    EXPECT_EQ(fixed.ReadBytes(out, 2, 4), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0, 1, 2}));

    Buffer_Standard grow(0, eBuffer_Grow, 1);
    // A negative position counts as the start: five bytes make the size 5, with no gap in front.
    grow.m_position = -3;
    EXPECT_EQ(grow.WriteBytes(data, 1, 5), 5);
    EXPECT_EQ(grow.m_size, 5);
}

} // namespace
