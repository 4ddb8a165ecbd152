// The events of obj_tracorable_in, compiled: the held form rises towards the
// ship while it is in the beam, turns back into its free form when it leaves
// it, and is delivered once it lies wholly inside the ship.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Tractor_Common.h"

namespace {

// A held object rises this much faster than the ship.
constexpr double kRise = 1.5;
// rectangle_in_rectangle's answer for a first box wholly inside the second.
constexpr double kInside = 1;

} // namespace

void fsl_Object_obj_tracorable_in_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tracorable_in_Create_0");
}

void fsl_Object_obj_tracorable_in_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tracorable_in_Step_0");
    double speedY = 0;
    if (Tractor_InBeam(self, other)) {
        frame.SetLine(2);
        if (Tractor_ShipValue(self, other, bv::phy_speed_y, &speedY))
            Access_SetBuiltin(self, bv::phy_speed_y, speedY - kRise);
    } else {
        frame.SetLine(6);
        Tractor_ChangeForm(self, iv::out);
    }
    frame.SetLine(8);
    // Delivery: wholly inside the ship's box (also just after letting go).
    double box[4];
    const int32_t edges[] = {bv::bbox_left, bv::bbox_top, bv::bbox_right, bv::bbox_bottom};
    for (int32_t k = 0; k < 4; ++k)
        if (!Tractor_ShipValue(self, other, edges[k], &box[k])) return;
    if (Access_Call(self, other, bf::rectangle_in_rectangle,
                    {Access_Builtin(self, bv::bbox_left), Access_Builtin(self, bv::bbox_top),
                     Access_Builtin(self, bv::bbox_right), Access_Builtin(self, bv::bbox_bottom), box[0], box[1],
                     box[2], box[3]}) != kInside)
        return;
    frame.SetLine(10);
    Game_AddInPlace(Access_Global(gv::balls_collected), 1);
    frame.SetLine(11);
    Ship_Destroy(self, other, kSelf);
}

// Empty: the event makes the held form collide with obstacles.
void fsl_Object_obj_tracorable_in_Collision_20(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tracorable_in_Collision_20");
}

// Touching the beam takes the sideways motion away.
void fsl_Object_obj_tracorable_in_Collision_83(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tracorable_in_Collision_83");
    Access_SetBuiltin(self, bv::phy_speed_x, 0);
}
