// Fuzz target of the regex extension's reading of expressions and of its
// walks over an input: arbitrary bytes as an expression (up to the first
// NUL) and an input (the rest). The reading stays inside the expression; an
// expression it lets through never reports a match that starts after its
// end. Every match the extension's walk keeps, read back in any order, and
// its replacement are those of the walk the library's documentation shows,
// which has the library look over the input again at every start. The
// whole-input expression compiles whenever the expression does (but where it
// passes a limit of the library), with the same groups; it matches only to
// the end of the input and only where the expression matches too, wherever
// the expression's first anchored match reaches the end, and as the same
// expression testing for recursion wherever a call could stand; the
// extension's whole-input answer never contradicts any of that.
#include <pcre.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Regex_Pattern.h"
#include "Regex_Search.h"

namespace {

constexpr unsigned long kMatchLimit = 20'000, kRecursionLimit = 2'000;

// The library's error codes for an expression past its size or nesting, and
// for a group name past its length (a recursion test named apart from
// thirty-two groups R, R0, R00...).
constexpr int kTooLarge = 20, kNameTooLong = 48, kNestedTooDeep = 82;

pcre* Compile(const std::string& pattern, int options, int* errorCode = nullptr)
{
    const char* error = nullptr;
    int errorOffset = 0, code = 0;
    pcre* compiled = pcre_compile2(pattern.c_str(), options, &code, &error, &errorOffset, nullptr);
    if (errorCode != nullptr) *errorCode = code;
    return compiled;
}

int Groups(const pcre* code)
{
    int groups = -1;
    pcre_fullinfo(code, nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
    return groups;
}

// The library's interpreter with small limits: the target looks for wrong
// answers, not slow ones.
int Run(const pcre* code, const std::string& input, int (&vector)[30])
{
    pcre_extra limits{};
    limits.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    limits.match_limit = kMatchLimit;
    limits.match_limit_recursion = kRecursionLimit;
    return pcre_exec(code, &limits, input.data(), int(input.size()), 0, 0, vector, 30);
}

bool IsLimit(int result)
{
    return result == PCRE_ERROR_MATCHLIMIT || result == PCRE_ERROR_RECURSIONLIMIT ||
           result == PCRE_ERROR_JIT_STACKLIMIT;
}

// The same small limits on the extension's own compiled expression, and a
// recursion limit that fits this thread's stack.
void Limit(const RegexExpression& expression)
{
    expression.study->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    expression.study->match_limit = kMatchLimit;
    expression.study->match_limit_recursion = kRecursionLimit;
}

// Every match, as the library's documentation walks them: after an empty
// match one character on (a whole one in UTF-8), or past a CR LF that is one
// line end. 1, 0, or -1 on an error or limit.
int DocumentedWalk(const RegexExpression& expression, const std::string& input,
                   std::vector<std::pair<size_t, size_t>>& matches)
{
    const int newline = expression.syntax.newline;
    const bool crlf = newline == PCRE_NEWLINE_CRLF || newline == PCRE_NEWLINE_ANY || newline == PCRE_NEWLINE_ANYCRLF;
    int vector[30];
    size_t start = 0;
    while (start <= input.size()) {
        const int found = pcre_exec(expression.code, expression.study, input.data(), int(input.size()), int(start),
                                    0, vector, 30);
        if (found == PCRE_ERROR_NOMATCH) break;
        if (found < 0 || vector[0] > vector[1]) return -1;
        matches.emplace_back(size_t(vector[0]), size_t(vector[1]));
        start = size_t(vector[1]);
        if (vector[1] > vector[0]) continue;
        if (crlf && start + 1 < input.size() && input[start] == '\r' && input[start + 1] == '\n') {
            start += 2;
            continue;
        }
        ++start;
        while (expression.syntax.utf8 && start < input.size() && (uint8_t(input[start]) & 0xC0) == 0x80) ++start;
    }
    return matches.empty() ? 0 : 1;
}

// An expression the extension refuses to run though the library compiles
// it: one the library's interpreter would run holding memory of its own, so
// that a run of it could not be stopped halfway.
bool CannotBeStopped(const std::string& pattern, int options)
{
    pcre* code = Compile(pattern, options);
    if (code == nullptr) return false;
    const char* error = nullptr;
    pcre_extra* study = pcre_study(code, PCRE_STUDY_JIT_COMPILE, &error);
    int machineCode = 0, onTheStack = 0, backReferences = 0;
    pcre_fullinfo(code, study, PCRE_INFO_JIT, &machineCode);
    pcre_fullinfo(code, study, PCRE_INFO_BACKREFMAX, &backReferences);
    pcre_config(PCRE_CONFIG_STACKRECURSE, &onTheStack);
    if (study != nullptr) pcre_free_study(study);
    pcre_free(code);
    return machineCode == 0 && (onTheStack == 0 || backReferences >= 10);
}

void CheckWalk(const std::string& pattern, const std::string& input)
{
    const auto expression = RegexExpression_Compile(pattern, 0);
    if (expression == nullptr && CannotBeStopped(pattern, 0)) return;
    if (expression == nullptr) std::abort();
    Limit(*expression);
    std::vector<std::pair<size_t, size_t>> expected;
    const int status = DocumentedWalk(*expression, input, expected);
    RegexStop stop;
    RegexAnswer answer;
    // Twice: the second into the room the first left.
    for (int round = 0; round < 2; ++round) {
        answer = RegexSearch_FindAll(*expression, input, std::move(answer), stop);
        if (answer.status != status) std::abort();
        if (status != 1 && answer.matches.Count() != 0) std::abort();
        if (status != 1) return;
        if (answer.matches.Count() != expected.size()) std::abort();
        for (size_t i = 0; i < expected.size(); ++i) {
            const size_t index = round == 0 ? i : (i * 7 + 3) % expected.size();
            const RegexMatch match = answer.matches.At(index);
            if (match.begin != expected[index].first || match.end != expected[index].second) std::abort();
        }
    }
    std::string replaced;
    size_t copied = 0;
    for (const auto& [begin, end] : expected) {
        replaced.append(input, copied, begin - copied).append("<>");
        copied = end;
    }
    replaced.append(input, copied, std::string::npos);
    const RegexAnswer replacement = RegexSearch_Replace(*expression, input, "<>", {}, stop);
    if (replacement.status != 1 || replacement.text != replaced) std::abort();
}

// The first match from the start, run as the extension runs an expression.
int First(const RegexExpression& expression, const std::string& input, size_t& end)
{
    int vector[30];
    const int result = pcre_exec(expression.code, expression.study, input.data(), int(input.size()), 0, 0,
                                 vector, 30);
    end = result >= 0 ? size_t(vector[1]) : 0;
    return result;
}

std::shared_ptr<const RegexExpression> Limited(const std::string& pattern)
{
    auto expression = RegexExpression_Compile(pattern, PCRE_ANCHORED);
    if (expression != nullptr) Limit(*expression);
    return expression;
}

void CheckWholeInput(const std::string& pattern, const RegexSyntax& syntax, const pcre* code,
                     const std::string& input)
{
    const std::string wholePattern = RegexPattern_WholeInput(pattern, syntax);
    int errorCode = 0;
    pcre* wholeCode = Compile(wholePattern, PCRE_ANCHORED, &errorCode);
    if (wholeCode == nullptr && errorCode != kTooLarge && errorCode != kNestedTooDeep && errorCode != kNameTooLong)
        std::abort();
    if (wholeCode != nullptr && Groups(wholeCode) != Groups(code)) std::abort();
    if (wholeCode != nullptr) pcre_free(wholeCode);
    // Both sides as the extension runs them: the library's study of an
    // expression can answer otherwise than its plain interpreter.
    if (CannotBeStopped(pattern, PCRE_ANCHORED) || CannotBeStopped(wholePattern, PCRE_ANCHORED)) return;
    const auto anchored = Limited(pattern);
    const auto whole = wholeCode != nullptr ? Limited(wholePattern) : nullptr;
    if (anchored == nullptr || (wholeCode != nullptr && whole == nullptr)) std::abort();
    size_t end = 0;
    const int first = First(*anchored, input, end);
    const bool firstReachesTheEnd = first >= 0 && end == input.size();
    int found = PCRE_ERROR_MATCHLIMIT;
    if (whole != nullptr) {
        found = First(*whole, input, end);
        if (found >= 0 && (end != input.size() || first == PCRE_ERROR_NOMATCH)) std::abort();
        if (found == PCRE_ERROR_NOMATCH && firstReachesTheEnd) std::abort();
        // An error of the library's (input that is not UTF-8) is the expression's own.
        if (found < 0 && found != PCRE_ERROR_NOMATCH && !IsLimit(found) && found != first) std::abort();
        const auto testing = Limited(RegexPattern_WholeInput(pattern, syntax, RegexEnd::TestRecursion));
        if (testing != nullptr) {
            const int tested = First(*testing, input, end);
            if (!IsLimit(found) && !IsLimit(tested) && (found >= 0) != (tested >= 0)) std::abort();
        }
    }
    // The extension's answer has the library's default limits where the
    // whole-input expression cannot say: where one side meets a limit the
    // other may still say.
    RegexStop stop;
    const int answer = RegexSearch_MatchWhole(whole.get(), pattern, input, stop);
    if (answer == 1 && (found == PCRE_ERROR_NOMATCH || first == PCRE_ERROR_NOMATCH)) std::abort();
    if (answer == 0 && (found >= 0 || firstReachesTheEnd)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = bytes.find('\0');
    const std::string pattern = bytes.substr(0, end);
    const std::string input = end == std::string::npos ? "" : bytes.substr(end + 1);

    // An expression that does not compile is read too, with the defaults.
    pcre* code = Compile(pattern, 0);
    const RegexSyntax syntax = code != nullptr ? RegexPattern_Syntax(code) : RegexSyntax{};
    const bool refused = RegexPattern_KeepsInsideALookaround(pattern, syntax);
    RegexPattern_WholeInput(pattern, syntax);
    if (code == nullptr) return 0;
    int vector[30];
    if (!refused && Run(code, input, vector) >= 0 && vector[0] > vector[1]) std::abort();
    if (!refused) CheckWalk(pattern, input);
    CheckWholeInput(pattern, syntax, code, input);
    pcre_free(code);
    return 0;
}
