// The first-generation menus' switches and buttons: two-state setting
// switches that write the options file at once, the control-scheme buttons,
// the custom-layout switches, the assist flags and the square level buttons.
// Every function runs inside a compiled event, on its self and other.
#pragma once

#include <cstdint>
#include <initializer_list>

class CInstance;

// A caption line drawn centred at (x + dx, y + dy).
struct SwitchLine {
    double dx, dy;
    const char* text;
};

// A setting switch: its global, its entry in the options file and its on
// value (off is 0). `exact` switches take their frame only from a value
// equal to off or on and keep it otherwise; the others show the value.
struct SettingSwitch {
    int32_t global;
    const char* section;
    const char* key;
    double on;
    bool exact;
};

// Create: image_speed 0 and the frame from the setting.
void Switch_Create(CInstance* self, const SettingSwitch& setting);
// Left released: the options file opened, the setting (truncated) flipped
// between off and on and written, the file closed; then the frame again.
// Returns +1 when switched on, -1 when switched off, 0 when left alone.
int32_t Switch_Flip(CInstance* self, const SettingSwitch& setting);
// draw_self, the font centred in white, the caption lines.
void Switch_Caption(CInstance* self, CInstance* other, int32_t font, std::initializer_list<SwitchLine> lines);

// font_set centred in white, then the text at (x, y).
void Switch_Label(CInstance* self, CInstance* other, int32_t font, const char* text);
// draw_self, and spr_button_selected over it while `selected`.
void Switch_DrawSelected(CInstance* self, bool selected);

// The options file's name: global options_file, or "" when it is no text.
const char* Switch_OptionsFile();
// The global holds a number equal to the value.
bool Switch_GlobalIs(int32_t global, double value);

// draw_self, spr_button_selected over it while `selected`, then the
// caption centred in font48 in the draw colour in force.
void Switch_Button(CInstance* self, CInstance* other, bool selected, const char* caption);

// The same with the small button's highlight, in font24.
void Switch_SmallButton(CInstance* self, CInstance* other, bool selected, const char* caption);

// A control-scheme button's press: controls_custom 0, the type and throttle,
// all three written; then rm_options_controls unless already there.
void Switch_Scheme(CInstance* self, CInstance* other, double type, double throttle);
// The current room is this one.
bool Switch_InRoom(CInstance* self, int32_t room);
// room_goto(room) unless the current room is that room.
void Switch_GoUnlessIn(CInstance* self, CInstance* other, int32_t room);
// A scheme button's draw: the highlight while in force, the caption in
// font48 and the description in font24 below the button's left edge.
void Switch_SchemeDraw(CInstance* self, CInstance* other, bool inForce, const char* caption,
                       const char* description);
// The fixed scheme with this type is in force.
bool Switch_SchemeIs(double type);

// A custom-layout switch's frame (and, for the slider options, visibility)
// from the globals.
void Switch_LayoutFrame(CInstance* self, bool on, bool slidersOnly);
// controls_type is 1 or 2: sliders are chosen.
bool Switch_Sliders();
// The options file opened, the control global set and written under
// "controls", the file closed.
void Switch_SetControl(int32_t global, const char* key, double value);
// The same for a value that truncates to a or b: it becomes the other one;
// any other value stays and nothing is written, but the file is still
// opened and closed.
void Switch_SwapControl(int32_t global, const char* key, double a, double b);

// An assist flag's press: 1 becomes 0, 0 becomes 1 (truncated), else kept.
void Switch_Assist(int32_t global);
// An assist button's draw: highlighted while the flag equals 1.
void Switch_AssistDraw(CInstance* self, CInstance* other, int32_t global, const char* caption);

// A square level button's draw: highlighted while global level equals n,
// its number, and over the first one the row's "Level" heading.
void Switch_LevelButton(CInstance* self, CInstance* other, double n);
// The level menu's button: also the four craft markers from "temp".
void Switch_LevelRecord(CInstance* self, CInstance* other, double n);
// A tutorial level button's choice: level n flown with ship `ship`.
void Switch_TutorialChoose(double n, const char* ship);
