// The events of obj_fire_gun, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (touch fire controls).
void fsl_Object_obj_fire_gun_Create_0(CInstance* self, CInstance* other)
{
}
