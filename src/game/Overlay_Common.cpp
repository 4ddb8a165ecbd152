/*
 * Fits an overlay sprite to the camera zoom. The draw reads the global zoom itself and places the
 * sprite by the view, so neither the instance's position nor the scales stored by the follow step
 * affect the picture.
 */
#include "game/Overlay_Common.h"

#include "code/Game_LinkRecord.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void Overlay_FollowZoom(CInstance* self)
{
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
}

void Overlay_Draw(CInstance* self)
{
    const float zoom = float(Access_GlobalReal(gv::zoom));
    Sprite_DrawExt(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, float(Access_Builtin(self, bv::view_xview)),
                   float(Access_Builtin(self, bv::view_yview)), zoom, zoom, 0,
                   Game_RealToUint32(Access_Builtin(self, bv::image_blend)), float(Access_Builtin(self, bv::image_alpha)));
}
