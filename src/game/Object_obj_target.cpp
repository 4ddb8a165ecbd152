// The events of obj_target, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (targets, batteries and crates).
void fsl_Object_obj_target_Create_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (targets, batteries and crates).
void fsl_Object_obj_target_Other_4(CInstance* self, CInstance* other)
{
}
