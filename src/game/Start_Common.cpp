#include "game/Start_Common.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "code/Code_Function.h"
#include "code/Game_LinkRecord.h"
#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Records.h"

namespace {

constexpr int32_t kMaxArguments = 16;

// The options file the start passed over, until a settings change writes it anew.
std::string s_passedOver;

const StartSetting kSettings[] = {
    {gv::music_play, "music", "play", 1, 0, 1},
    {gv::master_volume, "master", "volume", 1, 0, 1},
    {gv::music_volume, "music", "volume", 0.7, 0, 1},
    {gv::sound_effect_volume, "sound", "volume", 1, 0, 1},
    {gv::vibration_collision, "vibration", "collision", 1, 0, 1},
    {gv::assist_mode, "assist_mode", "toggle", 0, 0, 1},
    {gv::controls_custom, "controls", "custom", 0, 0, 1},
    {gv::controls_type, "controls", "type", 0, 0, 2},
    {gv::controls_throttle, "controls", "throttle", 0, 0, 1},
    {gv::controls_vibration, "controls", "vibration", 1, 0, 1},
    {gv::controls_vector, "controls", "vector", 0, 0, 360},
    {gv::control_mirror, "controls", "mirror", 0, 0, 1},
    {gv::alternate_key, "controls", "alternate_key", 0, 0, 1},
    {gv::zoom_toggle, "camera", "zoom", 0, 0, 1},
    {gv::pan_toggle, "camera", "pan", 0, 0, 1},
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsText(unsigned char c)
{
    return c >= 0x20 ? c != 0x7f : c == '\t' || c == '\n' || c == '\r';
}

// The value of a key as the ini writer stores it (quoted or not) as a whole number text.
bool WholeNumber(std::string_view value, double* number)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    value = Trim(value);
    if (value.empty()) return false;
    if (value.front() == '+') value.remove_prefix(1);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), *number);
    return error == std::errc() && end == value.data() + value.size() && std::isfinite(*number);
}

const StartSetting* SettingOf(std::string_view section, std::string_view key)
{
    for (const StartSetting& setting : kSettings)
        if (section == setting.section && key == setting.key) return &setting;
    return nullptr;
}

} // namespace

const StartSetting* Start_Settings(int32_t* count)
{
    *count = int32_t(std::size(kSettings));
    return kSettings;
}

bool Start_SettingsTextReadable(const char* text, size_t size, std::string* why)
{
    for (size_t i = 0; i < size; ++i) {
        if (IsText(static_cast<unsigned char>(text[i]))) continue;
        *why = "it holds bytes that are not text (at byte " + std::to_string(i) + ")";
        return false;
    }
    if (size > 0 && text[size - 1] != '\n') {
        *why = "its last line has no end: the file is cut short";
        return false;
    }
    std::string_view rest(text, size), section;
    for (int32_t line = 1; !rest.empty(); ++line) {
        const size_t end = rest.find('\n');
        const std::string_view whole = Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (whole.empty() || whole.front() == ';' || whole.front() == '#') continue;
        if (whole.front() == '[') {
            if (whole.back() != ']') {
                *why = "line " + std::to_string(line) + " opens a section it does not close";
                return false;
            }
            section = Trim(whole.substr(1, whole.size() - 2));
            continue;
        }
        const size_t equals = whole.find('=');
        if (equals == std::string_view::npos) {
            *why = "line " + std::to_string(line) + " is neither a section nor a key";
            return false;
        }
        const StartSetting* setting = SettingOf(section, Trim(whole.substr(0, equals)));
        if (setting == nullptr) continue;
        double value = 0;
        if (!WholeNumber(Trim(whole.substr(equals + 1)), &value) || value < setting->lo || value > setting->hi) {
            *why = "line " + std::to_string(line) + " gives [" + setting->section + "] " + setting->key +
                   " a value this version does not write";
            return false;
        }
    }
    return true;
}

void Start_ReadSettings()
{
    const char* name = Game_ToText(Access_Global(gv::options_file));
    size_t size = 0;
    const LoadSaveBlock text = LoadSave_ReadFound(name, &size);
    std::string why;
    s_passedOver.clear();
    if (text != nullptr && !Start_SettingsTextReadable(reinterpret_cast<const char*>(text.get()), size, &why)) {
        s_passedOver = name;
        g_pDebugConsole->Output("Settings file '%s' not read, defaults used: %s.\n", name, why.c_str());
        for (const StartSetting& setting : kSettings) Access_SetGlobalReal(setting.global, setting.fallback);
        return;
    }
    Ini_Open(name);
    for (const StartSetting& setting : kSettings)
        Access_SetGlobalReal(setting.global, Ini_ReadReal(setting.section, setting.key, setting.fallback));
    Ini_Close();
}

void Start_OpenSettings(const char* name)
{
    if (!s_passedOver.empty() && s_passedOver == name) {
        s_passedOver.clear();
        size_t size = 0;
        const LoadSaveBlock text = LoadSave_ReadFromSaveArea(name, &size);
        std::string aside;
        if (text != nullptr && Records_KeepAside(name, text.get(), size, &aside))
            g_pDebugConsole->Output("Settings file '%s' written anew; the one passed over is kept as '%s'.\n", name,
                                    aside.c_str());
        Ini_Open(name);
        for (const StartSetting& setting : kSettings)
            Ini_WriteReal(setting.section, setting.key, Access_GlobalReal(setting.global));
        return;
    }
    Ini_Open(name);
}

RValue* Start_CallNamed(CInstance* self, CInstance* other, RValue* result, const char* name,
                        std::initializer_list<RValue*> args)
{
    RValue_Release(result);
    int id = -1;
    if (!Function_Find(name, &id)) return result;
    RValue* pointers[kMaxArguments];
    int count = 0;
    for (RValue* arg : args)
        if (count < kMaxArguments) pointers[count++] = arg;
    LinkNameEntry entry{};
    entry.id = id;
    return Game_CallFunction(self, other, result, &entry, count, pointers);
}
