// lose_star: what a hit costs the ship, a star (or its last one) and the
// star-loss effect.
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Ship_Access.h"
#include "game/Ship_Code.h"
#include "game/Ship_Common.h"

RValue* fsl_Script_lose_star(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_lose_star");
    Game_ScriptResultInit(result);
    if (Ship_Exists(self, other, Obj::obj_game_over)) return result;
    // The online report of the hit belongs to the records client, which runs
    // only while the game is connected; this build has no connection.
    Ship_Create(0, 0, Obj::obj_star_loss);
    if (Ship_Above(Ship_Real(self, Slot::stars), 1)) {
        Ship_SetReal(self, Slot::stars, Ship_Real(self, Slot::stars) - 1);
        RValue_Assign(Ship_Var(self, Slot::collision_counter), Ship_Var(self, Slot::collision_count));
    } else if (Ship_Equals(Ship_Global(Slot::die), 0)) {
        Ship_SetReal(self, Slot::stars, 0);
    }
    return result;
}
