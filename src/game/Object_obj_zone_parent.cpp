// The events of obj_zone_parent, compiled: the zone cards of the zone screen.
// A card counts its zone's stars and medals when it is made; whether it is
// unlocked (a star a level, on average, in the zone before it) is read from
// the stars file afresh at every release and every draw.
#include <string>

#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

// Compares the stars of the zone before with that zone's entry in levelcount. For zone 3, with
// levelcount[2] at 20, 19 stars keep the card locked and 20 open it. Both the release and the draw
// ask here, so a click and the picture follow the same rule.
bool Unlocked(CInstance* self, CInstance* other)
{
    const double zone = Access_Real(self, iv::zone);
    // Zone 1 has no zone before it. Returning here keeps it open and avoids looking up stars and a
    // level count for zone 0.
    if (Access_Equals(Access_Var(self, iv::zone), 1)) return true;
    const double before = Menu_Script(self, other, fsl_Script_scr_stars_zone, {zone - 1});
    return Game_RealGreaterEqual(before, Access_ItemReal(Access_Global(gv::levelcount), Game_RealToInt32(zone - 1)));
}

// Asks for the card's medal count at one time factor. The callers treat the result as cumulative:
// a larger factor also counts what a smaller one does.
double Medals(CInstance* self, CInstance* other, double factor)
{
    return Menu_Script(self, other, fsl_Script_scr_medal_stars, {Access_Real(self, iv::zone), factor});
}

} // namespace

// The inherited event runs before color is set, so white is what the card starts with whatever the
// parent does to that variable. The medal counts need zone to be set by then. They are stored here
// and not recounted by the draw.
void fsl_Object_obj_zone_parent_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_parent_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(1);
    Menu_SetMode("Normal");
    frame.SetLine(2);
    Menu_ZoneCardStars(self, other);
    frame.SetLine(10);
    Event_PerformInherited(self, other);
    frame.SetLine(11);
    Access_SetReal(self, iv::color, kMenuWhite);
    frame.SetLine(12);
    const double gold = Medals(self, other, 1.05);
    Access_SetReal(self, iv::gol, gold);
    // The narrower counts are subtracted to leave each medal its own share. If the three factors
    // return 4, 9 and 15, gol becomes 4, sil 9 - 4 = 5 and bro 15 - 4 - 5 = 6.
    const double silver = Medals(self, other, 1.25) - gold;
    Access_SetReal(self, iv::sil, silver);
    Access_SetReal(self, iv::bro, Medals(self, other, 1.5) - gold - silver);
}

// A left release enters the zone only if the card is unlocked and clicked is 1. The lock is tested
// first, so the stars are looked up even for a release that clicked then rejects.
void fsl_Object_obj_zone_parent_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_parent_Mouse_7");
    if (!Unlocked(self, other) || !Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    frame.SetLine(1);
    Menu_ZoneCardEnter(self, other, Access_Real(self, iv::zone));
}

void fsl_Object_obj_zone_parent_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_parent_Mouse_10");
    Menu_ButtonHover(self, other, kMenuDarkGrey);
}

void fsl_Object_obj_zone_parent_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_parent_Mouse_11");
    Menu_ButtonHover(self, other, kMenuWhite);
}

// Draws the card first and the texts over it, in one of two layouts. A locked card shows only the
// stars still needed and returns; an open one shows the name, the level count and three blocks for
// Standard, Sandbox and Time Trial. The Standard and medal numbers come from instance variables,
// while the sandbox stars are looked up at each draw.
void fsl_Object_obj_zone_parent_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_parent_Draw_73");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double colour = Access_Real(self, iv::color), alpha = Access_Builtin(self, bv::image_alpha);
    const double zone = Access_Real(self, iv::zone);
    RValue* levelcount = Access_Global(gv::levelcount);
    if (!Unlocked(self, other)) {
        frame.SetLine(2);
        Ship_FontSet(self, other, Fnt::font48, 1, 1, colour);
        GameTemp floored, count;
        RValue_SetReal(&count, Access_ItemReal(levelcount, Game_RealToInt32(zone - 1)));
        // The level count is floored so that the text shows a whole number of stars: 20 levels and
        // 13 stars give "Earn 7 more". The # in the text is the line break of GameMaker's older
        // strings.
        Game_Call(self, other, &floored, bf::floor, {&count});
        const double missing = Game_ToReal(&floored) - Menu_Script(self, other, fsl_Script_scr_stars_zone, {zone - 1});
        GameTemp need;
        RValue_SetReal(&need, missing);
        const std::string text = "Earn " + Access_String(self, other, &need) + " more#stars to unlock";
        Menu_Text(self, other, x, y + 128, text.c_str());
        return;
    }
    const double levels = Access_ItemReal(levelcount, Game_RealToInt32(zone));
    frame.SetLine(3);
    Ship_FontSet(self, other, Fnt::font80, 1, 1, colour);
    Menu_TextValue(self, other, x - 144, y - 64, Access_Var(self, iv::name));
    Ship_FontSet(self, other, Fnt::font32, 1, 1, colour);
    Menu_TextValue(self, other, x + 336, y - 80, Access_Item(levelcount, Game_RealToInt32(zone)));
    Menu_Text(self, other, x + 336, y - 32, "Levels");
    frame.SetLine(4);
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x - 386, y + 48, "Standard");
    Menu_Sprite(Spr::spr_star_fill, 0, x - 342, y + 128, 0.4, 0.4, 0, colour, alpha);
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    Menu_Text(self, other, x - 298, y + 128,
              Menu_CountText(self, other, Access_Real(self, iv::stars), Access_Real(self, iv::totalstars)).c_str());
    frame.SetLine(7);
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x + 116, y + 48, "Sandbox");
    Menu_Sprite(Spr::spr_star_fill, 0, x + 160, y + 128, 0.4, 0.4, 0, colour, alpha);
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    const double sandbox = Menu_Script(self, other, fsl_Script_scr_sandbox_stars_zone, {zone});
    // The sandbox total is 21 for each level, so a zone of 10 levels counts towards 210.
    Menu_Text(self, other, x + 204, y + 128, Menu_CountText(self, other, sandbox, levels * 21).c_str());
    frame.SetLine(10);
    // All offsets are from the card's position. The columns work out as x1 = 34, x2 = 184 and x3 =
    // 334, 150 apart.
    const double base = -366, star = -38, x1 = base + 400, x2 = x1 + 150, x3 = x2 + 150, y1 = 278, y2 = -4;
    const struct {
        int32_t slot;
        double value;
    } layout[] = {{iv::base, base}, {iv::star, star}, {iv::x1, x1}, {iv::x2, x2},
                  {iv::x3, x3},     {iv::y1, y1},     {iv::y2, y2}};
    // The offsets are also stored on the instance, but the medal loop below takes them from the
    // local constants, so a change to the stored values does not move the drawing.
    for (const auto& l : layout) Access_SetReal(self, l.slot, l.value);
    frame.SetLine(11);
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x - 403, y + 278, "Time Trial");
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    const struct {
        int32_t frame, slot;
        double column;
    } medals[] = {{3, iv::gol, x1}, {2, iv::sil, x2}, {1, iv::bro, x3}};
    for (const auto& m : medals) {
        // Each icon sits 38 left of and 4 above its number: the first is drawn at x - 4, y + 274
        // and its count at x + 34, y + 278.
        Menu_Sprite(Spr::spr_star_fill, m.frame, x + m.column + star, y + y1 + y2, 0.37, 0.37, 0, colour, alpha);
        Menu_TextValue(self, other, x + m.column, y + y1, Access_Var(self, m.slot));
    }
}
