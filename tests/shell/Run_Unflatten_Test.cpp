/*
 * Checks the renaming that turns flattened names, in which "@" stands for a folder separator, back
 * into files inside folders. Each test gets a temporary folder with a "game" folder below it, so a
 * file that climbs out of the game folder lands where the test can look for it. One test runs the
 * pass over the whole folder and counts its moves; the other hands single names to the function
 * that must refuse them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "foundation/Console.h"
#include "shell/Run_Unflatten.h"
#include "support/CaptureConsole.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class Unflatten : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(game); }

    // Writes a file below the game folder.
    void Write(const std::string& name, const std::string& text) { folder.Write("game/" + name, text); }

    TempFolder folder{"unflatten"};
    // Built from folder.path, so it must stay declared after folder: members are initialised in
    // the order of declaration.
    const fs::path game = fs::path(folder.path) / "game";
    ScopedConsoleCapture debug{g_pDebugConsole};
};

TEST_F(Unflatten, NamesWithSeparatorsMoveIntoTheirFolders)
{
    Write("a@b@c.txt", "abc");
    Write("plain.txt", "plain");
    Write("locked@x.txt", "locked");
    chmod((game / "locked@x.txt").c_str(), 0444);
    fs::create_directory(game / "folder@inside");

    // One move out of four entries: the others have no separator, are read-only or are a folder.
    EXPECT_EQ(Win32_UnflattenAllFiles(game.string()), 1);
    EXPECT_EQ(TempFolder::Read(game / "a" / "b" / "c.txt"), "abc");
    EXPECT_FALSE(fs::exists(game / "a@b@c.txt"));
    EXPECT_TRUE(fs::exists(game / "plain.txt")) << "no separator: untouched";
    EXPECT_TRUE(fs::exists(game / "locked@x.txt")) << "read-only: not moved";
    EXPECT_TRUE(fs::is_directory(game / "folder@inside")) << "folders stay";
    EXPECT_NE(debug.Text().find("a/b/c.txt"), std::string::npos) << "each move is logged";
}

TEST_F(Unflatten, NamesThatWouldLeaveTheGameFolderOrReplaceAFileStay)
{
    const fs::path outside = game.parent_path();
    fs::create_symlink(outside, game / "link");
    Write("keep@me.txt", "old");
    fs::create_directory(game / "keep");
    Write("keep/me.txt", "existing");

    // These give a parent step, a dot step, an empty first, middle and last part, a way through
    // the symlink, and a path that is already taken.
    const char* names[] = {"..@escape.txt", ".@dot.txt", "@rooted.txt", "a@@b.txt", "trailing@",
                           "link@through.txt", "keep@me.txt"};
    for (const char* name : names) {
        Write(name, "x");
        EXPECT_FALSE(Win32_UnflattenFileName(game.string(), name)) << name;
        EXPECT_TRUE(fs::exists(game / name)) << name;
    }
    EXPECT_FALSE(fs::exists(outside / "escape.txt"));
    EXPECT_FALSE(fs::exists(outside / "through.txt")) << "a link is no folder of the game";
    EXPECT_EQ(TempFolder::Read(game / "keep" / "me.txt"), "existing") << "never overwritten";
}

}  // namespace
