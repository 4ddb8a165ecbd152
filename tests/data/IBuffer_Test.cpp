/*
 * Checks how single items go into and come out of an in-memory buffer, down to the exact bytes.
 * Writes and reads share one position in the buffer, so a test writes, compares the bytes up to
 * that position, seeks back to the start and then reads in the order of writing. Results mostly
 * land in the buffer's own scratch value, which the next read overwrites. Besides the plain round
 * trip, the cases cover alignment gaps, growth, refused writes and reads beyond the data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/IBuffer.h"
#include "foundation/MemoryManager.h"

namespace {

// Takes the bytes from the start up to the position, gaps included, so it has to be called before
// seeking back: at position 0 it gives an empty vector.
std::vector<uint8_t> Written(const IBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_position);
}

RValue Real(double x)
{
    RValue v;
    RValue_SetReal(&v, x);
    return v;
}

RValue Int64(int64_t n)
{
    RValue v;
    RValue_SetInt64(&v, n);
    return v;
}

TEST(IBuffer, TypedItemsAreStoredLittleEndianAndReadBackByType)
{
    struct Case {
        const char* name;
        int32_t type;
        RValue in;
        std::vector<uint8_t> bytes;
        // The kind read back may differ from the kind written: u32 goes in as a real and comes out
        // as int64, because 4294967295 does not fit a signed 32-bit number.
        uint32_t readKind;
        double readNumber; // for real, int32 and int64 results
    } cases[] = {
        {"u32", eBuffer_U32, Real(4294967295.0), {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
        {"s32", eBuffer_S32, Real(-2.0), {0xFE, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -2.0},
        {"f32", eBuffer_F32, Real(1.5), {0x00, 0x00, 0xC0, 0x3F}, VALUE_REAL, 1.5},
        {"f64", eBuffer_F64, Real(-0.5), {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}, VALUE_REAL, -0.5},
        {"u64", eBuffer_U64, Int64(-3), {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         VALUE_INT64, -3.0},
    };
    for (Case& c : cases) {
        Buffer_Standard buffer(16, eBuffer_Fixed, 1);
        ASSERT_EQ(buffer.Write(c.type, &c.in), 0) << c.name;
        EXPECT_EQ(Written(buffer), c.bytes) << c.name;
        EXPECT_EQ(buffer.m_position, int32_t(c.bytes.size())) << c.name;

        buffer.Seek(eBuffer_SeekStart, 0);
        ASSERT_EQ(buffer.Read(c.type, &buffer.m_scratch), 0) << c.name;
        const RValue& out = buffer.m_scratch;
        ASSERT_EQ(RValue_Kind(&out), c.readKind) << c.name;
        // The number sits in the field that belongs to its kind, so the kind is asserted first and
        // then picks the field. The samples are exact in binary, which lets the doubles be
        // compared for equality.
        double number = c.readKind == VALUE_REAL    ? out.val
                        : c.readKind == VALUE_INT32 ? double(out.v32)
                                                    : double(out.v64);
        EXPECT_EQ(number, c.readNumber) << c.name;
        EXPECT_EQ(buffer.m_position, int32_t(c.bytes.size())) << c.name;
    }
}

TEST(IBuffer, TextsCarryTheirZeroAndAMissingTextIsTheByte04)
{
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    ASSERT_EQ(IBuffer_WriteString(&buffer, "h\xC3\xA9"), 0);
    ASSERT_EQ(IBuffer_WriteString(&buffer, ""), 0);
    ASSERT_EQ(IBuffer_WriteString(&buffer, nullptr), 0);
    // The empty text adds just its zero, while the null one adds 0x04 and a zero, so the two stay
    // distinct when read back.
    EXPECT_EQ(Written(buffer), (std::vector<uint8_t>{'h', 0xC3, 0xA9, 0, 0, 0x04, 0}));
    buffer.Seek(eBuffer_SeekStart, 0);

    const char* expected[] = {"h\xC3\xA9", "", "\x04"};
    for (const char* text : expected) {
        char* copy = IBuffer_ReadString(&buffer);
        ASSERT_NE(copy, nullptr) << text;
        EXPECT_STREQ(copy, text);
        // The text returned is a block of its own that the caller has to free.
        MemoryManager_Free(copy);
    }
    buffer.Seek(eBuffer_SeekEnd, 0);
    // With no bytes left the result is null rather than an empty text, and the scratch value turns
    // undefined.
    EXPECT_EQ(IBuffer_ReadString(&buffer), nullptr);
    EXPECT_EQ(RValue_Kind(&buffer.m_scratch), VALUE_UNDEFINED);
}

TEST(IBuffer, ItemsStartAtTheNextMultipleOfTheAlignment)
{
    Buffer_Standard buffer(32, eBuffer_Fixed, 8);
    RValue n = Real(7.0);
    ASSERT_EQ(IBuffer_WriteString(&buffer, "ab"), 0);
    ASSERT_EQ(buffer.Write(eBuffer_S32, &n), 0);
    ASSERT_EQ(buffer.Write(eBuffer_F64, &n), 0);
    // "ab" and its zero end at 3, so the integer starts at 8; it ends at 12, so the double starts
    // at 16 and ends at 24. The skipped bytes are zero.
    EXPECT_EQ(Written(buffer), (std::vector<uint8_t>{'a', 'b', 0, 0, 0, 0, 0, 0,   //
                                                     7, 0, 0, 0, 0, 0, 0, 0,       //
                                                     0, 0, 0, 0, 0, 0, 0x1C, 0x40}));

    buffer.Seek(eBuffer_SeekStart, 0);
    char* text = IBuffer_ReadString(&buffer);
    EXPECT_STREQ(text, "ab");
    MemoryManager_Free(text);
    // Reading skips the same gaps: the text leaves the position at 3, and the integer is still
    // found at 8.
    ASSERT_EQ(buffer.Read(eBuffer_S32, &buffer.m_scratch), 0);
    EXPECT_EQ(buffer.m_scratch.v32, 7);
    ASSERT_EQ(buffer.Read(eBuffer_F64, &buffer.m_scratch), 0);
    EXPECT_EQ(buffer.m_scratch.val, 7.0);
}

TEST(IBuffer, AFixedBufferRefusesWhatDoesNotFitAndAGrowBufferDoubles)
{
    RValue n = Real(1.0);
    Buffer_Standard fixed(6, eBuffer_Fixed, 1);
    EXPECT_EQ(fixed.Write(eBuffer_S32, &n), 0);
    // The first integer fills bytes 0 to 3; the second would end at 8, past the 6 there are. A
    // refused write leaves the position at 4.
    EXPECT_EQ(fixed.Write(eBuffer_S32, &n), eBuffer_NoRoom);
    EXPECT_EQ(fixed.Write(7, &n), eBuffer_UnknownType);
    EXPECT_EQ(fixed.m_position, 4);
    // The used size of a fixed buffer is its whole size here, not the 4 bytes written.
    EXPECT_EQ(fixed.m_usedSize, 6);
    EXPECT_EQ(fixed.m_size, 6);

    Buffer_Standard grow(0, eBuffer_Grow, 1);
    for (int i = 0; i < 3; ++i) {
        RValue v = Real(double(i + 1));
        ASSERT_EQ(grow.Write(eBuffer_S32, &v), 0);
    }
    // Three integers need 12 bytes, and doubling goes from 8 to 16, so the size runs ahead of what
    // is written.
    EXPECT_EQ(grow.m_size, 16);
    EXPECT_EQ(Written(grow), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
}

TEST(IBuffer, ReadsPastTheSizeGiveMinusThreeAndTextsRunToTheUsedSize)
{
    struct Case {
        const char* name;
        int32_t size, position, type;
    } cases[] = {
        {"empty buffer", 0, 0, eBuffer_S32},
        {"half a double", 4, 0, eBuffer_F64},
        {"u16 at the last byte", 4, 3, eBuffer_U16},
        {"text at the end", 4, 4, eBuffer_String},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(c.size, eBuffer_Fixed, 1);
        buffer.m_position = c.position;
        // An old text in the result shows that a failed read replaces it with a number instead of
        // leaving it.
        RValue_SetString(&buffer.m_scratch, "old");
        EXPECT_EQ(buffer.Read(c.type, &buffer.m_scratch), eBuffer_PastEnd) << c.name;
        EXPECT_EQ(RValue_Kind(&buffer.m_scratch), VALUE_REAL) << c.name;
        EXPECT_EQ(buffer.m_scratch.val, kBufferReadPastEndValue) << c.name;
        EXPECT_EQ(buffer.m_position, c.position) << c.name;
    }

    // Without a zero in the used part a text takes the rest of it, and the
    // position moves one past the used size.
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, "abcd", 4);
    // "cd" still lies in the memory, but the text has to stop at the used size.
    buffer.m_usedSize = 2;
    ASSERT_EQ(buffer.Read(eBuffer_Text, &buffer.m_scratch), 0);
    EXPECT_STREQ(RValue_GetStringPtr(&buffer.m_scratch), "ab");
    EXPECT_EQ(buffer.m_position, 3);
    RValue_SetString(&buffer.m_scratch, "old");
    // An unknown type also overwrites the old result, here with 0.
    EXPECT_EQ(buffer.Read(99, &buffer.m_scratch), eBuffer_UnknownType);
    EXPECT_EQ(buffer.m_scratch.val, 0.0);
}

} // namespace
