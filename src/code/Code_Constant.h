// The named constants of the script language: the builtin ones (self, c_red,
// vk_left ...), the extension packages' and the game's option constants. The
// compiled code has the values built in; the table answers lookups by name at
// run time (asset_get_index, options.ini key names). The table owns copies of
// its names and values. Main thread only.
#pragma once

#include <cstdint>

struct RValue;

// Appends a constant; a name may occur more than once, and lookups find the
// last definition.
void Constant_Add(const char* name, const RValue* value);
void Constant_AddReal(const char* name, double value);

// The value of the last constant whose name equals the given one ignoring
// ASCII case, or null.
RValue* Constant_Lookup(const char* name);

// asset_get_index: the index of the first asset kind that knows the name (as
// a real), else the value of the last constant of exactly that name; false,
// with the real -1 in the result, when nothing has the name.
bool Constant_FindByName(const char* name, RValue* result);

// Not empty; a letter or underscore, then letters, digits and underscores.
bool Constant_IsValidName(const char* text);

// Defines a constant from two texts, each trimmed of ASCII blanks: the name
// must be valid (else a message box names it and the answer is false); the
// value is the number the text spells (decimal, or hex after 0x or $), and
// the real 0 for any other text.
bool Constant_DefineFromExtension(const char* nameText, const char* valueText);

// Game preparation: defines the kept option constants in order; the first
// invalid one stops it with false.
bool Code_Constant_Prepare();

// Process start and restart: an empty table, then every builtin constant in
// its order. The runtime-model and Steam flags are read when it runs.
void Constant_RegisterBuiltins();
// The operating-system, device, browser, achievement, asset and data-structure
// constants; the last step of Constant_RegisterBuiltins.
void Constant_RegisterOSConstants();

// Shutdown: every name and value freed, the count 0.
void Constant_Free();

// The number of entries, and entry i's name (null out of range); entries
// count every registration, repeated names included.
int32_t Constant_Count();
const char* Constant_GetName(int32_t index);

// The game's option constants, {name text, value text} in the order of the
// game data, kept by the options reader for Code_Constant_Prepare. Clearing
// them belongs to the options' defaults.
void Constant_ClearOptionConstants();
void Constant_KeepOptionConstant(const char* nameText, const char* valueText);

// What the constants need of modules that install themselves later. Each asset
// table's owner sets its finder (name -> index, -1 when none) when it exists;
// asset_get_index asks them in the order of the members, skipping null ones.
using ConstantAssetFind = int32_t (*)(const char* name);
struct ConstantServices {
    ConstantAssetFind spriteFind = nullptr;      // Sprite_Find
    ConstantAssetFind soundFind = nullptr;       // Sound_FindByName
    ConstantAssetFind objectFind = nullptr;      // Object_FindByName
    ConstantAssetFind audioFind = nullptr;       // Audio_FindByName
    ConstantAssetFind backgroundFind = nullptr;  // Background_Find
    ConstantAssetFind pathFind = nullptr;        // Path_Find
    ConstantAssetFind fontFind = nullptr;        // Font_Find
    ConstantAssetFind timeLineFind = nullptr;    // TimeLine_Find
    ConstantAssetFind scriptFind;                // Script_Find
    ConstantAssetFind roomFind = nullptr;        // Room_Find
    ConstantAssetFind shaderFind = nullptr;      // Shader_Find
    // The Steam (restricted-mode) flag of the running game: "-steam", the game
    // data's Steam bit, or a game started by another game. Null: clear.
    bool (*steamFlag)() = nullptr;
};
extern ConstantServices g_ConstantServices;
