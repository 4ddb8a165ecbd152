// The events of obj_unpause, compiled.
#include "game/Game_Code.h"

// Draw 0: not written yet (level controller and pause room).
void fsl_Object_obj_unpause_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyRelease 32: not written yet (level controller and pause room).
void fsl_Object_obj_unpause_KeyRelease_32(CInstance* self, CInstance* other)
{
}
