// The events of obj_zoom, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (option switches).
void fsl_Object_obj_zoom_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (option switches).
void fsl_Object_obj_zoom_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (option switches).
void fsl_Object_obj_zoom_Draw_73(CInstance* self, CInstance* other)
{
}
