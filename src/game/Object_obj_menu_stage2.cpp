// The events of obj_menu_stage2, compiled: the zone screen, three zone cards
// and a back button over the blurred backdrop.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_menu_stage2_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_menu_stage2_Create_0");
    Menu_Create(0, 0, Obj::obj_main_menu_blur);
    frame.SetLine(1);
    Menu_Create(704, 352, Obj::obj_beginner_zone);
    frame.SetLine(2);
    Menu_Create(1856, 352, Obj::obj_intermediate_zone);
    frame.SetLine(3);
    Menu_Create(1280, 960, Obj::obj_advanced_zone);
    frame.SetLine(4);
    Menu_Create(96, 48, Obj::obj_stage2_back);
}

void fsl_Object_obj_menu_stage2_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_stage2_Destroy_0");
    Menu_DestroyAll(self, other, {Obj::obj_main_menu_blur, Obj::obj_beginner_zone, Obj::obj_intermediate_zone,
                                  Obj::obj_advanced_zone, Obj::obj_stage2_back});
}
