// The events of obj_goal_editor, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_goal_editor_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 5: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_goal_editor_Mouse_5(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_goal_editor_Draw_0(CInstance* self, CInstance* other)
{
}
