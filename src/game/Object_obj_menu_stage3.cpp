// The events of obj_menu_stage3, compiled: the level screen in standard
// mode: the selected level's panels, the mode buttons and the level list.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

// Create places the fixed pieces from a table and then has the level list built; Destroy takes
// down both by naming their objects. The screen keeps no handles to what it made, so a new entry
// in the table needs its object in Destroy's list as well.
void fsl_Object_obj_menu_stage3_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage3_Create_0");
    struct Placed {
        int32_t object;
        double x, y;
    };
    const Placed screen[] = {
        {Obj::obj_main_menu_blur, 0, 0},        {Obj::obj_zone_title, 0, 0},
        {Obj::obj_stage3_back, 96, 48},         {Obj::obj_level_preview, 1344, 256},
        {Obj::obj_ship_preview, 960, 256},      {Obj::obj_go_level, 1632, 992},
        {Obj::obj_mode_sandbox, 1376, 1088},    {Obj::obj_mode_timetrial, 1648, 1088},
        {Obj::obj_star, 320, 416},              {Obj::obj_hardpoint_preview, 128, 640},
        {Obj::obj_world_preview, 736, 640},
    };
    // Pieces are created in table order, and the entry's object moves from first place to last in
    // the call.
    for (const Placed& p : screen) Menu_Create(p.x, p.y, p.object);
    frame.SetLine(11);
    Menu_BuildLevelList(self, other);
}

void fsl_Object_obj_menu_stage3_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage3_Destroy_0");
    // The list holds the table's eleven objects plus the level rows and their scroll controller,
    // which the table does not name.
    Menu_DestroyAll(self, other,
                    {Obj::obj_main_menu_blur, Obj::obj_stage3_back, Obj::obj_level_preview, Obj::obj_ship_preview,
                     Obj::obj_go_level, Obj::obj_mode_sandbox, Obj::obj_mode_timetrial, Obj::obj_star,
                     Obj::obj_world_preview, Obj::obj_hardpoint_preview, Obj::obj_level_select, Obj::obj_zone_title,
                     Obj::obj_level_select_scroll});
}
