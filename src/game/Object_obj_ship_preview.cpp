// The events of obj_ship_preview, compiled: the ship the selected level is
// flown with (the sandbox choice in sandbox mode) on its plate.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_ship_preview_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void fsl_Object_obj_ship_preview_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_Step_0");
    if (!Menu_ModeIs("Sandbox")) {
        RValue* ship = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 1);
        if (ship != nullptr) Access_SetBuiltinValue(self, bv::image_index, ship);
        return;
    }
    frame.SetLine(1);
    Access_SetBuiltinValue(self, bv::image_index, Access_Global(gv::ship));
}

void fsl_Object_obj_ship_preview_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_Draw_73");
    Menu_Sprite(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, Access_Builtin(self, bv::x),
                Access_Builtin(self, bv::y), 1, 1, 0, kMenuWhite, 1);
    frame.SetLine(1);
    Menu_DrawSelf(self);
}
