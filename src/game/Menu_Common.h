// Pieces of the menu code that several screens and buttons share: texts and
// sprites drawn the way the menus draw them, screens built and torn down by
// object, the click protocol's hover colours, the level list and reading one
// record from an ini file. Every function runs inside a compiled event, on its
// self and other.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/Game_Access.h"

struct RValue;
class CInstance;

// The colours the menus use.
constexpr double kMenuWhite = kColourWhite, kMenuBlack = 0, kMenuDarkGrey = 4210752;

// draw_text(x, y, text) and draw_text(x, y, value).
void Menu_Text(CInstance* self, CInstance* other, double x, double y, const char* text);
void Menu_TextValue(CInstance* self, CInstance* other, double x, double y, RValue* value);
// draw_text(x, y, time_string(seconds)).
void Menu_TimeText(CInstance* self, CInstance* other, double x, double y, double seconds);
// draw_sprite_ext(sprite, frame, x, y, xscale, yscale, angle, colour, alpha).
void Menu_Sprite(int32_t sprite, double frame, double x, double y, double xscale, double yscale, double angle,
                 double colour, double alpha);
// draw_self.
void Menu_DrawSelf(CInstance* self);

// global game_mode equals the text.
bool Menu_ModeIs(const char* mode);
void Menu_SetMode(const char* mode);
// global level differs from the real.
bool Menu_LevelIsNot(RValue* number);

// instance_create(x, y, object), for its effect.
void Menu_Create(double x, double y, int32_t object);
// instance_destroy of each object in order, each only when one exists.
void Menu_DestroyAll(CInstance* self, CInstance* other, std::initializer_list<int32_t> objects);
// instance_exists(object).
bool Menu_Exists(CInstance* self, CInstance* other, int32_t object);

// The level list of the level screens: one obj_level_select per level of
// global zone, 96 pixels apart, then uiscroll, uiscroll_max and the scroll
// controller. The stage object's own `i` counts the rows.
void Menu_BuildLevelList(CInstance* self, CInstance* other);

// ini_read_real(section, key, default) of the named file, opened and closed
// around the read; section and key are string() of the values.
double Menu_ReadRecord(CInstance* self, CInstance* other, const char* file, RValue* section, RValue* key,
                       double missing);
// The stars file's entry of the zone and level values.
double Menu_Stars(CInstance* self, CInstance* other, RValue* zone, RValue* level);

// A script's result as a real, run on self.
double Menu_Script(CInstance* self, CInstance* other,
                   RValue* (*script)(CInstance*, CInstance*, RValue*, int, RValue**),
                   std::initializer_list<double> args = {});

// The back buttons and the other captioned buttons: color and the parent's
// part of create, enter and leave.
void Menu_ButtonCreate(CInstance* self, CInstance* other);
void Menu_ButtonHover(CInstance* self, CInstance* other, double colour);
// draw_self, then the caption centred at (x + dx, y + dy) in the font and color.
void Menu_ButtonCaption(CInstance* self, CInstance* other, int32_t font, double dx, double dy, const char* caption);
// A mode button's release: when it was pressed and is open, the screen of
// the other mode goes and the button's own screen and mode come.
void Menu_ModeButtonRelease(CInstance* self, CInstance* other, int32_t otherScreen, int32_t screen, const char* mode);
// A mode button's draw end: its caption when open, else its frame and a lock.
void Menu_ModeButtonDraw(CInstance* self, CInstance* other, const char* caption);

// A zone card's standard stars: stars (the sum of the stars file's entries
// of the card's zone) and totalstars (3 a level), with i the level counter.
void Menu_ZoneCardStars(CInstance* self, CInstance* other);
// A click on an unlocked zone card: global zone and level 1, then the zone
// screen goes and the level screen of that zone is built.
void Menu_ZoneCardEnter(CInstance* self, CInstance* other, double zone);
// "label count/total"-style text: string(value) + "/" + string(total).
std::string Menu_CountText(CInstance* self, CInstance* other, double value, double total);

// The scroll controllers' create (which leaves global uiscroll alone) and
// step: a drag of any of the first eight pointers inside the instance's box
// moves global uiscroll along the axis (true: y), within -scrollmax and 0.
void Menu_ScrollCreate(CInstance* self, double scrollmax);
void Menu_ScrollStep(CInstance* self, CInstance* other, bool vertical);
