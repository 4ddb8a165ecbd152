/*
 * Holds small helpers for level pieces, each working on the instance passed in and on a few
 * globals. A block's axis is kept as a one-letter string that is written at creation and tested
 * later, and the craft buttons share the global ship in the same way. Several helpers also set the
 * script line as they go, so their statements follow a fixed order.
 */
#include "game/Piece_Common.h"

#include <cmath>
#include <cstring>

#include "code/Function_Math.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

} // namespace

void Piece_BlockCreate(CInstance* self, char axis, double startSpeed)
{
    Access_SetBuiltin(self, axis == 'x' ? bv::phy_speed_x : bv::phy_speed_y, startSpeed);
    Game_SetLine(1);
    const char text[2] = {axis, '\0'};
    RValue_SetString(Access_Var(self, iv::move), text);
}

bool Piece_MovesOn(CInstance* self, char axis)
{
    const char* text = RValue_GetStringPtr(Access_Var(self, iv::move));
    return text != nullptr && text[0] == axis && text[1] == '\0';
}

// The alpha grows as the object comes closer: with a range of 200, a distance of 50 gives 1 - 50 /
// 200 = 0.75. At exactly the range the else branch applies and gives 0. The line numbers are
// counted from firstLine, so callers can use this anywhere in their event.
void Piece_FadeNear(CInstance* self, CInstance* other, int32_t object, double range, int32_t firstLine)
{
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    // The nearest instance and its distance, looked up again for the alpha
    // as the game does; both lookups give the same answer.
    auto distance = [&] {
        const double nearest = Access_Call(self, other, bf::instance_nearest, {x, y, double(object)});
        return Access_Call(self, other, bf::distance_to_object, {nearest});
    };
    Game_SetLine(firstLine);
    if (Access_Below(distance(), range)) {
        Game_SetLine(firstLine + 1);
        Access_SetBuiltin(self, bv::image_alpha, 1 - distance() / range);
    } else {
        Game_SetLine(firstLine + 3);
        Access_SetBuiltin(self, bv::image_alpha, 0);
    }
}

// Each axis draws one negative and one positive speed and picks between them, so with lo 1 and hi
// 3 the result lies in -3 to -1 or 1 to 3 and never near 0. Changing the order of the draws would
// change what a given random seed produces.
void Piece_Launch(CInstance* self, double lo, double hi)
{
    int32_t line = 0;
    for (int32_t speed : {bv::phy_speed_y, bv::phy_speed_x}) {
        Game_SetLine(line++);
        RValue a, b, picked;
        RValue_SetReal(&a, Math_RandomRange(-hi, -lo));
        RValue_SetReal(&b, Math_RandomRange(lo, hi));
        RValue_SetUndefined(&picked);
        RValue* choices[] = {&a, &b};
        Math_ChooseFromArgs(picked, 2, choices);
        Access_SetBuiltin(self, speed, Game_ToReal(&picked));
        RValue_Release(&picked);
    }
    // Scaling is a second pass over the speeds already set: a speed of 2 at a game_speed of 0.5
    // becomes 1.
    for (int32_t speed : {bv::phy_speed_y, bv::phy_speed_x}) {
        Game_SetLine(line++);
        Access_SetBuiltin(self, speed, Access_Builtin(self, speed) * Access_GlobalReal(gv::game_speed));
    }
}

// Only numeric kinds are converted; anything else is turned down first. The channel itself is not
// changed: the caller gets the new value in next, which stays unwritten when the result is false.
bool Piece_NextChannel(RValue* channel, double* next)
{
    const uint32_t kind = RValue_Kind(channel);
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return false;
    switch (Game_RealToInt32(Game_ToReal(channel))) {
    case 0: *next = 1; return true;
    case 1: *next = 2; return true;
    case 2: *next = 0; return true;
    default: return false;
    }
}

void Piece_CraftPick(const char* letter)
{
    RValue_SetString(Access_Global(gv::ship), letter);
}

// The highlight is drawn after the button so that it lies on top. It uses plain white and the
// current draw alpha, not the instance's own blend and alpha.
void Piece_CraftDraw(CInstance* self, const char* letter)
{
    Instance_DrawSelf(self);
    Game_SetLine(1);
    const char* chosen = RValue_GetStringPtr(Access_Global(gv::ship));
    if (chosen != nullptr && std::strcmp(chosen, letter) == 0)
        Sprite_DrawExt(Spr::spr_button_ship_selected, 0, float(Access_Builtin(self, bv::x)),
                       float(Access_Builtin(self, bv::y)), 1, 1, 0, kWhite, Draw_GetAlpha());
}

// The edges count as touching: for a view from 100 to 900, a box whose left side is at 900 still
// passes. Both axes must overlap.
bool Piece_TouchesView(CInstance* self)
{
    const double left = Access_Builtin(self, bv::view_xview), top = Access_Builtin(self, bv::view_yview);
    const double right = left + Access_Builtin(self, bv::view_wview);
    const double bottom = top + Access_Builtin(self, bv::view_hview);
    return Access_Builtin(self, bv::bbox_right) >= left && Access_Builtin(self, bv::bbox_left) <= right &&
           Access_Builtin(self, bv::bbox_bottom) >= top && Access_Builtin(self, bv::bbox_top) <= bottom;
}
