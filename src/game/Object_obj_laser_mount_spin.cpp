// The events of obj_laser_mount_spin, compiled: the spinning laser mount. It
// turns its beam a little every step and checks the beam's length every third
// step in view; a live beam that meets a ship costs it a star, and the beam
// goes dark, with a short afterglow, until the ship has left its line.
#include <cmath>

#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kAfterglow = 7;

double SolidOnLine(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    return Access_Call(self, other, bf::collision_line, {x1, y1, x2, y2, double(Obj::obj_solid), 1, 1});
}

// The beam's length found again: the whole longest beam when nothing meets
// it, else a bisection of its vector to the first solid.
void FindLength(CInstance* self, CInstance* other, double sx, double sy)
{
    Game_SetLine(12);
    Access_SetReal(self, iv::draw_dist, 0);
    Access_SetReal(self, iv::col_dist, 0);
    const double angle = Access_Real(self, iv::angle), maxDist = Access_Real(self, iv::max_dist);
    double stepX = Laser_DirX(maxDist, angle), stepY = Laser_DirY(maxDist, angle);
    double px = sx + stepX, py = sy + stepY;
    Game_SetLine(15);
    if (Game_RealToInt32(SolidOnLine(self, other, sx, sy, px, py)) == kNoone) {
        Access_SetReal(self, iv::draw_dist, maxDist);
    } else {
        Game_SetLine(17);
        while (std::fabs(stepX) >= 1 || std::fabs(stepY) >= 1) {
            stepX /= 2;
            stepY /= 2;
            const double sign = Game_RealToInt32(SolidOnLine(self, other, sx, sy, px, py)) == kNoone ? 1 : -1;
            px += sign * stepX;
            py += sign * stepY;
        }
        Game_SetLine(22);
        Access_SetReal(self, iv::draw_dist, Access_Call(self, other, bf::point_distance, {sx, sy, px, py}));
        RValue_Assign(Access_Var(self, iv::col_dist), Access_Var(self, iv::draw_dist));
    }
    Access_SetReal(self, iv::sx, stepX);
    Access_SetReal(self, iv::sy, stepY);
    Access_SetReal(self, iv::dx, px);
    Access_SetReal(self, iv::dy, py);
}

} // namespace

void fsl_Object_obj_laser_mount_spin_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_spin_Other_4");
    Laser_RoomStart(self, other, true);
}

void fsl_Object_obj_laser_mount_spin_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_spin_Step_0");
    const bool inView = Laser_InView(self, other);
    const double sx = Access_Builtin(self, bv::x) + Access_Real(self, iv::ox);
    const double sy = Access_Builtin(self, bv::y) + Access_Real(self, iv::oy);

    // Every third step in view: what the beam meets now, and its length found
    // again when that changed (always at the first check).
    frame.SetLine(5);
    if (inView) {
        Game_AddInPlace(Access_Var(self, iv::delay), -1);
        frame.SetLine(6);
        if (Access_Equals(Access_Var(self, iv::delay), 0)) {
            const double angle = Access_Real(self, iv::angle), length = Access_Real(self, iv::draw_dist);
            frame.SetLine(7);
            Access_SetReal(self, iv::dx, Laser_DirX(length, angle));
            Access_SetReal(self, iv::dy, Laser_DirY(length, angle));
            frame.SetLine(9);
            Access_SetReal(self, iv::cstate,
                           SolidOnLine(self, other, sx, sy, sx + Access_Real(self, iv::dx), sy + Access_Real(self, iv::dy)));
            frame.SetLine(10);
            if (!Game_Equal(Access_Var(self, iv::cstate), Access_Var(self, iv::ostate))) FindLength(self, other, sx, sy);
            frame.SetLine(24);
            RValue_Assign(Access_Var(self, iv::ostate), Access_Var(self, iv::cstate));
            frame.SetLine(25);
            Access_SetReal(self, iv::delay, 3);
        }
    }

    // A live beam on a ship costs each ship a star; the beam goes dark and is
    // held until the ship has left its line.
    frame.SetLine(27);
    if (inView && (Access_Equals(Access_Var(self, iv::ship), 1) || Access_Equals(Access_Var(self, iv::fire), 1))) {
        frame.SetLine(28);
        if (Laser_ShipOnBeam(self, other, Access_Real(self, iv::col_dist)) &&
            Access_Equals(Access_Var(self, iv::fire), 1)) {
            frame.SetLine(33);
            Game_With(self, other, Obj::obj_ship, [&] {
                frame.SetLine(34);
                Ship_RunScript(self, other, fsl_Script_lose_star);
            });
            frame.SetLine(35);
            Access_SetReal(self, iv::ship, 1);
            frame.SetLine(36);
            Access_SetReal(self, iv::display, kAfterglow);
            frame.SetLine(37);
            Access_SetReal(self, iv::fire, 0);
        }
    }

    frame.SetLine(40);
    Laser_Cycle(self);
    // The sparks at the beam's length along the angle from the mount's place.
    frame.SetLine(50);
    const double angle = Access_Real(self, iv::angle), length = Access_Real(self, iv::draw_dist);
    Laser_Sparks(self, other, Laser_DirX(length, angle), Laser_DirY(length, angle));

    // The turn; a rotate_speed of 0 (reported at room start) turns nothing.
    frame.SetLine(56);
    const double stepsPerTurn = Access_Real(self, iv::rotate_speed);
    if (!Access_Equals(Access_Var(self, iv::rotate_speed), 0))
        Access_SetReal(self, iv::angle, Access_Real(self, iv::angle) + 360 / stepsPerTurn);
}

void fsl_Object_obj_laser_mount_spin_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_spin_Draw_0");
    const double angle = Access_Real(self, iv::angle), length = Access_Real(self, iv::draw_dist);
    const double sx = Access_Builtin(self, bv::x) + Access_Real(self, iv::ox);
    const double sy = Access_Builtin(self, bv::y) + Access_Real(self, iv::oy);
    // The game keeps the beam's ends as (x1, x2) and (y1, y2).
    Access_SetReal(self, iv::x1, sx);
    Access_SetReal(self, iv::x2, sy);
    Access_SetReal(self, iv::y1, sx + Laser_DirX(length, angle));
    Access_SetReal(self, iv::y2, sy + Laser_DirY(length, angle));
    Laser_Draw(self, other, sx, sy, Access_Real(self, iv::y1), Access_Real(self, iv::y2));
}
