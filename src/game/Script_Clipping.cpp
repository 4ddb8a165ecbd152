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
#include "game/Game_Access.h"

namespace {

constexpr double kTile = 512;
constexpr uint32_t kWhite = 0xFFFFFF;

// draw_sprite_part of Back_spr, frame 0, white at the drawing alpha.
void Part(double left, double top, double width, double height, double x, double y)
{
    if (CSprite* texture = Sprite_Data(Spr::Back_spr))
        CSprite_DrawPart(texture, 0, float(left), float(top), float(width), float(height), float(x), float(y), 1, 1,
                         kWhite, Draw_GetAlpha());
}

} // namespace

RValue* fsl_Script_clip_square(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_clip_square");
    Game_ScriptResultInit(result);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    Access_SetReal(self, iv::surfx, Access_Call(self, other, bf::floor, {x / kTile}) * kTile);
    frame.SetLine(1);
    Access_SetReal(self, iv::surfy, Access_Call(self, other, bf::floor, {y / kTile}) * kTile);
    frame.SetLine(2);
    Access_SetReal(self, iv::gapx, x - Access_Real(self, iv::surfx));
    frame.SetLine(3);
    Access_SetReal(self, iv::gapy, y - Access_Real(self, iv::surfy));
    const double w = Access_Builtin(self, bv::sprite_width), h = Access_Builtin(self, bv::sprite_height);
    const double gapx = Access_Real(self, iv::gapx), gapy = Access_Real(self, iv::gapy);
    const bool wrapX = Access_Above(gapx + w - kTile, 0);
    const bool wrapY = Access_Above(gapy + h - kTile, 0);
    // Each case's first statement on its own line, then one part a line.
    frame.SetLine(5);
    if (!wrapX && !wrapY) {
        frame.SetLine(6);
        Part(gapx, gapy, w, h, x, y);
    } else if (wrapX && !wrapY) {
        frame.SetLine(9);
        Access_SetReal(self, iv::extrax, gapx + w - kTile);
        const double extrax = Access_Real(self, iv::extrax);
        frame.SetLine(10);
        Part(gapx, gapy, kTile - gapx, h, x, y);
        frame.SetLine(11);
        Part(0, gapy, extrax, h, x + w - extrax, y);
    } else if (wrapY && !wrapX) {
        frame.SetLine(14);
        Access_SetReal(self, iv::extray, gapy + h - kTile);
        const double extray = Access_Real(self, iv::extray);
        frame.SetLine(15);
        Part(gapx, gapy, w, kTile - gapy, x, y);
        frame.SetLine(16);
        Part(gapx, 0, w, extray, x, y + h - extray);
    } else {
        frame.SetLine(19);
        Access_SetReal(self, iv::extrax, gapx + w - kTile);
        frame.SetLine(20);
        Access_SetReal(self, iv::extray, gapy + h - kTile);
        const double extrax = Access_Real(self, iv::extrax), extray = Access_Real(self, iv::extray);
        frame.SetLine(21);
        Part(gapx, gapy, kTile - gapx, kTile - gapy, x, y);
        frame.SetLine(22);
        Part(0, gapy, extrax, kTile - gapy, x + w - extrax, y);
        frame.SetLine(23);
        Part(gapx, 0, kTile - gapx, extray, x, y + h - extray);
        frame.SetLine(24);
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
