// The builtins of services this platform lacks: their fixed answers, the
// lines that say a feature is missing, and the argument checks they keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

// Each row is one call judged three ways: by its described result, its console line and its
// runtime error. These vary independently: a number given as a tile title prints the usage line
// without an error, a bad ads slot gives an error without a line, and ten tile images give both.
TEST(ServiceStubs, EachAnswersAsAPlatformWithoutTheServiceWithItsLinesAndErrors)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    const std::string missingTiles = "Windows Phone functionality not supported on this platform\n";
    // Builds that many equal text arguments, for the border between nine tile images, a legal
    // count, and ten, an illegal one.
    auto texts = [](int count) {
        std::vector<RValue> out;
        for (int i = 0; i < count; ++i) out.push_back(MakeText("tile.png"));
        return out;
    };
    // In the analytics rows, name and number pairs follow the event's name: "level" with 3 passes
    // and the lone "extra" after it goes unreported, while "level" with a text is malformed.
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<RValue> args;
        std::string result;   // DescribeValue of the result
        std::string line;     // the debug console's line
        const char* error;    // a runtime error's text; null: none
    } cases[] = {
        {"slot 5 is past the slots", "ads_disable", {MakeReal(5)}, "undefined", "", "Illegal advertising slot number"},
        {"slot 4 is the last", "ads_disable", {MakeReal(4)}, "undefined", "", nullptr},
        {"display size of a bad slot", "ads_get_display_width", {MakeReal(-1)}, "0", "",
         "Illegal advertising slot number"},
        {"a number and a lone extra argument", "analytics_event_ext",
         {MakeText("won"), MakeText("level"), MakeReal(3), MakeText("extra")}, "undefined", "", nullptr},
        {"a text value", "analytics_event_ext", {MakeText("won"), MakeText("level"), MakeText("three")}, "undefined",
         "", "malformed analytics parameter must be string, number pair"},
        {"a tile title of a number", "winphone_tile_title", {MakeReal(5)}, "0",
         "incorrect arguments to winphone_tile_title( title )\n", nullptr},
        {"a tile title of a text", "winphone_tile_title", {MakeText("Orbit")}, "0", missingTiles, nullptr},
        {"a tile image of a number", "winphone_tile_back_image", {MakeReal(1)}, "0",
         "incorrect arguments to winphone_tile_back_image( filename )\n", nullptr},
        {"ten tile images", "winphone_tile_cycle_images", texts(10), "0",
         "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n",
         "Illegal argument count"},
        {"nine tile images", "winphone_tile_cycle_images", texts(9), "0", missingTiles, nullptr},
        {"a notification", "push_local_notification", {MakeReal(0), MakeText("t"), MakeText("m"), MakeText("d")}, "0",
         "Push notification functionality not supported on this platform\n", nullptr},
        {"no notifications", "push_get_first_local_notification", {MakeReal(0)}, "-1", "", nullptr},
        {"the social network is idle", "facebook_status", {}, "'IDLE'", "", nullptr},
        {"no user", "facebook_user_id", {}, "''", "", nullptr},
        {"no interstitial", "ads_interstitial_available", {}, "0", "", nullptr},
        {"an empty extension text", "extension_stubfunc_string", {}, "''", "", nullptr},
    };
    for (Case& c : cases) {
        // Made anew for each row, so its text holds the output of this call alone.
        ScopedConsoleCapture debug(g_pDebugConsole);
        RValue result = CallBuiltin(c.builtin, std::move(c.args));
        EXPECT_EQ(DescribeValue(result), c.result) << c.name;
        RValue_Release(&result);
        // A headless run also says its errors on the debug console: the lines
        // of the builtin are what is left without the report.
        const std::string reported = errors.Take();
        std::string lines = debug.Text();
        // Cuts the report out wherever it stands; for ten tile images the usage line is what
        // remains. With no report, or one that isn't on the console, the lines are compared as
        // they are.
        if (const size_t at = reported.empty() ? std::string::npos : lines.find(reported); at != std::string::npos)
            lines.erase(at, reported.size());
        EXPECT_EQ(lines, c.line) << c.name;
        if (c.error == nullptr) EXPECT_EQ(reported, "") << c.name;
        else EXPECT_NE(reported.find(c.error), std::string::npos) << c.name << ": " << reported;
    }
}

// The console and store builtins answer -1 without reading their arguments
// (undefined ones would be reported if read); the other desktop's answer 0
// with one line each call.
TEST(ServiceStubs, ConsoleAndStoreBuiltinsAnswerMinusOneAndTheOtherDesktopsZeroWithALine)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    int consoles = 0, desktops = 0;
    // Goes through the whole registry instead of a list of names, so a builtin added under one of
    // the prefixes below is checked too.
    for (int k = 0; k < Function_Count(); ++k) {
        const char* name = nullptr;
        int count = 0;
        Function_GetInfo(k, &name, nullptr, &count, nullptr);
        const std::string text = name;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the name begins with the prefix.
        const bool desktop = text.rfind("win8_", 0) == 0;
        const bool console = text.rfind("xboxone_", 0) == 0 || text.rfind("xboxlive_", 0) == 0 ||
                             text.rfind("switch_", 0) == 0 || text.rfind("psn_", 0) == 0 ||
                             text.rfind("ps4_", 0) == 0 || text.rfind("uwp_", 0) == 0 ||
                             text.rfind("matchmaking_", 0) == 0 || text.rfind("video_", 0) == 0;
        if (!desktop && !console) continue;
        // A builtin with a negative count gets two arguments; the others get exactly the count
        // they are registered with.
        std::vector<RValue> args(size_t(count < 0 ? 2 : count), MakeUndefined());
        ScopedConsoleCapture debug(g_pDebugConsole);
        RValue result = CallBuiltin(name, std::move(args));
        EXPECT_EQ(DescribeValue(result), desktop ? "0" : "-1") << text;
        RValue_Release(&result);
        // The comparison is exact: a win8_ call has to print its line once, and a console or store
        // call nothing.
        EXPECT_EQ(debug.Text(), desktop ? "Windows8 functionality not supported\n" : "") << text;
        EXPECT_TRUE(errors.Take().empty()) << text;
        ++(desktop ? desktops : consoles);
    }
    // Without the totals, a loop that matched no names would check nothing and still pass. Adding
    // or removing a builtin under these prefixes means changing the number here.
    EXPECT_EQ(consoles, 278);
    EXPECT_EQ(desktops, 33);
}
