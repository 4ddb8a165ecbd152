// The events of obj_gravity_down, compiled: lowers the testing levels'
// gravity by 0.9 while it is above 0, and shows the strength in g.
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_gravity_down_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gravity_down_Mouse_4");
    if (Game_RealGreater(Access_GlobalReal(gv::grav), 0)) Game_AddInPlace(Access_Global(gv::grav), -0.9);
}

void fsl_Object_obj_gravity_down_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gravity_down_Draw_0");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    Ship_FontSet(self, other, Fnt::font36, 1, 1, kColourWhite);
    frame.SetLine(2);
    GameTemp g;
    RValue_SetReal(&g, Access_GlobalReal(gv::grav) / 9);
    const std::string text = Access_String(self, other, &g) + "G";
    Menu_Text(self, other, Access_Builtin(self, bv::x) + 135, Access_Builtin(self, bv::y), text.c_str());
}
