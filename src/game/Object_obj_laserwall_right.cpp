// The events of obj_laserwall_right, compiled.
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "game/Game_Code.h"

void fsl_Object_obj_laserwall_right_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_laserwall_right_Draw_0");
    Instance_DrawSelf(self);
}
