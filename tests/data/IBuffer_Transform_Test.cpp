// Region operations of buffers: copies, fills, digests, base64, compression
// and the save and load of regions through the path rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BufferBytes.h"
#include "data/IBuffer.h"
#include "foundation/MemoryManager.h"
#include "support/FileRulesScope.h"

namespace {

std::string Text(RValue& v)
{
    std::string text = RValue_GetStringPtr(&v) != nullptr ? RValue_GetStringPtr(&v) : "<none>";
    RValue_Release(&v);
    return text;
}

TEST(IBufferTransform, CopiesClampGrowAndWrap)
{
    // A size of -1 means up to the end of the source. In the wrapping destination, five bytes from
    // place 3 of 4 put 1 at place 3, then 2, 3 and 4 at places 0 to 2, and 5 over the 1. A source
    // offset of 9 is pulled back to the last byte, so just the 5 is copied. An empty destination
    // grows even when it is fixed.
    struct Case {
        const char* name;
        int32_t sourceKind, destKind, destSize;
        int32_t sourceOffset, size, destOffset;
        std::vector<uint8_t> dest;
        int32_t destUsed;
    } cases[] = {
        {"plain", eBuffer_Fixed, eBuffer_Fixed, 6, 1, 3, 2, {0, 0, 2, 3, 4, 0}, 6},
        {"cut at the destination end", eBuffer_Fixed, eBuffer_Fixed, 4, 0, -1, 2, {0, 0, 1, 2}, 4},
        {"grown to fit", eBuffer_Fixed, eBuffer_Grow, 2, 0, 4, 3, {0, 0, 0, 1, 2, 3, 4}, 7},
        {"empty destination grows", eBuffer_Fixed, eBuffer_Fixed, 0, 3, -1, 0, {4, 5}, 2},
        {"wrapping destination", eBuffer_Fixed, eBuffer_Wrap, 4, 0, 5, 3, {2, 3, 4, 5}, 4},
        {"wrapping source", eBuffer_Wrap, eBuffer_Fixed, 6, 3, 4, 0, {4, 5, 1, 2, 0, 0}, 6},
        {"source offset past the end", eBuffer_Fixed, eBuffer_Fixed, 3, 9, 2, 0, {5, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        Buffer_Standard source(5, c.sourceKind, 1);
        Put(source, {1, 2, 3, 4, 5});
        Buffer_Standard dest(c.destSize, c.destKind, 1);
        source.Copy(c.sourceOffset, c.size, &dest, c.destOffset);
        EXPECT_EQ(Bytes(dest), c.dest) << c.name;
        EXPECT_EQ(dest.m_usedSize, c.destUsed) << c.name;
        // Copying places bytes by offset and leaves the destination's position alone.
        EXPECT_EQ(dest.m_position, 0) << c.name;
    }

    // Raw blocks take the same rules and never grow.
    uint8_t block[3] = {};
    const uint8_t from[] = {7, 8, 9, 10};
    // From place 2 of 3 the bytes wrap: 7 lands at 2, 8 at 0, 9 at 1, and 10 replaces the 7.
    EXPECT_EQ(Buffer_CopyWrapped(block, 3, from, 4, 0, 4, 2, true, false), 0);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 3), (std::vector<uint8_t>{8, 9, 10}));
    // Without wrapping, an offset equal to the block's size has no place to write to and gives -1.
    EXPECT_EQ(Buffer_CopyWrapped(block, 3, from, 4, 0, 4, 3, false, false), -1);
    EXPECT_EQ(Buffer_CopyIntoBuffer(nullptr, from, 4, 0, 4, 0, true, false, false), -1);
}

TEST(IBufferTransform, FillsPutValuesOnAlignedPlacesAndZeroTheGaps)
{
    // With alignment 4 the value lands at 0, 4 and 8, and the bytes between become zero. The
    // wrapped u16 0x0201 stores its low byte 1 at place 3 and its high byte 2 at place 0.
    struct Case {
        const char* name;
        int32_t size, kind, alignment, offset, fillSize, type;
        double value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"u32 stops before a partial value", 10, eBuffer_Fixed, 1, 0, -1, eBuffer_U32, 0x01010101,
         {1, 1, 1, 1, 1, 1, 1, 1, 0xEE, 0xEE}},
        {"u8 on every fourth byte", 10, eBuffer_Fixed, 4, 0, -1, eBuffer_U8, 7, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0}},
        {"region from an offset", 6, eBuffer_Fixed, 1, 4, 10, eBuffer_U8, 3, {0xEE, 0xEE, 0xEE, 0xEE, 3, 3}},
        {"offset outside does nothing", 4, eBuffer_Fixed, 1, 4, -1, eBuffer_U8, 3, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"wrap continues at the start", 4, eBuffer_Wrap, 1, 3, 2, eBuffer_U16, 0x0201, {2, 0xEE, 0xEE, 1}},
        {"f16 does nothing", 2, eBuffer_Fixed, 1, 0, -1, eBuffer_F16, 1, {0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        Buffer_Standard buffer(c.size, c.kind, c.alignment);
        // The 0xEE background tells bytes that were left alone from gaps that were set to zero.
        std::memset(buffer.m_pData, 0xEE, size_t(c.size));
        RValue v = Real(c.value);
        buffer.Fill(c.offset, c.fillSize, c.type, &v, -1, true);
        EXPECT_EQ(Bytes(buffer), c.bytes) << c.name;
    }

    Buffer_Standard text(8, eBuffer_Fixed, 1);
    RValue ab = Real(0);
    RValue_SetString(&ab, "ab");
    text.Fill(0, -1, eBuffer_String, &ab, -1, true);
    // With its zero the text takes 3 bytes, so copies start at 0 and 3. A third would need places
    // 6 to 8, one more than there is, and no part of it is written.
    EXPECT_EQ(Bytes(text), (std::vector<uint8_t>{'a', 'b', 0, 'a', 'b', 0, 0, 0}));
    RValue_Release(&ab);
}

TEST(IBufferTransform, DigestsCoverTheRegionAndRunOnAroundAWrapBuffer)
{
    Buffer_Standard abc(3, eBuffer_Fixed, 1);
    Put(abc, {'a', 'b', 'c'});
    RValue r = Real(0);
    abc.MD5(&r, 0, -1);
    // The digests of "abc" are the well-known published ones, so this checks the algorithm itself
    // and not just agreement between two calls.
    EXPECT_EQ(Text(r), "900150983cd24fb0d6963f7d28e17f72");
    abc.SHA1(&r, 0, 100);  // cut at the end
    EXPECT_EQ(Text(r), "a9993e364706816aba3e25717850c26c9cd0d89d");
    abc.MD5(&r, 1, 1);
    EXPECT_EQ(Text(r), "92eb5ffee6ae2fec3ad71c777531578f");  // "b"

    // A wrap buffer of "abc" digested for 6 bytes from offset 0 is "abcabc".
    Buffer_Standard wrap(3, eBuffer_Wrap, 1);
    Put(wrap, {'a', 'b', 'c'});
    Buffer_Standard twice(6, eBuffer_Fixed, 1);
    Put(twice, {'a', 'b', 'c', 'a', 'b', 'c'});
    RValue expected = Real(0);
    twice.MD5(&expected, 0, -1);
    // Offset 3 in a 3-byte wrap buffer is place 0 again, and the 6 bytes go around twice.
    wrap.MD5(&r, 3, 6);
    EXPECT_EQ(Text(r), Text(expected));

    // An empty buffer: MD5 leaves the result, SHA-1 digests no bytes.
    Buffer_Standard empty(0, eBuffer_Grow, 1);
    // The 5 is set beforehand so that an untouched result can be told from a written one.
    r = Real(5);
    empty.MD5(&r, 0, -1);
    EXPECT_EQ(r.val, 5.0);
    empty.SHA1(&r, 0, -1);
    EXPECT_EQ(Text(r), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(IBufferTransform, Base64DecodesExactlyTheBytesItEncodes)
{
    Buffer_Standard source(3, eBuffer_Fixed, 1);
    Put(source, {0x41, 0x42, 0x43});
    RValue text = Real(0);
    source.Base64Encode(&text, 0, -1);
    std::string encoded = Text(text);
    EXPECT_EQ(encoded, "QUJD");

    // Made without a size, this buffer takes on the length of the decoded bytes.
    Buffer_Standard decoded;
    ASSERT_TRUE(decoded.Base64Decode(encoded.c_str(), 0, -1));
    EXPECT_EQ(Bytes(decoded), (std::vector<uint8_t>{0x41, 0x42, 0x43}));
    EXPECT_FALSE(decoded.Base64Decode(nullptr, 0, -1));

    // Into a place of a fixed buffer, cut to the size given.
    Buffer_Standard into(4, eBuffer_Fixed, 1);
    ASSERT_TRUE(into.Base64Decode("Zm9vYmFy", 1, 2));
    // Two decoded bytes land at places 1 and 2; the zeros on both sides show that nothing else was
    // written.
    EXPECT_EQ(Bytes(into), (std::vector<uint8_t>{0, 'f', 'o', 0}));

    source.Base64Encode(&text, 1, 1);
    // One byte gives two characters and two "=" to fill the group of four.
    EXPECT_EQ(Text(text), "Qg==");
}

TEST(IBufferTransform, CompressedRegionsInflateBack)
{
    std::vector<uint8_t> region;
    for (int i = 0; i < 5000; ++i) region.push_back(uint8_t(i % 7 + (i / 100)));
    Buffer_Standard buffer(int32_t(region.size()) + 10, eBuffer_Fixed, 1);
    // The ten leading bytes are not part of the region: if the offset were ignored, they would
    // turn up in the inflated result.
    Put(buffer, std::vector<uint8_t>(10, 0xEE));
    std::memcpy(buffer.m_pData + 10, region.data(), region.size());

    int32_t packedLength = 0;
    uint8_t* packed = buffer.Compress(10, -1, &packedLength);
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packedLength, int32_t(region.size()));
    // The last argument hands the packed block over to this buffer, which is why the test frees
    // the inflated block but not the packed one.
    Buffer_Standard carried(packed, packedLength, eBuffer_Fixed, 1, true);
    int32_t length = 0;
    uint8_t* inflated = carried.Decompress(&length);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(inflated, inflated + length), region);
    MemoryManager_Free(inflated);

    // A short region still fits zlib's output; an empty one gives nothing.
    Buffer_Standard tiny(1, eBuffer_Fixed, 1);
    // This overwrites the packed length, so the buffer carrying the first stream has to be built
    // before it.
    uint8_t* one = tiny.Compress(0, -1, &packedLength);
    ASSERT_NE(one, nullptr);
    MemoryManager_Free(one);
    Buffer_Standard empty(0, eBuffer_Grow, 1);
    EXPECT_EQ(empty.Compress(0, -1, &packedLength), nullptr);

    // Bytes that are not a zlib stream, or a stream cut short, fail.
    Buffer_Standard cut(packed != nullptr ? 12 : 0, eBuffer_Fixed, 1);
    // Twelve bytes keep the start of a valid stream but not its end, so the failure comes from the
    // missing rest and not from a bad header.
    std::memcpy(cut.m_pData, carried.m_pData, 12);
    EXPECT_EQ(cut.Decompress(&length), nullptr);
    Buffer_Standard junk(4, eBuffer_Fixed, 1);
    Put(junk, {1, 2, 3, 4});
    EXPECT_EQ(junk.Decompress(&length), nullptr);
}

// A stream that inflates to a thousand times its size grows its output by
// doubling: a handful of moves of the block, where a step of twice the input
// would move (and copy) it hundreds of times over.
TEST(IBufferTransform, InflatingFarPastTheInputGrowsTheOutputGeometrically)
{
    std::vector<uint8_t> region(size_t(8) << 20, 0);
    // A mark every 4099 bytes, counting up and starting over after 256, makes a lost or shifted
    // stretch show in the comparison, which plain zeros would hide.
    for (size_t i = 0; i < region.size(); i += 4099) region[i] = uint8_t(i / 4099);
    Buffer_Standard buffer(int32_t(region.size()), eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, region.data(), region.size());
    int32_t packedLength = 0;
    uint8_t* packed = buffer.Compress(0, -1, &packedLength);
    ASSERT_NE(packed, nullptr);
    Buffer_Standard carried(packed, packedLength, eBuffer_Fixed, 1, true);

    // The counter runs on across calls, so it is read after compressing and again right after
    // inflating; the difference belongs to the inflating alone.
    const size_t movedBefore = MemoryManager_MovedBlockCount();
    int32_t length = 0;
    uint8_t* inflated = carried.Decompress(&length);
    const size_t moved = MemoryManager_MovedBlockCount() - movedBefore;
    ASSERT_NE(inflated, nullptr);
    // The length is compared first, so the memory comparison does not run past a shorter output.
    EXPECT_TRUE(length == int32_t(region.size()) && std::memcmp(inflated, region.data(), region.size()) == 0);
    // A thousandfold growth is about ten doublings, as 2 to the 10th is 1024, so 16 leaves a
    // little room.
    EXPECT_LE(moved, 16u) << "from " << packedLength << " bytes";
    MemoryManager_Free(inflated);
}

TEST(IBufferTransform, RegionsSaveToTheSaveAreaAndLoadBack)
{
    FileRulesScope files("buffer-files");
    Buffer_Standard buffer(6, eBuffer_Fixed, 1);
    Put(buffer, {'a', 'b', 'c', 'd', 'e', 'f'});
    // Three bytes from place 2 of "abcdef" are "cde"; the name is taken relative to the save area.
    ASSERT_TRUE(buffer.Save("part.bin", 2, 3));
    EXPECT_EQ(files.Read("save/part.bin"), "cde");

    files.Write("game/level.txt", "LEVEL");
    Buffer_Standard loaded;
    ASSERT_TRUE(loaded.Load("level.txt", 0, -1, 0));
    EXPECT_EQ(Bytes(loaded), (std::vector<uint8_t>{'L', 'E', 'V', 'E', 'L'}));
    // The save area's copy wins over the game folder's.
    files.Write("save/level.txt", "saved");
    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    // Two bytes from place 1 of "saved" go to place 1 of the buffer, and the fixed buffer keeps
    // its size and its other bytes.
    ASSERT_TRUE(fixed.Load("level.txt", 1, 2, 1));
    EXPECT_EQ(Bytes(fixed), (std::vector<uint8_t>{0, 'a', 'v', 0}));

    // A file that does not exist, a web address and a save path that climbs out of the save area
    // are each refused by returning false.
    EXPECT_FALSE(loaded.Load("missing.bin", 0, -1, 0));
    EXPECT_FALSE(loaded.Load("https://example.invalid/x", 0, -1, 0));
    EXPECT_FALSE(buffer.Save("../outside.bin", 0, -1));
}

} // namespace
