// The events of obj_vector_indicator, compiled: the marker on a thrust
// control that shows which way its thruster pushes the ship. It takes its
// (possibly mirrored) direction one step after its creator set it, stands at
// its layout place in the view and turns with the ship.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Hud_Draw.h"
#include "game/Ship_Common.h"

namespace {

// The height of the layout's reference screen.
constexpr double kLayoutHeight = 1440;
// The marker's frames: a plain push, the turn sign, the push of a turning thruster.
constexpr int32_t kPushFrame = 0, kTurnFrame = 1, kTurningPushFrame = 2;

// show_debug_message(label + string(angle)).
void ShowAngle(CInstance* self, CInstance* other, const char* label)
{
    GameTemp text, message;
    Game_Call(self, other, &text, bf::string, {Access_Var(self, iv::angle)});
    ConcatBuffer join;
    ConcatBuffer_Append(&join, label);
    ConcatBuffer_AppendValue(&join, &text);
    ConcatBuffer_Take(&join, &message);
    Debug_PrintMessage(&message);
}

void DrawFrame(CInstance* self, int32_t frame, double xscale, double angle)
{
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), frame, float(Access_Builtin(self, bv::x)),
                   float(Access_Builtin(self, bv::y)), float(xscale), 1, float(angle),
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)), float(Access_Builtin(self, bv::image_alpha)));
}

} // namespace

double Hud_MirrorAngle(double angle)
{
    const bool lowerHalf = (Game_RealGreaterEqual(angle, 0) && Game_RealLess(angle, 90)) ||
                           (Game_RealGreater(angle, 90) && Game_RealLessEqual(angle, 180));
    const bool upperHalf = (Game_RealGreater(angle, 180) && Game_RealLess(angle, 270)) ||
                           (Game_RealGreater(angle, 270) && Game_RealLess(angle, 360));
    if (lowerHalf) return 180 - angle;
    if (upperHalf) return 540 - angle;
    return angle;
}

void fsl_Object_obj_vector_indicator_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_vector_indicator_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(1);
    Ship_SetAlarm(self, 0, 1);
}

void fsl_Object_obj_vector_indicator_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_vector_indicator_Alarm_0");
    if (!Access_Equals(Access_Global(gv::control_mirror), 1)) return;
    frame.SetLine(1);
    ShowAngle(self, other, "Original: ");
    frame.SetLine(2);
    Access_SetReal(self, iv::angle, Hud_MirrorAngle(Access_Real(self, iv::angle)));
    frame.SetLine(6);
    ShowAngle(self, other, "New: ");
}

namespace {

// The marker's place: its layout place from the view's corner.
void PlaceOnView(CInstance* self, GameFrame& frame)
{
    const double zoom = Access_GlobalReal(gv::zoom);
    frame.SetLine(2);
    Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::view_xview) + Access_Real(self, iv::drawx) * zoom);
    frame.SetLine(3);
    Access_SetBuiltin(self, bv::y,
                      Access_Builtin(self, bv::view_yview) + kLayoutHeight - Access_Real(self, iv::drawy) * zoom);
}

} // namespace

void fsl_Object_obj_vector_indicator_Step_1(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_vector_indicator_Step_1");
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    PlaceOnView(self, frame);
}

void fsl_Object_obj_vector_indicator_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_vector_indicator_Step_0");
    // The physics rotation counts the other way from image_angle.
    Access_SetBuiltin(self, bv::image_angle,
                      Access_Real(self, iv::angle) - Access_BuiltinOf(Obj::obj_ship, bv::phy_rotation, 0));
}

void fsl_Object_obj_vector_indicator_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_vector_indicator_Draw_0");
    // Placed again on the view as it is drawn: a view that follows the ship
    // moves after the begin step, and the marker stays on its keycap.
    PlaceOnView(self, frame);
    if (!Hud_ControlsShown(self, other)) return;
    frame.SetLine(1);
    const double rot = Access_Real(self, iv::rot), angle = Access_Real(self, iv::angle);
    const double imageAngle = Access_Builtin(self, bv::image_angle);
    if (Access_Equals(Access_Var(self, iv::rot), 0)) {
        DrawFrame(self, kPushFrame, 1, imageAngle + Access_GlobalReal(gv::controls_vector));
        return;
    }
    frame.SetLine(4);
    if (Access_Equals(Access_Var(self, iv::angle), -1)) {
        DrawFrame(self, kTurnFrame, rot, 0);
        return;
    }
    frame.SetLine(7);
    if (!Game_RealGreater(angle, 1)) return;
    DrawFrame(self, kTurnFrame, rot, 0);
    frame.SetLine(9);
    DrawFrame(self, kTurningPushFrame, 1, imageAngle);
}
