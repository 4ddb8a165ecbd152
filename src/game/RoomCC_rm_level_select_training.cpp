// The instance creation code of rm_level_select_training, compiled: the room its back button
// returns to and the ship of each ship button.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_RoomCC_rm_level_select_training_635_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_635_Create");
    Access_SetReal(self, iv::rm, Rm::rm_zone_select);
}

void fsl_RoomCC_rm_level_select_training_636_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_636_Create");
    RValue_SetString(Access_Var(self, iv::ship), "3");
}

void fsl_RoomCC_rm_level_select_training_637_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_637_Create");
    RValue_SetString(Access_Var(self, iv::ship), "4");
}

void fsl_RoomCC_rm_level_select_training_638_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_638_Create");
    RValue_SetString(Access_Var(self, iv::ship), "5");
}

void fsl_RoomCC_rm_level_select_training_639_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_639_Create");
    RValue_SetString(Access_Var(self, iv::ship), "6");
}
