// The events of obj_solid_tex, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (walls and textured solids).
void fsl_Object_obj_solid_tex_Create_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (walls and textured solids).
void fsl_Object_obj_solid_tex_Draw_0(CInstance* self, CInstance* other)
{
}
