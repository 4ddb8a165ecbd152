// An expression read as the regex library reads it (escapes, \Q...\E quotes,
// classes, comments under the expression's newline convention, extended
// mode, groups), for what the extension decides before the library runs it:
// expressions it refuses, and the expression that matches the whole input.
#pragma once

#include <pcre.h>

#include <string>
#include <vector>

// What the library settled when it compiled an expression and a reading of
// the expression's text needs: the line ends that close an extended-mode
// comment, whether the text is UTF-8, and the names of its groups.
struct RegexSyntax {
    int newline = PCRE_NEWLINE_LF;  // one of the library's PCRE_NEWLINE_* conventions
    bool utf8 = false;
    std::vector<std::string> names;
};

// The syntax of a compiled expression: its start-of-pattern settings, else
// the library's own defaults.
RegexSyntax RegexPattern_Syntax(const pcre* code);

// True when a \K could take effect inside a lookaround: written inside one,
// or anywhere in an expression that calls a group (or itself) from inside
// one. The library then reports a match that starts after its end.
bool RegexPattern_KeepsInsideALookaround(const std::string& pattern, const RegexSyntax& syntax);

// How the whole-input expression tests for the end of the input.
enum class RegexEnd {
    AsNeeded,       // \z, unless a call of the expression from inside itself needs none
    TestRecursion,  // always through a test of recursion, whatever the expression calls
};

// `pattern` changed to match only when it runs to the end of the input (run
// anchored at its start): its start-of-pattern settings first, then the
// expression as a group, then the end of the input, which a call of the whole
// expression from inside itself does not need (tested by a recursion
// condition named apart from the expression's groups); an early accept
// outside a lookaround needs the end too. The group is closed whatever the
// expression leaves open at its end: a \Q quote or an extended-mode comment.
std::string RegexPattern_WholeInput(const std::string& pattern, const RegexSyntax& syntax,
                                    RegexEnd end = RegexEnd::AsNeeded);
