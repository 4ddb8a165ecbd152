// The events of obj_level_editor_control, compiled: the level editor's grid,
// camera (keyboard pan, middle-button drag, wheel zoom about the pointer),
// placing walls by click or by Shift-painting, the save, load and quit keys,
// and its overlay of grid lines, labels and the pan-speed gauge.
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "draw/Draw_State.h"
#include "foundation/RValue.h"
#include "game/Editor_Notice.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Commands.h"

namespace {

// The step event runs the key handlers, then the keyboard pan, the wheel zoom and the drag, all of
// which change this instance's variables or the view. The draw event reads that view back and lays
// its overlay over it, multiplying text sizes, margins and gauge bars by view_scale so that they
// look the same size at every zoom. Placing runs apart from this, in two mouse events that share
// placeX and placeY, the preview's place when a wall was last laid. Creation and room start both
// go through Settings, so each entry begins from the same grid, speed and scale.
constexpr int32_t kKeyShift = 16, kKeyControl = 17, kKeyA = 65, kKeyC = 67, kKeyD = 68, kKeyS = 83, kKeyV = 86,
                  kKeyW = 87, kKeyX = 88, kKeyZ = 90;
constexpr double kLeft = 1, kMiddle = 3;
// The view's size at scale 1. ZoomStep multiplies both by the same scale, so the shape holds: 640
// by 360 at scale 0.25, 10240 by 5760 at scale 4.
constexpr double kViewWidth = 2560, kViewHeight = 1440;
constexpr double kGridColour = 12632256;
constexpr double kNoticeColour = 65535; // yellow
// The grid moves by halving and doubling, so from 128 it reaches 8 and 512 exactly. The scale step
// of 0.25 is exact in binary, so repeated steps gather no rounding error and the scale lands
// exactly on its limits.
constexpr double kMinGrid = 8, kMaxGrid = 512, kMinScale = 0.25, kMaxScale = 4, kScaleStep = 0.25;
// The corners of the coordinate labels' lattice.
constexpr double kLabelLattice = 2048;

bool Pressed(CInstance* self, CInstance* other, int32_t builtin, double key)
{
    return Access_Call(self, other, builtin, {key}) > 0.5;
}

bool KeyPressed(CInstance* self, CInstance* other, int32_t key)
{
    return Pressed(self, other, bf::keyboard_check_pressed, key);
}

// A 0/1 switch: 0 becomes 1 and 1 becomes 0; any other value stays.
void Toggle(CInstance* self, int32_t slot)
{
    // The pointer is to the slot itself, so the else is needed: a separate second test would see
    // the 1 just written and turn it back to 0.
    RValue* value = Access_Var(self, slot);
    if (Access_Equals(value, 0))
        Access_SetReal(self, slot, 1);
    else if (Access_Equals(value, 1))
        Access_SetReal(self, slot, 0);
}

double View(CInstance* self, int32_t variable)
{
    return Access_Builtin(self, variable);
}

void SetView(CInstance* self, int32_t variable, double value)
{
    Access_SetBuiltin(self, variable, value, 0);
}

// The editor's settings, as every entry into the room has them.
void Settings(CInstance* self)
{
    // Runs at creation and again at room start, so a drag in progress and any standing notice are
    // dropped on entry. The selection and the remembered cursor place are not reset here; creation
    // alone sets them.
    Access_SetGlobalReal(gv::editor, 1);
    RValue_SetString(Access_Global(gv::editor_place), "wall_128");
    Access_SetReal(self, iv::grid_size, 128);
    Access_SetReal(self, iv::grid_offset, 0);
    Access_SetReal(self, iv::grid_show, 1);
    Access_SetReal(self, iv::move_speed, 16);
    Access_SetReal(self, iv::mouse_move, 0);
    Access_SetReal(self, iv::view_scale, 1);
    EditorNotice_Clear();
}

void GridKeys(CInstance* self, CInstance* other)
{
    // Read once for both keys. If Z and X are pressed in the same step at 128, Z writes 64 and X
    // then writes 256, since both work from the size before the step.
    const double grid = Access_Real(self, iv::grid_size);
    if (KeyPressed(self, other, kKeyZ) && Access_Above(grid, kMinGrid)) Access_SetReal(self, iv::grid_size, grid / 2);
    if (KeyPressed(self, other, kKeyX) && Access_Below(grid, kMaxGrid)) Access_SetReal(self, iv::grid_size, grid * 2);
    if (KeyPressed(self, other, kKeyC)) Toggle(self, iv::grid_offset);
    if (KeyPressed(self, other, kKeyV)) Toggle(self, iv::grid_show);
    if (KeyPressed(self, other, kKeyControl)) {
        // The pan speed goes round 8, 16, 32, 64 and back to 8. Both tests use the value read
        // here, so a press at 32 stops at 64 and does not wrap to 8 at once. Any other speed stays
        // as it is.
        const int32_t speed = Game_RealToInt32(Access_Real(self, iv::move_speed));
        if (speed == 8 || speed == 16 || speed == 32) Access_SetReal(self, iv::move_speed, speed * 2);
        if (speed == 64) Access_SetReal(self, iv::move_speed, 8);
    }
}

void KeyPan(CInstance* self)
{
    // The speed is in room units a step and takes no account of the zoom: 16 units cross the
    // screen four times slower at scale 4 than at scale 1. Opposite keys held together cancel out.
    const double speed = Access_Real(self, iv::move_speed);
    if (Keyboard_Check(kKeyW)) SetView(self, bv::view_yview, View(self, bv::view_yview) - speed);
    if (Keyboard_Check(kKeyS)) SetView(self, bv::view_yview, View(self, bv::view_yview) + speed);
    if (Keyboard_Check(kKeyA)) SetView(self, bv::view_xview, View(self, bv::view_xview) - speed);
    if (Keyboard_Check(kKeyD)) SetView(self, bv::view_xview, View(self, bv::view_xview) + speed);
}

// One zoom step about the pointer: the room point under it stays under it.
void ZoomStep(CInstance* self, double step)
{
    // The pointer's room place and its fraction of the view must be taken before the view changes.
    // With the view at 0, 2560 wide, and the pointer at 640, Mx is 0.25. A step from scale 1 to
    // 1.25 makes the view 3200 wide, and its left edge becomes 640 - 800 = -160, which leaves 640
    // a quarter of the way across.
    const double mouseX = Access_Builtin(self, bv::mouse_x), mouseY = Access_Builtin(self, bv::mouse_y);
    Access_SetReal(self, iv::Mx, (mouseX - View(self, bv::view_xview)) / View(self, bv::view_wview));
    Access_SetReal(self, iv::My, (mouseY - View(self, bv::view_yview)) / View(self, bv::view_hview));
    const double scale = Access_Real(self, iv::view_scale) + step;
    Access_SetReal(self, iv::view_scale, scale);
    SetView(self, bv::view_wview, kViewWidth * scale);
    SetView(self, bv::view_hview, kViewHeight * scale);
    // These two lines need the new width and height, so they come after the size is set.
    SetView(self, bv::view_xview, mouseX - View(self, bv::view_wview) * Access_Real(self, iv::Mx));
    SetView(self, bv::view_yview, mouseY - View(self, bv::view_hview) * Access_Real(self, iv::My));
}

void WheelZoom(CInstance* self, CInstance* other)
{
    // Wheel down zooms out and wheel up zooms in. The limit is tested before the step, so 3.75 may
    // still go to 4, but 4 goes no further.
    if (Access_Call(self, other, bf::mouse_wheel_down, {}) > 0.5 &&
        Access_Below(Access_Real(self, iv::view_scale), kMaxScale))
        ZoomStep(self, kScaleStep);
    if (Access_Call(self, other, bf::mouse_wheel_up, {}) > 0.5 &&
        Access_Above(Access_Real(self, iv::view_scale), kMinScale))
        ZoomStep(self, -kScaleStep);
}

// The grabbed room point stays under the pointer while the middle button is held.
void MiddleDrag(CInstance* self, CInstance* other)
{
    // The pointer is in room coordinates, so a drag moves the view by the grabbed point minus the
    // pointer: grabbed at 500 and now at 520, the view goes 20 to the left. In the step of the
    // press the two are equal and the view stays.
    const double mouseX = Access_Builtin(self, bv::mouse_x), mouseY = Access_Builtin(self, bv::mouse_y);
    if (Pressed(self, other, bf::mouse_check_button_pressed, kMiddle)) {
        Access_SetReal(self, iv::mouse_move, 1);
        Access_SetReal(self, iv::mx, mouseX);
        Access_SetReal(self, iv::my, mouseY);
    }
    // Without a press seen here first, mx and my hold no grab point for this drag, so a button
    // that is merely held does nothing.
    if (!Access_Equals(Access_Var(self, iv::mouse_move), 1)) return;
    if (Pressed(self, other, bf::mouse_check_button, kMiddle)) {
        SetView(self, bv::view_xview, View(self, bv::view_xview) + Access_Real(self, iv::mx) - mouseX);
        SetView(self, bv::view_yview, View(self, bv::view_yview) + Access_Real(self, iv::my) - mouseY);
    }
    if (Pressed(self, other, bf::mouse_check_button_released, kMiddle)) Access_SetReal(self, iv::mouse_move, 0);
}

bool Differ(double a, double b)
{
    return Access_Below(a, b) || Access_Above(a, b);
}

// Placing is open while the editor is on and no editor object is selected.
bool PlacingOpen()
{
    return Access_Equals(Access_Global(gv::editor), 1) && Access_Equals(Access_Global(gv::editor_selected), kNoone);
}

void Place(CInstance* self, CInstance* other)
{
    GameTemp ignored;
    // The global holds the name of the piece to lay, "wall_128" after Settings. The script's
    // result is not used.
    Game_CallScript(fsl_Script_editorPlace, self, other, &ignored, {Access_Global(gv::editor_place)});
}

void RememberCursor(CInstance* self)
{
    Access_SetReal(self, iv::placeX, Access_BuiltinOf(Obj::obj_placement_preview, bv::x, 0));
    Access_SetReal(self, iv::placeY, Access_BuiltinOf(Obj::obj_placement_preview, bv::y, 0));
}

void Text(CInstance* self, CInstance* other, double x, double y, const std::string& text, double scale)
{
    // Access_Call is given plain numbers here, so a call with a text argument builds its values by
    // hand and goes through Game_Call.
    GameTemp ignored, tx, ty, value, sx, sy, angle;
    RValue_SetReal(&tx, x);
    RValue_SetReal(&ty, y);
    RValue_SetString(&value, text.c_str());
    RValue_SetReal(&sx, scale);
    RValue_SetReal(&sy, scale);
    RValue_SetReal(&angle, 0);
    Game_Call(self, other, &ignored, bf::draw_text_transformed, {&tx, &ty, &value, &sx, &sy, &angle});
}

std::string Str(CInstance* self, CInstance* other, double value)
{
    GameTemp v;
    RValue_SetReal(&v, value);
    return Access_String(self, other, &v);
}

double Floor(CInstance* self, CInstance* other, double value)
{
    return Access_Call(self, other, bf::floor, {value});
}

void GridLines(CInstance* self, CInstance* other, double vx, double vy, double vw, double vh)
{
    const double grid = Access_Real(self, iv::grid_size);
    if (!(grid > 0)) return;  // a grid of no size has no lines to walk
    // Starts on the grid line at or before the view's edge. Floor, not truncation, matters left of
    // or above the room's origin: with vy at -100 and a grid of 128 it gives -128, where
    // truncation would give 0 and miss the start.
    Access_SetReal(self, iv::dy, Floor(self, other, vy / grid) * grid);
    while (Access_Real(self, iv::dy) < vy + vh) {
        const double dy = Access_Real(self, iv::dy);
        Access_Call(self, other, bf::draw_line, {vx, dy, vx + vw, dy});
        Access_SetReal(self, iv::dy, dy + grid);
    }
    Access_SetReal(self, iv::dx, Floor(self, other, vx / grid) * grid);
    while (Access_Real(self, iv::dx) < vx + vw) {
        const double dx = Access_Real(self, iv::dx);
        Access_Call(self, other, bf::draw_line, {dx, vy, dx, vy + vh});
        Access_SetReal(self, iv::dx, dx + grid);
    }
}

void CoordinateLabels(CInstance* self, CInstance* other, double vx, double vy, double vw, double vh, double s)
{
    Ship_FontSet(self, other, 0, 0, 0, kColourWhite);
    Access_SetReal(self, iv::dx, Floor(self, other, vx / kLabelLattice) * kLabelLattice);
    while (Access_Real(self, iv::dx) < vx + vw) {
        const double dx = Access_Real(self, iv::dx);
        // The row starts again for every column. A view 2560 by 1440 at (-100, 0) has columns
        // -2048, 0 and 2048 and the single row 0, so it gets (-2048x0), (0x0) and (2048x0).
        Access_SetReal(self, iv::dy, Floor(self, other, vy / kLabelLattice) * kLabelLattice);
        while (Access_Real(self, iv::dy) < vy + vh) {
            const double dy = Access_Real(self, iv::dy);
            std::string label(1, '(');
            label += Str(self, other, dx);
            label += 'x';
            label += Str(self, other, dy);
            label += ')';
            Text(self, other, dx + 2 * s, dy + 2 * s, label, s);
            Access_SetReal(self, iv::dy, dy + kLabelLattice);
        }
        Access_SetReal(self, iv::dx, dx + kLabelLattice);
    }
}

// Three bars, filled one more for each doubling of the pan speed above 8.
void SpeedGauge(CInstance* self, double vx, double bottom, double s)
{
    const double speed = Access_Real(self, iv::move_speed);
    const double thresholds[] = {8, 16, 32};
    for (int32_t k = 0; k < 3; ++k) {
        const double left = vx + (140 + 8 * k) * s;
        // The last argument asks for an outline only, so a bar is filled when the speed is above
        // its threshold: at 32 the first two are solid and the third is hollow.
        Draw_Rectangle(float(left), float(bottom - 22 * s), float(left + 4 * s), float(bottom - 6 * s),
                       !(speed > thresholds[k]));
    }
}

// What the last load refused or left out, across the top of the view.
void Notice(CInstance* self, CInstance* other, double vx, double vy, double vw, double s)
{
    const std::vector<std::string>& lines = EditorNotice_Lines();
    if (lines.empty()) return;
    Ship_FontSet(self, other, Fnt::font48, 1, 0, kNoticeColour);
    // The first line sits 24 screen units below the view's top and the others follow 64 apart,
    // both scaled with the zoom.
    double y = vy + 24 * s;
    for (const std::string& line : lines) {
        Text(self, other, vx + vw / 2, y, line, s);
        y += 64 * s;
    }
}

} // namespace

void fsl_Object_obj_level_editor_control_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Create_0");
    Settings(self);
    // PlacingOpen needs this value; until something is selected, clicks may place.
    Access_SetGlobalReal(gv::editor_selected, kNoone);
    Access_SetReal(self, iv::placeX, 0);
    Access_SetReal(self, iv::placeY, 0);
}

void fsl_Object_obj_level_editor_control_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Step_0");
    GridKeys(self, other);
    frame.SetLine(2);
    KeyPan(self);
    frame.SetLine(3);
    WheelZoom(self, other);
    frame.SetLine(4);
    // The drag comes last, so its correction applies to the view as the keys and the wheel have
    // left it.
    MiddleDrag(self, other);
    EditorNotice_Step();
}

void fsl_Object_obj_level_editor_control_Mouse_50(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Mouse_50");
    if (!PlacingOpen() || !Keyboard_Check(kKeyShift)) return;
    // The held event runs before the pressed one: the step of the press is the
    // pressed event's to place, or a Shift-drag would lay its first wall twice.
    if (Pressed(self, other, bf::mouse_check_button_pressed, kLeft)) return;
    // The preview's previous place is compared with the remembered one, and a change on either
    // axis is enough. After a wall at (256, 128), a previous place of (256, 128) lays nothing,
    // while (384, 128) lays another; holding still therefore does not stack walls.
    const double px = Access_BuiltinOf(Obj::obj_placement_preview, bv::xprevious, 0);
    const double py = Access_BuiltinOf(Obj::obj_placement_preview, bv::yprevious, 0);
    if (!Differ(px, Access_Real(self, iv::placeX)) && !Differ(py, Access_Real(self, iv::placeY))) return;
    frame.SetLine(2);
    Place(self, other);
    RememberCursor(self);
}

void fsl_Object_obj_level_editor_control_Mouse_53(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Mouse_53");
    if (!PlacingOpen()) return;
    // Remembered on every placing press, with or without Shift, so that a hold that follows does
    // not lay a second wall on the same place.
    RememberCursor(self);
    frame.SetLine(2);
    Place(self, other);
}

void fsl_Object_obj_level_editor_control_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Other_4");
    Settings(self);
}

void fsl_Object_obj_level_editor_control_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_Draw_0");
    const double vx = View(self, bv::view_xview), vy = View(self, bv::view_yview);
    const double vw = View(self, bv::view_wview), vh = View(self, bv::view_hview);
    const double s = Access_Real(self, iv::view_scale), bottom = vy + vh;
    const bool grid = Access_Equals(Access_Var(self, iv::grid_show), 1);
    // The lines are drawn in the current colour, so it must be set before GridLines; the font call
    // further down replaces it with white.
    Draw_SetColour(Game_RealToUint32(kGridColour));
    if (grid) GridLines(self, other, vx, vy, vw, vh);
    frame.SetLine(2);
    Ship_FontSet(self, other, 0, 0, 2, kColourWhite);
    if (grid) {
        const std::string size = Str(self, other, Access_Real(self, iv::grid_size));
        Text(self, other, vx + 4 * s, bottom - 4 * s, size + "x" + size, s);
    }
    // The figure is the view's scale, so a larger one means zoomed out: 200% shows twice the
    // room's width and height.
    Text(self, other, vx + 85 * s, bottom - 4 * s, Str(self, other, s * 100) + "%", s);
    frame.SetLine(3);
    CoordinateLabels(self, other, vx, vy, vw, vh, s);
    frame.SetLine(4);
    // The gauge sets no colour and takes the white left by the labels. It has to stay before
    // Notice, which changes the colour to yellow.
    SpeedGauge(self, vx, bottom, s);
    frame.SetLine(5);
    Notice(self, other, vx, vy, vw, s);
}

// The number in each key event's name is its key code: 27 is Escape, 77 is M, which loads, and 78
// is N, which saves.
void fsl_Object_obj_level_editor_control_KeyPress_27(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_KeyPress_27");
    Game_RequestEnd();
}

void fsl_Object_obj_level_editor_control_KeyPress_77(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_KeyPress_77");
    Ship_RunScript(self, other, fsl_Script_LoadLevel);
}

void fsl_Object_obj_level_editor_control_KeyPress_78(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_editor_control_KeyPress_78");
    Ship_RunScript(self, other, fsl_Script_SaveLevel);
}
