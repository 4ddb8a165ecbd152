// The events of obj_asteroid, compiled: launched once at room start, 2 to 5
// pixels a step on each axis, then left to the physics world.
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_asteroid_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_asteroid_Other_4");
    Piece_Launch(self, 2, 5);
}

// Empty: each only lets the asteroid's body touch asteroid blocks, walls and
// obstacles.
void fsl_Object_obj_asteroid_Collision_20(CInstance*, CInstance*)
{
}

void fsl_Object_obj_asteroid_Collision_21(CInstance*, CInstance*)
{
}

void fsl_Object_obj_asteroid_Collision_63(CInstance*, CInstance*)
{
}
