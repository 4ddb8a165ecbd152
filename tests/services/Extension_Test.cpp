// The game data's extension packages: the game's own regex package read from
// the packed game and called through its library, libraries or exports that
// are missing, EXTN data that does not fit, library paths that lead out of
// the game folder, and the files' initialisation and finalisation functions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "services/DLL_Main.h"
#include "services/Extension_Class.h"
#include "services/Extension_Main.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/FormWriter.h"
#include "support/GameDataChunks.h"
#include "support/HangBound.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "support/VMRun.h"

namespace {

namespace fs = std::filesystem;

class Extensions : public testing::Test {
protected:
    void TearDown() override
    {
        Extension_Reset();
        DLL_FreeAll();
    }

    // The EXTN chunk of the packed game, read as the loader reads it.
    bool LoadTheGamesPackages()
    {
        const std::string bytes = TempFolder::Read(ORBIT_GAMEDATA_FILE);
        m_data.assign(bytes.begin(), bytes.end());
        return LoadChunkOf(m_data);
    }
    bool LoadChunkOf(const std::vector<uint8_t>& data)
    {
        for (const GameDataChunk& chunk : GameData_Chunks(data)) {
            if (chunk.tag != GameData_Tag("EXTN")) continue;
            ByteReader body = GameData_ChunkBody(data, chunk, "EXTN");
            return Extension_Load(body);
        }
        ADD_FAILURE() << "no EXTN chunk";
        return false;
    }
    // The library as `name` in the game folder.
    void Place(const char* library, const std::string& name)
    {
        fs::copy_file(library, files.game + "/" + name, fs::copy_options::overwrite_existing);
    }

    // A call of the named extension function as game code makes it; "none"
    // when the call has no route.
    std::string Call(const char* name, std::vector<RValue> args = {})
    {
        int id = -1;
        if (!Function_Find(name, &id) || id < kFunctionIdExtensionBase) return std::string("no function ") + name;
        RValue result;
        RValue_SetUndefined(&result);
        const bool routed = Extension_CallById(id, int32_t(args.size()), args.data(), &result);
        for (RValue& arg : args) RValue_Release(&arg);
        std::string text = routed ? DescribeValue(result) : "none";
        RValue_Release(&result);
        return text;
    }

    FileRulesScope files{"extensions"};
    ScopedConsoleCapture debug{g_pDebugConsole};
    std::vector<uint8_t> m_data;
};

// One package of one file whose functions take a text and answer a real.
std::vector<uint8_t> OnePackage(const std::string& fileName, std::vector<FormExtensionFunction> functions,
                                const std::string& init = "", const std::string& folder = "")
{
    FormWriter form;
    FormExtensionFile file;
    file.fileName = fileName;
    file.initName = init;
    file.functions = std::move(functions);
    FormExtension package;
    package.name = "Test Package";
    package.folderName = folder;
    package.files = {file};
    form.AddEXTN({package});
    return form.Finish();
}

// The regex extension's workers among this process's threads, and how many
// of them are on a processor or waiting for one: a worker between jobs
// sleeps.
struct RegexWorkerCount {
    int named = 0, running = 0;
};
RegexWorkerCount RegexWorkers()
{
    RegexWorkerCount count;
    std::error_code ended;  // a thread may end while it is looked at
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ended)) {
        std::string name, stat;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "regex worker") continue;
        ++count.named;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // The state follows the name, which is in brackets.
        const size_t close = stat.rfind(')');
        count.running += close != std::string::npos && stat.compare(close, 3, ") R") == 0;
    }
    return count;
}

// This program again, fresh, running the one test named, with `marker`
// ("NAME=value") added to its environment; its report of the test goes
// nowhere, its sanitizers' reports still to standard error. 0 when it cannot
// be started.
pid_t StartThisTestAlone(const char* marker, const std::string& test)
{
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(marker));
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &quiet, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? child : 0;
}

} // namespace

// The game's pattern against names, and the package's other functions: the
// answers the game's name check and the rest of the package rely on.
TEST_F(Extensions, TheGamesRegexPackageAnswersATableOfPatterns)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(debug.Text().find("Extension"), std::string::npos) << debug.Text();

    // The ids the game's code is linked against; ids without a function have no route.
    EXPECT_EQ(Extension_FindFunctionId("regex_setinput"), 19);
    EXPECT_EQ(Extension_FindFunctionId("regex_setexpression"), 20);
    EXPECT_EQ(Extension_FindFunctionId("regex_search"), 21);
    RValue untouched;
    RValue_SetReal(&untouched, 7);
    for (int32_t id : {0, 18, 26}) EXPECT_FALSE(Extension_CallFunction(id, 0, nullptr, &untouched)) << id;
    EXPECT_EQ(untouched.val, 7);

    const std::string names = "[^a-zA-Z\\d\\s:]";
    struct Case {
        std::string input, pattern;
        std::string search, match, count;
    };
    const Case cases[] = {
        // The game's name check: 1 refuses the name.
        {"Ada", names, "0", "0", "0"},
        {"Ada Lovelace 2", names, "0", "0", "0"},
        {"pilot:7\t", names, "0", "0", "0"},
        {"Ad@", names, "1", "0", "1"},
        {"under_score", names, "1", "0", "1"},
        {"d\xC3\xA9j\xC3\xA0", names, "1", "0", "4"},  // every byte of a non-ASCII letter is special
        {"a-b-c", names, "1", "0", "2"},
        {"", names, "0", "0", "0"},
        // The rest: whole-input matches take the longer alternative.
        {"abcabc", "b", "1", "0", "2"},
        {"abc", "a|abc", "1", "1", "1"},
        {"2026-12-13", "\\d+", "1", "0", "3"},
        {"anything", "(", "0", "0", "0"},  // an expression that does not compile finds nothing
        // Whole-input matches take the expression as it is written: an open
        // quote or a trailing comment, a start-of-pattern setting, an early
        // accept and a call of the whole expression keep their meaning.
        {"a", "\\Qa", "1", "1", "1"},
        {"a", "(?x)a#c", "1", "1", "1"},
        {"a+b", "(?x)a \\+ b  # sum", "1", "1", "1"},
        {"ax", "a(*ACCEPT)|ab", "1", "0", "1"},
        {"ab", "a(*ACCEPT)|ab", "1", "1", "1"},
        {"aabb", "a(?R)?b", "1", "1", "1"},
        {"\xC3\xA9", "(*UTF8).", "1", "1", "1"},
        {"\xC3\xA9", ".", "1", "0", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " ~ " + c.pattern);
        EXPECT_EQ(Call("regex_setinput", {MakeText(c.input.c_str())}), "1");
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern.c_str())}), c.pattern == "(" ? "0" : "1");
        EXPECT_EQ(Call("regex_search"), c.search);
        EXPECT_EQ(Call("regex_keycount"), c.count);
        EXPECT_EQ(Call("regex_match"), c.match);
    }
    Call("regex_setinput", {MakeText("abcabc")});
    Call("regex_setexpression", {MakeText("b+c")});
    Call("regex_search");
    EXPECT_EQ(Call("regex_getkey", {MakeReal(1)}), "'bc'");
    EXPECT_EQ(Call("regex_getkey", {MakeReal(2)}), "''");
    EXPECT_EQ(Call("regex_replace", {MakeText("-")}), "'a-a-'");
}

// What the regex library answers in milliseconds is the package's answer,
// whatever the build or the machine: long inputs, back-references, repeats
// that the library passes over quickly. Every row takes the library (and the
// package's collecting of the matches, in the sanitizer build) a few
// milliseconds of its work, far from its second, which a loaded machine or
// searches left running beside it do not shorten. -1 comes when the library
// reports one of its own limits (its match limit, its machine-code stack),
// and a replacement that meets one leaves the input as it was.
TEST_F(Extensions, TheRegexPackageBoundsItsMatching)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());

    auto repeat = [](const std::string& unit, size_t length) {
        std::string text;
        while (text.size() < length) text += unit;
        return text.substr(0, length);
    };
    const std::string as = repeat("a", 200'000), letters = repeat("q", 100'000);
    // One digit and up to nineteen more: twenty items tried at every match.
    std::string digits = "\\d";
    for (int i = 0; i < 19; ++i) digits += "\\d?";
    const std::string tagged = "<b>" + repeat("x", 61'000) + "</b>";
    struct Case {
        const char* name;
        std::string input, pattern;
        const char *search, *match, *count;
    };
    const Case cases[] = {
        {"deep backtracking that fits", repeat("ab", 19'999) + "c", "(?:a|b)*c", "1", "1", "1"},
        {"deeper than the machine-code stack", repeat("ab", 2'000'000) + "c", "(?:a|b)*c", "-1", "-1", "0"},
        {"a long input", repeat("ab1 ", 40'000), "\\d", "1", "0", "10000"},
        {"the match limit for one start", repeat("a", 30) + "!b", "(a+)+b", "-1", "-1", "0"},
        {"a costly start that matches", repeat("x", 1'000) + repeat("ab", 19'999) + "c", "(?:a|b)*c", "1", "0", "1"},
        {"a costly start that fails", repeat("ab", 19'999) + "x", "^(?:a|b)*c|x", "1", "0", "1"},
        {"a class after a repeat", as, "a*[^a]", "0", "0", "0"},
        {"a class after a repeat, found", as + "b", "a*[^a]", "1", "1", "1"},
        {"letters then a digit", letters, "[a-z]+[0-9]", "0", "0", "0"},
        {"letters then a digit, found", letters + "7", "[a-z]+[0-9]", "1", "1", "1"},
        {"letters then a digit, twice", letters + "7" + letters + "8", "[a-z]+[0-9]", "1", "0", "2"},
        {"many short matches", repeat("a", 20'000), "a{3}", "1", "0", "6666"},
        {"many matches of many items", repeat("1 ", 20'000), digits, "1", "0", "10000"},
        {"alternatives repeated", repeat("foobarbaz", 4'500), "(foo|bar|baz)+qux", "0", "0", "0"},
        {"alternatives repeated, found", repeat("foobarbaz", 4'500) + "qux", "(foo|bar|baz)+qux", "1", "1", "1"},
        {"lookaheads over lowercase", repeat("abcdefghij", 20'000), "(?=.*\\d)(?=.*[A-Z]).{8,}", "0", "0", "0"},
        {"lookaheads, found", repeat("abcdefghij", 20'000) + "A1", "(?=.*\\d)(?=.*[A-Z]).{8,}", "1", "1", "1"},
        {"a doubled letter at the end", repeat("abc", 120'000) + "zz", "(\\w)\\1", "1", "0", "1"},
        {"a doubled letter at the start", "aa" + repeat("bc", 200'000), "(\\w)\\1", "1", "0", "1"},
        {"nested lookaheads", repeat("a", 5'000), "(?=.*(?=.*x)).*y", "0", "0", "0"},
        {"addresses", repeat("see ada@orbit.com or ", 21 * 4'762), "\\b\\w+@\\w+\\.com\\b", "1", "0", "4762"},
        {"pairs", repeat("key=42; ", 1 << 17), "([a-z]+)=(\\d+);", "1", "0", "16384"},
        {"a line of a megabyte", repeat("ab", 1 << 20), "^.*$", "1", "1", "1"},
        // Repeats whose every backtrack a clock once watched, and a
        // back-reference once refused before the library was asked.
        {"any characters then a digit", repeat("a", 1'080), ".{2,}\\d", "0", "0", "0"},
        {"word characters then a digit", repeat("a", 2'000), "\\w{2,}\\d", "0", "0", "0"},
        {"a line then a digit", repeat("a", 300'000), ".*\\d", "0", "0", "0"},
        {"a line then a digit, found", repeat("a", 300'000) + "5", ".*\\d", "1", "1", "1"},
        {"a repeat of either case", repeat("a", 60'000), "(?i)a*[^a]", "0", "0", "0"},
        {"a tag and its end", tagged, "<(\\w+)>.*?</\\1>", "1", "1", "1"},
        {"the library's own limit", repeat("a", 30), "(?:a?){30}a{30}", "-1", "-1", "0"},
        // Last: the replacement below is of this one.
        {"the match limit at the end", repeat("a", 30) + "!", "(a+)+$", "-1", "-1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call("regex_setinput", {MakeText(c.input.c_str())});
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern.c_str())}), "1");
        EXPECT_EQ(Call("regex_search"), c.search);
        EXPECT_EQ(Call("regex_keycount"), c.count);
        EXPECT_EQ(Call("regex_match"), c.match);
    }
    EXPECT_EQ(Call("regex_replace", {MakeText("-")}), "'" + repeat("a", 30) + "!'");
    // The matches themselves, as another engine finds them.
    const struct {
        std::string input, pattern, first;
    } found[] = {
        {repeat("abc", 120'000) + "zz", "(\\w)\\1", "zz"},
        {"aa" + repeat("bc", 200'000), "(\\w)\\1", "aa"},
        {repeat("see ada@orbit.com or ", 21 * 4'762), "\\b\\w+@\\w+\\.com\\b", "ada@orbit.com"},
        {repeat("key=42; ", 1 << 17), "([a-z]+)=(\\d+);", "key=42;"},
        {"a <i>b</i> <u>c</i> d</u>", "<(\\w+)>.*?</\\1>", "<i>b</i>"},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.pattern);
        Call("regex_setinput", {MakeText(f.input.c_str())});
        Call("regex_setexpression", {MakeText(f.pattern.c_str())});
        EXPECT_EQ(Call("regex_search"), "1");
        EXPECT_EQ(Call("regex_getkey", {MakeReal(0)}), "'" + f.first + "'");
    }
    // A replacement is whole.
    Call("regex_setinput", {MakeText(repeat("ab1 ", 40'000).c_str())});
    Call("regex_setexpression", {MakeText("\\d")});
    EXPECT_EQ(Call("regex_replace", {MakeText("")}), "'" + repeat("ab ", 30'000) + "'");
}

// A search the library would spend hours on answers -1 once its second has
// passed, and the game goes on: a call made meanwhile gets the library's
// answer as any other does, and the search given up on is stopped, so that
// no worker goes on burning a processor. Unloaded, the library leaves no
// worker behind, and answers again when loaded anew.
TEST_F(Extensions, ARegexCallPastItsSecondAnswersMinusOneAndTheGameGoesOn)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    // Every start of the back-reference compares its group again at every
    // length: hours over 100,000 bytes.
    auto searchForHours = [&] {
        Call("regex_setinput", {MakeText(std::string(100'000, 'a'))});
        EXPECT_EQ(Call("regex_setexpression", {MakeText("(a*)\\1[^a]")}), "1");
        EXPECT_EQ(Call("regex_search"), "-1");
        EXPECT_EQ(Call("regex_keycount"), "0");
    };
    // The game's name check: search, whole-input match, replacement.
    auto checkName = [&] {
        Call("regex_setinput", {MakeText("Ad@")});
        Call("regex_setexpression", {MakeText("[^a-zA-Z\\d\\s:]")});
        return Call("regex_search") + " " + Call("regex_match") + " " + Call("regex_replace", {MakeText("-")});
    };
    searchForHours();
    EXPECT_EQ(checkName(), "1 0 'Ad-'") << "after a search given up on";
    searchForHours();
    // The workers end their searches; only a hang reaches the bound.
    EXPECT_TRUE(WaitUntil([] { return RegexWorkers().running == 0; })) << "searches given up on still run";
    EXPECT_GT(RegexWorkers().named, 0) << "no worker seen among the process's threads";
    EXPECT_EQ(checkName(), "1 0 'Ad-'");
    Extension_Reset();
    DLL_FreeAll();
    EXPECT_TRUE(WaitUntil([] { return RegexWorkers().named == 0; })) << "the unloaded library left its workers";
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(checkName(), "1 0 'Ad-'");
}

// Every loaded copy of the library takes what it needs of the process (a
// signal to stop its searches with, a key for its workers' machine-code
// stacks) and gives it back with its workers as it is unloaded: copies loaded
// one after another, more than the process has real-time signals or keys,
// each answer and leave no thread; the last one's deep search has its
// workers' stack, and its search past its second is stopped.
TEST_F(Extensions, EveryLoadOfTheRegexLibraryStopsItsSearchesAndLeavesNoThread)
{
    const int loads = std::max(SIGRTMAX - SIGRTMIN, PTHREAD_KEYS_MAX) + 2;
    std::string deep;
    for (int i = 0; i < 19'999; ++i) deep += "ab";
    deep += "c";
    for (int load = 0; load < loads; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        // A file of its own each time, so that no copy is the one before.
        const std::string path = files.game + "/regex" + std::to_string(load) + ".so";
        fs::copy_file(ORBIT_REGEX_EXTENSION, path, fs::copy_options::overwrite_existing);
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        fs::remove(path);
        ASSERT_NE(library, nullptr) << dlerror();
        auto setInput = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setinput"));
        auto setKey = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setkey"));
        auto search = reinterpret_cast<double (*)()>(dlsym(library, "regex_search"));
        ASSERT_TRUE(setInput != nullptr && setKey != nullptr && search != nullptr);
        setInput("aaa");
        setKey("a");
        ASSERT_EQ(search(), 1);
        if (load == loads - 1) {
            setInput(deep.c_str());
            setKey("(?:a|b)*c");
            EXPECT_EQ(search(), 1) << "not on its worker's machine-code stack";
            // Hours of the library's machine code.
            setInput(std::string(100'000, 'a').c_str());
            setKey("(a*)\\1[^a]");
            EXPECT_EQ(search(), -1);
            EXPECT_TRUE(WaitUntil([] { return RegexWorkers().running == 0; })) << "the search given up on still runs";
        }
        dlclose(library);
        ASSERT_TRUE(WaitUntil([] { return RegexWorkers().named == 0; })) << "the unloaded copy left its workers";
    }
}

// A search past its second in the library's interpreter, which runs what
// does not compile to machine code, is stopped too, whether it finds a match
// every few milliseconds or none for hours, and leaves its place to later
// calls.
TEST_F(Extensions, ALateSearchInTheLibrarysInterpreterIsStopped)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    // Every start looks for a b over the rest of the input: hours over 3 MB.
    // A \C under UTF-8 (never reached here) is past the library's machine
    // code.
    const struct {
        const char* name;
        const char* pattern;
    } cases[] = {
        {"a match every few milliseconds", "(*UTF8)(?=a*b)|a|\\C"},
        {"no match at all", "(*UTF8)(?=a*b)\\C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call("regex_setinput", {MakeText(std::string(3'000'000, 'a'))});
        ASSERT_EQ(Call("regex_setexpression", {MakeText(c.pattern)}), "1");
        EXPECT_EQ(Call("regex_search"), "-1");
        EXPECT_EQ(Call("regex_replace", {MakeText("-")}).size(), 3'000'002u);
        // The workers end their searches; only a hang reaches the bound.
        EXPECT_TRUE(WaitUntil([] { return RegexWorkers().running == 0; })) << "the late searches never stopped";
        EXPECT_GT(RegexWorkers().named, 0) << "no worker seen among the process's threads";
        Call("regex_setinput", {MakeText("Ad@")});
        Call("regex_setexpression", {MakeText("[^a-zA-Z\\d\\s:]")});
        EXPECT_EQ(Call("regex_search"), "1");
    }
}

// A process that loads the package, searches and ends: once with the search
// done and the library unloaded, which leaves no thread of it, once with the
// library still loaded after a search given up on. It ends at once, with no
// leak reported, however long that search would take. The process is this
// program again, running this test alone, fresh: no thread or search of
// another test comes with it. The process ends inside the test, past every
// destructor, so these tests keep no folder of a fixture's.
TEST(ExtensionProcess, AProcessEndsWhileTheRegexLibrarySearches)
{
    constexpr const char* kChild = "ORBIT_REGEX_EXIT_CHILD=1";
    if (std::getenv("ORBIT_REGEX_EXIT_CHILD") != nullptr) {
        int failed = 0;
        // A search done in microseconds, then one of hours.
        for (const char* pattern : {"a", "(a*)\\1[^a]"}) {
            void* library = dlopen(ORBIT_REGEX_EXTENSION, RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) std::exit(10);
            auto setInput = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setinput"));
            auto setKey = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setkey"));
            auto search = reinterpret_cast<double (*)()>(dlsym(library, "regex_search"));
            const bool late = pattern[1] != 0;
            setInput(std::string(late ? 400'000 : 10, 'a').c_str());
            setKey(pattern);
            failed += search() != (late ? -1 : 1);
            if (late) break;  // left loaded as the process ends
            dlclose(library);
            // Gone, and its workers with it.
            void* kept = dlopen(ORBIT_REGEX_EXTENSION, RTLD_NOW | RTLD_NOLOAD);
            failed += kept != nullptr;
            if (kept != nullptr) dlclose(kept);
            failed += !WaitUntil([] { return RegexWorkers().named == 0; });
        }
        TestProgram_AllowEnd();
        std::exit(failed);  // the leak check runs as the process ends
    }
    const pid_t child = StartThisTestAlone(kChild, "ExtensionProcess.AProcessEndsWhileTheRegexLibrarySearches");
    ASSERT_NE(child, 0);
    // Waits on the process's end itself; only a hang reaches the bound.
    int status = 0;
    pid_t ended = 0;
    WaitUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; }, std::chrono::milliseconds(10));
    if (ended == 0) kill(child, SIGKILL);
    ASSERT_EQ(ended, child) << "the process did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A call's second is the library's own work on the processor, not the
// wall's: a search held off every processor for longer than a second gets
// the library's answer. The process is this program again, running this test
// alone; once its search has had a little of the processor it stops itself
// whole, and the test lets it go on after a second and a half.
TEST(ExtensionProcess, ASearchHeldOffTheProcessorsGetsTheLibrarysAnswer)
{
    if (std::getenv("ORBIT_REGEX_HELD_CHILD") != nullptr) {
        void* library = dlopen(ORBIT_REGEX_EXTENSION, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) std::exit(10);
        auto setInput = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setinput"));
        auto setKey = reinterpret_cast<double (*)(const char*)>(dlsym(library, "regex_setkey"));
        auto search = reinterpret_cast<double (*)()>(dlsym(library, "regex_search"));
        // Every start looks over the rest of the input for a b: a tenth of
        // a second or so of the library's work, and no match.
        setInput(std::string(20'000, 'a').c_str());
        setKey("(?=a*b)");
        auto processorTime = [] {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        };
        std::atomic<bool> searching{false}, done{false}, held{false};
        std::thread stopper([&] {
            while (!searching) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The search is under way once the process has worked 20 ms
            // more: the caller only waits, and this thread naps.
            const auto start = processorTime();
            while (!done && processorTime() - start < std::chrono::milliseconds(20))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!done) held = raise(SIGSTOP) == 0;
        });
        searching = true;
        const double found = search();
        done = true;
        stopper.join();
        TestProgram_AllowEnd();
        std::exit(!held ? 11 : found == 0 ? 0 : 12);
    }
    const pid_t child =
        StartThisTestAlone("ORBIT_REGEX_HELD_CHILD=1", "ExtensionProcess.ASearchHeldOffTheProcessorsGetsTheLibrarysAnswer");
    ASSERT_NE(child, 0);
    // Waits on the process's stop, then its end; only a hang reaches the bound.
    int status = 0;
    pid_t seen = 0;
    auto wait = [&](int options) {
        WaitUntil([&] { return (seen = waitpid(child, &status, WNOHANG | options)) != 0; },
                  std::chrono::milliseconds(10));
    };
    wait(WUNTRACED);
    if (seen == child && WIFSTOPPED(status)) {
        // The wall's second and more pass, and none of the library's.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(child, SIGCONT);
        wait(0);
    }
    if (seen == 0) kill(child, SIGKILL);
    ASSERT_EQ(seen, child) << "the process did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no library, 11: the search ended before it was held, "
                                         "12: not the library's answer";
}

// A \K inside a lookaround would report a match that starts after it ends:
// such an expression is refused when it is set, as one that does not
// compile is. A \K elsewhere keeps its meaning, and so do the characters
// \K inside a quote, a class or a comment.
TEST_F(Extensions, ARegexKeepInsideALookaroundIsRefused)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    struct Case {
        std::string input, pattern;
        const char *set, *search, *first, *replaced;
    };
    const Case cases[] = {
        {"abcd", "(?=ab\\K)", "0", "0", "''", "'abcd'"},
        {"abcd", "a(?=b\\K)", "0", "0", "''", "'abcd'"},
        {"abcd", "(?<=\\Ka)b", "0", "0", "''", "'abcd'"},
        {"abcd", "(?!x\\K)", "0", "0", "''", "'abcd'"},
        {"abcd", "b(?<!x(?:\\Ky))", "0", "0", "''", "'abcd'"},
        {"a)b", "(?=[)]\\K)", "0", "0", "''", "'a)b'"},
        {"abcd", "(?(?=a\\K)ab|x)", "0", "0", "''", "'abcd'"},
        // A group with a \K that a lookaround calls.
        {"aaa", "(a\\K)(?=(?1))", "0", "0", "''", "'aaa'"},
        {"abcd", "ab\\Kc", "1", "1", "'c'", "'ab-d'"},
        {"abcd", "(?=ab)a\\Kb", "1", "1", "'b'", "'a-cd'"},
        {"abcd", "(?<=a)b\\Kc", "1", "1", "'c'", "'ab-d'"},
        {"abcd", "(?:a|x)\\Kb", "1", "1", "'b'", "'a-cd'"},
        {"(?=\\K)", "\\Q(?=\\K)\\E", "1", "1", "'(?=\\K)'", "'-'"},
        {"(ab", "[(?=]a\\Kb", "1", "1", "'b'", "'(a-'"},
        {"(K", "[(?=\\K]+", "1", "1", "'(K'", "'-'"},
        {"abc", "(?#(?=)a\\Kb", "1", "1", "'b'", "'a-c'"},
        {"abc", "(?x)a \\K b # (?=", "1", "1", "'b'", "'a-c'"},
        // A class's first character is a member even when it is a ']', after
        // a \E; \c takes the character after it; a POSIX name is one only
        // up to a ':]' with no '[:' or ']' before it.
        {"aK]", "[\\E](?=\\K)]", "1", "1", "'K'", "'a--'"},
        {"K", "[\\c](?=\\K)]", "1", "1", "'K'", "'-'"},
        {"K=", "[[:alpha:](?=\\K)]", "1", "1", "'K'", "'--'"},
        {"x]", "[[:x[:](?=\\K)]", "0", "0", "''", "'x]'"},
        // A comment runs to the end of the line as the expression's newline
        // convention has it.
        {"ab", "(?x)#c\r(?=\\K)", "1", "1", "''", "'-a-b-'"},
        {"ab", "(*CR)(?x)#c\n(?=\\K)", "1", "1", "''", "'-a-b-'"},
        {"ab", "(*CRLF)(?x)#c\r(?=\\K)", "1", "1", "''", "'-a-b-'"},
        {"ab", "(*ANYCRLF)(?x)#c\x85(?=\\K)", "1", "1", "''", "'-a-b-'"},
        {"ab", "(?x)#c\n(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*CR)(?x)#c\r(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*CRLF)(?x)#c\r\n(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*ANYCRLF)(?x)#c\r(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*ANY)(?x)#c\f(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*ANY)(?x)#c\x85(?=\\K)", "0", "0", "''", "'ab'"},
        {"ab", "(*UTF8)(*ANY)(?x)#c\xE2\x80\xA8(?=\\K)", "0", "0", "''", "'ab'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " on " + c.input);
        Call("regex_setinput", {MakeText(c.input.c_str())});
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern.c_str())}), c.set);
        EXPECT_EQ(Call("regex_search"), c.search);
        EXPECT_EQ(Call("regex_getkey", {MakeReal(0)}), c.first);
        EXPECT_EQ(Call("regex_replace", {MakeText("-")}), c.replaced);
    }
}

// Every expression the package runs can be stopped halfway. One that the
// library cannot compile to machine code (a \C under UTF-8) and whose run in
// its interpreter would hold memory of its own (a back-reference past the
// ninth group) is refused when it is set, as one that does not compile is;
// its neighbours run.
TEST_F(Extensions, AnExpressionWhoseSearchCouldNotBeStoppedIsRefused)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    const std::string groups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)";
    const struct {
        std::string pattern, input;
        const char *set, *search, *match;
    } cases[] = {
        {"(*UTF8)" + groups + "\\10\\C", "abcdefghijjx", "0", "0", "0"},
        {"(*UTF8)" + groups + "\\9\\C", "abcdefghijix", "1", "1", "1"},
        {groups + "\\10.", "abcdefghijjx", "1", "1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Call("regex_setinput", {MakeText(c.input.c_str())});
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern.c_str())}), c.set);
        EXPECT_EQ(Call("regex_search"), c.search);
        EXPECT_EQ(Call("regex_match"), c.match);
    }
}

// regex_match answers whether the expression matches the whole input: 1
// wherever it does, 0 where it does not, -1 where that cannot be had (here
// when the expression nests as deep as the library allows, so that it cannot
// be wrapped to reach the end, and its first match does not). An expression
// may name a group R; its own match limit is spent on its own steps; an early
// accept needs the end of the input, wherever the expression's classes end.
TEST_F(Extensions, ARegexMatchAnswersForTheWholeInput)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    std::string deepest = "a|ab";
    for (int i = 0; i < 250; ++i) deepest = "(?:" + deepest + ")";
    struct Case {
        std::string input, pattern;
        const char* match;
    };
    const Case cases[] = {
        {"abc", "(?<R>a)(b|bc)", "1"},
        {"ab", "(?<R>a)(b|bc)", "1"},
        {"abcd", "(?<R>a)(b|bc)", "0"},
        {"aabb", "(?<R>x)?a(?R)?b", "1"},
        {"aab", "(?<R>x)?a(?R)?b", "0"},
        {"aabb", "(?<R>x)?(?<R0>y)?a(?R)?b", "1"},
        {"aabb", "(?<Rx>x)?a(?R)?b", "1"},  // the library's test reads R as Rx
        {"a", deepest, "1"},
        {"b", deepest, "0"},
        {"ab", deepest, "-1"},
        {"", "(*LIMIT_MATCH=3)(?:a?){3}", "1"},
        {"ab", "(*LIMIT_MATCH=1)a*", "0"},
        {"z", "[\\E](*ACCEPT)]", "0"},
        {"]", "[\\E](*ACCEPT)]", "1"},
        {"xa", "[[:x[:](*ACCEPT)|xa", "1"},
        {"xb", "[[:x[:](*ACCEPT)|xa", "0"},
        {"ab", "a(*ACCEPT:)|ab", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " ~ " + c.pattern.substr(0, 40));
        Call("regex_setinput", {MakeText(c.input)});
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern)}), "1");
        EXPECT_EQ(Call("regex_match"), c.match);
    }
}

// After an empty match the search moves on by a whole character under UTF-8,
// and past a CR LF where the newline convention takes it for one line end.
TEST_F(Extensions, AnEmptyMatchStepsOverAWholeCharacterOrLineEnd)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    struct Case {
        std::string input, pattern;
        const char *search, *count, *replaced;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 ok", "(*UTF8)\\b", "1", "4", "'-caf-\xC3\xA9 -ok-'"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "(*UTF8)", "1", "4", "'-\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80-'"},
        {"\xC3\xA9\xE2\x82\xAC", "(*UTF)x*", "1", "3", "'-\xC3\xA9-\xE2\x82\xAC-'"},
        {"\xC3\xA9\xE2\x82\xAC", "x*", "1", "6", "'-\xC3-\xA9-\xE2-\x82-\xAC-'"},
        {"a\r\nb", "(*CRLF)x*", "1", "4", "'-a-\r\n-b-'"},
        {"a\r\nb", "(*ANYCRLF)x*", "1", "4", "'-a-\r\n-b-'"},
        {"a\r\nb", "(*ANY)x*", "1", "4", "'-a-\r\n-b-'"},
        {"a\r\nb", "(*CR)x*", "1", "5", "'-a-\r-\n-b-'"},
        {"a\r\nb", "x*", "1", "5", "'-a-\r-\n-b-'"},
        {"\xC3\xA9\r\n\xC3\xA9", "(*UTF8)(*CRLF)x*", "1", "4", "'-\xC3\xA9-\r\n-\xC3\xA9-'"},
        // Not UTF-8: the library's error.
        {"\xC3", "(*UTF8)x*", "-1", "0", "'\xC3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " on " + c.input);
        Call("regex_setinput", {MakeText(c.input)});
        EXPECT_EQ(Call("regex_setexpression", {MakeText(c.pattern)}), "1");
        EXPECT_EQ(Call("regex_search"), c.search);
        EXPECT_EQ(Call("regex_keycount"), c.count);
        EXPECT_EQ(Call("regex_getkey", {MakeReal(0)}), "''");
        EXPECT_EQ(Call("regex_replace", {MakeText("-")}), c.replaced);
    }
}

// Matches of every length and every distance from the one before, hundreds of
// them: each is given back as found, in any order of asking, and replaced
// where it stands.
TEST_F(Extensions, EveryMatchOfALongSearchIsGivenBackWhereItStands)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    const size_t gaps[] = {0, 1, 7, 8, 15, 16, 127, 128, 300, 16'383, 16'384, 20'000};
    const size_t lengths[] = {0, 1, 2, 15, 16, 17, 127, 128, 129, 16'383, 16'384, 20'000};
    std::string input, replaced;
    std::vector<std::string> matches;
    for (size_t i = 0; i < 300; ++i) {
        const size_t gap = gaps[i % 12], length = lengths[(i + i / 12) % 12];
        // Runs of b and c take turns, so that two with no gap are two matches;
        // an empty match stands before a y, which the next gap begins with.
        const char letter = length == 0 ? 'y' : i % 2 ? 'b' : 'c';
        const std::string before(gap, 'x'), match(length, letter);
        input += before + match;
        replaced += before + "-";
        matches.push_back(match);
        if (length == 0) {
            input += "y";
            replaced += "y";
        }
    }
    Call("regex_setinput", {MakeText(input)});
    ASSERT_EQ(Call("regex_setexpression", {MakeText("b+|c+|(?=y)")}), "1");
    ASSERT_EQ(Call("regex_search"), "1");
    ASSERT_EQ(Call("regex_keycount"), std::to_string(matches.size()));
    for (size_t i = 0; i < matches.size(); ++i) {
        const size_t index = (i * 7) % matches.size();
        EXPECT_EQ(Call("regex_getkey", {MakeReal(double(index))}), "'" + matches[index] + "'") << index;
    }
    EXPECT_EQ(Call("regex_getkey", {MakeReal(double(matches.size()))}), "''");
    EXPECT_EQ(Call("regex_replace", {MakeText("-")}), "'" + replaced + "'");
}

// A replacement longer than the runner takes as a text (1 GiB) is not made:
// the input comes back as it is, as for a call past its second.
TEST_F(Extensions, AReplacementTooLongToMakeLeavesTheInputAsItIs)
{
    Place(ORBIT_REGEX_EXTENSION, "regex.so");
    ASSERT_TRUE(LoadTheGamesPackages());
    ASSERT_TRUE(Extension_Prepare());
    const std::string input(100'000, 'b');
    Call("regex_setinput", {MakeText(input)});
    ASSERT_EQ(Call("regex_setexpression", {MakeText("")}), "1");
    // 100,001 empty matches, each replaced by 20,000 bytes.
    EXPECT_EQ(Call("regex_replace", {MakeText(std::string(20'000, '-'))}), "'" + input + "'");
    // One that fits is made.
    Call("regex_setinput", {MakeText("bb")});
    EXPECT_EQ(Call("regex_replace", {MakeText("--")}), "'--b--b--'");
}

// A library that is not in the game folder, one without the exports, and a
// file that is no library: each is reported at preparation with the
// package's and the function's names, and calls answer the real 0.
TEST_F(Extensions, AMissingLibraryOrExportIsReportedByName)
{
    struct Case {
        const char* what;
        const char* placed;  // the file put in the game folder as regex.so, or null
        std::string expected;
    };
    const std::string textFile = files.root + "/notes.txt";
    std::ofstream(textFile) << "not a library\n";
    const Case cases[] = {
        {"no library", nullptr,
         "Extension \"Regular Expressions\": library regex.dll is not loaded: there is no regex.so in the game "
         "folder"},
        {"no export", ORBIT_TEST_EXTENSION,
         "function regex_setexpression (regex_setkey of regex.dll) is not available: the library exports no "
         "regex_setkey"},
        {"not a library", textFile.c_str(), "function regex_search (regex_search of regex.dll) is not available: "
                                            "the library cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(files.game + "/regex.so");
        if (c.placed != nullptr) Place(c.placed, "regex.so");
        debug.console.text.clear();
        ASSERT_TRUE(LoadTheGamesPackages());
        EXPECT_TRUE(Extension_Prepare());
        EXPECT_NE(debug.Text().find(c.expected), std::string::npos) << debug.Text();
        EXPECT_EQ(Call("regex_setinput", {MakeText("Ad@")}), "0");
        EXPECT_EQ(Call("regex_search"), "0");
        DLL_FreeAll();
    }
}

// Counts, offsets and texts that lie outside the data refuse the chunk with
// a message saying where, and no package is kept.
TEST_F(Extensions, EXTNDataOutsideTheGameDataIsRefused)
{
    const std::vector<uint8_t> good = OnePackage("lib.dll", {{"f", 0, 12, 2, "f", {1}}});
    ASSERT_TRUE(LoadChunkOf(good));
    ASSERT_EQ(Extension_PackageCount(), 1);
    const GameDataChunk chunk = GameData_Chunks(good).front();
    ASSERT_EQ(chunk.tag, GameData_Tag("EXTN"));
    // The body: package count and table, the package record (3 texts, file
    // count and table), the file record (3 texts, kind, function count and
    // table), the function record (name, id, kind, return, external name,
    // argument count).
    const size_t body = chunk.bodyOffset;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {"package count", body, 0x40000000, "packages do not fit"},
        {"package offset", body + 4, uint32_t(good.size() + 8), "lies outside the data"},
        {"package name", body + 12, uint32_t(good.size() + 1), "package name text"},
        {"file count", body + 20, 1000, "files do not fit"},
        {"function offset", body + 48, uint32_t(good.size() - 2), "is cut"},
        {"function id", body + 56, 0x7FFFFFFF, "too large to call"},
        {"argument count", body + 72, 0x7FFFFFFF, "argument types of f do not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        Form_Patch32(bad, c.at, c.value);
        debug.console.text.clear();
        EXPECT_FALSE(LoadChunkOf(bad));
        EXPECT_EQ(Extension_PackageCount(), 0);
        EXPECT_NE(debug.Text().find("EXTN"), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find(c.message), std::string::npos) << debug.Text();
    }
}

// A file name that climbs (even back in), an absolute one and a link that
// leads out of the game folder are refused, and nothing is loaded from there even when a
// library lies at that place.
TEST_F(Extensions, ALibraryPathLeadingOutOfTheGameFolderIsRefused)
{
    fs::copy_file(ORBIT_REGEX_EXTENSION, files.root + "/regex.so");
    fs::create_directories(files.game + "/sub");
    Place(ORBIT_REGEX_EXTENSION, "sub/inside.so");
    fs::create_symlink(files.root + "/regex.so", files.game + "/link.so");
    struct Case {
        std::string name;
        std::string path;  // "" when refused
    };
    const Case cases[] = {
        {"../regex.dll", ""},
        {"sub/../../regex.so", ""},
        {"..\\regex.dll", ""},
        {files.root + "/regex.so", ""},
        {"link.so", ""},
        {"sub/inside.DLL", files.game + "/sub/inside.so"},
        {"sub/../sub/inside.so", ""},  // no name climbs, even back in
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Extension_LibraryPath(c.name, why), c.path) << c.name;
        if (c.path.empty()) {
            EXPECT_EQ(why, "the path leads out of the game folder") << c.name;
        }
    }

    ASSERT_TRUE(LoadChunkOf(OnePackage("../regex.dll", {{"regex_search", 3, 12, 2, "regex_search", {}}})));
    Extension_Prepare();
    EXPECT_NE(debug.Text().find("library ../regex.dll is not loaded: the path leads out of the game folder"),
              std::string::npos)
        << debug.Text();
    EXPECT_EQ(Call("regex_search"), "0");
}

// Initialisation functions run from the package at game start; one that
// neither a script nor the package has stops the start; a package of the
// folder "TaviGames" takes no part at all.
TEST_F(Extensions, InitialisationFunctionsRunAndAMissingOneStopsTheStart)
{
    Place(ORBIT_TEST_EXTENSION, "test.so");
    {
        FormWriter form;
        FormExtension package;
        package.name = "Counting";
        package.files = {{"test.dll", "", "count_once", 1, {{"count_once", 4, 12, 2, "ext_count", {}}}}};
        FormExtension skipped;
        skipped.name = "Skipped";
        skipped.folderName = "TaviGames";
        skipped.files = {{"absent.dll", "", "nowhere", 1, {{"skipped_function", 9, 12, 2, "nowhere", {}}}}};
        form.AddEXTN({package, skipped});
        ASSERT_TRUE(LoadChunkOf(form.Finish()));
    }
    EXPECT_EQ(Extension_FindFunctionId("skipped_function"), 9) << "found until preparation";
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_FindFunctionId("skipped_function"), -1);
    EXPECT_EQ(debug.Text().find("absent"), std::string::npos) << debug.Text();
    ASSERT_TRUE(Extension_RunInitFunctions());
    EXPECT_EQ(Call("count_once"), "2") << "the initialisation made the first call";
    EXPECT_TRUE(Extension_RunFinalFunctions()) << "no finalisation function named";

    ErrorCapture errors;
    ASSERT_TRUE(LoadChunkOf(OnePackage("test.dll", {{"count_once", 4, 12, 2, "ext_count", {}}}, "not_there")));
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_FALSE(Extension_RunInitFunctions());
    EXPECT_NE(errors.Take().find("Could not locate initialization function not_there"), std::string::npos);
}

// Game code compiled to bytecode calls an extension function by its registry
// id, the first id (500000 + 0) too; the arguments reach the library in order.
TEST_F(Extensions, TheInterpreterCallsExtensionFunctionsByTheirIds)
{
    Place(ORBIT_TEST_EXTENSION, "test.so");
    ASSERT_TRUE(LoadChunkOf(OnePackage("test.dll", {{"add", 0, 12, 2, "ext_add", {2, 2}},
                                                    {"mixed", 1, 12, 2, "ext_mixed", {2, 1, 2, 1}}})));
    ASSERT_TRUE(Extension_Prepare());
    VMScope vm;
    ErrorCapture errors;
    RValue sum = VM_RunSource("push.d 40\nconv.d.v\npush.d 2\nconv.d.v\ncall.i 500000 2\nret.v");
    EXPECT_EQ(DescribeValue(sum), "42") << errors.Take();
    RValue_Release(&sum);
    // mixed(a, text, b, other) = a*1000 + len(text)*100 + b*10 + len(other), a
    // missing text counting -1; the last value pushed is argument 0.
    RValue mixed = VM_RunSource("push.d 9\nconv.d.v\npush.d 3\nconv.d.v\npush.d 7\nconv.d.v\n"
                                "push.d 5\nconv.d.v\ncall.i 500001 4\nret.v");
    EXPECT_EQ(DescribeValue(mixed), "4929") << errors.Take();
    RValue_Release(&mixed);
}
