/*
 * Turns a bytecode position into something readable: a search of the line table yields an entry,
 * and the second word of that entry, an offset into the source text, leads to a line number or to
 * the text of the line. Both lookups clamp an offset past the end to the last character. Two
 * separate tables at the end name opcodes and data types.
 */
#include "code/vm/VM_Lines.h"

#include <cstdlib>
#include <cstring>

#include "foundation/MemoryManager.h"
#include "foundation/Utf8.h"

namespace {

constexpr size_t kLineEntrySize = 8;
constexpr const char kLineDirective[] = "#line ";
constexpr size_t kLineDirectiveLength = sizeof(kLineDirective) - 1;
constexpr size_t kSourceLineMax = 255;

// Copies the bytes, so an entry need not be aligned for a 32-bit read.
uint32_t Word(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The start of the UTF-8 character after the one at `at`.
const char* NextCharacter(const char* at)
{
    // Steps before testing, so it must not be called at the terminator.
    ++at;
    while ((uint8_t(*at) & 0xC0) == 0x80) ++at;
    return at;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

const uint8_t* Code_FindLineEntry(const CodeLineTable* table, int32_t position)
{
    if (table == nullptr || table->entries == nullptr) return nullptr;
    const uint8_t* found = nullptr;
    for (int32_t i = 0; i < table->count; ++i) {
        const uint8_t* entry = table->entries + size_t(i) * kLineEntrySize;
        // Stopping here relies on entries sorted by ascending position: with positions 0, 8 and
        // 20, position 12 gives the entry at 8. Widening both sides keeps a negative position
        // below every entry.
        if (int64_t(Word(entry)) > int64_t(position)) break;
        found = entry;
    }
    return found;
}

int32_t Code_GetLineNumber(const uint8_t* entry, const char* source, char** name)
{
    if (entry == nullptr || source == nullptr || source[0] == '\0') return -1;
    const size_t length = std::strlen(source);
    size_t start = Word(entry + 4);
    // The text is not empty here, so length - 1 cannot wrap.
    if (start >= length) start = length - 1;

    int32_t count = 0;
    size_t at = start;
    // Counts newlines backwards from the offset. The character at the offset itself is not looked
    // at, so a newline there belongs to the line it ends.
    while (at > 0) {
        // One character back: continuation bytes belong to the character before.
        --at;
        while (at > 0 && (uint8_t(source[at]) & 0xC0) == 0x80) --at;
        if (source[at] != '\n') continue;
        const char* after = source + at + 1;
        if (std::strncmp(after, kLineDirective, kLineDirectiveLength) != 0) {
            ++count;
            continue;
        }
        const char* nameStart = after + kLineDirectiveLength;
        const char* nameEnd = nameStart;
        while (*nameEnd != '\0' && !IsSpace(*nameEnd)) ++nameEnd;
        const char* number = nameEnd;
        while (*number != '\0' && IsSpace(*number)) ++number;
        const long line = std::strtol(number, nullptr, 10);
        if (name != nullptr) {
            const size_t size = size_t(nameEnd - nameStart);
            auto* copy = static_cast<char*>(MEMORY_ALLOC(size + 1));
            std::memcpy(copy, nameStart, size);
            copy[size] = '\0';
            *name = copy;
        }
        // The newline ending the directive's own line was counted too, hence the - 1: right below
        // "#line foo 10" count is 1, giving 10.
        return int32_t(line) + count - 1;
    }
    return count + 1;
}

const char* Code_GetSourceLine(const uint8_t* entry, const char* source)
{
    static char s_line[kSourceLineMax + 1];
    if (entry == nullptr) return "<unknown source line>";
    if (source == nullptr) source = "";
    const size_t characters = size_t(Utf8_Length(source));
    size_t wanted = Word(entry + 4);
    // The test for zero characters keeps the unsigned subtraction from wrapping.
    if (characters > 0 && wanted > characters - 1) wanted = characters - 1;

    const char* at = source;
    const char* lineStart = source;
    for (size_t i = 0; i < wanted && *at != '\0'; ++i) {
        // Tested before the step, so the start moves only once a newline is passed: in "ab\ncd"
        // offset 2 gives "ab" and offset 3 gives "cd".
        const bool newline = *at == '\n';
        at = NextCharacter(at);
        if (newline) lineStart = at;
    }
    size_t size = 0;
    for (const char* c = lineStart; *c != '\0' && *c != '\n' && size < kSourceLineMax; ++c)
        s_line[size++] = *c;
    s_line[size] = '\0';
    return s_line;
}

const char* VM_InstructionName(uint8_t opcode)
{
    switch (opcode) {
    case 5: return "popv";
    case 7: return "conv";
    case 8: return "mul";
    case 9: return "div";
    case 10: return "rem";
    case 11: return "mod";
    case 12: return "add";
    case 13: return "sub";
    case 14: return "and";
    case 15: return "or";
    case 16: return "xor";
    case 17: return "neg";
    case 18: return "not";
    case 19: return "shl";
    case 20: return "shr";
    case 21: return "set";
    case 69: return "pop";
    case 128: return "pushv";
    case 132: return "push.i";
    case 134: return "dup";
    case 153:
    case 217: return "call";
    case 156: return "ret";
    case 157: return "exit";
    case 158: return "popz";
    case 182: return "b";
    case 183: return "bt";
    case 184: return "bf";
    case 186: return "pushenv";
    case 187: return "popenv";
    case 192: return "push";
    case 193: return "push.l";
    case 194: return "push.g";
    case 195: return "push.b";
    case 255: return "break";
    default: return "unknown";
    }
}

const char* VM_TypeSuffix(int type)
{
    // Indexed by the type number; types 10 to 14 have no suffix.
    static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                              ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return type >= 0 && type < 16 ? kSuffixes[type] : "";
}
