/*
 * Tests the builtin variables that belong to the game and not to an instance: score, room, views,
 * backgrounds, input, dates, folders and script arguments. A test finds a variable by name in the
 * runtime's builtin table and calls its getter or setter directly, then compares the result with
 * the runtime global, room field or service behind it. Since that state is global, the fixture
 * builds a small world before each test and takes it down afterwards. Platform values such as the
 * frame rate, mouse and date come from replaceable function hooks in g_GlobalVariableServices,
 * which tests fill with lambdas and TearDown empties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Font_Main.h"
#include "foundation/FrameTimer.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "shell/GameData_Header.h"
#include "support/CaptureConsole.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"
#include "world/Event_Perform.h"
#include "world/World_Services.h"
#include <memory>
#include "world/Variable_GameGlobals.h"

namespace {

// Events performed through the handler below, as type * 1000 + number.
std::vector<int32_t> s_events;
void fsl_note(CInstance*, CInstance*)
{
    // Reads the two globals at the moment of the call, so it logs the event being performed right
    // then. The instance is not logged: two instances handling the same event leave the same
    // number twice.
    s_events.push_back(g_CurrentEventType * 1000 + g_CurrentEventNumber);
}
LinkCodeEntry s_codeTable[] = {{"fsl_note", {fsl_note}}};

// One object, obj_ship, with handlers for no more lives and no more health,
// two instances of it in the running room, the runtime's builtin table and a
// fresh game state.
class GlobalVariables : public testing::Test {
protected:
    // The order matters: the object must exist before it is given handlers, and the event lists
    // are rebuilt once both handlers are in place. The log is static and outlives a test, so it is
    // emptied last, which also drops anything logged while the world was being built.
    void SetUp() override
    {
        World_Build({{"obj_ship", -100}});
        // Subtype 6 is the event for no more lives and 9 the one for no more health; the test of
        // losing the last life expects these same numbers.
        for (int32_t subtype : {6, 9}) World_GiveEvent(0, EVENT_OTHER, subtype, 0);
        Object_RebuildEventLists();
        Event_InstallPerformer();
        World_AddToRoom(100001, 0);
        World_AddToRoom(100002, 0);
        Variable_Init();
        GameState_Reset();
        s_events.clear();
    }
    void TearDown() override
    {
        // Drops the lambdas a test installed, so that the next test starts with no services and
        // not with hooks onto another test's data.
        g_GlobalVariableServices = {};
        g_NewerRuntimeModel = false;
        g_ProcessFrameTimer = FrameTimer{};
        g_PendingRoomChange = kRoomChangeNone;
        g_ErrorOccurred = false;
        // The global takes the result of the release, so it does not keep pointing at a record
        // this fixture has given up.
        g_pErrorLastText = RefString_Release(g_pErrorLastText);
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        // Destroying the room leaves the pointer's value as it was, so it is cleared by hand
        // before the remaining teardown runs.
        Run_Room = nullptr;
        Room_FreeAll();
        Object_Free();
        Variable_BuiltInFree();
        GameState_Free();
    }

    // Instance builtins come first in the table, so a position below their count means that the
    // name was not found among the game-level variables.
    static BuiltinVariableEntry& Entry(const char* name)
    {
        const int position = Variable_BuiltInFind(name);
        EXPECT_GE(position, Variable_BuiltInInstanceCount()) << name;
        return Variable_BuiltInEntry(position);
    }
    // The value read, as the dispatch reads it.
    static RValue Read(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue value;
        // The getter gets an initialised value to write into. The caller owns what comes back and
        // must release it when it is a string or an array.
        RValue_SetUndefined(&value);
        // The instance argument is null because these variables belong to no instance.
        EXPECT_TRUE(Entry(name).getter(nullptr, index, &value)) << name;
        return value;
    }
    static double ReadReal(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue value = Read(name, index);
        EXPECT_EQ(RValue_Kind(&value), VALUE_REAL) << name;
        // A real holds no reference, so nothing needs releasing here. A wrong kind marks the test
        // as failed but does not stop it.
        return value.val;
    }
    static std::string ReadText(const char* name)
    {
        RValue value = Read(name);
        EXPECT_EQ(RValue_Kind(&value), VALUE_STRING) << name;
        // The text is copied out before the release, because the pointer belongs to the value's
        // string record and may not outlive it.
        std::string text = RValue_GetStringPtr(&value);
        RValue_Release(&value);
        return text;
    }
    // Writes as the dispatch does: a read-only variable refuses the write.
    static bool WriteValue(const char* name, RValue* value, int32_t index = ARRAY_INDEX_NONE)
    {
        BuiltinVariableEntry& entry = Entry(name);
        // The flag is checked first, so the setter of a read-only variable is not even called. A
        // false result therefore means either a read-only variable or a setter that refused the
        // value, as room_speed does with 0.4.
        return entry.writable != 0 && entry.setter(nullptr, index, value);
    }
    static bool Write(const char* name, double d, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue value;
        RValue_SetReal(&value, d);
        return WriteValue(name, &value, index);
    }
    static bool WriteText(const char* name, const char* text)
    {
        RValue value;
        RValue_SetUndefined(&value);
        RValue_SetString(&value, text);
        const bool written = WriteValue(name, &value);
        // Gives up only the local reference. A setter that keeps the string holds a reference of
        // its own, which the caption test checks through the record's count.
        RValue_Release(&value);
        return written;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the code table
    // stays linked while events can still be performed.
    LinkRecordScope m_code{s_codeTable};
};

}  // namespace

TEST_F(GlobalVariables, TheGlobalsFollowTheInstanceBuiltinsInTheirOrderAndTheAliasesShareRoutines)
{
    // The sequence is the expected table order, so a variable added, removed or moved in the table
    // needs the same change here and in the counts below.
    const char* const order[] = {
        "argument_relative", "argument", "argument0", "argument1", "argument2", "argument3", "argument4",
        "argument5", "argument6", "argument7", "argument8", "argument9", "argument10", "argument11", "argument12",
        "argument13", "argument14", "argument15", "argument_count", "debug_mode", "pointer_invalid", "pointer_null",
        "undefined", "room", "room_first", "room_last", "transition_kind", "transition_steps", "score", "lives",
        "health", "game_id", "game_guid", "game_display_name", "game_project_name", "game_save_id",
        "working_directory", "temp_directory", "program_directory", "instance_count", "instance_id", "room_width",
        "room_height", "room_caption", "room_speed", "room_persistent", "background_color", "background_showcolor",
        "background_colour", "background_showcolour", "background_visible", "background_foreground",
        "background_index", "background_x", "background_y", "background_width", "background_height",
        "background_htiled", "background_vtiled", "background_xscale", "background_yscale", "background_hspeed",
        "background_vspeed", "background_blend", "background_alpha", "view_enabled", "view_current", "view_visible",
        "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport", "view_wport",
        "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed", "view_vspeed", "view_object",
        "view_surface_id", "view_camera", "mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
        "keyboard_lastkey", "keyboard_lastchar", "keyboard_string", "cursor_sprite", "show_score", "show_lives",
        "show_health", "caption_score", "caption_lives", "caption_health", "fps", "fps_real", "current_time",
        "current_year", "current_month", "current_day", "current_weekday", "current_hour", "current_minute",
        "current_second", "event_type", "event_number", "event_object", "event_action", "secure_mode",
        "error_occurred", "error_last", "application_surface", "font_texture_page_size", "os_type", "os_device",
        "os_version", "os_browser", "browser_width", "browser_height",
    };
    // Fatal on purpose: the loop below indexes the array up to 123 and would run past its end if
    // the list were shorter.
    ASSERT_EQ(std::size(order), 124u);
    const int first = Variable_BuiltInInstanceCount();
    EXPECT_EQ(g_BuiltinVariableCount, first + 124);
    // With 124 game-level variables, a total of 210 puts 86 instance builtins in front of them.
    EXPECT_EQ(g_BuiltinVariableCount, 210);
    for (int i = 0; i < 124; ++i) EXPECT_EQ(Variable_BuiltInFind(order[i]), first + i) << order[i];

    // Both spellings must lead to the same getter and setter, which is what makes them one
    // variable under two table entries.
    for (auto [a, b] : {std::pair{"background_color", "background_colour"},
                        std::pair{"background_showcolor", "background_showcolour"}}) {
        EXPECT_EQ(Entry(a).getter, Entry(b).getter);
        EXPECT_EQ(Entry(a).setter, Entry(b).setter);
    }
}

TEST_F(GlobalVariables, ReadOnlyVariablesRefuseWritesAndKeepTheirValue)
{
    // A constant rate lets the reads of fps before and after the refused write be compared
    // exactly.
    g_GlobalVariableServices.framesPerSecond = [] { return 57; };
    for (const char* name : {"argument_relative", "argument_count", "room_first", "game_id", "instance_count",
                             "background_width", "view_current", "mouse_x", "fps", "current_year", "event_type",
                             "secure_mode", "application_surface", "os_type", "browser_width"}) {
        const double before = ReadReal(name);
        EXPECT_EQ(Entry(name).writable, 0) << name;
        EXPECT_FALSE(Write(name, 3)) << name;
        EXPECT_EQ(ReadReal(name), before) << name;
    }
}

TEST_F(GlobalVariables, TheGameStateResetGivesTheStartValues)
{
    // Each value set here differs from its start value, so the checks after the reset cannot pass
    // merely because nothing had changed.
    g_Score = 5;
    g_Lives = 2;
    g_Health = 3;
    g_ShowScore = false;
    g_ShowScoreSet = g_ShowLives = g_ShowHealth = true;
    g_CursorSprite = g_TransitionKind = g_ViewCurrent = g_GameId = 4;
    g_ApplicationSurface = g_ApplicationSurfaceWidth = g_ApplicationSurfacePendingWidth = 7;
    g_ApplicationSurfaceResizePending = true;
    g_ApplicationSurfaceDrawn = false;
    RefString* shared = g_CaptionScore;
    // The extra reference keeps the old caption record alive through the reset, so that its
    // address and count can still be examined afterwards.
    RefString_Inc(shared);

    GameState_Reset();

    EXPECT_EQ(g_Score, 0);
    EXPECT_EQ(g_Lives, -1);
    EXPECT_EQ(g_Health, 100.0);
    EXPECT_TRUE(g_ShowScore);
    EXPECT_FALSE(g_ShowScoreSet || g_ShowLives || g_ShowHealth);
    EXPECT_EQ(g_CursorSprite, -1);
    EXPECT_EQ(g_TransitionKind + g_ViewCurrent + g_GameId, 0);
    EXPECT_EQ(g_ApplicationSurface, kNoSurface);
    EXPECT_EQ(ReadReal("application_surface"), -17899859.0);
    EXPECT_EQ(g_ApplicationSurfaceWidth, -1);
    EXPECT_EQ(g_ApplicationSurfaceHeight, -1);
    EXPECT_EQ(g_ApplicationSurfacePendingWidth, -1);
    EXPECT_EQ(g_ApplicationSurfacePendingHeight, -1);
    EXPECT_FALSE(g_ApplicationSurfaceResizePending);
    EXPECT_TRUE(g_ApplicationSurfaceDrawn);
    // New texts of their own: the record the game still held is not reused.
    EXPECT_NE(g_CaptionScore, shared);
    // The count was 2, one for the game and one for this test. The reset gave up the game's
    // reference, which leaves 1, and the next line drops that one too.
    EXPECT_EQ(shared->count, 1);
    RefString_Dec(shared);
    EXPECT_STREQ(g_CaptionScore->text, "Score: '");
    EXPECT_STREQ(g_CaptionLives->text, "Lives: ");
    EXPECT_STREQ(g_CaptionHealth->text, "Health: ");
    EXPECT_EQ(g_CaptionScore->count, 1);
}

// Written value → value read back, for every kind of conversion.
TEST_F(GlobalVariables, WritesAreConvertedByTheKindOfTheirField)
{
    struct Case {
        const char* name;
        int32_t index;
        double written;
        double read;
    };
    // Halves go to the even neighbour, so 800.5 reads as 800 but 601.5 as 602. Single-precision
    // rows expect the float widened back to double, because double(0.1f) is not equal to 0.1. The
    // colour 4294967295 has all 32 bits set and would read as -1 if it were taken as signed.
    const Case cases[] = {
        // Integers: nearest, halves to even.
        {"score", ARRAY_INDEX_NONE, 2.5, 2},
        {"score", ARRAY_INDEX_NONE, 3.5, 4},
        {"score", ARRAY_INDEX_NONE, -2.6, -3},
        {"cursor_sprite", ARRAY_INDEX_NONE, 6.5, 6},
        {"room_width", ARRAY_INDEX_NONE, 800.5, 800},
        {"room_height", ARRAY_INDEX_NONE, 601.5, 602},
        {"background_index", 2, 3.5, 4},
        {"background_blend", 1, 255.4, 255},
        {"view_hborder", 3, 10.5, 10},
        {"view_object", 0, -0.6, -1},
        {"view_camera", 7, 2.5, 2},
        // Flags: on only when the rounded value is above 0.5.
        {"show_lives", ARRAY_INDEX_NONE, 0.5, 0},
        {"show_lives", ARRAY_INDEX_NONE, 0.6, 1},
        {"show_health", ARRAY_INDEX_NONE, 1.5, 1},
        {"show_health", ARRAY_INDEX_NONE, -3, 0},
        {"room_persistent", ARRAY_INDEX_NONE, 0.6, 1},
        {"background_showcolour", ARRAY_INDEX_NONE, 0.5, 0},
        {"background_visible", 4, 0.6, 1},
        {"background_htiled", 4, 0.5, 0},
        {"view_enabled", ARRAY_INDEX_NONE, 2, 1},
        {"view_visible", 5, 0.6, 1},
        // Single precision.
        {"background_x", 1, 0.1, double(0.1f)},
        {"background_alpha", 6, 1.0 / 3, double(1.0f / 3)},
        {"view_xview", 2, 100.7, double(100.7f)},
        {"view_angle", 2, 45.25, 45.25},
        // The colour reads as an unsigned number.
        {"background_colour", ARRAY_INDEX_NONE, 4294967295.0, 4294967295.0},
        {"background_color", ARRAY_INDEX_NONE, 255.5, 256},
        // Stored as the real.
        {"health", ARRAY_INDEX_NONE, 12.75, 12.75},
    };
    // Writes and reads back through the same index. Each row stores its own value first, so the
    // rows do not depend on one another.
    for (const Case& c : cases) {
        EXPECT_TRUE(Write(c.name, c.written, c.index)) << c.name << " = " << c.written;
        EXPECT_EQ(ReadReal(c.name, c.index), c.read) << c.name << " = " << c.written;
    }
    // The two spellings are one field.
    Write("background_colour", 0x123456);
    EXPECT_EQ(ReadReal("background_color"), double(0x123456));
    EXPECT_EQ(Run_Room->m_Colour, 0x123456);
}

TEST_F(GlobalVariables, ShowScoreIsAFlagThatMarksTheCaptionsChanged)
{
    // 0.5 rounds to the even 0 and stays off, 1.5 rounds to 2 and is on, and 0.4 rounds to 0.
    for (auto [written, on] : {std::pair{0.5, false}, std::pair{1.5, true}, std::pair{0.4, false}}) {
        // Cleared on each pass so that every write has to raise it again. g_ShowScoreSet is not
        // cleared, so it is the first pass that shows a write setting it.
        g_CaptionChanged = false;
        Write("show_score", written);
        EXPECT_EQ(ReadReal("show_score"), on ? 1.0 : 0.0) << written;
        EXPECT_TRUE(g_CaptionChanged);
        EXPECT_TRUE(g_ShowScoreSet);
    }
}

TEST_F(GlobalVariables, IndexedVariablesTakeTheirSlotAndBadIndicesSelectSlotZero)
{
    // Index 7 is the last slot that stands for itself, as the writes after the loop show; 8 is the
    // first that falls back to slot 0, as negative indices and a missing index do.
    for (int32_t index : {9, 8, -1, -5, ARRAY_INDEX_NONE}) {
        // Slot 0 is zeroed before each write, so a value found there must come from this pass and
        // not from the one before.
        Run_Room->m_Backgrounds[0].x = 0;
        Run_Room->m_Views[0].portW = 0;
        Write("background_x", 12, index);
        Write("view_wport", 320, index);
        EXPECT_EQ(Run_Room->m_Backgrounds[0].x, 12.0f) << index;
        EXPECT_EQ(Run_Room->m_Views[0].portW, 320) << index;
        EXPECT_EQ(ReadReal("background_x", index), 12.0) << index;
    }
    // Valid indices must reach their own slot and leave slot 0 alone. Neither background_y nor
    // view_yport was written earlier in this test, so slot 0 still holds 0.
    Write("background_y", 33, 7);
    Write("view_yport", 44, 3);
    EXPECT_EQ(Run_Room->m_Backgrounds[7].y, 33.0f);
    EXPECT_EQ(Run_Room->m_Backgrounds[0].y, 0.0f);
    EXPECT_EQ(Run_Room->m_Views[3].portY, 44);
    EXPECT_EQ(Run_Room->m_Views[0].portY, 0);
}

TEST_F(GlobalVariables, ViewGeometryWritesMarkTheCullingRectangleStale)
{
    // Static so that the lambda can count without a capture. A static keeps its value between runs
    // of the test, hence the explicit reset on the next line.
    static int s_invalidations;
    s_invalidations = 0;
    g_GlobalVariableServices.invalidateCullRect = [] { ++s_invalidations; };
    for (const char* name : {"view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport",
                             "view_wport", "view_hport", "view_angle"}) {
        const int before = s_invalidations;
        Write(name, 5, 1);
        EXPECT_EQ(s_invalidations, before + 1) << name;
    }
    // These writes leave the view's rectangle and angle alone, so the count must stay at the 9
    // reached by the nine geometry writes above.
    for (const char* name : {"view_hborder", "view_hspeed", "view_object", "view_visible", "background_x"}) {
        Write(name, 5, 1);
        EXPECT_EQ(s_invalidations, 9) << name;
    }
}

TEST_F(GlobalVariables, BackgroundSizeIsTheShownAssetsOrZero)
{
    // Knows asset 3 only and returns false for the rest, in which case the variable must read 0.
    g_GlobalVariableServices.backgroundSize = [](int32_t index, int32_t& width, int32_t& height) {
        if (index != 3) return false;
        width = 256;
        height = 128;
        return true;
    };
    Run_Room->m_Backgrounds[2].index = 3;
    Run_Room->m_Backgrounds[0].index = 5;
    EXPECT_EQ(ReadReal("background_width", 2), 256.0);
    EXPECT_EQ(ReadReal("background_height", 2), 128.0);
    EXPECT_EQ(ReadReal("background_width", 0), 0.0);
    // Index 11 is out of range and selects slot 0, which shows asset 5. The size hook does not
    // know that asset, so the height is 0.
    EXPECT_EQ(ReadReal("background_height", 11), 0.0);
}

TEST_F(GlobalVariables, RoomSpeedRefusesWhatIsBelowOneAndTruncatesTheRest)
{
    ErrorCapture errors;
    struct Case {
        double written;
        bool accepted;
        int32_t stored;
    };
    // The fraction is cut, not rounded: 59.5 is stored as 59, and 0.7 is refused although rounding
    // would make it 1. The value 1e12 does not fit a 32-bit integer and is refused with the same
    // message.
    const Case cases[] = {
        {0.4, false, 30}, {-2, false, 30}, {0.5, false, 30}, {0.7, false, 30}, {1e12, false, 30},
        {1, true, 1}, {60.6, true, 60}, {59.5, true, 59}, {45, true, 45},
    };
    for (const Case& c : cases) {
        // Puts a known speed back first, so a refused write can be told apart by the 30 still
        // being there.
        Run_Room->m_Speed = 30;
        EXPECT_EQ(Write("room_speed", c.written), c.accepted) << c.written;
        EXPECT_EQ(Run_Room->m_Speed, c.stored) << c.written;
        EXPECT_EQ(ReadReal("room_speed"), double(c.stored)) << c.written;
        const std::string report = errors.Take();
        // Both sides are booleans: the message must appear exactly when the write was refused, so
        // an accepted write that reports it fails as well.
        EXPECT_EQ(report.find("Trying to set the room speed to a value <= 0.") != std::string::npos, !c.accepted)
            << c.written << ": " << report;
    }

    // The newer runtime model paces by the game's frame timer at the exact rate.
    g_NewerRuntimeModel = true;
    // The timer keeps the full 45.5 and the room keeps the truncated 45. In this model the
    // variable reads from the timer, so the script gets its fraction back.
    EXPECT_TRUE(Write("room_speed", 45.5));
    EXPECT_EQ(g_ProcessFrameTimer.fps, 45.5);
    EXPECT_EQ(ReadReal("room_speed"), 45.5);
    EXPECT_EQ(Run_Room->m_Speed, 45);
    EXPECT_FALSE(Write("room_speed", 0.2));
    EXPECT_EQ(g_ProcessFrameTimer.fps, 45.5);
    // Empties the report that the refused 0.2 left behind, which this part of the test does not
    // compare.
    errors.Take();
}

TEST_F(GlobalVariables, RoomCaptionTakesAStringAndAnythingElseClearsIt)
{
    EXPECT_TRUE(WriteText("room_caption", "Orbit"));
    EXPECT_EQ(ReadText("room_caption"), "Orbit");
    // The write still counts as successful even though a number clears the caption. The score,
    // lives and health captions differ here: they keep their old text when given a number.
    EXPECT_TRUE(Write("room_caption", 3));
    EXPECT_EQ(ReadText("room_caption"), "");
}

TEST_F(GlobalVariables, LosingTheLastLifeOrHealthTellsEveryInstanceOnce)
{
    struct Case {
        const char* name;
        double from, to;
        size_t performed;  // one per instance when the event fires
    };
    // The event fires only when the value goes from above zero to zero or below. Lives from 0 to
    // -1 or from -1 to 0 stay silent. Lives written as 0.4 round to 0 and fire, while health is
    // kept as a real, so 0.1 is still above zero and does not.
    const Case cases[] = {
        {"lives", 3, 0, 2}, {"lives", 3, -1, 2}, {"lives", 0, -1, 0}, {"lives", 3, 0.4, 2},
        {"lives", 1, 2, 0}, {"lives", -1, 0, 0}, {"health", 10, -5, 2}, {"health", 0, -5, 0},
        {"health", 0.5, 0, 2}, {"health", 10, 0.1, 0},
    };
    for (const Case& c : cases) {
        // Both globals get the start value because a row may be about either. The lives are cut to
        // an integer, so the 0.5 in a health row becomes 0 there, which does not matter to that
        // row.
        g_Lives = int32_t(c.from);
        g_Health = c.from;
        // Starting from an empty log makes its size the number of events from this write alone.
        s_events.clear();
        Write(c.name, c.to);
        EXPECT_EQ(s_events.size(), c.performed) << c.name << " " << c.from << " -> " << c.to;
        // Every logged number must match the variable written, so losing health cannot pass by
        // performing the event for lives.
        const int32_t expected = EVENT_OTHER * 1000 + (std::string(c.name) == "lives" ? 6 : 9);
        for (int32_t event : s_events) EXPECT_EQ(event, expected);
    }
}

TEST_F(GlobalVariables, TransitionKindIsSetBackToZeroWithANote)
{
    // Must be in place before the write, because the note goes to the debug console while the
    // setter runs.
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_TRUE(Write("transition_kind", 5));
    EXPECT_EQ(ReadReal("transition_kind"), 0.0);
    EXPECT_EQ(debug.Text(), "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                            "SV_TransitionKind() .\n");
    // The write is accepted, yet the 9 is not kept and the variable still reads 0.
    EXPECT_TRUE(Write("transition_steps", 9));
    EXPECT_EQ(ReadReal("transition_steps"), 0.0);
}

TEST_F(GlobalVariables, RoomWritesRequestAChangeAndRoomReadsFollowTheGameState)
{
    for (int32_t index = 0; index < 3; ++index) Room_SetSlot(index, Room_Construct(), "rm");
    // The play order differs from the slot order on purpose: the first room is slot 2 and the last
    // is slot 1, so reading slots 0 and 2 instead would fail.
    Room_LoadOrder({2, 0, 1});
    g_CurrentRoomIndex = 2;
    EXPECT_EQ(ReadReal("room"), 2.0);
    EXPECT_EQ(ReadReal("room_first"), 2.0);
    EXPECT_EQ(ReadReal("room_last"), 1.0);
    // Room numbers are rounded like other integers: 0.5 goes to the even 0 and 1.4 to 1.
    EXPECT_TRUE(Write("room", 0.5));
    EXPECT_EQ(g_PendingRoomChange, 0);
    EXPECT_TRUE(Write("room", 1.4));
    EXPECT_EQ(g_PendingRoomChange, 1);
    // A write only records the request. The current room stays 2 until the change is carried out,
    // so a script that reads the variable right after writing it still gets the old room.
    EXPECT_EQ(ReadReal("room"), 2.0);
}

TEST_F(GlobalVariables, InstanceIdCountsThroughTheActiveList)
{
    EXPECT_EQ(ReadReal("instance_count"), 2.0);
    struct Case {
        int32_t index;
        double id;
    };
    // An index outside the list reads -4 and does not fall back to the first entry as backgrounds
    // and views do. Instances are counted in the order SetUp added them.
    for (const Case& c : {Case{0, 100001}, Case{1, 100002}, Case{2, -4}, Case{-1, -4}, Case{ARRAY_INDEX_NONE, -4}})
        EXPECT_EQ(ReadReal("instance_id", c.index), c.id) << c.index;
}

// The running call's arguments: three values, the middle one an array.
class ArgumentVariables : public GlobalVariables {
protected:
    void SetUp() override
    {
        GlobalVariables::SetUp();
        // Covers the fourth slot too, which must hold a valid value for the release in TearDown
        // and lets a stray write to it be noticed.
        for (RValue& arg : m_args) RValue_SetUndefined(&arg);
        RValue_SetReal(&m_args[0], 10);
        RValue element;
        RValue_SetReal(&element, 7);
        // Makes argument 1 an array whose element 1 is 7, so a read through an index can be told
        // apart from a read of the whole value.
        RValue_SetIndexed(&m_args[1], &element, 1);
        RValue_SetString(&m_args[2], "third");
        // The count is 3 although the array has room for 4, so an access past the call's arguments
        // still lands in memory the test owns and can inspect.
        m_scope = std::make_unique<ArgumentGlobalsScope>(m_args, 3);
    }
    void TearDown() override
    {
        // The scope goes first so that the argument globals no longer refer to these values when
        // they are released. The world is taken down last, in the reverse of the setup order.
        m_scope.reset();
        for (RValue& arg : m_args) RValue_Release(&arg);
        GlobalVariables::TearDown();
    }
    RValue m_args[4];  // the fourth slot is past the call's arguments
    std::unique_ptr<ArgumentGlobalsScope> m_scope;
};

TEST_F(ArgumentVariables, ArgumentReadsTheWholeValueAndOutOfRangeIsFatal)
{
    ErrorCapture errors;
    EXPECT_EQ(ReadReal("argument_count"), 3.0);
    EXPECT_EQ(ReadReal("argument", 0), 10.0);
    EXPECT_EQ(ReadText("argument2"), "third");
    // For the plain name the index picks the argument and not an element of it, so index 1 gives
    // the whole array. The value returned holds a reference that has to be released.
    RValue whole = Read("argument", 1);
    EXPECT_EQ(RValue_Kind(&whole), VALUE_ARRAY);
    RValue_Release(&whole);
    EXPECT_TRUE(errors.Empty());

    // 3 is the first index past the call's count and 16 lies beyond the sixteen numbered names. A
    // bad read reports an error and gives undefined; it does not fall back to argument 0 as a
    // write can.
    for (int32_t index : {3, 16, -1, ARRAY_INDEX_NONE}) {
        RValue value = Read("argument", index);
        EXPECT_EQ(RValue_Kind(&value), VALUE_UNDEFINED) << index;
        EXPECT_NE(errors.Take().find("illegal access of argument, argument is not provided to script"),
                  std::string::npos)
            << index;
    }
}

TEST_F(ArgumentVariables, NumberedArgumentsReadIntoTheirValueAndAreUndefinedPastTheCount)
{
    EXPECT_EQ(ReadReal("argument0"), 10.0);
    // For a numbered name the index goes into the argument's own value, so this reads element 1 of
    // the array, which is 7.
    EXPECT_EQ(ReadReal("argument1", 1), 7.0);
    for (const char* name : {"argument3", "argument15"}) {
        RValue value = Read(name);
        EXPECT_EQ(RValue_Kind(&value), VALUE_UNDEFINED) << name;
    }
}

TEST_F(ArgumentVariables, WritesReplaceHeldArgumentsAndNeverGoPastTheList)
{
    // Replaces the whole string "third" with a real; the numbered name then reads the new value
    // from the same slot.
    EXPECT_TRUE(Write("argument", 11, 2));
    EXPECT_EQ(ReadReal("argument2"), 11.0);
    // Outside 0 to 15 writes argument 0.
    EXPECT_TRUE(Write("argument", 12, 40));
    EXPECT_EQ(m_args[0].val, 12.0);
    // Writes into the array held by argument 1. Element 1 must keep its 7, which shows that the
    // array was changed in place of being swapped for the number.
    EXPECT_TRUE(Write("argument1", 8, 0));
    EXPECT_EQ(ReadReal("argument1", 0), 8.0);
    EXPECT_EQ(ReadReal("argument1", 1), 7.0);

    // The fourth slot is not the call's: both forms refuse to write there.
    EXPECT_FALSE(Write("argument", 13, 3));
    EXPECT_FALSE(Write("argument3", 13));
    EXPECT_FALSE(Write("argument15", 13));
    EXPECT_EQ(RValue_Kind(&m_args[3]), VALUE_UNDEFINED);
    EXPECT_EQ(ReadReal("argument_count"), 3.0);
}

TEST_F(GlobalVariables, WithNoRunningCallThereAreNoArguments)
{
    ErrorCapture errors;
    // With a count of 0 even argument 0 is past the end, so both forms must refuse the write
    // before touching the null list.
    ArgumentGlobalsScope none(nullptr, 0);
    EXPECT_EQ(ReadReal("argument_count"), 0.0);
    EXPECT_FALSE(Write("argument", 1, 0));
    EXPECT_FALSE(Write("argument0", 1));
    RValue value = Read("argument0");
    EXPECT_EQ(RValue_Kind(&value), VALUE_UNDEFINED);
}

TEST_F(GlobalVariables, CaptionsAndTheErrorTextShareTheWrittenStringsRecord)
{
    for (const char* name : {"caption_score", "caption_lives", "caption_health", "error_last"}) {
        RValue text;
        RValue_SetUndefined(&text);
        RValue_SetString(&text, "Hull: ");
        EXPECT_TRUE(WriteValue(name, &text)) << name;
        // One reference belongs to the local value and one to the global, which shows that the
        // record is shared and its text not copied.
        EXPECT_EQ(text.pRefString->count, 2) << name;
        RValue read = Read(name);
        EXPECT_EQ(read.pRefString, text.pRefString) << name;
        RValue_Release(&read);
        // Anything but a string leaves the text as it was.
        EXPECT_TRUE(Write(name, 4)) << name;
        EXPECT_EQ(ReadText(name), "Hull: ") << name;
        RValue_Release(&text);
    }
    EXPECT_STREQ(g_CaptionScore->text, "Hull: ");
    // The local values have been released by now, leaving the game as the only holder of the
    // record.
    EXPECT_EQ(g_CaptionScore->count, 1);
}

TEST_F(GlobalVariables, ErrorOccurredIsSetFromHalfUnrounded)
{
    // Compares the written value itself with 0.5, so exactly 0.5 turns it on. The flags that round
    // first read 0.5 as off, because it rounds to the even 0.
    for (auto [written, set] : {std::pair{0.5, true}, std::pair{0.49, false}, std::pair{2.0, true},
                                std::pair{-1.0, false}}) {
        Write("error_occurred", written);
        EXPECT_EQ(g_ErrorOccurred, set) << written;
        EXPECT_EQ(ReadReal("error_occurred"), set ? 1.0 : 0.0) << written;
    }
}

// A stand-in for the input service that stores what it is given.
struct FakeInput {
    static inline int32_t button = 0, lastButton = 0, key = 0, lastKey = 0;
    static inline uint16_t lastChar = 0;
    static inline std::string typed;
    static void Install()
    {
        // The members are static and keep their values from test to test, so each install starts
        // from zero. The hooks need no captures for the same reason.
        button = lastButton = key = lastKey = lastChar = 0;
        typed.clear();
        GlobalVariableServices& s = g_GlobalVariableServices;
        s.mouseRoomX = [] { return 320; };
        s.mouseRoomY = [] { return 240; };
        s.mouseButton = [] { return button; };
        s.setMouseButton = [](int32_t b) { button = b; };
        s.mouseLastButton = [] { return lastButton; };
        s.setMouseLastButton = [](int32_t b) { lastButton = b; };
        s.keyHeld = [] { return key; };
        s.setKeyHeld = [](int32_t k) { key = k; };
        s.lastKey = [] { return lastKey; };
        s.setLastKey = [](int32_t k) { lastKey = k; };
        s.lastChar = [] { return lastChar; };
        s.setLastChar = [](uint16_t c) { lastChar = c; };
        // The pointer stays valid only until the text is next changed, so a caller has to copy
        // what it wants to keep.
        s.typedText = [] { return typed.c_str(); };
        s.setTypedText = [](const char* text) { typed = text; };
    }
};

TEST_F(GlobalVariables, InputWritesPassOnlyWhatTheInputTakes)
{
    FakeInput::Install();
    EXPECT_EQ(ReadReal("mouse_x"), 320.0);
    EXPECT_EQ(ReadReal("mouse_y"), 240.0);
    struct Case {
        const char* name;
        double written;
        double read;
    };
    // The rows build on one another: after 2 is stored, 0 and 4 are dropped and the button still
    // reads 2, until 2.6 rounds to 3. The held key drops 256 and -1 but takes 0, whereas the last
    // key takes even 300.
    const Case cases[] = {
        {"mouse_button", 2, 2}, {"mouse_button", 0, 2}, {"mouse_button", 4, 2}, {"mouse_button", 2.6, 3},
        {"mouse_lastbutton", 1, 1}, {"mouse_lastbutton", -1, 1},
        {"keyboard_key", 65, 65}, {"keyboard_key", 256, 65}, {"keyboard_key", -1, 65}, {"keyboard_key", 0, 0},
        {"keyboard_lastkey", 300, 300},
    };
    for (const Case& c : cases) {
        // A dropped value still counts as a successful write; only the read that follows shows
        // whether the input took it.
        EXPECT_TRUE(Write(c.name, c.written)) << c.name << " = " << c.written;
        EXPECT_EQ(ReadReal(c.name), c.read) << c.name << " = " << c.written;
    }
}

TEST_F(GlobalVariables, TypedCharactersAndTextAreUtf8)
{
    FakeInput::Install();
    // A last character of 0 means that none was typed and reads as an empty string, not as a text
    // holding a zero byte.
    EXPECT_EQ(ReadText("keyboard_lastchar"), "");
    FakeInput::lastChar = 0xE9;
    // 0xE9 is above 0x7F and needs two bytes in UTF-8: its upper bits go into 0xC3 and its lower
    // six into 0xA9.
    EXPECT_EQ(ReadText("keyboard_lastchar"), "\xC3\xA9");
    WriteText("keyboard_lastchar", "\xC3\xA9z");  // a two-byte character is taken whole
    EXPECT_EQ(FakeInput::lastChar, 0xE9);
    WriteText("keyboard_lastchar", "xyz");
    EXPECT_EQ(FakeInput::lastChar, 'x');
    // A number is not taken as a character code: 66 would be 'B', but the 'x' from the write
    // before stays.
    Write("keyboard_lastchar", 66);
    EXPECT_EQ(FakeInput::lastChar, 'x');

    std::string longText;
    // Gives 1100 characters of two bytes, 2200 bytes in all. The text is cut at 2048 bytes, which
    // here falls after the 1024th character and splits none.
    for (int i = 0; i < 1100; ++i) longText += "\xC3\xA9";
    WriteText("keyboard_string", longText.c_str());
    EXPECT_EQ(FakeInput::typed, longText.substr(0, 2048));
    EXPECT_EQ(ReadText("keyboard_string"), FakeInput::typed);
    Write("keyboard_string", 5);
    EXPECT_EQ(FakeInput::typed, "");
}

TEST_F(GlobalVariables, WithoutAnInputServiceInputReadsZeroAndWritesAreDropped)
{
    // The writes report success although no hook receives them, so a script behaves the same with
    // or without input.
    EXPECT_TRUE(Write("mouse_button", 1));
    EXPECT_TRUE(WriteText("keyboard_string", "abc"));
    EXPECT_EQ(ReadReal("mouse_button"), 0.0);
    EXPECT_EQ(ReadText("keyboard_string"), "");
    EXPECT_EQ(ReadReal("browser_width"), 0.0);
}

TEST_F(GlobalVariables, DatePartsComeFromTheBrokenDownTime)
{
    // The C library counts years from 1900 and months from 0, so 126 must read as 2026 and month
    // 11 as 12. The other parts are passed on unchanged.
    g_GlobalVariableServices.dateNow = [](std::tm& now) {
        now = std::tm{};
        now.tm_year = 126;
        now.tm_mon = 11;
        now.tm_mday = 12;
        now.tm_wday = 6;
        now.tm_hour = 16;
        now.tm_min = 5;
        now.tm_sec = 59;
    };
    struct Case {
        const char* name;
        double read;
    };
    for (const Case& c : {Case{"current_year", 2026}, Case{"current_month", 12}, Case{"current_day", 12},
                          Case{"current_weekday", 6}, Case{"current_hour", 16}, Case{"current_minute", 5},
                          Case{"current_second", 59}})
        EXPECT_EQ(ReadReal(c.name), c.read) << c.name;
}

TEST_F(GlobalVariables, FoldersEndInASeparator)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied at once because changing the environment may invalidate the pointer that getenv
    // returned.
    const std::string savedText = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/var/scratch", 1);
    EXPECT_EQ(ReadText("temp_directory"), "/var/scratch/");
    unsetenv("TMPDIR");
    EXPECT_EQ(ReadText("temp_directory"), "/tmp/");
    // Puts the old value back for the rest of the process. If there was none, the unset above has
    // already restored that state.
    if (saved != nullptr) setenv("TMPDIR", savedText.c_str(), 1);

    struct Case {
        const char* path;
        const char* folder;
    };
    // A path with no separator, or with one only at its start, gives an empty folder, which reads
    // as a lone backslash. A forward slash wins over a backslash even when the backslash comes
    // later, so "games/x\\data.fgd" gives "games/". Backslashes count only when there is no
    // forward slash, as in the row before it.
    const Case cases[] = {
        {"/opt/orbit/data.fgd", "/opt/orbit/"},
        {"data.fgd", "\\"},
        {"/data.fgd", "\\"},
        {"C:\\games\\data.fgd", "C:\\games\\"},
        {"games/x\\data.fgd", "games/"},
    };
    for (const Case& c : cases) {
        // Static so that both lambdas can return it without a capture; the next line points it at
        // the path of the current row.
        static const char* s_path;
        s_path = c.path;
        g_GlobalVariableServices.gameFilePath = [] { return s_path; };
        g_GlobalVariableServices.exePath = [] { return s_path; };
        EXPECT_EQ(ReadText("working_directory"), c.folder) << c.path;
        EXPECT_EQ(ReadText("program_directory"), c.folder) << c.path;
    }

    // No save area: the prefix is empty, and an empty folder is a lone backslash.
    EXPECT_EQ(ReadText("game_save_id"), "\\");
    g_GlobalVariableServices.savePrefix = [] { return "/home/pilot/.orbit/courier"; };
    // The closing separator is a backslash even when the prefix itself uses forward slashes.
    EXPECT_EQ(ReadText("game_save_id"), "/home/pilot/.orbit/courier\\");
}

TEST_F(GlobalVariables, FixedAndHeaderValues)
{
    RValue invalid = Read("pointer_invalid");
    EXPECT_EQ(RValue_Kind(&invalid), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(invalid.ptr), intptr_t(-1));
    RValue null = Read("pointer_null");
    EXPECT_EQ(RValue_Kind(&null), VALUE_PTR);
    EXPECT_EQ(null.ptr, nullptr);
    RValue undefined = Read("undefined");
    EXPECT_EQ(RValue_Kind(&undefined), VALUE_UNDEFINED);
    EXPECT_EQ(ReadText("game_guid"), "");

    // The header is a global that TearDown does not restore, so the test keeps a copy and writes
    // it back once the header checks are done.
    const GameDataHeader saved = g_GameDataHeader;
    g_GameDataHeader.debugOff = 0;
    EXPECT_EQ(ReadReal("debug_mode"), 1.0);
    // 3 turns debug mode off while 2 leaves it on like 0, so a value other than zero is not enough
    // to switch it off. These three values agree with a test of the lowest bit.
    g_GameDataHeader.debugOff = 3;
    EXPECT_EQ(ReadReal("debug_mode"), 0.0);
    g_GameDataHeader.debugOff = 2;
    EXPECT_EQ(ReadReal("debug_mode"), 1.0);
    g_GameDataHeader.gameId = 4242;
    g_GameDataHeader.displayName = "Orbit Courier";
    g_GameDataHeader.projectName = "courier";
    EXPECT_EQ(ReadReal("game_id"), 4242.0);
    EXPECT_EQ(ReadText("game_display_name"), "Orbit Courier");
    EXPECT_EQ(ReadText("game_project_name"), "courier");
    g_GameDataHeader = saved;

    EXPECT_EQ(ReadReal("os_type"), 0.0);
    EXPECT_EQ(ReadReal("os_device"), -1.0);
    EXPECT_EQ(ReadReal("os_browser"), -1.0);
    EXPECT_GT(ReadReal("os_version"), 0.0);
    EXPECT_EQ(ReadReal("secure_mode"), 0.0);

    EXPECT_EQ(ReadReal("font_texture_page_size"), 1024.0);
    EXPECT_TRUE(Write("font_texture_page_size", 512));
    EXPECT_EQ(ReadReal("font_texture_page_size"), 512.0);
    EXPECT_EQ(Font_GetAtlasTextureSize(), 512) << "one setting with the fonts' atlas size";
    // The value is shared in both directions: a change made through the font code is seen by the
    // variable as well.
    Font_SetAtlasTextureSize(300);
    EXPECT_EQ(ReadReal("font_texture_page_size"), 300.0);
    // Puts back the 1024 that this test expects at its start, since the fixture does not reset the
    // atlas size itself.
    Font_SetAtlasTextureSize(1024);
}

TEST_F(GlobalVariables, EventAndFrameRateReadsFollowTheirGlobals)
{
    g_CurrentEventType = EVENT_OTHER;
    g_CurrentEventNumber = 10;
    g_CurrentEventObject = 3;
    g_ArgumentRelative = true;
    // fps comes from the service and fps_real from MeasuredFps. Different numbers are used so that
    // mixing up the two sources would fail.
    g_GlobalVariableServices.framesPerSecond = [] { return 58; };
    MeasuredFps = 61.5;
    g_ViewCurrent = 2;
    EXPECT_EQ(ReadReal("event_type"), double(EVENT_OTHER));
    EXPECT_EQ(ReadReal("event_number"), 10.0);
    EXPECT_EQ(ReadReal("event_object"), 3.0);
    // Reads 0 although the type, number and object of the event are all set.
    EXPECT_EQ(ReadReal("event_action"), 0.0);
    EXPECT_EQ(ReadReal("argument_relative"), 1.0);
    EXPECT_EQ(ReadReal("fps"), 58.0);
    EXPECT_EQ(ReadReal("fps_real"), 61.5);
    EXPECT_EQ(ReadReal("view_current"), 2.0);
    // The fixture's TearDown does not reset these globals, so the test does it by hand. The
    // current view needs no such line, because the game state reset in the next SetUp returns it
    // to 0.
    g_CurrentEventType = g_CurrentEventNumber = g_CurrentEventObject = 0;
    g_ArgumentRelative = false;
    MeasuredFps = 0;
}
