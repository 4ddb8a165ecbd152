/*
 * Checks how names given for writing become paths in the save folder: which are accepted, which
 * are refused with a console message, and which directories appear on the way. The fixture points
 * the shared folder setting below a temporary root before a test body runs. The last test works on
 * the default folder instead, steered by environment variables that it changes for its own
 * duration.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/Save_Area.h"
#include "support/CaptureConsole.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A fresh save folder below a temporary directory, removed afterwards.
class SaveArea : public testing::Test {
protected:
    void SetUp() override { SaveArea_SetFolder(root + "/save"); }
    void TearDown() override { SaveArea_SetFolder(""); }
    TempFolder folder{"save-area"};
    // Initialised from folder, so it must stay declared after it.
    const std::string root = folder.path;
};

TEST_F(SaveArea, NamesResolveBelowTheFolderWhichIsMadeOnTheWay)
{
    EXPECT_EQ(SaveArea_GetFolder(), root + "/save/");
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"shot.png", "/save/shot.png"},
        {"a/b/shot.png", "/save/a/b/shot.png"},
        {"..not-up", "/save/..not-up"},
    };
    for (const Case& c : cases) {
        std::string path;
        ASSERT_TRUE(SaveArea_ResolveWrite(c.name, &path)) << c.name;
        EXPECT_EQ(path, root + c.path);
        EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path())) << c.name;
    }
}

TEST_F(SaveArea, NamesThatLeaveTheFolderAreRefusedAndMakeNothing)
{
    // "a/.." climbs no higher than the save folder and is still refused, as are empty components
    // and a trailing slash.
    const char* refused[] = {"", "/tmp/shot.png", "../shot.png", "a/../../shot.png", "a/..",
                             "..",  "a//shot.png", "a/",           "/"};
    for (const char* name : refused) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        std::string path = "untouched";
        EXPECT_FALSE(SaveArea_ResolveWrite(name, &path)) << name;
        EXPECT_EQ(path, "untouched");
        EXPECT_EQ(debug.Text(), "Error! not allowing save with filename '" + std::string(name) + "'.\n");
    }
    EXPECT_FALSE(fs::exists(root + "/save"));
}

// A full path that already lies in the save area is written where it says,
// as every other write there is; one that leaves it through ".." is not.
TEST_F(SaveArea, AFullPathInsideTheFolderMapsToItself)
{
    // canonical() throws on a path that does not exist, so it is applied to the root and "/save",
    // not made yet, is appended.
    const std::string save = fs::canonical(root).string() + "/save";
    SaveArea_SetFolder(save);
    struct Case {
        std::string name;
        std::string path;  // "" when refused
    } cases[] = {
        {save + "/shot.png", save + "/shot.png"},
        {save + "/shots/one.png", save + "/shots/one.png"},
        {save + "/../shot.png", ""},
        {save + "/shots/../../shot.png", ""},
        {save + "/", ""},
    };
    for (const Case& c : cases) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        std::string path;
        // The path starts empty, so a refused case also shows that it was left alone.
        EXPECT_EQ(SaveArea_ResolveWrite(c.name, &path), !c.path.empty()) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        if (!c.path.empty()) {
            EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path())) << c.name;
        }
    }
    // Both refused names with ".." would have landed here.
    EXPECT_FALSE(fs::exists(fs::canonical(root).string() + "/shot.png"));
}

TEST_F(SaveArea, TheDefaultFolderFollowsTheDataHome)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv or unsetenv may invalidate the pointer getenv returned.
    const std::string xdg = savedXdg != nullptr ? savedXdg : "";
    SaveArea_SetFolder("");
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    EXPECT_EQ(SaveArea_GetFolder(), root + "/data/orbit-courier/");

    SaveArea_SetFolder("");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(SaveArea_GetFolder(), std::string(home != nullptr ? home : "") + "/.local/share/orbit-courier/");

    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (savedXdg != nullptr) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

} // namespace
