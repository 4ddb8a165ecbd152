// The events of obj_checkpoint, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_checkpoint_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_checkpoint_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_checkpoint_Draw_0(CInstance* self, CInstance* other)
{
}
