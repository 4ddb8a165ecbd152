// The events of obj_tutlevel7, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (tutorial level buttons).
void fsl_Object_obj_tutlevel7_Mouse_4(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (tutorial level buttons).
void fsl_Object_obj_tutlevel7_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (tutorial level buttons).
void fsl_Object_obj_tutlevel7_Draw_0(CInstance* self, CInstance* other)
{
}
