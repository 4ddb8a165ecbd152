// What the game start and the level controller share: the player's settings
// (their entries in the options file, their defaults and the check that the
// file is one this game wrote), and builtins the game code reaches by name
// because they are not in the link record's table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class CInstance;
struct RValue;

// One setting: the global it fills, its entry in the options file, what a
// missing entry reads as, and the values this game writes (lo to hi).
struct StartSetting {
    int32_t global;
    const char* section;
    const char* key;
    double fallback;
    double lo, hi;
};

// The fifteen settings in the order they are read.
const StartSetting* Start_Settings(int32_t* count);

// Whether the text of an options file can be read as this game's settings:
// nothing but text, every line a section, a key or a comment, the last line
// ended (a file cut short ends inside one) and every setting a number in its
// range (another version wrote other values). False with the reason when not.
bool Start_SettingsTextReadable(const char* text, size_t size, std::string* why);

// The fifteen settings into their globals from the options file named by
// global.options_file: read from the file when there is none or it is
// readable; otherwise every one takes its default, the reason goes to the
// debug console in one line, and the file is left as it is (it is written
// again only when the player changes a setting).
void Start_ReadSettings();

// ini_open of the options file for a settings change. When the start passed
// the file over, it is first kept beside as "<name>.damaged" and the new file
// begins with every setting's value in force: the values this game does not
// write would otherwise stay in it and have the next start pass over the
// change as well.
void Start_OpenSettings(const char* name);

// A builtin called by its registered name with values as arguments; the
// result (released first) is left undefined when nothing has the name.
RValue* Start_CallNamed(CInstance* self, CInstance* other, RValue* result, const char* name,
                        std::initializer_list<RValue*> args = {});
