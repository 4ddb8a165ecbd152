// The events of obj_world_preview, compiled: the selected level's gravity
// (strength in g and an arrow for its direction), pressure and ship damage.
#include <string>

#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

// Shows figures for the level that the global level selects in levelData. Each step copies the
// strength and direction cells into grav and dir, which drawing then uses, so a step has to fill
// them before the first draw. The damage cell is not copied but read from the table while drawing.
void fsl_Object_obj_world_preview_Create_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_world_preview_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_world_preview_Step_0");
    const int32_t level = Game_ToInt32(Access_Global(gv::level));
    RValue* table = Access_Global(gv::levelData);
    // A cell that is not found leaves the earlier value in place; strength and direction are
    // handled separately, so one can change without the other.
    if (RValue* strength = Access_Cell(table, level, 4)) RValue_Assign(Access_Var(self, iv::grav), strength);
    frame.SetLine(1);
    if (RValue* direction = Access_Cell(table, level, 5)) RValue_Assign(Access_Var(self, iv::dir), direction);
}

void fsl_Object_obj_world_preview_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_world_preview_Draw_73");
    Menu_DrawSelf(self);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    frame.SetLine(1);
    Ship_FontSet(self, other, Fnt::font48, 0, 0, kMenuWhite);
    Menu_Text(self, other, x + 32, y + 10, "Gravity");
    frame.SetLine(3);
    Ship_FontSet(self, other, Fnt::font42, 1, 1, kMenuWhite);
    const double grav = Access_Real(self, iv::grav);
    // Only a positive strength gets a number and an arrow; zero or less shows a dash.
    if (Game_RealGreater(grav, 0)) {
        GameTemp g, total, decimals, text;
        // A strength of 9 counts as 1 g, so 4.5 is shown as 0.50 g.
        RValue_SetReal(&g, grav / 9);
        RValue_SetReal(&total, 3);
        RValue_SetReal(&decimals, 2);
        Game_Call(self, other, &text, bf::string_format, {&g, &total, &decimals});
        Menu_Text(self, other, x + 330, y + 140, (std::string(Game_ToText(&text)) + " g").c_str());
        frame.SetLine(5);
        Menu_Sprite(Spr::spr_vector_indicator, 0, x + 150, y + 140, 1.25, 1.25, Access_Real(self, iv::dir),
                    Access_Builtin(self, bv::image_blend), Access_Builtin(self, bv::image_alpha));
    } else {
        Menu_Text(self, other, x + 240, y + 140, "-");
    }
    frame.SetLine(7);
    Ship_FontSet(self, other, Fnt::font48, 0, 0, kMenuWhite);
    Menu_Text(self, other, x + 32, y + 200, "Pressure");
    Ship_FontSet(self, other, Fnt::font42, 1, 1, kMenuWhite);
    Menu_Text(self, other, x + 240, y + 330, "-");
    frame.SetLine(10);
    Ship_FontSet(self, other, Fnt::font48, 0, 0, kMenuWhite);
    Menu_Text(self, other, x + 32, y + 400, "Ship Damage");
    Ship_FontSet(self, other, Fnt::font42, 1, 1, kMenuWhite);
    RValue* damage = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 7);
    // The cell's number is the index into these words: 1 draws Moderate, and a value other than 0,
    // 1 or 2 matches no k and draws nothing.
    const char* damages[] = {"-", "Moderate", "Extensive"};
    for (int32_t k = 0; k < 3; ++k)
        if (Access_Equals(damage, k)) Menu_Text(self, other, x + 240, y + 530, damages[k]);
}
