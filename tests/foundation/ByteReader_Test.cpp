/*
 * Checks the bounded reader that the block loaders depend on: a read past the end of its window
 * fails without moving the position, counts are weighed against the bytes left, and a failure
 * leaves a message. A window limits reads in sequence, while lookups by offset are measured
 * against the whole block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/ByteReader.h"
#include "support/CaptureConsole.h"

TEST(ByteReader, ReadsLittleEndianAndStopsAtTheEnd)
{
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    ByteReader r(data, sizeof(data), "TEST");
    uint32_t u = 0;
    int32_t s = 0;
    uint8_t b = 0;
    ASSERT_TRUE(r.u32(u));
    EXPECT_EQ(u, 0x04030201u);
    ASSERT_TRUE(r.s32(s));
    EXPECT_EQ(s, -1);
    uint16_t half = 0;
    EXPECT_FALSE(r.u16(half)) << "one byte left";
    EXPECT_EQ(r.position(), 8u) << "a failed read consumes nothing";
    ASSERT_TRUE(r.u8(b));
    EXPECT_EQ(b, 0x7F);
    EXPECT_FALSE(r.u8(b));
    EXPECT_FALSE(r.skip(1));
}

TEST(ByteReader, RequireGuardsCountsBeforeAllocation)
{
    const uint8_t data[12] = {};
    ByteReader r(data, sizeof(data), "TEST");
    EXPECT_TRUE(r.require(3, 4));
    EXPECT_FALSE(r.require(4, 4));
    // The product is 0xFFFFFFFE00000001, which cut to 32 bits would be 1 and would seem to fit.
    EXPECT_FALSE(r.require(0xFFFFFFFFull, 0xFFFFFFFFull)) << "no overflow in count * size";
    EXPECT_TRUE(r.require(1000, 0));
}

TEST(ByteReader, WindowsAndTextsAtBlockOffsets)
{
    uint8_t data[16] = {};
    std::memcpy(data + 8, "ship", 5);
    data[15] = 'x';  // an unterminated text at the very end
    ByteReader whole(data, sizeof(data), "FORM");
    // The window covers bytes 4 to 7, so the text at byte 8 lies outside it and is still found by
    // its offset.
    ByteReader chunk = whole.Window(4, 4, "STRG");
    EXPECT_TRUE(chunk.ok());
    EXPECT_EQ(chunk.windowSize(), 4u);
    EXPECT_TRUE(chunk.skip(4));
    EXPECT_FALSE(chunk.skip(1)) << "the window ends before the block does";

    const char* text = nullptr;
    EXPECT_TRUE(chunk.textAt(8, text)) << "offsets are checked against the whole block";
    EXPECT_STREQ(text, "ship");
    // Offset 0 stands for no text: the call succeeds and sets the pointer to null, so callers must
    // expect null after a success.
    EXPECT_TRUE(chunk.textAt(0, text));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(chunk.textAt(15, text));
    EXPECT_FALSE(chunk.textAt(16, text));

    const uint8_t* span = nullptr;
    EXPECT_TRUE(whole.spanAt(12, 4, span));
    EXPECT_FALSE(whole.spanAt(13, 4, span));
    EXPECT_FALSE(whole.spanAt(0xFFFFFFFFFFFFull, 1, span));
    // 10 + 7 = 17 goes one byte past the block, and the window returned is already in the failed
    // state.
    EXPECT_FALSE(whole.Window(10, 7, "BAD").ok());
}

TEST(ByteReader, FailNamesTheChunkAndTheByte)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    const uint8_t data[6] = {};
    ByteReader r(data, sizeof(data), "ROOM");
    uint32_t count;
    ASSERT_TRUE(r.u32(count));
    EXPECT_FALSE(r.fail("room %u offset", 3u));
    // The byte named is the position when the failure is reported, here just after the four byte
    // count. Since fail returns false, a loader can return its result directly.
    EXPECT_EQ(r.error(), "ROOM: room 3 offset at byte 4");
    EXPECT_EQ(debug.Text(), "ROOM: room 3 offset at byte 4\n");
    EXPECT_FALSE(r.ok());
}
