/*
 * Runs the option, control scheme and level buttons: it changes settings held in globals, saves
 * most of them to the options ini file and draws the buttons to match. A SettingSwitch ties a
 * global to its on value and its ini section and key; Switch_Create shows its state, and
 * Switch_Flip turns it, saves it and shows it again. Switch_GlobalIs and Switch_SchemeIs compare
 * the same globals to tell which choice is in force. Ini reads and writes work on the file opened
 * last, so each function that uses one opens and closes it within the same call.
 */
#include "game/Menu_Switches.h"

#include <cmath>
#include <string>

#include "data/Ini_Main.h"
#include "draw/Graphics_Text.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"
#include "game/Start_Common.h"

namespace {

// Left and top share 0, centre and middle share 1; horizontal and vertical alignment are set by
// separate calls, so the values do not clash.
constexpr int32_t kLeft = 0, kCentre = 1, kTop = 0, kMiddle = 1, kBottom = 2;
// The scheme description's corner, from the button's centre.
constexpr double kDescriptionX = -256, kDescriptionY = 75;
// The level buttons: the heading over the first one, the craft markers below.
constexpr double kHeadingX = -96, kHeadingY = -111, kMarkerX = -96, kMarkerY = 100, kMarkerStep = 48;

// The value truncated toward zero; false when the value is no number.
bool Truncated(RValue* value, double* whole)
{
    // On false, whole keeps what it held, so callers must look at the result before they use it.
    if (RValue_Kind(value) != VALUE_REAL) return false;
    *whole = std::trunc(value->val);
    return true;
}

// Without exact, the global's value is the frame, so 2 shows frame 2. With exact, 0 shows frame 0
// and the on value shows frame 1, whatever its size; another value leaves the frame as it was.
void SetFrame(CInstance* self, const SettingSwitch& setting)
{
    RValue* value = Access_Global(setting.global);
    if (!setting.exact) {
        Access_SetBuiltinValue(self, bv::image_index, value);
        return;
    }
    if (Access_Equals(value, 0)) Access_SetBuiltin(self, bv::image_index, 0);
    else if (Access_Equals(value, setting.on)) Access_SetBuiltin(self, bv::image_index, 1);
}

// Lays the sprite's frame 0 over the instance at full size and opacity, ignoring the instance's
// own scale, angle and blend.
void SelectedOver(CInstance* self, int32_t sprite = Spr::spr_button_selected)
{
    Menu_Sprite(sprite, 0, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), 1, 1, 0,
                kColourWhite, 1);
}

// draw_set_font, middle, centre (in that order), then the caption at (x, y)
// in the draw colour in force.
void Centred(CInstance* self, CInstance* other, int32_t font, const char* caption)
{
    Draw_SetFont(font);
    Draw_SetVAlign(kMiddle);
    Draw_SetHAlign(kCentre);
    Menu_Text(self, other, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), caption);
}

} // namespace

const char* Switch_OptionsFile()
{
    RValue* name = Access_Global(gv::options_file);
    return RValue_Kind(name) == VALUE_STRING ? Game_ToText(name) : "";
}

bool Switch_GlobalIs(int32_t global, double value)
{
    return Access_Equals(Access_Global(global), value);
}

void Switch_Create(CInstance* self, const SettingSwitch& setting)
{
    // The frame stands for the setting's state, so the sprite must not animate past it.
    Access_SetBuiltin(self, bv::image_speed, 0);
    SetFrame(self, setting);
}

int32_t Switch_Flip(CInstance* self, const SettingSwitch& setting)
{
    Ini_Open(Switch_OptionsFile());
    double whole = 0;
    int32_t flipped = 0;
    // The comparison is on the truncated value. With an on value of 1, a global of 1.7 counts as 1
    // and becomes 0, and 0.5 counts as 0 and becomes 1. A 2, or a value that is no number, matches
    // neither: nothing is written and 0 is returned.
    if (Truncated(Access_Global(setting.global), &whole)) {
        if (whole == setting.on) flipped = -1;
        else if (whole == 0) flipped = 1;
    }
    if (flipped != 0) {
        const double value = flipped > 0 ? setting.on : 0;
        Access_SetGlobalReal(setting.global, value);
        Ini_WriteReal(setting.section, setting.key, value);
    }
    Ini_Close();
    // Has to follow the change, because SetFrame reads the global again.
    SetFrame(self, setting);
    return flipped;
}

void Switch_Caption(CInstance* self, CInstance* other, int32_t font, std::initializer_list<SwitchLine> lines)
{
    Menu_DrawSelf(self);
    Ship_FontSet(self, other, font, kCentre, kMiddle, kColourWhite);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    for (const SwitchLine& line : lines) Menu_Text(self, other, x + line.dx, y + line.dy, line.text);
}

// Unlike Switch_Caption, this does not draw the instance, so whatever belongs under the text must
// be drawn before the call.
void Switch_Label(CInstance* self, CInstance* other, int32_t font, const char* text)
{
    Ship_FontSet(self, other, font, kCentre, kMiddle, kColourWhite);
    Menu_Text(self, other, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), text);
}

void Switch_DrawSelected(CInstance* self, bool selected)
{
    Menu_DrawSelf(self);
    if (selected) SelectedOver(self);
}

void Switch_Button(CInstance* self, CInstance* other, bool selected, const char* caption)
{
    // The order makes the layers: instance, selection mark, then caption on top.
    Switch_DrawSelected(self, selected);
    Centred(self, other, Fnt::font48, caption);
}

void Switch_SmallButton(CInstance* self, CInstance* other, bool selected, const char* caption)
{
    Menu_DrawSelf(self);
    if (selected) SelectedOver(self, Spr::spr_button_small_selected);
    Centred(self, other, Fnt::font24, caption);
}

void Switch_Scheme(CInstance* self, CInstance* other, double type, double throttle)
{
    // Picking a ready-made scheme clears custom, since Switch_SchemeIs reports a type as in force
    // only while custom is 0.
    Access_SetGlobalReal(gv::controls_custom, 0);
    Access_SetGlobalReal(gv::controls_type, type);
    Access_SetGlobalReal(gv::controls_throttle, throttle);
    Ini_Open(Switch_OptionsFile());
    Ini_WriteReal("controls", "custom", Access_GlobalReal(gv::controls_custom));
    Ini_WriteReal("controls", "type", Access_GlobalReal(gv::controls_type));
    Ini_WriteReal("controls", "throttle", Access_GlobalReal(gv::controls_throttle));
    Ini_Close();
    // The move comes last, once all three values are saved and the file is closed.
    Switch_GoUnlessIn(self, other, Rm::rm_options_controls);
}

bool Switch_InRoom(CInstance* self, int32_t room)
{
    const double current = Access_Builtin(self, bv::room);
    // Neither less nor greater counts as equal, which leaves the comparison to the game's own
    // rules for reals.
    return !Game_RealLess(current, room) && !Game_RealGreater(current, room);
}

void Switch_GoUnlessIn(CInstance* self, CInstance* other, int32_t room)
{
    // room_goto to the room already running would restart it, so that case does nothing.
    if (!Switch_InRoom(self, room)) Access_Call(self, other, bf::room_goto, {double(room)});
}

bool Switch_SchemeIs(double type)
{
    return Switch_GlobalIs(gv::controls_custom, 0) && Switch_GlobalIs(gv::controls_type, type);
}

void Switch_SchemeDraw(CInstance* self, CInstance* other, bool inForce, const char* caption,
                       const char* description)
{
    Switch_Button(self, other, inForce, caption);
    // Switch_Button leaves the middle and centre alignment and the large font in force; without
    // these three calls the description would be drawn with them.
    Draw_SetVAlign(kTop);
    Draw_SetHAlign(kLeft);
    Draw_SetFont(Fnt::font24);
    Menu_Text(self, other, Access_Builtin(self, bv::x) + kDescriptionX, Access_Builtin(self, bv::y) + kDescriptionY,
              description);
}

bool Switch_Sliders()
{
    return Switch_GlobalIs(gv::controls_type, 1) || Switch_GlobalIs(gv::controls_type, 2);
}

void Switch_LayoutFrame(CInstance* self, bool on, bool slidersOnly)
{
    // Layout pieces for sliders show only under control types 1 and 2. When slidersOnly is false,
    // visible is not touched at all.
    if (slidersOnly) Access_SetBuiltin(self, bv::visible, Switch_Sliders() ? 1 : 0);
    Access_SetBuiltin(self, bv::image_index, on ? 1 : 0);
}

void Switch_SetControl(int32_t global, const char* key, double value)
{
    Ini_Open(Switch_OptionsFile());
    Access_SetGlobalReal(global, value);
    Ini_WriteReal("controls", key, value);
    Ini_Close();
}

void Switch_SwapControl(int32_t global, const char* key, double a, double b)
{
    Ini_Open(Switch_OptionsFile());
    double whole = 0;
    // With a = 1 and b = 2, a 1 becomes 2 and a 2 becomes 1, while a 3 leaves both the global and
    // the file as they were.
    if (Truncated(Access_Global(global), &whole) && (whole == a || whole == b)) {
        const double value = whole == a ? b : a;
        Access_SetGlobalReal(global, value);
        Ini_WriteReal("controls", key, value);
    }
    Ini_Close();
}

void Switch_Assist(int32_t global)
{
    // Turns 1 into 0 and 0 into 1 after truncation, so 1.5 becomes 0; other values stay. Only the
    // global changes, as no ini file is opened here.
    double whole = 0;
    if (!Truncated(Access_Global(global), &whole)) return;
    if (whole == 1) Access_SetGlobalReal(global, 0);
    else if (whole == 0) Access_SetGlobalReal(global, 1);
}

void Switch_AssistDraw(CInstance* self, CInstance* other, int32_t global, const char* caption)
{
    Switch_Button(self, other, Switch_GlobalIs(global, 1), caption);
}

void Switch_LevelButton(CInstance* self, CInstance* other, double n)
{
    Menu_DrawSelf(self);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    if (Switch_GlobalIs(gv::level, n))
        SelectedOver(self, Spr::spr_button_ship_selected);
    Centred(self, other, Fnt::font48, std::to_string(int32_t(n)).c_str());
    // Button 1 alone draws the heading, up and to the left of its own position: at (300, 400) the
    // text goes to (204, 289).
    if (n != 1) return;
    Draw_SetVAlign(kBottom);
    Draw_SetHAlign(kLeft);
    Draw_SetFont(Fnt::font54);
    Menu_Text(self, other, x + kHeadingX, y + kHeadingY, "Level");
}

void Switch_LevelRecord(CInstance* self, CInstance* other, double n)
{
    Switch_LevelButton(self, other, n);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const std::string section = std::to_string(int32_t(n));
    Ini_Open("temp");
    const char* crafts[] = {"A", "B", "C", "D"};
    // The four markers stand at -96, -48, 0 and 48 from the button's x. The level number is the
    // section and the craft letter the key; the truncated entry picks the frame, so a missing one
    // shows frame 0.
    for (int32_t i = 0; i < 4; ++i) {
        // Each entry passes through the instance's own variable c, which is left holding the value
        // read for D.
        Access_SetReal(self, iv::c, Ini_ReadReal(section.c_str(), crafts[i], 0));
        Menu_Sprite(Spr::spr_check, std::trunc(Access_Real(self, iv::c)), x + kMarkerX + kMarkerStep * i,
                    y + kMarkerY, 1, 1, 0, kColourWhite, 1);
    }
    Ini_Close();
}

void Switch_TutorialChoose(double n, const char* ship)
{
    // The level is stored as a real but the ship as text; Menu_SandboxChoiceOpen reads the same
    // ship global and refuses one that is not a string.
    Access_SetGlobalReal(gv::level, n);
    RValue_SetString(Access_Global(gv::ship), ship);
}
