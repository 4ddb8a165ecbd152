// The instance creation code of rm_level_select_training, compiled: what sets its back button and
// ship previews apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The back button at (272, 80), instance 100119: leads to rm_zone_select.
void fsl_RoomCC_rm_level_select_training_635_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_635_Create");
    Access_SetReal(self, iv::rm, Rm::rm_zone_select);
}

// The ship preview at (128, 832), instance 100121: ship "3".
void fsl_RoomCC_rm_level_select_training_636_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_636_Create");
    RValue_SetString(Access_Var(self, iv::ship), "3");
}

// The ship preview at (576, 832), instance 100122: ship "4".
void fsl_RoomCC_rm_level_select_training_637_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_637_Create");
    RValue_SetString(Access_Var(self, iv::ship), "4");
}

// The ship preview at (1024, 832), instance 100123: ship "5".
void fsl_RoomCC_rm_level_select_training_638_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_638_Create");
    RValue_SetString(Access_Var(self, iv::ship), "5");
}

// The ship preview at (1472, 832), instance 100124: ship "6".
void fsl_RoomCC_rm_level_select_training_639_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_level_select_training_639_Create");
    RValue_SetString(Access_Var(self, iv::ship), "6");
}
