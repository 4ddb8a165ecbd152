// The instance creation code of rm_sandbox_ship, compiled: what sets its back button and ship
// previews apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The back button at (272, 80), instance 100126: leads to rm_level_select.
void fsl_RoomCC_rm_sandbox_ship_640_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_640_Create");
    Access_SetReal(self, iv::rm, Rm::rm_level_select);
}

// The ship preview at (128, 832), instance 100127: ship "3".
void fsl_RoomCC_rm_sandbox_ship_641_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_641_Create");
    RValue_SetString(Access_Var(self, iv::ship), "3");
}

// The ship preview at (576, 832), instance 100128: ship "4".
void fsl_RoomCC_rm_sandbox_ship_642_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_642_Create");
    RValue_SetString(Access_Var(self, iv::ship), "4");
}

// The ship preview at (1024, 832), instance 100129: ship "5".
void fsl_RoomCC_rm_sandbox_ship_643_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_643_Create");
    RValue_SetString(Access_Var(self, iv::ship), "5");
}

// The ship preview at (1472, 832), instance 100130: ship "6".
void fsl_RoomCC_rm_sandbox_ship_644_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_644_Create");
    RValue_SetString(Access_Var(self, iv::ship), "6");
}

// The ship preview at (1920, 832), instance 100131: ship "7".
void fsl_RoomCC_rm_sandbox_ship_645_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_645_Create");
    RValue_SetString(Access_Var(self, iv::ship), "7");
}

// The ship preview at (2368, 832), instance 100132: ship "9".
void fsl_RoomCC_rm_sandbox_ship_646_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_646_Create");
    RValue_SetString(Access_Var(self, iv::ship), "9");
}

// The ship preview at (2816, 832), instance 100133: ship "E".
void fsl_RoomCC_rm_sandbox_ship_647_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_647_Create");
    RValue_SetString(Access_Var(self, iv::ship), "E");
}

// The ship preview at (3264, 832), instance 100135: ship "C".
void fsl_RoomCC_rm_sandbox_ship_648_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_648_Create");
    RValue_SetString(Access_Var(self, iv::ship), "C");
}

// The ship preview at (3712, 832), instance 100136: ship "D".
void fsl_RoomCC_rm_sandbox_ship_649_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_649_Create");
    RValue_SetString(Access_Var(self, iv::ship), "D");
}

// The ship preview at (4160, 832), instance 100137: ship "F".
void fsl_RoomCC_rm_sandbox_ship_650_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_650_Create");
    RValue_SetString(Access_Var(self, iv::ship), "F");
}
