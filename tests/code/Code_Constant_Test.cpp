/*
 * Exercises the table of named constants: filling it with builtins, adding entries from text, and
 * reading them back by two routes that match names differently. Constant_Lookup ignores case and
 * answers with the last definition, while Constant_FindByName asks the asset finders in
 * g_ConstantServices first and then takes a constant only by its exact name. The flags that choose
 * conditional builtins are globals, so a test sets them before it calls Constant_RegisterBuiltins.
 * The fixture empties the table around each of its tests and routes message boxes into s_Boxes,
 * where the refusals can be compared word for word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"
#include "support/CaptureConsole.h"
#include "support/WorldBuilder.h"

namespace {

// Filled by CaptureBox in the order the boxes come. It outlives a test, so SetUp clears it, and a
// test that counts the boxes of one call clears it again before that call.
std::vector<std::string> s_Boxes;
// The answer SteamFlag gives. It takes effect at the next Constant_RegisterBuiltins; a table
// already registered stays as it is.
bool s_SteamFlag = false;

// Has the shape the message box hook asks for. The first argument is dropped because the tests
// compare the text alone.
void CaptureBox(const char*, const char* text)
{
    s_Boxes.push_back(text);
}

bool SteamFlag()
{
    return s_SteamFlag;
}

// Compares with exact case and walks the whole table, so it sees repeated definitions that
// Constant_Lookup hides behind the last one.
int CountNamed(const char* name)
{
    int count = 0;
    for (int32_t i = 0; i < Constant_Count(); ++i)
        if (std::string(Constant_GetName(i)) == name) ++count;
    return count;
}

// The real of a constant; -12345 when it is missing or holds no real.
double RealOf(const char* name)
{
    RValue* value = Constant_Lookup(name);
    // The kind is checked before val is read, so a string or array constant cannot pass for a
    // number. -12345 is a value no case here expects of a real constant.
    if (value == nullptr || RValue_Kind(value) != VALUE_REAL) return -12345;
    return value->val;
}

// A clean table, the message boxes caught instead of shown, the flags and
// services of the test put back afterwards.
class Constants : public testing::Test {
protected:
    // Saves the globals before it changes any of them; the other order would make TearDown put
    // back the test's own settings.
    void SetUp() override
    {
        m_savedServices = g_ConstantServices;
        m_savedNewerModel = g_NewerRuntimeModel;
        m_savedHeadless = g_Headless;
        g_ConstantServices.steamFlag = SteamFlag;
        s_SteamFlag = false;
        g_NewerRuntimeModel = false;
        g_Headless = false;
        s_Boxes.clear();
        Platform_SetMessageBoxHook(CaptureBox);
        // Option constants are kept apart from the table, and clearing them does not take entries
        // out of it, so each store is emptied by its own call.
        Constant_Free();
        Constant_ClearOptionConstants();
    }
    // Empties both stores and unhooks CaptureBox, so later tests in the same process meet neither
    // these constants nor the capture.
    void TearDown() override
    {
        Constant_Free();
        Constant_ClearOptionConstants();
        Platform_SetMessageBoxHook(nullptr);
        g_ConstantServices = m_savedServices;
        g_NewerRuntimeModel = m_savedNewerModel;
        g_Headless = m_savedHeadless;
    }

    // Protected and not private because a test body, which is a class derived from this one, puts
    // these services back itself to reach the real object finder.
    ConstantServices m_savedServices;  // the finders the modules installed

private:
    bool m_savedNewerModel = false;
    bool m_savedHeadless = false;
};

}  // namespace

// Needs no fixture, since the check is on the text alone. A name is made of ASCII letters, digits
// and underscores and does not begin with a digit; the bytes of a UTF-8 letter, an empty text and
// null are all refused.
TEST(ConstantNames, Validity)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"_x", true}, {"a1", true}, {"A_b9", true}, {"_", true}, {"vk_left", true},
        {"1abc", false}, {"my-const", false}, {"", false}, {nullptr, false}, {"a b", false},
        {"caf\xC3\xA9", false}, {"\xC3\xA9t\xC3\xA9", false}, {"$x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Constant_IsValidName(c.text), c.valid) << (c.text != nullptr ? c.text : "(null)");
}

// "dup" and "Dup" are two entries of one name to the lookup, so each spelling answers 2, the later
// value. "du" and "dupe" show that the whole name has to match, not a prefix.
TEST_F(Constants, LookupFindsTheLastDefinitionIgnoringCase)
{
    Constant_AddReal("dup", 1);
    Constant_AddReal("Dup", 2);
    Constant_AddReal("other", 3);
    struct Case {
        const char* name;
        double expected;  // -12345: not found
    } cases[] = {
        {"dup", 2}, {"DUP", 2}, {"dUp", 2}, {"OTHER", 3}, {"du", -12345}, {"dupe", -12345}, {"", -12345},
    };
    for (const Case& c : cases) EXPECT_EQ(RealOf(c.name), c.expected) << c.name;
    EXPECT_EQ(Constant_Lookup(nullptr), nullptr);
}

TEST_F(Constants, BuiltinValuesAndRepeatedNames)
{
    Constant_RegisterBuiltins();
    struct Case {
        const char* name;
        // pi is registered at float precision, so the expected value is rounded to float and
        // widened again; the plain double literal would not compare equal.
        double expected;
    } cases[] = {
        {"self", -1}, {"local", -7}, {"pi", double(float(3.14159265358979323846))},
        {"c_orange", 4235519}, {"c_silver", 12632256}, {"bm_src_alpha_sat", 11},
        {"VK_LEFT", 37}, {"vk_f12", 123}, {"vk_numpad9", 105}, {"vk_ralt", 165},
        {"gp_face1", 32769}, {"gp_axisrv", 32788}, {"ev_clean_up", 12}, {"ev_trigger", 11},
        {"ev_joystick1_button1", 21}, {"ev_joystick2_button8", 43}, {"ev_mouse_wheel_down", 61},
        {"ev_user15", 25}, {"ev_close_button", 30}, {"ev_step_end", 2}, {"ev_system_event", 75},
        {"cr_size_all", -22}, {"pt_shape_snow", 13}, {"ps_change_motion", 2}, {"ef_snow", 11},
        {"display_portrait_flipped", 3}, {"os_tvos", 20}, {"phy_joint_frequency", 18},
        {"phy_debug_render_collision_pairs", 64}, {"ov_achievements", 5}, {"lb_disp_time_ms", 3},
        {"ugc_query_RankedByTextSearch", 11}, {"ugc_sortorder_ForModeration", 6},
        {"ugc_list_Followed", 8}, {"ugc_match_ControllerBindings", 11}, {"timezone_utc", 1},
        {"buffer_network", 5}, {"buffer_u8", 1}, {"buffer_text", 13}, {"buffer_surface_copy", 0},
        // the platform constants that close the registration
        {"os_amazon", 19}, {"os_llvm_win32", 65536}, {"os_llvm_winphone", 65543},
        {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2},
        {"browser_ie_mobile", 10}, {"of_challenge_tie", 2}, {"leaderboard_type_time_mins_secs", 1},
        {"achievement_challenge_launched", 1011}, {"achievement_stat_event", 1015},
        {"achievement_filter_friends_alt", 3}, {"asset_unknown", -1}, {"asset_timeline", 8},
        {"ds_type_priority", 6}, {"fb_login_forcing_safari", 5},
    };
    // RealOf goes through Constant_Lookup, which is why "VK_LEFT" in capitals finds its constant
    // too.
    for (const Case& c : cases) EXPECT_EQ(RealOf(c.name), c.expected) << c.name;

    // Both audio groups are registered; the last definition answers.
    EXPECT_EQ(CountNamed("audio_3d"), 2);
    EXPECT_EQ(RealOf("audio_3d"), 2);
    // Positions follow the order of registration, so these two lines pin both ends of the list: a
    // group added before the first or after the last fails here.
    EXPECT_STREQ(Constant_GetName(0), "self");
    EXPECT_STREQ(Constant_GetName(Constant_Count() - 1), "fb_login_forcing_safari");
}

TEST_F(Constants, FlagsSelectTheConditionalConstants)
{
    struct Case {
        bool newerModel;
        bool steam;
        // The Steam flag takes away two entries in either model, dll_cdecl and dll_stdcall: 480
        // becomes 478 and 514 becomes 512. Adding or removing a builtin means changing the sums of
        // each row it is registered in.
        int count;  // the language list, then the platform constants
    } cases[] = {
        {false, false, 480 + 94},
        {false, true, 478 + 94},
        {true, false, 514 + 116},
        {true, true, 512 + 116},
    };
    for (const Case& c : cases) {
        g_NewerRuntimeModel = c.newerModel;
        s_SteamFlag = c.steam;
        // Called again without Constant_Free in between. The counts hold only because registering
        // starts from an empty table; otherwise the second round would find 574 entries more than
        // it expects.
        Constant_RegisterBuiltins();
        std::string label = std::string(c.newerModel ? "newer" : "older") + (c.steam ? " steam" : "");
        EXPECT_EQ(Constant_Count(), c.count) << label;
        // A sum over names that belong to the newer model alone: one of each makes 5, and the
        // older model must have none.
        EXPECT_EQ(CountNamed("tf_point") + CountNamed("mip_markedonly") + CountNamed("ev_cleanup") +
                      CountNamed("ev_gesture") + CountNamed("ev_pre_create"),
                  c.newerModel ? 5 : 0) << label;
        EXPECT_EQ(RealOf("ev_global_gesture_rotate_end"), c.newerModel ? 76 : -12345) << label;
        EXPECT_EQ(RealOf("kbv_autocapitalize_characters"), c.newerModel ? 3 : -12345) << label;
        // The older model registers os_psp twice, so the count is 2 and not 1.
        EXPECT_EQ(CountNamed("os_psp"), c.newerModel ? 0 : 2) << label;
        EXPECT_EQ(CountNamed("dll_cdecl") + CountNamed("dll_stdcall"), c.steam ? 0 : 2) << label;
    }
}

TEST_F(Constants, RegisteringForAnotherGameLeavesNothingOfTheFirst)
{
    g_NewerRuntimeModel = true;
    s_SteamFlag = true;
    Constant_RegisterBuiltins();
    // Asserted, because finding the name gone after the second registration proves nothing unless
    // it was there first.
    ASSERT_TRUE(Constant_DefineFromExtension("first_game_only", "1"));

    // The restart into a game of the older model without Steam.
    g_NewerRuntimeModel = false;
    s_SteamFlag = false;
    Constant_RegisterBuiltins();
    EXPECT_EQ(Constant_Count(), 480 + 94);
    EXPECT_EQ(Constant_Lookup("first_game_only"), nullptr);
    EXPECT_EQ(Constant_Lookup("tf_point"), nullptr);
    EXPECT_EQ(RealOf("dll_stdcall"), 1);
    EXPECT_EQ(RealOf("os_psp"), 2);
    // A second registration that appended to the first would leave two of these, which a lookup by
    // name would not show.
    EXPECT_EQ(CountNamed("self"), 1);
}

// Blanks around name and value are cut off, then the whole value must read as a number. "0x1f" and
// "$FF" are hexadecimal, "010" is decimal 10, and "12abc" gives 0 rather than 12 because of what
// follows the digits. A value that is no number still defines the constant, as 0.
TEST_F(Constants, DefineFromTextsTrimsAndReadsNumbers)
{
    struct Case {
        const char* name;
        const char* value;
        const char* stored;
        double expected;
    } cases[] = {
        {"  my_const  ", "5", "my_const", 5},
        {"\tlevel_max\r\n", " 12.5 ", "level_max", 12.5},
        {"hex_lower", "0x1f", "hex_lower", 31},
        {"hex_upper", "0X1F", "hex_upper", 31},
        {"hex_dollar", "$FF", "hex_dollar", 255},
        {"negative", "-3", "negative", -3},
        {"negative_hex", "-0x10", "negative_hex", -16},
        {"exponent", "1e3", "exponent", 1000},
        {"fraction", ".25", "fraction", 0.25},
        {"leading_zero", "010", "leading_zero", 10},
        {"word", "hello", "word", 0},
        {"trailing_word", "12abc", "trailing_word", 0},
        {"bare_prefix", "0x", "bare_prefix", 0},
        {"bad_hex", "0x1g", "bad_hex", 0},
        {"two_points", "1.5.2", "two_points", 0},
        {"infinity", "inf", "infinity", 0},
        {"empty_value", "", "empty_value", 0},
        {"no_value", nullptr, "no_value", 0},
        // A no-break space is no ASCII blank: the text is no number.
        {"utf8_value", "5\xC2\xA0", "utf8_value", 0},
        {"utf8_text", "\xC3\xA9t\xC3\xA9", "utf8_text", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Constant_DefineFromExtension(c.name, c.value)) << c.stored;
        // A new definition goes to the end of the table, so the last position shows the name as it
        // was stored, already trimmed.
        EXPECT_STREQ(Constant_GetName(Constant_Count() - 1), c.stored);
        EXPECT_EQ(RealOf(c.stored), c.expected) << c.stored;
    }
    // Only a bad name raises a box; the values that fell back to 0 above did so silently.
    EXPECT_TRUE(s_Boxes.empty());
}

TEST_F(Constants, InvalidNamesAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        // The message puts two spaces after the trimmed name. With an empty, blank or null name
        // nothing stands between "name " and those two, which makes three spaces in a row.
        const char* message;
    } cases[] = {
        {"1abc", "Constant name 1abc  is not valid."},
        {" my-const ", "Constant name my-const  is not valid."},
        {"", "Constant name   is not valid."},
        {" \t ", "Constant name   is not valid."},
        {nullptr, "Constant name   is not valid."},
        // UTF-8 letters stay in the name, which they make invalid.
        {"caf\xC3\xA9", "Constant name caf\xC3\xA9  is not valid."},
        {"\xC3\xA9t\xC3\xA9 ", "Constant name \xC3\xA9t\xC3\xA9  is not valid."},
    };
    for (const Case& c : cases) {
        s_Boxes.clear();
        EXPECT_FALSE(Constant_DefineFromExtension(c.name, "1")) << c.message;
        // Asserted, since the next line reads the first box and would run past the end of an empty
        // list.
        ASSERT_EQ(s_Boxes.size(), 1u) << c.message;
        EXPECT_EQ(s_Boxes[0], c.message);
    }
    EXPECT_EQ(Constant_Count(), 0);
}

TEST_F(Constants, PrepareDefinesOptionConstantsInOrderAndStopsAtTheFirstInvalid)
{
    ScopedConsoleCapture trace(g_pTraceConsole);
    Constant_RegisterBuiltins();
    // Taken before the options are defined, so the checks below count only what
    // Code_Constant_Prepare adds.
    int builtins = Constant_Count();
    Constant_KeepOptionConstant("VersionMajor", "2");
    Constant_KeepOptionConstant("c_red", " 0x10 ");
    Constant_KeepOptionConstant("bad name", "3");
    Constant_KeepOptionConstant("after_bad", "4");

    EXPECT_FALSE(Code_Constant_Prepare());
    EXPECT_EQ(trace.Text(), "Code_Constant_Prepare() \n");
    // Two of the four options go in. "bad name" ends the run, the ones before it stay defined, and
    // "after_bad" is not reached.
    EXPECT_EQ(Constant_Count(), builtins + 2);
    EXPECT_EQ(RealOf("versionmajor"), 2);
    EXPECT_EQ(RealOf("c_red"), 16);  // the game's definition comes later than the builtin
    EXPECT_EQ(Constant_Lookup("after_bad"), nullptr);
    EXPECT_EQ(s_Boxes, std::vector<std::string>{"Constant name bad name  is not valid."});

    // With no options kept, preparing succeeds and adds nothing. The count still includes the two
    // from the first run, so clearing the options leaves their table entries alone.
    Constant_ClearOptionConstants();
    EXPECT_TRUE(Code_Constant_Prepare());
    EXPECT_EQ(Constant_Count(), builtins + 2);
}

namespace {

// Each asset kind knows one name of its own, and "shared" the sound and room
// kinds both know; every call is recorded in order.
std::vector<std::string> s_Asked;

// A template, so that each kind gets a plain function of its own to put in a service pointer. A
// kind finding its own name answers 100 plus its number, which tells the test who answered; -1
// means not known.
template <int Kind>
int32_t FakeFind(const char* name)
{
    static const char* const kOwnNames[] = {
        "spr_ship", "snd_boom", "obj_unused", "aud_theme", "bg_space", "pth_orbit",
        "fnt_main", "tl_intro", "scr_move", "rm_start", "sh_glow",
    };
    // Records the finder's own name and not the name asked for, so s_Asked reads as the order in
    // which the kinds were called.
    s_Asked.push_back(kOwnNames[Kind]);
    if (std::string(name) == kOwnNames[Kind]) return 100 + Kind;
    if (std::string(name) == "shared" && (Kind == 1 || Kind == 9)) return 200 + Kind;
    if (std::string(name) == "c_red" && Kind == 0) return 5;
    return -1;
}

}  // namespace

TEST_F(Constants, AssetIndexAsksEachKindInOrderThenTheConstantsByExactName)
{
    ConstantServices& s = g_ConstantServices;
    s.spriteFind = FakeFind<0>;
    s.soundFind = FakeFind<1>;
    s.objectFind = FakeFind<2>;
    s.audioFind = FakeFind<3>;
    s.backgroundFind = FakeFind<4>;
    s.pathFind = FakeFind<5>;
    s.fontFind = FakeFind<6>;
    s.timeLineFind = FakeFind<7>;
    s.scriptFind = FakeFind<8>;
    s.roomFind = FakeFind<9>;
    s.shaderFind = FakeFind<10>;
    Constant_RegisterBuiltins();

    RValue result;
    RValue_SetUndefined(&result);
    // The list is static and SetUp does not clear it. Emptied here, it holds the calls of the one
    // search that follows.
    s_Asked.clear();
    // A name nobody knows is the case that reaches every finder; a hit would end the search early.
    // The result was undefined before the call, so the -1 checked next was written by the failed
    // search.
    EXPECT_FALSE(Constant_FindByName("nothing", &result));
    EXPECT_EQ(result.val, -1);
    EXPECT_EQ(s_Asked, (std::vector<std::string>{"spr_ship", "snd_boom", "obj_unused", "aud_theme",
                                                 "bg_space", "pth_orbit", "fnt_main", "tl_intro",
                                                 "scr_move", "rm_start", "sh_glow"}));

    // "shared" is known to kinds 1 and 9, which would answer 201 and 209; 201 shows that the first
    // kind asked wins. "C_BLUE" comes right after a hit, so its -1 also shows that a miss
    // overwrites the previous result.
    struct Case {
        const char* name;
        bool found;
        double expected;
    } cases[] = {
        {"sh_glow", true, 110}, {"tl_intro", true, 107}, {"shared", true, 201},
        {"c_red", true, 5},        // a sprite of that name wins over the constant
        {"c_blue", true, 16711680}, // no asset: the constant
        {"C_BLUE", false, -1},      // constants by exact name here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Constant_FindByName(c.name, &result), c.found) << c.name;
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.name;
        EXPECT_EQ(result.val, c.expected) << c.name;
    }
}

TEST_F(Constants, AssetIndexFindsObjectsThroughTheWorldsTable)
{
    // Puts back the finders that were installed before SetUp, so the search runs through the real
    // object table and not a fake.
    g_ConstantServices = m_savedServices;
    // The objects get indexes 0, 1 and 2. Of the two named obj_rock the first answers, hence 1;
    // obj_ship answers 0 and not the 42 of the constant with the same name.
    World_Build({{"obj_ship", -100}, {"obj_rock", -100}, {"obj_rock", -100}});
    Constant_AddReal("obj_ship", 42);

    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_TRUE(Constant_FindByName("obj_rock", &result));
    EXPECT_EQ(result.val, 1);
    EXPECT_TRUE(Constant_FindByName("obj_ship", &result));
    EXPECT_EQ(result.val, 0);
    // Neither the object nor the constant obj_ship matches in capitals, as both are compared by
    // exact case on this route.
    EXPECT_FALSE(Constant_FindByName("OBJ_SHIP", &result));
    Room_Destroy(Run_Room);
    // Cleared so that the global does not go on pointing at the room just destroyed.
    Run_Room = nullptr;
    Object_Free();
}

TEST_F(Constants, ValuesAreCopiedInAndOut)
{
    RValue text;
    RValue_MakeString(&text, "hello");
    Constant_Add("greeting", &text);
    // Released before the first search, so the text found below has to be held by the table and
    // not by the caller's value.
    RValue_Release(&text);

    RValue result;
    RValue_SetUndefined(&result);
    ASSERT_TRUE(Constant_FindByName("greeting", &result));
    EXPECT_STREQ(RValue_GetStringPtr(&result), "hello");
    // Releasing the value handed out must not take the string from the table; the lookup after it
    // reads the entry once more.
    RValue_Release(&result);
    EXPECT_STREQ(RValue_GetStringPtr(Constant_Lookup("greeting")), "hello");
}

TEST_F(Constants, AnArrayOwnedByItsSlotFollowsTheSlotWhenTheTableGrows)
{
    // An array nobody owns any more, so that the constant's slot claims it.
    RValue original;
    RValue_SetUndefined(&original);
    RValue element;
    RValue_SetReal(&element, 7);
    RValue_SetIndexed(&original, &element, 0);
    RValue holder;
    RValue_CopyConstruct(&holder, &original);
    RValue_Release(&original);
    // The condition the test rests on: the copy still holds the array, but releasing the original
    // has left it without an owner, free for the table's slot to claim.
    ASSERT_EQ(holder.pRefArray->owner, nullptr);

    Constant_Add("table", &holder);
    RValue_Release(&holder);
    // Enough entries to make the table grow and move its slots. Repeating one name is fine, since
    // definitions are added and not replaced.
    for (int i = 0; i < 300; ++i) Constant_AddReal("filler", i);

    RValue* slot = Constant_Lookup("table");
    ASSERT_NE(slot, nullptr);
    // The owner is the address of a slot, so it has to be set anew when the slot moves. One still
    // naming the former address would fail here.
    EXPECT_EQ(slot->pRefArray->owner, slot);
}
