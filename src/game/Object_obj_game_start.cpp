// The events of obj_game_start, compiled.
#include "game/Game_Code.h"

// Alarm 0: not written yet (game start and online-records link).
void fsl_Object_obj_game_start_Alarm_0(CInstance* self, CInstance* other)
{
}

// Other 2: not written yet (game start and online-records link).
void fsl_Object_obj_game_start_Other_2(CInstance* self, CInstance* other)
{
}

// Other 68: not written yet (game start and online-records link).
void fsl_Object_obj_game_start_Other_68(CInstance* self, CInstance* other)
{
}
