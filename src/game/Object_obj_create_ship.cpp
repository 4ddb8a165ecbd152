// The events of obj_create_ship, compiled: the spawner that every level room
// places creates the ship model the player chose, then goes.
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"
#include "game/Ship_Models.h"
#include "world/Instance_Class.h"

void fsl_Object_obj_create_ship_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_create_ship_Create_0");
    const char* ship = RValue_GetStringPtr(Access_Global(gv::ship));
    const int32_t model = Ship_SpawnObject(ship);
    if (model >= 0) Ship_Create(self->x, self->y, model);
    Ship_Destroy(self, other, kSelf);
}
