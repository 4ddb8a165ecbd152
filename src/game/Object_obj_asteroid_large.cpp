// The events of obj_asteroid_large, compiled.
#include "game/Game_Code.h"

// Collision 20: not written yet (asteroids).
void fsl_Object_obj_asteroid_large_Collision_20(CInstance* self, CInstance* other)
{
}

// Collision 21: not written yet (asteroids).
void fsl_Object_obj_asteroid_large_Collision_21(CInstance* self, CInstance* other)
{
}

// Collision 63: not written yet (asteroids).
void fsl_Object_obj_asteroid_large_Collision_63(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (asteroids).
void fsl_Object_obj_asteroid_large_Other_4(CInstance* self, CInstance* other)
{
}
