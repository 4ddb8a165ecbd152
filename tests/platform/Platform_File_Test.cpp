/*
 * Checks the platform's file calls against a real folder on disk, comparing their answers with
 * what std::filesystem and plain streams see there. Each test starts with an empty temporary
 * folder held in root and builds its own files, folders and links in it. Much of the checking is
 * about symbolic links: resolving a path goes through them, while replacing, listing and removing
 * act on the link itself. Failures are provoked as well, with missing paths, a folder without
 * write permission and empty names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Platform_File.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder (its links resolved), removed afterwards.
class PlatformFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so it needs a buffer it may
        // change. The result is then made canonical because the tests compare whole path strings,
        // and a temporary folder reached through a link would not match.
        std::string pattern = fs::temp_directory_path().string() + "/platform_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = fs::canonical(pattern).string();
    }
    // remove_all deletes links without entering them, so links left by a test are no danger to
    // what they point at.
    void TearDown() override { fs::remove_all(root); }

    // Makes the parent folders first, so a name such as "tree/sub/b.txt" works in an empty root.
    void Write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(root + "/" + name).parent_path());
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so comparing with a non-empty text
    // also shows that the file exists.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root;
};

TEST_F(PlatformFile, PathsResolveThroughTheirLinks)
{
    fs::create_directories(root + "/real/sub");
    fs::create_symlink(root + "/real", root + "/link");
    fs::create_symlink(root + "/nowhere", root + "/dangling");
    // Missing parts at the end are allowed: "/link/missing/file" resolves the link and keeps the
    // rest as written. A ".." after a missing folder, a link to nowhere and a relative path are
    // refused, and for those the resolved text is not checked.
    struct Case {
        std::string path;
        bool ok;
        std::string resolved;
    } cases[] = {
        {root + "/real/sub", true, root + "/real/sub"},
        {root + "/link/sub", true, root + "/real/sub"},
        {root + "/link/missing/file", true, root + "/real/missing/file"},
        {root + "/real/sub/", true, root + "/real/sub"},
        {root + "/missing/..", false, ""},
        {root + "/dangling", false, ""},
        {root + "/dangling/file", false, ""},
        {"/", true, "/"},
        {"relative", false, ""},
    };
    for (const Case& c : cases) {
        std::string resolved;
        EXPECT_EQ(Platform_ResolvePath(c.path, resolved), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(resolved, c.resolved) << c.path;
        }
    }
}

TEST_F(PlatformFile, StatTellsKindsAndWhetherAFileChanged)
{
    Write("a.txt", "abc");
    fs::create_symlink(root + "/a.txt", root + "/to-a");
    PlatformFileInfo file, link, followed, missing;
    // The last argument says whether to follow a link: with false the link itself is described,
    // with true the file behind it.
    ASSERT_TRUE(Platform_FileStat((root + "/a.txt").c_str(), file, true));
    EXPECT_EQ(file.kind, PlatformFileKind::File);
    EXPECT_EQ(file.size, 3u);
    ASSERT_TRUE(Platform_FileStat((root + "/to-a").c_str(), link, false));
    EXPECT_EQ(link.kind, PlatformFileKind::Link);
    ASSERT_TRUE(Platform_FileStat((root + "/to-a").c_str(), followed, true));
    EXPECT_TRUE(followed.SameFileAs(file));
    EXPECT_FALSE(Platform_FileStat((root + "/none").c_str(), missing, true));
    EXPECT_EQ(missing.kind, PlatformFileKind::None);

    // The new text is one byte longer, so the size alone, 3 against 4, already tells the two
    // states apart.
    ASSERT_TRUE(Platform_FileReplace((root + "/a.txt").c_str(), "abcd", 4));
    PlatformFileInfo replaced;
    ASSERT_TRUE(Platform_FileStat((root + "/a.txt").c_str(), replaced, true));
    EXPECT_FALSE(replaced.SameFileAs(file));
}

TEST_F(PlatformFile, ReplacingWritesWholeFilesAndNeverFollowsALink)
{
    Write("outside.txt", "outside");
    fs::create_symlink(root + "/outside.txt", root + "/link.txt");
    // The link's name now holds an ordinary file. Had the write gone through the link, outside.txt
    // would read "new".
    ASSERT_TRUE(Platform_FileReplace((root + "/link.txt").c_str(), "new", 3));
    EXPECT_EQ(Read("outside.txt"), "outside");
    EXPECT_EQ(Read("link.txt"), "new");
    EXPECT_FALSE(fs::is_symlink(root + "/link.txt"));

    // A folder that cannot take the new file keeps the old one whole; nothing is left behind.
    Write("locked/save.txt", "old");
    // Without write permission the folder can still be listed and its files read, but no name can
    // be added or changed in it.
    fs::permissions(root + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    // A process with root's rights is not held back by the permission bits, so success is accepted
    // here and the checks are made only after a refusal.
    if (!Platform_FileReplace((root + "/locked/save.txt").c_str(), "new", 3)) {
        EXPECT_EQ(Read("locked/save.txt"), "old");
        std::vector<PlatformFolderEntry> entries;
        ASSERT_TRUE(Platform_FolderList((root + "/locked").c_str(), entries));
        // One entry means that only save.txt is there, with no half-written file beside it.
        EXPECT_EQ(entries.size(), 1u);
    }
    // Write permission comes back before TearDown, which could not delete save.txt without it.
    fs::permissions(root + "/locked", fs::perms::owner_all);
    EXPECT_FALSE(Platform_FileReplace((root + "/no/folder.txt").c_str(), "x", 1));
    EXPECT_FALSE(Platform_FileReplace("", "x", 1));
}

TEST_F(PlatformFile, FoldersAreListedAndRemovedWithoutFollowingLinks)
{
    Write("outside/keep.txt", "keep");
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    fs::create_symlink(root + "/outside", root + "/tree/sub/out");
    fs::create_symlink(root + "/outside/keep.txt", root + "/tree/file-link");

    std::vector<PlatformFolderEntry> entries;
    ASSERT_TRUE(Platform_FolderList((root + "/tree").c_str(), entries));
    // Folder entries come in no fixed order, so they are sorted before being compared by position.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[0].kind, PlatformFileKind::File);
    EXPECT_EQ(entries[1].name, "file-link");
    EXPECT_EQ(entries[1].kind, PlatformFileKind::Link);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_EQ(entries[2].kind, PlatformFileKind::Folder);
    EXPECT_FALSE(Platform_FolderList((root + "/none").c_str(), entries));

    // A link given as the folder is not removed, nor what it leads to.
    fs::create_symlink(root + "/outside", root + "/folder-link");
    EXPECT_FALSE(Platform_FolderRemoveTree((root + "/folder-link").c_str()));
    EXPECT_TRUE(fs::is_symlink(root + "/folder-link"));

    // The trailing slash is accepted. The tree holds links to the outside folder and to a file in
    // it; both go with the tree while keep.txt stays.
    EXPECT_TRUE(Platform_FolderRemoveTree((root + "/tree/").c_str()));
    EXPECT_FALSE(fs::exists(root + "/tree"));
    EXPECT_EQ(Read("outside/keep.txt"), "keep");
    EXPECT_FALSE(Platform_FolderRemoveTree((root + "/tree").c_str()));

    EXPECT_TRUE(Platform_FolderMake((root + "/made").c_str()));
    EXPECT_FALSE(Platform_FolderMake((root + "/made").c_str()));
    EXPECT_TRUE(Platform_FileRename((root + "/made").c_str(), (root + "/renamed").c_str()));
    EXPECT_TRUE(Platform_FolderRemove((root + "/renamed").c_str()));
    // The link leads to a folder, yet removing it as a file succeeds, because it is the link that
    // is removed.
    EXPECT_TRUE(Platform_FileRemove((root + "/folder-link").c_str()));
    EXPECT_TRUE(fs::exists(root + "/outside/keep.txt"));
}

} // namespace
