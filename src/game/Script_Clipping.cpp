// clip_square: the room-anchored wall texture painted inside the caller's
// rectangle, one 512-pixel tile of Back_spr laid every 512 pixels from the
// room origin, in one, two or four parts.
#include <cmath>

#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Ship_Access.h"
#include "game/Ship_Code.h"

namespace {

constexpr double kTile = 512;

void Part(CInstance* self, CInstance* other, double left, double top, double width, double height, double x, double y)
{
    Ship_Call(self, other, "draw_sprite_part", {double(kSpriteBack), 0, left, top, width, height, x, y});
}

} // namespace

RValue* fsl_Script_clip_square(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_square");
    Game_ScriptResultInit(result);
    const double x = Ship_Builtin(self, "x"), y = Ship_Builtin(self, "y");
    Ship_SetReal(self, Slot::surfx, Ship_Call(self, other, "floor", {x / kTile}) * kTile);
    Ship_SetReal(self, Slot::surfy, Ship_Call(self, other, "floor", {y / kTile}) * kTile);
    Ship_SetReal(self, Slot::gapx, x - Ship_Real(self, Slot::surfx));
    Ship_SetReal(self, Slot::gapy, y - Ship_Real(self, Slot::surfy));
    const double w = Ship_Builtin(self, "sprite_width"), h = Ship_Builtin(self, "sprite_height");
    const double gapx = Ship_Real(self, Slot::gapx), gapy = Ship_Real(self, Slot::gapy);
    const bool wrapX = Ship_Above(gapx + w - kTile, 0);
    const bool wrapY = Ship_Above(gapy + h - kTile, 0);
    if (!wrapX && !wrapY) {
        Part(self, other, gapx, gapy, w, h, x, y);
    } else if (wrapX && !wrapY) {
        Ship_SetReal(self, Slot::extrax, gapx + w - kTile);
        const double extrax = Ship_Real(self, Slot::extrax);
        Part(self, other, gapx, gapy, kTile - gapx, h, x, y);
        Part(self, other, 0, gapy, extrax, h, x + w - extrax, y);
    } else if (wrapY && !wrapX) {
        Ship_SetReal(self, Slot::extray, gapy + h - kTile);
        const double extray = Ship_Real(self, Slot::extray);
        Part(self, other, gapx, gapy, w, kTile - gapy, x, y);
        Part(self, other, gapx, 0, w, extray, x, y + h - extray);
    } else {
        Ship_SetReal(self, Slot::extrax, gapx + w - kTile);
        Ship_SetReal(self, Slot::extray, gapy + h - kTile);
        const double extrax = Ship_Real(self, Slot::extrax), extray = Ship_Real(self, Slot::extray);
        Part(self, other, gapx, gapy, kTile - gapx, kTile - gapy, x, y);
        Part(self, other, 0, gapy, extrax, kTile - gapy, x + w - extrax, y);
        Part(self, other, gapx, 0, kTile - gapx, extray, x, y + h - extray);
        Part(self, other, 0, 0, extrax, extray, x + w - extrax, y + h - extray);
    }
    return result;
}
