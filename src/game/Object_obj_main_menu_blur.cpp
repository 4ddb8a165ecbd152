// The events of obj_main_menu_blur, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_main_menu_blur_Create_0(CInstance* self, CInstance* other)
{
}

// Other 5: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_main_menu_blur_Other_5(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_main_menu_blur_Draw_73(CInstance* self, CInstance* other)
{
}
