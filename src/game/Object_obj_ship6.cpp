// The events of obj_ship6, compiled. The model's row of the ship tables
// (Ship_Models.cpp) says what each event does.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_ModelEvents.h"

namespace {

constexpr int32_t kObject = Obj::obj_ship6;

} // namespace

void fsl_Object_obj_ship6_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship6_Create_0");
    Ship_ModelCreate(self, other, kObject);
}

void fsl_Object_obj_ship6_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship6_Step_0");
    Ship_ModelStep(self, other, kObject);
}

void fsl_Object_obj_ship6_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship6_Draw_0");
    Ship_ModelDraw(self, other, kObject);
}
