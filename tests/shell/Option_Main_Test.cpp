/*
 * Builds small game containers in memory and checks what the option, language and start-up
 * settings code makes of them. A writer lays out one chunk, the fixture hands its body to the
 * loader as a reader, and the test compares global state such as g_GameOptions, g_RunnerSwitches,
 * the sleep margin and the language tables. As that state is process-wide, table-driven tests put
 * it back to a known start before each case. Settings meet in a set order: command line first,
 * then options.ini, then the options chunk. The last test drives a grid builtin with runtime
 * checks off and on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "data/Ds_Tables.h"
#include "data/Function_Data_Structures.h"
#include "data/IniFile.h"
#include "foundation/ByteReader.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "platform/Platform_Process.h"
#include "shell/Language_Manager.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/TempFolder.h"

namespace {

// A finished container and the body of its first chunk, read as the chunk
// dispatch hands it over: a window over the whole data.
struct Fixture {
    // Owns the bytes that readers and loaded language tables point into, so the fixture has to
    // stay alive as long as either is used.
    std::vector<uint8_t> data;
    // Offset in data of the first byte after the chunk's eight-byte header.
    size_t body = 0;
    // Body length as the reader will see it. Tests lower it to cut a chunk short while the bytes
    // themselves stay in place.
    uint32_t size = 0;

    ByteReader Body(const char* what) const
    {
        return ByteReader(data.data(), data.size(), what).Window(body, size, what);
    }
    // The offset counts from the start of the body, not of the container: Patch(60, n) overwrites
    // the word 60 bytes after the chunk header. The chunk's length stays as it was.
    void Patch(size_t bodyOffset, uint32_t value) { Form_Patch32(data, body + bodyOffset, value); }
};

// Expects the chunk under test to be the first one in the form. The body length is the last word
// of the chunk header, so it is read back from four bytes before the body.
Fixture Finish(FormWriter& form)
{
    Fixture f;
    f.data = form.Finish();
    f.body = form.ChunkStart(0) + 8;
    ByteReader r(f.data.data(), f.data.size(), "test");
    // The read inside the expectation is what fills f.size, so it can't be dropped as a mere
    // check.
    EXPECT_TRUE(r.seek(f.body - 4) && r.u32(f.size));
    return f;
}

Fixture OptionsChunk(const FormOptions& options)
{
    FormWriter form;
    form.AddOPTN(options);
    return Finish(form);
}

// The flag options and their bit in the flag-word layout.
struct FlagCase {
    int bit;
    // A pointer to member lets one loop read any flag as options.*member, so a new flag needs only
    // a new row in the table.
    bool GameOptions::*member;
    const char* name;
};
// Bit 19 has no row, so the loops over this table neither set it alone nor look at it.
const FlagCase kFlags[] = {
    {0, &GameOptions::fullScreen, "full screen"},
    {1, &GameOptions::flagBit1, "bit 1"},
    {2, &GameOptions::newAudioSystem, "new audio"},
    {3, &GameOptions::flagBit3, "bit 3"},
    {4, &GameOptions::showCursor, "show cursor"},
    {5, &GameOptions::flagBit5, "bit 5"},
    {6, &GameOptions::flagBit6, "bit 6"},
    {7, &GameOptions::setDisplayMode, "display mode"},
    {8, &GameOptions::flagBit8, "bit 8"},
    {9, &GameOptions::altEnterTogglesFullScreen, "alt+enter"},
    {10, &GameOptions::flagBit10, "bit 10"},
    {11, &GameOptions::flagBit11, "bit 11"},
    {12, &GameOptions::flagBit12, "bit 12"},
    {13, &GameOptions::flagBit13, "bit 13"},
    {14, &GameOptions::flagBit14, "bit 14"},
    {15, &GameOptions::freezeOnLostFocus, "freeze"},
    {16, &GameOptions::flagBit16, "bit 16"},
    {17, &GameOptions::flagBit17, "bit 17"},
    {18, &GameOptions::flagBit18, "bit 18"},
    {20, &GameOptions::flagBit20, "bit 20"},
    {21, &GameOptions::allErrorsFatal, "all errors fatal"},
    {22, &GameOptions::flagBit22, "bit 22"},
    {23, &GameOptions::flagBit23, "bit 23"},
    {24, &GameOptions::flagBit24, "bit 24"},
    {25, &GameOptions::flagBit25, "bit 25"},
    {26, &GameOptions::collisionTree, "collision tree"},
    {27, &GameOptions::exactBoundingBoxes, "exact bboxes"},
};

class Options : public testing::Test {
protected:
    // Sets the baseline that the expected values rely on: data version 16 is high enough for bit
    // 23 to be honoured, and with the newer model off the collision options follow their own bits.
    void SetUp() override
    {
        m_savedMargin = Timing_GetSleepMargin();
        m_savedVersion = g_GameDataVersion;
        g_NewerRuntimeModel = false;
        g_GameDataVersion = 16;
        g_RunnerSwitches = RunnerSwitches{};
        Option_SetDefaults();
        Constant_Free();
    }
    // googletest runs this even after a failed ASSERT in the test body, so a test that stops
    // halfway still hands clean globals to the next one. Only the sleep margin and data version
    // return to saved values; the rest go to fixed ones.
    void TearDown() override
    {
        Option_SetDefaults();
        Constant_Free();
        g_RunnerSwitches = RunnerSwitches{};
        // Drops the draw colour callback that OptionConstants installs, so loads in later tests
        // don't reach it.
        g_OptionServices = OptionServices{};
        g_NewerRuntimeModel = false;
        g_GameDataVersion = m_savedVersion;
        g_CodeExecutionFlag = true;
        Timing_SetSleepMargin(m_savedMargin);
        Platform_SetMessageBoxHook(nullptr);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it captures during
    // both. Text piles up over a whole test, which is why looping tests clear it for each case.
    ScopedConsoleCapture m_debug{g_pDebugConsole};

private:
    int32_t m_savedMargin = 0;
    int m_savedVersion = 0;
};

// Loads a chunk with other values first. Without that, the test would also pass if
// Option_SetDefaults did nothing, because SetUp has already applied the defaults.
TEST_F(Options, DefaultsOfEveryOption)
{
    // 0x0FFFFFFF sets bits 0 to 27, which covers each flag in kFlags.
    const FormOptions everythingOn{
        .flags = 0x0FFFFFFF, .integer16 = 1, .windowColour = 2, .constants = {{"MaxShips", "4"}}};
    ASSERT_TRUE(Option_Load(OptionsChunk(everythingOn).Body("OPTN")));
    Option_SetDefaults();

    const GameOptions& o = g_GameOptions;
    for (const FlagCase& c : kFlags) {
        const bool on =
            c.bit == 4 || c.bit == 9 || (c.bit >= 10 && c.bit <= 14) || c.bit == 16 || c.bit == 18;
        EXPECT_EQ(o.*c.member, on) << c.name;
    }
    EXPECT_EQ(o.valueAt16, 100u);
    EXPECT_EQ(o.windowColour, 0xFFFFFFu);
    EXPECT_EQ(o.colourDepthCode + o.resolutionCode + o.frequencyCode, 0u);
    EXPECT_EQ(o.valueAt36 + o.valueAt40, 0u);
    EXPECT_EQ(o.valueAt56, 255u);
    EXPECT_FALSE(g_AllErrorsFatal);
    // The kept option constants are gone.
    EXPECT_TRUE(Code_Constant_Prepare());
    EXPECT_EQ(Constant_Lookup("MaxShips"), nullptr);
}

// Sets one flag at a time and reads them all back, so a bit that lands in the wrong member fails
// as well as one that is lost. It also shows that loading clears flags: the cursor is on by
// default, yet must be off when only bit 0 is set.
TEST_F(Options, EachFlagComesFromItsPlaceInBothLayouts)
{
    for (bool flagWord : {true, false}) {
        for (const FlagCase& c : kFlags) {
            Option_SetDefaults();
            FormOptions options;
            options.flagWordLayout = flagWord;
            options.flags = 1u << c.bit;
            ASSERT_TRUE(Option_Load(OptionsChunk(options).Body("OPTN"))) << c.name;
            // The per-option layout has no bits 24 to 27.
            const bool expected = flagWord || c.bit < 24;
            for (const FlagCase& other : kFlags)
                EXPECT_EQ(g_GameOptions.*other.member, other.bit == c.bit && expected)
                    << (flagWord ? "flag word, " : "per option, ") << c.name << " set, "
                    << other.name << " read";
            // Bit 21 is mirrored in a separate global, which has to follow the option in both
            // layouts.
            EXPECT_EQ(g_AllErrorsFatal, c.bit == 21) << c.name;
        }
    }
}

// Most integers are 1000 plus their offset in the flag-word layout, so a failure names the word
// that was read instead: 1040 turning up in valueAt36 would mean the word at byte 40 was taken.
TEST_F(Options, ValuesComeFromTheirOffsetsInBothLayouts)
{
    for (bool flagWord : {true, false}) {
        Option_SetDefaults();
        FormOptions options;
        options.flagWordLayout = flagWord;
        options.integer16 = 1016;
        options.windowColour = 0x123456;
        options.colourDepth = 2;
        options.resolution = 5;
        options.frequency = 3;
        options.integer36 = 1036;
        options.integer40 = 1040;
        options.dataOffset = 1052;
        options.flag56 = 7;
        Fixture f = OptionsChunk(options);
        // Words that neither layout reads.
        for (size_t unread :
             flagWord ? std::vector<size_t>{12, 44, 48} : std::vector<size_t>{96, 100, 120})
            f.Patch(unread, 0xFFFFFFFF);
        if (!flagWord) f.Patch(4, 9); // any non-zero value sets a flag
        ASSERT_TRUE(Option_Load(f.Body("OPTN")));

        const GameOptions& o = g_GameOptions;
        const char* layout = flagWord ? "flag word" : "per option";
        EXPECT_EQ(o.valueAt16, 1016u) << layout;
        EXPECT_EQ(o.windowColour, 0x123456u) << layout;
        EXPECT_EQ(o.colourDepthCode, 2u) << layout;
        EXPECT_EQ(o.resolutionCode, 5u) << layout;
        EXPECT_EQ(o.frequencyCode, 3u) << layout;
        EXPECT_EQ(o.valueAt36, 1036u) << layout;
        EXPECT_EQ(o.valueAt40, 1040u) << layout;
        EXPECT_EQ(o.dataOffsetAt52, 1052u) << layout;
        EXPECT_EQ(o.valueAt56, 7u) << layout;
        // The test never sets options.flags, so these come from the flags a FormOptions starts
        // with. The defaults alone would not do, since new audio is off there.
        EXPECT_TRUE(o.newAudioSystem && o.showCursor && o.altEnterTogglesFullScreen) << layout;
        // Byte 4 holds this flag only in the per-option layout, where the patch above wrote 9. In
        // the other layout nothing was patched there, so it stays off.
        EXPECT_EQ(o.flagBit1, !flagWord) << layout;
        EXPECT_FALSE(o.fullScreen || o.flagBit5) << layout;
    }
}

// Each case stores the same two flags, bits 0 and 23, so differences in the result come from the
// runner's state. Running in a window overrides a stored full screen flag, and the newer model
// turns on both collision options although bits 26 and 27 are clear.
TEST_F(Options, RunnerStateShapesTheOptions)
{
    struct Case {
        bool flagWord;
        int dataVersion;
        bool newerModel;
        bool inAWindow;
        bool fullScreen, collisionTree, bit23;
    } cases[] = {
        {true, 16, false, false, true, false, true},
        {true, 4, false, false, true, false, false}, // bit 23 from version 5
        {true, 16, false, true, false, false, true},
        {true, 16, true, false, true, true, true},
        {false, 16, true, true, false, true, true},
        {false, 4, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        g_GameDataVersion = c.dataVersion;
        g_NewerRuntimeModel = c.newerModel;
        g_RunnerSwitches.inAWindow = c.inAWindow;
        Option_SetDefaults();
        FormOptions options;
        options.flagWordLayout = c.flagWord;
        options.flags = 1u << 0 | 1u << 23;
        ASSERT_TRUE(Option_Load(OptionsChunk(options).Body("OPTN")));
        const std::string name = std::string(c.flagWord ? "flag word" : "per option") +
                                 " version " + std::to_string(c.dataVersion) +
                                 (c.newerModel ? " newer model" : "") +
                                 (c.inAWindow ? " -inawindow" : "");
        EXPECT_EQ(g_GameOptions.fullScreen, c.fullScreen) << name;
        EXPECT_EQ(g_GameOptions.collisionTree, c.collisionTree) << name;
        EXPECT_EQ(g_GameOptions.exactBoundingBoxes, c.collisionTree) << name;
        EXPECT_EQ(g_GameOptions.flagBit23, c.bit23) << name;
    }
}

// A failed load must change nothing, even when the fault sits near the end of the chunk. The
// spoiled options therefore carry values that would show if applied early: two flags, a colour, a
// sleep margin and a constant.
TEST_F(Options, BadChunksLeaveTheDefaultsWhole)
{
    FormOptions spoiled;
    spoiled.flags = 1u << 21 | 1u << 0;
    spoiled.windowColour = 0x10;
    spoiled.constants = {{"MaxShips", "4"}, {"@@SleepMargin", "3"}};
    const int32_t margin = Timing_GetSleepMargin();

    // In the flag-word layout the constant count is at byte 60 and the first name offset at 64.
    // The per-option layout has the count at 140 and the first constant's value offset at 148, so
    // a body cut to 140 bytes ends just before the count.
    struct Case {
        const char* name;
        bool flagWord;
        uint32_t layoutVersion;
        void (*spoil)(Fixture& f);
        const char* message;
    } cases[] = {
        {"layout version 3", true, 3, [](Fixture&) {}, "unknown layout version 3"},
        {"layout version 0", true, 0, [](Fixture&) {}, "unknown layout version 0"},
        {"constant count", true, 2, [](Fixture& f) { f.Patch(60, 1000000); },
         "1000000 option constants do not fit"},
        {"name offset", true, 2, [](Fixture& f) { f.Patch(64, 0x7FFFFFF0); },
         "option constant 0: name offset"},
        {"value offset", false, 2, [](Fixture& f) { f.Patch(148, uint32_t(f.data.size())); },
         "option constant 0: value offset"},
        {"short flag word body", true, 2, [](Fixture& f) { f.size = 40; },
         "option value at byte 40"},
        {"short per-option body", false, 2, [](Fixture& f) { f.size = 100; }, "option at byte 108"},
        {"no constant count", false, 2, [](Fixture& f) { f.size = 140; },
         "no option constant count"},
        {"empty body", true, 2, [](Fixture& f) { f.size = 0; }, "no layout word"},
    };
    for (const Case& c : cases) {
        Option_SetDefaults();
        // Otherwise a message left by an earlier case could satisfy the search below.
        m_debug.console.text.clear();
        spoiled.flagWordLayout = c.flagWord;
        spoiled.layoutVersion = c.layoutVersion;
        Fixture f = OptionsChunk(spoiled);
        // Has to come before Body, which fixes the window from the size at that moment.
        c.spoil(f);
        EXPECT_FALSE(Option_Load(f.Body("OPTN"))) << c.name;
        EXPECT_NE(m_debug.Text().find(c.message), std::string::npos)
            << c.name << ": " << m_debug.Text();
        // The name given to the reader must appear in the message, so the log tells which chunk
        // was bad.
        EXPECT_NE(m_debug.Text().find("OPTN"), std::string::npos) << c.name;
        EXPECT_FALSE(g_GameOptions.fullScreen || g_AllErrorsFatal) << c.name;
        EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu) << c.name;
        EXPECT_EQ(Timing_GetSleepMargin(), margin) << c.name;
        EXPECT_TRUE(Code_Constant_Prepare()) << c.name;
        EXPECT_EQ(Constant_Lookup("MaxShips"), nullptr) << c.name;
    }
}

// Lives outside the test because the callback lambda captures nothing. It is therefore cleared
// before use.
std::vector<uint32_t> s_drawColours;

TEST_F(Options, OptionConstants)
{
    g_OptionServices.setDrawColour = [](uint32_t colour) { s_drawColours.push_back(colour); };
    s_drawColours.clear();
    // The number base follows the prefix: "0x00FF00" is hexadecimal, "010" is octal and gives 8,
    // and "255" is decimal. Text that is no number gives 0 instead of failing the load.
    struct Case {
        const char* drawColour;
        uint32_t expected;
    } colours[] = {{"0x00FF00", 0xFF00}, {"010", 8}, {"255", 255}, {"green", 0}};
    for (const Case& c : colours) {
        Option_SetDefaults();
        Constant_Free();
        FormOptions options;
        // Spreads the cases over both layouts: only the odd value 255 goes through the per-option
        // one.
        options.flagWordLayout = c.expected % 2 == 0;
        options.constants = {
            {"Speed", "1"},        {"@@SleepMargin", "5"}, {"@@DrawColour", c.drawColour},
            {"VersionMajor", "3"}, {"VersionMinor", "14"}, {"Speed", "2"}};
        ASSERT_TRUE(Option_Load(OptionsChunk(options).Body("OPTN"))) << c.drawColour;
        EXPECT_EQ(Timing_GetSleepMargin(), 5) << c.drawColour;
        EXPECT_EQ(g_GameOptions.drawColour, c.expected) << c.drawColour;
        ASSERT_FALSE(s_drawColours.empty());
        EXPECT_EQ(s_drawColours.back(), c.expected) << c.drawColour;
        EXPECT_EQ(g_GameOptions.versionMajor, 3);
        EXPECT_EQ(g_GameOptions.versionMinor, 14);
        // The rest are kept in order: the later "Speed" is the one found. The
        // two consumed names would not be valid constants.
        ASSERT_TRUE(Code_Constant_Prepare()) << c.drawColour;
        RValue* speed = Constant_Lookup("Speed");
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->val, 2.0);
        // The version constants are copied into the options and also stay visible as constants,
        // unlike the names starting with "@@".
        ASSERT_NE(Constant_Lookup("VersionMinor"), nullptr);
        EXPECT_EQ(Constant_Lookup("VersionMinor")->val, 14.0);
    }
    // Four loads, four calls: the callback runs once for each load.
    EXPECT_EQ(s_drawColours.size(), 4u);
}

// The chunk's constant beats the command line, which beats the ini file, which beats the starting
// 10. With "-sleepmargin 2", an ini value of 7 and a constant of 5 the margin is 5; without the
// constant it is 2. A negative ini value becomes 0, and a key in the wrong section is ignored.
TEST_F(Options, SleepMarginPrecedence)
{
    struct Case {
        const char* commandLine;
        const char* ini;
        const char* optnMargin; // null: no "@@SleepMargin"
        int32_t expected;
    } cases[] = {
        {"orbit", "[Windows]\nSleepMargin=7\n", nullptr, 7},
        {"orbit -sleepmargin 2", "[Windows]\nSleepMargin=7\n", nullptr, 2},
        {"orbit -sleepmargin 2", "[Windows]\nSleepMargin=7\n", "5", 5},
        {"orbit", "[Windows]\nSleepMargin=7\n", "0", 0},
        {"orbit", "[Windows]\nSleepMargin=0\n", nullptr, 0},
        {"orbit", "[Windows]\nSleepMargin=-4\n", nullptr, 0},
        {"orbit", "[Windows]\n", nullptr, 10},
        {"orbit", "[DEFAULT]\nSleepMargin=7\n", nullptr, 10},
        {"orbit -sleepmargin 2", nullptr, nullptr, 2}, // no options.ini
    };
    for (const Case& c : cases) {
        // Clears what the previous case's command line left behind, so each case starts without
        // switches.
        g_RunnerSwitches = RunnerSwitches{};
        Timing_SetSleepMargin(10);
        Run_ParseCommandLine(c.commandLine);
        if (c.ini != nullptr) {
            IniFile ini;
            ini.OpenFromString(c.ini);
            Options_ReadIni(ini);
        }
        // Must leave the sleep margin alone: the first case expects the ini's 7 to survive this
        // call.
        Option_SetDefaults();
        FormOptions options;
        if (c.optnMargin != nullptr) options.constants = {{"@@SleepMargin", c.optnMargin}};
        ASSERT_TRUE(Option_Load(OptionsChunk(options).Body("OPTN")));
        EXPECT_EQ(Timing_GetSleepMargin(), c.expected)
            << c.commandLine << " / " << (c.ini ? c.ini : "no ini") << " / "
            << (c.optnMargin ? c.optnMargin : "no constant");
    }
}

// A command line switch wins over its ini key, even when the key asks for the opposite. Method 1
// means multiple buffers and 2 none, while an unknown 7 falls back to single. Section names are
// case-sensitive, so "[windows]" has no effect.
TEST_F(Options, WindowsSectionAndItsSwitches)
{
    struct Case {
        const char* commandLine;
        const char* ini;
        int32_t method;
        bool manualVSync;
        bool texturesOnDemand;
    } cases[] = {
        {"orbit", "[Windows]\nVertexBufferMethod=2\n", kVertexBufferNone, false, false},
        {"orbit -multivb", "[Windows]\nVertexBufferMethod=2\n", kVertexBufferMultiple, false,
         false},
        {"orbit -novb", "[Windows]\nVertexBufferMethod=0\n", kVertexBufferNone, false, false},
        {"orbit", "[Windows]\nVertexBufferMethod=1\n", kVertexBufferMultiple, false, false},
        {"orbit", "[Windows]\nVertexBufferMethod=7\n", kVertexBufferSingle, false, false},
        {"orbit", "[Windows]\nAlternateSyncMethod=1\n", kVertexBufferSingle, true, false},
        {"orbit -manualvsync", "[Windows]\nAlternateSyncMethod=0\n", kVertexBufferSingle, true,
         false},
        {"orbit", "[Windows]\nCreateTexturesOnDemand=1\n", kVertexBufferSingle, false, true},
        {"orbit", "[windows]\nCreateTexturesOnDemand=1\nVertexBufferMethod=2\n",
         kVertexBufferSingle, false, false},
    };
    for (const Case& c : cases) {
        g_RunnerSwitches = RunnerSwitches{};
        Run_ParseCommandLine(c.commandLine);
        IniFile ini;
        ini.OpenFromString(c.ini);
        Options_ReadIni(ini);
        const std::string name = std::string(c.commandLine) + " / " + c.ini;
        EXPECT_EQ(g_RunnerSwitches.vertexBufferMethod, c.method) << name;
        EXPECT_EQ(g_RunnerSwitches.manualVSync, c.manualVSync) << name;
        EXPECT_EQ(g_RunnerSwitches.createTexturesOnDemand, c.texturesOnDemand) << name;
    }
}

// The options the embedded game carries, with an options.ini beside the
// executable over them key by key, as the runner reads them at start-up.
TEST_F(Options, AFileBesideOverridesTheCarriedOptionsKeyByKey)
{
    // Both values differ from the starting state, textures off and margin 10, so each case shows
    // whether a carried key survived. A file with only SleepMargin=4 gives margin 4 while textures
    // on demand stays on.
    const char* carried = "[Windows]\nCreateTexturesOnDemand=1\nSleepMargin=1\n";
    struct Case {
        const char* commandLine;
        const char* carried; // the embedded game's; empty for a game file
        const char* file;    // null: no options.ini beside
        bool texturesOnDemand;
        int32_t margin;
        int32_t method;
    } cases[] = {
        {"orbit", carried, nullptr, true, 1, kVertexBufferSingle},
        {"orbit", carried, "[Windows]\nCreateTexturesOnDemand=0\n", false, 1, kVertexBufferSingle},
        {"orbit", carried, "[Windows]\nSleepMargin=4\n", true, 4, kVertexBufferSingle},
        {"orbit", carried, "[Windows]\nVertexBufferMethod=2\n", true, 1, kVertexBufferNone},
        {"orbit", carried, "[DEFAULT]\nTrace=1\n", true, 1, kVertexBufferSingle},
        {"orbit", carried, "", true, 1, kVertexBufferSingle},
        // The command line's switches are over both.
        {"orbit -sleepmargin 3", carried, nullptr, true, 3, kVertexBufferSingle},
        {"orbit -sleepmargin 3 -novb", carried, "[Windows]\nSleepMargin=4\nVertexBufferMethod=1\n", true, 3,
         kVertexBufferNone},
        // A game file carries nothing: only its own options.ini counts.
        {"orbit", "", "[Windows]\nVertexBufferMethod=2\n", false, 10, kVertexBufferNone},
        {"orbit", "", "[Windows]\nCreateTexturesOnDemand=1\n", true, 10, kVertexBufferSingle},
    };
    TempFolder folder("carried_options");
    for (const Case& c : cases) {
        g_RunnerSwitches = RunnerSwitches{};
        Timing_SetSleepMargin(10);
        Run_ParseCommandLine(c.commandLine);
        // The folder may still hold an earlier case's options.ini, so it is the empty path that
        // stands for having no file. An empty file is a separate case, and it leaves the carried
        // options as they were.
        const std::string path = c.file != nullptr ? folder.Write("options.ini", c.file) : std::string();
        const std::unique_ptr<IniFile> options = Options_Gather(c.carried, path);
        const std::string name = std::string(c.commandLine) + " / carried \"" + c.carried + "\" / " +
                                 (c.file != nullptr ? c.file : "no file");
        // Has to stop the test here, since the pointer is dereferenced next and is null when there
        // are no options at all.
        ASSERT_NE(options, nullptr) << name;
        Options_ReadIni(*options);
        EXPECT_EQ(g_RunnerSwitches.createTexturesOnDemand, c.texturesOnDemand) << name;
        EXPECT_EQ(Timing_GetSleepMargin(), c.margin) << name;
        EXPECT_EQ(g_RunnerSwitches.vertexBufferMethod, c.method) << name;
    }
    EXPECT_EQ(Options_Gather("", ""), nullptr) << "nothing carried and no file: no options at all";
}

// "True" and non-zero numbers count as on; "False", "yes" and a missing orientation key count as
// off.
TEST_F(Options, DefaultSection)
{
    IniFile ini;
    ini.OpenFromString(
        "[DEFAULT]\nOrientLandscape=True\nOrientLandscapeFlipped=False\nOrientPortrait=2\n"
        "Trace=1\nDebug=1\n");
    Options_ReadIni(ini);
    // A reference to the global, so the later reads and the command line show through it without
    // being fetched again.
    const RunnerSwitches& s = g_RunnerSwitches;
    EXPECT_TRUE(s.orientations[0]);
    EXPECT_FALSE(s.orientations[1]);
    EXPECT_TRUE(s.orientations[2]);
    EXPECT_FALSE(s.orientations[3]);
    EXPECT_TRUE(s.scriptTrace);
    EXPECT_TRUE(s.debug);
    EXPECT_EQ(g_DebugOverlayFlags, 2);

    // "Debug=0" clears the command line's debug flag; a missing key leaves it.
    IniFile off;
    off.OpenFromString("[DEFAULT]\nDebug=0\nOrientLandscape=yes\n");
    Options_ReadIni(off);
    EXPECT_FALSE(s.debug);
    EXPECT_FALSE(s.orientations[0]);
    Run_ParseCommandLine("orbit -debug");
    IniFile none;
    none.OpenFromString("[DEFAULT]\nTrace=0\n");
    Options_ReadIni(none);
    EXPECT_TRUE(s.debug);
    // Unlike Debug=0, Trace=0 doesn't switch off a trace that is already on.
    EXPECT_TRUE(s.scriptTrace);
}

// The LANG chunk.
Fixture LanguageChunk(const FormLanguages& languages)
{
    FormWriter form;
    form.AddLANG(languages);
    return Finish(form);
}

TEST_F(Options, LanguageTables)
{
    // Deutsch has one text for two ids. The table still gets a slot for the second, holding null,
    // so code that reads texts must be ready for that.
    FormLanguages languages;
    languages.ids = {"greeting", "farewell"};
    languages.languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo"}}};
    // The tables point into the data, which must outlive them.
    const Fixture f = LanguageChunk(languages);
    ASSERT_TRUE(Language_Load(f.Body("LANG")));
    const LanguageTables& t = Language_Tables();
    ASSERT_EQ(t.stringIds.size(), 2u);
    EXPECT_STREQ(t.stringIds[1], "farewell");
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_STREQ(t.languages[1].name, "Deutsch");
    EXPECT_STREQ(t.languages[1].region, "DE");
    EXPECT_STREQ(t.languages[0].texts[1], "Bye");
    EXPECT_STREQ(t.languages[1].texts[0], "Hallo");
    EXPECT_EQ(t.languages[1].texts[1], nullptr);
    EXPECT_EQ(t.currentLanguage, 0);
}

// Counts are signed, and one below 1 is valid: the load succeeds silently with both tables empty,
// even if only one count was low. Bad data also ends with empty tables and language -1, but fails
// and logs a message.
TEST_F(Options, LanguageCountsBelowOneAndBadData)
{
    FormLanguages two;
    two.ids = {"a", "b"};
    two.languages = {{"English", "GB", {"A", "B"}}, {"Deutsch", "DE", {"A", "B"}}};
    // With two ids and two languages, the counts are at bytes 4 and 8 and the id offsets at 12 and
    // 16. Each language then takes four words: name, region and two texts. The first starts at 20,
    // so its region is at 24; the second starts at 36, so its first text is at 44.
    struct Case {
        const char* name;
        void (*spoil)(Fixture& f);
        bool ok;
    } cases[] = {
        {"no languages", [](Fixture& f) { f.Patch(4, 0); }, true},
        {"no string ids", [](Fixture& f) { f.Patch(8, 0); }, true},
        {"negative languages", [](Fixture& f) { f.Patch(4, uint32_t(-1)); }, true},
        {"negative ids", [](Fixture& f) { f.Patch(8, 0x80000000u); }, true},
        {"too many languages", [](Fixture& f) { f.Patch(4, 3); }, false},
        {"too many ids", [](Fixture& f) { f.Patch(8, 0x7FFFFFFF); }, false},
        {"id offset", [](Fixture& f) { f.Patch(12, uint32_t(f.data.size())); }, false},
        {"region offset", [](Fixture& f) { f.Patch(24, 0xFFFFFFFF); }, false},
        {"text offset", [](Fixture& f) { f.Patch(44, uint32_t(f.data.size()) + 9); }, false},
        {"no counts", [](Fixture& f) { f.size = 8; }, false},
    };
    const Fixture whole = LanguageChunk(two);
    for (const Case& c : cases) {
        // Fills the tables first, so that finding them empty afterwards proves the spoiled load
        // cleared them.
        ASSERT_TRUE(Language_Load(whole.Body("LANG")));
        // Spoils a copy, because the tables just loaded point into whole and the next case needs
        // it intact.
        Fixture f = whole;
        c.spoil(f);
        m_debug.console.text.clear();
        EXPECT_EQ(Language_Load(f.Body("LANG")), c.ok) << c.name;
        // Ties the log to the result: a good load writes nothing, and a failed one must say why.
        EXPECT_EQ(m_debug.Text().empty(), c.ok) << c.name << ": " << m_debug.Text();
        EXPECT_TRUE(Language_Tables().stringIds.empty()) << c.name;
        EXPECT_TRUE(Language_Tables().languages.empty()) << c.name;
        EXPECT_EQ(Language_Tables().currentLanguage, -1) << c.name;
    }
}

} // namespace

// The checks switch behind fsl_release_mode puts the quiet grid accessors in
// place and takes them out again.
TEST(RuntimeChecks, TheSwitchSwapsTheGridAccessors)
{
    // The builtins must be registered before Function_Find can look one up by name.
    Builtins_RegisterAll();
    ScopedConsoleCapture output(g_pOutputConsole);
    const int32_t grid = DsGrid_Create(2, 2);
    int id = -1;
    ASSERT_TRUE(Function_Find("ds_grid_get", &id));
    RValue args[3], result;
    // Asks for cell 5,5 of a 2 by 2 grid, a read that is out of bounds in both directions.
    for (int i = 0; i < 3; ++i) RValue_SetReal(&args[i], i == 0 ? grid : 5);
    RValue_SetUndefined(&result);
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};

    // The index was looked up before the switch and serves both calls, so the swap has to happen
    // behind a fixed index. Code that keeps a builtin's index therefore follows the switch too.
    Run_SetChecksEnabled(false);
    EXPECT_FALSE(g_RuntimeChecksEnabled);
    Code_CallBuiltinByIndex(nullptr, nullptr, result, 3, id, pointers);
    EXPECT_EQ(output.Text(), "");
    Run_SetChecksEnabled(true);
    Code_CallBuiltinByIndex(nullptr, nullptr, result, 3, id, pointers);
    EXPECT_EQ(output.Text(),
              "Grid " + std::to_string(grid) + ", index out of bounds reading [5,5] - size is [2,2]\n");
    // This test doesn't use the Options fixture, so it has to release the grid and the registered
    // functions itself.
    Ds_DestroyAll();
    Function_Free();
}
