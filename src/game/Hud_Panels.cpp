/*
 * Draws the panels over a level in a fixed order: the wreck fade at the bottom, then the star, hit
 * or clock panel at the right, then the objective and the frame rate. Each panel first calls
 * PlacePanel, which writes its place to the display's xview and yview, and then draws from those
 * two fields, so a panel's drawing must be finished before the next one is placed. Objective
 * writes its text to a field as well, which lets a text outlast the frame that made it.
 */
#include "game/Hud_Draw.h"

#include <cstring>

#include "code/Game_LinkRecord.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_Docking.h"
#include "game/Ship_Common.h"
#include "game/Time_Clock.h"

namespace {

// Layout places on the 2560 × 1440 reference screen.
constexpr double kRightPanelX = 2373, kCentreX = 1280, kPanelY = 82;
// The docking zone counts as reached within this distance of the ship.
constexpr double kDockingReach = 120;

bool HudOn()
{
    return Game_RealToInt32(Access_GlobalReal(gv::UIToggle)) == 1;
}

bool ModeIs(const char* mode)
{
    // A game_mode that yields no text matches no mode, so neither the star panel nor the clock
    // panel shows. The comparison is case-sensitive.
    const char* text = RValue_GetStringPtr(Access_Global(gv::game_mode));
    return text != nullptr && std::strcmp(text, mode) == 0;
}

// A layout length at the current zoom: round(n × zoom).
double Scaled(CInstance* self, CInstance* other, double n)
{
    return Access_Call(self, other, bf::round, {n * Access_GlobalReal(gv::zoom)});
}

void DrawSprite(int32_t sprite, double x, double y)
{
    // A sprite index without data draws nothing.
    if (CSprite* data = Sprite_Data(sprite)) CSprite_DrawSimple(data, 0, float(x), float(y));
}

void FontSet(CInstance* self, CInstance* other, int32_t font, double halign, double valign)
{
    Ship_FontSet(self, other, font, halign, valign, kColourWhite);
}

void DrawText(CInstance* self, CInstance* other, double x, double y, RValue* text)
{
    GameTemp px, py, shown, drawn;
    RValue_SetReal(&px, x);
    RValue_SetReal(&py, y);
    // The value goes through the string builtin first, so callers may pass a number, such as the
    // hit count, as well as a text.
    Game_Call(self, other, &shown, bf::string, {text});
    Game_Call(self, other, &drawn, bf::draw_text, {&px, &py, &shown});
}

// The panel's place: xview, yview at a layout point from the view's corner.
void PlacePanel(CInstance* self, CInstance* other, double layoutX)
{
    // At zoom 0.5 with the view at x 300, the centre panel lands at 300 + 640 = 940, and its y
    // lies 41 below the view's top.
    Access_SetReal(self, iv::xview, Access_Builtin(self, bv::view_xview) + Scaled(self, other, layoutX));
    Access_SetReal(self, iv::yview, Access_Builtin(self, bv::view_yview) + Scaled(self, other, kPanelY));
}

// "label" + string(done) + "/" + string(total) into the objective.
void CountText(CInstance* self, CInstance* other, const char* label, int32_t done, int32_t total)
{
    ConcatBuffer join;
    ConcatBuffer_Append(&join, label);
    GameTemp text;
    // done and total are slots of global variables and not the counts themselves. With 2 and 5 in
    // them the battery label gives "Charge Batteries: 2/5".
    Game_Call(self, other, &text, bf::string, {Access_Global(done)});
    ConcatBuffer_AppendValue(&join, &text);
    ConcatBuffer_Append(&join, "/");
    Game_Call(self, other, &text, bf::string, {Access_Global(total)});
    ConcatBuffer_AppendValue(&join, &text);
    ConcatBuffer_Take(&join, Access_Var(self, iv::objective));
}

// object.variable: of the object's first instance; 0 when it has none.
double FirstInstanceReal(int32_t object, int32_t slot)
{
    return Access_RealOf(object, slot, 0);
}

void DockingText(CInstance* self, CInstance* other)
{
    // The first sensor's scale is read as a fraction and rounded down: 0.076 becomes 7 and shows
    // as "07", 0.5 shows as "50" and 1 as "100". Without a sensor the value is 0 and shows as
    // "00".
    Access_SetReal(self, iv::rpercent, Access_Call(self, other, bf::floor, {FirstInstanceReal(Obj::obj_physics_sensor, iv::scale) * 100}));
    const double rpercent = Access_Real(self, iv::rpercent);
    RValue* percent = Access_Var(self, iv::percent);
    ConcatBuffer join;
    if (Access_Equals(Access_Var(self, iv::rpercent), 0)) {
        RValue_SetString(percent, "00");
    } else {
        if (Game_RealLess(rpercent, 10)) ConcatBuffer_Append(&join, "0");
        GameTemp digits;
        Game_Call(self, other, &digits, bf::string, {Access_Var(self, iv::rpercent)});
        ConcatBuffer_AppendValue(&join, &digits);
        ConcatBuffer_Take(&join, percent);
    }
    // The buffer that built the digits is used again, which relies on ConcatBuffer_Take having
    // emptied it; otherwise the digits would also stand in front of this text.
    ConcatBuffer_Append(&join, "Stop in Docking Zone: ");
    ConcatBuffer_AppendValue(&join, percent);
    ConcatBuffer_Append(&join, "%");
    ConcatBuffer_Take(&join, Access_Var(self, iv::objective));
}

// The objective text; an open level with no counted objective keeps the
// previous frame's text.
void Objective(CInstance* self, CInstance* other, bool wrecked)
{
    RValue* objective = Access_Var(self, iv::objective);
    if (Access_Equals(Access_Global(gv::zone), 0)) {
        RValue_SetString(objective, "Fly Aimlessly");
    } else if (!Level_ObjectivesComplete()) {
        // The first kind with a count above 0 wins, in the order targets, balls, batteries. A
        // level with both targets and batteries shows the target line for as long as target_count
        // is above 0 and the objectives are not complete.
        if (Game_RealGreater(Access_GlobalReal(gv::target_count), 0))
            CountText(self, other, "Fire at and Hit Targets: ", gv::targets_hit, gv::target_count);
        else if (Game_RealGreater(Access_GlobalReal(gv::ball_count), 0))
            CountText(self, other, "Collect Packeges: ", gv::balls_collected, gv::ball_count);
        else if (Game_RealGreater(Access_GlobalReal(gv::battery_count), 0))
            CountText(self, other, "Charge Batteries: ", gv::batteries_charged, gv::battery_count);
    } else if (Game_RealGreater(Access_Call(self, other, bf::distance_to_object, {double(Obj::obj_physics_sensor)}),
                                kDockingReach)) {
        RValue_SetString(objective, "Navigate to Docking Zone");
    } else {
        DockingText(self, other);
    }
    // Comes last so that it replaces whichever text was chosen above.
    if (wrecked) RValue_SetString(objective, "Press any key to continue");
}

} // namespace

bool Hud_ControlsShown(CInstance* self, CInstance* other)
{
    return !Ship_Exists(self, other, Obj::obj_ship_crashed) && HudOn();
}

void Hud_DrawPanels(CInstance* self, CInstance* other)
{
    const bool wrecked = Ship_Exists(self, other, Obj::obj_ship_crashed);
    const bool training = Access_Equals(Access_Global(gv::zone), 0);
    const double zoom = Access_GlobalReal(gv::zoom);
    if (wrecked) {
        // The view's width and height are passed as the scale factors, which makes a sprite one
        // pixel across fill the view. Drawn before the panels, the fade lies beneath them.
        Sprite_DrawExt(Spr::spr_death_fade, 0, float(Access_Builtin(self, bv::view_xview)),
                       float(Access_Builtin(self, bv::view_yview)), float(Access_Builtin(self, bv::view_wview)),
                       float(Access_Builtin(self, bv::view_hview)), 0, uint32_t(kColourWhite), 1);
    }
    Game_SetLine(2);
    // Shared by the star and clock panels, so neither shows in zone 0, over a wreck or with the
    // HUD switched off.
    const bool panels = !training && !wrecked && HudOn();
    if (panels && (ModeIs("Normal") || ModeIs("Sandbox"))) {
        PlacePanel(self, other, kRightPanelX);
        Access_SetReal(self, iv::scale, 0.5 * zoom);
        const double x = Access_Real(self, iv::xview), y = Access_Real(self, iv::yview);
        const float scale = float(Access_Real(self, iv::scale));
        DrawSprite(Spr::spr_star_grid, x, y);
        // The distance between neighbouring stars: 50 at zoom 0.5, so the three stand at x - 50, x
        // and x + 50.
        const double step = Scaled(self, other, 100);
        const float angle = float(Access_Builtin(self, bv::image_angle));
        const uint32_t blend = Game_RealToUint32(Access_Builtin(self, bv::image_blend));
        const float alpha = float(Access_Builtin(self, bv::image_alpha));
        for (int32_t k = -1; k <= 1; ++k)
            Sprite_DrawExt(Spr::spr_star_hollow, 0, float(x + k * step), float(y), scale, scale, angle, blend, alpha);
        const double count = FirstInstanceReal(Obj::obj_ship, iv::stars);
        // The star at k is filled when the count exceeds k + 1, that is above 0, 1 and 2 from left
        // to right: a count of 2 fills the left and middle ones. The hollow stars are drawn first
        // so that the filled ones cover them.
        for (int32_t k = -1; k <= 1; ++k)
            if (Game_RealGreater(count, k + 1))
                Sprite_DrawExt(Spr::spr_star_fill, 0, float(x + k * step), float(y), scale, scale, angle, blend, alpha);
    }
    Game_SetLine(6);
    // Depends on the zone alone: the hit panel also shows with the HUD off or the ship wrecked.
    if (training) {
        PlacePanel(self, other, kRightPanelX);
        DrawSprite(Spr::spr_star_grid, Access_Real(self, iv::xview), Access_Real(self, iv::yview));
        FontSet(self, other, Fnt::font48, 1, 2);
        // The font is aligned by its bottom here, so the text ends 32 below the panel's centre
        // point. The 32 is not scaled by the zoom, unlike the layout places.
        DrawText(self, other, Access_Real(self, iv::xview), Access_Real(self, iv::yview) + 32, Access_Global(gv::hits));
    }
    Game_SetLine(8);
    if (panels && ModeIs("Time Trial")) {
        Time_ClockText(self, other, Access_GlobalReal(gv::timer));
        PlacePanel(self, other, kRightPanelX);
        Access_SetReal(self, iv::scale, zoom);
        DrawSprite(Spr::spr_star_grid, Access_Real(self, iv::xview), Access_Real(self, iv::yview));
        FontSet(self, other, Fnt::font48, 1, 1);
        DrawText(self, other, Access_Real(self, iv::xview), Access_Real(self, iv::yview), Access_Var(self, iv::time));
    }
    Game_SetLine(11);
    // With the HUD off the objective text is not worked out either, so the field keeps its last
    // value until the HUD comes back.
    if (!HudOn()) return;
    Objective(self, other, wrecked);
    Game_SetLine(12);
    PlacePanel(self, other, kCentreX);
    Access_SetReal(self, iv::scale, zoom);
    DrawSprite(Spr::spr_objective, Access_Real(self, iv::xview), Access_Real(self, iv::yview));
    FontSet(self, other, Fnt::font48, 1, 2);
    DrawText(self, other, Access_Real(self, iv::xview), Access_Real(self, iv::yview) + 32, Access_Var(self, iv::objective));
    Game_SetLine(14);
    FontSet(self, other, Fnt::font12, 0, 1);
    ConcatBuffer join;
    ConcatBuffer_Append(&join, "FPS = ");
    GameTemp rate, text;
    Game_Call(self, other, &rate, bf::string, {Access_Var(self, iv::dfps)});
    ConcatBuffer_AppendValue(&join, &rate);
    // Taken into a temporary of its own, because the objective field has to keep its text for
    // later frames.
    ConcatBuffer_Take(&join, &text);
    DrawText(self, other, Access_Builtin(self, bv::view_xview) + 16, Access_Builtin(self, bv::view_yview) + 16, &text);
}
