// The events of obj_go_level, compiled: the Start button. A release over it
// enters the selected level's room with the level's own ship (the sandbox
// choice in sandbox mode); the ironman zone first picks the table that holds
// the level and starts its run.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

RValue* LevelCell(int32_t column)
{
    return Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), column);
}

void TakeLevelShip()
{
    if (RValue* ship = LevelCell(1)) RValue_Assign(Access_Global(gv::ship), ship);
}

} // namespace

void fsl_Object_obj_go_level_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_level_Create_0");
    Menu_ButtonCreate(self, other);
}

void fsl_Object_obj_go_level_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_level_Mouse_7");
    if (!Menu_ModeIs("Sandbox")) TakeLevelShip();
    frame.SetLine(1);
    if (Access_Equals(Access_Global(gv::zone), 4)) {
        frame.SetLine(2);
        Access_SetGlobalReal(gv::ironman_zone, 0);
        Ship_RunScript(self, other, fsl_Script_setLevelData);
        frame.SetLine(3);
        RValue* level = Access_Global(gv::level);
        if (Access_Equals(level, 1) || Access_Equals(level, 3)) Access_SetGlobalReal(gv::ironman_zone, 1);
        if (Access_Equals(level, 2)) Access_SetGlobalReal(gv::ironman_zone, 100);
        frame.SetLine(4);
        Access_SetGlobalReal(gv::ironman_level, 1);
        Access_SetGlobalReal(gv::ironman_stars, 3);
        Access_SetGlobalReal(gv::timer, 0);
        frame.SetLine(5);
        TakeLevelShip();
    }
    frame.SetLine(6);
    if (RValue* room = LevelCell(0)) {
        GameTemp ignored;
        Game_Call(self, other, &ignored, bf::room_goto, {room});
    }
}

void fsl_Object_obj_go_level_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_level_Mouse_10");
    Menu_ButtonHover(self, other, kMenuDarkGrey);
}

void fsl_Object_obj_go_level_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_level_Mouse_11");
    Menu_ButtonHover(self, other, kMenuWhite);
}

void fsl_Object_obj_go_level_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_level_Draw_73");
    Menu_ButtonCaption(self, other, Fnt::font48, 0, 0, "Start");
}
