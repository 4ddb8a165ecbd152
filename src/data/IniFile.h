// An ini file held as text: its sections, each with its keys and their values.
// The object owns copies of every name and value. Names are compared byte for
// byte; of two sections (or two keys in a section) of the same name the one
// that came last in the text is the one found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct IniKey {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniKey> keys; // in the order of the text
};

class IniFile {
public:
    IniFile() = default;

    // Parses a copy of the text into the object, after what it holds already.
    void OpenFromString(std::string_view text);

    const IniSection* FindSection(const char* name) const;
    // The key record, or null when the section or the key is missing.
    const IniKey* FindKey(const char* section, const char* key) const;
    // The key's value text (owned by the object), or the default.
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    // The value read as atoi reads it, or the default.
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) const;

    const std::string& FileName() const { return m_fileName; }
    const std::vector<IniSection>& Sections() const { return m_sections; }

private:
    friend std::unique_ptr<IniFile> IniFile_Open(const char* fileName);

    std::string m_fileName;
    std::vector<IniSection> m_sections; // in the order of the text
};

// An ini file parsed from the file at the path; an empty one (no sections,
// the name kept) when the file cannot be read.
std::unique_ptr<IniFile> IniFile_Open(const char* fileName);

// atoi: leading blanks, a sign, then decimal digits up to the first other
// character; 0 for no digits; values beyond 32 bits are clamped.
int32_t Ini_TextToInt(const char* text);
