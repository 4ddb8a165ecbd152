// The events of obj_gun, compiled: the gun rides on the ship, turns to the
// mouse unless it is fixed, and fires one fast bullet on a left press when it
// has reloaded, pushing the ship back.
#include "code/Function_Math.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Gun_Common.h"
#include "game/Ship_Common.h"

namespace {

double ShipPlace(int32_t variable)
{
    return Access_BuiltinOf(Obj::obj_ship, variable, 0);
}

} // namespace

void fsl_Object_obj_gun_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun_Create_0");
    if (Access_Equals(Access_Global(gv::zone), 0)) {
        frame.SetLine(1);
        if (Access_Equals(Access_Global(gv::gun_testing), 0)) Ship_Destroy(self, other, kSelf);
    } else {
        frame.SetLine(3);
        if (Access_Builtin(self, bv::os_type) != 0 || Access_Equals(Access_Global(gv::androidDebug), 1))
            Ship_Create(0, 0, Obj::obj_fire_gun);
        frame.SetLine(4);
        Access_SetReal(self, iv::mousex, Access_Builtin(self, bv::mouse_x));
        frame.SetLine(5);
        Access_SetReal(self, iv::mousey, Access_Builtin(self, bv::mouse_y));
    }
    frame.SetLine(7);
    Access_SetReal(self, iv::reload, 0);
}

void fsl_Object_obj_gun_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun_Step_1");
    // A fixed that holds no number never equals 0: such a gun keeps its angle.
    if (Access_Equals(Access_Var(self, iv::fixed), 0) && Access_Builtin(self, bv::os_type) == 0) {
        frame.SetLine(1);
        Access_SetBuiltin(self, bv::image_angle,
                          Math_PointDirection(float(Access_Builtin(self, bv::x)), float(Access_Builtin(self, bv::y)),
                                              float(Access_Builtin(self, bv::mouse_x)),
                                              float(Access_Builtin(self, bv::mouse_y))));
    }
    // Without a ship there is nothing to ride on: the gun stays where it is.
    frame.SetLine(2);
    if (Ship_Exists(self, other, Obj::obj_ship)) {
        Access_SetBuiltin(self, bv::x, ShipPlace(bv::phy_position_x));
        frame.SetLine(3);
        Access_SetBuiltin(self, bv::y, ShipPlace(bv::phy_position_y));
    }
    frame.SetLine(4);
    if (Access_Above(Access_Real(self, iv::reload), 0)) Access_SetReal(self, iv::reload, Access_Real(self, iv::reload) - 1);
}

void fsl_Object_obj_gun_Mouse_53(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun_Mouse_53");
    if (!Gun_Ready(self, other)) return;
    Gun_Shoot(self, other, 25, 0, 2);
    Gun_Recoil(self, other, Access_Builtin(self, bv::image_angle), 1, 7);
}

// Drawn where the ship is after the physics step, not at the gun's own place;
// with no ship there is no gun to see.
void fsl_Object_obj_gun_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun_Draw_0");
    if (!Ship_Exists(self, other, Obj::obj_ship)) return;
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)),
                   Game_RealToInt32(Access_Builtin(self, bv::image_index)), float(ShipPlace(bv::phy_position_x)),
                   float(ShipPlace(bv::phy_position_y)), 1, 1, float(Access_Builtin(self, bv::image_angle)),
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                   float(Access_Builtin(self, bv::image_alpha)));
}
