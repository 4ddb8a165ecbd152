// Byte streams: growth of the block under the typed writers, the hexadecimal
// text both ways, readers at and near the end, seeking, views, inflation of
// compressed data and the descrambler's table.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/Support_Stream.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "support/CaptureConsole.h"
#include "support/FileRulesScope.h"

namespace {

std::string Hex(const CStream& stream)
{
    char* text = nullptr;
    CStream_ToHex(&stream, &text);
    std::string hex = text != nullptr ? text : "(null)";
    MemoryManager_Free(text);
    return hex;
}

std::vector<uint8_t> Bytes(const CStream& stream)
{
    return std::vector<uint8_t>(stream.m_pData, stream.m_pData + stream.m_Size);
}

// A stream holding a little-endian count and then the zlib form of `plain`.
void WriteCompressed(CStream& stream, const std::string& plain, bool withCount)
{
    uLongf length = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(length);
    ASSERT_EQ(compress(packed.data(), &length, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size())),
              Z_OK);
    if (withCount) CStream_WriteInt32(&stream, int32_t(length));
    CStream_WriteBytes(&stream, packed.data(), int32_t(length));
}

} // namespace

TEST(Stream, WritersGrowTheBlockAndTheTextCoversWhatWasWritten)
{
    CStream stream(0);
    CStream_WriteInt32(&stream, 1);
    EXPECT_EQ(CStream_GetSize(&stream), 4);
    EXPECT_EQ(CStream_GetPosition(&stream), 4);
    CStream_WriteInt32(&stream, 2);
    EXPECT_EQ(CStream_GetSize(&stream), 8);
    EXPECT_EQ(Hex(stream), "0100000002000000");

    // Only the bytes below the position, however large the block is.
    CStream sized(16);
    const uint8_t six[] = {0xAB, 0, 1, 2, 3, 0xFF};
    EXPECT_EQ(CStream_WriteBytes(&sized, six, 6), 6);
    EXPECT_EQ(Hex(sized), "AB00010203FF");
    EXPECT_EQ(CStream_GetSize(&sized), 16);
    CStream empty(8);
    EXPECT_EQ(Hex(empty), "(null)");
}

TEST(Stream, FromHexTakesTheDigitPairsItCounts)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0aFF", {0x0A, 0xFF}},
        {"ABC", {0xAB}},                // a last single digit never counts
        {"0Azz0B", {0x0A, 0x0B}},       // a pair that is not two digits is passed over
        {"z0A1", {0xA1}},               // pairs are taken from the start: "z0" then "A1"
        {"zz", {}},
    };
    for (const Case& c : cases) {
        CStream stream(0);
        CStream_WriteInt32(&stream, 7);
        CStream_FromHex(&stream, c.text);
        EXPECT_EQ(Bytes(stream), c.bytes) << c.text;
        EXPECT_EQ(CStream_GetPosition(&stream), 0) << c.text;
    }
    // An empty text changes nothing.
    CStream kept(0);
    CStream_WriteInt32(&kept, 7);
    CStream_FromHex(&kept, "");
    EXPECT_EQ(CStream_GetPosition(&kept), 4);

    EXPECT_TRUE(CStream_IsHexText("00aF"));
    EXPECT_TRUE(CStream_IsHexText(""));
    EXPECT_FALSE(CStream_IsHexText("0aF"));
    EXPECT_FALSE(CStream_IsHexText("0g"));
    EXPECT_FALSE(CStream_IsHexText(nullptr));
}

TEST(Stream, ReadersNeverReadPastTheSize)
{
    CStream stream(0);
    CStream_WriteString(&stream, nullptr);
    CStream_WriteString(&stream, "abc");
    CStream_WriteInt32(&stream, 10);  // a text count with two bytes behind it
    CStream_WriteBytes(&stream, "xy", 2);
    stream.m_Size = stream.m_Position;
    CStream_SetPosition(&stream, 0);

    EXPECT_EQ(CStream_ReadString(&stream), nullptr) << "the count 0 of a null text";
    char* abc = CStream_ReadString(&stream);
    EXPECT_STREQ(abc, "abc");
    MemoryManager_Free(abc);
    char* cut = CStream_ReadString(&stream);
    EXPECT_STREQ(cut, "xy") << "a count past the end is cut to the bytes there";
    MemoryManager_Free(cut);

    EXPECT_EQ(CStream_ReadInt32(&stream), 0);
    EXPECT_EQ(CStream_GetPosition(&stream), CStream_GetSize(&stream));
    // Fewer bytes than the value needs: 0, and the position stays.
    CStream_Seek(&stream, -2, 2);
    EXPECT_EQ(CStream_ReadInt32(&stream), 0);
    EXPECT_EQ(CStream_ReadDouble(&stream), 0.0);
    EXPECT_EQ(CStream_GetPosition(&stream), CStream_GetSize(&stream) - 2);
    uint8_t two[4] = {};
    EXPECT_EQ(CStream_ReadBytes(&stream, two, 4), 2);

    CStream sixteen(16);
    EXPECT_EQ(CStream_Seek(&sixteen, -4, 2), 12);
    EXPECT_EQ(CStream_Seek(&sixteen, -2, 1), 10);
    EXPECT_EQ(CStream_Seek(&sixteen, 5, 9), 10);
}

TEST(Stream, ViewsAndCopiesTakeBytesFromTheSourcePosition)
{
    CStream source(0);
    CStream_WriteBytes(&source, "abcdef", 6);
    CStream_SetPosition(&source, 1);

    CStream view(0);
    EXPECT_EQ(CStream_CopyFrom(&view, &source, 3, true), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view.m_pData), 3), "bcd");
    EXPECT_EQ(CStream_GetPosition(&source), 4);
    // A view asked for more than the source holds sees only what is there.
    CStream longView(0);
    EXPECT_EQ(CStream_CopyFrom(&longView, &source, 100, true), 2);
    EXPECT_EQ(longView.m_Size, 2);
    // Writing into a view never writes into its source.
    CStream_SetPosition(&view, 0);
    CStream_WriteBytes(&view, "X", 1);
    EXPECT_EQ(source.m_pData[1], 'b');

    CStream copy(0);
    CStream_SetPosition(&source, 4);
    EXPECT_EQ(CStream_CopyFrom(&copy, &source, 10, false), 2);
    CStream whole(0);
    EXPECT_EQ(CStream_CopyFrom(&whole, &source, 0, false), 6);
    EXPECT_EQ(Hex(whole), "616263646566");
    EXPECT_EQ(CStream_GetPosition(&source), 6);
}

TEST(Stream, ZDecompressStreamInflatesCountedAndWholeData)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    const std::string plain(40000, 'q');  // more than one piece of output

    CStream counted(0);
    WriteCompressed(counted, plain, true);
    CStream_WriteInt32(&counted, 99);  // what follows the compressed data
    CStream_SetPosition(&counted, 0);
    CStream* out = ZDecompressStream(&counted);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(CStream_GetPosition(out), 0);
    ASSERT_GE(out->m_Size, 40000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->m_pData), plain.size()), plain);
    EXPECT_EQ(CStream_ReadInt32(&counted), 99) << "the source stands after the compressed data";
    delete out;
    EXPECT_NE(debug.Text().find("Done ZDecompressStream\n"), std::string::npos);

    // A count of 0: the whole stream, count included, is the zlib data. Here
    // that is not zlib data, so nothing comes out.
    CStream zero(0);
    CStream_WriteInt32(&zero, 0);
    WriteCompressed(zero, plain, false);
    CStream_SetPosition(&zero, 0);
    EXPECT_EQ(ZDecompressStream(&zero), nullptr);

    struct Bad {
        const char* why;
        int32_t count;
        bool corrupt;
    } bad[] = {{"a count past the end", 1 << 20, false}, {"a negative count", -5, false}, {"corrupt data", 0, true}};
    for (const Bad& b : bad) {
        CStream stream(0);
        WriteCompressed(stream, plain, true);
        if (b.count != 0) std::memcpy(stream.m_pData, &b.count, 4);
        if (b.corrupt) stream.m_pData[8] ^= 0x5A;
        CStream_SetPosition(&stream, 0);
        EXPECT_EQ(ZDecompressStream(&stream), nullptr) << b.why;
    }
}

TEST(Stream, DescrambleIsAPermutationFixedByTheSeed)
{
    auto scrambled = [](int32_t seed) {
        CStream stream(0);
        for (int i = 0; i < 256; ++i) {
            const uint8_t b = uint8_t(i);
            CStream_WriteBytes(&stream, &b, 1);
        }
        CStream_Descramble(&stream, seed, 0, 0);
        return Bytes(stream);
    };
    const std::vector<uint8_t> a = scrambled(42);
    EXPECT_EQ(std::set<uint8_t>(a.begin(), a.end()).size(), 256u);
    EXPECT_EQ(scrambled(42), a);
    EXPECT_NE(scrambled(43), a);

    // Only the region asked for changes.
    CStream region(0);
    CStream_WriteBytes(&region, "abcdef", 6);
    CStream_Descramble(&region, 42, 2, 2);
    EXPECT_EQ(region.m_pData[0], 'a');
    EXPECT_EQ(region.m_pData[4], 'e');
    EXPECT_EQ(region.m_pData[2], a['c']);
}

TEST(Stream, LoadFromFileLooksInTheSaveAreaFirst)
{
    FileRulesScope files("stream_load");
    files.Write("game/level.bin", "HDRgame");
    CStream stream(0);
    CStream_LoadFromFile(&stream, "level.bin", 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.m_pData), size_t(stream.m_Size)), "game");

    files.Write("save/level.bin", "HDRsaved");
    CStream_LoadFromFile(&stream, "level.bin", 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.m_pData), size_t(stream.m_Size)), "saved");

    // Nowhere, or nothing past the bytes to skip: an empty stream.
    for (const char* name : {"missing.bin", "short.bin"}) {
        files.Write("game/short.bin", "HD");
        CStream_LoadFromFile(&stream, name, 3);
        EXPECT_EQ(stream.m_Size, 0) << name;
        EXPECT_EQ(stream.m_pData, nullptr) << name;
    }
}
