// The events of obj_haptics_doc, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (haptics test object and ship-dependent walls).
void fsl_Object_obj_haptics_doc_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (haptics test object and ship-dependent walls).
void fsl_Object_obj_haptics_doc_Step_0(CInstance* self, CInstance* other)
{
}
