// The thread that runs the regex library for the extension, and the compiled
// expressions it runs. A call hands the worker its own references to an
// expression and an input, which no later call changes, and waits for the
// answer up to a second of wall time; past it the call answers -1 and the
// worker finishes alone, its answer dropped. One worker runs at a time.
#pragma once

#include <pcre.h>

#include <memory>
#include <string>
#include <vector>

// An expression compiled to machine code where the library can, with the
// library's own limits. Only the worker runs it.
struct RegexExpression {
    RegexExpression(pcre* code, pcre_extra* study) : code(code), study(study) {}
    ~RegexExpression();
    RegexExpression(const RegexExpression&) = delete;
    RegexExpression& operator=(const RegexExpression&) = delete;
    pcre* code;
    pcre_extra* study;
};
using RegexExpressionRef = std::shared_ptr<const RegexExpression>;
using RegexInputRef = std::shared_ptr<const std::string>;

// `pattern` compiled with `options`; null when it does not compile.
RegexExpressionRef RegexExpression_Compile(const std::string& pattern, int options);

struct RegexMatch {
    size_t begin, end;
};
// 1 (found), 0 (not found), or -1: the second passed, or the library
// reported an error or one of its limits (and then no matches).
struct RegexAnswer {
    int status = -1;
    std::vector<RegexMatch> matches;
};

// Every match of `expression` in `input`, left to right, none overlapping
// (an empty match moves on by one byte). The matches are written into
// `storage`, whose room the caller hands back from its last answer: a long
// list of matches then costs no fresh memory each time.
RegexAnswer RegexWorker_FindAll(RegexExpressionRef expression, RegexInputRef input,
                                std::vector<RegexMatch> storage = {});
// Whether `expression` matches at the start of `input` and reaches its end.
RegexAnswer RegexWorker_MatchWhole(RegexExpressionRef expression, RegexInputRef input);
