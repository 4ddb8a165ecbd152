/*
 * Checks how the LoadSave functions turn file names into paths, and what they refuse. The first
 * tests compare pure text folding and containment. The fixture tests work on a small folder tree
 * on disk, mapping names for reading and writing and then creating, reading and deleting real
 * files through those mappings. A refused mapping answers with an empty string and a refused write
 * or read with false or null, so the tests also capture the debug console and compare its lines.
 * Whitelist entries and the current directory are shared state that the mappings consult, so each
 * test adds its entries before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "support/CaptureConsole.h"
#include "support/FileRulesScope.h"

namespace {

namespace fs = std::filesystem;

// A visible marker for table rows where a mapping must refuse. The mappings themselves answer a
// refusal with an empty string, and Expand turns this marker into that.
constexpr const char* kRefused = "<refused>";

// The game folder is the current directory; beside it lie the save area, a
// folder outside every rule, a sibling whose name begins like the game
// folder's, and in the save area a link that leads outside.
class PathRules : public testing::Test {
protected:
    // Runs before each fixture test, once the files member has been built. The link makes
    // save/link/secret.txt and outside/secret.txt the same file on disk, which is what the tests
    // of refused links rely on.
    void SetUp() override
    {
        files.Write("outside/secret.txt", "secret");
        // The name game2 begins with game, so a comparison by plain text prefix would take this
        // file for one inside the game folder.
        files.Write("game2/data.ini", "other game");
        files.Write("save/kept.txt", "kept");
        fs::create_symlink(files.root + "/outside", files.save + "/link");
    }

    // The mapping's answer with the placeholders "G", "S" and "R" (game
    // folder, save area, root) written out; the refusal as kRefused.
    std::string Expand(const std::string& pattern) const
    {
        // The marker has to be dealt with before the first character is looked at. For the others
        // only that character is replaced: "G/a.ini" becomes files.game + "/a.ini", and "G" alone
        // becomes files.game.
        if (pattern == kRefused) return "";
        const char first = pattern.front();
        const std::string rest = pattern.substr(1);
        if (first == 'G') return files.game + rest;
        if (first == 'S') return files.save + rest;
        if (first == 'R') return files.root + rest;
        return pattern;
    }

    FileRulesScope files{"path_rules"};
};

// None of these files has to exist, because the folding works on the text alone. "./a/../b//c/"
// drops the ".", lets ".." cancel a, and loses the doubled and the trailing slash, leaving b/c
// below the current directory. At the top, ".." has nothing left to cancel, so "/x/../../y" is
// "/y". The expected texts join the current directory and a slash, so the test must not run from
// "/".
TEST(PathRulesText, FullPathsFoldWithoutTheDisk)
{
    const std::string current = fs::current_path().string();
    struct Case {
        const char* name;
        std::string full;
    } cases[] = {
        {"a.ini", current + "/a.ini"},
        {"levels\\one.ini", current + "/levels/one.ini"},
        {"./a/../b//c/", current + "/b/c"},
        {"/x/../../y", "/y"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadSave_FullPath(c.name), c.full) << c.name;
    // Null gives the same empty text as the empty name in the table.
    EXPECT_EQ(LoadSave_FullPath(nullptr), "");
}

// After the folder's text the path must either end or go on with a separator, which is why "/a/bc"
// is not within "/a/b". The folder "/" already ends in its separator, so "/abc" leaves the rest
// "abc". An empty folder contains nothing.
TEST(PathRulesText, ContainmentComparesWholeNames)
{
    struct Case {
        const char* folder;
        const char* path;
        bool within;
        const char* rest;
    } cases[] = {
        {"/a/b", "/a/b", true, ""},
        {"/a/b", "/a/b/c/d", true, "c/d"},
        {"/a/b", "/a/bc", false, ""},
        {"/a/b", "/a", false, ""},
        {"/games/game", "/games/game2/x", false, ""},
        {"/", "/abc", true, "abc"},
        {"/", "/", true, ""},
        {"", "/a", false, ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(LoadSave_PathWithin(c.folder, c.path, &rest), c.within) << c.folder << " " << c.path;
        // The rest is compared for accepted paths only; what it holds after a refusal is left open
        // here.
        if (c.within) {
            EXPECT_EQ(rest, c.rest) << c.folder << " " << c.path;
        }
    }
}

// Each row gives one name and its two answers. A relative name is taken from the game folder,
// where it maps to itself for reading, while for writing the same remainder is moved below the
// save area. A full path into the game folder behaves just like the relative name.
TEST_F(PathRules, NamesMapForReadingAndWriting)
{
    // The read and the save list are separate: picked.txt may be read but not written, chosen.sav
    // the reverse. The last argument tells a folder entry, which covers everything below it, from
    // an entry for a single file.
    LoadSave_AddToWhitelist(g_ReadWhitelist, (files.root + "/outside/picked.txt").c_str(), false);
    LoadSave_AddToWhitelist(g_SaveWhitelist, (files.root + "/outside/chosen.sav").c_str(), false);
    LoadSave_AddToWhitelist(g_SaveWhitelist, (files.root + "/outside/dir").c_str(), true);
    struct Case {
        std::string name;
        const char* read;
        const char* save;
    } cases[] = {
        {"a.ini", "G/a.ini", "S/a.ini"},
        {"levels/one.ini", "G/levels/one.ini", "S/levels/one.ini"},
        {"levels\\one.ini", "G/levels/one.ini", "S/levels/one.ini"},
        {".", "G", "S"},
        {"a/../../game/a.ini", "G/a.ini", "S/a.ini"},
        {files.game + "/a.ini", "G/a.ini", "S/a.ini"},
        {"..", kRefused, kRefused},
        {"../outside/secret.txt", kRefused, kRefused},
        {"../game2/data.ini", kRefused, kRefused},
        {files.root + "/game2/data.ini", kRefused, kRefused},
        {"/etc/passwd", kRefused, kRefused},
        // The save area is not read by the read mapping; it maps to itself for writing.
        {files.save + "/kept.txt", kRefused, "S/kept.txt"},
        {files.save + "/new/x.ini", kRefused, "S/new/x.ini"},
        // A link in the save area does not lead out of it.
        {"link/secret.txt", "G/link/secret.txt", kRefused},
        {"link", "G/link", kRefused},
        {files.save + "/link/secret.txt", kRefused, kRefused},
        // Picked files stay where they are; names are case-sensitive.
        {files.root + "/outside/picked.txt", "R/outside/picked.txt", kRefused},
        {files.root + "/outside/Picked.txt", kRefused, kRefused},
        {files.root + "/outside/chosen.sav", kRefused, "R/outside/chosen.sav"},
        {files.root + "/outside/CHOSEN.sav", kRefused, kRefused},
        {files.root + "/outside/dir/sub/x.sav", kRefused, "R/outside/dir/sub/x.sav"},
        {files.root + "/outside/dirx/x.sav", kRefused, kRefused},
        {files.root + "/outside/dir/../secret.txt", kRefused, kRefused},
        // Two names that differ only in case are two files.
        {"Case.ini", "G/Case.ini", "S/Case.ini"},
        {"case.ini", "G/case.ini", "S/case.ini"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps the lines of different names apart. The read mapping
        // refuses silently: save/kept.txt is refused for reading, yet its row must leave the
        // console empty because the save mapping accepts it.
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(LoadSave_MapReadPath(c.name.c_str()), Expand(c.read)) << "read " << c.name;
        const std::string saved = LoadSave_MapSavePath(c.name.c_str());
        EXPECT_EQ(saved, Expand(c.save)) << "save " << c.name;
        const std::string full = LoadSave_FullPath(c.name.c_str());
        // A name refused because of the link gets a longer line than one outside every rule. Only
        // its beginning is checked here; ARefusedLinkIsNamedWithItsTargetAndTheAccess compares the
        // whole line.
        if (saved.empty() && c.name.find("link") != std::string::npos)
            EXPECT_NE(debug.Text().find("Error! not allowing the write of '" + full + "': the link '" + files.save +
                                        "/link' leads to"),
                      std::string::npos)
                << debug.Text();
        else if (saved.empty())
            EXPECT_EQ(debug.Text(), "Error! not allowing save with filename '" + full + "'.\n") << c.name;
        else
            EXPECT_EQ(debug.Text(), "") << c.name;
    }
    EXPECT_EQ(LoadSave_MapReadPath(nullptr), "");
    EXPECT_EQ(LoadSave_MapSavePath(nullptr), "");

    const std::string outside = files.root + "/outside";
    // A listed folder counts as being under itself, and so does anything at any depth below it. An
    // entry for a single file does not act as a folder, so chosen.sav is found by
    // LoadSave_IsWhitelisted alone.
    EXPECT_TRUE(LoadSave_IsUnderWhitelistedFolder(g_SaveWhitelist, outside + "/dir"));
    EXPECT_TRUE(LoadSave_IsUnderWhitelistedFolder(g_SaveWhitelist, outside + "/dir/a/b"));
    EXPECT_FALSE(LoadSave_IsUnderWhitelistedFolder(g_SaveWhitelist, outside + "/chosen.sav"));
    EXPECT_TRUE(LoadSave_IsWhitelisted(g_SaveWhitelist, outside + "/chosen.sav"));
    EXPECT_FALSE(LoadSave_IsWhitelisted(g_ReadWhitelist, outside + "/dir/x"));
}

// Listing a path inside the game folder does not open that folder for writing: the answer still
// lies in the save area, and the warning shows where the file went.
TEST_F(PathRules, WhitelistedPathsInsideTheFoldersAreRedirectedWithAWarning)
{
    LoadSave_AddToWhitelist(g_SaveWhitelist, (files.game + "/picked.sav").c_str(), false);
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_EQ(LoadSave_MapSavePath("picked.sav"), files.save + "/picked.sav");
    EXPECT_EQ(debug.Text(), "Warning! Save location - redirected to: '" + files.save + "/picked.sav'\n");

    const std::string parent = files.root + "/parent";
    // Once a parent save folder is set, paths below it map to themselves, whether listed or not.
    // Only the listed one brings a warning.
    LoadSave_SetParentSaveFolder(parent);
    LoadSave_AddToWhitelist(g_SaveWhitelist, (parent + "/shared.sav").c_str(), false);
    // The first warning is cleared so that the comparison below covers the parent folder alone.
    // Since it is exact, it also proves that other.sav printed nothing.
    debug.console.text.clear();
    EXPECT_EQ(LoadSave_MapSavePath((parent + "/shared.sav").c_str()), parent + "/shared.sav");
    EXPECT_EQ(LoadSave_MapSavePath((parent + "/other.sav").c_str()), parent + "/other.sav");
    EXPECT_EQ(debug.Text(), "Warning! Save location - redirected to  parent app working dir: '" +
                                parent + "/shared.sav'\n");
}

// With "/" as the current directory the folder's text is itself the separator. Cutting off the
// folder's length plus one more character would turn "/name.ini" into "ame.ini".
TEST_F(PathRules, TheCurrentDirectoryAtTheTopLosesNoCharacter)
{
    FileRulesScope::EnterFolder("/");
    EXPECT_EQ(LoadSave_MapSavePath("name.ini"), files.save + "/name.ini");
    EXPECT_EQ(LoadSave_MapReadPath("name.ini"), files.game + "/name.ini");

    // Every path lies below it now, yet a picked file is still read in place.
    const std::string picked = files.root + "/outside/secret.txt";
    // The current directory and files.game now differ. The full path lies below "/", so all of it
    // is appended to the game folder; once the file is on the read list, that entry wins over the
    // folder mapping.
    EXPECT_EQ(LoadSave_MapReadPath(picked.c_str()), files.game + picked);
    LoadSave_AddToWhitelist(g_ReadWhitelist, picked.c_str(), false);
    EXPECT_EQ(LoadSave_MapReadPath(picked.c_str()), picked);
}

// The order of the steps matters: levels/one.ini must first exist in the game folder alone, so
// that the later write can show the save area's copy taking its place.
TEST_F(PathRules, WholeFilesAreWrittenAndReadThroughTheMappings)
{
    EXPECT_TRUE(LoadSave_WriteToSaveArea("deep/er/a.ini", "abc", 3));
    EXPECT_EQ(files.Read("save/deep/er/a.ini"), "abc");
    EXPECT_TRUE(LoadSave_WriteToSaveArea("deep/er/a.ini", "", 0)) << "replaces";
    // Starts at a value no file here has, so that 0 afterwards proves the size was stored. The
    // block is not null even for an empty file, which tells it from a file that could not be read.
    size_t size = 99;
    LoadSaveBlock block = LoadSave_ReadFromSaveArea("deep/er/a.ini", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0u) << "an empty file is a one-byte block of size 0";
    EXPECT_EQ(block.get()[0], 0);

    files.Write("game/levels/one.ini", "level");
    block = LoadSave_ReadFromReadPath("levels/one.ini", &size);
    ASSERT_NE(block, nullptr);
    // The text is built from the block and its size, so the check does not count on a zero byte
    // following the contents.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "level");
    EXPECT_TRUE(LoadSave_ReadPathExists("levels/one.ini"));
    EXPECT_FALSE(LoadSave_SavePathExists("levels/one.ini"));
    EXPECT_FALSE(LoadSave_ReadPathExists("levels")) << "a folder is not a file";
    EXPECT_EQ(LoadSave_FindToRead("levels/one.ini"), files.game + "/levels/one.ini");
    EXPECT_TRUE(LoadSave_WriteToSaveArea("levels/one.ini", "saved", 5));
    EXPECT_EQ(LoadSave_FindToRead("levels/one.ini"), files.save + "/levels/one.ini")
        << "the save area's copy hides the game folder's";
    // Writing under a name that also exists in the game folder leaves the game's own file as it
    // was.
    EXPECT_EQ(files.Read("game/levels/one.ini"), "level");

    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_FALSE(LoadSave_WriteToSaveArea("../outside/new/x.ini", "x", 1));
    EXPECT_FALSE(LoadSave_WriteToSaveArea("link/secret.txt", "x", 1));
    EXPECT_FALSE(LoadSave_WriteToSaveArea("link/new/x.ini", "x", 1));
    // A refusal must come before the missing parent folders are made; otherwise the refused writes
    // to outside/new/x.ini would leave an empty folder behind.
    EXPECT_FALSE(files.Exists("outside/new"));
    EXPECT_FALSE(files.Exists("outside/x.ini"));
    EXPECT_EQ(files.Read("outside/secret.txt"), "secret");
    EXPECT_EQ(LoadSave_ReadFromSaveArea("link/secret.txt", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile(nullptr, &size), nullptr);
    // The variable held 5 after reading the level file, so the failed reads must have reset it.
    EXPECT_EQ(size, 0u);
}

// A refusal of a link out of the save area names the link, where it leads and
// the folder it left, and says whether a read or a write was refused; other
// refusals name the file with the same word.
TEST_F(PathRules, ARefusedLinkIsNamedWithItsTargetAndTheAccess)
{
    // Relative names are folded from the game folder, so the line quotes the path asked for as
    // game/link although the link it goes on to name lies in the save area.
    const std::string through = files.game + "/link";
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {"write", [] { LoadSave_WriteToSaveArea("link/new.txt", "x", 1); },
         "Error! not allowing the write of '" + through + "/new.txt': the link '" + files.save + "/link' leads to '" +
             files.root + "/outside/new.txt', outside '" + files.save + "'.\n"},
        {"read", [] { size_t size; LoadSave_ReadFromSaveArea("link/secret.txt", &size); },
         "Error! not allowing the read of '" + through + "/secret.txt': the link '" + files.save +
             "/link' leads to '" + files.root + "/outside/secret.txt', outside '" + files.save + "'.\n"},
        {"exists", [] { LoadSave_SavePathExists("link"); },
         "Error! not allowing the read of '" + through + "': the link '" + files.save + "/link' leads to '" +
             files.root + "/outside', outside '" + files.save + "'.\n"},
        {"read outside", [] { LoadSave_SavePathExists("/etc/passwd"); },
         "Error! not allowing read with filename '/etc/passwd'.\n"},
        {"write outside", [] { LoadSave_MapSavePath("/etc/passwd"); },
         "Error! not allowing save with filename '/etc/passwd'.\n"},
    };
    // Each call runs under its own capture and its result is ignored. Exact equality also means
    // that one refusal prints one line, not one for each check it passes through.
    for (const Case& c : cases) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        c.call();
        EXPECT_EQ(debug.Text(), c.line) << c.what;
    }
    EXPECT_FALSE(files.Exists("outside/new.txt"));
}

// A file larger than a buffer holds is never read, whatever its size cut to
// 32 bits would be (2 GiB a negative size, 4 GiB + 16 the size 16), with a
// line that names it. The files are sparse: they take no room and are not read.
TEST_F(PathRules, FilesLargerThanABufferHoldsAreRefusedWithALine)
{
    const std::string path = files.save + "/big.bin";
    // The first size is one byte past the limit. 2 GiB - 1 is 2147483647, the largest number a
    // signed 32-bit size can hold, so the sizes near it test the limit itself rather than a change
    // of sign.
    const uint64_t sizes[] = {uint64_t(kBufferMaxSize) + 1, (uint64_t(2) << 30) - 512, (uint64_t(2) << 30) - 1,
                              uint64_t(2) << 30, (uint64_t(4) << 30) + 16};
    for (uint64_t size : sizes) {
        // Writing an empty file first discards the length left by the previous round; resizing
        // then extends it without storing any data.
        files.Write("save/big.bin", "");
        fs::resize_file(path, size);
        ScopedConsoleCapture debug(g_pDebugConsole);
        size_t read = 99;
        EXPECT_EQ(LoadSave_ReadFromSaveArea("big.bin", &read), nullptr) << size;
        EXPECT_EQ(read, 0u) << size;
        // The line must carry the full 64-bit size: the last file is reported with 4294967312
        // bytes, not with 16.
        EXPECT_NE(debug.Text().find("File " + path + " is not read: its " + std::to_string(size) + " bytes are more"),
                  std::string::npos)
            << debug.Text();
    }
}

// LoadSave_DeleteInSaveArea takes a name and maps it itself, whereas Directory_Delete takes a
// finished path, which is why the tree's name goes through LoadSave_MapSavePath first.
TEST_F(PathRules, DeletionsNeverFollowLinksNorReachTheRoots)
{
    fs::create_symlink(files.root + "/outside/secret.txt", files.save + "/file-link");
    EXPECT_TRUE(LoadSave_DeleteInSaveArea("file-link")) << "the link itself goes";
    EXPECT_FALSE(files.Exists("save/file-link"));
    EXPECT_EQ(files.Read("outside/secret.txt"), "secret");
    EXPECT_TRUE(LoadSave_DeleteInSaveArea("kept.txt"));
    // The file went with the call before, so false here means there was nothing to delete.
    EXPECT_FALSE(LoadSave_DeleteInSaveArea("kept.txt"));
    EXPECT_FALSE(LoadSave_DeleteInSaveArea("../outside/secret.txt"));

    // A folder tree goes with the links in it, never what they lead to.
    files.Write("save/tree/a/b.txt", "b");
    fs::create_symlink(files.root + "/outside", files.save + "/tree/a/out");
    EXPECT_TRUE(Directory_Delete(LoadSave_MapSavePath("tree").c_str()));
    EXPECT_FALSE(files.Exists("save/tree"));
    EXPECT_EQ(files.Read("outside/secret.txt"), "secret");

    // The folders the rules map into, and those above them, stay.
    LoadSave_AddToWhitelist(g_SaveWhitelist, (files.root + "/outside").c_str(), true);
    // The list names the save area twice, once as the mapping of "." and once directly. The
    // outside folder is refused because it has just been whitelisted, the root and "/" because
    // they contain the others.
    const std::string refused[] = {LoadSave_MapSavePath("."), files.save, files.root, files.game,
                                   files.root + "/outside", "/"};
    for (const std::string& path : refused) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Directory_Delete(path.c_str())) << path;
        EXPECT_NE(debug.Text().find("not allowing the folder"), std::string::npos) << path;
    }
    EXPECT_TRUE(files.Exists("save/link"));
    EXPECT_TRUE(files.Exists("outside/secret.txt"));
}

// Directory_CreatePath accepts a trailing separator and counts an existing folder as success. It
// makes nothing for a bare name without a separator, and it cannot go on below kept.txt because
// that is a file.
TEST_F(PathRules, FoldersAreMadeWithTheirParents)
{
    EXPECT_TRUE(Directory_CreatePath((files.save + "/one/two/three/").c_str()));
    EXPECT_TRUE(Directory_Exists((files.save + "/one/two/three").c_str()));
    EXPECT_TRUE(Directory_CreatePath((files.save + "/one").c_str())) << "already there";
    EXPECT_FALSE(Directory_CreatePath("not-there-yet")) << "no separator";
    EXPECT_FALSE(Directory_Exists("not-there-yet"));
    EXPECT_FALSE(Directory_CreatePath((files.save + "/kept.txt/below").c_str()));
    EXPECT_FALSE(Directory_CreatePath(""));

    // Only the part before the last separator is made, so p/q appears while file.txt does not.
    File_CreateParentDirectories((files.save + "/p/q/file.txt").c_str());
    EXPECT_TRUE(Directory_Exists((files.save + "/p/q").c_str()));
    EXPECT_FALSE(files.Exists("save/p/q/file.txt"));
    EXPECT_TRUE(File_Exists((files.save + "/kept.txt").c_str()));
    EXPECT_FALSE(File_Exists((files.save + "/p").c_str()));
}

} // namespace
