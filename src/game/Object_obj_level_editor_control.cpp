// The events of obj_level_editor_control, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 50: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Mouse_50(CInstance* self, CInstance* other)
{
}

// Mouse 53: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Mouse_53(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyPress 27: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_KeyPress_27(CInstance* self, CInstance* other)
{
}

// KeyPress 77: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_KeyPress_77(CInstance* self, CInstance* other)
{
}

// KeyPress 78: not written yet (level editor controller).
void fsl_Object_obj_level_editor_control_KeyPress_78(CInstance* self, CInstance* other)
{
}
