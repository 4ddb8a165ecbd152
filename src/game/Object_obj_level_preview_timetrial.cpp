// The events of obj_level_preview_timetrial, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_level_preview_timetrial_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_level_preview_timetrial_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_level_preview_timetrial_Draw_73(CInstance* self, CInstance* other)
{
}

// KeyRelease 16: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_level_preview_timetrial_KeyRelease_16(CInstance* self, CInstance* other)
{
}
