// The events of obj_level_select_creator, compiled: at room start one level
// entry per level of the zone in a single row, 256 pixels apart, the zone's
// level data, and the row's scroll controller, whose range is what lies past
// the tenth entry.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kEntryWidth = 256, kRowY = 1008, kEntriesShown = 10;

} // namespace

void fsl_Object_obj_level_select_creator_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_creator_Other_4");
    Access_SetReal(self, iv::i, 0);
    frame.SetLine(1);
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(Access_Global(gv::zone)));
    const int32_t n = count != nullptr ? Game_RepeatCount(count) : 0;
    for (int32_t k = 0; k < n; ++k) {
        CInstance* entry = Ship_Create(0, 0, Obj::obj_level_select);
        const double i = Access_Real(self, iv::i);
        if (entry != nullptr) {
            Access_SetReal(entry, iv::num, i + 1);
            Access_SetReal(entry, iv::drawx, i * kEntryWidth + kEntryWidth / 2);
            Access_SetReal(entry, iv::drawy, kRowY);
        }
        Access_SetReal(self, iv::i, i + 1);
    }
    frame.SetLine(2);
    Menu_Script(self, other, fsl_Script_setLevelData);
    frame.SetLine(3);
    CInstance* scroll = Ship_Create(0, kRowY, Obj::obj_level_select_scroll);
    if (scroll != nullptr) Access_SetReal(scroll, iv::scrollmax, (Access_Real(self, iv::i) - kEntriesShown) * kEntryWidth);
}
