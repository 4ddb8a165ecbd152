// The events of obj_game_over, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (win and game over).
void fsl_Object_obj_game_over_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 56: not written yet (win and game over).
void fsl_Object_obj_game_over_Mouse_56(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (win and game over).
void fsl_Object_obj_game_over_Draw_0(CInstance* self, CInstance* other)
{
}
