// The events of obj_fire_energizer, compiled: a tap on the play area (left
// of the side strip, above the bottom strip) fires every energizer once;
// the control then stays held until that touch lifts, so a second finger
// fires nothing meanwhile. It is invisible: its drawing shows nothing.
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

namespace {

// Steps until the energizer reshapes its bolt.
constexpr double kReshapeSteps = 3;

} // namespace

void fsl_Object_obj_fire_energizer_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_fire_energizer_Create_0");
    Touch_FireCreate(self);
    frame.SetLine(4);
    Access_SetReal(self, iv::pressed, 0);
}

void fsl_Object_obj_fire_energizer_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_fire_energizer_Step_1");
    Touch_FirePlace(self, other);
}

void fsl_Object_obj_fire_energizer_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_fire_energizer_Step_0");
    const double z = Access_GlobalReal(gv::zoom);
    const double vx = Access_Builtin(self, bv::view_xview), vy = Access_Builtin(self, bv::view_yview);
    for (int32_t device = 0; device < kTouchDevices; ++device) {
        frame.SetLine(1);
        if (Touch_Pressed(self, other, device) &&
            Touch_In(self, other, device, vx * z, vy * z, (vx + Access_GlobalReal(gv::ui_left)) * z,
                     (vy + Access_GlobalReal(gv::ui_top)) * z) &&
            Access_Equals(Access_Var(self, iv::pressed), 0)) {
            frame.SetLine(2);
            Access_SetReal(self, iv::pressed, 1);
            Access_SetReal(self, iv::mouse_device, device);
            frame.SetLine(4);
            Game_With(self, other, Obj::obj_energizer, [&] {
                frame.SetLine(5);
                Access_SetReal(self, iv::fire, 1);
                frame.SetLine(6);
                Ship_SetAlarm(self, 0, kReshapeSteps);
                frame.SetLine(7);
                Ship_RunScript(self, other, fsl_Script_line_energizer_random);
            });
        }
        frame.SetLine(10);
        if (Touch_Released(self, other, Game_ToInt32(Access_Var(self, iv::mouse_device))) &&
            Access_Equals(Access_Var(self, iv::pressed), 1)) {
            frame.SetLine(11);
            Access_SetReal(self, iv::pressed, 0);
            Access_SetReal(self, iv::mouse_device, -1);
        }
    }
}

void fsl_Object_obj_fire_energizer_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_fire_energizer_Draw_0");
    Instance_DrawSelf(self);
}
