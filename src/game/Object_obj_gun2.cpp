// The events of obj_gun2, compiled: the double gun fires two slower bullets
// in opposite directions and gives no recoil.
#include "game/Game_Code.h"
#include "game/Gun_Common.h"

void fsl_Object_obj_gun2_Mouse_53(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gun2_Mouse_53");
    if (!Gun_Ready(self, other)) return;
    Gun_Shoot(self, other, 10, 0, 2);
    Gun_Shoot(self, other, -10, 180, 7);
}
