// The events of obj_temp, compiled: a wall that is not there for the ship
// that set global.temp to 1.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_temp_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_temp_Step_0");
    if (Access_Equals(Access_Global(gv::temp), 1)) Ship_Destroy(self, other, kSelf);
}
