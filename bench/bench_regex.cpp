// The game's regex extension searching long inputs, called as the game calls
// it, beside the regex library called directly on the same rows (compiled to
// machine code, its own limits), walking over every match as the extension
// does but keeping none: the closing lines give the extension's time over
// the library's for each row, that is what handing the search to the
// extension's worker and keeping its matches add to the library's walk.
// After the pairs, the calls that outlive their second: a replacement over
// 50 MB with a match at every byte, then rows the library spends hours on,
// which the extension answers -1 after a second and goes on with alone;
// between them the game's name check, answered while one search runs late
// and (-1 at once) while two do. The "answer" counter is what the call gave.
// REGEX_LIBRARY names another build of the extension to measure in its place.
#include <benchmark/benchmark.h>
#include <pcre.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The extension's functions, loaded once.
struct RegexExtension {
    RegexExtension()
    {
        const char* path = std::getenv("REGEX_LIBRARY");
        handle = dlopen(path != nullptr ? path : ORBIT_REGEX_EXTENSION, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) std::abort();
        setInput = reinterpret_cast<double (*)(const char*)>(dlsym(handle, "regex_setinput"));
        setKey = reinterpret_cast<double (*)(const char*)>(dlsym(handle, "regex_setkey"));
        search = reinterpret_cast<double (*)()>(dlsym(handle, "regex_search"));
        replace = reinterpret_cast<const char* (*)(const char*)>(dlsym(handle, "regex_replace"));
        if (setInput == nullptr || setKey == nullptr || search == nullptr || replace == nullptr) std::abort();
    }
    void* handle = nullptr;
    double (*setInput)(const char*) = nullptr;
    double (*setKey)(const char*) = nullptr;
    double (*search)() = nullptr;
    const char* (*replace)(const char*) = nullptr;
};

RegexExtension& Extension()
{
    static RegexExtension extension;
    return extension;
}

// `unit` repeated to `length` bytes, the last one cut.
std::string Repeat(const std::string& unit, size_t length)
{
    std::string text;
    while (text.size() < length) text += unit;
    return text.substr(0, length);
}

struct Row {
    const char* name;
    const char* pattern;
    std::string input;
};

// The rows the library answers in milliseconds, or up to a few tenths of a second.
std::vector<Row> PairedRows()
{
    std::string digits = "\\d";
    for (int i = 0; i < 19; ++i) digits += "\\d?";
    static const std::string manyItems = digits;
    return {
        // The game's own call: a name checked for characters it may not hold.
        {"NameCheck", "[^a-zA-Z\\d\\s:]", "Ada Lovelace 2"},
        {"ClassAfterRepeat", "a*[^a]", std::string(200'000, 'a')},
        {"LettersThenDigit", "[a-z]+[0-9]", std::string(100'000, 'q')},
        {"NestedRepeat", "(a+)+b", std::string(30, 'a') + "!b"},
        {"DigitsInText", "\\d", Repeat("ab1 ", 400'000)},
        {"ManyMatchesOfManyItems", manyItems.c_str(), Repeat("1 ", 1'000'000)},
        {"AlternativesRepeated", "(foo|bar|baz)+qux", Repeat("foobarbaz", 13'500)},
        {"LookaheadsOverLowercase", "(?=.*\\d)(?=.*[A-Z]).{8,}", Repeat("abcdefghij", 20'000)},
        {"DoubledLetterAtTheEnd", "(\\w)\\1", Repeat("abc", 120'000) + "zz"},
        {"DoubledLetterAtTheStart", "(\\w)\\1", "aa" + Repeat("bc", 200'000)},
        {"AnyThenDigit", ".{2,}\\d", std::string(1'080, 'a')},
        {"WordThenDigit", "\\w{2,}\\d", std::string(2'000, 'a')},
        {"LineThenDigit", ".*\\d", std::string(300'000, 'a')},
        {"EitherCaseRepeat", "(?i)a*[^a]", std::string(60'000, 'a')},
        {"TagAndItsEnd", "<(\\w+)>.*?</\\1>", "<b>" + std::string(61'000, 'x') + "</b>"},
        {"NestedLookaheads5000", "(?=.*(?=.*x)).*y", std::string(5'000, 'a')},
        {"NestedLookaheads20000", "(?=.*(?=.*x)).*y", std::string(20'000, 'a')},
        {"MatchLimit", "(?:a?){30}a{30}", std::string(30, 'a')},
        // A match at every byte: millions of matches to keep.
        {"EmptyMatchesOver3MB", "a*", std::string(3'000'000, 'b')},
        {"EmptyMatchesOver5MB", "a*", std::string(5'000'000, 'b')},
    };
}

void ExtensionSearch(benchmark::State& state, const Row& row)
{
    RegexExtension& regex = Extension();
    regex.setInput(row.input.c_str());
    regex.setKey(row.pattern);
    double answer = 0;
    for (auto _ : state) benchmark::DoNotOptimize(answer = regex.search());
    state.counters["answer"] = answer;
    state.counters["bytes"] = double(row.input.size());
}

// A replacement of every match, once: the call's time, and the length of
// what it gave ("-1" leaves the input as it is).
void ExtensionReplace(benchmark::State& state, const Row& row)
{
    RegexExtension& regex = Extension();
    regex.setInput(row.input.c_str());
    regex.setKey(row.pattern);
    size_t length = 0;
    for (auto _ : state) benchmark::DoNotOptimize(length = std::strlen(regex.replace("-")));
    state.counters["length"] = double(length);
    state.counters["bytes"] = double(row.input.size());
}

// The library's own walk over every match of a search, called directly: each
// match found and counted, none kept.
void LibrarySearch(benchmark::State& state, const Row& row)
{
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(row.pattern, 0, &error, &errorOffset, nullptr);
    if (code == nullptr) std::abort();
    pcre_extra* extra = pcre_study(code, PCRE_STUDY_JIT_COMPILE, &error);
    pcre_jit_stack* stack = pcre_jit_stack_alloc(32 * 1024, 16 * 1024 * 1024);
    pcre_assign_jit_stack(extra, nullptr, stack);
    const std::string& input = row.input;
    double answer = 0;
    for (auto _ : state) {
        size_t matches = 0;
        int vector[30];
        size_t start = 0;
        int found = 0;
        while (start <= input.size()) {
            found = pcre_exec(code, extra, input.data(), int(input.size()), int(start), 0, vector, 30);
            if (found < 0) break;
            ++matches;
            start = vector[1] > vector[0] ? size_t(vector[1]) : size_t(vector[1]) + 1;
        }
        answer = found < 0 && found != PCRE_ERROR_NOMATCH ? -1 : matches == 0 ? 0 : 1;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["answer"] = answer;
    state.counters["bytes"] = double(input.size());
    pcre_jit_stack_free(stack);
    pcre_free_study(extra);
    pcre_free(code);
}

// The console's lines, then each pair's ratio (run with
// --benchmark_repetitions=N for the ratio of the medians).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Of repeated runs, the median.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            m_seconds[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, seconds] : m_seconds) {
            if (name.rfind("Extension/", 0) != 0) continue;
            const std::string row = name.substr(10);
            const auto library = m_seconds.find("Library/" + row);
            if (library == m_seconds.end() || library->second <= 0) continue;
            std::printf("%-32s extension / library %.2f\n", row.substr(0, row.find('/')).c_str(),
                        seconds / library->second);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    static const std::vector<Row> paired = PairedRows();
    for (const Row& row : paired) {
        benchmark::RegisterBenchmark((std::string("Extension/") + row.name).c_str(), ExtensionSearch, row)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Library/") + row.name).c_str(), LibrarySearch, row)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Past the call's second: the library walks 50 MB of matches in about
    // as long, and the call's second covers keeping them and the text.
    static const Row replaced = {"ReplaceEmptyMatchesOver50MB", "a*", std::string(50'000'000, 'b')};
    benchmark::RegisterBenchmark("Late/ReplaceEmptyMatchesOver50MB", ExtensionReplace, replaced)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    // Minutes or hours for the library: the extension answers -1 after its
    // second. The name check after the first runs beside one late search,
    // after the second beside two, when calls answer -1 at once.
    static const Row nameCheck = paired.front();
    static const std::vector<Row> late = {
        {"BackReference", "(a*)\\1[^a]", std::string(400'000, 'a')},
        {"OptionalThenLettersThenDigit", "x?[a-z]+[0-9]", std::string(1'000'000, 'q')},
        {"GroupRepeatEveryStart", "(?:a|b)+c", std::string(1'000'000, 'a')},
    };
    for (size_t i = 0; i < late.size(); ++i) {
        benchmark::RegisterBenchmark((std::string("Late/") + late[i].name).c_str(), ExtensionSearch, late[i])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        if (i < 2)
            benchmark::RegisterBenchmark(i == 0 ? "WhileOneRunsLate/NameCheck" : "WhileTwoRunLate/NameCheck",
                                         ExtensionSearch, nameCheck)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
