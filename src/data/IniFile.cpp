#include "data/IniFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/LoadSave.h"
#include "foundation/Console.h"

namespace {

// The parser's cursor over the text. Every step checks the end first, so no
// text, however malformed, is read past.
class IniParser {
public:
    IniParser(std::string_view text, std::vector<IniSection>& sections)
        : m_text(text), m_sections(sections)
    {
        if (m_text.size() > 2 && std::memcmp(m_text.data(), "\xEF\xBB\xBF", 3) == 0) m_pos = 3;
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
    static bool IsSkipped(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';';
    }
    static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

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
        size_t keyEnd = equals;
        while (keyEnd > m_pos && IsSkipped(m_text[keyEnd - 1]))
            --keyEnd;
        entry.key.assign(m_text.substr(m_pos, keyEnd - m_pos));

        m_pos = equals + 1;
        const int lineBefore = m_line;
        Skip();
        // A key whose value is not on its own line is not kept.
        if (m_line != lineBefore) return KeyResult::Dropped;

        if (!AtEnd() && (Current() == '"' || Current() == '\'')) {
            const char quote = Current();
            const size_t start = ++m_pos;
            while (!AtEnd() && Current() != quote && !IsLineEnd(Current()))
                ++m_pos;
            entry.value.assign(m_text.substr(start, m_pos - start));
            if (!AtEnd() && Current() == quote)
                while (!AtEnd() && !IsLineEnd(Current()))
                    ++m_pos;
            return KeyResult::Entry;
        }
        const size_t start = m_pos;
        while (!AtEnd() && !IsLineEnd(Current()) && Current() != '#' && Current() != ';')
            ++m_pos;
        size_t end = m_pos;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t'))
            --end;
        entry.value.assign(m_text.substr(start, end - start));
        return KeyResult::Entry;
    }

    std::string_view m_text;
    std::vector<IniSection>& m_sections;
    size_t m_pos = 0;
    int m_line = 0;
};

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

int32_t Ini_TextToInt(const char* text)
{
    if (text == nullptr) return 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
