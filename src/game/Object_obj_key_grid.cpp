// The events of obj_key_grid, compiled: a keycap at its layout place that
// shows its keyboard letter for 80 steps, then, when the letter drives a
// thruster, a direction marker over it.
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Hud_Draw.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kLetterSteps = 80;

} // namespace

void fsl_Object_obj_key_grid_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_key_grid_Create_0");
    Access_SetReal(self, iv::letters, 1);
    frame.SetLine(1);
    Ship_SetAlarm(self, 0, kLetterSteps);
}

void fsl_Object_obj_key_grid_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_key_grid_Alarm_0");
    Access_SetReal(self, iv::letters, 0);
    frame.SetLine(1);
    if (!Access_Equals(Access_Var(self, iv::vector), 1)) return;
    frame.SetLine(3);
    CInstance* marker = Ship_Create(0, 0, Obj::obj_vector_indicator);
    if (marker == nullptr) return;
    int32_t line = 4;
    for (int32_t slot : {iv::drawx, iv::drawy, iv::angle, iv::rot}) {
        frame.SetLine(line++);
        RValue_Assign(Access_Var(marker, slot), Access_Var(self, slot));
    }
}

namespace {

// The cap's place: its layout place from the view's lower left corner.
void PlaceOnView(CInstance* self, CInstance* other, GameFrame& frame)
{
    const double zoom = Access_GlobalReal(gv::zoom);
    frame.SetLine(2);
    Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::view_xview) +
                                       Access_Call(self, other, bf::round, {Access_Real(self, iv::drawx) * zoom}));
    frame.SetLine(3);
    const double fromBottom = Access_Builtin(self, bv::view_hview) - Access_Real(self, iv::drawy) * zoom;
    Access_SetBuiltin(self, bv::y, Access_Builtin(self, bv::view_yview) + Access_Call(self, other, bf::round, {fromBottom}));
}

} // namespace

void fsl_Object_obj_key_grid_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_key_grid_Step_1");
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    PlaceOnView(self, other, frame);
}

void fsl_Object_obj_key_grid_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_key_grid_Draw_0");
    // The view can have moved since the begin step (a view that follows the
    // ship moves before the frame is drawn): the cap keeps its place on the
    // screen.
    PlaceOnView(self, other, frame);
    if (!Hud_ControlsShown(self, other)) return;
    frame.SetLine(1);
    Instance_DrawSelf(self);
    frame.SetLine(2);
    Ship_FontSet(self, other, Fnt::font54, 1, 1, kColourWhite);
    frame.SetLine(3);
    if (!Access_Equals(Access_Var(self, iv::letters), 1)) return;
    GameTemp x, y, scale, angle, drawn;
    RValue_SetReal(&x, Access_Builtin(self, bv::x));
    RValue_SetReal(&y, Access_Builtin(self, bv::y));
    RValue_SetReal(&scale, Access_GlobalReal(gv::zoom));
    RValue_SetReal(&angle, 0);
    Game_Call(self, other, &drawn, bf::draw_text_transformed, {&x, &y, Access_Var(self, iv::letter), &scale, &scale, &angle});
}
