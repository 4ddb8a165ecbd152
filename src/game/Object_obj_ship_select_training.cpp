// The events of obj_ship_select_training, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (training ship selection).
void fsl_Object_obj_ship_select_training_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (training ship selection).
void fsl_Object_obj_ship_select_training_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (training ship selection).
void fsl_Object_obj_ship_select_training_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (training ship selection).
void fsl_Object_obj_ship_select_training_Draw_0(CInstance* self, CInstance* other)
{
}
