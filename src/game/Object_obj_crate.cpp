// The events of obj_crate, compiled.
#include "game/Game_Code.h"

// Other 4: not written yet (targets, batteries and crates).
void fsl_Object_obj_crate_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (targets, batteries and crates).
void fsl_Object_obj_crate_Draw_0(CInstance* self, CInstance* other)
{
}
