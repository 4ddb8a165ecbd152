// The events of obj_advanced_zone, compiled: the zone card of zone 3; the rest is
// obj_zone_parent's.
#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_advanced_zone_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_advanced_zone_Create_0");
    Access_SetReal(self, iv::zone, 3);
    frame.SetLine(1);
    RValue_SetString(Access_Var(self, iv::name), "Advanced");
    frame.SetLine(2);
    Event_PerformInherited(self, other);
}
