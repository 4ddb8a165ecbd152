// Without the storefront library the layer stays off: a game whose data names
// no application id loads nothing and logs nothing; one that names an id but
// finds no library logs why; a library without every call leaves the layer
// off. Every storefront builtin then gives its fallback.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builtins/Builtin_Names.h"
#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "services/Storefront_Main.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/TempFolder.h"

namespace {

// The registry with the game data's application id, the library looked for at
// the path given, and the layer shut and forgotten afterwards.
struct StorefrontRegistry {
    // Declared before the registry because the layer may log as soon as the registry is made, and
    // the capture has to be running by then.
    ScopedConsoleCapture debug{g_pDebugConsole};
    std::unique_ptr<BuiltinRegistryScope> registry;
    StorefrontRegistry(uint32_t appId, const std::string& library, const std::string& exe = "")
    {
        // The id and both paths must be in place before the registry is made, since making it
        // starts the layer, which reads them.
        g_GameDataHeader.steamAppId = appId;
        Storefront_SetLibraryPath(library);
        Storefront_SetExecutablePath(exe);
        registry = std::make_unique<BuiltinRegistryScope>();
    }
    ~StorefrontRegistry()
    {
        // Runs while the registry member still exists. Forgetting the failure matters because a
        // failed start is remembered for the whole process and would keep a later test from trying
        // again.
        Storefront_Shutdown();
        Storefront_ForgetFailure();
        Storefront_SetLibraryPath("");
        Storefront_SetExecutablePath("");
        g_GameDataHeader.steamAppId = 0;
    }
};

std::vector<std::string> StorefrontNames()
{
    std::vector<std::string> names;
    // The storefront names are listed in a table with others; rfind with position 0 matches at the
    // start only, so this picks the names by prefix.
    for (const BuiltinName& entry : BuiltinNames_Shaders())
        if (std::string(entry.name).rfind("steam_", 0) == 0) names.push_back(entry.name);
    return names;
}

} // namespace

TEST(StorefrontOff, EveryBuiltinGivesItsFallbackAndLogsNothing)
{
    StorefrontRegistry scope(0, "");
    // Names the builtins whose fallback differs from the usual -1.
    const std::map<std::string, std::string> special = {
        {"steam_initialised", "0"},
        {"steam_get_persona_name", "''"},
        {"steam_file_read", "''"},
        {"steam_current_game_language", "''"},
        {"steam_available_languages", "''"},
        {"steam_get_user_steam_id", "int64:-1"},
        {"steam_activate_overlay_browser", "0"},
        {"steam_activate_overlay_user", "0"},
        {"steam_activate_overlay_store", "0"},
        {"steam_get_user_persona_name", "0"},
        {"steam_ugc_start_item_update", "undefined"},
        {"steam_reset_all_stats", "undefined"},
        {"steam_reset_all_stats_achievements", "undefined"},
        {"steam_ugc_create_query_user", "int64:-1"},
        {"steam_ugc_create_query_user_ex", "int64:-1"},
        {"steam_ugc_create_query_all", "int64:-1"},
        {"steam_ugc_create_query_all_ex", "int64:-1"},
    };
    const std::vector<std::string> names = StorefrontNames();
    // A fixed count, so that a prefix filter finding nothing cannot let the loop pass empty. It
    // changes when a storefront builtin is added or removed.
    EXPECT_EQ(names.size(), 82u);
    for (const std::string& name : names) {
        int id = -1;
        ASSERT_TRUE(Function_Find(name.c_str(), &id)) << name;
        EXPECT_FALSE(Function_IsNotImplemented(id)) << name;
        const auto found = special.find(name);
        std::vector<RValue> args;
        // Every builtin gets seven reals, whatever number or kind it takes, so the fallback has to
        // hold even where a text would be expected.
        for (int i = 0; i < 7; ++i) args.push_back(MakeReal(1));
        EXPECT_EQ(CallAndDescribe(name.c_str(), std::move(args)), found != special.end() ? found->second : "-1")
            << name;
    }
    EXPECT_EQ(scope.debug.Text(), "");
}

TEST(StorefrontOff, AMissingLibraryIsLoggedInOrderAndTheAppIdFileWritten)
{
    TempFolder folder("sfoff");
    // Longer than "250", so leftover characters would show if the file were written over without
    // being cut.
    folder.Write("storefront_appid.txt", "old text here");
    StorefrontRegistry scope(250, folder.Join("no-such-library.so"), folder.Join("orbit-courier"));
    // The id file is written although the library cannot be loaded.
    EXPECT_EQ(TempFolder::Read(folder.Join("storefront_appid.txt")), "250");
    const std::string log = scope.debug.Text();
    // The search for a line starts behind the one before it, which checks the order as well as the
    // presence.
    size_t at = 0;
    for (const std::string& line :
         {"storefrontfile:" + folder.Join("storefront_appid.txt") + "\n", std::string("Storefront_Init\n"),
          std::string("ERROR: Failed to load libstorefront_api.so error "),
          std::string("Failed LoadLibrary() call: Error loading the storefront library\n"),
          std::string("StorefrontInit failed: Error loading the storefront library\n")}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(CallAndDescribe("steam_initialised", {}), "0");
    // Emptied so that the second attempt's log can be compared whole.
    scope.debug.console.text.clear();
    Storefront_Init();  // a failed attempt is not made again
    EXPECT_EQ(scope.debug.Text(), "Storefront already initialised\n");
}
