#include "foundation/Utf8.h"

#include <cstdio>

#include "foundation/Shell_Services.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

uint16_t LowerAscii(uint16_t c)
{
    return c >= 'A' && c <= 'Z' ? uint16_t(c + ('a' - 'A')) : c;
}

// Two characters that both read as 0: the texts agree only when both ended.
// A zero written as a longer sequence is a character of its own, and the
// text holding it is the longer one.
int EndOrder(bool endA, bool endB)
{
    return endA == endB ? 0 : (endA ? -1 : 1);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The length of the escape that begins at `at` ("\x1b" or "\u009b"), 0 when
// none does.
size_t EscapeLengthAt(std::string_view text, size_t at)
{
    auto hexRun = [&](size_t from, size_t count) {
        if (from + count > text.size()) return false;
        for (size_t i = from; i < from + count; ++i)
            if (!IsHexDigit(text[i])) return false;
        return true;
    };
    if (at + 1 >= text.size() || text[at] != '\\') return 0;
    if (text[at + 1] == 'x') return hexRun(at + 2, 2) ? 4 : 0;
    if (text[at + 1] == 'u') return hexRun(at + 2, 4) ? 6 : 0;
    return 0;
}

}  // namespace

// The lead byte decides the length (bit 5 set: three bytes, else two); when a
// continuation byte is missing, the terminating zero included, the lead byte
// reads as a character of its own so that the cursor never passes the end.
uint16_t Utf8_DecodeChar(const char*& cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    unsigned char lead = p[0];
    if (lead == 0) return 0;
    if ((lead & 0x80) == 0) {
        ++cursor;
        return lead;
    }
    if ((lead & 0x20) != 0) {
        if (IsContinuation(p[1]) && IsContinuation(p[2])) {
            cursor += 3;
            return uint16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        }
    } else if (IsContinuation(p[1])) {
        cursor += 2;
        return uint16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
    }
    ++cursor;
    return lead;
}

void Utf8_EncodeChar(char*& cursor, uint16_t character)
{
    auto* p = reinterpret_cast<unsigned char*>(cursor);
    if (character < 0x80) {
        p[0] = static_cast<unsigned char>(character);
        cursor += 1;
    } else if (character < 0x800) {
        p[0] = static_cast<unsigned char>(0xC0 | (character >> 6));
        p[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        cursor += 2;
    } else {
        p[0] = static_cast<unsigned char>(0xE0 | (character >> 12));
        p[1] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        p[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        cursor += 3;
    }
}

int Utf8_Length(const char* text)
{
    int count = 0;
    while (*text != '\0') {
        Utf8_DecodeChar(text);
        ++count;
    }
    return count;
}

int Utf8_CompareNoCase(const char* a, const char* b)
{
    for (;;) {
        const bool endA = *a == '\0';
        const bool endB = *b == '\0';
        int ca = Utf8_DecodeChar(a);
        int cb = Utf8_DecodeChar(b);
        if (LowerAscii(uint16_t(ca)) != LowerAscii(uint16_t(cb))) return ca - cb;
        if (endA || endB) return EndOrder(endA, endB);
    }
}

int Utf8_CompareN(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        const bool endA = *a == '\0';
        const bool endB = *b == '\0';
        int ca = Utf8_DecodeChar(a);
        int cb = Utf8_DecodeChar(b);
        if (ca != cb) return ca - cb;
        if (endA || endB) return EndOrder(endA, endB);
    }
    return 0;
}

const char* Utf8_FindSubstring(const char* text, const char* pattern)
{
    return Utf8_FindChars(text, pattern, Utf8_Length(pattern));
}

const char* Utf8_FindChars(const char* text, const char* pattern, int patternChars, int64_t* position)
{
    int64_t passed = 0;
    while (*text != '\0') {
        if (Utf8_CompareN(text, pattern, patternChars) == 0) {
            if (position != nullptr) *position = passed;
            return text;
        }
        Utf8_DecodeChar(text);
        ++passed;
    }
    return nullptr;
}

int Text_ConvertHashNewlines(char* text)
{
    if (text == nullptr) return 0;
    if (!g_NewerRuntimeModel) {
        // "#" and "\" are single bytes that never occur inside a longer
        // sequence, so the rewrite can go byte by byte and only ever shortens.
        char* out = text;
        for (const char* in = text; *in != '\0'; ++in) {
            if (*in == '#') {
                if (out > text && out[-1] == '\\') out[-1] = '#';
                else *out++ = '\r';
            } else {
                *out++ = *in;
            }
        }
        *out = '\0';
    }
    return Utf8_Length(text);
}

std::string Text_EscapeControls(std::string_view text, bool keepLineBreaks)
{
    std::string out;
    out.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (keepLineBreaks && (c == '\r' || c == '\n')) {
            out += '\n';
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if ((next == '\r' || next == '\n') && next != char(c)) ++i;
        } else if (keepLineBreaks && c == '\t') {
            out += '\t';
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned char>(text[i + 1]));
            out += escape;
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

size_t Text_CutLength(std::string_view text, size_t limit)
{
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    // A character's continuation bytes go with it: the cut moves back to its
    // lead byte (a longer run of them is no character, and is cut anywhere).
    for (int back = 0; back < 3 && cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]));
         ++back)
        --cut;
    // The nearest backslash before the cut, when an escape it begins reaches
    // past the cut, takes the cut before it.
    for (size_t k = 1; k < 6 && k <= cut; ++k) {
        if (text[cut - k] != '\\') continue;
        if (EscapeLengthAt(text, cut - k) > k) cut -= k;
        break;
    }
    return cut;
}
