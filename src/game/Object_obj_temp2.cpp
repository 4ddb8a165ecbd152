// The events of obj_temp2, compiled: a wall that is there only for the ship
// that set global.temp to 1 (and gone while temp has no value).
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_temp2_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_temp2_Step_0");
    if (!Access_Equals(Access_Global(gv::temp), 1)) Ship_Destroy(self, other, kSelf);
}
