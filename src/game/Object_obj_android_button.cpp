// The events of obj_android_button, compiled: a touch zone of the screen
// layout bound to one thruster. While a touch holds it the thruster's command
// is 1; the release of that touch, wherever it happens, sets it back to 0.
#include "code/Game_LinkRecord.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

namespace {

// make_colour_rgb(128, 128, 128): the separator lines.
constexpr uint32_t kLineGrey = 0x808080;

} // namespace

void fsl_Object_obj_android_button_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_button_Create_0");
    Touch_ButtonCreate(self, other);
}

// One step after creation, when the creator has set the zone: mirrored when
// the layout is, and given its direction marker at its centre.
void fsl_Object_obj_android_button_Alarm_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_android_button_Alarm_0");
    if (Access_Equals(Access_Global(gv::control_mirror), 1)) {
        frame.SetLine(1);
        RValue_Assign(Access_Var(self, iv::temp), Access_Var(self, iv::right));
        frame.SetLine(2);
        Access_SetReal(self, iv::right, kTouchLayoutWidth - Access_Real(self, iv::left));
        frame.SetLine(3);
        Access_SetReal(self, iv::left, kTouchLayoutWidth - Access_Real(self, iv::temp));
    }
    frame.SetLine(5);
    const double left = Access_Real(self, iv::left), right = Access_Real(self, iv::right);
    const double top = Access_Real(self, iv::top), bottom = Access_Real(self, iv::bottom);
    Touch_AddIndicator((right - left) / 2 + left, kTouchLayoutHeight - ((bottom - top) / 2 + top),
                       Access_Var(self, iv::angle), Access_Var(self, iv::rot));
}

// The zone keeps its edges; the layout file only moves anchored controls.
void fsl_Object_obj_android_button_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_button_Step_1");
    Touch_ReloadLayout(self, other);
}

void fsl_Object_obj_android_button_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_button_Step_0");
    const double x0 = Access_Builtin(self, bv::view_xview), y0 = Access_Builtin(self, bv::view_yview);
    const double z = Access_GlobalReal(gv::zoom);
    Touch_ButtonStep(self, other, x0 + Access_Real(self, iv::left) * z, y0 + Access_Real(self, iv::top) * z,
                     x0 + Access_Real(self, iv::right) * z, y0 + Access_Real(self, iv::bottom) * z);
}

// Grey separators on the inner edges of the strips, and the zone filled
// while it is held.
void fsl_Object_obj_android_button_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_button_Draw_0");
    Draw_SetColour(kLineGrey);
    const double x0 = Access_Builtin(self, bv::view_xview), y0 = Access_Builtin(self, bv::view_yview);
    const double z = Access_GlobalReal(gv::zoom);
    const double left = Access_Real(self, iv::left), right = Access_Real(self, iv::right);
    const double top = Access_Real(self, iv::top), bottom = Access_Real(self, iv::bottom);
    auto line = [&](double ax, double ay, double bx, double by) {
        Access_Call(self, other, bf::draw_line_width, {x0 + ax * z, y0 + ay * z, x0 + bx * z, y0 + by * z, 5 * z});
    };
    frame.SetLine(1);
    if (Access_Equals(Access_Var(self, iv::top), Access_GlobalReal(gv::ui_top))) {
        frame.SetLine(2);
        if (!Access_Equals(Access_Var(self, iv::left), 0)) line(left, top, left, bottom);
        frame.SetLine(3);
        if (!Access_Equals(Access_Var(self, iv::right), kTouchLayoutWidth)) line(right, top, right, bottom);
    }
    frame.SetLine(5);
    if (Access_Equals(Access_Var(self, iv::left), Access_GlobalReal(gv::ui_left))) {
        frame.SetLine(6);
        if (!Access_Equals(Access_Var(self, iv::top), Access_GlobalReal(gv::ui_top2))) line(left, top, right, top);
        frame.SetLine(7);
        if (!Access_Equals(Access_Var(self, iv::bottom), kTouchLayoutHeight)) line(left, bottom, right, bottom);
    }
    frame.SetLine(9);
    if (Access_Equals(Access_Var(self, iv::clicked), 1))
        Sprite_DrawExt(Spr::spr_android_button_hit, 0, float(x0 + left * z), float(y0 + top * z), float(right - left),
                       float(bottom - top), 0, Game_RealToUint32(Access_Builtin(self, bv::image_blend)), 1);
}
