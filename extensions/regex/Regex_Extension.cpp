// The game's regular-expression extension: a shared library that the runner
// loads from beside the executable and calls through its extension package.
// The game sets the text to search and the expression, then asks whether the
// expression occurs in the text; the library also answers whole-text matches,
// the matches found and a replacement. Texts are matched byte by byte, so a
// byte outside ASCII is never a letter, a digit or white space. One input and
// one expression are kept at a time (the runner calls from its main thread);
// a text answer lives until the next call.
#include <pcre.h>

#include <string>
#include <vector>

namespace {

std::string s_input;
pcre* s_expression = nullptr;
pcre_extra* s_study = nullptr;
// The expression bound to the end of the input, for whole-input matches.
pcre* s_whole = nullptr;
std::vector<std::string> s_matches;
std::string s_answer;

void FreeExpression()
{
    if (s_study != nullptr) pcre_free_study(s_study);
    if (s_expression != nullptr) pcre_free(s_expression);
    if (s_whole != nullptr) pcre_free(s_whole);
    s_study = nullptr;
    s_expression = nullptr;
    s_whole = nullptr;
}

// What the expressions hold goes when the runner unloads the library.
struct FreeOnUnload {
    ~FreeOnUnload() { FreeExpression(); }
} s_freeOnUnload;

// The next match at or after `start`: its start and end in the input, or
// false when there is none (or no expression is set).
bool FindFrom(size_t start, size_t& begin, size_t& end)
{
    if (s_expression == nullptr || start > s_input.size()) return false;
    int vector[30];
    const int found =
        pcre_exec(s_expression, s_study, s_input.data(), int(s_input.size()), int(start), 0, vector, 30);
    if (found < 0) return false;
    begin = size_t(vector[0]);
    end = size_t(vector[1]);
    return true;
}

// Every match, left to right, none overlapping; an empty match moves on by one.
template <typename Visit>
void EachMatch(Visit visit)
{
    size_t start = 0, begin = 0, end = 0;
    while (FindFrom(start, begin, end)) {
        visit(begin, end);
        start = end > begin ? end : end + 1;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) double regex_setinput(const char* text)
{
    s_input = text != nullptr ? text : "";
    s_matches.clear();
    return 1;
}

// 1 when the expression compiles; 0 leaves no expression set, and every
// search then finds nothing.
__attribute__((visibility("default"))) double regex_setkey(const char* pattern)
{
    FreeExpression();
    s_matches.clear();
    if (pattern == nullptr) return 0;
    const char* error = nullptr;
    int errorOffset = 0;
    s_expression = pcre_compile(pattern, 0, &error, &errorOffset, nullptr);
    if (s_expression == nullptr) return 0;
    s_study = pcre_study(s_expression, 0, &error);
    const std::string whole = "(?:" + std::string(pattern) + ")\\z";
    s_whole = pcre_compile(whole.c_str(), 0, &error, &errorOffset, nullptr);
    return 1;
}

// 1 when the expression occurs somewhere in the input; the matches are kept
// for regex_matchcount and regex_getmatch.
__attribute__((visibility("default"))) double regex_search()
{
    s_matches.clear();
    EachMatch([](size_t begin, size_t end) { s_matches.push_back(s_input.substr(begin, end - begin)); });
    return s_matches.empty() ? 0 : 1;
}

// 1 when the expression matches the whole input.
__attribute__((visibility("default"))) double regex_match()
{
    if (s_whole == nullptr) return 0;
    int vector[30];
    return pcre_exec(s_whole, nullptr, s_input.data(), int(s_input.size()), 0, PCRE_ANCHORED, vector, 30) >= 0 ? 1
                                                                                                              : 0;
}

__attribute__((visibility("default"))) double regex_matchcount()
{
    return double(s_matches.size());
}

// The text of match `index` of the last search; "" outside them.
__attribute__((visibility("default"))) const char* regex_getmatch(double index)
{
    s_answer.clear();
    if (index >= 0 && index < double(s_matches.size())) s_answer = s_matches[size_t(index)];
    return s_answer.c_str();
}

// The input with every match replaced by the text; the input itself stays.
__attribute__((visibility("default"))) const char* regex_replace(const char* replacement)
{
    const std::string with = replacement != nullptr ? replacement : "";
    s_answer.clear();
    size_t copied = 0;
    EachMatch([&](size_t begin, size_t end) {
        s_answer.append(s_input, copied, begin - copied);
        s_answer += with;
        copied = end;
    });
    s_answer.append(s_input, copied, std::string::npos);
    return s_answer.c_str();
}

} // extern "C"
