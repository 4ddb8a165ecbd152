/*
 * Clears the player's controls and thrust when a level ends, and draws the closing message at a
 * place that follows view 0.
 */
#include "game/Level_End.h"

#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

void Level_RemoveControls(CInstance* self, CInstance* other)
{
    int32_t line = 0;
    for (int32_t control : {Obj::obj_slider, Obj::obj_digital_button, Obj::obj_vector_indicator, Obj::obj_key_grid}) {
        Game_SetLine(line++);
        if (Ship_Exists(self, other, control)) Ship_Destroy(self, other, control);
    }
    RValue* thrust = Access_Global(gv::thrust);
    for (int32_t i = 0; i < 4; ++i) {
        // The line number runs on from the loop above: controls take 0 to 3, thrust items 4 to 7.
        Game_SetLine(line++);
        Access_SetItemReal(thrust, i, 0);
    }
}

void Level_DrawEndText(CInstance* self, CInstance* other, const char* text)
{
    Ship_FontSet(self, other, Fnt::font54, 1, 1, kColourWhite);
    Game_SetLine(1);
    GameTemp x, y, message, drawn;
    // With the view at (100, 50) the text goes to (1380, 410).
    RValue_SetReal(&x, Access_Builtin(self, bv::view_xview) + 1280);
    RValue_SetReal(&y, Access_Builtin(self, bv::view_yview) + 720 - 360);
    RValue_SetString(&message, text);
    Game_Call(self, other, &drawn, bf::draw_text, {&x, &y, &message});
}
