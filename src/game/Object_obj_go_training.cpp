// The events of obj_go_training, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (training ship selection).
void fsl_Object_obj_go_training_Create_0(CInstance* self, CInstance* other)
{
}

// Alarm 0: not written yet (training ship selection).
void fsl_Object_obj_go_training_Alarm_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (training ship selection).
void fsl_Object_obj_go_training_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (training ship selection).
void fsl_Object_obj_go_training_Draw_0(CInstance* self, CInstance* other)
{
}
