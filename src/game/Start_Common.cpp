#include "game/Start_Common.h"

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

// The switches write their two values, the control schemes their types
// and throttles; nothing in this game writes the volumes, which scale sounds
// from silent to full.
constexpr SaveValues kSwitch{0, 1, 1}, kVolume{0, 1, 0};

const StartSetting kSettings[] = {
    {gv::music_play, "music", "play", 1, kSwitch},
    {gv::master_volume, "master", "volume", 1, kVolume},
    {gv::music_volume, "music", "volume", 0.7, kVolume},
    {gv::sound_effect_volume, "sound", "volume", 1, kVolume},
    {gv::vibration_collision, "vibration", "collision", 1, kSwitch},
    {gv::assist_mode, "assist_mode", "toggle", 0, kSwitch},
    {gv::controls_custom, "controls", "custom", 0, kSwitch},
    {gv::controls_type, "controls", "type", 0, {0, 2, 1}},
    {gv::controls_throttle, "controls", "throttle", 0, kSwitch},
    {gv::controls_vibration, "controls", "vibration", 1, kSwitch},
    {gv::controls_vector, "controls", "vector", 0, {0, 180, 180}},
    {gv::control_mirror, "controls", "mirror", 0, kSwitch},
    {gv::alternate_key, "controls", "alternate_key", 0, kSwitch},
    {gv::zoom_toggle, "camera", "zoom", 0, kSwitch},
    {gv::pan_toggle, "camera", "pan", 0, kSwitch},
};

const StartSetting* SettingOf(std::string_view section, std::string_view key)
{
    for (const StartSetting& setting : kSettings)
        if (section == setting.section && key == setting.key) return &setting;
    return nullptr;
}

// A setting's value is good when it is a number the game writes there. Keys
// that are no setting are not this game's to judge.
bool SettingValueIsGood(std::string_view section, std::string_view key, std::string_view value)
{
    const StartSetting* setting = SettingOf(section, key);
    return setting == nullptr || Records_ValueIsOneOf(value, setting->values);
}

} // namespace

const StartSetting* Start_Settings(int32_t* count)
{
    *count = int32_t(std::size(kSettings));
    return kSettings;
}

SaveLines Start_SettingsKept(std::string_view text)
{
    return Records_KeepGoodLines(text, SettingValueIsGood);
}

void Start_ReadSettings()
{
    const char* name = Game_ToText(Access_Global(gv::options_file));
    Records_KeepGoodEntries("Settings", name, SettingValueIsGood);
    Ini_Open(name);
    for (const StartSetting& setting : kSettings) {
        // A value the game never writes still reads as the default where
        // the file could not be mended (outside the save area, or not
        // writable).
        const double value = Ini_ReadReal(setting.section, setting.key, setting.fallback);
        Access_SetGlobalReal(setting.global, setting.values.Allow(value) ? value : setting.fallback);
    }
    Ini_Close();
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
