// An expression read as the regex library reads it (escapes, \Q...\E quotes,
// classes, comments, extended mode, groups), for what the extension decides
// before the library runs it: expressions it refuses, and the expression
// that matches the whole input.
#pragma once

#include <string>

// True when a \K could take effect inside a lookaround: written inside one,
// or anywhere in an expression that calls a group (or itself) from inside
// one. The library then reports a match that starts after its end.
bool RegexPattern_KeepsInsideALookaround(const std::string& pattern);

// `pattern` changed to match only when it runs to the end of the input (run
// anchored at its start): its start-of-pattern settings first, then the
// expression as a group, then an end of input that a call of the whole
// expression from inside itself does not need; an early accept outside a
// lookaround needs the end too. The group is closed whatever the expression
// leaves open at its end: a \Q quote or an extended-mode comment.
std::string RegexPattern_WholeInput(const std::string& pattern);
