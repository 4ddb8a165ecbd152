// The game's regex extension searching long inputs, called as the game calls
// it: ordinary expressions that the library decides quickly, and expressions
// whose backtracking runs away, which answer -1 after the call's second of
// CPU time. The
// "answer" counter is what regex_search gave. REGEX_LIBRARY names another
// build of the library to measure in its place.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// The library's functions, loaded once.
struct RegexLibrary {
    RegexLibrary()
    {
        const char* path = std::getenv("REGEX_LIBRARY");
        handle = dlopen(path != nullptr ? path : ORBIT_REGEX_EXTENSION, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) std::abort();
        setInput = reinterpret_cast<double (*)(const char*)>(dlsym(handle, "regex_setinput"));
        setKey = reinterpret_cast<double (*)(const char*)>(dlsym(handle, "regex_setkey"));
        search = reinterpret_cast<double (*)()>(dlsym(handle, "regex_search"));
        if (setInput == nullptr || setKey == nullptr || search == nullptr) std::abort();
    }
    void* handle = nullptr;
    double (*setInput)(const char*) = nullptr;
    double (*setKey)(const char*) = nullptr;
    double (*search)() = nullptr;
};

RegexLibrary& Library()
{
    static RegexLibrary library;
    return library;
}

// `unit` repeated to `length` bytes, the last one cut.
std::string Repeat(const std::string& unit, size_t length)
{
    std::string text;
    while (text.size() < length) text += unit;
    return text.substr(0, length);
}

// One regex_search of `pattern` over `input`, repeated.
void Search(benchmark::State& state, const char* pattern, const std::string& input)
{
    RegexLibrary& regex = Library();
    regex.setInput(input.c_str());
    regex.setKey(pattern);
    double answer = 0;
    for (auto _ : state) benchmark::DoNotOptimize(answer = regex.search());
    state.counters["answer"] = answer;
    state.counters["bytes"] = double(input.size());
}

void BM_ClassAfterRepeat(benchmark::State& state) { Search(state, "a*[^a]", std::string(200'000, 'a')); }
void BM_LettersThenDigit(benchmark::State& state) { Search(state, "[a-z]+[0-9]", std::string(100'000, 'q')); }
void BM_BackReference(benchmark::State& state) { Search(state, "(a*)\\1[^a]", std::string(400'000, 'a')); }
void BM_NestedRepeat(benchmark::State& state) { Search(state, "(a+)+b", std::string(30, 'a') + "!b"); }
void BM_GroupRepeatEveryStart(benchmark::State& state) { Search(state, "(?:a|b)+c", std::string(100'000, 'a')); }
void BM_DigitsInText(benchmark::State& state) { Search(state, "\\d", Repeat("ab1 ", 400'000)); }
void BM_AlternativesRepeated(benchmark::State& state)
{
    Search(state, "(foo|bar|baz)+qux", Repeat("foobarbaz", 13'500));
}
void BM_LookaheadsOverLowercase(benchmark::State& state)
{
    Search(state, "(?=.*\\d)(?=.*[A-Z]).{8,}", Repeat("abcdefghij", 20'000));
}
void BM_DoubledLetterAtTheEnd(benchmark::State& state) { Search(state, "(\\w)\\1", Repeat("abc", 120'000) + "zz"); }
void BM_DoubledLetterAtTheStart(benchmark::State& state) { Search(state, "(\\w)\\1", "aa" + Repeat("bc", 200'000)); }
// The library alone: 0 in a few hundredths of a second over 5,000 bytes,
// 0.3 s over 40,000.
void BM_NestedLookaheads(benchmark::State& state)
{
    Search(state, "(?=.*(?=.*x)).*y", Repeat("a", size_t(state.range(0))));
}
// The library alone takes over 8 s: the call answers -1 after its second.
void BM_OptionalThenLettersThenDigit(benchmark::State& state)
{
    Search(state, "x?[a-z]+[0-9]", Repeat("q", 200'000));
}
// The library's own match limit answers this one.
void BM_OptionalsThenRun(benchmark::State& state) { Search(state, "(?:a?){30}a{30}", Repeat("a", 30)); }

} // namespace

BENCHMARK(BM_ClassAfterRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LettersThenDigit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRepeatEveryStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitsInText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlternativesRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookaheadsOverLowercase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubledLetterAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubledLetterAtTheStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedLookaheads)->Arg(5'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OptionalThenLettersThenDigit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OptionalsThenRun)->Unit(benchmark::kMillisecond)->Iterations(1);
