// The events of obj_hardpoint_preview, compiled: the selected level's
// hardpoint (cannon, energizer, tractor beam) and its number of targets.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

// Draws one column of captions and values for the level now selected in the menu. The create event
// stores nothing, so each draw reads the level number and its levelData row afresh and a new
// selection shows at once.
void fsl_Object_obj_hardpoint_preview_Create_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_hardpoint_preview_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_hardpoint_preview_Draw_73");
    Menu_DrawSelf(self);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const int32_t level = Game_ToInt32(Access_Global(gv::level));
    RValue* table = Access_Global(gv::levelData);
    frame.SetLine(1);
    Ship_FontSet(self, other, Fnt::font48, 1, 0, kMenuWhite);
    Menu_Text(self, other, x + 240, y + 10, "Hardpoints");
    Ship_FontSet(self, other, Fnt::font36, 0, 0, kMenuWhite);
    Menu_Text(self, other, x + 32, y + 76, "Cannon");
    Menu_Text(self, other, x + 32, y + 188, "Energizer");
    Menu_Text(self, other, x + 32, y + 300, "Tractor Beam");
    frame.SetLine(5);
    Ship_FontSet(self, other, Fnt::font32, 1, 0, kMenuWhite);
    // Column 8 holds a single code, so at most one of the three rows shows more than a dash. With
    // 4, for example, the cannon and energizer rows read "-" and the tractor beam row reads
    // "Mounted".
    RValue* hardpoint = Access_Cell(table, level, 8);
    const char* cannon = Access_Equals(hardpoint, 1) ? "Fixed" : Access_Equals(hardpoint, 2) ? "Gimballed" : "-";
    Menu_Text(self, other, x + 240, y + 140, cannon);
    Menu_Text(self, other, x + 240, y + 252, Access_Equals(hardpoint, 3) ? "Mounted" : "-");
    Menu_Text(self, other, x + 240, y + 364, Access_Equals(hardpoint, 4) ? "Mounted" : "-");
    frame.SetLine(9);
    Ship_FontSet(self, other, Fnt::font48, 1, 0, kMenuWhite);
    Menu_Text(self, other, x + 240, y + 400, "Targets");
    Ship_FontSet(self, other, Fnt::font42, 1, 1, kMenuWhite);
    RValue* targets = Access_Cell(table, level, 9);
    // A cell that is not found, or a count of 0 or less, shows as a dash. The null test has to
    // come first because Game_ToReal reads the cell.
    if (targets != nullptr && Game_RealGreater(Game_ToReal(targets), 0))
        Menu_TextValue(self, other, x + 240, y + 530, targets);
    else
        Menu_Text(self, other, x + 240, y + 530, "-");
}
