// The events of obj_gamemode_sandbox, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (first level-select room and game modes).
void fsl_Object_obj_gamemode_sandbox_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (first level-select room and game modes).
void fsl_Object_obj_gamemode_sandbox_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first level-select room and game modes).
void fsl_Object_obj_gamemode_sandbox_Draw_0(CInstance* self, CInstance* other)
{
}
