// The events of obj_beginner_zone, compiled: the zone card of zone 1; the rest is
// obj_zone_parent's.
#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_beginner_zone_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_beginner_zone_Create_0");
    Access_SetReal(self, iv::zone, 1);
    frame.SetLine(1);
    RValue_SetString(Access_Var(self, iv::name), "Beginner");
    frame.SetLine(2);
    Event_PerformInherited(self, other);
}
