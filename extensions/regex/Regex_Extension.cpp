// The game's regular-expression extension: a shared library that the runner
// loads from beside the executable and calls through its extension package.
// The game sets the text to search and the expression, then asks whether the
// expression occurs in the text; the library also answers whole-text matches,
// the matches found and a replacement. Texts are matched byte by byte, so a
// byte outside ASCII is never a letter, a digit or white space, unless the
// expression asks for UTF-8 ((*UTF8)). One input and one expression are kept
// at a time (the runner calls from its main thread); a text answer lives
// until the next call.
//
// A search, a whole-input match or a replacement is the regex library's own
// answer when the library gives it, and the call has made what it answers,
// within a second of the library's own time on the processor; past the
// second the call answers -1 and the library's run is stopped
// (Regex_Worker). -1 otherwise comes only when the library reports an error
// or one of its limits, or when the answer cannot be had.
#include <string>

#include "Regex_Worker.h"

namespace {

RegexInputRef s_input = std::make_shared<const std::string>();
// The expression as written, for searches and replacements, and changed to
// reach the end of the input, for whole-input matches (null where that does
// not compile).
std::string s_pattern;
RegexExpressionRef s_search;
RegexExpressionRef s_whole;
// The last search's answer (its matches, in the input they were found in),
// and the room of the last replacement's, which the next one writes into.
RegexInputRef s_matchedInput;
RegexAnswer s_found;
RegexAnswer s_replaced;
std::string s_answer;

void ForgetMatches()
{
    s_found.matches.Clear();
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
// refused the same way: its matches could start after they end; and so is
// one whose search could not be stopped halfway (RegexExpression_Compile).
__attribute__((visibility("default"))) double regex_setkey(const char* pattern)
{
    s_search = nullptr;
    s_whole = nullptr;
    ForgetMatches();
    if (pattern == nullptr) return 0;
    s_search = RegexExpression_Compile(pattern, 0);
    if (s_search == nullptr) return 0;
    if (RegexPattern_KeepsInsideALookaround(pattern, s_search->syntax)) {
        s_search = nullptr;
        return 0;
    }
    s_pattern = pattern;
    // Anchored when compiled, not when run: the machine code takes no anchor
    // at run time, and the interpreter would then match in its place.
    s_whole = RegexExpression_Compile(RegexPattern_WholeInput(pattern, s_search->syntax), PCRE_ANCHORED);
    return 1;
}

// 1 when the expression occurs somewhere in the input; the matches are kept
// for regex_matchcount and regex_getmatch. -1 past the call's second or on a
// library limit, and then no matches are kept.
__attribute__((visibility("default"))) double regex_search()
{
    RegexAnswer room = std::move(s_found);
    ForgetMatches();
    if (s_search == nullptr) return 0;
    s_found = RegexWorker_FindAll(s_search, s_input, std::move(room));  // no matches unless found
    if (s_found.status > 0) s_matchedInput = s_input;
    return s_found.status;
}

// 1 when the expression matches the whole input, -1 past the call's second,
// on a library limit, or where the library cannot tell. The expression keeps
// its meaning as written (an open \Q quote, a trailing comment,
// start-of-pattern settings, an early accept, a call of itself): see
// RegexPattern_WholeInput.
__attribute__((visibility("default"))) double regex_match()
{
    if (s_search == nullptr) return 0;
    return RegexWorker_MatchWhole(s_whole, s_pattern, s_input).status;
}

__attribute__((visibility("default"))) double regex_matchcount()
{
    return double(s_found.matches.Count());
}

// The text of match `index` of the last search; "" outside them.
__attribute__((visibility("default"))) const char* regex_getmatch(double index)
{
    s_answer.clear();
    if (index >= 0 && index < double(s_found.matches.Count())) {
        const RegexMatch match = s_found.matches.At(size_t(index));
        s_answer = s_matchedInput->substr(match.begin, match.end - match.begin);
    }
    return s_answer.c_str();
}

// The input with every match replaced by the text; the input itself stays.
// When the call answers no matches (none found, its second passed, a library
// limit, a text too long to make) nothing is replaced: the input comes back
// as it is rather than half replaced, and as itself rather than a copy.
__attribute__((visibility("default"))) const char* regex_replace(const char* replacement)
{
    if (s_search == nullptr) return s_input->c_str();
    s_replaced.text = std::move(s_answer);
    s_replaced = RegexWorker_Replace(s_search, s_input, replacement != nullptr ? replacement : "",
                                     std::move(s_replaced));
    s_answer = std::move(s_replaced.text);
    return s_replaced.status > 0 ? s_answer.c_str() : s_input->c_str();
}

} // extern "C"
