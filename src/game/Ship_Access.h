// How the ship and wall code reaches the runtime: the variable slots of the
// compiled game, builtin variables and builtin functions by name, and the
// assets it names. Slot numbers are fixed by the game's one slot space
// (globals first, then instance variables); builtins are looked up in the
// registry, whose positions do not change once the categories are registered.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/RValue.h"

class CInstance;

// Variable slots (globals 0 to 92, instance variables from 93; the names that
// an instance shares with a global use the global's slot).
namespace Slot {
// Globals.
constexpr int32_t alternate_key = 0, androidDebug = 1, batteries_charged = 6, checkpointX = 15,
                  checkpointY = 16, die = 24, fric = 29, game_speed = 31, grav = 33, grav_dir = 34,
                  gun = 35, hits = 39, ironman_level = 40, ironman_stars = 41, keymap = 43, level = 45,
                  levelData = 48, master_volume = 49, online = 56, sandbox_ship_file = 62, ship = 64,
                  slow = 66, sound_effect_volume = 68, targets_hit = 71, temp = 72, thrust = 73,
                  zone = 88;
// Instance variables.
constexpr int32_t angle = 97, angle2 = 98, charge = 109, col_dir = 112, collision_count = 116,
                  collision_counter = 117, dir = 130, drawx = 137, drawy = 138, extrax = 150,
                  extray = 151, field = 152, fixed_rot = 157, force = 158, gapx = 160, gapy = 161,
                  gravityScale = 166, i = 173, instance = 180, j = 183, key = 185, keyX = 186,
                  keyY = 187, letter = 194, mag = 202, objectivesComplete = 230, objectiveState = 231,
                  old_speed_x = 236, old_speed_y = 237, on = 240, rot = 270, rot2 = 271, s_fire = 276,
                  s_thruster = 277, stars = 297, surfx = 304, surfy = 305, thrusterCount = 315,
                  thrusters_sprite = 316, thrustProp = 317, tid = 318, vector = 333, x_force = 340,
                  x_pos = 341, xcomp = 346, y_force = 348, y_pos = 349, ycomp = 354;
} // namespace Slot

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

// Builtin variables of an instance by name (x, phy_speed_x, room_height ...).
double Ship_Builtin(CInstance* self, const char* name);
void Ship_SetBuiltin(CInstance* self, const char* name, double value);
// Of the first live instance of an object (object.variable); `fallback` when
// there is none.
double Ship_BuiltinOf(int32_t target, const char* name, double fallback);

// A builtin function called by name with real arguments, as the compiled
// code calls it by index; the result as a real (0 for a result of another kind).
double Ship_Call(CInstance* self, CInstance* other, const char* name, std::initializer_list<double> args);
// The same with the arguments as values; the result is left in `result`.
void Ship_CallValues(CInstance* self, CInstance* other, const char* name, RValue& result,
                     std::initializer_list<RValue*> args);

// A colour number as the unsigned field it is drawn with: through a 64-bit
// integer, so that a negative or oversized real converts to its low 32 bits.
uint32_t Ship_ColourOf(double real);
