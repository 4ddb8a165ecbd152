// zip_unzip into the save area, programs started without a shell, the
// environment's allow-list and the command-line parameters.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/File_Process.h"
#include "data/FileBuiltinsFixture.h"

namespace {

// Runs the builtins that reach outside the game's own data and checks what they leave on the disk
// or return. The archive tests build a zip with the fixture's helper, unpack it through zip_unzip
// and look for files both where they belong and where they must not appear. The program test shows
// word splitting by the files that touch creates. The last test changes process-wide state, namely
// environment variables and g_FileProcessServices, and puts it back at its end.
class FileProcess : public FileBuiltinsTest {
protected:
    // Writes an archive of the entries; a name ending in "/" is a folder entry.
    std::string Archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = files.root + "/" + name;
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const auto& [entry, content] : entries) {
            if (!entry.empty() && entry.back() == '/') {
                zip_dir_add(zip, entry.c_str(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            // With a last argument of 0 libzip neither copies nor frees the bytes, and it reads
            // them at zip_close. The entries must therefore outlive that call, which they do as
            // the caller's argument.
            zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
            EXPECT_GE(zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << entry;
        }
        // libzip writes the archive at this point, so the path is ready for use after it.
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }
};

TEST_F(FileProcess, AnArchiveFillsAFolderOfTheSaveArea)
{
    Archive("game/pack.zip", {{"world/", ""}, {"world/one.lvl", "1"}, {"world/two.lvl", "22"}, {"empty.txt", ""}});
    // The result counts the entries of the archive, with the folder and the empty file among them:
    // 1 + 2 + 1 = 4. A missing archive gives 0 and a debug message.
    EXPECT_EQ(Real("zip_unzip", {MakeText("pack.zip"), MakeText("levels")}), 4.0);
    EXPECT_EQ(files.Read("save/levels/world/one.lvl"), "1");
    EXPECT_EQ(files.Read("save/levels/world/two.lvl"), "22");
    EXPECT_FALSE(files.Exists("save/levels/empty.txt")) << "an empty entry writes nothing";
    EXPECT_FALSE(files.Exists("game/levels"));

    EXPECT_EQ(Real("zip_unzip", {MakeText("none.zip"), MakeText("levels")}), 0.0);
    EXPECT_NE(debug.Text().find("for decompression"), std::string::npos);
}

TEST_F(FileProcess, EntriesThatWouldLeaveTheFolderAreRefused)
{
    // The names try a plain step up, a step up hidden behind a folder, an absolute path and a
    // backslash. From save/out, "a/../../deep.txt" would end at save/deep.txt.
    Archive("game/evil.zip", {{"../up.txt", "x"}, {"a/../../deep.txt", "x"}, {"/abs.txt", "x"},
                               {"..\\back.txt", "x"}, {"fine.txt", "ok"}});
    // Refused entries are still counted, so 5 does not mean that five files were written.
    EXPECT_EQ(Real("zip_unzip", {MakeText("evil.zip"), MakeText("out")}), 5.0);
    EXPECT_EQ(files.Read("save/out/fine.txt"), "ok");
    for (const char* escaped : {"save/up.txt", "deep.txt", "save/deep.txt", "save/out/abs.txt", "save/back.txt"})
        EXPECT_FALSE(files.Exists(escaped)) << escaped;
    // Counting what is in the save area also catches an entry that landed under a name the list
    // above does not have.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(files.save),
                            std::filesystem::recursive_directory_iterator{}),
              2) << "only out/ and out/fine.txt";
}

TEST_F(FileProcess, ProgramsGetTheirArgumentsAsWordsNeverThroughAShell)
{
    const std::string target = files.root + "/made";
    // The text holds two words: a quoted one with a blank inside and one with a semicolon. A shell
    // would end the command at the semicolon and create "made", which is why that name must be
    // missing below.
    EXPECT_EQ(Real("execute_program", {MakeText("touch"), MakeText("\"" + target + " one\" " + target + ";two"),
                                       MakeReal(1)}),
              0.0);
    EXPECT_TRUE(files.Exists("made one"));
    EXPECT_TRUE(files.Exists("made;two")) << "a semicolon is part of a word";
    EXPECT_FALSE(files.Exists("made"));
    EXPECT_FALSE(files.Exists("two"));

    EXPECT_EQ(Real("execute_program", {MakeText("no-such-program-here"), MakeText(""), MakeReal(1)}), -1.0);
    EXPECT_NE(debug.Text().find("Cannot execute no-such-program-here"), std::string::npos);

    // Runs of blanks separate words and add none, quotes keep blanks inside a word, a backslash
    // makes a quote part of the word, and an empty pair of quotes is one empty word.
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"say \\\"hi\\\"", {"say", "\"hi\""}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(File_SplitArguments(c.text), c.words) << c.text;
}

TEST_F(FileProcess, EnvironmentAndParameters)
{
    const char* language = std::getenv("LANG");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string savedLanguage = language != nullptr ? language : "";
    setenv("ORBIT_TEST_SECRET", "hidden", 1);
    setenv("LANG", "en_GB.UTF-8", 1);
    EXPECT_EQ(Text("environment_get_variable", {MakeText("LANG")}), "en_GB.UTF-8");
    EXPECT_EQ(Text("environment_get_variable", {MakeText("ORBIT_TEST_SECRET")}), "") << "not on the allow-list";
    unsetenv("TZ");
    EXPECT_EQ(Text("environment_get_variable", {MakeText("TZ")}), "");
    unsetenv("ORBIT_TEST_SECRET");
    // A variable that was not set before is removed again, since setting it to an empty text would
    // not be the same.
    if (language != nullptr) setenv("LANG", savedLanguage.c_str(), 1);
    else unsetenv("LANG");

    const FileProcessServices saved = g_FileProcessServices;
    g_FileProcessServices.parameterCount = [] { return int32_t(2); };
    g_FileProcessServices.parameter = [](int32_t index) -> const char* { return index == 0 ? "game" : "-x"; };
    EXPECT_EQ(Real("parameter_count"), 2.0);
    EXPECT_EQ(Text("parameter_string", {MakeReal(1)}), "-x");
    EXPECT_EQ(Text("parameter_string", {MakeReal(2)}), "");
    EXPECT_EQ(Text("parameter_string", {MakeReal(-1)}), "");
    g_FileProcessServices = saved;
}

} // namespace
