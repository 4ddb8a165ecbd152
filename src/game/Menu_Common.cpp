/*
 * Holds the shared parts of the menu screens: text and sprite drawing, mode and screen changes,
 * star records, the level list, buttons and drag scrolling. The pieces work together through
 * globals: the list builder resets uiscroll and sets uiscroll_max, and the scroll step moves
 * uiscroll between -scrollmax and 0. Menu_ScrollCreate must run before Menu_ScrollStep, which
 * keeps its drag state in the instance variables set there. Several loops count in the instance
 * variable i rather than in a local, so its value outlasts them.
 */
#include "game/Menu_Common.h"

#include <cmath>
#include <vector>

#include "builtins/Function_Misc.h"
#include "data/Ini_Main.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// The level rows: 96 pixels high, from the top of the screen down its
// right-hand 512 pixels; the list scrolls by what reaches below the screen.
constexpr double kRowHeight = 96, kRowX = 2048, kScreenHeight = 1440;
constexpr double kScrollX = 2038;

} // namespace

void Menu_TextValue(CInstance* self, CInstance* other, double x, double y, RValue* value)
{
    GameTemp px, py, drawn;
    RValue_SetReal(&px, x);
    RValue_SetReal(&py, y);
    Game_Call(self, other, &drawn, bf::draw_text, {&px, &py, value});
}

void Menu_Text(CInstance* self, CInstance* other, double x, double y, const char* text)
{
    GameTemp message;
    RValue_SetString(&message, text);
    Menu_TextValue(self, other, x, y, &message);
}

void Menu_TimeText(CInstance* self, CInstance* other, double x, double y, double seconds)
{
    GameTemp t, text;
    RValue_SetReal(&t, seconds);
    // The script turns the number into text, and its result is passed on as a value, so it is
    // drawn just as the script returned it.
    Game_CallScript(fsl_Script_time_string, self, other, &text, {&t});
    Menu_TextValue(self, other, x, y, &text);
}

void Menu_Sprite(int32_t sprite, double frame, double x, double y, double xscale, double yscale, double angle,
                 double colour, double alpha)
{
    Sprite_DrawExt(sprite, Game_RealToInt32(frame), float(x), float(y), float(xscale), float(yscale), float(angle),
                   Game_RealToUint32(colour), float(alpha));
}

void Menu_DrawSelf(CInstance* self)
{
    Instance_DrawSelf(self);
}

bool Menu_ModeIs(const char* mode)
{
    GameTemp text;
    RValue_SetString(&text, mode);
    return Access_SameText(Access_Global(gv::game_mode), &text);
}

void Menu_SetMode(const char* mode)
{
    RValue_SetString(Access_Global(gv::game_mode), mode);
}

bool Menu_LevelIsNot(RValue* number)
{
    return !Game_Equal(Access_Global(gv::level), number);
}

void Menu_Create(double x, double y, int32_t object)
{
    Ship_Create(x, y, object);
}

void Menu_DestroyAll(CInstance* self, CInstance* other, std::initializer_list<int32_t> objects)
{
    // Each object is looked for first, so a list may name screens that are not open.
    for (int32_t object : objects)
        if (Ship_Exists(self, other, object)) Ship_Destroy(self, other, object);
}

bool Menu_Exists(CInstance* self, CInstance* other, int32_t object)
{
    return Ship_Exists(self, other, object);
}

void Menu_BuildLevelList(CInstance* self, CInstance* other)
{
    Access_SetReal(self, iv::i, 1);
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(Access_Global(gv::zone)));
    // A zone without a count builds no rows, but the scroll values and the scroll object are still
    // set up below.
    const int32_t n = count != nullptr ? Game_RepeatCount(count) : 0;
    for (int32_t k = 0; k < n; ++k) {
        CInstance* row = Ship_Create(0, 0, Obj::obj_level_select);
        const double i = Access_Real(self, iv::i);
        if (row != nullptr) {
            Access_SetReal(row, iv::drawx, kRowX);
            // Rows are numbered from 1 but placed from 0: row 1 lies at 0, row 2 at 96.
            Access_SetReal(row, iv::drawy, kRowHeight * (i - 1));
            Access_SetReal(row, iv::num, i);
        }
        // This advances even when no row could be created, so the later rows keep their numbers
        // and places.
        Access_SetReal(self, iv::i, i + 1);
    }
    Access_SetGlobalReal(gv::uiscroll, 0);
    // After the loop i is one past the last row. With 20 rows it is 21, the list is 1920 high and
    // reaches 480 below the screen; with 10 rows the result is -480, which becomes 0, so nothing
    // scrolls.
    const double reach = kRowHeight * (Access_Real(self, iv::i) - 1) - kScreenHeight;
    Access_SetGlobalReal(gv::uiscroll_max, Game_RealLess(reach, 0) ? 0 : reach);
    Menu_Create(kScrollX, 0, Obj::obj_level_select_scroll);
}

double Menu_ReadRecord(CInstance* self, CInstance* other, const char* file, RValue* section, RValue* key,
                       double missing)
{
    Ini_Open(file);
    // Section and key are made text the same way here as in Menu_ZoneCardStars, so both find the
    // same entries.
    const std::string s = Access_String(self, other, section), k = Access_String(self, other, key);
    const double value = Ini_ReadReal(s.c_str(), k.c_str(), missing);
    Ini_Close();
    return value;
}

double Menu_Stars(CInstance* self, CInstance* other, RValue* zone, RValue* level)
{
    return Menu_ReadRecord(self, other, Game_ToText(Access_Global(gv::normal_stars_file)), zone, level, 0);
}

double Menu_Script(CInstance* self, CInstance* other,
                   RValue* (*script)(CInstance*, CInstance*, RValue*, int, RValue**),
                   std::initializer_list<double> args)
{
    // The vector gets its full size at once and never grows, so the pointers collected into it
    // stay valid through the script call.
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    size_t k = 0;
    for (double a : args) {
        RValue_SetReal(&values[k], a);
        pointers.push_back(&values[k++]);
    }
    GameTemp result;
    script(self, other, &result, int(pointers.size()), pointers.data());
    // A script that returns nothing leaves the result undefined, which reads as 0 instead of being
    // converted.
    const double real = RValue_Kind(&result) == VALUE_UNDEFINED ? 0 : Game_ToReal(&result);
    // The argument values are plain RValues in a vector, so they are released by hand; the result
    // is a GameTemp and is not in this loop.
    for (RValue& v : values) RValue_Release(&v);
    return real;
}

void Menu_ButtonCreate(CInstance* self, CInstance* other)
{
    // The colour is set before the inherited event, so the parent's code already runs with it.
    Access_SetReal(self, iv::color, kMenuWhite);
    Event_PerformInherited(self, other);
}

void Menu_ButtonHover(CInstance* self, CInstance* other, double colour)
{
    Access_SetReal(self, iv::color, colour);
    Event_PerformInherited(self, other);
}

void Menu_ButtonCaption(CInstance* self, CInstance* other, int32_t font, double dx, double dy, const char* caption)
{
    // The button's sprite comes first so that the caption lies on top of it.
    Menu_DrawSelf(self);
    Ship_FontSet(self, other, font, 1, 1, Access_Real(self, iv::color));
    Menu_Text(self, other, Access_Builtin(self, bv::x) + dx, Access_Builtin(self, bv::y) + dy, caption);
}

void Menu_ZoneCardStars(CInstance* self, CInstance* other)
{
    Access_SetReal(self, iv::stars, 0);
    Access_SetReal(self, iv::totalstars, 0);
    // The file stays open across the whole loop, so a zone's levels are read with one open and one
    // close.
    Ini_Open(Game_ToText(Access_Global(gv::normal_stars_file)));
    Access_SetReal(self, iv::i, 1);
    // This is the card's own zone, not the global one, so each card counts its own stars whichever
    // zone is selected.
    RValue* zone = Access_Var(self, iv::zone);
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(zone));
    const int32_t n = count != nullptr ? Game_RepeatCount(count) : 0;
    for (int32_t k = 0; k < n; ++k) {
        const std::string section = Access_String(self, other, zone);
        const std::string key = Access_String(self, other, Access_Var(self, iv::i));
        Game_AddInPlace(Access_Var(self, iv::stars), Ini_ReadReal(section.c_str(), key.c_str(), 0));
        // Every level adds 3 to the total whether or not it has a record: 20 levels give 60, and a
        // level without an entry adds 0 to stars.
        Game_AddInPlace(Access_Var(self, iv::totalstars), 3);
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    Ini_Close();
}

void Menu_ZoneCardEnter(CInstance* self, CInstance* other, double zone)
{
    // Zone and level are set before the next screen is created, so its create code finds the new
    // choice. The level always starts again at 1.
    Access_SetGlobalReal(gv::zone, zone);
    Access_SetGlobalReal(gv::level, 1);
    Ship_Destroy(self, other, Obj::obj_menu_stage2);
    Menu_Create(0, 0, Obj::obj_menu_stage3);
}

std::string Menu_CountText(CInstance* self, CInstance* other, double value, double total)
{
    GameTemp v, t;
    RValue_SetReal(&v, value);
    RValue_SetReal(&t, total);
    // Values 7 and 60 give "7/60".
    return Access_String(self, other, &v) + "/" + Access_String(self, other, &t);
}

void Menu_ScrollCreate(CInstance* self, double scrollmax)
{
    Access_SetReal(self, iv::initx, 0);
    Access_SetReal(self, iv::initscroll, 0);
    // -1 stands for no pointer held; a press puts the device's number here and its release puts -1
    // back.
    Access_SetReal(self, iv::mouse_device, -1);
    Access_SetReal(self, iv::scroll, 0);
    Access_SetReal(self, iv::scrollmax, scrollmax);
}

namespace {

// Nothing moves until the pointer is this far from the anchor.
constexpr double kDeadZone = 8;

bool PointerInside(CInstance* self, CInstance* other, double device)
{
    const double px = Access_Call(self, other, bf::device_mouse_x, {device});
    const double py = Access_Call(self, other, bf::device_mouse_y, {device});
    // The built-ins answer with reals, so anything above 0.5 is taken as true, here and in the
    // button tests.
    return Access_Call(self, other, bf::point_in_rectangle,
                       {px, py, Access_Builtin(self, bv::bbox_left), Access_Builtin(self, bv::bbox_top),
                        Access_Builtin(self, bv::bbox_right), Access_Builtin(self, bv::bbox_bottom)}) > 0.5;
}

double PointerAlong(CInstance* self, CInstance* other, double device, bool vertical)
{
    return Access_Call(self, other, vertical ? bf::device_mouse_y : bf::device_mouse_x, {device});
}

} // namespace

// Runs once per step in three stages: a press inside the box picks the device and sets the anchor,
// a held button moves uiscroll by the distance from that anchor, and a release ends the drag. The
// stages share mouse_device, initx and initscroll. Despite its name, initx holds a y position when
// vertical is set.
void Menu_ScrollStep(CInstance* self, CInstance* other, bool vertical)
{
    constexpr double kLeft = 1;
    // All eight devices are tried without stopping, so if two are pressed inside the box in one
    // step the higher number takes the drag.
    for (int32_t d = 0; d < 8; ++d)
        if (Access_Call(self, other, bf::device_mouse_check_button_pressed, {double(d), kLeft}) > 0.5 &&
            PointerInside(self, other, d)) {
            Access_SetReal(self, iv::mouse_device, d);
            Access_SetReal(self, iv::initx, PointerAlong(self, other, d, vertical));
            // The scroll at the press is kept because each later step works from it; adding to the
            // current uiscroll would count the same movement again every step.
            Access_SetReal(self, iv::initscroll, Access_GlobalReal(gv::uiscroll));
        }
    // Read after the loop, so a press found in this step is already followed here.
    const double device = Access_Real(self, iv::mouse_device);
    if (Access_Call(self, other, bf::device_mouse_check_button, {device, kLeft}) > 0.5 &&
        PointerInside(self, other, device)) {
        const double mx = PointerAlong(self, other, device, vertical);
        Access_SetReal(self, iv::mx, mx);
        const double initx = Access_Real(self, iv::initx);
        // The distance is measured from the anchor, not from the last step, so a slow drag also
        // gets past the dead zone. Once past it, the full distance counts, including the first 8
        // pixels.
        if (Game_RealGreater(std::abs(mx - initx), kDeadZone)) {
            // Stays 1 until the release, even if the pointer comes back to the anchor.
            Access_SetReal(self, iv::scroll, 1);
            const double scrollmax = Access_Real(self, iv::scrollmax);
            // Pressed at 500 with the scroll at -100 and now at 460, t is -140. With a scrollmax
            // of 480 that lies between -480 and 0 and is taken as it is.
            const double t = Access_Real(self, iv::initscroll) + mx - initx;
            if (Game_RealLessEqual(t, 0) && Game_RealGreaterEqual(t, -scrollmax)) {
                Access_SetGlobalReal(gv::uiscroll, t);
            } else if (Game_RealGreater(t, 0)) {
                // At either end the anchor moves to the pointer. Turning back then scrolls again
                // after the dead zone, without first undoing how far the pointer had overshot.
                Access_SetReal(self, iv::initx, mx);
                Access_SetReal(self, iv::initscroll, 0);
                Access_SetGlobalReal(gv::uiscroll, 0);
            } else {
                Access_SetReal(self, iv::initx, mx);
                Access_SetReal(self, iv::initscroll, -scrollmax);
                Access_SetGlobalReal(gv::uiscroll, -scrollmax);
            }
        }
    }
    // The pointer's place is not tested here, so a drag also ends when the button is let go
    // outside the box.
    if (Access_Call(self, other, bf::device_mouse_check_button_released, {device, kLeft}) > 0.5) {
        Access_SetReal(self, iv::scroll, 0);
        Access_SetReal(self, iv::mouse_device, -1);
    }
}

void Menu_ModeButtonRelease(CInstance* self, CInstance* other, int32_t otherScreen, int32_t screen, const char* mode)
{
    // Both must equal 1: a release without a click on this button, or on a locked one, changes
    // neither the screen nor the mode.
    if (!Access_Equals(Access_Var(self, iv::clicked), 1) || !Access_Equals(Access_Var(self, iv::unlocked), 1)) return;
    Game_SetLine(1);
    // The old screens go before the new one is created, so this destroys nothing of the new
    // screen.
    Menu_DestroyAll(self, other, {Obj::obj_menu_stage3, otherScreen});
    Game_SetLine(3);
    Menu_Create(0, 0, screen);
    Game_SetLine(4);
    Menu_SetMode(mode);
}

void Menu_ModeButtonDraw(CInstance* self, CInstance* other, const char* caption)
{
    if (Access_Equals(Access_Var(self, iv::unlocked), 1)) {
        Menu_ButtonCaption(self, other, Fnt::font24, 120, 32, caption);
        return;
    }
    Menu_DrawSelf(self);
    Ship_FontSet(self, other, Fnt::font24, 1, 1, Access_Real(self, iv::color));
    Game_SetLine(4);
    // A locked button shows the lock at a quarter of its size, at the offset where the caption
    // would otherwise be.
    Menu_Sprite(Spr::spr_lock, 0, Access_Builtin(self, bv::x) + 120, Access_Builtin(self, bv::y) + 32, 0.25, 0.25, 0,
                Access_Builtin(self, bv::image_blend), 1);
}
