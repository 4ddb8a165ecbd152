// What the game start and the level controller share: the player's settings
// (their entries in the options file, their defaults and the values this
// game writes), and builtins the game code reaches by name
// because they are not in the link record's table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "game/Menu_Records.h"

class CInstance;
struct RValue;

// One setting: the global it fills, its entry in the options file, what a
// missing entry reads as, and the values this game writes.
struct StartSetting {
    int32_t global;
    const char* section;
    const char* key;
    double fallback;
    SaveValues values;
};

// The fifteen settings in the order they are read.
const StartSetting* Start_Settings(int32_t* count);

// The options file's text with the lines this game does not write dropped:
// besides what every save file drops (see Records_KeepGoodLines), a setting
// that is not one of its values (a switch between its two, a volume past 1).
SaveLines Start_SettingsKept(std::string_view text);

// The fifteen settings into their globals from the options file named by
// global.options_file: a damaged file first keeps its good lines only (the
// original beside it, one line on the debug console), then every setting is
// read, a missing or bad one as its default.
void Start_ReadSettings();

// A builtin called by its registered name with values as arguments; the
// result (released first) is left undefined when nothing has the name.
RValue* Start_CallNamed(CInstance* self, CInstance* other, RValue* result, const char* name,
                        std::initializer_list<RValue*> args = {});
