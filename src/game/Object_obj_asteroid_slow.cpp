// The events of obj_asteroid_slow, compiled.
#include "game/Game_Code.h"

// Other 4: not written yet (asteroids).
void fsl_Object_obj_asteroid_slow_Other_4(CInstance* self, CInstance* other)
{
}
