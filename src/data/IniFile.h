// An ini file held as text: its sections, each with its keys and their values.
// The object owns copies of every name and value. Names are compared byte for
// byte; of two sections (or two keys in a section) of the same name the one
// that came last in the text is the one found, and the one writes change.
// A named file that changed is written to the save area when its text form
// is made.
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
    std::vector<IniKey> keys; // in the order of the text, added keys last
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

    // Sets the key's value, adding the key and its section when missing (a
    // null value is the empty text); false for a null section or key. The
    // section "SYSTEM_COMMAND" is a command channel and is not stored: the key
    // "INI_FILE_FLUSH" with the value "NOW" writes the file out at once.
    bool Write(const char* section, const char* key, const char* value);
    // True when the key (the section) was there and is removed.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // Every key that `over` reads (each key of the last section of each name,
    // with its last value) set here, over the key of its name; keys `over`
    // leaves out keep their value. Nothing is marked changed.
    void TakeKeysOf(const IniFile& over);

    // The text form: each section as "[name]", then its keys as key="value",
    // every line ending in CR LF, newest section and key first (so a file read
    // and written again comes out in reverse order). A named file that changed
    // is written out first; writtenPath, when given, gets the path it was
    // written to ("" when nothing was written).
    std::string ToString(std::string* writtenPath = nullptr);

    bool Named() const { return m_named; }
    const std::string& FileName() const { return m_fileName; }
    // A write or a deletion since the file was last written out.
    bool Changed() const { return m_changed; }
    // Written out at least once (by a flush or a text form) since it was made.
    bool WrittenOut() const { return m_writtenOut; }
    const std::vector<IniSection>& Sections() const { return m_sections; }

private:
    friend std::unique_ptr<IniFile> IniFile_Load(const char* fileName, const std::string& path);

    IniSection* FindSectionForChange(const char* name);
    std::string Render() const;

    std::string m_fileName;
    bool m_named = false;
    bool m_changed = false;
    bool m_writtenOut = false;
    std::vector<IniSection> m_sections; // in the order of the text, added sections last
};

// The ini file of a name as game code gives it: parsed from the save area's
// copy when there is one, else from the read mapping's; an empty one (no
// sections, the name kept, so that writes create the file) when neither
// exists.
std::unique_ptr<IniFile> IniFile_Open(const char* fileName);
// The ini file of the name (null: a nameless one, never written), parsed from
// the file at the path as it stands, without any mapping; empty when the
// path is empty or the file cannot be read.
std::unique_ptr<IniFile> IniFile_Load(const char* fileName, const std::string& path);

// One line of an ini text as the parser reads it.
enum class IniLineKind {
    Nothing,  // a blank line, a comment, or a key whose value is not on its line
    Section,  // "[name]", a comment after it or not: the keys below go into it
    Entry,    // key=value into the current section (also written on the
              // section's line, after its "]")
    Misread,  // read as something other than it is, or with the lines after it
              // misread: bytes no text holds, a line of no kind, a section not
              // closed on its line (or with another after it) and the keys
              // under it, a quote left open, a key whose empty value the
              // parser takes from a later line, a key before the first
              // section; also what follows a section's "]" on its line when
              // it is no comment and no entry (the section itself is read)
};

// Views into the text given to IniFile_ReadLines.
struct IniLine {
    std::string_view text;     // the whole line, its line end included
    IniLineKind kind = IniLineKind::Nothing;
    // Of a section line, of the line of an entry the section it goes into,
    // and of a line whose header holds more after its "]" that section.
    std::string_view section;
    std::string_view key, value;  // of an entry, as the parser reads them
    // Of a section line with more than a comment after its "]": the line up
    // to that "]". The keys below go into the section even when what follows
    // it is misread.
    std::string_view header;
    std::string_view end;      // the line end: a line feed, a carriage return, both, or nothing
};

// The text cut after each line end (a line feed, a carriage return, or a
// carriage return and a line feed), each line judged as the parser reads it
// once the misread lines are gone: the other lines, put together, parse to
// exactly the sections and entries listed, in their order (a byte-order mark
// opening the text is passed over, as the parser does).
std::vector<IniLine> IniFile_ReadLines(std::string_view text);

// atoi: leading blanks, a sign, then decimal digits up to the first other
// character; 0 for no digits; values beyond 32 bits are clamped.
int32_t Ini_TextToInt(const char* text);
