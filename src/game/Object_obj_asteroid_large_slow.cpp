// The events of obj_asteroid_large_slow, compiled: launched once at room start, 1 to 3
// pixels a step on each axis, then left to the physics world.
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_asteroid_large_slow_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_asteroid_large_slow_Other_4");
    Piece_Launch(self, 1, 3);
}
