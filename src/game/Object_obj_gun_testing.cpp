// The events of obj_gun_testing, compiled: the "Enable Gun" switch of the
// testing room, off whenever the room is entered; the selected overlay covers
// it while the guns are off.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_gun_testing_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gun_testing_Create_0");
    Access_SetGlobalReal(gv::gun_testing, 0);
}

void fsl_Object_obj_gun_testing_Mouse_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gun_testing_Mouse_4");
    // Any value other than 0 or 1 is left alone.
    const int32_t on = Game_ToInt32(Access_Global(gv::gun_testing));
    if (on == 1)
        Access_SetGlobalReal(gv::gun_testing, 0);
    else if (on == 0)
        Access_SetGlobalReal(gv::gun_testing, 1);
}

void fsl_Object_obj_gun_testing_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun_testing_Draw_0");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    Ship_FontSet(self, other, Fnt::font24, 1, 1, kColourWhite);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    Menu_Text(self, other, x, y, "Enable Gun");
    frame.SetLine(3);
    if (Access_Equals(Access_Global(gv::gun_testing), 0))
        Menu_Sprite(Spr::spr_button_small_selected, 0, x, y, 1, 1, 0, kColourWhite, 1);
}
