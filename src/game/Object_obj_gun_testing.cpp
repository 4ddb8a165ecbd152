// The events of obj_gun_testing, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (testing room settings).
void fsl_Object_obj_gun_testing_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (testing room settings).
void fsl_Object_obj_gun_testing_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (testing room settings).
void fsl_Object_obj_gun_testing_Draw_0(CInstance* self, CInstance* other)
{
}
