// The events of obj_menu_stage4_sandbox, compiled: the level screen in
// sandbox mode, with the ship choice in place of the level's panels.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

// Create places the fixed pieces, then sets the mode and the ship before it runs the ship script
// and builds the level list. Destroy clears all of it by object when the screen goes.
void fsl_Object_obj_menu_stage4_sandbox_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage4_sandbox_Create_0");
    Menu_Create(0, 0, Obj::obj_main_menu_blur);
    Menu_Create(0, 0, Obj::obj_zone_title);
    Menu_Create(96, 48, Obj::obj_stage4_back);
    Menu_Create(1344, 256, Obj::obj_level_preview);
    Menu_Create(1632, 992, Obj::obj_go_level);
    Menu_Create(1376, 1088, Obj::obj_mode_standard);
    Menu_Create(1648, 1088, Obj::obj_mode_timetrial);
    frame.SetLine(7);
    // The level rows compare the mode with this exact text to choose their unlock rule and to run
    // the ship script on a selection.
    Menu_SetMode("Sandbox");
    frame.SetLine(8);
    // The ship is stored as text, not as a number, and before the script below runs.
    RValue_SetString(Access_Global(gv::ship), "3");
    frame.SetLine(9);
    Ship_RunScript(self, other, fsl_Script_sandbox_ships);
    frame.SetLine(10);
    Menu_BuildLevelList(self, other);
}

void fsl_Object_obj_menu_stage4_sandbox_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage4_sandbox_Destroy_0");
    // The sandbox ship preview and star objects are listed although Create does not place them by
    // name; without them here they could outlive the screen.
    Menu_DestroyAll(self, other,
                    {Obj::obj_main_menu_blur, Obj::obj_stage4_back, Obj::obj_level_preview, Obj::obj_level_select,
                     Obj::obj_ship_preview_sandbox, Obj::obj_go_level, Obj::obj_mode_standard,
                     Obj::obj_mode_timetrial, Obj::obj_star_sandbox, Obj::obj_zone_title,
                     Obj::obj_level_select_scroll});
}
