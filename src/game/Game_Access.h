// The game code's access layer: how the compiled ship, wall, clipping and
// thruster code reaches the runtime in the compiled game's form
// (game/Game_Code.h): variables by slot (gv::, iv::), builtin variables and
// builtins through the link record's name tables (bv::, bf::), array cells and
// the epsilon comparisons. The assets it names are the asset table's slots
// (game/Game_Assets.h, made from gamedata/assets.json): Obj::obj_control,
// Spr::spr_ship1, Snd::snd_thruster1, Rm::rm_level_editor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Assets.h"
#include "game/Game_Names.h"

class CInstance;

// The instance targets of with blocks and instance tests.
constexpr int32_t kNoone = -4;
constexpr int32_t kSelf = -1;

// The colour white (c_white) as the game's code gives colours.
constexpr uint32_t kColourWhite = 16777215;

// Variables of an instance (or of the global object) by slot.
RValue* Access_Var(CInstance* self, int32_t slot);
RValue* Access_Global(int32_t slot);
double Access_Real(CInstance* self, int32_t slot);
void Access_SetReal(CInstance* self, int32_t slot, double value);
double Access_GlobalReal(int32_t slot);
void Access_SetGlobalReal(int32_t slot, double value);

// a[row, column] and a[i] (row 0, column i) of an array variable: read
// (null after the runtime's array error, which is fatal) and written (the
// array grows to the index).
RValue* Access_Cell(RValue* array, int32_t row, int32_t column);
double Access_CellReal(RValue* array, int32_t row, int32_t column);
void Access_SetCellReal(RValue* array, int32_t row, int32_t column, double value);
void Access_SetCellString(RValue* array, int32_t row, int32_t column, const char* text);
RValue* Access_Item(RValue* array, int32_t i);
double Access_ItemReal(RValue* array, int32_t i);
void Access_SetItemReal(RValue* array, int32_t i, double value);

// target = source; nothing when the source could not be read.
void Access_Assign(RValue* target, const RValue* source);

// Comparisons of a value with a number within the math epsilon; a value of a
// kind that is no number never equals one.
bool Access_Equals(const RValue* value, double number);
bool Access_Above(double a, double b);
// Two strings with the same bytes; false when either is no string.
bool Access_SameText(const RValue* a, const RValue* b);
bool Access_Below(double a, double b);

// Builtin variables of an instance (bv::x, bv::phy_speed_x ...); `index` for
// the builtin arrays (alarm).
double Access_Builtin(CInstance* self, int32_t variable);
void Access_SetBuiltin(CInstance* self, int32_t variable, double value, int32_t index = ARRAY_INDEX_NONE);
void Access_SetBuiltinValue(CInstance* self, int32_t variable, RValue* value);
// Of the first live instance of an object (object.variable); `fallback` when
// there is none.
double Access_BuiltinOf(int32_t target, int32_t variable, double fallback);
// The same for a variable by slot.
double Access_RealOf(int32_t target, int32_t slot, double fallback);

// A builtin called by index (bf::...) with real arguments; the result as a
// real (0 for a result of another kind). With values as arguments: Game_Call.
double Access_Call(CInstance* self, CInstance* other, int32_t builtin, std::initializer_list<double> args);
// string(value) through the builtin, as the game's ini sections and keys are made.
std::string Access_String(CInstance* self, CInstance* other, RValue* value);
