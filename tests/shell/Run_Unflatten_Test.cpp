#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "foundation/Console.h"
#include "shell/Run_Unflatten.h"
#include "support/CaptureConsole.h"

namespace fs = std::filesystem;

namespace {

class Unflatten : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/unflatten_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        game = fs::path(made) / "game";
        fs::create_directory(game);
    }
    void TearDown() override { fs::remove_all(game.parent_path()); }

    void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path) << text;
    }
    std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path game;
    ScopedConsoleCapture debug{g_pDebugConsole};
};

TEST_F(Unflatten, NamesWithSeparatorsMoveIntoTheirFolders)
{
    Write(game / "a@b@c.txt", "abc");
    Write(game / "plain.txt", "plain");
    Write(game / "locked@x.txt", "locked");
    chmod((game / "locked@x.txt").c_str(), 0444);
    fs::create_directory(game / "folder@inside");

    EXPECT_EQ(Win32_UnflattenAllFiles(game.string()), 1);
    EXPECT_EQ(Read(game / "a" / "b" / "c.txt"), "abc");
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
    Write(game / "keep@me.txt", "old");
    fs::create_directory(game / "keep");
    Write(game / "keep" / "me.txt", "existing");

    const char* names[] = {"..@escape.txt", ".@dot.txt", "@rooted.txt", "a@@b.txt", "trailing@",
                           "link@through.txt", "keep@me.txt"};
    for (const char* name : names) {
        Write(game / name, "x");
        EXPECT_FALSE(Win32_UnflattenFileName(game.string(), name)) << name;
        EXPECT_TRUE(fs::exists(game / name)) << name;
    }
    EXPECT_FALSE(fs::exists(outside / "escape.txt"));
    EXPECT_FALSE(fs::exists(outside / "through.txt")) << "a link is no folder of the game";
    EXPECT_EQ(Read(game / "keep" / "me.txt"), "existing") << "never overwritten";
}

}  // namespace
