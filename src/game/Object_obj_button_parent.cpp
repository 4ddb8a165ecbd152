// The events of obj_button_parent, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_button_parent_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_button_parent_Mouse_4(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_button_parent_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_button_parent_Mouse_11(CInstance* self, CInstance* other)
{
}

// Mouse 56: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_button_parent_Mouse_56(CInstance* self, CInstance* other)
{
}
