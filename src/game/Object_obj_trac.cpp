// The events of obj_trac, compiled: the tractor device drawn over the ship;
// a press projects the beam when there is none.
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Tractor_Common.h"

// A press creates the beam at the device's own x and y, while drawing puts the device's sprite at
// the ship's physics position, so the two places are read from different instances.
void fsl_Object_obj_trac_Mouse_53(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_trac_Mouse_53");
    if (Ship_Exists(self, other, Obj::obj_beam)) return;
    Ship_Create(Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), Obj::obj_beam);
}

void fsl_Object_obj_trac_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_trac_Draw_0");
    double x = 0, y = 0;
    // Both coordinates must be read from the ship; if either read fails, nothing is drawn, rather
    // than a sprite at the starting 0, 0.
    if (!Tractor_ShipValue(self, other, bv::phy_position_x, &x) ||
        !Tractor_ShipValue(self, other, bv::phy_position_y, &y))
        return;
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)),
                   Game_RealToInt32(Access_Builtin(self, bv::image_index)), float(x), float(y), 1, 1,
                   float(Access_Builtin(self, bv::image_angle)),
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)),
                   float(Access_Builtin(self, bv::image_alpha)));
}
