// The events of obj_zone_training, compiled: the "Testing" card, which sets
// up zone 0 with ship 3, downward gravity and no gun, and opens the testing
// room. It has no lock and no press state.
#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

// Unlike the zone cards, color is set before the inherited event runs, so the parent's code
// already sees white and has the last word on it.
void fsl_Object_obj_zone_training_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_training_Create_0");
    Access_SetReal(self, iv::color, kMenuWhite);
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_zone_training_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_training_Mouse_7");
    Access_SetGlobalReal(gv::zone, 0);
    Access_SetGlobalReal(gv::level, 1);
    // The ship is stored as a string, not a number, the same form in which the craft buttons store
    // and compare their letters.
    RValue_SetString(Access_Global(gv::ship), "3");
    Access_SetGlobalReal(gv::grav, 0);
    Access_SetGlobalReal(gv::grav_dir, 270);
    Access_SetGlobalReal(gv::gun_testing, 0);
    frame.SetLine(6);
    // In GameMaker room_goto takes effect only once the current event is over, so setLevelData
    // below still runs on this instance, with the globals set above. Keep those assignments ahead
    // of both calls.
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_testing_select)});
    frame.SetLine(7);
    Ship_RunScript(self, other, fsl_Script_setLevelData);
}

// Entering turns the card black and leaving turns it white again. Each sets color before passing
// the event to the parent.
void fsl_Object_obj_zone_training_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_training_Mouse_10");
    Access_SetReal(self, iv::color, kMenuBlack);
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_zone_training_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_training_Mouse_11");
    Access_SetReal(self, iv::color, kMenuWhite);
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_zone_training_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_training_Draw_0");
    Menu_ButtonCaption(self, other, Fnt::font80, 0, 0, "Testing");
}
