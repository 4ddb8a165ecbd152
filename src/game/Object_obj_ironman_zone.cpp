// The events of obj_ironman_zone, compiled: the zone card of zone 4. It opens
// once every star of the Beginner or of the Intermediate zone is earned, and
// counts its levels' best times in seven medal tiers.
#include <string>

#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

// Shows a zone card that stays a plain notice until its unlock condition holds, then lists star
// totals and medal counts. The create event computes the medal counts once and leaves them in
// instance variables, which the draw event only reads. The unlock state is not stored: both the
// draw and the mouse release work it out again from the star scripts. Drawing also looks at the
// other zone cards, since a platinum time on one of them changes the medal layout here.
constexpr double kZone = 4;
// The gold tier lies between emerald (1.12) and silver (1.25).
constexpr double kGoldFactor = 1.18;

// Either zone is enough. Each level counts for three stars, so a zone of 10 levels needs exactly
// 30; the paired comparisons act as an equality test, and a total above 30 would not unlock the
// card.
bool Unlocked(CInstance* self, CInstance* other)
{
    RValue* levelcount = Access_Global(gv::levelcount);
    for (int32_t zone : {1, 2}) {
        const double all = 3 * Access_ItemReal(levelcount, zone);
        const double stars = Menu_Script(self, other, fsl_Script_scr_stars_zone, {double(zone)});
        if (Game_RealGreaterEqual(stars, all) && Game_RealLessEqual(stars, all)) return true;
    }
    return false;
}

} // namespace

void fsl_Object_obj_ironman_zone_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ironman_zone_Create_0");
    Access_SetReal(self, iv::zone, kZone);
    RValue_SetString(Access_Var(self, iv::name), "Ironman");
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(1);
    Menu_SetMode("Normal");
    Access_SetGlobalReal(gv::ironman_zone, 0);
    frame.SetLine(2);
    Menu_ZoneCardStars(self, other);
    frame.SetLine(3);
    Event_PerformInherited(self, other);
    // Set after the inherited event, so white is the colour the card starts with whatever that
    // event leaves there.
    Access_SetReal(self, iv::color, kMenuWhite);
    frame.SetLine(4);
    // Each tier: the levels within its factor less those of the finer tiers.
    const struct {
        int32_t slot;
        double factor;
    } tiers[] = {{iv::pla, 1.0}, {iv::rub, 1.04}, {iv::sap, 1.08}, {iv::eme, 1.12},
                 {iv::gol, kGoldFactor}, {iv::sil, 1.25}, {iv::bro, 1.5}};
    double counted = 0;
    // The script's count is cumulative, so the factors must rise from row to row or a tier could
    // come out negative. Counts of 2, 3, 3 and 5 for the first four factors store 2, 1, 0 and 2.
    for (const auto& tier : tiers) {
        const double within = Menu_Script(self, other, fsl_Script_scr_medal_stars, {kZone, tier.factor});
        Access_SetReal(self, tier.slot, within - counted);
        counted = within;
    }
}

void fsl_Object_obj_ironman_zone_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ironman_zone_Mouse_7");
    // A release on a locked card does nothing, and neither does one while clicked is not 1.
    if (!Unlocked(self, other) || !Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    frame.SetLine(1);
    Menu_ZoneCardEnter(self, other, kZone);
}

void fsl_Object_obj_ironman_zone_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ironman_zone_Mouse_10");
    Menu_ButtonHover(self, other, kMenuDarkGrey);
}

void fsl_Object_obj_ironman_zone_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ironman_zone_Mouse_11");
    Menu_ButtonHover(self, other, kMenuWhite);
}

void fsl_Object_obj_ironman_zone_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ironman_zone_Draw_73");
    Menu_DrawSelf(self);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double colour = Access_Real(self, iv::color), alpha = Access_Builtin(self, bv::image_alpha);
    frame.SetLine(1);
    if (!Unlocked(self, other)) {
        Ship_FontSet(self, other, Fnt::font48, 1, 1, colour);
        // The # is a line break in GameMaker text.
        Menu_Text(self, other, x, y + 128, "Earn all the stars in#a zone to unlock");
        return;
    }
    RValue* levelcount = Access_Global(gv::levelcount);
    const double levels = Access_ItemReal(levelcount, int32_t(kZone));
    frame.SetLine(3);
    Ship_FontSet(self, other, Fnt::font80, 1, 1, colour);
    Menu_TextValue(self, other, x - 144, y - 64, Access_Var(self, iv::name));
    Ship_FontSet(self, other, Fnt::font32, 1, 1, colour);
    Menu_TextValue(self, other, x + 336, y - 80, Access_Item(levelcount, int32_t(kZone)));
    Menu_Text(self, other, x + 336, y - 32, "Levels");
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x - 448, y + 48, "Standard");
    Menu_Sprite(Spr::spr_star_fill, 0, x - 416, y + 128, 0.4, 0.4, 0, colour, alpha);
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    Menu_Text(self, other, x - 372, y + 128,
              Menu_CountText(self, other, Access_Real(self, iv::stars), Access_Real(self, iv::totalstars)).c_str());
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x - 448, y + 248, "Sandbox");
    Menu_Sprite(Spr::spr_star_fill, 0, x - 416, y + 328, 0.4, 0.4, 0, colour, alpha);
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    const double sandbox = Menu_Script(self, other, fsl_Script_scr_sandbox_stars_zone, {kZone});
    // The sandbox total is 36 for each level, so 10 levels give a total of 360.
    Menu_Text(self, other, x - 372, y + 328, Menu_CountText(self, other, sandbox, levels * 36).c_str());
    frame.SetLine(10);
    // A zone card that never counted platinum times reads as none.
    Access_SetReal(self, iv::plat, 0);
    // Inside the block self is the visited zone card, so this card is kept aside to receive the
    // flag. Clearing plat before the loop lets it fall back to 0 once no card has a platinum
    // count.
    CInstance* card = self;
    Game_With(self, other, Obj::obj_zone_parent, [&] {
        RValue* pla = Access_Var(self, iv::pla);
        if (RValue_Kind(pla) != VALUE_UNDEFINED && Game_RealGreater(Game_ToReal(pla), 0))
            Access_SetReal(card, iv::plat, 1);
    });
    frame.SetLine(11);
    const bool plat = Access_Equals(Access_Var(self, iv::plat), 1);
    // With platinum the two upper rows move down to 194 and 260, which frees height 128 for the
    // platinum entry; the bottom row stays at 328.
    const double x1 = plat ? 96 : 112, x2 = 256 + x1, x3 = 64;
    const double y1 = plat ? 194 : 128, y2 = plat ? 260 : 228, y3 = 328;
    const struct {
        int32_t slot;
        double value;
    } layout[] = {{iv::x1, x1}, {iv::x2, x2}, {iv::x3, x3}, {iv::y1, y1}, {iv::y2, y2}, {iv::y3, y3}};
    // These variables only receive copies: the drawing below uses the local values.
    for (const auto& l : layout) Access_SetReal(self, l.slot, l.value);
    if (plat) {
        // With x1 at 96 and x2 at 352 this gives 224, so the star sits at x + 160 and its count at
        // x + 224, between the two medal columns.
        const double x0 = x2 - x1 - x3 / 2, y0 = 128;
        Access_SetReal(self, iv::x0, x0);
        Access_SetReal(self, iv::y0, y0);
        frame.SetLine(12);
        Menu_Sprite(Spr::spr_star_fill, 7, x + x0 - x3, y + y0, 0.4, 0.4, 0, colour, alpha);
        // Relies on the font and alignment set for the sandbox count, so it has to come before the
        // switch to the larger heading font.
        Menu_TextValue(self, other, x + x0, y + y0, Access_Var(self, iv::pla));
    }
    frame.SetLine(13);
    Ship_FontSet(self, other, Fnt::font48, 0, 1, colour);
    Menu_Text(self, other, x + 64, y + 48, "Time Trial");
    Ship_FontSet(self, other, Fnt::font36, 0, 1, colour);
    const struct {
        int32_t slot, frame;
        double column, row;
    } medals[] = {{iv::gol, 3, x1, y1}, {iv::sil, 2, x1, y2}, {iv::bro, 1, x1, y3},
                  {iv::rub, 6, x2, y1}, {iv::sap, 5, x2, y2}, {iv::eme, 4, x2, y3}};
    // Each star stands x3 to the left of its count. Platinum is not in this table because it is
    // drawn above, and only when some card has it.
    for (const auto& m : medals) {
        Menu_Sprite(Spr::spr_star_fill, m.frame, x + m.column - x3, y + m.row, 0.37, 0.37, 0, colour, alpha);
        Menu_TextValue(self, other, x + m.column, y + m.row, Access_Var(self, m.slot));
    }
}
