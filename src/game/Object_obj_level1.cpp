// The events of obj_level1, compiled.
#include "game/Game_Code.h"

// Other 2: not written yet (level buttons).
void fsl_Object_obj_level1_Other_2(CInstance* self, CInstance* other)
{
}
