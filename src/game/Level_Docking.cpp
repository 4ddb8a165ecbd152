/*
 * Times how long the ship stays wholly inside a piece's box, draws that progress, and tests
 * whether a level's objectives are met. The state is kept in the instance variables count and
 * seconds, which Docking_Create must set before the other docking functions read them.
 * Docking_Count raises count or throws it back to 0, Docking_Done compares the two, and
 * Docking_Draw turns their quotient into a scale. Despite its name, seconds holds a number of
 * steps.
 */
#include "game/Level_Docking.h"

#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// Docking takes three seconds of steps.
constexpr double kDockSeconds = 3;
// rectangle_in_rectangle's answer for a first box wholly inside the second.
constexpr double kInside = 1;

double Count(CInstance* self)
{
    return Access_Real(self, iv::count);
}

double Seconds(CInstance* self)
{
    return Access_Real(self, iv::seconds);
}

bool Equal(RValue* a, RValue* b)
{
    return Access_Equals(a, Game_ToReal(b));
}

} // namespace

void Docking_Create(CInstance* self)
{
    // At a room speed of 60 this gives 180 steps.
    Access_SetReal(self, iv::seconds, Access_Builtin(self, bv::room_speed) * kDockSeconds);
    Game_SetLine(1);
    Access_SetReal(self, iv::scale, 0);
    Game_SetLine(2);
    Access_SetReal(self, iv::count, 0);
    Game_SetLine(3);
    Access_SetBuiltin(self, bv::image_speed, 0);
}

bool Docking_InEditor(CInstance* self)
{
    // Only a number other than 0 is on: outside the editor the game may never
    // have set it.
    RValue* editor = Access_Global(gv::editor);
    const uint32_t kind = RValue_Kind(editor);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    if (!number || Access_Equals(editor, 0)) return false;
    Access_SetBuiltin(self, bv::image_index, 0);
    return true;
}

void Docking_Count(CInstance* self, CInstance* other)
{
    // A full count is left alone: leaving the box no longer resets it, so Docking_Done keeps its
    // answer while nothing else changes the two values.
    if (!Game_RealLess(Count(self), Seconds(self))) return;
    bool inside = false;
    if (Ship_Exists(self, other, Obj::obj_ship)) {
        auto ship = [](int32_t variable) { return Access_BuiltinOf(Obj::obj_ship, variable, 0); };
        // A ship that only overlaps the box gets a different answer from kInside and counts as
        // outside.
        inside = Access_Call(self, other, bf::rectangle_in_rectangle,
                             {ship(bv::bbox_left), ship(bv::bbox_top), ship(bv::bbox_right), ship(bv::bbox_bottom),
                              Access_Builtin(self, bv::bbox_left), Access_Builtin(self, bv::bbox_top),
                              Access_Builtin(self, bv::bbox_right), Access_Builtin(self, bv::bbox_bottom)}) == kInside;
    }
    // A single step outside loses all progress: a count of 179 out of 180 goes back to 0.
    if (inside)
        Game_AddInPlace(Access_Var(self, iv::count), 1);
    else
        Access_SetReal(self, iv::count, 0);
}

bool Docking_Done(CInstance* self)
{
    // The count climbs by 1 from 0, so it meets a whole target such as 180 exactly. A target of 0
    // is met at once.
    return Equal(Access_Var(self, iv::count), Access_Var(self, iv::seconds));
}

void Docking_Draw(CInstance* self, bool open)
{
    Instance_DrawSelf(self);
    Game_SetLine(1);
    // A room without steps (speed 0) shows the overlay whole rather than
    // dividing by nothing.
    double scale = Game_RealGreater(Seconds(self), 0) ? Count(self) / Seconds(self) : 1;
    if (Game_RealGreater(scale, 1)) scale = 1;
    Access_SetReal(self, iv::scale, scale);
    Game_SetLine(3);
    // The overlay appears strictly between start and finish: a count of 0 and a full count both
    // end here, after scale has been stored.
    if (!open || !Game_RealGreater(Count(self), 0) || !Game_RealLess(Count(self), Seconds(self))) return;
    const float s = float(scale);
    // With 90 of 180 steps done the overlay has half the sprite's size on both axes.
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, float(Access_Builtin(self, bv::x)),
                   float(Access_Builtin(self, bv::y)), s, s, float(Access_Builtin(self, bv::image_angle)),
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)), float(Access_Builtin(self, bv::image_alpha)));
}

bool Level_ObjectivesComplete()
{
    // Each pair is compared for equality, so a kind of objective the level has none of, 0 against
    // 0, counts as met.
    return Equal(Access_Global(gv::targets_hit), Access_Global(gv::target_count)) &&
           Equal(Access_Global(gv::balls_collected), Access_Global(gv::ball_count)) &&
           Equal(Access_Global(gv::battery_count), Access_Global(gv::batteries_charged));
}
