/*
 * Works out from the globals zone, level and ship what the level screens show: the ships the
 * sandbox offers, the stars earned with one, and the level's picture. The level table gives the
 * level's own ship, while ini files named by globals give flown ships and stars through
 * Menu_ReadRecord. Nothing is cached here, so each call follows the globals as they stand. The
 * picture's create must run before its step and draw, since it picks the sprite whose frames the
 * step selects.
 */
#include "game/Menu_Modes.h"

#include <cstdlib>
#include <string>

#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

double Menu_LevelShip(CInstance* self, CInstance* other)
{
    RValue* cell = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 1);
    // -1 equals no ship number from 0 up, so without a cell Menu_IsLevelShip rules none of those
    // out.
    if (cell == nullptr) return -1;
    GameTemp number;
    Game_Call(self, other, &number, bf::real, {cell});
    return Game_ToReal(&number);
}

bool Menu_IsLevelShip(CInstance* self, CInstance* other, double ship)
{
    const double own = Menu_LevelShip(self, other);
    // The two comparisons together make an equality with tolerance; a plain == would miss a number
    // that is off by a rounding error.
    return Game_RealLessEqual(ship, own) && Game_RealGreaterEqual(ship, own);
}

bool Menu_SandboxShipOpen(CInstance* self, CInstance* other, double ship)
{
    GameTemp number;
    RValue_SetReal(&number, ship);
    // The ship number is both section and key, so ship 2's mark is key 2 of section 2; a missing
    // entry reads as 0, not flown.
    const double flown =
        Menu_ReadRecord(self, other, Game_ToText(Access_Global(gv::sandbox_ship_file)), &number, &number, 0);
    return flown != 0 || Access_Equals(&number, 3);
}

bool Menu_SandboxChoiceOpen(CInstance* self, CInstance* other)
{
    // The choice holds a ship number as text; anything else names no ship
    // of the choice.
    RValue* chosen = Access_Global(gv::ship);
    const char* text = RValue_Kind(chosen) == VALUE_STRING ? Game_ToText(chosen) : nullptr;
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    // strtod leaves end at the first character it could not use: "2" ends at the terminator and
    // passes, "2x" and "A" stop earlier and are refused.
    const double ship = std::strtod(text, &end);
    if (*end != '\0') return false;
    return Menu_SandboxShipOpen(self, other, ship) && !Menu_IsLevelShip(self, other, ship);
}

double Menu_SandboxStars(CInstance* self, CInstance* other, RValue* ship)
{
    const std::string file = std::string(Game_ToText(Access_Global(gv::sandbox_file))) +
                             Access_String(self, other, Access_Global(gv::zone));
    return Menu_ReadRecord(self, other, file.c_str(), Access_Global(gv::level), ship, 0);
}

void Menu_StarRow(CInstance* self, double x, double y, double gap, double scale, double stars)
{
    const double angle = Access_Builtin(self, bv::image_angle), blend = Access_Builtin(self, bv::image_blend);
    const double alpha = Access_Builtin(self, bv::image_alpha);
    for (int32_t k = 0; k < 3; ++k) Menu_Sprite(Spr::spr_star_hollow, 0, x + gap * k, y, scale, scale, angle, blend, alpha);
    // With stars at 2, k = 0 and k = 1 are filled and k = 2 is not, as 2 > 2 fails. The second
    // pass keeps filled stars above all the hollow ones, even when a small gap makes them overlap.
    for (int32_t k = 0; k < 3; ++k)
        if (Game_RealGreater(stars, k)) Menu_Sprite(Spr::spr_star_fill, 0, x + gap * k, y, scale, scale, angle, blend, alpha);
}

void Menu_LevelPictureCreate(CInstance* self)
{
    const int32_t sprites[] = {Spr::spr_level_preview_0, Spr::spr_level_preview_1, Spr::spr_level_preview_2,
                               Spr::spr_level_preview_3};
    for (int32_t zone = 0; zone < 4; ++zone)
        if (Access_Equals(Access_Global(gv::zone), zone)) Access_SetBuiltin(self, bv::sprite_index, sprites[zone]);
    Game_SetLine(4);
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void Menu_LevelPictureStep(CInstance* self)
{
    // The level number is the frame itself, so level 1 shows frame 1, and frame 0 stays free for
    // the overlay that the draw puts on top.
    Access_SetBuiltinValue(self, bv::image_index, Access_Global(gv::level));
}

void Menu_LevelPictureDraw(CInstance* self, double scale, double angle, double alpha)
{
    Menu_DrawSelf(self);
    Game_SetLine(1);
    Menu_Sprite(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, Access_Builtin(self, bv::x),
                Access_Builtin(self, bv::y), scale, scale, angle, Access_Builtin(self, bv::image_blend), alpha);
}
