// The events of obj_editor_object, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_4(CInstance* self, CInstance* other)
{
}

// Mouse 5: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_5(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 50: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_50(CInstance* self, CInstance* other)
{
}

// Mouse 53: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_53(CInstance* self, CInstance* other)
{
}

// Mouse 54: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_54(CInstance* self, CInstance* other)
{
}

// Mouse 56: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Mouse_56(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (level editor objects and placement cursor).
void fsl_Object_obj_editor_object_Draw_0(CInstance* self, CInstance* other)
{
}
