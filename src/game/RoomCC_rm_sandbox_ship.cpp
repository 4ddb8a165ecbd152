// The instance creation code of rm_sandbox_ship, compiled: the room its back button
// returns to and the ship of each ship button.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_RoomCC_rm_sandbox_ship_640_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_640_Create");
    Access_SetReal(self, iv::rm, Rm::rm_level_select);
}

void fsl_RoomCC_rm_sandbox_ship_641_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_641_Create");
    RValue_SetString(Access_Var(self, iv::ship), "3");
}

void fsl_RoomCC_rm_sandbox_ship_642_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_642_Create");
    RValue_SetString(Access_Var(self, iv::ship), "4");
}

void fsl_RoomCC_rm_sandbox_ship_643_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_643_Create");
    RValue_SetString(Access_Var(self, iv::ship), "5");
}

void fsl_RoomCC_rm_sandbox_ship_644_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_644_Create");
    RValue_SetString(Access_Var(self, iv::ship), "6");
}

void fsl_RoomCC_rm_sandbox_ship_645_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_645_Create");
    RValue_SetString(Access_Var(self, iv::ship), "7");
}

void fsl_RoomCC_rm_sandbox_ship_646_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_646_Create");
    RValue_SetString(Access_Var(self, iv::ship), "9");
}

void fsl_RoomCC_rm_sandbox_ship_647_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_647_Create");
    RValue_SetString(Access_Var(self, iv::ship), "E");
}

void fsl_RoomCC_rm_sandbox_ship_648_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_648_Create");
    RValue_SetString(Access_Var(self, iv::ship), "C");
}

void fsl_RoomCC_rm_sandbox_ship_649_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_649_Create");
    RValue_SetString(Access_Var(self, iv::ship), "D");
}

void fsl_RoomCC_rm_sandbox_ship_650_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox_ship_650_Create");
    RValue_SetString(Access_Var(self, iv::ship), "F");
}
