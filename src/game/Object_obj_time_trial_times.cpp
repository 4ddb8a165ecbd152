// The events of obj_time_trial_times, compiled.
#include "game/Game_Code.h"

// Draw 73: not written yet (time-trial preview, leaderboard and times).
void fsl_Object_obj_time_trial_times_Draw_73(CInstance* self, CInstance* other)
{
}
