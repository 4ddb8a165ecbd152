// The events of obj_solid_texture_complex, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (walls and textured solids).
void fsl_Object_obj_solid_texture_complex_Create_0(CInstance* self, CInstance* other)
{
}
