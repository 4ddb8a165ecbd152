// The extension's reading of an expression. It follows the library's syntax
// only as far as where groups, lookarounds, \K, calls and accepts stand:
// every other item is passed over, the way the library passes over it.
#include "Regex_Pattern.h"

#include <algorithm>
#include <cstring>

namespace {

// What one reading of an expression found.
struct Reading {
    bool keep = false;              // a \K anywhere
    bool keepInLookaround = false;  // a \K inside a lookaround
    bool callInLookaround = false;  // a call of a group or of the whole expression inside one
    bool calls = false;             // a call of a group or of the whole expression anywhere
    bool callsItself = false;       // a call of the whole expression: (?R), (?0), \g<0>
    std::vector<size_t> accepts;    // offsets of the (*ACCEPT) items outside lookarounds
};

enum class Call { None, Group, Itself };

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the line end at `at` under the expression's newline
// convention; 0 where none starts.
size_t LineEndAt(const std::string& pattern, size_t at, const RegexSyntax& syntax)
{
    const unsigned char c = static_cast<unsigned char>(pattern[at]);
    const size_t crlf = StartsWith(pattern, at, "\r\n") ? 2 : 0;
    switch (syntax.newline) {
    case PCRE_NEWLINE_CR:
        return c == '\r';
    case PCRE_NEWLINE_LF:
        return c == '\n';
    case PCRE_NEWLINE_CRLF:
        return crlf;
    case PCRE_NEWLINE_ANYCRLF:
        return crlf != 0 ? crlf : size_t(c == '\r' || c == '\n');
    default:  // any Unicode line end
        if (crlf != 0) return crlf;
        if (c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
        if (!syntax.utf8) return c == 0x85;
        if (StartsWith(pattern, at, "\xC2\x85")) return 2;
        return StartsWith(pattern, at, "\xE2\x80\xA8") || StartsWith(pattern, at, "\xE2\x80\xA9") ? 3 : 0;
    }
}

// The offset after the extended-mode comment that starts at `at` ('#'): it
// runs past the first line end. In UTF-8 no line end starts inside a
// character, so a walk by bytes finds the ones the library finds.
size_t SkipComment(const std::string& pattern, size_t at, const RegexSyntax& syntax)
{
    for (size_t i = at + 1; i < pattern.size(); ++i) {
        if (const size_t length = LineEndAt(pattern, i, syntax)) return i + length;
    }
    return pattern.size();
}

// The offset of the terminator that closes the POSIX name opening at `at`
// ("[:", "[." or "[=" inside a class), or npos when the library does not take
// it for one: a "[" with the same terminator, or a "]", comes first ("\]" and
// "\\" being passed over).
size_t PosixNameEnd(const std::string& pattern, size_t at)
{
    const char terminator = pattern[at + 1];
    for (size_t i = at + 2; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (pattern[i] == '\\' && (next == ']' || next == '\\')) ++i;
        else if ((pattern[i] == '[' && next == terminator) || pattern[i] == ']') return std::string::npos;
        else if (pattern[i] == terminator && next == ']') return i;
    }
    return std::string::npos;
}

// The offset after the class that opens at `at` ('['). Before its first
// character the library passes over \E, \Q\E and one '^'; that first
// character is a member even when it is ']'. Inside it \Q...\E quotes, \c
// takes the character after it, and POSIX names are passed over.
size_t SkipClass(const std::string& pattern, size_t at)
{
    const size_t size = pattern.size();
    size_t i = at + 1;
    for (bool negated = false;;) {
        if (StartsWith(pattern, i, "\\E")) i += 2;
        else if (StartsWith(pattern, i, "\\Q\\E")) i += 4;
        else if (!negated && i < size && pattern[i] == '^') negated = true, ++i;
        else break;
    }
    for (bool first = true; i < size; first = false) {
        const char c = pattern[i];
        if (c == ']' && !first) return i + 1;
        if (c == '\\') {
            if (StartsWith(pattern, i, "\\Q")) {
                const size_t end = pattern.find("\\E", i + 2);
                if (end == std::string::npos) return size;
                i = end + 2;
            } else {
                i += StartsWith(pattern, i, "\\c") ? 3 : 2;
            }
            continue;
        }
        if (c == '[' && i + 1 < size && (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '=')) {
            const size_t end = PosixNameEnd(pattern, i);
            if (end != std::string::npos) {
                i = end + 2;
                continue;
            }
        }
        ++i;
    }
    return size;
}

// A group number written as digits, with no sign, that names the whole
// expression (0).
bool NamesItself(const std::string& pattern, size_t from, size_t to)
{
    return to > from && std::all_of(pattern.begin() + long(from), pattern.begin() + long(to),
                                     [](char c) { return c == '0'; });
}

// What the group that opens at `at` ("(?...") calls: (?R), (?0) the whole
// expression; (?1), (?+1), (?-1), (?&name), (?P>name) a group.
Call GroupCall(const std::string& pattern, size_t at)
{
    if (StartsWith(pattern, at, "(?R)")) return Call::Itself;
    if (StartsWith(pattern, at, "(?&") || StartsWith(pattern, at, "(?P>")) return Call::Group;
    size_t i = at + 2;
    const bool sign = i < pattern.size() && (pattern[i] == '+' || pattern[i] == '-');
    if (sign) ++i;
    const size_t digits = i;
    while (i < pattern.size() && IsDigit(pattern[i])) ++i;
    if (i == digits || i >= pattern.size() || pattern[i] != ')') return Call::None;
    return !sign && NamesItself(pattern, digits, i) ? Call::Itself : Call::Group;
}

// What the escape at `at` ("\g<...>" or "\g'...'") calls; \g{...} and \gN
// refer back to a group and call nothing.
Call EscapeCall(const std::string& pattern, size_t at)
{
    if (at + 2 >= pattern.size() || (pattern[at + 2] != '<' && pattern[at + 2] != '\'')) return Call::None;
    const size_t close = pattern.find(pattern[at + 2] == '<' ? '>' : '\'', at + 3);
    if (close == std::string::npos) return Call::Group;
    return NamesItself(pattern, at + 3, close) ? Call::Itself : Call::Group;
}

Reading Read(const std::string& pattern, const RegexSyntax& syntax)
{
    struct Group {
        bool lookaround;
        bool extended;  // the mode outside the group, which comes back at its end
    };
    Reading reading;
    std::vector<Group> groups;
    int lookarounds = 0;
    bool extended = false;
    auto noteCall = [&](Call call) {
        if (call == Call::None) return;
        reading.calls = true;
        reading.callsItself = reading.callsItself || call == Call::Itself;
        if (lookarounds > 0) reading.callInLookaround = true;
    };
    const size_t size = pattern.size();
    size_t i = 0;
    while (i < size) {
        const char c = pattern[i];
        if (c == '\\') {
            const char escaped = i + 1 < size ? pattern[i + 1] : 0;
            if (escaped == 'Q') {
                const size_t end = pattern.find("\\E", i + 2);
                if (end == std::string::npos) break;  // quoted to the end
                i = end + 2;
                continue;
            }
            if (escaped == 'K') {
                reading.keep = true;
                if (lookarounds > 0) reading.keepInLookaround = true;
            }
            if (escaped == 'g') noteCall(EscapeCall(pattern, i));
            i += escaped == 'c' ? 3 : 2;  // \cX takes X as it stands
            continue;
        }
        if (c == '[') {
            i = SkipClass(pattern, i);
            continue;
        }
        if (c == '#' && extended) {
            i = SkipComment(pattern, i, syntax);
            continue;
        }
        if (c == ')') {
            if (!groups.empty()) {
                if (groups.back().lookaround) --lookarounds;
                extended = groups.back().extended;
                groups.pop_back();
            }
            ++i;
            continue;
        }
        if (c != '(') {
            ++i;
            continue;
        }
        if (StartsWith(pattern, i, "(?#") || StartsWith(pattern, i, "(*")) {
            const size_t close = pattern.find(')', i);
            if (close == std::string::npos) break;
            // An empty name is no name: (*ACCEPT:) is (*ACCEPT).
            const bool accept = StartsWith(pattern, i, "(*ACCEPT)") || StartsWith(pattern, i, "(*ACCEPT:)");
            if (accept && lookarounds == 0) reading.accepts.push_back(i);
            i = close + 1;
            continue;
        }
        if (StartsWith(pattern, i, "(?")) {
            // Option settings: (?x) holds to the end of the group it stands
            // in, (?x:...) inside its own group.
            bool on = true, now = extended;
            size_t j = i + 2;
            while (j < size && std::strchr("imsxJUX-", pattern[j]) != nullptr) {
                if (pattern[j] == '-') on = false;
                if (pattern[j] == 'x') now = on;
                ++j;
            }
            if (j > i + 2 && j < size && pattern[j] == ')') {
                extended = now;
                i = j + 1;
                continue;
            }
            if (j < size && pattern[j] == ':') {
                groups.push_back({false, extended});
                extended = now;
                i = j + 1;
                continue;
            }
            noteCall(GroupCall(pattern, i));
        }
        const bool lookaround = StartsWith(pattern, i, "(?=") || StartsWith(pattern, i, "(?!") ||
                                StartsWith(pattern, i, "(?<=") || StartsWith(pattern, i, "(?<!");
        groups.push_back({lookaround, extended});
        if (lookaround) ++lookarounds;
        ++i;
    }
    return reading;
}

// The end of the settings that only the start of an expression may hold,
// such as (*UTF8) or (*LIMIT_MATCH=1000).
size_t StartSettingsEnd(const std::string& pattern)
{
    static const char* const kSettings[] = {"UTF8", "UTF", "UCP", "NO_AUTO_POSSESS", "NO_START_OPT", "CR", "LF",
                                            "CRLF", "ANYCRLF", "ANY", "BSR_ANYCRLF", "BSR_UNICODE"};
    size_t at = 0;
    while (StartsWith(pattern, at, "(*")) {
        const size_t close = pattern.find(')', at);
        if (close == std::string::npos) break;
        const std::string name = pattern.substr(at + 2, close - at - 2);
        bool known = false;
        for (const char* setting : kSettings) known = known || name == setting;
        for (const char* limit : {"LIMIT_MATCH=", "LIMIT_RECURSION="}) {
            const size_t length = std::strlen(limit);
            known = known || (name.compare(0, length, limit) == 0 &&
                              name.find_first_not_of("0123456789", length) == std::string::npos);
        }
        if (!known) break;
        at = close + 1;
    }
    return at;
}

// Nothing inside any call of a group or of the whole expression, the end of
// the input at the top: (?(R)...) tests for a call, unless the library finds
// a group of that name, and then it tests that group; it finds any group
// whose name starts with the one asked for. R0, R00 and on test the same as R.
std::string EndOutsideCalls(const RegexSyntax& syntax)
{
    std::string name = "R";
    auto taken = [&](const std::string& group) { return group.compare(0, name.size(), name) == 0; };
    while (std::any_of(syntax.names.begin(), syntax.names.end(), taken)) name += '0';
    return "(?(" + name + ")|\\z)";
}

} // namespace

RegexSyntax RegexPattern_Syntax(const pcre* code)
{
    RegexSyntax syntax;
    unsigned long options = 0;
    pcre_fullinfo(code, nullptr, PCRE_INFO_OPTIONS, &options);
    syntax.utf8 = (options & PCRE_UTF8) != 0;
    constexpr unsigned long kNewlineBits = PCRE_NEWLINE_CR | PCRE_NEWLINE_LF | PCRE_NEWLINE_ANY;
    syntax.newline = int(options & kNewlineBits);
    if (syntax.newline == 0) {
        int built = 10;
        pcre_config(PCRE_CONFIG_NEWLINE, &built);
        syntax.newline = built == 13 ? PCRE_NEWLINE_CR
                         : built == 10 ? PCRE_NEWLINE_LF
                         : built == (13 << 8 | 10) ? PCRE_NEWLINE_CRLF
                         : built == -2 ? PCRE_NEWLINE_ANYCRLF
                                       : PCRE_NEWLINE_ANY;
    }
    // Each entry: the group's number in two bytes, then its name and a NUL.
    int count = 0, entrySize = 0;
    const unsigned char* table = nullptr;
    pcre_fullinfo(code, nullptr, PCRE_INFO_NAMECOUNT, &count);
    pcre_fullinfo(code, nullptr, PCRE_INFO_NAMEENTRYSIZE, &entrySize);
    pcre_fullinfo(code, nullptr, PCRE_INFO_NAMETABLE, &table);
    for (int i = 0; i < count && table != nullptr; ++i)
        syntax.names.emplace_back(reinterpret_cast<const char*>(table + size_t(i) * size_t(entrySize) + 2));
    return syntax;
}

bool RegexPattern_KeepsInsideALookaround(const std::string& pattern, const RegexSyntax& syntax)
{
    const Reading reading = Read(pattern, syntax);
    return reading.keepInLookaround || (reading.keep && reading.callInLookaround);
}

std::string RegexPattern_WholeInput(const std::string& pattern, const RegexSyntax& syntax, RegexEnd end)
{
    const size_t start = StartSettingsEnd(pattern);
    const Reading reading = Read(pattern, syntax);
    // The plain \z where no call needs the test: the test is a step of its
    // own, which an expression's match limit would count.
    const bool always = end == RegexEnd::TestRecursion;
    const std::string outside = EndOutsideCalls(syntax);
    const std::string atAccept = always || reading.calls ? outside : "\\z";
    const std::string atEnd = always || reading.callsItself ? outside : "\\z";
    // Made in one pass, the expression's text between the accepts copied
    // once: the text may be megabytes of comment after tens of thousands of
    // accepts.
    std::string whole = pattern.substr(0, start) + "(?:";
    size_t copied = start;
    for (const size_t at : reading.accepts) {
        whole.append(pattern, copied, at - copied).append(atAccept);
        copied = at;
    }
    // \E ends an open quote and is nothing otherwise. The line break ends an
    // extended-mode comment, whatever the expression takes for a line's end;
    // outside one it stands in a (?#...) comment, and the (?#) after it is
    // one more comment either way.
    whole.append(pattern, copied, std::string::npos).append("\\E(?#\r\n(?#))").append(atEnd);
    return whole;
}
