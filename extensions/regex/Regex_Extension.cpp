// The game's regular-expression extension: a shared library that the runner
// loads from beside the executable and calls through its extension package.
// The game sets the text to search and the expression, then asks whether the
// expression occurs in the text; the library also answers whole-text matches,
// the matches found and a replacement. Texts are matched byte by byte, so a
// byte outside ASCII is never a letter, a digit or white space. One input and
// one expression are kept at a time (the runner calls from its main thread);
// a text answer lives until the next call.
//
// A search, a whole-input match or a replacement is the regex library's own
// answer when the library gives it within a second; past the second the call
// answers -1 and the library finishes alone (Regex_Worker). -1 otherwise
// comes only when the library reports an error or one of its limits.
#include <string>
#include <vector>

#include "Regex_Pattern.h"
#include "Regex_Worker.h"

namespace {

RegexInputRef s_input = std::make_shared<const std::string>();
// The expression as written, for searches, and changed to reach the end of
// the input, for whole-input matches.
RegexExpressionRef s_search;
RegexExpressionRef s_whole;
// The matches of the last search, in the input they were found in.
RegexInputRef s_matchedInput;
std::vector<RegexMatch> s_matches;
std::string s_answer;

void ForgetMatches()
{
    s_matches.clear();
    s_matchedInput = nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) double regex_setinput(const char* text)
{
    s_input = std::make_shared<const std::string>(text != nullptr ? text : "");
    ForgetMatches();
    return 1;
}

// 1 when the expression compiles; 0 leaves no expression set, and every
// search then finds nothing. An expression with a \K inside a lookaround is
// refused the same way: its matches could start after they end.
__attribute__((visibility("default"))) double regex_setkey(const char* pattern)
{
    s_search = nullptr;
    s_whole = nullptr;
    ForgetMatches();
    if (pattern == nullptr || RegexPattern_KeepsInsideALookaround(pattern)) return 0;
    s_search = RegexExpression_Compile(pattern, 0);
    if (s_search == nullptr) return 0;
    // Anchored when compiled, not when run: the machine code takes no anchor
    // at run time, and the interpreter would then match in its place.
    s_whole = RegexExpression_Compile(RegexPattern_WholeInput(pattern), PCRE_ANCHORED);
    if (s_whole == nullptr) s_whole = RegexExpression_Compile(pattern, PCRE_ANCHORED);
    return 1;
}

// 1 when the expression occurs somewhere in the input; the matches are kept
// for regex_matchcount and regex_getmatch. -1 past the call's second or on a
// library limit, and then no matches are kept.
__attribute__((visibility("default"))) double regex_search()
{
    std::vector<RegexMatch> storage = std::move(s_matches);
    ForgetMatches();
    if (s_search == nullptr) return 0;
    RegexAnswer answer = RegexWorker_FindAll(s_search, s_input, std::move(storage));
    s_matches = std::move(answer.matches);  // none unless found
    if (answer.status > 0) s_matchedInput = s_input;
    return answer.status;
}

// 1 when the expression matches the whole input, -1 past the call's second or
// on a library limit. The expression keeps its meaning as written (an open
// \Q quote, a trailing comment, start-of-pattern settings, an early accept,
// a call of itself): see RegexPattern_WholeInput.
__attribute__((visibility("default"))) double regex_match()
{
    if (s_whole == nullptr) return 0;
    return RegexWorker_MatchWhole(s_whole, s_input).status;
}

__attribute__((visibility("default"))) double regex_matchcount()
{
    return double(s_matches.size());
}

// The text of match `index` of the last search; "" outside them.
__attribute__((visibility("default"))) const char* regex_getmatch(double index)
{
    s_answer.clear();
    if (index >= 0 && index < double(s_matches.size())) {
        const RegexMatch& match = s_matches[size_t(index)];
        s_answer = s_matchedInput->substr(match.begin, match.end - match.begin);
    }
    return s_answer.c_str();
}

// The input with every match replaced by the text; the input itself stays.
// When the call answers no matches (its second passed, or a library limit)
// nothing is replaced: the input comes back as it is rather than half
// replaced.
__attribute__((visibility("default"))) const char* regex_replace(const char* replacement)
{
    const std::string with = replacement != nullptr ? replacement : "";
    const std::string& input = *s_input;
    s_answer.clear();
    size_t copied = 0;
    if (s_search != nullptr) {
        const RegexAnswer answer = RegexWorker_FindAll(s_search, s_input);
        for (const RegexMatch& match : answer.matches) {
            s_answer.append(input, copied, match.begin - copied);
            s_answer += with;
            copied = match.end;
        }
    }
    s_answer.append(input, copied, std::string::npos);
    return s_answer.c_str();
}

} // extern "C"
