/*
 * Builds small games in memory, sends them through the runner's own start-up calls and checks the
 * global state, the console text and the message boxes that result. A test fills s_record or the
 * command-line switches first, then calls Load, which fetches the data, reads the headers and
 * dispatches the chunks in that order. Hooks for the link record, the message box, the file dialog
 * and the chunk readers feed the runner and note what it did in file-level variables. Much of this
 * state is global, so SetUp resets it and TearDown puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/Game_LinkRecord.h"
#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "draw/Camera_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "foundation/VVObjectBase.h"
#include "platform/Platform_Process.h"
#include "shell/Dialog_File.h"
#include "shell/Language_Manager.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Main.h"
#include "shell/Runner_Form.h"
#include "support/BindingGame.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/LoadedGame.h"
#include "support/TempFolder.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

namespace {

// What the compiled game's link record gives the loader in a test.
GameLinkRecord s_record{};
// Copies whatever s_record holds at the moment of the call. SetUp installs this function before a
// test has filled the record, so the fields have to be set before Load, not before the
// installation.
void FillRecord(GameLinkRecord* record)
{
    *record = s_record;
}

// Texts of the message boxes in the order they were raised. The hook drops its first argument, so
// a test can check the text alone.
std::vector<std::string> s_boxes;
void CaptureBox(const char*, const char* text)
{
    s_boxes.push_back(text);
}

// The file the player picks in the game-file dialog; empty: cancelled.
std::string s_picked;
// Takes the place of the dialog program: the chosen path with a newline behind it and exit code 0,
// or a bare newline and exit code 1 for a cancelled dialog. Returning true says that a dialog
// could be shown at all; MissingGameIsReported installs one that returns false for the other case.
bool AnswerDialog(const std::vector<std::string>&, std::string& output, int& exitCode)
{
    output = s_picked + "\n";
    exitCode = s_picked.empty() ? 1 : 0;
    return true;
}

// The values a test reader saw, in the order it was called.
std::vector<uint32_t> s_seen;
// Adds one value per call, so the length of s_seen tells how often a reader ran and its order
// tells in which sequence. A chunk that is passed over leaves no trace here.
bool RecordFirstWord(ByteReader& body)
{
    uint32_t word = 0;
    body.u32(word);
    s_seen.push_back(word);
    return true;
}

// A load-time fix-up: the reader overwrites its body's first byte.
bool PatchFirstByte(ByteReader& body)
{
    // The cast writes through the reader into the loaded data itself. That data is the runner's
    // own copy, and LoadWorksOnAFreshPrivateCopy compares the embedded bytes afterwards to prove
    // it.
    const_cast<uint8_t*>(body.block())[body.blockOffset()] = 0xEE;
    return true;
}

// The value does not matter to these tests; the function exists so that a builtin variable can be
// registered and its name resolved.
bool GetTestVariable(VVObjectBase*, int32_t, RValue* value)
{
    RValue_SetReal(value, 0.0);
    return true;
}

// A game: a header, then whatever the test adds.
std::vector<uint8_t> Game(const std::function<void(FormWriter&)>& more = {},
                          const FormGen8& header = {})
{
    FormWriter form;
    form.AddGEN8(header);
    if (more) more(form);
    return form.Finish();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class RunnerForm : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept for TearDown, because tests change the switches freely and reading an options.ini
        // changes them too.
        m_switches = g_RunnerSwitches;
        g_RunnerSwitches = RunnerSwitches{};
        s_record = GameLinkRecord{};
        s_boxes.clear();
        s_seen.clear();
        Runner_SetLinkRecordInit(FillRecord);
        Platform_SetMessageBoxHook(CaptureBox);
        s_picked.clear();
        Dialog_SetFileDialogRunner(AnswerDialog);
        // Registers a single builtin variable. A link record that names "test_builtin_var" can
        // therefore be resolved, while "test_unknown_var" is sure to be missing.
        Variable_InitWith({[] { Variable_BuiltInAdd("test_builtin_var", GetTestVariable, nullptr); }},
                          {});
    }
    void TearDown() override
    {
        Test_FreeLoadedGame();
        Platform_SetMessageBoxHook(nullptr);
        Dialog_SetFileDialogRunner(nullptr);
        Constant_ClearOptionConstants();
        // The table of readers outlives the test, so each tag registered here loses its reader
        // again; otherwise a later test with the same tag would run this one's function.
        for (uint32_t tag : m_readers) GameData_SetChunkReader(tag, nullptr);
        g_RunnerSwitches = m_switches;
        // A load leaves these set from the header it read, for example version 7 or runtime model
        // 2, and the next test would begin with the last game's values.
        g_NewerRuntimeModel = false;
        g_ObjectModelFlag = false;
        g_GameDataVersion = 16;
    }

    // The start-up's road with the data embedded in the link record.
    bool Load(const std::vector<uint8_t>& data)
    {
        // The record gets a bare pointer, so the vector has to live as long as the record is used
        // for loading. A temporary passed straight to Load lasts for that one call; a test that
        // loads again from the same record needs a named vector.
        s_record.gameData = data.data();
        s_record.gameDataSize = uint32_t(data.size());
        // The order matters: the first call makes the data available, the second reads the header
        // from it and the third hands the chunks to their readers. The && stops at the first
        // failure, and the result does not tell which step it was, which is why the refusal tests
        // also look at the console text.
        return RunnerLoadGame() && GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize()) &&
               LoadGameData();
    }
    // The array type takes a literal of exactly four characters and its terminator, so a tag of
    // the wrong length does not compile. The tag is noted for TearDown. A null reader is of use as
    // well: it makes the tag known without giving it a reader, as ZNUL shows.
    void Register(const char (&tag)[5], GameDataChunkReader reader)
    {
        GameData_SetChunkReader(GameData_Tag(tag), reader);
        m_readers.push_back(GameData_Tag(tag));
    }

    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};

private:
    RunnerSwitches m_switches;
    std::vector<uint32_t> m_readers;
};

TEST_F(RunnerForm, HeaderFieldsLandByFormatVersion)
{
    struct Case {
        uint8_t version;
        bool window;   // 8 and later: project, model, size, flags, identifier
        bool display;  // 10 and later
        bool mask;     // 12 and later
        bool steam;    // 13 and later
    } cases[] = {
        {7, false, false, false, false},  {8, true, false, false, false},
        {10, true, true, false, false},   {11, true, true, false, false},
        {12, true, true, true, false},    {13, true, true, true, true},
        {14, true, true, true, true},     {16, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Each case fills in the same recognisable values whatever its version, so a field that
        // the version lacks can be told from one that was read. Version 10, for instance, must
        // give "Shown Name" as the display name but leave the feature mask and the Steam number at
        // their defaults.
        FormGen8 h;
        h.version = c.version;
        h.debugOff = 0;
        h.configName = "Release";
        h.projectName = "Courier";
        h.gameId = 77;
        h.lastInstanceId = 100123;
        h.lastTileId = 10000042;
        h.runtimeModel = 2;
        h.width = 640;
        h.height = 480;
        h.infoFlags = 0x4011;
        // Bytes 0 and 15 mark both ends of the sixteen-byte identifier, so a copy that is too
        // short or shifted shows up.
        h.identifier[0] = 0xAB;
        h.identifier[15] = 0xCD;
        h.displayName = "Shown Name";
        h.featureMask = 0x4;
        h.steamAppId = 4242;
        h.roomOrder = {3, 1, 2};
        const std::vector<uint8_t> data = Game({}, h);
        ASSERT_TRUE(Load(data)) << "version " << int(c.version) << "\n" << debug.Text();

        const GameDataHeader& g = g_GameDataHeader;
        const std::string name = "version " + std::to_string(c.version);
        EXPECT_EQ(g.version, c.version) << name;
        EXPECT_EQ(g_GameDataVersion, c.version) << name;
        EXPECT_EQ(g.version15OrLater, c.version >= 15) << name;
        EXPECT_EQ(g.debugOff, 0) << name;
        EXPECT_EQ(g.configName, "Release") << name;
        EXPECT_EQ(g.gameId, 77) << name;
        EXPECT_EQ(Instance_GetLastId(), 100123) << name;
        EXPECT_EQ(Tile_GetLastId(), 10000042) << name;
        EXPECT_EQ(g.roomOrder, (std::vector<int32_t>{3, 1, 2})) << name;
        EXPECT_EQ(g.formatVariant, kFormatVariantGEN8) << name;
        // The 16 is made of 8 bytes for "FORM" and its size word and 8 for the chunk's tag and
        // size.
        EXPECT_EQ(g.pHeader, Runner_GameData() + 16) << name << ": the header sits after FORM and its chunk header";

        EXPECT_EQ(g.projectName, c.window ? "Courier" : "") << name;
        EXPECT_EQ(g_NewerRuntimeModel, c.window) << name;
        EXPECT_EQ(g.windowWidth, c.window ? 640 : 0) << name;
        EXPECT_EQ(g.windowHeight, c.window ? 480 : 0) << name;
        EXPECT_EQ(g.infoFlags, c.window ? 0x4011u : 0u) << name;
        EXPECT_EQ(g.identifier[0], c.window ? 0xAB : 0) << name;
        EXPECT_EQ(g.identifier[15], c.window ? 0xCD : 0) << name;
        EXPECT_EQ(g.displayName, c.display ? "Shown Name" : kDefaultDisplayName) << name;
        // Below version 12 the mask has every bit set, unlike the window size, the flags and the
        // Steam number, which fall back to 0.
        EXPECT_EQ(g.featureMask, c.mask ? 0x4u : ~uint64_t(0)) << name;
        EXPECT_EQ(g.steamAppId, c.steam ? 4242u : 0u) << name;
        Runner_FreeGameData();
    }
}

// The newer runtime model starts every load with one camera, the default;
// the older one makes none.
TEST_F(RunnerForm, TheNewerModelMakesADefaultCameraAtLoad)
{
    for (int32_t model : {1, 2}) {
        CCameraManager_Reset();
        g_DefaultCamera = -1;
        CCameraManager_CreateCamera();  // a camera of the last run
        FormGen8 h;
        h.runtimeModel = model;
        ASSERT_TRUE(Load(Game({}, h))) << debug.Text();
        if (model == 2) {
            // The count is 1 and not 2: the camera made before the load is gone, and the one that
            // remains is the default.
            EXPECT_EQ(CCameraManager_Count(), 1);
            EXPECT_NE(CCameraManager_GetCamera(g_DefaultCamera), nullptr);
        } else {
            EXPECT_EQ(g_DefaultCamera, -1);
        }
        Runner_FreeGameData();
    }
    CCameraManager_Reset();
    g_DefaultCamera = -1;
}

TEST_F(RunnerForm, InfoFlagsSetTheObjectModelAndSteamFlags)
{
    FormGen8 h;
    h.infoFlags = kInfoObjectModel | kInfoSteam;
    const std::vector<uint8_t> data = Game({}, h);
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_TRUE(g_ObjectModelFlag);
    EXPECT_TRUE(g_GameDataHeader.steam);
    EXPECT_FALSE(g_NewerRuntimeModel) << "this game's model word is 1";
    // The object model's built-in objects are made with the header.
    ASSERT_NE(g_pGlobalObject, nullptr);
    for (const char* name : {"fg", "global", "Object", "Math", "JSON"})
        EXPECT_TRUE(VVObjectBase_HasVar(g_pGlobalObject, name)) << name;
    EXPECT_NE(g_pJSObjectPrototype, nullptr);
    // The built-in objects are gone after these two calls, so the global pointer is cleared before
    // TearDown could follow it, and JS_NaNValue is set back to a plain 0.
    GC_FreeAllObjects();
    VVObjectBase_FreePool();
    g_pGlobalObject = nullptr;
    RValue_SetReal(&JS_NaNValue, 0);
}

TEST_F(RunnerForm, WithTheObjectModelOffNoBuiltInObjectIsMade)
{
    FormGen8 h;
    const std::vector<uint8_t> data = Game({}, h);
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_FALSE(g_ObjectModelFlag);
    // The global object exists with the flag off as well; what depends on the flag is the set of
    // built-in names on it and the object prototype.
    ASSERT_NE(g_pGlobalObject, nullptr);
    for (const char* name : {"fg", "global", "Object", "Math", "JSON"})
        EXPECT_FALSE(VVObjectBase_HasVar(g_pGlobalObject, name)) << name;
    EXPECT_EQ(g_pJSObjectPrototype, nullptr);
}

TEST_F(RunnerForm, OlderHeaderTagsGiveVariant700)
{
    struct Case {
        const char* tag;
        int32_t variant;
    } cases[] = {{"GEN8", 800}, {"GEN7", 700}, {"GENL", 700}};
    for (const Case& c : cases) {
        FormGen8 h;
        h.tag = c.tag;
        // A recognisable room order shows that the body is read alike under all three tags. The
        // variant alone would show no more than that the tag was recognised.
        h.roomOrder = {5};
        const std::vector<uint8_t> data = Game({}, h);
        ASSERT_TRUE(Load(data)) << c.tag << "\n" << debug.Text();
        EXPECT_EQ(g_GameDataHeader.formatVariant, c.variant) << c.tag;
        EXPECT_EQ(g_GameDataHeader.roomOrder, std::vector<int32_t>{5}) << c.tag << " is read like GEN8";
        Runner_FreeGameData();
    }
}

TEST_F(RunnerForm, InAWindowClearsTheFullScreenBitInBothPasses)
{
    FormGen8 h;
    h.infoFlags = kInfoFullScreen | kInfoKeepAspect;
    const std::vector<uint8_t> data = Game({}, h);
    // The steps of Load are spelt out here because the header is read twice, first by
    // GameData_ReadHeaders and again when LoadGameData dispatches the chunks. If the bit were
    // cleared in the first reading only, the second would bring it back from the data, and a check
    // after a whole Load could not tell which pass went wrong.
    s_record.gameData = data.data();
    s_record.gameDataSize = uint32_t(data.size());

    g_RunnerSwitches.inAWindow = true;
    ASSERT_TRUE(RunnerLoadGame());
    ASSERT_TRUE(GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize()));
    EXPECT_EQ(g_GameDataHeader.infoFlags, kInfoKeepAspect) << "pre-pass";
    ASSERT_TRUE(LoadGameData());
    EXPECT_EQ(g_GameDataHeader.infoFlags, kInfoKeepAspect) << "dispatch";

    // The same bytes without the switch keep both bits, which shows that the switch clears the bit
    // and that the data itself was not changed by the load before.
    g_RunnerSwitches.inAWindow = false;
    ASSERT_TRUE(Load(data));
    EXPECT_EQ(g_GameDataHeader.infoFlags, kInfoFullScreen | kInfoKeepAspect);
}

TEST_F(RunnerForm, ChunksAreDispatchedInFileOrderAndEmptyOnesOnlyTraced)
{
    // Registered in another order than the file's. The file gives ZBBB the value 1 and ZAAA the
    // value 2, so going by registration or by alphabet would record 2, 1, 3; the expected 1, 2, 3
    // comes from the file order. ZEMP has a reader too, and would add a fourth value if it were
    // called.
    Register("ZAAA", RecordFirstWord);
    Register("ZBBB", RecordFirstWord);
    Register("ZCCC", RecordFirstWord);
    Register("ZEMP", RecordFirstWord);
    const std::vector<uint8_t> data = Game([](FormWriter& form) {
        form.Chunk("ZBBB").u32(1);
        form.Chunk("ZEMP");
        form.Chunk("ZAAA").u32(2);
        form.Chunk("ZCCC").u32(3);
    });
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_EQ(s_seen, (std::vector<uint32_t>{1, 2, 3}));
    // The number at the end of the trace line is the size of the body: 0 for ZEMP and 4 for the
    // single 32-bit word of ZAAA. The empty chunk is thus traced although its reader does not run.
    EXPECT_TRUE(Contains(trace.Text(), "Process Chunk: ZEMP   0\n")) << trace.Text();
    EXPECT_TRUE(Contains(trace.Text(), "Process Chunk: ZAAA   4\n")) << trace.Text();
}

TEST_F(RunnerForm, TheExistingReadersAreWired)
{
    const std::vector<uint8_t> data = Game([](FormWriter& form) {
        // No reader is registered in this test, so what arrives got there through the readers the
        // runner brings along. Each chunk carries one small thing that can be asked for
        // afterwards; the script and the global initialisation both refer to code index 0, the one
        // entry of the CODE chunk.
        FormOptions options;
        options.constants = {{"VersionMajor", "3"}};
        form.AddOPTN(options);
        FormLanguages languages;
        languages.ids = {"greeting"};
        languages.languages = {{"English", "GB", {"Hello"}}};
        form.AddLANG(languages);
        form.AddSCPT({{"scr_launch", 0}});
        form.AddGLOB({0});
        FormCode code;
        code.blocks = {{0, 0, 0, 0}};
        code.entries = {{"fsl_Script_scr_launch", 0}};
        form.AddCODE(code);
    });
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_EQ(g_GameOptions.versionMajor, 3);
    ASSERT_EQ(Language_Tables().languages.size(), 1u);
    EXPECT_STREQ(Language_Tables().languages[0].texts[0], "Hello");
    ASSERT_EQ(Script_Count(), 1);
    EXPECT_STREQ(Script_GetName(0), "scr_launch");
    EXPECT_EQ(GlobalInit_Count(), 1);
    EXPECT_TRUE(Code_ChunkPresent());
}

TEST_F(RunnerForm, AssetsOfEveryLoadedKindAreFoundByName)
{
    const std::vector<uint8_t> data = Game([](FormWriter& form) {
        FormSprite ship, rock;
        ship.name = "spr_ship";
        rock.name = "spr_rock";
        form.AddSPRT({ship, rock});
        FormObject courier;
        courier.name = "obj_courier";
        form.AddOBJT({courier});
        FormRoom title, start;
        title.name = "rm_title";
        start.name = "rm_start";
        form.AddROOM({title, start});
    });
    ASSERT_TRUE(Load(data)) << debug.Text();

    struct Case {
        const char* name;
        double index;
    } cases[] = {{"spr_rock", 1}, {"obj_courier", 0}, {"rm_start", 1}, {"rm_lost", -1}};
    // The number found is the position within the asset's own kind: spr_rock is the second sprite
    // and gives 1, while obj_courier, the first object, gives 0. For rm_lost the lookup returns
    // false and the value still reads -1, so both the return value and the number tell that
    // nothing was found.
    for (const Case& c : cases) {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(Constant_FindByName(c.name, &result), c.index >= 0) << c.name;
        EXPECT_EQ(result.val, c.index) << c.name;
    }
}

// The collision-tree and exact-box bits of the game's options select the
// world's broad phase and its rounding.
TEST_F(RunnerForm, CollisionOptionsReachTheWorld)
{
    struct Case {
        const char* name;
        uint32_t bits;
        bool tree, rounding;
    } cases[] = {
        {"neither", 0, false, false},
        {"collision tree", 1u << 26, true, false},
        {"exact boxes", 1u << 27, false, true},
        {"both", 3u << 26, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = Game([&](FormWriter& form) {
            FormOptions options;
            // Or-ing keeps the flags that FormOptions sets by itself, so the cases differ in bits
            // 26 and 27 alone; 3u << 26 sets both. The order of the cases matters too: the tree is
            // on after "collision tree" and has to be off again after "exact boxes", so a flag
            // that is merely never cleared would be noticed.
            options.flags |= c.bits;
            form.AddOPTN(options);
        });
        ASSERT_TRUE(Load(data)) << debug.Text();
        EXPECT_EQ(g_CollisionTreeInUse, c.tree) << c.name;
        EXPECT_EQ(g_CollisionRounding, c.rounding) << c.name;
        Runner_FreeGameData();
    }
}

TEST_F(RunnerForm, OptionsOfAnUnknownLayoutAreIgnoredWhole)
{
    const std::vector<uint8_t> data = Game([](FormWriter& form) {
        FormOptions options;
        options.layoutVersion = 3;
        options.constants = {{"VersionMajor", "3"}};
        form.AddOPTN(options);
    });
    // Taken just before the load, so the check does not depend on which number the default is. A
    // reader that went on past the unknown layout would take the constant and make it 3, as
    // TheExistingReadersAreWired shows for a known one.
    const int32_t defaultMajor = g_GameOptions.versionMajor;
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_EQ(g_GameOptions.versionMajor, defaultMajor) << "the defaults stay";
}

TEST_F(RunnerForm, UnknownChunkFailsTheLoadButTheWalkGoesOn)
{
    Register("ZNUL", nullptr);  // known, without a reader
    FormWriter form;
    form.AddGEN8(FormGen8{});
    form.Chunk("ZNUL").u32(0);
    FormChunk& odd = form.Chunk("\x01\x7f\xe9Q");
    odd.u32(9);
    const size_t unprintable = odd.Index();
    form.Chunk("QQQQ").u32(9);
    form.AddSCPT({{"scr_after", 0}});
    const std::vector<uint8_t> data = form.Finish();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(data));
    const std::string said = testing::internal::GetCapturedStderr();
    // The data holds two unknown chunks. QQQQ is the second, so finding it on the debug console
    // shows that the walk did not stop at the first, while the refusal on the error stream,
    // checked below, names the first one.
    const std::string expected =
        "unknown Chunk QQQQ:" + std::to_string(int32_t(GameData_Tag("QQQQ"))) + "\n";
    EXPECT_TRUE(Contains(debug.Text(), expected)) << debug.Text();
    EXPECT_FALSE(Contains(debug.Text(), "unknown Chunk ZNUL")) << debug.Text();
    EXPECT_TRUE(Contains(trace.Text(), "Chunk ZNUL has no reader")) << trace.Text();
    EXPECT_EQ(Script_Count(), 1) << "chunks after the unknown one are still read";
    // The refusal names the first unknown chunk: its tag's bytes, which its
    // letters cannot show, and where it stands.
    EXPECT_TRUE(Contains(said, "): chunk ???Q (tag bytes 01 7F E9 51) at " +
                                   std::to_string(form.ChunkStart(unprintable)) +
                                   ", a chunk this runner does not know\n"))
        << said;
}

// A game file of a few hundred thousand chunks is read in time linear in
// them, whatever their tags. A repeat check that compared each chunk with
// every earlier kind held such a file for minutes, past this test's timeout
// (no clock is read here). Empty chunks are passed over, the first chunk with
// a body the runner does not know refuses the game, and a repeat after them
// all is still found.
TEST_F(RunnerForm, ManyChunksAreReadInTimeLinearInThem)
{
    // Three counting bytes reach 16,777,215, so this many chunks all have different tags and the
    // repeat check has to keep every one of them in mind.
    constexpr uint32_t kChunks = 300000;
    // The game, then the chunks: tags of three counting bytes and 'Q', and
    // the first tag again at the end when asked.
    auto game = [](uint32_t bodySize, bool repeat, size_t& first, size_t& last) {
        std::vector<uint8_t> data = Game();
        auto chunk = [&](uint32_t i) {
            last = data.size();
            // The low byte of the number comes first: chunk 300, which is 0x12C, gets the tag
            // bytes 2C 01 00 51. The three bytes of the size word that are not listed are zero, so
            // bodySize has to stay below 256. The resize further down fills the body with zeros.
            const uint8_t head[8] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 'Q', uint8_t(bodySize)};
            data.insert(data.end(), head, head + 8);
            data.resize(data.size() + bodySize);
        };
        first = data.size();
        for (uint32_t i = 0; i < kChunks; ++i) chunk(i);
        if (repeat) chunk(0);
        // Game() wrote the size word for the header alone. It counts what follows the first 8
        // bytes, so it has to be set again once all the chunks have been appended; otherwise the
        // FORM check would refuse the data before any chunk was looked at.
        const uint32_t formSize = uint32_t(data.size() - 8);
        std::memcpy(data.data() + 4, &formSize, 4);
        return data;
    };
    struct Case {
        const char* name;
        uint32_t bodySize;
        bool repeat;
        bool loads;
    } cases[] = {
        {"empty chunks", 0, false, true},
        {"chunks the runner does not know", 4, false, false},
        {"empty chunks, the first given again", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or text left by an earlier case could satisfy a check of a later
        // one.
        debug.console.text.clear();
        trace.console.text.clear();
        size_t first = 0, last = 0;
        const std::vector<uint8_t> data = game(c.bodySize, c.repeat, first, last);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(data), c.loads);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.bodySize > 0) {
            EXPECT_TRUE(Contains(said, "chunk ???Q (tag bytes 00 00 00 51) at " + std::to_string(first) + ", "))
                << said;
        }
        // Every call of chunk overwrites last, so in the end it holds the start of the repeated
        // chunk. The message gives the place of the second occurrence, not that of the first.
        if (c.repeat) {
            EXPECT_TRUE(
                Contains(debug.Text(), "chunk ???Q at " + std::to_string(last) + ": the data gives this chunk twice"))
                << debug.Text().substr(0, 2000);
        }
        Runner_FreeGameData();
    }
}

TEST_F(RunnerForm, DataThatDoesNotHoldTogetherIsRefused)
{
    FormWriter form;
    form.AddGEN8(FormGen8{});
    const size_t strings = form.AddSTRG().Index();
    const std::vector<uint8_t> good = form.Finish();
    // The 8 steps over the tag and the size word, so gen8 and strg are the places where the bodies
    // begin.
    const size_t gen8 = form.ChunkStart(0) + 8;
    const size_t strg = form.ChunkStart(strings) + 8;

    // Each case spoils one place in a fresh copy. The right size word is the length less 8, so
    // writing the whole length is 8 too many. Cutting at strg - 4 leaves 4 of the 8 bytes of the
    // STRG header, while cutting 2 bytes off the end leaves the header whole and the body short.
    // The word at strg + 4 follows the count and is the first string's offset; 2 bytes before the
    // end, there is no room for even a length word.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"not FORM", [](auto& d) { Form_Patch32(d, 0, GameData_Tag("FROM")); },
         "game data: the data does not begin with \"FORM\""},
        {"size word", [](auto& d) { Form_Patch32(d, 4, uint32_t(d.size())); },
         "game data: the FORM size word says"},
        {"chunk past the end", [](auto& d) { Form_Cut(d, d.size() - 2, true); },
         "game data: chunk STRG of"},
        {"chunk header past the end", [&](auto& d) { Form_Cut(d, strg - 4, true); },
         "game data: a chunk header runs past the end"},
        {"text offset", [&](auto& d) { Form_Patch32(d, gen8 + 8, uint32_t(d.size()) + 16); },
         "GEN8: configuration name offset"},
        {"room count", [&](auto& d) { Form_Patch32(d, gen8 + GameData_RoomOrderOffset(16), 1000); },
         "GEN8: 1000 rooms in the room order do not fit the chunk"},
        {"string record", [&](auto& d) { Form_Patch32(d, strg + 4, uint32_t(d.size()) - 2); },
         "STRG: string 0 record"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = good;
        c.spoil(data);
        debug.console.text.clear();
        // The header pass alone has to find every one of these, so data that is damaged in this
        // way is refused before LoadGameData would be reached.
        EXPECT_FALSE(GameData_ReadHeaders(data.data(), data.size())) << c.name;
        EXPECT_TRUE(Contains(debug.Text(), c.message)) << c.name << ": " << debug.Text();
    }

    // The dispatch refuses a broken container before any chunk is read.
    Register("ZAAA", RecordFirstWord);
    std::vector<uint8_t> data = Game([](FormWriter& f) { f.Chunk("ZAAA").u32(1); });
    // One byte less leaves ZAAA with 3 of its 4 body bytes. The walk could have reached the chunk,
    // so an empty s_seen shows that the container is checked first.
    Form_Cut(data, data.size() - 1, true);
    EXPECT_FALSE(GameData_ProcessChunks(data.data(), data.size()));
    EXPECT_TRUE(s_seen.empty());
}

TEST_F(RunnerForm, TheMagicWordIsTakenInEitherByteOrder)
{
    FormWriter form;
    form.AddGEN8(FormGen8{});
    form.AddSTRG();
    std::vector<uint8_t> data = form.Finish();
    // Just the first tag is turned round; the size word and the chunk tags stay as they were
    // written. The reversed word is thus another spelling of the magic and does not announce a
    // file with all its numbers swapped.
    Form_Patch32(data, 0, GameData_Tag("MROF"));
    EXPECT_TRUE(GameData_ReadHeaders(data.data(), data.size())) << debug.Text();
    EXPECT_TRUE(GameData_ProcessChunks(data.data(), data.size())) << debug.Text();
}

TEST_F(RunnerForm, HeaderShorterThanItsVersionIsRefused)
{
    FormWriter form;
    FormChunk& header = form.Chunk("GEN8");
    // The second byte is the version. With thirty words behind the two bytes the body has 2 + 30 *
    // 4 = 122 bytes, 10 fewer than the 132 that version 16 needs.
    header.u8(0);
    header.u8(16);
    for (int i = 0; i < 30; ++i) header.u32(0);
    const std::vector<uint8_t> shortHeader = form.Finish();
    EXPECT_FALSE(GameData_ReadHeaders(shortHeader.data(), shortHeader.size()));
    EXPECT_TRUE(Contains(debug.Text(), "GEN8: a version 16 header needs 132 bytes, the chunk has 122"))
        << debug.Text();
}

TEST_F(RunnerForm, StringTableByIndex)
{
    FormWriter form;
    form.AddGEN8(FormGen8{});
    // The reference puts "courier" into the string table, so there is an entry whose index and
    // offset the writer can tell.
    form.Chunk("ZSTR").StringRef("courier");
    form.AddSTRG();
    const std::vector<uint8_t> data = form.Finish();
    ASSERT_TRUE(GameData_ReadHeaders(data.data(), data.size())) << debug.Text();
    const uint32_t index = form.StringIndex("courier");
    ASSERT_LT(int32_t(index), GameData_StringCount());
    // StringOffset gives the place of the characters, and the length word in front of them takes 4
    // bytes.
    EXPECT_EQ(GameData_StringRecord(int32_t(index)), form.StringOffset("courier") - 4)
        << "the record starts at its length word";
    // Indices run from 0 to the count less one. Outside that range the answer is 0, which cannot
    // be mistaken for a record because the data begins with the FORM tag there.
    EXPECT_EQ(GameData_StringRecord(GameData_StringCount()), 0u);
    EXPECT_EQ(GameData_StringRecord(-1), 0u);
}

// A compiled game's tables: slots score 0, speed 1, zone 2; two instance
// variables and three globals; one builtin variable.
LinkNameEntry s_score{"score", 0}, s_speed{"speed", 1}, s_zone{"zone", 2};
LinkNameEntry s_builtinVar{"test_builtin_var", -1};
// The null pointer ends the list; the record gives no count for it. The first three entries carry
// their slot numbers, and the fourth has -1 because it is to be found by name among the builtin
// variables.
LinkNameEntry* s_variableNames[] = {&s_score, &s_speed, &s_zone, &s_builtinVar, nullptr};
LinkNameEntry s_known{"debug_get_callstack", 0};
LinkNameEntry* s_builtinNames[] = {&s_known, nullptr};
// A builtin name nothing provides, beside a known one.
LinkNameEntry s_missing{"runner_form_missing", 0};
LinkNameEntry* s_namesWithAMissingOne[] = {&s_known, &s_missing, nullptr};

// The link record names the variables and, among its builtins, s_missing.
void NameAMissingFunction()
{
    // The entry is a global and a load writes into it. Set to 0 here, it can hold the -1 that the
    // tests expect only if their own load put it there.
    s_missing.id = 0;
    s_record.globalCount = 3;
    s_record.instanceCount = 2;
    s_record.variableNames = s_variableNames;
    s_record.builtinNames = s_namesWithAMissingOne;
}

TEST_F(RunnerForm, LinkRecordGivesTheVariableTablesAndIsResolvedAfterTheChunks)
{
    s_record.globalCount = 3;
    s_record.instanceCount = 2;
    s_record.variableNames = s_variableNames;
    s_record.builtinNames = s_builtinNames;
    const std::vector<uint8_t> data = Game();
    ASSERT_TRUE(Load(data)) << debug.Text();

    EXPECT_STREQ(g_InstanceVariableNames.Get(1), "speed");
    EXPECT_EQ(g_InstanceVariableNames.Get(2), nullptr) << "only the instance count is registered";
    EXPECT_STREQ(g_GlobalVariableNames.Get(2), "zone");
    ASSERT_NE(g_pGlobalObject, nullptr);
    EXPECT_EQ(g_pGlobalObject->m_slotCount, 3);

    // The load rewrites the ids inside the entries themselves. A slot is moved up by
    // kVariableSlotBase, so zone's 2 becomes kVariableSlotBase + 2, and a builtin variable or
    // function receives the index that a lookup by name returns.
    EXPECT_EQ(s_score.id, kVariableSlotBase + 0);
    EXPECT_EQ(s_zone.id, kVariableSlotBase + 2);
    EXPECT_EQ(s_builtinVar.id, Variable_BuiltInFind("test_builtin_var"));
    EXPECT_GE(s_builtinVar.id, 0);
    int id = -1;
    ASSERT_TRUE(Function_Find("debug_get_callstack", &id));
    EXPECT_EQ(s_known.id, id);
    EXPECT_EQ(Code_LinkRecord()->variableNames, s_variableNames);
}

// A name the compiled code needs and nothing provides stops the embedded game,
// and is named.
TEST_F(RunnerForm, AFunctionNameNothingProvidesStopsTheLoadAndIsNamed)
{
    NameAMissingFunction();
    const std::vector<uint8_t> data = Game();
    EXPECT_FALSE(Load(data));
    EXPECT_TRUE(Contains(debug.Text(), "function runner_form_missing is not known")) << debug.Text();
    EXPECT_EQ(s_missing.id, -1);
}

// Another game file (a test scene, a benchmark) need not carry the compiled
// game's extensions: it loads, the missing name reported all the same.
TEST_F(RunnerForm, AGameFileLoadsWithoutTheCompiledGamesFunctions)
{
    TempFolder folder("runner_form_names");
    // This switch is the one difference that matters to the test above: the record and the missing
    // name are the same, but the game comes from a file. The data handed to Load still goes into
    // the record and gives way to the file.
    g_RunnerSwitches.gameFile = folder.Write("scene.fgd", Game());
    NameAMissingFunction();
    const std::vector<uint8_t> data = Game();
    EXPECT_TRUE(Load(data));
    EXPECT_TRUE(Contains(debug.Text(), "function runner_form_missing is not known")) << debug.Text();
    EXPECT_EQ(s_missing.id, -1);
}

TEST_F(RunnerForm, AVariableNameNothingKnowsStopsTheLoadAndIsNamed)
{
    // The -1 asks for a lookup by name, which nothing registered in SetUp can answer. The other
    // three entries have slots, so the refusal can come from this one alone, and its id stays at
    // -1.
    LinkNameEntry unknown{"test_unknown_var", -1};
    LinkNameEntry* names[] = {&s_score, &s_speed, &s_zone, &unknown, nullptr};
    s_record.globalCount = 3;
    s_record.instanceCount = 2;
    s_record.variableNames = names;
    const std::vector<uint8_t> data = Game();
    EXPECT_FALSE(Load(data));
    EXPECT_TRUE(Contains(debug.Text(), "variable test_unknown_var is not known")) << debug.Text();
    EXPECT_EQ(unknown.id, -1);
}

// A compiled game's code table: a script, then one entry of every other
// kind: an object's event, an instance's creation code, a room's creation
// code and a global initialisation.
RValue* fsl_Script_scr_form(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return result;
}
void fsl_Object_obj_form_Create_0(CInstance*, CInstance*) {}
void fsl_RoomCC_rm_form_2_Create(CInstance*, CInstance*) {}
void fsl_Room_rm_form_Create(CInstance*, CInstance*) {}
void fsl_Glob_form(CInstance*, CInstance*) {}
// The positions in this table are the code indices used by the cases below: 0 script, 1 object
// event, 2 instance creation, 3 room creation, 4 global initialisation. The object event gives no
// kind because that is the default. The script is set through its own member, as its signature has
// a result and arguments that the others lack.
LinkCodeEntry s_formCode[] = {
    {"fsl_Script_scr_form", {.script = fsl_Script_scr_form}, nullptr, LinkCodeKind::Script},
    {"fsl_Object_obj_form_Create_0", {fsl_Object_obj_form_Create_0}},
    {"fsl_RoomCC_rm_form_2_Create", {fsl_RoomCC_rm_form_2_Create}, nullptr, LinkCodeKind::InstanceCreation},
    {"fsl_Room_rm_form_Create", {fsl_Room_rm_form_Create}, nullptr, LinkCodeKind::RoomCreation},
    {"fsl_Glob_form", {fsl_Glob_form}, nullptr, LinkCodeKind::GlobalInit},
};

// What a game file binds to the code table (a script, its object's create
// event, its room's creation code by default) and the CODE entries it
// carries (none: no CODE chunk).
struct FormBindings : GameBindings {
    // Indices into s_formCode. The remaining bindings keep what GameBindings gives them, so a case
    // changes just the one it is about.
    FormBindings()
    {
        script = 0;
        create = 1;
        room = 3;
    }
    std::vector<std::string> code;
};

// The CODE entries of a game made for that table.
const std::vector<std::string> kFormCodeNames = {"fsl_Script_scr_form", "fsl_Object_obj_form_Create_0",
                                                 "fsl_RoomCC_rm_form_2_Create", "fsl_Room_rm_form_Create",
                                                 "fsl_Glob_form"};

std::vector<uint8_t> BindingGame(const FormBindings& b)
{
    return Game([&](FormWriter& form) {
        Form_AddBindings(form, b, "form");
        // Without the chunk there are no entry names to compare with the code table, but the
        // bindings are still checked against it; most of the refused cases below run this way.
        if (b.code.empty()) return;
        FormCode code;
        // All entries share one block of four zero bytes. The tests compare names and indices and
        // run none of this code, so the block's content plays no part.
        code.blocks = {{0, 0, 0, 0}};
        for (const std::string& name : b.code) code.entries.push_back({name, 0});
        form.AddCODE(code);
    });
}

// The compiled code was made for its own game data. A game whose CODE entries
// differ from the code table, or that binds a code index past it or of
// another kind (each binding runs its code on its own `self`: an object
// event, a time line's moment and instance code on an instance, room creation
// code and global initialisation on the global object, a script with
// arguments), is refused at load, before any of its code can run, and the
// output console says why.
TEST_F(RunnerForm, AGameWhoseCodeDoesNotMatchTheCompiledCodeIsRefused)
{
    // The messages speak of the kind of code that is wanted, not of the place that binds it: a
    // time line's moment is reported as an object event, and pre-create code as instance creation
    // code. The table has 5 entries, so indices 0 to 4 exist and 5 is the first one past the end.
    struct Case {
        const char* name;
        void (*change)(FormBindings&);
        const char* says;  // null: the game loads
    } cases[] = {
        {"matching bindings, no CODE chunk", [](FormBindings&) {}, nullptr},
        {"matching CODE entries, every binding of its own kind",
         [](FormBindings& b) {
             b.instance = 2;
             b.preCreate = 2;
             b.moment = 1;
             b.glob = {4};
             b.code = kFormCodeNames;
         },
         nullptr},
        {"a CODE entry fewer",
         [](FormBindings& b) { b.code = {kFormCodeNames.begin(), kFormCodeNames.end() - 1}; },
         "it has 4 code entries, the executable 5"},
        {"a CODE entry's name",
         [](FormBindings& b) {
             b.code = kFormCodeNames;
             b.code[1] = "fsl_Object_obj_other_Create_0";
         },
         "code entry 1 is fsl_Object_obj_other_Create_0, the executable's fsl_Object_obj_form_Create_0"},
        {"an object event on a script", [](FormBindings& b) { b.create = 0; },
         "an object event is bound to code index 0, the script fsl_Script_scr_form"},
        {"an object event on instance creation code", [](FormBindings& b) { b.create = 2; },
         "an object event is bound to code index 2, the instance creation code fsl_RoomCC_rm_form_2_Create"},
        {"a time line's moment on room creation code", [](FormBindings& b) { b.moment = 3; },
         "an object event is bound to code index 3, the room creation code fsl_Room_rm_form_Create"},
        {"room creation code on an object event", [](FormBindings& b) { b.room = 1; },
         "room creation code is bound to code index 1, the object event fsl_Object_obj_form_Create_0"},
        {"room creation code on instance creation code", [](FormBindings& b) { b.room = 2; },
         "room creation code is bound to code index 2, the instance creation code"},
        {"room creation code on a script", [](FormBindings& b) { b.room = 0; },
         "room creation code is bound to code index 0, the script"},
        {"instance creation code on an object event", [](FormBindings& b) { b.instance = 1; },
         "instance creation code is bound to code index 1, the object event"},
        {"pre-create code on room creation code", [](FormBindings& b) { b.preCreate = 3; },
         "instance creation code is bound to code index 3, the room creation code"},
        {"instance creation code on a script", [](FormBindings& b) { b.instance = 0; },
         "instance creation code is bound to code index 0, the script"},
        {"global initialisation on an object event", [](FormBindings& b) { b.glob = {1}; },
         "global initialisation is bound to code index 1, the object event fsl_Object_obj_form_Create_0"},
        {"global initialisation on a script", [](FormBindings& b) { b.glob = {0}; },
         "global initialisation is bound to code index 0, the script"},
        {"a script on an object event", [](FormBindings& b) { b.script = 1; },
         "a script is bound to code index 1, the object event fsl_Object_obj_form_Create_0"},
        {"a script on global initialisation", [](FormBindings& b) { b.script = 4; },
         "a script is bound to code index 4, the global initialisation fsl_Glob_form"},
        {"an object event past the table", [](FormBindings& b) { b.create = 5; },
         "an object event is bound to code index 5, past the executable's 5"},
        {"a script past the table", [](FormBindings& b) { b.script = 7; },
         "a script is bound to code index 7, past the executable's 5"},
    };
    ScopedConsoleCapture output(g_pOutputConsole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because Load leaves a pointer to the case's data in the record
        // and that vector ends with the loop's body.
        s_record = GameLinkRecord{};
        s_record.codeCount = int32_t(std::size(s_formCode));
        s_record.codeTable = s_formCode;
        Runner_SetLinkRecordInit(FillRecord);
        output.console.text.clear();
        FormBindings bindings;
        c.change(bindings);
        const std::vector<uint8_t> data = BindingGame(bindings);
        if (c.says == nullptr) {
            EXPECT_TRUE(Load(data)) << output.Text() << debug.Text();
            // A game that fits its executable prints nothing at all here, so a warning beside a
            // successful load fails the case as well.
            EXPECT_EQ(output.Text(), "");
        } else {
            EXPECT_FALSE(Load(data));
            EXPECT_TRUE(Contains(output.Text(), "The game data does not belong to this executable: "))
                << output.Text();
            EXPECT_TRUE(Contains(output.Text(), c.says)) << output.Text();
        }
        Test_FreeLoadedGame();
    }
}

// -1 binds no code; an index below it is no entry of any table, and a
// binding to it would silently run nothing. The load stops, and the debug
// console names the binding.
TEST_F(RunnerForm, ACodeIndexBelowMinusOneIsRefusedNamingItsBinding)
{
    // What -1 means depends on the binding. An object event, a time line's moment and a room may
    // go without code and give -1 for that, while an entry in the script list or in the global
    // initialisation list exists for its code alone, so -1 is refused there like any lower number.
    // The global list holds unsigned words: uint32_t(-2) is stored as 0xFFFFFFFE and reported as
    // -2.
    struct Case {
        const char* name;
        void (*change)(FormBindings&);
        std::vector<const char*> says;  // empty: the game loads
    } cases[] = {
        {"-1 everywhere but the script",
         [](FormBindings& b) {
             b.create = b.room = -1;
             b.moment = -1;
         },
         {}},
        {"an object event", [](FormBindings& b) { b.create = -2; },
         {"OBJT: object 0 (entry at ", "obj_form: type 0 subtype 0: code index -2 is no code entry"}},
        {"instance creation code", [](FormBindings& b) { b.instance = -66; },
         {"ROOM: room 0 rm_form (entry at ", "instance 100001: creation code index -66 is no code entry"}},
        {"instance pre-create code", [](FormBindings& b) { b.preCreate = -886; },
         {"room 0 rm_form", "instance 100001: pre-create code index -886 is no code entry"}},
        {"a time line's moment", [](FormBindings& b) { b.moment = INT32_MIN; },
         {"TMLN: entry 0 tl_form (at ", "moment at step 0: code index -2147483648 is no code entry"}},
        {"room creation code", [](FormBindings& b) { b.room = -5; },
         {"ROOM: room 0 rm_form (entry at ", "): creation code index -5 is no code entry"}},
        {"a script", [](FormBindings& b) { b.script = -3; },
         {"SCPT: script 0 scr_form (entry at ", "code index -3 is no code entry"}},
        {"a script of -1, which is no code either", [](FormBindings& b) { b.script = -1; },
         {"script 0 scr_form", "code index -1 is no code entry"}},
        {"global initialisation", [](FormBindings& b) { b.glob = {uint32_t(-2)}; },
         {"GLOB: entry 0: code index -2 is no code entry"}},
        {"global initialisation of -1, which is no code either", [](FormBindings& b) { b.glob = {uint32_t(-1)}; },
         {"GLOB: entry 0: code index -1 is no code entry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_record = GameLinkRecord{};
        s_record.codeCount = int32_t(std::size(s_formCode));
        s_record.codeTable = s_formCode;
        Runner_SetLinkRecordInit(FillRecord);
        debug.console.text.clear();
        FormBindings bindings;
        c.change(bindings);
        const std::vector<uint8_t> data = BindingGame(bindings);
        // An empty list stands for a game that loads, and the loop after it then has nothing to
        // check. Otherwise every part has to occur in the text: where the binding stands, and
        // which index it gave.
        EXPECT_EQ(Load(data), c.says.empty()) << debug.Text();
        for (const char* part : c.says) EXPECT_TRUE(Contains(debug.Text(), part)) << debug.Text();
        Test_FreeLoadedGame();
    }
}

// Each chunk once: a reader handed its chunk again would read over what it
// made the first time (a header with the object model on built its built-in
// objects anew), so a game file that repeats one is refused before any chunk
// is read. The three header tags are one chunk.
TEST_F(RunnerForm, AChunkTheFileGivesTwiceIsRefused)
{
    // Game() has already written a GEN8 header, so a single further header is the repeat, while
    // the other cases add both chunks themselves. An empty chunk counts too, although its reader
    // would not be called for it. The tag and place in the message are those of the second chunk.
    struct Case {
        const char* name;
        void (*more)(FormWriter&);
        const char* says;
    } cases[] = {
        {"the header", [](FormWriter& form) { form.AddGEN8({}); }, "chunk GEN8 at "},
        {"the header under another tag",
         [](FormWriter& form) {
             // No tag occurs twice in this file. It is refused because the check treats this tag
             // and GEN8 as the same chunk.
             FormGen8 other;
             other.tag = "GENL";
             form.AddGEN8(other);
         },
         "chunk GENL at "},
        {"the objects", [](FormWriter& form) { form.AddOBJT({}); form.AddOBJT({}); }, "chunk OBJT at "},
        {"an empty chunk", [](FormWriter& form) { form.AddRaw("DAFL", {}); form.AddRaw("DAFL", {}); },
         "chunk DAFL at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.console.text.clear();
        EXPECT_FALSE(Load(Game(c.more)));
        EXPECT_TRUE(Contains(debug.Text(), c.says)) << debug.Text();
        EXPECT_TRUE(Contains(debug.Text(), ": the data gives this chunk twice")) << debug.Text();
        Runner_FreeGameData();
    }
}

// A game read again, as the game-file reader's fuzzing does, keeps the
// built-in objects its header made: the second read makes no new set.
TEST_F(RunnerForm, ReadingAGameAgainBuildsNoSecondSetOfBuiltInObjects)
{
    FormGen8 h;
    h.infoFlags = kInfoObjectModel;
    const std::vector<uint8_t> data = Game({}, h);
    ASSERT_TRUE(Load(data)) << debug.Text();
    // The size of the object table is the measure: a second set of built-in objects would raise
    // it. Freeing the game data leaves the objects in place, so the second load meets the ones
    // that the first made.
    const int32_t objects = g_ObjectTable.count;
    Runner_FreeGameData();
    ASSERT_TRUE(Load(data)) << debug.Text();
    EXPECT_EQ(g_ObjectTable.count, objects);
    for (const char* name : {"fg", "global", "Object", "Math", "JSON"})
        EXPECT_TRUE(VVObjectBase_HasVar(g_pGlobalObject, name)) << name;
    GC_FreeAllObjects();
    VVObjectBase_FreePool();
    g_pGlobalObject = nullptr;
    RValue_SetReal(&JS_NaNValue, 0);
}

TEST_F(RunnerForm, LoadWorksOnAFreshPrivateCopy)
{
    Register("ZFIX", PatchFirstByte);
    FormWriter form;
    form.AddGEN8(FormGen8{});
    form.Chunk("ZFIX").u32(0x11);
    const std::vector<uint8_t> embedded = form.Finish();
    // GEN8 is chunk 0 and ZFIX chunk 1; the 8 steps over its tag and size word to the byte that
    // the reader changes.
    const size_t fix = form.ChunkStart(1) + 8;
    // A second copy taken before the load, so that any write into the embedded bytes shows up in
    // the comparison.
    const std::vector<uint8_t> pristine = embedded;

    ASSERT_TRUE(Load(embedded)) << debug.Text();
    EXPECT_NE(Runner_GameData(), embedded.data());
    EXPECT_EQ(GameData_Base(), Runner_GameData());
    EXPECT_EQ(GameData_Size(), embedded.size());
    EXPECT_EQ(Runner_GameData()[fix], 0xEE) << "the fix-up landed in the copy";
    EXPECT_EQ(embedded, pristine) << "the embedded image is untouched";

    // A restart reads clean data again.
    ASSERT_TRUE(RunnerLoadGame());
    // Only the data was fetched again and no chunk was dispatched, so the byte is the 0x11 of a
    // fresh copy. Had the old copy been kept, it would still be 0xEE.
    EXPECT_EQ(Runner_GameData()[fix], 0x11);
    Runner_FreeGameData();
    EXPECT_EQ(GameData_Base(), nullptr);
}

TEST_F(RunnerForm, GameFileReplacesTheEmbeddedDataAndBringsItsNeighbours)
{
    TempFolder folder("runner_form");
    FormGen8 fileHeader;
    fileHeader.gameId = 5;
    // The two games differ in their id, 5 in the file and 9 in the embedded data, so the id in the
    // header tells which one was loaded.
    const std::string game = folder.Write("game.fgd", Game({}, fileHeader));
    folder.Write("options.ini", "[DEFAULT]\nTrace=1\n");
    FormWriter debugForm;
    debugForm.AddDBGI({{5, 6}});
    debugForm.AddDebugSCPT({"x = 1;"});
    debugForm.AddINST({{1, 2, 3, 4}, {5}});
    // Found through the game file's own name: the same folder and base name, with another
    // extension.
    folder.Write("game.vvdebug", debugForm.Finish());

    FormGen8 embeddedHeader;
    embeddedHeader.gameId = 9;
    const std::vector<uint8_t> embedded = Game({}, embeddedHeader);
    // Parses a line with nothing but the program's name, so that parameter 1, checked below, can
    // come only from the game file that is loaded.
    Run_ParseCommandLine("orbit-courier");
    g_RunnerSwitches.gameFile = game;
    ASSERT_TRUE(Load(embedded)) << debug.Text();
    EXPECT_EQ(g_GameDataHeader.gameId, 5) << "the file wins over the embedded data";
    EXPECT_EQ(Runner_GameFilePath(), game);
    EXPECT_STREQ(Run_GetParameter(1), game.c_str());

    ASSERT_NE(Runner_IniFile(), nullptr);
    EXPECT_TRUE(g_RunnerSwitches.scriptTrace) << "options.ini was read";

    ASSERT_TRUE(DebugInfo_Present());
    EXPECT_STREQ(DebugInfo_GetSource(0), "x = 1;");
    EXPECT_EQ(DebugInfo_GetSource(1), nullptr);
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(DebugInfo_GetLineTable(0, &words, &count));
    ASSERT_EQ(count, 2u);
    // words points at bytes, and the table's entries are 32-bit words with the low byte first.
    // Byte 4 is therefore the start of the second entry, the 6 of {5, 6}.
    EXPECT_EQ(words[4], 6);
    EXPECT_FALSE(DebugInfo_GetLineTable(1, &words, &count));
    EXPECT_EQ(DebugInfo_InstanceCount(), 2);
    EXPECT_NE(DebugInfo_InstanceRecord(1), 0u);
    EXPECT_EQ(DebugInfo_InstanceRecord(2), 0u);
}

TEST_F(RunnerForm, TheEmbeddedGamesOptionsComeWithItAndNotWithAGameFile)
{
    const std::string carried = "[Windows]\nCreateTexturesOnDemand=1\nSleepMargin=1\n";
    s_record.gameOptions = carried.data();
    // The text is handed over as a pointer and a size, and the record owns neither, so carried has
    // to outlive the loads in this test.
    s_record.gameOptionsSize = uint32_t(carried.size());
    // The sleep margin is not among the things TearDown puts back, so the test keeps the old value
    // and restores it at the end.
    const int32_t savedMargin = Timing_GetSleepMargin();
    const std::vector<uint8_t> embedded = Game();

    // The test program's folder has no options.ini: the carried ones are all.
    Timing_SetSleepMargin(10);
    ASSERT_TRUE(Load(embedded)) << debug.Text();
    EXPECT_TRUE(g_RunnerSwitches.createTexturesOnDemand);
    EXPECT_EQ(Timing_GetSleepMargin(), 1);
    ASSERT_NE(Runner_IniFile(), nullptr);

    // Another game's file runs with its own options.ini only, as before.
    g_RunnerSwitches = RunnerSwitches{};
    // Back at 10, so that a margin of 1 after the load would show that the embedded options were
    // read. They are still in the record; the game file is what keeps them out.
    Timing_SetSleepMargin(10);
    TempFolder folder("runner_form");
    g_RunnerSwitches.gameFile = folder.Write("game.fgd", Game());
    folder.Write("options.ini", "[Windows]\nVertexBufferMethod=2\n");
    ASSERT_TRUE(Load(embedded)) << debug.Text();
    EXPECT_FALSE(g_RunnerSwitches.createTexturesOnDemand);
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    EXPECT_EQ(g_RunnerSwitches.vertexBufferMethod, kVertexBufferNone) << "its own file was read";
    Timing_SetSleepMargin(savedMargin);
}

TEST_F(RunnerForm, DebugInformationThatDoesNotHoldTogetherIsIgnored)
{
    FormWriter debugForm;
    debugForm.AddDBGI({{5, 6}});
    std::vector<uint8_t> info = debugForm.Finish();
    // A good load comes first, so the first bad one also shows that a failed load drops the
    // information that was there before.
    EXPECT_TRUE(DebugInfo_Load(info.data(), info.size()));
    EXPECT_TRUE(DebugInfo_Present());

    // The FORM header and the chunk header take 16 bytes together. The word at 16 is thus the
    // count of line tables, and the one at 20 is the offset of the first.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"size word", [](auto& d) { Form_Patch32(d, 4, 0); }},
        {"count", [](auto& d) { Form_Patch32(d, 16, 1000); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = info;
        c.spoil(bad);
        EXPECT_FALSE(DebugInfo_Load(bad.data(), bad.size())) << c.name;
        EXPECT_FALSE(DebugInfo_Present()) << c.name;
        EXPECT_EQ(DebugInfo_GetSource(0), nullptr) << c.name;
    }

    // A line-table offset out of the file is no line table.
    Form_Patch32(info, 20, uint32_t(info.size()) - 2);
    // The load still succeeds, because the offset is looked at when the line table is asked for.
    // Two bytes before the end there is no room for even one word, so the answer is false and
    // neither result pointer is written.
    ASSERT_TRUE(DebugInfo_Load(info.data(), info.size()));
    EXPECT_FALSE(DebugInfo_GetLineTable(0, nullptr, nullptr));
}

TEST_F(RunnerForm, MissingGameIsReported)
{
    ScopedConsoleCapture output(g_pOutputConsole);
    g_RunnerSwitches.gameFile = "/nonexistent/runner_form/game.fgd";
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_EQ(output.Text(), "FAILED to load File /nonexistent/runner_form/game.fgd\n");
    // A file that was named on the command line and cannot be read is reported twice, on the
    // output console and in a box, and the dialog is not offered.
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "Unable to find game!!: /nonexistent/runner_form/game.fgd");

    g_RunnerSwitches.gameFile.clear();
    EXPECT_FALSE(RunnerLoadGame()) << "nothing embedded, no file, the dialog cancelled";
    EXPECT_EQ(Runner_GameData(), nullptr);
    EXPECT_EQ(s_boxes.size(), 1u) << "the player who cancelled gets no second box";
    EXPECT_TRUE(Contains(debug.Text(), "Unable to find game!!: \n")) << debug.Text();

    // With no dialog to show, the box is all the player sees.
    Dialog_SetFileDialogRunner([](const std::vector<std::string>&, std::string&, int&) { return false; });
    EXPECT_FALSE(RunnerLoadGame());
    // One more box than before: the runner stays silent for a player who cancelled, but not when
    // no dialog could be shown.
    ASSERT_EQ(s_boxes.size(), 2u);
    EXPECT_EQ(s_boxes.back(), "Unable to find game!!: ");
    Dialog_SetFileDialogRunner(AnswerDialog);

    // The player picks a game instead.
    TempFolder folder("runner_form");
    s_picked = folder.Write("picked.fgd", Game());
    ASSERT_TRUE(RunnerLoadGame());
    // The dialog's answer ended in a newline, so the equal path shows that the runner took it off
    // before opening the file.
    EXPECT_EQ(Runner_GameFilePath(), s_picked);
    EXPECT_NE(Runner_GameData(), nullptr);
}

TEST_F(RunnerForm, PreparationRunsItsStepsInOrderAndStopsAtTheFirstFailure)
{
    const std::vector<uint8_t> data = Game();
    ASSERT_TRUE(Load(data)) << debug.Text();
    // The load wrote to the trace as well. Emptied here, the text can be compared as a whole,
    // which fixes the order of the steps and also catches an extra one.
    trace.console.text.clear();
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(trace.Text(),
              "Extension_Prepare() \nCode_Constant_Prepare() \nScript_Prepare() \n"
              "TimeLine_Prepare() \nObject_Prepare() \nPreparing 0 objects:\n"
              "Room_Prepare() \nSound_Prepare() \n"
              "InitGraphics() \nFinished PrepareGame() \n");

    trace.console.text.clear();
    // This constant makes the step of the constants fail. It is the second step, so the third,
    // Script_Prepare, must be missing from the trace. TearDown clears the constant, as it would
    // make later preparations fail too.
    Constant_KeepOptionConstant("9lives", "1");
    EXPECT_FALSE(PrepareGame());
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(s_boxes.back(), "Failed to define the constants.");
    EXPECT_FALSE(Contains(trace.Text(), "Script_Prepare")) << trace.Text();
}

TEST_F(RunnerForm, ProgramRefusesRoomlessAndDamagedData)
{
    TempFolder folder("runner_form");
    const std::string good = folder.Write("good.fgd", Game());
    std::vector<uint8_t> damaged = Game();
    Form_Cut(damaged, damaged.size() - 3, true);
    const std::string bad = folder.Write("bad.fgd", damaged);

    // The first file loads without complaint, having a header and nothing else, and is refused for
    // want of a room. The second lost its last 3 bytes, so its last chunk runs past the end. The
    // third is a path that was never written.
    struct Case {
        std::string file;
        int exitCode;
        const char* says;
    } cases[] = {
        {good, 1, "The game has no room to start in."},
        {bad, 1, "runs past the end of the data"},
        {folder.Join("none.fgd"), 1, "Unable to find game!!"},
    };
    ScopedConsoleCapture output(g_pOutputConsole);
    const bool wasHeadless = g_Headless;
    for (const Case& c : cases) {
        // argv needs writable characters, so the words are kept in strings that live as long as
        // the call. The null at the end is not counted in the 4.
        std::string program = "orbit-courier", headless = "-headless", gameSwitch = "-game";
        char* argv[] = {program.data(), headless.data(), gameSwitch.data(), const_cast<char*>(c.file.c_str()),
                        nullptr};
        debug.console.text.clear();
        EXPECT_EQ(Run_Main(4, argv), c.exitCode) << c.file;
        EXPECT_TRUE(Contains(debug.Text(), c.says)) << c.file << ": " << debug.Text();
        // A run can leave its global object behind. It is taken out of the object table before it
        // is deleted, or the table would keep a pointer to freed memory into the next run.
        if (g_pGlobalObject != nullptr) {
            ObjectTable_Remove(g_pGlobalObject);
            delete g_pGlobalObject;
            g_pGlobalObject = nullptr;
        }
    }
    // The -headless switch set this for the whole process, so the earlier value is put back for
    // the tests that follow.
    g_Headless = wasHeadless;
    EXPECT_EQ(GameData_Base(), nullptr) << "the program frees the data before it ends";
}

} // namespace
