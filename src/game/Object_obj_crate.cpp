// The events of obj_crate, compiled: a loose block that belongs to the
// solids; its room start does nothing and it draws itself.
#include "draw/Graphics_Builtins.h"
#include "game/Game_Code.h"

void fsl_Object_obj_crate_Other_4(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_crate_Other_4");
}

void fsl_Object_obj_crate_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_crate_Draw_0");
    Instance_DrawSelf(self);
}
