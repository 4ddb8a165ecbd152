// The events of obj_back_level_select, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (first level-select room and game modes).
void fsl_Object_obj_back_level_select_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first level-select room and game modes).
void fsl_Object_obj_back_level_select_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyPress 8: not written yet (first level-select room and game modes).
void fsl_Object_obj_back_level_select_KeyPress_8(CInstance* self, CInstance* other)
{
}

// KeyPress 27: not written yet (first level-select room and game modes).
void fsl_Object_obj_back_level_select_KeyPress_27(CInstance* self, CInstance* other)
{
}
