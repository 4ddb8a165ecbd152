// The buffer builtins called by name: the table and its growth, the argument
// errors (fatal or survivable), typed access through indices, files and the
// transforms that make new buffers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// TearDown frees the buffers while the registry and the error capture still exist, since members
// are destroyed after it. It also gives each test an empty table, so the first buffer a test
// creates has index 0, which several tests rely on.
class BufferBuiltins : public testing::Test {
protected:
    void TearDown() override { Buffer_FreeAll(); }

    // Reads the result as a number and releases it. Use it where a builtin answers with an index,
    // a size or a status such as -1; Text is for results whose kind matters, as it tells undefined
    // or false apart and puts strings in quotes.
    double Number(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        double n = RValue_ToReal(&result);
        RValue_Release(&result);
        return n;
    }
    std::string Text(const char* name, std::vector<RValue> args) { return CallAndDescribe(name, std::move(args)); }
    // Returns the index as the double the builtin gives, so it can go straight back into MakeReal.
    // Code that needs the buffer itself casts it to int32_t for Buffer_FromIndex.
    double Create(double size, double kind = eBuffer_Grow, double alignment = 1)
    {
        return Number("buffer_create", {MakeReal(size), MakeReal(kind), MakeReal(alignment)});
    }

    // What was reported since the last look, and whether it ended the run.
    std::string Reported(bool* fatal = nullptr)
    {
        // A report that ends the run leaves an exit code other than 0, while a survivable one
        // leaves it at 0. Callers that expect false start their variable at true, so that the
        // answer has to come from here.
        if (fatal != nullptr) *fatal = g_ErrorExitCode != 0;
        return errors.Take();
    }

    BuiltinRegistryScope registry;
    ErrorCapture errors;
};

TEST_F(BufferBuiltins, TheTableGrowsFrom32To64AndReusesTheLowestIndex)
{
    // Holds because the table has not been allocated yet: the first creation gives it 32 slots.
    EXPECT_EQ(Buffer_TableCapacity(), 0);
    // One more than 32, so the last creation, at index 32, is the one that makes the table grow.
    for (int i = 0; i < 33; ++i) EXPECT_EQ(Create(4), i);
    EXPECT_EQ(Buffer_TableCapacity(), 64);
    Text("buffer_delete", {MakeReal(0)});
    Text("buffer_delete", {MakeReal(7)});
    // The freed slots are filled from the lowest up, 0 before 7, and the third creation goes to
    // 33, the first slot never used.
    EXPECT_EQ(Create(4), 0);
    EXPECT_EQ(Create(4), 7);
    EXPECT_EQ(Create(4), 33);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferBuiltins, CreateRefusesBadSizesAlignmentsAndKinds)
{
    struct Case {
        // Sizes are doubles because that is how game code passes them; 3e9 is there because it
        // does not fit an int32_t.
        double size, kind, alignment;
        const char* message;  // null: made
    } cases[] = {
        {16, 1, 1024, nullptr},
        {16, 3, 3, nullptr},
        {16, 1, 1025, "buffer_create: Illegal alignment size 1025"},
        {16, 1, 0, "buffer_create: Illegal alignment size 0"},
        {0, 1, 1, "buffer_create :: Illegal size 0 bytes (at least 1)"},
        {3e9, 1, 1, "buffer_create :: Illegal size 2147483647 bytes (at most 2147482623)"},
        {16, 5, 1, "Unknown buffer type, should be one of buffer_fixed"},
        {16, -1, 1, "Unknown buffer type"},
    };
    // The limits follow from the rows. Alignment runs from 1 to 1024 and need not be a power of
    // two, as 3 is accepted. The size 3e9 is clamped to 2147483647 before the check, so that is
    // the number in the message. The greatest size is 1024 less than it, which leaves room for the
    // largest alignment below the 32-bit limit.
    for (const Case& c : cases) {
        double index = Create(c.size, c.kind, c.alignment);
        bool fatal = false;
        std::string text = Reported(&fatal);
        if (c.message == nullptr) {
            EXPECT_GE(index, 0) << c.size << "/" << c.kind << "/" << c.alignment;
            EXPECT_TRUE(text.empty()) << text;
        } else {
            // A refusal gives -1 and takes no slot, so indices count the accepted rows alone.
            EXPECT_EQ(index, -1) << c.message;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_TRUE(fatal) << c.message;
        }
    }
    // Indices 0 and 1 are the first two rows of the table, so those two must stay at the top.
    EXPECT_EQ(Number("buffer_get_alignment", {MakeReal(0)}), 1024);
    EXPECT_EQ(Number("buffer_get_type", {MakeReal(1)}), eBuffer_Fast);
}

TEST_F(BufferBuiltins, QueriesOfMissingBuffersAreQuietAndOthersFatal)
{
    Create(8);
    // Set by hand to act as two holders; the message below repeats the number.
    Buffer_FromIndex(0)->m_useCount = 2;
    Text("buffer_delete", {MakeReal(0)});
    bool fatal = false;
    EXPECT_NE(Reported(&fatal).find("Cannot delete buffer, it's in use by 2 others"), std::string::npos);
    EXPECT_TRUE(fatal);
    EXPECT_NE(Buffer_FromIndex(0), nullptr);
    // With no holder left the same call goes through, and the slot is empty for the queries that
    // follow.
    Buffer_FromIndex(0)->m_useCount = 0;
    Text("buffer_delete", {MakeReal(0)});
    Text("buffer_delete", {MakeReal(40)});  // never used: nothing

    // Asking whether a buffer exists, or for its type or alignment, is allowed for any argument,
    // even undefined or a text: the answer is false or -1 and nothing is reported.
    EXPECT_EQ(Text("buffer_exists", {MakeUndefined()}), "false");
    EXPECT_EQ(Text("buffer_exists", {MakeReal(0)}), "false");
    EXPECT_EQ(Number("buffer_get_type", {MakeReal(0)}), -1);
    EXPECT_EQ(Number("buffer_get_alignment", {MakeText("zero")}), -1);
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    // Using a buffer that is gone is another matter: the result is still -1, but the report ends
    // the run.
    EXPECT_EQ(Number("buffer_tell", {MakeReal(0)}), -1);
    EXPECT_NE(Reported(&fatal).find("Illegal Buffer Index 0"), std::string::npos);
    EXPECT_TRUE(fatal);
    // Neither index has a buffer here, and the message names the source, so the source is checked
    // first.
    EXPECT_EQ(Number("buffer_copy", {MakeReal(3), MakeReal(0), MakeReal(1), MakeReal(0), MakeReal(0)}), 0);
    EXPECT_NE(Reported().find("Illegal Source Buffer Index 3"), std::string::npos);
    // Takes index 0 again, so that the copy below has a valid buffer on both sides and fails just
    // because they are the same one.
    Create(4);
    EXPECT_EQ(Number("buffer_copy", {MakeReal(0), MakeReal(0), MakeReal(1), MakeReal(0), MakeReal(0)}), 0);
    EXPECT_NE(Reported().find("Source and Destination buffers can't be the same"), std::string::npos);
}

// What a holder's move guard saw: how often it ran, and whether each swap it
// ran was what moved the bytes.
int s_guardCalls = 0;
// Cleared by the guard and set back nowhere, so one bad swap in any case is still visible at the
// end of the test.
bool s_guardSawTheMove = true;

// Compares the data pointer before and after the swap. The guard must run the swap itself, since
// the move happens inside it; a guard that returned without calling it would leave the buffer on
// its old block.
void CountingGuard(IBuffer* buffer, const std::function<void()>& swap)
{
    ++s_guardCalls;
    const uint8_t* before = buffer->m_pData;
    swap();
    if (buffer->m_pData == before) s_guardSawTheMove = false;
}

// A holder (a buffer sound) reads the bytes where they lie, yet growing or
// resizing the buffer it holds is ordinary game code: the bytes move to a new
// block with nothing reported, as they do for a buffer nothing holds. Only a
// held buffer's move runs through the holder's guard, once.
TEST_F(BufferBuiltins, BytesOfAHeldBufferMoveAsAnyOthers)
{
    // The guard is global and not part of the buffer, so it has to be taken out again before the
    // test ends, or later tests would run through it.
    IBuffer_InstallMoveGuard(CountingGuard);
    const double b = Create(8, eBuffer_Grow, 1);
    const double source = Create(64, eBuffer_Fixed, 1);
    // Every act starts from 8 bytes. The write of four bytes at position 6 needs 10 and leaves a
    // size of 16. The copy needs 64. The base64 text of 16 characters gives 12 bytes, which from
    // offset 4 end at 16.
    struct Case {
        const char* label;
        std::function<void()> act;
        int32_t size;  // afterwards
    } cases[] = {
        {"buffer_resize", [&] { Text("buffer_resize", {MakeReal(b), MakeReal(400)}); }, 400},
        {"buffer_resize to the same size", [&] { Text("buffer_resize", {MakeReal(b), MakeReal(8)}); }, 8},
        {"a write past the end of a grow buffer",
         [&] {
             Number("buffer_seek", {MakeReal(b), MakeReal(eBuffer_SeekStart), MakeReal(6)});
             Number("buffer_write", {MakeReal(b), MakeReal(eBuffer_U32), MakeReal(7)});
         },
         16},
        {"a growing copy",
         [&] { Number("buffer_copy", {MakeReal(source), MakeReal(0), MakeReal(64), MakeReal(b), MakeReal(0)}); },
         64},
        {"a growing decode",
         [&] { Text("buffer_base64_decode_ext", {MakeReal(b), MakeText("QUJDREVGR0hJSktM"), MakeReal(4)}); }, 16},
    };
    // The same cases with and without a holder: the outcome must be equal, and only the number of
    // guard calls may differ.
    for (bool inUse : {true, false}) {
        for (const Case& c : cases) {
            IBuffer* held = Buffer_FromIndex(int32_t(b));
            held->m_useCount = inUse ? 1 : 0;
            const uint8_t* data = held->m_pData;
            s_guardCalls = 0;
            c.act();
            const std::string text = Reported();
            EXPECT_TRUE(text.empty()) << c.label << ": " << text;
            // Also true of the resize to the same size: it takes a new block as well, so a holder
            // cannot count on the bytes staying put.
            EXPECT_NE(held->m_pData, data) << c.label;
            EXPECT_EQ(held->m_size, c.size) << c.label;
            EXPECT_EQ(s_guardCalls, inUse ? 1 : 0) << c.label;
            // The holder is let go first, so that the resize which brings the buffer back to 8
            // bytes is an ordinary one, and the next case starts like the first.
            held->m_useCount = 0;
            Text("buffer_resize", {MakeReal(b), MakeReal(8)});
        }
    }
    EXPECT_TRUE(s_guardSawTheMove);
    IBuffer_InstallMoveGuard(nullptr);
    // The engine's own deletion (of the buffer an event handed to the game)
    // leaves a held buffer at its index, for buffer_delete once let go.
    IBuffer* held = Buffer_FromIndex(int32_t(b));
    held->m_useCount = 1;
    // Returns without a report, unlike buffer_delete on a held buffer. The buffer keeps its index
    // and its bytes, so whoever holds it can go on reading.
    Buffer_FreeIndex(int32_t(b));
    EXPECT_EQ(Buffer_FromIndex(int32_t(b)), held);
    held->m_useCount = 0;
    Text("buffer_delete", {MakeReal(b)});
    EXPECT_EQ(Buffer_FromIndex(int32_t(b)), nullptr);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferBuiltins, TypedAccessThroughIndicesAndSurvivableReadsPastTheEnd)
{
    double b = Create(4, eBuffer_Fixed, 1);
    // 513 is 0x0201, stored low byte first as 01 02. The peek at offset 0 further down therefore
    // gives 1.
    EXPECT_EQ(Number("buffer_write", {MakeReal(b), MakeReal(eBuffer_U16), MakeReal(513)}), 0);
    // Four bytes are wanted and two are left. A fixed buffer does not grow: the write gives a
    // status, leaves the position at 2 and reports nothing.
    EXPECT_EQ(Number("buffer_write", {MakeReal(b), MakeReal(eBuffer_U32), MakeReal(1)}), eBuffer_NoRoom);
    EXPECT_EQ(Number("buffer_tell", {MakeReal(b)}), 2);
    EXPECT_EQ(Number("buffer_seek", {MakeReal(b), MakeReal(eBuffer_SeekStart), MakeReal(0)}), 0);
    EXPECT_EQ(Number("buffer_read", {MakeReal(b), MakeReal(eBuffer_U16)}), 513);
    EXPECT_EQ(Number("buffer_peek", {MakeReal(b), MakeReal(0), MakeReal(eBuffer_U8)}), 1);
    // Offset 3 is inside the buffer, but a two-byte value would end one byte past it. A peek
    // answers this with undefined, where a read at the end reports and gives 0.
    EXPECT_EQ(Text("buffer_peek", {MakeReal(b), MakeReal(3), MakeReal(eBuffer_U16)}), "undefined");
    Text("buffer_poke", {MakeReal(b), MakeReal(3), MakeReal(eBuffer_U8), MakeReal(9)});
    EXPECT_EQ(Number("buffer_peek", {MakeReal(b), MakeReal(3), MakeReal(eBuffer_U8)}), 9);
    EXPECT_EQ(Number("buffer_sizeof", {MakeReal(eBuffer_F64)}), 8);
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    // Past the end: reported, 0, and the game goes on.
    Number("buffer_seek", {MakeReal(b), MakeReal(eBuffer_SeekEnd), MakeReal(0)});
    EXPECT_EQ(Number("buffer_read", {MakeReal(b), MakeReal(eBuffer_U8)}), 0);
    bool fatal = true;
    EXPECT_NE(Reported(&fatal).find("Attempting to read from outside the buffer, returning 0"), std::string::npos);
    EXPECT_FALSE(fatal);

    // A fast buffer at its end gives 0 without a report.
    double fast = Create(1, eBuffer_Fast, 1);
    Number("buffer_seek", {MakeReal(fast), MakeReal(eBuffer_SeekEnd), MakeReal(0)});
    EXPECT_EQ(Number("buffer_read", {MakeReal(fast), MakeReal(eBuffer_U8)}), 0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(Number("buffer_get_size", {MakeReal(fast)}), 1);
    // A fast buffer can still be resized on request, here from 1 byte to 6.
    Text("buffer_resize", {MakeReal(fast), MakeReal(6)});
    EXPECT_EQ(Number("buffer_get_size", {MakeReal(fast)}), 6);
}

TEST_F(BufferBuiltins, DigestsBase64AndCompressionMakeTextsAndBuffers)
{
    double b = Create(3, eBuffer_Fixed, 1);
    Text("buffer_write", {MakeReal(b), MakeReal(eBuffer_Text), MakeText("abc")});
    // A size of -1 takes everything from the offset to the end. The position after the write plays
    // no part, since these calls are given an offset of their own.
    EXPECT_EQ(Text("buffer_md5", {MakeReal(b), MakeReal(0), MakeReal(-1)}), "'900150983cd24fb0d6963f7d28e17f72'");
    EXPECT_EQ(Text("buffer_sha1", {MakeReal(b), MakeReal(0), MakeReal(-1)}),
              "'a9993e364706816aba3e25717850c26c9cd0d89d'");
    EXPECT_EQ(Text("buffer_base64_encode", {MakeReal(b), MakeReal(0), MakeReal(-1)}), "'YWJj'");

    double decoded = Number("buffer_base64_decode", {MakeText("QUJD")});
    ASSERT_GE(decoded, 0);
    EXPECT_EQ(Number("buffer_get_size", {MakeReal(decoded)}), 3);
    EXPECT_EQ(Number("buffer_get_type", {MakeReal(decoded)}), eBuffer_Grow);
    // "eg==" is the single byte "z". Written at offset 1 it replaces the "b" and leaves the bytes
    // on either side alone.
    Text("buffer_base64_decode_ext", {MakeReal(b), MakeText("eg=="), MakeReal(1)});
    EXPECT_EQ(Text("buffer_base64_encode", {MakeReal(b), MakeReal(0), MakeReal(-1)}), "'YXpj'");  // "azc"

    double packed = Number("buffer_compress", {MakeReal(b), MakeReal(0), MakeReal(-1)});
    ASSERT_GE(packed, 0);
    EXPECT_EQ(Number("buffer_get_type", {MakeReal(packed)}), eBuffer_Fixed);
    // The index goes in alone, with no size: the compressed data tells how long the result is.
    double unpacked = Number("buffer_decompress", {MakeReal(packed)});
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Text("buffer_base64_encode", {MakeReal(unpacked), MakeReal(0), MakeReal(-1)}), "'YXpj'");
    EXPECT_EQ(Number("buffer_decompress", {MakeReal(b)}), -1);  // not zlib: -1 quietly
    EXPECT_TRUE(errors.Empty()) << errors.Take();

    double empty = Number("buffer_base64_decode", {MakeText("")});
    EXPECT_EQ(Number("buffer_compress", {MakeReal(empty), MakeReal(0), MakeReal(-1)}), -1);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    // No buffer has index 60. The result is the same -1, but this time with a report, and one the
    // game survives.
    EXPECT_EQ(Number("buffer_compress", {MakeReal(60), MakeReal(0), MakeReal(-1)}), -1);
    bool fatal = true;
    EXPECT_NE(Reported(&fatal).find("Error in buffer_compress(): Illegal Buffer Index"), std::string::npos);
    EXPECT_FALSE(fatal);
}

TEST_F(BufferBuiltins, FilesSaveReportFailureAndMissingLoadsAreSurvived)
{
    // Gives the test folders of its own; saved files are found below save/ in it.
    FileRulesScope files("buffer-builtins");
    double b = Create(4, eBuffer_Fixed, 1);
    // 65 is the letter A, and -1 fills to the end of the buffer.
    Text("buffer_fill", {MakeReal(b), MakeReal(0), MakeReal(eBuffer_U8), MakeReal(65), MakeReal(-1)});
    EXPECT_EQ(Number("buffer_save", {MakeReal(b), MakeText("four.bin")}), 0);
    EXPECT_EQ(files.Read("save/four.bin"), "AAAA");
    // An absolute path outside the save area is refused with -1, while the relative name above was
    // placed inside it.
    EXPECT_EQ(Number("buffer_save", {MakeReal(b), MakeText("/elsewhere/four.bin")}), -1);
    EXPECT_EQ(Number("buffer_save_ext", {MakeReal(b), MakeText("two.bin"), MakeReal(2), MakeReal(2)}), 0);
    EXPECT_EQ(files.Read("save/two.bin"), "AA");

    double loaded = Number("buffer_load", {MakeText("four.bin")});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Number("buffer_get_size", {MakeReal(loaded)}), 4);
    Text("buffer_load_partial", {MakeReal(b), MakeText("two.bin"), MakeReal(1), MakeReal(1), MakeReal(0)});
    // Two bytes from offset 3 end at 5, one past the four that were loaded, so the buffer grows by
    // one.
    Text("buffer_load_ext", {MakeReal(loaded), MakeText("two.bin"), MakeReal(3)});
    EXPECT_EQ(Number("buffer_get_size", {MakeReal(loaded)}), 5);  // a grow buffer takes the rest
    // Drops whatever was reported so far, so that the text looked at below comes from the missing
    // file alone.
    errors.Take();

    EXPECT_EQ(Number("buffer_load", {MakeText("missing.bin")}), -1);
    bool fatal = true;
    EXPECT_NE(Reported(&fatal).find("Cannot load buffer file missing.bin"), std::string::npos);
    EXPECT_FALSE(fatal);
}

// A value record as a saved game holds it, through a file and back.
TEST_F(BufferBuiltins, ASavedValueComesBackThroughAFileUnchanged)
{
    FileRulesScope files("buffer-save-game");
    RValue saved = MakeUndefined();
    for (int i = 0; i < 3; ++i) {
        RValue element = i == 1 ? MakeText("courier") : MakeReal(i * 1.5);
        // The steps fill [0][0] with 0, [1][1] with "courier" and [0][2] with 3. That leaves gaps
        // at [0][1] and [1][0], so the record has to carry unset elements and rows of different
        // lengths too.
        RValue_SetIndexed(&saved, &element, Array_PackIndex(i % 2, i));
        RValue_Release(&element);
    }
    double b = Create(1, eBuffer_Grow, 1);
    RValue_Serialise(&saved, Buffer_FromIndex(int32_t(b)));
    // The position after writing is the length of the record. The buffer itself may be larger,
    // having grown in steps, so its size must not be used for saving.
    const double written = Number("buffer_tell", {MakeReal(b)});
    EXPECT_EQ(Number("buffer_save_ext", {MakeReal(b), MakeText("game.sav"), MakeReal(0), MakeReal(written)}), 0);

    double loaded = Number("buffer_load", {MakeText("game.sav")});
    ASSERT_GE(loaded, 0);
    RValue back = MakeUndefined();
    ASSERT_TRUE(RValue_Deserialise(&back, Buffer_FromIndex(int32_t(loaded))));
    // Written again, the value read gives the same record byte for byte.
    double again = Create(1, eBuffer_Grow, 1);
    RValue_Serialise(&back, Buffer_FromIndex(int32_t(again)));
    EXPECT_EQ(Number("buffer_tell", {MakeReal(again)}), written);
    // The loaded buffer is exactly the record, so -1 covers it. The new one may have spare bytes
    // behind the record, so its digest stops at the written length.
    EXPECT_EQ(Text("buffer_md5", {MakeReal(loaded), MakeReal(0), MakeReal(-1)}),
              Text("buffer_md5", {MakeReal(again), MakeReal(0), MakeReal(written)}));
    ASSERT_EQ(RValue_Kind(&back), VALUE_ARRAY);
    // The value read has an array of its own, so the two releases below let go of different
    // arrays.
    EXPECT_NE(back.pRefArray, saved.pRefArray);
    RValue_Release(&saved);
    RValue_Release(&back);
}

} // namespace
