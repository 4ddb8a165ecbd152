// The events of obj_back, compiled.
#include "game/Game_Code.h"

// Mouse 7: not written yet (first start screen and back button).
void fsl_Object_obj_back_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first start screen and back button).
void fsl_Object_obj_back_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyRelease 8: not written yet (first start screen and back button).
void fsl_Object_obj_back_KeyRelease_8(CInstance* self, CInstance* other)
{
}

// KeyRelease 27: not written yet (first start screen and back button).
void fsl_Object_obj_back_KeyRelease_27(CInstance* self, CInstance* other)
{
}
