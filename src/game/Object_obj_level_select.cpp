// The events of obj_level_select, compiled: one row of the level list. A row
// follows the list's scroll, shows its level's stars, sandbox stars and time
// star when the level is open in the current mode (a lock otherwise), and a
// click on an open row selects its level.
#include <string>

#include "builtins/Function_Misc.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

// Keeps each row in step with the shared scroll, level, zone and mode globals. Step places the row
// and stores unlocked, which the release and draw events read back instead of applying the rule
// again. A release writes the row's num to the global level, and the other events ask
// Menu_LevelIsNot whether the row is the selected one, so no row stores a selected flag. Frame 3
// marks the selection: Draw puts it on, and Step takes it off once the row is no longer selected.
constexpr double kSelected = 3;

// The unlock rule: level 1 always; in standard mode one more star in the zone
// for each further level; in sandbox a star of its own, in time trial all
// three; never past the zones' caps.
double Unlocked(CInstance* self, CInstance* other)
{
    RValue* num = Access_Var(self, iv::num);
    RValue* zone = Access_Global(gv::zone);
    double unlocked = 0;
    if (Access_Equals(num, 1)) unlocked = 1;
    const double zoneStars = Menu_Script(self, other, fsl_Script_scr_stars_zone, {Game_ToReal(zone)});
    // The tests up to the cap can only raise the result to 1. In standard mode level 4 needs num -
    // 1 = 3 stars, counted over the whole zone rather than on level 3.
    if (Game_RealGreaterEqual(zoneStars, Game_ToReal(num) - 1) && Menu_ModeIs("Normal")) unlocked = 1;
    const double own = Menu_Stars(self, other, zone, num);
    if (Game_RealGreater(own, 0) && Menu_ModeIs("Sandbox")) unlocked = 1;
    // The two comparisons together ask for equality with 3, so a level with two stars stays shut
    // in time trial.
    if (Game_RealGreaterEqual(own, 3) && Game_RealLessEqual(own, 3) && Menu_ModeIs("Time Trial")) unlocked = 1;
    const double n = Game_ToReal(num);
    // The cap has to come last because it overrides every rule above: level 5 of zone 1 or 2 is
    // locked whatever its stars, while zone 3 still allows level 5 and locks level 6.
    if (((Access_Equals(zone, 1) || Access_Equals(zone, 2)) && Game_RealGreater(n, 4)) ||
        (Access_Equals(zone, 3) && Game_RealGreater(n, 5)))
        unlocked = 0;
    return unlocked;
}

} // namespace

void fsl_Object_obj_level_select_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Create_0");
    Access_SetReal(self, iv::color, kMenuWhite);
    frame.SetLine(1);
    Event_PerformInherited(self, other);
    frame.SetLine(2);
    // A row counts as locked until its first Step has worked out the real value.
    Access_SetReal(self, iv::unlocked, 0);
}

void fsl_Object_obj_level_select_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Step_0");
    Access_SetBuiltin(self, bv::x, Access_Real(self, iv::drawx));
    // The scroll is added to the fixed drawy each step and never stored back into it, so the
    // offset does not build up.
    Access_SetBuiltin(self, bv::y, Access_Real(self, iv::drawy) + Access_GlobalReal(gv::uiscroll));
    frame.SetLine(2);
    RValue* num = Access_Var(self, iv::num);
    // Only a row still showing frame 3 goes back to frame 0; a row on another frame keeps it.
    if (Game_RealGreaterEqual(Access_Builtin(self, bv::image_index), kSelected) &&
        Game_RealLessEqual(Access_Builtin(self, bv::image_index), kSelected) && Menu_LevelIsNot(num))
        Access_SetBuiltin(self, bv::image_index, 0);
    frame.SetLine(3);
    // Worked out again on every step, so a change of mode, zone or stars reaches the row without
    // any notice to it.
    Access_SetReal(self, iv::unlocked, Unlocked(self, other));
}

// The selected row does not pass the press on to the inherited event; any other row does, even a
// locked one, since the lock is checked only on release.
void fsl_Object_obj_level_select_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Mouse_4");
    if (Menu_LevelIsNot(Access_Var(self, iv::num))) Event_PerformInherited(self, other);
}

void fsl_Object_obj_level_select_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Mouse_7");
    RValue* num = Access_Var(self, iv::num);
    // The release counts only for a row that was clicked, is not already selected and was unlocked
    // at its last Step.
    if (!Game_RealGreater(Access_Real(self, iv::clicked), 0.5) || !Menu_LevelIsNot(num) ||
        !Access_Equals(Access_Var(self, iv::unlocked), 1))
        return;
    frame.SetLine(1);
    // The level is stored before the scripts below run, so they find the new selection in the
    // global.
    RValue_Assign(Access_Global(gv::level), num);
    frame.SetLine(2);
    // The rows go back to white and frame 0 here, which clears the old selection's mark; the next
    // Draw marks the new one.
    Game_With(self, other, Obj::obj_level_select, [&] {
        Access_SetReal(self, iv::color, kMenuWhite);
        Access_SetBuiltin(self, bv::image_index, 0);
    });
    frame.SetLine(3);
    if (Menu_ModeIs("Sandbox")) Ship_RunScript(self, other, fsl_Script_sandbox_ships);
    frame.SetLine(4);
    // The board is fetched only while a leaderboard exists, because the time-trial screen starts
    // with the level picture and gets the leaderboard later.
    if (Menu_ModeIs("Time Trial") && Menu_Exists(self, other, Obj::obj_leaderboard))
        Ship_RunScript(self, other, fsl_Script_get_board);
}

// Entering the row darkens it and leaving turns it white again, but the selected row takes part in
// neither.
void fsl_Object_obj_level_select_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Mouse_10");
    if (Menu_LevelIsNot(Access_Var(self, iv::num))) Menu_ButtonHover(self, other, kMenuDarkGrey);
}

void fsl_Object_obj_level_select_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Mouse_11");
    if (Menu_LevelIsNot(Access_Var(self, iv::num))) Menu_ButtonHover(self, other, kMenuWhite);
}

void fsl_Object_obj_level_select_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_Draw_73");
    RValue* num = Access_Var(self, iv::num);
    // The frame is set before the row draws itself, so a new selection shows in this same draw.
    if (!Menu_LevelIsNot(num)) Access_SetBuiltin(self, bv::image_index, kSelected);
    frame.SetLine(1);
    Menu_DrawSelf(self);
    // The lock, number, stars and counts all share the line mid, 48 below the row's y.
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y), mid = y + 48;
    const double angle = Access_Builtin(self, bv::image_angle), alpha = Access_Builtin(self, bv::image_alpha);
    // A locked row ends here with its background and a half-size lock, so its stars variable is
    // not refreshed either.
    if (!Access_Equals(Access_Var(self, iv::unlocked), 1)) {
        frame.SetLine(2);
        Menu_Sprite(Spr::spr_lock, 0, x + 256, mid, 0.5, 0.5, 0, Access_Builtin(self, bv::image_blend), 1);
        return;
    }
    const double colour = Access_Real(self, iv::color);
    frame.SetLine(3);
    Ship_FontSet(self, other, Fnt::font48, 1, 1, colour);
    GameTemp numberText;
    Game_Call(self, other, &numberText, bf::string, {num});
    Menu_TextValue(self, other, x + 48, mid, &numberText);
    frame.SetLine(4);
    Access_SetReal(self, iv::stars, Menu_Stars(self, other, Access_Global(gv::zone), num));
    frame.SetLine(5);
    Menu_Script(self, other, fsl_Script_scr_star, {Game_ToReal(num)});
    frame.SetLine(6);
    const double columns[] = {x + 136, x + 186, x + 236};
    for (double column : columns) Menu_Sprite(Spr::spr_star_hollow, 0, column, mid, 0.25, 0.25, angle, colour, alpha);
    const double stars = Access_Real(self, iv::stars);
    // Filled stars go over the hollow ones from the left: with 2 stars, k = 0 and k = 1 pass and
    // the third column stays hollow.
    for (int32_t k = 0; k < 3; ++k)
        if (Game_RealGreater(stars, k)) Menu_Sprite(Spr::spr_star_fill, 0, columns[k], mid, 0.25, 0.25, angle, colour, alpha);
    frame.SetLine(7);
    Ship_FontSet(self, other, Fnt::font28, 1, 1, colour);
    const double n = Game_ToReal(num);
    // Levels 1 to 3 of zone 1 show their sandbox stars out of 24; every other level shows them out
    // of 21.
    const bool firstLevels = Access_Equals(Access_Global(gv::zone), 1) &&
                             (Access_Equals(num, 1) || Access_Equals(num, 2) || Access_Equals(num, 3));
    GameTemp sandbox;
    RValue_SetReal(&sandbox, Menu_Script(self, other, fsl_Script_scr_sandbox_stars_level, {n}));
    const std::string text = Access_String(self, other, &sandbox) + (firstLevels ? "/24" : "/21");
    Menu_Text(self, other, x + 340, mid, text.c_str());
    frame.SetLine(8);
    Menu_Sprite(Spr::spr_star_fill, Access_Real(self, iv::index), x + 448, mid, 0.25, 0.25, angle, colour, alpha);
}
