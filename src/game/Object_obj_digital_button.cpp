// The events of obj_digital_button, compiled: a sprite button at its anchor
// in the screen layout, bound to one thruster; its touch area is its
// bounding box. It draws itself by default.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Touch_Common.h"

namespace {

// Half the button's height: its marker sits in the middle of it.
constexpr double kMarkerRise = 96;

} // namespace

void fsl_Object_obj_digital_button_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_digital_button_Create_0");
    Touch_ButtonCreate(self, other);
}

void fsl_Object_obj_digital_button_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_digital_button_Alarm_0");
    Touch_AddIndicator(Access_Real(self, iv::drawx), Access_Real(self, iv::drawy) + kMarkerRise,
                       Access_Var(self, iv::angle), Access_Var(self, iv::rot));
}

void fsl_Object_obj_digital_button_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_digital_button_Step_1");
    Touch_PlaceAnchor(self, other);
}

void fsl_Object_obj_digital_button_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_digital_button_Step_0");
    Touch_ButtonStep(self, other, Access_Builtin(self, bv::bbox_left), Access_Builtin(self, bv::bbox_top),
                     Access_Builtin(self, bv::bbox_right), Access_Builtin(self, bv::bbox_bottom));
}
