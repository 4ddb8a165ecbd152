// Fuzz target of ini files: arbitrary bytes parsed, looked up and written in
// their text form, which parses again. Nothing may read outside the text or
// loop without end; a file of plain names and values reads back the same, and
// the lines that the line reader does not call misread parse to the sections
// and entries it lists.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/IniFile.h"
#include "support/IniLines.h"

namespace {

// Letters, digits and inner blanks: what any text form holds without loss.
bool Plain(const std::string& text)
{
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != ' ') return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IniFile ini;
    ini.OpenFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    bool plain = true;
    for (const IniSection& section : ini.Sections()) {
        plain = plain && Plain(section.name);
        for (const IniKey& key : section.keys) {
            plain = plain && Plain(key.key) && !key.key.empty() && Plain(key.value);
            if (ini.FindSection(section.name.c_str()) == nullptr &&
                section.name.find('\0') == std::string::npos)
                std::abort();
        }
    }

    // Each reading turns the order around once, so two give the text again.
    const std::string text = ini.ToString();
    IniFile once;
    once.OpenFromString(text);
    IniFile twice;
    twice.OpenFromString(once.ToString());
    if (plain && twice.ToString() != text) std::abort();

    std::string kept;
    const std::vector<std::string> listed =
        IniListed(std::string_view(reinterpret_cast<const char*>(data), size), kept);
    if (IniParsed(kept) != listed) std::abort();
    return 0;
}
