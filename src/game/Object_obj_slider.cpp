// The events of obj_slider, compiled: the behaviour of every thrust slider.
// A touch grabs the slider, dragging moves its knob along the slider's axis,
// and every step the knob's deflection becomes the command of its thruster,
// through a dead zone, end stops and a power curve.
#include <cmath>

#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

namespace {

// The knob's travel from the anchor to either end stop, in room pixels.
constexpr double kTravel = 512;

bool Horizontal(CInstance* self)
{
    const RValue* dir = Access_Var(self, iv::dir);
    return RValue_Kind(dir) == VALUE_STRING && std::string_view(Game_ToText(dir)) == "x";
}

bool Vertical(CInstance* self)
{
    const RValue* dir = Access_Var(self, iv::dir);
    return RValue_Kind(dir) == VALUE_STRING && std::string_view(Game_ToText(dir)) == "y";
}

} // namespace

void fsl_Object_obj_slider_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slider_Create_0");
    Access_SetGlobalReal(gv::power_curve, 1);
    frame.SetLine(1);
    Access_SetGlobalReal(gv::slider_deadzone, 30);
    frame.SetLine(2);
    Access_SetReal(self, iv::clicked, 0);
    Access_SetReal(self, iv::mouse_device, -1);
    Access_SetReal(self, iv::sliderx, 0);
    Access_SetReal(self, iv::prev_sliderx, 0);
}

void fsl_Object_obj_slider_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_Step_1");
    Touch_PlaceAnchor(self, other);
}

void fsl_Object_obj_slider_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_slider_Step_0");
    const double dz = Access_GlobalReal(gv::slider_deadzone);
    for (int32_t device = 0; device < kTouchDevices; ++device) {
        frame.SetLine(1);
        if (!Touch_Pressed(self, other, device) || !Touch_InBox(self, other, device)) continue;
        frame.SetLine(2);
        Access_SetReal(self, iv::clicked, 1);
        Access_SetReal(self, iv::mouse_device, device);
        frame.SetLine(4);
        if (Touch_VibrationOn()) Touch_Pulse(self, other, 100, 2);
    }
    frame.SetLine(7);
    if (Access_Equals(Access_Var(self, iv::clicked), 1)) {
        const int32_t device = Game_ToInt32(Access_Var(self, iv::mouse_device));
        frame.SetLine(8);
        // Outside the box widened by the dead zone the knob stays put.
        if (Touch_Held(self, other, device) && Touch_InBox(self, other, device, dz)) {
            frame.SetLine(9);
            if (Horizontal(self))
                Access_SetReal(self, iv::sliderx, Touch_X(self, other, device) - Access_Builtin(self, bv::x));
            frame.SetLine(10);
            if (Vertical(self))
                Access_SetReal(self, iv::sliderx, (Touch_Y(self, other, device) - Access_Builtin(self, bv::y)) * -1);
        }
        frame.SetLine(12);
        if (Touch_Released(self, other, device)) {
            frame.SetLine(13);
            if (Access_Equals(Access_Global(gv::controls_throttle), 0)) {
                Access_SetReal(self, iv::sliderx, 0);
                Access_SetReal(self, iv::prev_sliderx, 0);
            }
            frame.SetLine(17);
            Access_SetReal(self, iv::clicked, 0);
            Access_SetReal(self, iv::mouse_device, -1);
            frame.SetLine(19);
            if (Touch_VibrationOn()) Touch_Pulse(self, other, 100, 1);
        }
    }
    // The slider's own normalised command. It is kept here rather than in an
    // instance variable: the game's name for it is the global table's, and
    // writing it there would wipe the commands of every other thruster.
    bool commandSet = false;
    double command = 0;
    frame.SetLine(23);
    double sliderx = Access_Real(self, iv::sliderx);
    if (Game_RealLessEqual(std::fabs(sliderx), dz)) {
        frame.SetLine(24);
        Access_SetReal(self, iv::sliderx, 0);
        sliderx = 0;
        commandSet = true;
        command = 0;
        frame.SetLine(26);
        // Entering the dead zone is felt whatever the vibration setting.
        if (Game_RealGreater(std::fabs(Access_Real(self, iv::prev_sliderx)), dz)) Touch_Pulse(self, other, 50, 2);
    }
    frame.SetLine(28);
    if (Game_RealGreater(sliderx, kTravel - dz)) {
        Access_SetReal(self, iv::sliderx, kTravel);
        sliderx = kTravel;
        commandSet = true;
        command = 1;
    }
    frame.SetLine(32);
    if (Game_RealLess(sliderx, -kTravel + dz)) {
        Access_SetReal(self, iv::sliderx, -kTravel);
        sliderx = -kTravel;
        commandSet = true;
        command = -1;
    }
    frame.SetLine(36);
    Access_SetReal(self, iv::prev_sliderx, sliderx);
    frame.SetLine(37);
    if (!commandSet) {
        Access_SetReal(self, iv::actual, std::fabs(sliderx) - dz);
        frame.SetLine(39);
        Access_SetReal(self, iv::total, kTravel - 2 * dz);
        frame.SetLine(40);
        command = Access_Real(self, iv::actual) / Access_Real(self, iv::total);
    }
    frame.SetLine(42);
    Access_SetReal(self, iv::neg, 1);
    frame.SetLine(43);
    if (Game_RealLess(sliderx, 0)) Access_SetReal(self, iv::neg, -1);
    frame.SetLine(44);
    const int32_t tid = Game_ToInt32(Access_Var(self, iv::tid));
    RValue* thrust = Access_Global(gv::thrust);
    if (Ship_Exists(self, other, Obj::obj_game_over) || Ship_Exists(self, other, Obj::obj_win)) {
        frame.SetLine(45);
        Access_SetItemReal(thrust, tid, 0);
        return;
    }
    frame.SetLine(47);
    Access_SetItemReal(thrust, tid,
                       Access_Call(self, other, bf::power, {std::fabs(command), Access_GlobalReal(gv::power_curve)}) *
                           Access_Real(self, iv::neg));
}

// The knob is drawn unscaled: its travel is in room pixels.
void fsl_Object_obj_slider_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_slider_Draw_0");
    Instance_DrawSelf(self);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double sliderx = Access_Real(self, iv::sliderx);
    frame.SetLine(1);
    if (Horizontal(self))
        Sprite_DrawExt(Spr::spr_slider_bar_hor, 0, float(x + sliderx), float(y), 1, 1, 0, kColourWhite, 1);
    frame.SetLine(2);
    if (Vertical(self))
        Sprite_DrawExt(Spr::spr_slider_bar_vert, 0, float(x), float(y - sliderx), 1, 1, 0, kColourWhite, 1);
}
