// The file-system builtins: what exists where, what may be removed, renamed
// and copied, folders, attributes, the file search and the parts of names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/FileBuiltinsFixture.h"

namespace {

using FileSystem = FileBuiltinsTest;

// Asks the file-system builtins about names that exist in the game folder, the save area, both or
// neither, then checks the folders directly. Lookups see both places, while deleting, renaming,
// copying and folder changes act on the save area. Each test first lays out its own files through
// the fixture. Results differ by builtin: a refused delete or rename sets no result and shows up
// as NaN, while a copy gives 0 for success and -1 for failure.
TEST_F(FileSystem, OnlyTheSaveAreaIsChanged)
{
    files.Write("game/shipped.txt", "game");
    files.Write("save/mine.txt", "save");
    EXPECT_EQ(Real("file_exists", {MakeText("shipped.txt")}), 1.0);
    EXPECT_EQ(Real("file_exists", {MakeText("mine.txt")}), 1.0);
    EXPECT_EQ(Real("file_exists", {MakeText("none.txt")}), 0.0);

    EXPECT_TRUE(std::isnan(Real("file_delete", {MakeText("shipped.txt")}))) << "no result is set";
    EXPECT_TRUE(files.Exists("game/shipped.txt"));
    EXPECT_TRUE(std::isnan(Real("file_rename", {MakeText("shipped.txt"), MakeText("moved.txt")})));
    EXPECT_TRUE(files.Exists("game/shipped.txt"));

    EXPECT_EQ(Real("file_rename", {MakeText("mine.txt"), MakeText("renamed.txt")}), 1.0);
    EXPECT_EQ(files.Read("save/renamed.txt"), "save");
    // The source may be a shipped file, but the target lands in the save area, and its missing
    // folder "copies" is made on the way.
    EXPECT_EQ(Real("file_copy", {MakeText("shipped.txt"), MakeText("copies/shipped.txt")}), 0.0);
    EXPECT_EQ(files.Read("save/copies/shipped.txt"), "game");
    EXPECT_EQ(Real("file_copy", {MakeText("none.txt"), MakeText("x.txt")}), -1.0);
    EXPECT_NE(debug.Text().find("Unable to open source file none.txt"), std::string::npos);
    // The target would climb out of the save area into the folder above it, so the copy is refused
    // although its source exists.
    EXPECT_EQ(Real("file_copy", {MakeText("shipped.txt"), MakeText("../escape.txt")}), -1.0);
    EXPECT_FALSE(files.Exists("escape.txt"));
    EXPECT_EQ(Real("file_delete", {MakeText("renamed.txt")}), 1.0);
    EXPECT_FALSE(files.Exists("save/renamed.txt"));
}

TEST_F(FileSystem, FoldersAreMadeAndRemovedInTheSaveAreaOnly)
{
    std::filesystem::create_directories(files.game + "/levels");
    EXPECT_EQ(Real("directory_exists", {MakeText("levels")}), 1.0);
    // Both levels are made in one call, although "worlds" did not exist.
    EXPECT_EQ(Real("directory_create", {MakeText("worlds/one")}), 1.0);
    EXPECT_TRUE(std::filesystem::is_directory(files.save + "/worlds/one"));
    EXPECT_EQ(Real("directory_exists", {MakeText("worlds/one")}), 1.0);
    Call("directory_destroy", {MakeText("levels")});
    EXPECT_TRUE(std::filesystem::is_directory(files.game + "/levels")) << "the game's folders stay";
    // The folder still holds "one", so destroying takes the content along.
    Call("directory_destroy", {MakeText("worlds")});
    EXPECT_FALSE(files.Exists("save/worlds"));
    // The name "." stands for the save area itself, which has to survive for later writes.
    Call("directory_destroy", {MakeText(".")});
    EXPECT_TRUE(std::filesystem::is_directory(files.save)) << "the save area itself stays";
}

TEST_F(FileSystem, FindListsTheSaveAreaFirstThenTheGameWithoutRepeats)
{
    // The files are made out of order, and d.lvl is in both places. The result is sorted within
    // each place, so b and d come from the save area, then a and c from the game, with d listed
    // once.
    files.Write("save/levels/d.lvl", "");
    files.Write("save/levels/b.lvl", "");
    files.Write("game/levels/c.lvl", "");
    files.Write("game/levels/d.lvl", "");
    files.Write("game/levels/a.lvl", "");
    files.Write("game/levels/notes.txt", "");
    std::filesystem::create_directories(files.game + "/levels/sub.lvl");

    // Collects names until an empty one marks the end, then closes the search so that the next
    // call starts afresh.
    auto find = [this](const char* mask, double attributes) {
        std::vector<std::string> names;
        for (std::string name = Text("file_find_first", {MakeText(mask), MakeReal(attributes)}); !name.empty();
             name = Text("file_find_next"))
            names.push_back(name);
        Call("file_find_close");
        return names;
    };
    EXPECT_EQ(find("levels/*.lvl", 0), (std::vector<std::string>{"b.lvl", "d.lvl", "a.lvl", "c.lvl"}));
    // Attribute 16 adds folders to the plain files, which brings in sub.lvl.
    EXPECT_EQ(find("levels/*.lvl", 16),
              (std::vector<std::string>{"b.lvl", "d.lvl", "a.lvl", "c.lvl", "sub.lvl"}));
    // 3e9 is above 2147483647, the largest signed 32-bit value.
    EXPECT_EQ(find("levels/*.lvl", 3e9).size(), 5u) << "attributes past the range: every one, folders too";
    // The five are the four .lvl files and notes.txt. The folder is left out because the
    // attributes are 0.
    EXPECT_EQ(find("levels/*.*", 0).size(), 5u);
    EXPECT_EQ(find("levels/*.png", 0), std::vector<std::string>{});
    EXPECT_EQ(Text("file_find_next"), "") << "no search is active";

    // A plain file gives 32 and a missing name gives 0, so 0 is the answer to test for.
    EXPECT_EQ(Real("file_attributes", {MakeText("levels/a.lvl"), MakeReal(0)}), 32.0);
    EXPECT_EQ(Real("file_attributes", {MakeText("levels/none"), MakeReal(0)}), 0.0);
}

TEST_F(FileSystem, FileNameParts)
{
    files.Write("game/data.ini", "");
    const std::string game = files.game;
    // Both kinds of slash separate folders, and a dot counts as an extension only behind the last
    // one, so "levels.d/one" has none. A bare name takes its folder from where the file exists:
    // data.ini gives the game folder, none.ini gives nothing. Changing an extension cuts at the
    // old dot and adds the new text as given, so "txt" yields "onetxt", while a name without an
    // extension gets the missing dot.
    struct Case {
        const char* builtin;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"filename_name", {"levels/one.lvl"}, "one.lvl"},
        {"filename_name", {"C:\\games\\x.txt"}, "x.txt"},
        {"filename_ext", {"levels/one.lvl"}, ".lvl"},
        {"filename_ext", {"levels.d/one"}, ""},
        {"filename_drive", {"C:\\games\\x.txt"}, "C:"},
        {"filename_drive", {"/games/x.txt"}, ""},
        {"filename_path", {"levels/one.lvl"}, "levels\\"},
        {"filename_dir", {"levels/one.lvl"}, "levels"},
        {"filename_path", {"data.ini"}, game + "\\"},
        {"filename_dir", {"data.ini"}, game},
        {"filename_dir", {"none.ini"}, ""},
        {"filename_change_ext", {"a/one.lvl", ".txt"}, "a/one.txt"},
        {"filename_change_ext", {"a/one.lvl", "txt"}, "a/onetxt"},
        {"filename_change_ext", {"one", "txt"}, "one.txt"},
        {"filename_change_ext", {"one", ".txt"}, "one.txt"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (const std::string& a : c.args) args.push_back(MakeText(a));
        EXPECT_EQ(Text(c.builtin, std::move(args)), c.expected) << c.builtin << " " << c.args[0];
    }
}

} // namespace
