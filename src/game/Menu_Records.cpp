#include "game/Menu_Records.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool IsNumber(std::string_view value)
{
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return false;
    const std::string text(value);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

bool LineIsSound(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') return line.back() == ']' && line.size() > 2;
    const size_t equals = line.find('=');
    return equals != std::string_view::npos && equals > 0 && IsNumber(line.substr(equals + 1));
}

// The records files the menus read, by the names the game start gave them.
std::vector<std::string> RecordFiles()
{
    std::vector<std::string> names;
    for (int32_t slot : {gv::normal_stars_file, gv::normal_times_file, gv::sandbox_ship_file})
        if (const char* name = Game_ToText(Access_Global(slot)); name != nullptr && *name != '\0') names.push_back(name);
    if (const char* sandbox = Game_ToText(Access_Global(gv::sandbox_file)); sandbox != nullptr && *sandbox != '\0')
        for (const char* zone : {"0", "1", "2", "3", "4", "100"}) names.push_back(std::string(sandbox) + zone);
    return names;
}

void SetAside(const std::string& name, const void* bytes, size_t size)
{
    std::string aside;
    if (!Records_KeepAside(name, bytes, size, &aside)) {
        DebugConsoleOutput("Records file \"%s\" is damaged and could not be set aside; it is left as it is\n",
                           name.c_str());
        return;
    }
    DebugConsoleOutput("Records file \"%s\" is damaged: read as no records, kept as \"%s\"\n", name.c_str(),
                       aside.c_str());
}

} // namespace

bool Records_KeepAside(const std::string& name, const void* bytes, size_t size, std::string* aside)
{
    *aside = name + ".damaged";
    for (int32_t n = 1; LoadSave_SavePathExists(aside->c_str()); ++n) *aside = name + ".damaged" + std::to_string(n);
    if (!LoadSave_WriteToSaveArea(aside->c_str(), bytes, size)) return false;
    LoadSave_DeleteInSaveArea(name.c_str());
    return true;
}

bool Records_TextIsSound(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos) return false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (!LineIsSound(text.substr(0, end))) return false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

void Records_SetAsideDamaged(CInstance*, CInstance*)
{
    for (const std::string& name : RecordFiles()) {
        if (!LoadSave_SavePathExists(name.c_str())) continue;
        size_t size = 0;
        LoadSaveBlock bytes = LoadSave_ReadFromSaveArea(name.c_str(), &size);
        if (bytes == nullptr) continue;
        if (!Records_TextIsSound(std::string_view(reinterpret_cast<const char*>(bytes.get()), size)))
            SetAside(name, bytes.get(), size);
    }
}
