/*
 * Builds small containers with FormWriter and reads the finished bytes back, so that the layout is
 * held to fixed offsets and not to the writer's own account of it. Walk splits the data into
 * chunks, Find picks one by tag, and Word and TextAt read little-endian words and NUL-ended texts
 * at positions counted from the start of the data. Text references and entry tables hold such
 * positions too, so a word that was read can go straight into the next read. Chunks are added
 * first and Finish is called once after them; the tests ask for string offsets and chunk starts
 * only then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "support/FormWriter.h"

namespace {

// body is the position just after the chunk's tag and size word, counted from the start of the
// data; size leaves those eight bytes out.
struct ReadChunk {
    std::string tag;
    size_t body;
    uint32_t size;
};

// The chunks of a finished container, read back with the bounds-checked reader.
std::vector<ReadChunk> Walk(const std::vector<uint8_t>& data)
{
    std::vector<ReadChunk> chunks;
    ByteReader r(data.data(), data.size(), "FORM");
    // The fifth byte stays zero and ends the four-letter tag as a string.
    char tag[5] = {};
    uint32_t size = 0;
    EXPECT_TRUE(r.bytes(tag, 4) && r.u32(size));
    EXPECT_EQ(std::string(tag), "FORM");
    EXPECT_EQ(size, data.size() - 8) << "the size word counts the rest";
    while (r.remaining() > 0) {
        // The order matters: the size has to be read before the skip can use it. A chunk that
        // overruns ends the walk, since nothing after it can be located.
        if (!r.bytes(tag, 4) || !r.u32(size) || !r.skip(size)) {
            ADD_FAILURE() << "chunk runs past the end at " << r.position();
            break;
        }
        // The reader stands behind the body by now, so going back by size gives its start.
        chunks.push_back({tag, r.position() - size, size});
    }
    return chunks;
}

// Returns the first chunk with the tag. A missing tag fails the test but still yields the first
// chunk, so the vector must not be empty. The reference points into the caller's vector: a caller
// passing a temporary has to copy what it needs in the same statement.
const ReadChunk& Find(const std::vector<ReadChunk>& chunks, const char* tag)
{
    for (const ReadChunk& c : chunks)
        if (c.tag == tag) return c;
    ADD_FAILURE() << "no " << tag;
    return chunks.front();
}

uint32_t Word(const std::vector<uint8_t>& data, size_t at)
{
    ByteReader r(data.data(), data.size(), "word");
    uint32_t value = 0;
    EXPECT_TRUE(r.seek(at) && r.u32(value)) << "word at " << at;
    return value;
}

std::string TextAt(const std::vector<uint8_t>& data, uint32_t offset)
{
    ByteReader r(data.data(), data.size(), "text");
    const char* text = nullptr;
    EXPECT_TRUE(r.textAt(offset, text)) << "text at " << offset;
    // A std::string must not be built from a null pointer, so a text that was not found becomes
    // "<null>".
    return text ? text : "<null>";
}

} // namespace

TEST(FormWriter, ChunksInOrderWithTheStringTableWhereItIsPlaced)
{
    FormWriter form;
    form.AddRaw("ZZZZ", {1, 2, 3});
    FormChunk& refs = form.Chunk("REFS");
    refs.StringRef("Zoë");            // 4 bytes of UTF-8
    refs.StringRef("ship");
    refs.StringRef("Zoë");            // kept once
    refs.Ref(refs.At(0));             // points back at its own body
    // The table comes after the chunk that refers to it, so the reference words above cannot be
    // final until its place is known.
    form.AddSTRG();
    form.AddRaw("NONE", {});
    const std::vector<uint8_t> data = form.Finish();

    const std::vector<ReadChunk> chunks = Walk(data);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].tag, "ZZZZ");
    EXPECT_EQ(chunks[1].tag, "REFS");
    EXPECT_EQ(chunks[2].tag, "STRG");
    EXPECT_EQ(chunks[3].tag, "NONE");
    EXPECT_EQ(chunks[3].size, 0u);
    // Eight bytes of the container's header and eight of the chunk's own.
    EXPECT_EQ(chunks[0].body, 16u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 16, data.begin() + 19), (std::vector<uint8_t>{1, 2, 3}));
    // ChunkStart gives the position of the tag, eight bytes before the body.
    for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(form.ChunkStart(i) + 8, chunks[i].body) << i;

    // STRG: a count, then the offsets of the records (length word, text, NUL).
    const size_t strg = chunks[2].body;
    // Three references but two records, as the repeated text is stored once.
    ASSERT_EQ(Word(data, strg), 2u);
    const uint32_t record0 = Word(data, strg + 4);
    const uint32_t record1 = Word(data, strg + 8);
    // The records begin after the count and two offsets: 4 + 2 * 4 = 12.
    EXPECT_EQ(record0, strg + 12);
    EXPECT_EQ(Word(data, record0), 4u) << "the length counts UTF-8 bytes";
    EXPECT_EQ(TextAt(data, record0 + 4), "Zoë");
    // A length word of 4 and a text of 5 with its NUL; the NUL is stored but not counted in the
    // length.
    EXPECT_EQ(record1, record0 + 4 + 5);
    EXPECT_EQ(TextAt(data, record1 + 4), "ship");
    EXPECT_EQ(chunks[2].size, 12u + 9 + 9);

    // References point at the text, after its length word.
    const size_t body = chunks[1].body;
    EXPECT_EQ(Word(data, body), record0 + 4);
    EXPECT_EQ(Word(data, body + 4), record1 + 4);
    EXPECT_EQ(Word(data, body + 8), record0 + 4);
    EXPECT_EQ(Word(data, body + 12), body);
    EXPECT_EQ(form.StringOffset("ship"), record1 + 4);
    // Texts are numbered by first use, so "Zoë" is 0.
    EXPECT_EQ(form.StringIndex("ship"), 1u);
}

TEST(FormWriter, StringTableGoesLastWhenNotPlaced)
{
    FormWriter form;
    form.Chunk("LATE").StringRef("x");
    form.AddRaw("MORE", {9});
    const std::vector<uint8_t> data = form.Finish();
    const std::vector<ReadChunk> chunks = Walk(data);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].tag, "STRG");
    // The reference is right even though another chunk lies between it and the table.
    EXPECT_EQ(TextAt(data, Word(data, chunks[0].body)), "x");

    FormWriter bare;
    bare.AddRaw("ONLY", {});
    EXPECT_EQ(Walk(bare.Finish()).size(), 1u) << "no texts, no table";
}

TEST(FormWriter, GEN8Version16FieldOffsets)
{
    FormGen8 h;
    h.debugOff = 0;
    h.gameName = "game";
    h.configName = "config";
    // Each of these numbers is different, so a field written to the wrong place can be recognised
    // by its value.
    h.lastInstanceId = 0x11111111;
    h.lastTileId = 0x22222222;
    h.gameId = 0x33333333;
    h.projectName = "project";
    h.runtimeModel = 2;
    h.width = 640;
    h.height = 480;
    h.infoFlags = 0x8011;
    // Bytes A0 to AF. The word at 76 holds the first four, lowest byte first, as 0xA3A2A1A0; the
    // word at 88 holds the last four.
    for (int i = 0; i < 16; ++i) h.identifier[i] = uint8_t(0xA0 + i);
    h.displayName = "display";
    // A 64-bit value is stored low half first: 0x55555555 at 104, then 0x44444444 at 108.
    h.word104 = 0x4444444455555555ull;
    h.featureMask = 0x0200000000000004ull;
    h.steamAppId = 0x66666666;
    h.word124 = 0x77777777;
    h.roomOrder = {3, 1, 2};
    FormWriter form;
    form.AddGEN8(h);
    const std::vector<uint8_t> data = form.Finish();
    const ReadChunk gen8 = Find(Walk(data), "GEN8");
    const size_t b = gen8.body;

    struct Field { size_t at; uint32_t word; } words[] = {
        {0, 0x1000},  // debug-off byte 0, version 16, two unused bytes
        {12, 0x11111111}, {16, 0x22222222}, {20, 0x33333333},
        {24, 0}, {28, 0}, {32, 0}, {36, 0},
        {44, 2}, {60, 640}, {64, 480}, {68, 0x8011}, {76, 0xA3A2A1A0}, {88, 0xAFAEADAC},
        {104, 0x55555555}, {108, 0x44444444}, {112, 4}, {116, 0x02000000},
        {120, 0x66666666}, {124, 0x77777777},
        {128, 3}, {132, 3}, {140, 2},  // the room order
    };
    for (const Field& f : words) EXPECT_EQ(Word(data, b + f.at), f.word) << "offset " << f.at;
    struct Name { size_t at; const char* text; } names[] = {
        {4, "game"}, {8, "config"}, {40, "project"}, {100, "display"},
    };
    for (const Name& n : names) EXPECT_EQ(TextAt(data, Word(data, b + n.at)), n.text) << "offset " << n.at;
    // The room order starts at 128 with its count, followed by three rooms: 128 + 4 + 3 * 4 = 144.
    EXPECT_EQ(gen8.size, 144u);
}

TEST(FormWriter, GEN8RoomOrderWhereTheVersionPutsIt)
{
    // count is the offset of the room count, which moves back as the header grows: 36 in version
    // 7, 100 in 8 and 9, and 128 from 14 on.
    struct Case { uint8_t version; size_t count; } cases[] = {
        {7, 36}, {8, 100}, {9, 100}, {10, 104}, {11, 112},
        {12, 120}, {13, 124}, {14, 128}, {15, 128}, {16, 128},
    };
    for (const Case& c : cases) {
        FormGen8 h;
        h.version = c.version;
        h.roomOrder = {5, 0};
        FormWriter form;
        form.AddGEN8(h);
        const std::vector<uint8_t> data = form.Finish();
        const ReadChunk gen8 = Find(Walk(data), "GEN8");
        EXPECT_EQ(data[gen8.body + 1], c.version);
        // The 12 bytes are the count word and the two rooms.
        EXPECT_EQ(gen8.size, c.count + 12) << "version " << int(c.version);
        EXPECT_EQ(Word(data, gen8.body + c.count), 2u) << "version " << int(c.version);
        EXPECT_EQ(Word(data, gen8.body + c.count + 4), 5u) << "version " << int(c.version);
    }

    // The tag is taken from the header structure, so the same call can write the chunk under
    // another name.
    FormGen8 old;
    old.tag = "GENL";
    FormWriter form;
    form.AddGEN8(old);
    EXPECT_EQ(Walk(form.Finish())[0].tag, "GENL");
}

TEST(FormWriter, OPTNFlagWordLayout)
{
    FormOptions o;
    o.flags = 0x0C000005;
    o.windowColour = 0x123456;
    o.resolution = 4;
    o.dataOffset = 77;
    o.constants = {{"@@SleepMargin", "3"}, {"VersionMajor", "1"}};
    FormWriter form;
    form.AddOPTN(o);
    const std::vector<uint8_t> data = form.Finish();
    const ReadChunk optn = Find(Walk(data), "OPTN");
    const size_t b = optn.body;

    // Negative as a signed number in this layout; in the per-option layout the same word is a flag
    // of 0 or 1.
    EXPECT_LT(int32_t(Word(data, b)), 0);
    EXPECT_EQ(Word(data, b + 4), 2u);
    EXPECT_EQ(Word(data, b + 8), 0x0C000005u);
    // Not set above: this 100 and the 255 at offset 56 are the defaults of FormOptions.
    EXPECT_EQ(Word(data, b + 16), 100u);
    EXPECT_EQ(Word(data, b + 20), 0x123456u);
    EXPECT_EQ(Word(data, b + 28), 4u);
    EXPECT_EQ(Word(data, b + 52), 77u);
    EXPECT_EQ(Word(data, b + 56), 255u);
    // The constants are a count and then two text references each, name before value. With 64
    // bytes up to the end of the count, two constants make 64 + 2 * 8 = 80.
    ASSERT_EQ(Word(data, b + 60), 2u);
    EXPECT_EQ(TextAt(data, Word(data, b + 64)), "@@SleepMargin");
    EXPECT_EQ(TextAt(data, Word(data, b + 68)), "3");
    EXPECT_EQ(TextAt(data, Word(data, b + 72)), "VersionMajor");
    EXPECT_EQ(TextAt(data, Word(data, b + 76)), "1");
    EXPECT_EQ(optn.size, 80u);
}

TEST(FormWriter, OPTNPerOptionLayout)
{
    FormOptions o;
    o.flagWordLayout = false;
    o.flags = 0xFFFFFFFF;  // bits 19 and 24 to 27 have no word here
    // The number in a name like integer16 is not the offset in this layout: that one is expected
    // at 20 and integer36 at 56.
    o.integer16 = 20;
    o.windowColour = 32;
    o.colourDepth = 40;
    o.resolution = 44;
    o.frequency = 48;
    o.integer36 = 56;
    o.integer40 = 84;
    o.dataOffset = 104;
    o.flag56 = 112;
    o.constants = {{"@@DrawColour", "0xFF"}};
    FormWriter form;
    form.AddOPTN(o);
    const std::vector<uint8_t> data = form.Finish();
    const ReadChunk optn = Find(Walk(data), "OPTN");

    // Flag words hold 1, integers their own offset here, the unread 96, 100
    // and 120 nothing.
    const uint32_t expected[35] = {
        1, 1, 1, 1, 1, 20, 1, 1, 32, 1, 40, 44, 48, 1, 56, 1, 1, 1,
        1, 1, 1, 84, 1, 1, 0, 0, 104, 1, 112, 1, 0, 1, 1, 1, 1,
    };
    for (size_t i = 0; i < 35; ++i) EXPECT_EQ(Word(data, optn.body + 4 * i), expected[i]) << "offset " << 4 * i;
    // The 35 words take 140 bytes, and the constants follow directly.
    ASSERT_EQ(Word(data, optn.body + 140), 1u);
    EXPECT_EQ(TextAt(data, Word(data, optn.body + 144)), "@@DrawColour");
    EXPECT_EQ(TextAt(data, Word(data, optn.body + 148)), "0xFF");

    // With no flag set these words have to turn to 0, which shows that the 1s above come from the
    // flags and are not fixed.
    o.flags = 0;
    FormWriter cleared;
    cleared.AddOPTN(o);
    const std::vector<uint8_t> none = cleared.Finish();
    const size_t b = Find(Walk(none), "OPTN").body;
    for (size_t at : {0, 4, 8, 16, 24, 36, 52, 60, 80, 88, 92, 108, 116, 124, 136})
        EXPECT_EQ(Word(none, b + at), 0u) << "offset " << at;
}

TEST(FormWriter, LANGTables)
{
    FormLanguages l;
    l.ids = {"hello", "bye"};
    // The second language has one text fewer than there are ids.
    l.languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo"}}};
    FormWriter form;
    form.AddLANG(l);
    const std::vector<uint8_t> data = form.Finish();
    const size_t b = Find(Walk(data), "LANG").body;
    EXPECT_EQ(Word(data, b + 4), 2u);
    EXPECT_EQ(Word(data, b + 8), 2u);
    const char* expected[] = {"hello", "bye", "English", "GB", "Hello", "Bye", "Deutsch", "DE", "Hallo"};
    // The references run on without a gap: the ids, then for each language its two names and its
    // texts. Nine of them end at 12 + 4 * 9 = 48, where the missing second text of "Deutsch" would
    // stand.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(TextAt(data, Word(data, b + 12 + 4 * i)), expected[i]) << i;
    EXPECT_EQ(Word(data, b + 48), 0u) << "a missing text is a null reference";
}

TEST(FormWriter, SCPTAndGLOB)
{
    FormWriter form;
    // The third value marks an empty slot. It is written as offset 0 and keeps its place, so
    // "scr_b" remains number 2.
    form.AddSCPT({{"scr_a", 4}, {"", 0, true}, {"scr_b", 9}});
    form.AddGLOB({7, 2});
    const std::vector<uint8_t> data = form.Finish();
    const std::vector<ReadChunk> chunks = Walk(data);

    const size_t scpt = Find(chunks, "SCPT").body;
    ASSERT_EQ(Word(data, scpt), 3u);
    EXPECT_EQ(Word(data, scpt + 8), 0u) << "an empty slot";
    struct Case { size_t slot; const char* name; uint32_t code; } cases[] = {{0, "scr_a", 4}, {2, "scr_b", 9}};
    for (const Case& c : cases) {
        const uint32_t entry = Word(data, scpt + 4 + 4 * c.slot);
        EXPECT_EQ(TextAt(data, Word(data, entry)), c.name);
        EXPECT_EQ(Word(data, entry + 4), c.code) << c.name;
    }

    const ReadChunk& glob = Find(chunks, "GLOB");
    EXPECT_EQ(glob.size, 12u);
    // The numbers keep the order they were given in, 7 before 2.
    EXPECT_EQ(Word(data, glob.body), 2u);
    EXPECT_EQ(Word(data, glob.body + 4), 7u);
    EXPECT_EQ(Word(data, glob.body + 8), 2u);
}

TEST(FormWriter, CODEEntriesShareBlocksInTheNewFormat)
{
    FormCode code;
    code.blocks = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9}};
    // After the name come the block, three numbers packed into one word, and the start. For the
    // first entry 3 fills the low 16 bits, 2 begins at bit 16 and 5 at bit 29, which makes
    // 0xA0020003. Values left out, as in the third entry, are written as 0.
    code.entries = {
        {"fsl_Script_a", 0, 3, 2, 5, 0},
        {"fsl_Script_inner", 0, 1, 0, 0, 4},
        {"fsl_Object_b_Step_0", 1},
    };
    FormWriter form;
    form.AddCODE(code);
    const std::vector<uint8_t> data = form.Finish();
    const size_t b = Find(Walk(data), "CODE").body;
    ASSERT_EQ(Word(data, b), 3u);

    struct Case { const char* name; uint32_t length; uint32_t localsAndArgs; uint32_t start; uint8_t first; } cases[] = {
        {"fsl_Script_a", 8, 3u | (2u | 5u << 13) << 16, 0, 1},
        {"fsl_Script_inner", 8, 1, 4, 1},
        {"fsl_Object_b_Step_0", 4, 0, 0, 9},
    };
    std::vector<size_t> blocks;
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        const uint32_t entry = Word(data, b + 4 + 4 * i);
        EXPECT_EQ(TextAt(data, Word(data, entry)), c.name);
        // The length is that of the whole block: 8 for both scripts, although the inner one starts
        // at 4.
        EXPECT_EQ(Word(data, entry + 4), c.length) << c.name;
        EXPECT_EQ(Word(data, entry + 8), c.localsAndArgs) << c.name;
        // The word at entry + 12 is a signed distance counted from that word itself, so a block
        // may also lie before its entry: with an entry at 200 and -112 stored, the block is at
        // 100. Adding in 64 bits keeps a negative distance from wrapping.
        const size_t block = size_t(int64_t(entry) + 12 + int32_t(Word(data, entry + 12)));
        ASSERT_LT(block, data.size()) << c.name;
        EXPECT_EQ(data[block], c.first) << c.name;
        EXPECT_EQ(Word(data, entry + 16), c.start) << c.name;
        blocks.push_back(block);
    }
    EXPECT_EQ(blocks[0], blocks[1]) << "one block for both";
}

TEST(FormWriter, CODEOldFormatHoldsItsBytecodeInline)
{
    FormCode code;
    code.newFormat = false;
    code.blocks = {{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}};
    code.entries = {{"fsl_Script_old", 0}};
    FormWriter form;
    form.AddCODE(code);
    const std::vector<uint8_t> data = form.Finish();
    const ReadChunk chunk = Find(Walk(data), "CODE");
    const uint32_t entry = Word(data, chunk.body + 4);
    EXPECT_EQ(TextAt(data, Word(data, entry)), "fsl_Script_old");
    EXPECT_EQ(Word(data, entry + 4), 5u);
    // The bytecode follows the length directly, with no distance word: its first four bytes read
    // as one word here and the fifth stands at entry + 12.
    EXPECT_EQ(Word(data, entry + 8), 0xDDCCBBAAu);
    EXPECT_EQ(data[entry + 12], 0xEE);
    // A count and one offset, then the name and the length, then five bytes of code without
    // padding.
    EXPECT_EQ(chunk.size, 8u + 8 + 5);
}

TEST(FormWriter, DebugInformationFile)
{
    FormWriter form;
    // The empty list still gets an entry of its own, holding a count of 0.
    form.AddDBGI({{10, 20}, {}});
    form.AddDebugSCPT({"x = 1;", ""});
    form.AddINST({{1, 2, 3, 4}});
    const std::vector<uint8_t> data = form.Finish();
    const std::vector<ReadChunk> chunks = Walk(data);
    ASSERT_EQ(chunks.size(), 3u) << "offsets need no string table";

    const size_t dbgi = Find(chunks, "DBGI").body;
    ASSERT_EQ(Word(data, dbgi), 2u);
    const uint32_t lines = Word(data, dbgi + 4);
    EXPECT_EQ(Word(data, lines), 2u);
    EXPECT_EQ(Word(data, lines + 4), 10u);
    EXPECT_EQ(Word(data, lines + 8), 20u);
    EXPECT_EQ(Word(data, Word(data, dbgi + 8)), 0u);

    const size_t scpt = Find(chunks, "SCPT").body;
    ASSERT_EQ(Word(data, scpt), 2u);
    // Three steps: the slot holds the entry's position, the entry holds the text's position, and
    // the text is there.
    EXPECT_EQ(TextAt(data, Word(data, Word(data, scpt + 4))), "x = 1;");
    EXPECT_EQ(TextAt(data, Word(data, Word(data, scpt + 8))), "");

    const size_t inst = Find(chunks, "INST").body;
    ASSERT_EQ(Word(data, inst), 1u);
    // The bytes stand at the offset with no count in front, unlike the line lists.
    EXPECT_EQ(Word(data, Word(data, inst + 4)), 0x04030201u);
}

TEST(FormWriter, SpoilingFinishedBytes)
{
    FormWriter form;
    form.AddRaw("AAAA", {1, 2, 3, 4});
    form.AddRaw("BBBB", {5, 6});
    const std::vector<uint8_t> good = form.Finish();
    // The container's header, then 8 bytes plus the data for each chunk; two bytes of data are not
    // padded to four.
    ASSERT_EQ(good.size(), 8u + 12 + 10);

    std::vector<uint8_t> longer = good;
    // The size word is four bytes after the tag. The second chunk starts at 8 + 12 = 20, so the
    // word is the one at 24.
    Form_Patch32(longer, form.ChunkStart(1) + 4, 100);
    EXPECT_EQ(Word(longer, 20 + 4), 100u) << "the second chunk's size word";

    std::vector<uint8_t> cut = good;
    Form_Cut(cut, 25, false);
    EXPECT_EQ(cut.size(), 25u);
    EXPECT_EQ(Word(cut, 4), 22u) << "the size word still counts the whole data";

    // With true the size word is brought in line with the new length, 20 - 8 = 12. Position 20 is
    // where the second chunk began, so the first one remains whole.
    Form_Cut(cut, 20, true);
    EXPECT_EQ(Walk(cut).size(), 1u) << "a consistent container of the first chunk";
}
