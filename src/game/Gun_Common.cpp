/*
 * Fires the guns: Gun_Ready decides whether a press counts and starts the reload, Gun_Shoot makes
 * the bullet, and Gun_Recoil slows the ships. The last two work through Game_With, which points
 * self and other at new instances for the length of the body, which is why both are taken by
 * reference.
 */
#include "game/Gun_Common.h"

#include "code/Function_Math.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "world/Instance_Class.h"

namespace {

// Steps from a shot until the gun may fire again.
constexpr double kReload = 45;

} // namespace

bool Gun_Ready(CInstance* self, CInstance* other)
{
    if (Access_Builtin(self, bv::os_type) != 0 || !Access_Equals(Access_Var(self, iv::reload), 0)) return false;
    // Tested before reload is set, so a press without a ship leaves the gun loaded.
    if (!Ship_Exists(self, other, Obj::obj_ship)) return false;
    Game_SetLine(1);
    Access_SetReal(self, iv::reload, kReload);
    return true;
}

void Gun_Shoot(CInstance*& self, CInstance*& other, double speed, double turn, int32_t firstLine)
{
    Game_SetLine(firstLine);
    CInstance* bullet = Ship_Create(Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), Obj::obj_bullet);
    // A bullet that could not be made is skipped: the with statement would
    // otherwise run its body on the gun itself.
    if (bullet == nullptr) return;
    Game_SetLine(firstLine + 1);
    Game_With(self, other, bullet->id, [&] {
        // Inside the body self is the bullet and other the gun that fired it.
        CInstance* gun = other;
        const float angle = float(Access_Builtin(gun, bv::image_angle));
        Game_SetLine(firstLine + 2);
        // Physics rotation runs clockwise and image_angle anticlockwise, hence the minus: turn 90
        // with the gun at 30 gives 60.
        Access_SetBuiltin(self, bv::phy_rotation, turn - angle);
        Game_SetLine(firstLine + 3);
        Access_SetBuiltin(self, bv::phy_speed_x,
                          Access_BuiltinOf(Obj::obj_ship, bv::phy_speed_x, 0) + Math_LengthdirX(float(speed), angle));
        Game_SetLine(firstLine + 4);
        Access_SetBuiltin(self, bv::phy_speed_y,
                          Access_BuiltinOf(Obj::obj_ship, bv::phy_speed_y, 0) + Math_LengthdirY(float(speed), angle));
    });
}

void Gun_Recoil(CInstance*& self, CInstance*& other, double angle, double strength, int32_t firstLine)
{
    Game_With(self, other, Obj::obj_ship, [&] {
        Game_SetLine(firstLine);
        // Subtracting pushes against the angle: strength 2 along angle 0 takes a horizontal speed
        // of 5 down to 3.
        Access_SetBuiltin(self, bv::phy_speed_x,
                          Access_Builtin(self, bv::phy_speed_x) - Math_LengthdirX(float(strength), float(angle)));
        Game_SetLine(firstLine + 1);
        Access_SetBuiltin(self, bv::phy_speed_y,
                          Access_Builtin(self, bv::phy_speed_y) - Math_LengthdirY(float(strength), float(angle)));
    });
}
