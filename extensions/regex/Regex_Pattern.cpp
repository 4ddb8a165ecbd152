// The extension's reading of an expression. It follows the library's syntax
// only as far as where groups, lookarounds, \K, calls and accepts stand:
// every other item is passed over.
#include "Regex_Pattern.h"

#include <cstring>
#include <vector>

namespace {

// What one reading of an expression found.
struct Reading {
    bool keep = false;               // a \K anywhere
    bool keepInLookaround = false;   // a \K inside a lookaround
    bool callInLookaround = false;   // a call of a group or of the whole expression inside one
    std::vector<size_t> accepts;     // offsets of the (*ACCEPT) items outside lookarounds
};

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// The offset after the class that opens at `at` ('['): a ']' first (after an
// optional '^') is a character of it, and escapes, quotes and POSIX names
// ([:alpha:]) inside it are passed over.
size_t SkipClass(const std::string& pattern, size_t at)
{
    const size_t size = pattern.size();
    size_t i = at + 1;
    if (i < size && pattern[i] == '^') ++i;
    if (i < size && pattern[i] == ']') ++i;
    while (i < size) {
        const char c = pattern[i];
        if (c == ']') return i + 1;
        if (c == '\\') {
            if (StartsWith(pattern, i, "\\Q")) {
                const size_t end = pattern.find("\\E", i + 2);
                if (end == std::string::npos) return size;
                i = end + 2;
            } else {
                i += 2;
            }
            continue;
        }
        if (c == '[' && i + 1 < size && std::strchr(":.=", pattern[i + 1]) != nullptr) {
            const char terminator[] = {pattern[i + 1], ']', 0};
            const size_t end = pattern.find(terminator, i + 2);
            if (end != std::string::npos && pattern.find(']', i + 2) >= end) {
                i = end + 2;
                continue;
            }
        }
        ++i;
    }
    return size;
}

// True when the group that opens at `at` ("(?...") calls a group or the
// whole expression: (?R), (?1), (?+1), (?-1), (?&name), (?P>name).
bool IsCall(const std::string& pattern, size_t at)
{
    if (StartsWith(pattern, at, "(?&") || StartsWith(pattern, at, "(?P>") || StartsWith(pattern, at, "(?R)")) return true;
    size_t i = at + 2;
    if (i < pattern.size() && (pattern[i] == '+' || pattern[i] == '-')) ++i;
    const size_t digits = i;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
    return i > digits && i < pattern.size() && pattern[i] == ')';
}

Reading Read(const std::string& pattern)
{
    struct Group {
        bool lookaround;
        bool extended;  // the mode outside the group, which comes back at its end
    };
    Reading reading;
    std::vector<Group> groups;
    int lookarounds = 0;
    bool extended = false;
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
            // \g<name> and \g'name' call a group; \g{...} and \gN refer back to one.
            if (escaped == 'g' && i + 2 < size && (pattern[i + 2] == '<' || pattern[i + 2] == '\'') && lookarounds > 0)
                reading.callInLookaround = true;
            i += escaped == 'c' ? 3 : 2;  // \cX takes X as it stands
            continue;
        }
        if (c == '[') {
            i = SkipClass(pattern, i);
            continue;
        }
        if (c == '#' && extended) {
            while (i < size && pattern[i] != '\n' && pattern[i] != '\r') ++i;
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
            if (StartsWith(pattern, i, "(*ACCEPT)") && lookarounds == 0) reading.accepts.push_back(i);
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
            if (lookarounds > 0 && IsCall(pattern, i)) reading.callInLookaround = true;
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

// Nothing, true only at the top of the expression: in a call of the whole
// expression from inside itself ((?R)) any end will do.
constexpr const char* kEndOfInput = "(?(R)|\\z)";

} // namespace

bool RegexPattern_KeepsInsideALookaround(const std::string& pattern)
{
    const Reading reading = Read(pattern);
    return reading.keepInLookaround || (reading.keep && reading.callInLookaround);
}

std::string RegexPattern_WholeInput(const std::string& pattern)
{
    const size_t start = StartSettingsEnd(pattern);
    std::string body = pattern.substr(start);
    const std::vector<size_t> accepts = Read(pattern).accepts;
    for (auto at = accepts.rbegin(); at != accepts.rend(); ++at) body.insert(*at - start, kEndOfInput);
    // \E ends an open quote and is nothing otherwise. The line break ends an
    // extended-mode comment, whatever the expression takes for a line's end;
    // outside one it stands in a (?#...) comment, and the (?#) after it is
    // one more comment either way.
    return pattern.substr(0, start) + "(?:" + body + "\\E(?#\r\n(?#))" + kEndOfInput;
}
