// The events of obj_zone_title, compiled: the zone and the mode named in the
// top right corner of the level screens.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_zone_title_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_zone_title_Draw_73");
    Ship_FontSet(self, other, Fnt::font80, 2, 0, kMenuWhite);
    frame.SetLine(1);
    const char* zones[] = {"Beginner", "Intermediate", "Advanced"};
    for (int32_t z = 1; z <= 3; ++z)
        if (Access_Equals(Access_Global(gv::zone), z)) Menu_Text(self, other, 2000, 0, zones[z - 1]);
    frame.SetLine(4);
    Ship_FontSet(self, other, Fnt::font42, 2, 0, kMenuWhite);
    frame.SetLine(5);
    const char* modes[][2] = {{"Normal", "Standard"}, {"Sandbox", "Sandbox"}, {"Time Trial", "Time Trial"}};
    for (const auto& mode : modes)
        if (Menu_ModeIs(mode[0])) Menu_Text(self, other, 1984, 112, mode[1]);
}
