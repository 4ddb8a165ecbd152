// The events of obj_leaderboard, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_leaderboard_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 60: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_leaderboard_Mouse_60(CInstance* self, CInstance* other)
{
}

// Mouse 61: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_leaderboard_Mouse_61(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_leaderboard_Draw_73(CInstance* self, CInstance* other)
{
}
