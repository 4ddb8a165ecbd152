// The events of obj_bullet, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (gun and bullets).
void fsl_Object_obj_bullet_Create_0(CInstance* self, CInstance* other)
{
}

// Alarm 0: not written yet (gun and bullets).
void fsl_Object_obj_bullet_Alarm_0(CInstance* self, CInstance* other)
{
}

// Collision 19: not written yet (gun and bullets).
void fsl_Object_obj_bullet_Collision_19(CInstance* self, CInstance* other)
{
}

// Collision 71: not written yet (gun and bullets).
void fsl_Object_obj_bullet_Collision_71(CInstance* self, CInstance* other)
{
}
