// How the ship and wall code reaches the runtime, in the compiled game's form
// (game/Game_Code.h): variables by slot (gv::, iv::), builtin variables and
// builtins through the link record's name tables (bv::, bf::), array cells,
// the epsilon comparisons, and the objects and sprites it names.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Names.h"

class CInstance;

// Object indices that the game's code uses as constants.
namespace Obj {
constexpr int32_t obj_ship_crashed = 1, obj_ship = 2, obj_solid = 18, obj_player_block = 57,
                  obj_target = 71, obj_battery = 75, obj_gun = 78, obj_bullet = 80, obj_game_over = 84,
                  obj_win = 85, obj_control = 87, obj_star_loss = 152, obj_inside_field = 153,
                  obj_gravityField = 238;
} // namespace Obj

// Sprite and sound indices fixed by the game's code.
constexpr int32_t kSpriteTutControls = 0;
constexpr int32_t kSpriteBack = 50;
constexpr int32_t kSoundThrusterFire = 1;
constexpr int32_t kSoundThruster1 = 2;
constexpr int32_t kNoone = -4;
constexpr int32_t kSelf = -1;

// Assets that the game names but whose index the asset table chooses: the
// index of the name in the loaded game data, -1 when it has none.
int32_t Ship_ObjectIndex(const char* name);
int32_t Ship_SpriteIndex(const char* name);

// Variables of an instance (or of the global object) by slot.
RValue* Ship_Var(CInstance* self, int32_t slot);
RValue* Ship_Global(int32_t slot);
double Ship_Real(CInstance* self, int32_t slot);
void Ship_SetReal(CInstance* self, int32_t slot, double value);
double Ship_GlobalReal(int32_t slot);
void Ship_SetGlobalReal(int32_t slot, double value);

// a[row, column] and a[i] (row 0, column i) of an array variable: read
// (null after the runtime's array error, which is fatal) and written (the
// array grows to the index).
RValue* Ship_Cell(RValue* array, int32_t row, int32_t column);
double Ship_CellReal(RValue* array, int32_t row, int32_t column);
void Ship_SetCellReal(RValue* array, int32_t row, int32_t column, double value);
void Ship_SetCellString(RValue* array, int32_t row, int32_t column, const char* text);
RValue* Ship_Item(RValue* array, int32_t i);
double Ship_ItemReal(RValue* array, int32_t i);
void Ship_SetItemReal(RValue* array, int32_t i, double value);

// target = source; nothing when the source could not be read.
void Ship_Assign(RValue* target, const RValue* source);

// Comparisons of a value with a number within the math epsilon; a value of a
// kind that is no number never equals one.
bool Ship_Equals(const RValue* value, double number);
bool Ship_Above(double a, double b);
// Two strings with the same bytes; false when either is no string.
bool Ship_SameText(const RValue* a, const RValue* b);
bool Ship_Below(double a, double b);

// Builtin variables of an instance (bv::x, bv::phy_speed_x ...); `index` for
// the builtin arrays (alarm).
double Ship_Builtin(CInstance* self, int32_t variable);
void Ship_SetBuiltin(CInstance* self, int32_t variable, double value, int32_t index = ARRAY_INDEX_NONE);
void Ship_SetBuiltinValue(CInstance* self, int32_t variable, RValue* value);
// Of the first live instance of an object (object.variable); `fallback` when
// there is none.
double Ship_BuiltinOf(int32_t target, int32_t variable, double fallback);

// A builtin called by index (bf::...) with real arguments; the result as a
// real (0 for a result of another kind). With values as arguments: Game_Call.
double Ship_Call(CInstance* self, CInstance* other, int32_t builtin, std::initializer_list<double> args);
