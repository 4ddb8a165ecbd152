// clip_square: the room-anchored wall texture painted inside the caller's
// rectangle, one 512-pixel tile of Back_spr laid every 512 pixels from the
// room origin, in one, two or four parts.
#include <cmath>

#include "code/Game_LinkRecord.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"

namespace {

constexpr double kTile = 512;
constexpr uint32_t kWhite = 0xFFFFFF;

// draw_sprite_part of Back_spr, frame 0, white at the drawing alpha.
void Part(double left, double top, double width, double height, double x, double y)
{
    if (CSprite* texture = Sprite_Data(kSpriteBack))
        CSprite_DrawPart(texture, 0, float(left), float(top), float(width), float(height), float(x), float(y), 1, 1,
                         kWhite, Draw_GetAlpha());
}

} // namespace

RValue* fsl_Script_clip_square(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_square");
    Game_ScriptResultInit(result);
    const double x = Ship_Builtin(self, bv::x), y = Ship_Builtin(self, bv::y);
    Ship_SetReal(self, iv::surfx, Ship_Call(self, other, bf::floor, {x / kTile}) * kTile);
    Ship_SetReal(self, iv::surfy, Ship_Call(self, other, bf::floor, {y / kTile}) * kTile);
    Ship_SetReal(self, iv::gapx, x - Ship_Real(self, iv::surfx));
    Ship_SetReal(self, iv::gapy, y - Ship_Real(self, iv::surfy));
    const double w = Ship_Builtin(self, bv::sprite_width), h = Ship_Builtin(self, bv::sprite_height);
    const double gapx = Ship_Real(self, iv::gapx), gapy = Ship_Real(self, iv::gapy);
    const bool wrapX = Ship_Above(gapx + w - kTile, 0);
    const bool wrapY = Ship_Above(gapy + h - kTile, 0);
    if (!wrapX && !wrapY) {
        Part(gapx, gapy, w, h, x, y);
    } else if (wrapX && !wrapY) {
        Ship_SetReal(self, iv::extrax, gapx + w - kTile);
        const double extrax = Ship_Real(self, iv::extrax);
        Part(gapx, gapy, kTile - gapx, h, x, y);
        Part(0, gapy, extrax, h, x + w - extrax, y);
    } else if (wrapY && !wrapX) {
        Ship_SetReal(self, iv::extray, gapy + h - kTile);
        const double extray = Ship_Real(self, iv::extray);
        Part(gapx, gapy, w, kTile - gapy, x, y);
        Part(gapx, 0, w, extray, x, y + h - extray);
    } else {
        Ship_SetReal(self, iv::extrax, gapx + w - kTile);
        Ship_SetReal(self, iv::extray, gapy + h - kTile);
        const double extrax = Ship_Real(self, iv::extrax), extray = Ship_Real(self, iv::extray);
        Part(gapx, gapy, kTile - gapx, kTile - gapy, x, y);
        Part(0, gapy, extrax, kTile - gapy, x + w - extrax, y);
        Part(gapx, 0, kTile - gapx, extray, x, y + h - extray);
        Part(0, 0, extrax, extray, x + w - extrax, y + h - extray);
    }
    return result;
}

// Not written yet; each keeps its place in the code table and gives 0.
RValue* fsl_Script_clip_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_clip_sqaure_complex(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_clip_sqaure_complex_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_clipping(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_clipping_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
