// What game code learns of the machine: the language table, the pause that
// lasts one step, the system summary's form, the adapter map and the fixed
// answers of a desktop.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "services/Os_Queries.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"

namespace {

// Calls the machine queries through their builtins and their C++ functions, and compares the
// answers with fixed values or a fixed form. The adapter list and the window focus are read
// through hooks in g_OsQueryServices, which the tests replace so that the expected text does not
// depend on the machine. The hooks and the pause state are global, so the fixture clears both
// after a test; a test sets its hook first and asks afterwards.
std::vector<OsAdapterFacts> TwoAdapters()
{
    OsAdapterFacts first;
    first.description = "First GPU";
    first.deviceName = "DISPLAY1";
    first.width = 1920;
    first.height = 1080;
    first.refreshRate = 60;
    first.bitsPerPixel = 32;
    // A copy of the first, so both share DISPLAY1, 60 and 32, and differ in description and size
    // alone.
    OsAdapterFacts second = first;
    second.description = "Second GPU";
    second.width = 1280;
    second.height = 720;
    return {first, second};
}

class OsQueries : public testing::Test {
protected:
    void TearDown() override
    {
        g_OsQueryServices = {};
        Pause_Reset();
    }
    BuiltinRegistryScope m_registry;
};

// Takes over the value: its text is made first, because the release may free what the value points
// to.
std::string Text(RValue value)
{
    std::string text = DescribeValue(value);
    RValue_Release(&value);
    return text;
}

} // namespace

TEST_F(OsQueries, TheLanguageIsTheTablesCodeForTheLocalesLanguage)
{
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {
        {"en", "en"}, {"de", "de"}, {"ca", "ca"}, {"fil", "fil"},
        {"hsb", "dsb"},  // both Sorbian languages share a number; the first row answers
        {"nb", "no"}, {"nn", "no"},  // the locale's Norwegian codes
        {"xx", "--"}, {"", "--"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Os_LanguageCode(c.locale), c.code) << c.locale;
}

TEST_F(OsQueries, ASwitchToAnotherApplicationIsAPauseForExactlyOneStep)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    // Registering does not pause yet. The first tick turns the answer to 1, the second turns it
    // back to 0, and the third finds nothing to do, which is why the log ends with two lines.
    Pause_RegisterEvent();
    EXPECT_EQ(CallBuiltinReal("os_is_paused", {}), 0) << "not before the step begins";
    Pause_Tick();
    EXPECT_EQ(CallBuiltinReal("os_is_paused", {}), 1);
    EXPECT_EQ(CallBuiltinReal("Tavi_OSPauseEvent", {}), 1);
    Pause_Tick();
    EXPECT_EQ(CallBuiltinReal("os_is_paused", {}), 0);
    Pause_Tick();
    EXPECT_EQ(debug.Text(), "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

TEST_F(OsQueries, TheSummaryListsSixEntriesAndEachMonitorFromTheLast)
{
    g_OsQueryServices.adapters = TwoAdapters;
    const std::string summary = Os_SystemSummary();
    // regex_match needs the whole summary to fit, so an added, missing or reordered entry fails
    // here. The group takes the monitor text between its quotes.
    const std::regex form("\"cpu\" : \"[^\"]*\",\"cpuN\" : \"[0-9]+,[0-9]+\",\"w64\" : \"64\","
                          "\"phyM\" : \"0x[0-9a-f]{16}\",\"ldM\" : \"[0-9]+\",\"mon\" : \"(.*)\",");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(summary, match, form)) << summary;
    // The count comes first, then the adapters from index 1 down to 0.
    EXPECT_EQ(match[1].str(), "2,(1280,720,60,32,'Second GPU',0x00000000,)(1920,1080,60,32,'First GPU',0x00000000,)");
}

TEST_F(OsQueries, TheInfoMapHoldsFiveEntriesAnAdapterAndTheMachineId)
{
    g_OsQueryServices.adapters = TwoAdapters;
    const double map = CallBuiltinReal("os_get_info", {});
    // Five entries for each of two adapters and one for the machine id: 2 * 5 + 1 = 11.
    EXPECT_EQ(CallBuiltinReal("ds_map_size", {MakeReal(map)}), 11);
    // The number in the key counts from 0, so 1 is the second adapter, and its name is the
    // description, not deviceName.
    EXPECT_EQ(Text(CallBuiltin("ds_map_find_value", {MakeReal(map), MakeText("video_adapter_1_name")})),
              "'Second GPU'");
    EXPECT_NE(Text(CallBuiltin("ds_map_find_value", {MakeReal(map), MakeText("udid")})), "undefined");
    // The caller owns the map and must destroy it; Text is used here just to release the result.
    Text(CallBuiltin("ds_map_destroy", {MakeReal(map)}));
}

TEST_F(OsQueries, ADesktopGivesItsFixedAnswers)
{
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double result;
    } cases[] = {
        {"code_is_compiled", {}, 1},       {"device_get_tilt_x", {}, 0},     {"Tavi_GetTiltZ", {}, 0},
        {"device_is_keypad_open", {}, 0},  {"Tavi_GetPlatform", {}, 0},      {"Tavi_GetDevice", {}, -1},
        {"Tavi_GetCPUDetails", {}, 0},     {"os_request_permission", {3}, 0}, {"os_check_permission", {3}, 0},
        {"os_lock_orientation", {1}, 0},   {"os_lock_orientation", {0}, 0},
        {"display_get_dpi_x", {}, 96},     {"display_get_dpi_y", {}, 96},  // no display tells its own
        {"window_has_focus", {}, 1},       // no window: nothing took the focus
    };
    for (const Case& c : cases) EXPECT_EQ(CallForReal(c.builtin, c.args), c.result) << c.builtin;
    g_OsQueryServices.windowHasFocus = [] { return false; };
    EXPECT_EQ(CallForReal("window_has_focus", {}), 0);
    // Read before the other timer: two readings of one clock in this order cannot decrease.
    const double before = CallForReal("get_timer", {});
    EXPECT_GE(CallForReal("Tavi_GetTimer", {}), before) << "microseconds since the start";
}
