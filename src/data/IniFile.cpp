#include "data/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/LoadSave.h"
#include "foundation/Console.h"

namespace {

bool IsSkipped(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsComment(char c)
{
    return c == '#' || c == ';';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A UTF-8 byte-order mark opening the text is passed over.
size_t TextStart(std::string_view text)
{
    return text.size() > 2 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

// The key that runs from `start` to the "=" at `equals`, without the blanks,
// line ends and comment marks before the "=".
std::string_view KeyBefore(std::string_view text, size_t start, size_t equals)
{
    size_t end = equals;
    while (end > start && IsSkipped(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// The value that starts at `pos`: in quotes (double or single) up to the
// closing quote or the line end, the rest of its line passed over; else bare,
// up to the line end or a comment, without the blanks at its end. `pos` is
// left where the reading stopped; `closed` says whether a quote was closed.
std::string_view ValueAt(std::string_view text, size_t& pos, bool& closed)
{
    closed = true;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos];
        const size_t start = ++pos;
        while (pos < text.size() && text[pos] != quote && !IsLineEnd(text[pos]))
            ++pos;
        const std::string_view value = text.substr(start, pos - start);
        closed = pos < text.size() && text[pos] == quote;
        if (closed)
            while (pos < text.size() && !IsLineEnd(text[pos]))
                ++pos;
        return value;
    }
    const size_t start = pos;
    while (pos < text.size() && !IsLineEnd(text[pos]) && !IsComment(text[pos]))
        ++pos;
    size_t end = pos;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// The parser's cursor over the text. Every step checks the end first, so no
// text, however malformed, is read past.
class IniParser {
public:
    IniParser(std::string_view text, std::vector<IniSection>& sections)
        : m_text(text), m_sections(sections), m_pos(TextStart(text))
    {
    }

    void Run()
    {
        if (!ParseSection()) return;
        while (m_pos < m_text.size()) {
            IniKey entry;
            switch (ParseKey(entry)) {
            case KeyResult::Entry:
                m_sections.back().keys.push_back(std::move(entry));
                break;
            case KeyResult::Dropped:
                break;
            case KeyResult::None:
                if (!AtEnd() && Current() == '[') {
                    if (!ParseSection()) return;
                } else {
                    return;
                }
                break;
            }
        }
    }

private:
    enum class KeyResult { Entry, Dropped, None };

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Current() const { return m_text[m_pos]; }

    // Blanks, line ends and comments; a comment runs to its line end.
    void Skip()
    {
        while (!AtEnd() && IsSkipped(Current())) {
            if (Current() == '#' || Current() == ';') {
                while (!AtEnd() && !IsLineEnd(Current()))
                    ++m_pos;
                ++m_line;
                if (!AtEnd()) ++m_pos;
                continue;
            }
            if (Current() == '\n') ++m_line;
            ++m_pos;
        }
    }

    // "[name]": text before the "[" is passed over; the name is kept as it
    // stands, blanks and line ends included.
    bool ParseSection()
    {
        Skip();
        size_t open = m_text.find('[', m_pos);
        if (open == std::string_view::npos) return false;
        size_t close = m_text.find(']', open + 1);
        if (close == std::string_view::npos) return false;
        m_sections.push_back(
            IniSection{std::string(m_text.substr(open + 1, close - open - 1)), {}});
        m_pos = close + 1;
        return true;
    }

    KeyResult ParseKey(IniKey& entry)
    {
        Skip();
        if (AtEnd() || Current() == '[') return KeyResult::None;
        size_t equals = m_text.find('=', m_pos);
        if (equals == std::string_view::npos) {
            m_pos = m_text.size();
            return KeyResult::None;
        }
        entry.key.assign(KeyBefore(m_text, m_pos, equals));

        m_pos = equals + 1;
        const int lineBefore = m_line;
        Skip();
        // A key whose value is not on its own line is not kept.
        if (m_line != lineBefore) return KeyResult::Dropped;

        bool closed = true;
        entry.value.assign(ValueAt(m_text, m_pos, closed));
        return KeyResult::Entry;
    }

    std::string_view m_text;
    std::vector<IniSection>& m_sections;
    size_t m_pos = 0;
    int m_line = 0;
};

// One line as the parser takes it when it comes to the line's start, before
// the state of the walk (the first section seen or not) is weighed.
// A header with more after its "]" than a comment holds a key there, or
// other text (which the parser joins with the lines after it into a key).
enum class LineShape { Blank, Header, HeaderWithKey, HeaderWithOther, BadHeader, Key, KeyWithoutValue, Bad };

struct ShapedLine {
    LineShape shape = LineShape::Bad;
    std::string_view name, key, value;
    size_t headerEnd = 0;  // of a header with more after it: just past its "]"
};

ShapedLine OfShape(LineShape shape)
{
    ShapedLine shaped;
    shaped.shape = shape;
    return shaped;
}

// A byte that no text holds: a control code other than the tab, or DEL. The
// parser would take it into a name or a value as it stands.
bool IsDamage(unsigned char c)
{
    return c < 0x20 ? c != '\t' : c == 0x7f;
}

// What the parser's skip meets past a key's "=" when the key's line holds
// nothing more: the end of the text (an empty value is read), a line feed or
// a comment (the key is dropped), or the text of a later line, which it
// takes for the value. `after` is the text from the line's end on. A comment
// holding bytes no text holds is a misread line a rewrite drops, so the key
// is not left before what would follow it then.
enum class AfterEquals { End, NewLine, LaterText };

AfterEquals WhatFollows(std::string_view after)
{
    size_t pos = 0;
    while (pos < after.size() && (IsBlank(after[pos]) || after[pos] == '\r'))
        ++pos;
    if (pos == after.size()) return AfterEquals::End;
    if (after[pos] == '\n') return AfterEquals::NewLine;
    if (!IsComment(after[pos])) return AfterEquals::LaterText;
    for (; pos < after.size() && !IsLineEnd(after[pos]); ++pos)
        if (IsDamage(static_cast<unsigned char>(after[pos]))) return AfterEquals::LaterText;
    return AfterEquals::NewLine;
}

// The key entry that starts at `start` of the line (see ShapeLine).
ShapedLine ShapeKey(std::string_view line, size_t start, std::string_view after)
{
    ShapedLine shaped;
    // Without an "=" on the line the parser joins the lines after it into
    // the key.
    const size_t equals = line.find('=', start);
    if (equals == std::string_view::npos) return shaped;
    shaped.key = KeyBefore(line, start, equals);
    size_t pos = equals + 1;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos < line.size() && IsComment(line[pos])) {
        shaped.shape = LineShape::KeyWithoutValue;
        return shaped;
    }
    if (pos == line.size()) {
        const AfterEquals follows = WhatFollows(after);
        if (follows != AfterEquals::LaterText)
            shaped.shape = follows == AfterEquals::End ? LineShape::Key : LineShape::KeyWithoutValue;
        return shaped;
    }
    // A quote left open is a line cut short: what is read is only a part of
    // the value that was written.
    bool closed = true;
    shaped.value = ValueAt(line, pos, closed);
    shaped.shape = closed ? LineShape::Key : LineShape::Bad;
    return shaped;
}

// `line` is the line without its line end and without the blanks at its
// end; `after` is the text from there on.
ShapedLine ShapeLine(std::string_view line, std::string_view after)
{
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    const bool header = start < line.size() && line[start] == '[';
    for (char c : line)
        if (IsDamage(static_cast<unsigned char>(c))) return OfShape(header ? LineShape::BadHeader : LineShape::Bad);
    if (start == line.size() || IsComment(line[start])) return OfShape(LineShape::Blank);
    if (!header) return ShapeKey(line, start, after);
    // The parser looks for the "]" past the line end, and takes whatever
    // follows it on the line but a comment for the start of a key: a key
    // there is read into the section.
    const size_t close = line.find(']', start + 1);
    if (close == std::string_view::npos) return OfShape(LineShape::BadHeader);
    size_t rest = close + 1;
    while (rest < line.size() && IsBlank(line[rest]))
        ++rest;
    ShapedLine shaped = OfShape(LineShape::Header);
    shaped.name = line.substr(start + 1, close - start - 1);
    if (rest == line.size() || IsComment(line[rest])) return shaped;
    // The keys below a second section on the line go into that one.
    if (line[rest] == '[') return OfShape(LineShape::BadHeader);
    const ShapedLine entry = ShapeKey(line, rest, after);
    if (entry.shape == LineShape::KeyWithoutValue) return shaped;
    shaped.shape = entry.shape == LineShape::Key ? LineShape::HeaderWithKey : LineShape::HeaderWithOther;
    shaped.key = entry.key;
    shaped.value = entry.value;
    shaped.headerEnd = close + 1;
    return shaped;
}

// A value as it stands in the text form, quoted so that it reads back
// whole: in double quotes, or in single quotes when it holds a double quote.
// One that holds both kinds stands bare when the parser would take it so.
std::string QuotedValue(const std::string& value)
{
    if (value.find('"') == std::string::npos) return '"' + value + '"';
    if (value.find('\'') == std::string::npos) return '\'' + value + '\'';
    const bool bare = value.find_first_of("\r\n#;") == std::string::npos &&
                      value.front() != '"' && value.front() != '\'' && value.front() != ' ' &&
                      value.front() != '\t' && value.back() != ' ' && value.back() != '\t';
    return bare ? value : '"' + value + '"';
}

constexpr const char* kCommandSection = "SYSTEM_COMMAND";

} // namespace

void IniFile::OpenFromString(std::string_view text)
{
    IniParser(text, m_sections).Run();
}

const IniSection* IniFile::FindSection(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

IniSection* IniFile::FindSectionForChange(const char* name)
{
    return const_cast<IniSection*>(FindSection(name));
}

const IniKey* IniFile::FindKey(const char* section, const char* key) const
{
    const IniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr) return nullptr;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it)
        if (it->key == key) return &*it;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key,
                                const char* defaultValue) const
{
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? found->value.c_str() : defaultValue;
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t defaultValue) const
{
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? Ini_TextToInt(found->value.c_str()) : defaultValue;
}

bool IniFile::Write(const char* section, const char* key, const char* value)
{
    m_changed = true;
    if (section != nullptr && std::strcmp(section, kCommandSection) == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            ToString();
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    IniKey* found = const_cast<IniKey*>(FindKey(section, key));
    if (found == nullptr) {
        IniSection* target = FindSectionForChange(section);
        if (target == nullptr) target = &m_sections.emplace_back(IniSection{section, {}});
        found = &target->keys.emplace_back(IniKey{key, {}});
    }
    found->value = value != nullptr ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* target = FindSectionForChange(section);
    const IniKey* found = FindKey(section, key);
    if (target == nullptr || found == nullptr) return false;
    target->keys.erase(target->keys.begin() + (found - target->keys.data()));
    m_changed = true;
    return true;
}

bool IniFile::DeleteSection(const char* section)
{
    const IniSection* found = FindSection(section);
    if (found == nullptr) return false;
    m_sections.erase(m_sections.begin() + (found - m_sections.data()));
    m_changed = true;
    return true;
}

void IniFile::TakeKeysOf(const IniFile& over)
{
    if (&over == this) return;
    for (const IniSection& section : over.m_sections) {
        // An earlier section of the name is never read in `over`.
        if (over.FindSection(section.name.c_str()) != &section) continue;
        IniSection* target = FindSectionForChange(section.name.c_str());
        if (target == nullptr) target = &m_sections.emplace_back(IniSection{section.name, {}});
        for (const IniKey& key : section.keys) {
            auto found = std::find_if(target->keys.rbegin(), target->keys.rend(),
                                      [&](const IniKey& mine) { return mine.key == key.key; });
            if (found != target->keys.rend())
                found->value = key.value;
            else
                target->keys.push_back(key);
        }
    }
}

std::string IniFile::Render() const
{
    std::string text;
    for (auto section = m_sections.rbegin(); section != m_sections.rend(); ++section) {
        text += '[';
        text += section->name;
        text += "]\r\n";
        for (auto key = section->keys.rbegin(); key != section->keys.rend(); ++key) {
            text += key->key;
            text += '=';
            text += QuotedValue(key->value);
            text += "\r\n";
        }
    }
    return text;
}

std::string IniFile::ToString(std::string* writtenPath)
{
    if (writtenPath != nullptr) writtenPath->clear();
    std::string text = Render();
    if (!m_named || !m_changed) return text;
    // Folders are made below the mapped path only, by the write itself.
    if (LoadSave_WriteToSaveArea(m_fileName.c_str(), text.data(), text.size(), writtenPath))
        m_writtenOut = true;
    else
        g_pDebugConsole->Output("Error! could not write the ini file '%s'.\n", m_fileName.c_str());
    m_changed = false;
    return text;
}

std::unique_ptr<IniFile> IniFile_Open(const char* fileName)
{
    return IniFile_Load(fileName, LoadSave_FindToRead(fileName));
}

std::unique_ptr<IniFile> IniFile_Load(const char* fileName, const std::string& path)
{
    auto ini = std::make_unique<IniFile>();
    if (fileName != nullptr) {
        ini->m_fileName = fileName;
        ini->m_named = true;
    }
    size_t size = 0;
    const LoadSaveBlock text = path.empty() ? nullptr : LoadSave_ReadWholeFile(path.c_str(), &size);
    if (text != nullptr)
        ini->OpenFromString(std::string_view(reinterpret_cast<const char*>(text.get()), size));
    return ini;
}

std::vector<IniLine> IniFile_ReadLines(std::string_view text)
{
    std::vector<IniLine> lines;
    std::string_view section;
    // Before the first good section line, and after a misread one, a key has
    // no section to go into: the parser passes it over, or puts it into the
    // section before. Before the first section it takes the first "[" after
    // anything but blanks and comments for the section's start, a comment's
    // too.
    bool inSection = false, sectionSeen = false;
    for (size_t at = 0; at < text.size();) {
        // The parser ends values, comments and section lines at a carriage
        // return as at a line feed.
        const size_t stop = std::min(text.find_first_of("\r\n", at), text.size());
        size_t next = stop;
        if (stop < text.size()) next += text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
        const size_t from = at == 0 ? TextStart(text) : at;
        size_t end = stop;
        while (end > from && IsBlank(text[end - 1]))
            --end;
        const ShapedLine shaped = ShapeLine(text.substr(from, end - from), text.substr(end));
        IniLine line;
        line.text = text.substr(at, next - at);
        line.end = text.substr(stop, next - stop);
        switch (shaped.shape) {
        case LineShape::Blank:
            line.kind = IniLineKind::Nothing;
            break;
        case LineShape::Header:
        case LineShape::HeaderWithKey:
        case LineShape::HeaderWithOther:
            line.kind = shaped.shape == LineShape::Header          ? IniLineKind::Section
                        : shaped.shape == LineShape::HeaderWithKey ? IniLineKind::Entry
                                                                   : IniLineKind::Misread;
            section = shaped.name;
            inSection = sectionSeen = true;
            if (shaped.shape != LineShape::Header) line.header = text.substr(at, from - at + shaped.headerEnd);
            if (shaped.shape == LineShape::HeaderWithKey) {
                line.key = shaped.key;
                line.value = shaped.value;
            }
            break;
        case LineShape::BadHeader:
            line.kind = IniLineKind::Misread;
            inSection = false;
            break;
        case LineShape::Key:
            line.kind = inSection ? IniLineKind::Entry : IniLineKind::Misread;
            if (inSection) {
                line.key = shaped.key;
                line.value = shaped.value;
            }
            break;
        case LineShape::KeyWithoutValue:
            line.kind = sectionSeen ? IniLineKind::Nothing : IniLineKind::Misread;
            break;
        case LineShape::Bad:
            line.kind = IniLineKind::Misread;
            break;
        }
        if (line.kind == IniLineKind::Section || line.kind == IniLineKind::Entry || !line.header.empty())
            line.section = section;
        lines.push_back(line);
        at = next;
    }
    return lines;
}

int32_t Ini_TextToInt(const char* text)
{
    if (text == nullptr) return 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
