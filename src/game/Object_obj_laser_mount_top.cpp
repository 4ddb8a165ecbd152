// The events of obj_laser_mount_top, compiled: the fixed laser mount. It
// takes a channel of the laser control at creation and refreshes its beam
// only on its channel's steps while in view; a live beam that meets a ship
// crashes it.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"
#include "game/Piece_Common.h"
#include "game/Ship_Common.h"

namespace {

// One of the beam probes (checkEndPoint, checkLine, findCollisionPoint)
// from the source along the angle.
double Probe(CInstance* self, CInstance* other, CompiledScriptFn script, double length)
{
    GameTemp x0, y0, dir, len, result;
    RValue_Assign(&x0, Access_Var(self, iv::sourceX));
    RValue_Assign(&y0, Access_Var(self, iv::sourceY));
    RValue_Assign(&dir, Access_Var(self, iv::angle));
    RValue_SetReal(&len, length);
    Game_CallScript(script, self, other, &result, {&x0, &y0, &dir, &len});
    return Game_ToReal(&result);
}

// laserControl.channel as a value: undefined when there is no control.
void ControlChannel(CInstance* self, RValue* channel)
{
    RValue_Release(channel);
    RValue_SetUndefined(channel);
    Variable_GetSlotFromTarget(Game_RealToInt32(Access_Real(self, iv::laserControl)), iv::channel,
                               ARRAY_INDEX_NONE, channel);
}

} // namespace

void fsl_Object_obj_laser_mount_top_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_top_Create_0");
    Event_PerformInherited(self, other);
    frame.SetLine(1);
    Access_SetReal(self, iv::laserControl, Obj::obj_laser_control);
    frame.SetLine(2);
    GameTemp channel;
    Variable_GetSlotFromTarget(Obj::obj_laser_control, iv::channel, ARRAY_INDEX_NONE, &channel);
    RValue_Assign(Access_Var(self, iv::channel), &channel);
    frame.SetLine(3);
    double next = 0;
    if (Piece_NextChannel(&channel, &next)) {
        RValue value;
        RValue_SetReal(&value, next);
        Variable_SetSlotOnTarget(Obj::obj_laser_control, iv::channel, ARRAY_INDEX_NONE, &value);
    }
    frame.SetLine(4);
    Access_SetReal(self, iv::endPointOld, 0);
}

void fsl_Object_obj_laser_mount_top_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_top_Other_4");
    Laser_RoomStart(self, other, false);
}

void fsl_Object_obj_laser_mount_top_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_top_Step_0");
    const bool inView = Laser_InView(self, other);

    // The beam's length, refreshed on this mount's channel only, and searched
    // again only when what ends the beam changed or something entered it.
    frame.SetLine(5);
    RValue_Assign(Access_Var(self, iv::inView), Access_Var(self, iv::view));
    RValue_Assign(Access_Var(self, iv::length), Access_Var(self, iv::draw_dist));
    RValue_Assign(Access_Var(self, iv::maxLength), Access_Var(self, iv::max_dist));
    frame.SetLine(8);
    GameTemp channel;
    ControlChannel(self, &channel);
    if (inView && Game_Equal(&channel, Access_Var(self, iv::channel))) {
        frame.SetLine(9);
        const double angleLength = Access_Real(self, iv::length);
        Access_SetReal(self, iv::endPointCurrent, Probe(self, other, fsl_Script_checkEndPoint, angleLength + 1));
        frame.SetLine(10);
        Access_SetReal(self, iv::endPointDifference,
                       Access_Real(self, iv::endPointOld) - Access_Real(self, iv::endPointCurrent));
        frame.SetLine(11);
        if (Access_Equals(Access_Var(self, iv::endPointCurrent), 0))
            RValue_Assign(Access_Var(self, iv::length), Access_Var(self, iv::maxLength));
        frame.SetLine(12);
        Access_SetReal(self, iv::betweenPoint,
                       Probe(self, other, fsl_Script_checkLine, Access_Real(self, iv::length) - 1));
        frame.SetLine(13);
        if (!(Access_Equals(Access_Var(self, iv::endPointDifference), 0) &&
              Access_Equals(Access_Var(self, iv::betweenPoint), 0)))
            Access_SetReal(self, iv::length,
                           Probe(self, other, fsl_Script_findCollisionPoint, Access_Real(self, iv::length)));
        frame.SetLine(14);
        RValue_Assign(Access_Var(self, iv::endPointOld), Access_Var(self, iv::endPointCurrent));
    }
    frame.SetLine(16);
    RValue_Assign(Access_Var(self, iv::draw_dist), Access_Var(self, iv::length));

    // A live beam that meets a ship crashes every ship, once while the crash
    // marker waits; the beam stays on. The hit line reaches 5 pixels past the
    // beam's end, so a ship that blocks the beam is hit too.
    frame.SetLine(17);
    if (inView && (Access_Equals(Access_Var(self, iv::ship), 1) || Access_Equals(Access_Var(self, iv::fire), 1))) {
        frame.SetLine(18);
        if (Laser_ShipOnBeam(self, other, Access_Real(self, iv::draw_dist) + 5) &&
            Access_Equals(Access_Var(self, iv::fire), 1)) {
            frame.SetLine(24);
            if (!Ship_Exists(self, other, Obj::obj_ship_crashed)) {
                Game_With(self, other, Obj::obj_ship, [&] {
                    frame.SetLine(25);
                    Ship_Create(0, 0, Obj::obj_ship_crashed);
                    frame.SetLine(26);
                    Ship_RunScript(self, other, fsl_Script_lose_star);
                    frame.SetLine(27);
                    Access_SetBuiltin(self, bv::phy_fixed_rotation, 0);
                });
            }
        }
    }

    frame.SetLine(30);
    Laser_Cycle(self);
    // The sparks two pixels short of the beam's end.
    frame.SetLine(40);
    const double angle = Access_Real(self, iv::angle), reach = Access_Real(self, iv::draw_dist) - 2;
    Laser_Sparks(self, other, Access_Real(self, iv::ox) + Laser_DirX(reach, angle),
                 Access_Real(self, iv::oy) + Laser_DirY(reach, angle));
}

void fsl_Object_obj_laser_mount_top_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_laser_mount_top_Draw_0");
    const double angle = Access_Real(self, iv::angle), length = Access_Real(self, iv::draw_dist);
    const double x1 = Access_Real(self, iv::sourceX), y1 = Access_Real(self, iv::sourceY);
    Access_SetReal(self, iv::x1, x1);
    Access_SetReal(self, iv::y1, y1);
    Access_SetReal(self, iv::x2, x1 + Laser_DirX(length, angle));
    Access_SetReal(self, iv::y2, y1 + Laser_DirY(length, angle));
    Laser_Draw(self, other, x1, y1, Access_Real(self, iv::x2), Access_Real(self, iv::y2));
}
