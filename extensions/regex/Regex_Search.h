// What the extension asks of the regex library, on whatever thread runs it:
// compiled expressions, every match of one in an input, a replacement, and a
// whole-input match. The library runs as it is, with its own limits; a run
// ends at once when its caller requests the thread's stop and signals the
// thread (Regex_Interrupt), and a walk over many matches stops at the next.
#pragma once

#include <pcre.h>

#include <memory>
#include <string>

#include "Regex_Interrupt.h"
#include "Regex_Matches.h"
#include "Regex_Pattern.h"

// An expression compiled to machine code where the library can, with the
// library's own limits. Any thread may run it, several at once: each runs it
// on the machine-code stack it named with RegexSearch_UseJitStack.
struct RegexExpression {
    RegexExpression(pcre* code, pcre_extra* study);
    ~RegexExpression();
    RegexExpression(const RegexExpression&) = delete;
    RegexExpression& operator=(const RegexExpression&) = delete;
    pcre* code;
    pcre_extra* study;
    RegexSyntax syntax;
};

// `pattern` compiled with `options`; null when it does not compile, or when
// a run of it could not be left halfway (Regex_Interrupt): only a run that
// holds no lock and no memory of its own while it matches can be. The
// library's machine code never holds any. Its interpreter, which runs what
// does not compile to machine code, takes memory to keep groups that the
// vector a run is handed cannot (a back-reference past its tenth pair, and
// then each recursion, saving them all) or, where it is built so, for the
// frames of its recursion; otherwise it recurses on the thread's stack alone.
// So every expression that is run can be stopped.
std::shared_ptr<const RegexExpression> RegexExpression_Compile(const std::string& pattern, int options);

// The machine-code stack of the calling thread's runs (null: the library's
// own small one).
void RegexSearch_UseJitStack(pcre_jit_stack* stack);

// 1 (found), 0 (not found), or -1: the library reported an error or one of
// its limits, or the answer cannot be had (and then no matches and no text).
struct RegexAnswer {
    int status = -1;
    RegexMatchList matches;
    std::string text;
};

// Every match of `expression` in `input`, left to right, none overlapping;
// an empty match moves on by a character, or past a CR LF where that is one
// line end to the expression. The matches are written into `room`'s list, so
// a list handed back from a last answer costs no fresh memory. Once `stop`
// is requested, the walk ends at its next match, or at once when the thread
// is signalled too (its answer then is of no use).
RegexAnswer RegexSearch_FindAll(const RegexExpression& expression, const std::string& input, RegexAnswer room,
                                RegexStop& stop);
// `input` with every match replaced by `replacement`, as the answer's text
// when there is a match (in `room`'s text). A text longer than the runner
// takes back (1 GiB) is not made, and answers -1.
RegexAnswer RegexSearch_Replace(const RegexExpression& expression, const std::string& input,
                                const std::string& replacement, RegexAnswer room, RegexStop& stop);
// Whether `pattern` matches all of `input`, through `whole`, its whole-input
// expression (RegexPattern_WholeInput; null where that does not compile).
// Where `whole` cannot say, the pattern's own first match from the start
// says when it finds none (0) or reaches the end (1); else -1. Stopped as a
// walk is, it answers -1.
int RegexSearch_MatchWhole(const RegexExpression* whole, const std::string& pattern, const std::string& input,
                           RegexStop& stop);
