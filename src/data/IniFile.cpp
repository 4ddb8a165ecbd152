#include "data/IniFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

std::unique_ptr<IniFile> IniFile_Open(const char* fileName)
{
    auto ini = std::make_unique<IniFile>();
    if (fileName == nullptr) return ini;
    ini->m_fileName = fileName;
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return ini;
    std::string text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
        text.append(block, n);
    std::fclose(file);
    ini->OpenFromString(text);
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
