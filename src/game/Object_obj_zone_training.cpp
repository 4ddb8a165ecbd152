// The events of obj_zone_training, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (training zone button).
void fsl_Object_obj_zone_training_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (training zone button).
void fsl_Object_obj_zone_training_Mouse_7(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (training zone button).
void fsl_Object_obj_zone_training_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (training zone button).
void fsl_Object_obj_zone_training_Mouse_11(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (training zone button).
void fsl_Object_obj_zone_training_Draw_0(CInstance* self, CInstance* other)
{
}
