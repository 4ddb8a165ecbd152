// The events of obj_go_level, compiled: the Start button. A release over it
// enters the selected level's room with the level's own ship (the sandbox
// choice in sandbox mode); the ironman zone first picks the table that holds
// the level and starts its run. In sandbox mode a choice the ship grid shows
// locked or crossed out is not flown: the button shows a padlock and a release
// does nothing.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Modes.h"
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

// Sandbox mode flies global ship, except in the ironman zone, which flies
// the level's own: the choice must be one the grid offers. The sandbox
// screen sets ship 6 on levels flown with ship 3 whether or not it is open.
bool SandboxChoiceLocked(CInstance* self, CInstance* other)
{
    return Menu_ModeIs("Sandbox") && !Access_Equals(Access_Global(gv::zone), 4) &&
           !Menu_SandboxChoiceOpen(self, other);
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
    if (SandboxChoiceLocked(self, other)) return;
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
    if (!SandboxChoiceLocked(self, other)) {
        Menu_ButtonCaption(self, other, Fnt::font48, 0, 0, "Start");
        return;
    }
    // The padlock of a closed button, in place of the caption.
    Menu_DrawSelf(self);
    Menu_Sprite(Spr::spr_lock, 0, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), 0.5, 0.5, 0,
                Access_Builtin(self, bv::image_blend), 1);
}
