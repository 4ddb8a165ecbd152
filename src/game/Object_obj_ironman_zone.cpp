// The events of obj_ironman_zone, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ironman zone button).
void fsl_Object_obj_ironman_zone_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (ironman zone button).
void fsl_Object_obj_ironman_zone_Mouse_7(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (ironman zone button).
void fsl_Object_obj_ironman_zone_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (ironman zone button).
void fsl_Object_obj_ironman_zone_Mouse_11(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (ironman zone button).
void fsl_Object_obj_ironman_zone_Draw_73(CInstance* self, CInstance* other)
{
}
