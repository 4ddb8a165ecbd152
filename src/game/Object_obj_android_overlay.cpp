// The events of obj_android_overlay, compiled: the artwork of the touch-zone
// layout over the whole view, mirrored with the layout.
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Touch_Common.h"

void fsl_Object_obj_android_overlay_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_android_overlay_Create_0");
    Access_SetReal(self, iv::mirror, 1);
    frame.SetLine(1);
    if (Access_Equals(Access_Global(gv::control_mirror), 1)) Access_SetReal(self, iv::mirror, -1);
}

void fsl_Object_obj_android_overlay_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_overlay_Draw_0");
    const double zoom = Access_GlobalReal(gv::zoom), mirror = Access_Real(self, iv::mirror);
    Access_SetBuiltin(self, bv::image_xscale, zoom * mirror);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    frame.SetLine(2);
    if (Access_Equals(Access_Var(self, iv::mirror), 1)) Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::view_xview));
    frame.SetLine(3);
    // The mirrored picture hangs from the layout's right edge, unscaled.
    if (Access_Equals(Access_Var(self, iv::mirror), -1))
        Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::view_xview) + kTouchLayoutWidth);
    frame.SetLine(4);
    Access_SetBuiltin(self, bv::y,
                      Access_Builtin(self, bv::view_yview) +
                          Access_Call(self, other, bf::round, {kTouchLayoutHeight * zoom}));
    frame.SetLine(5);
    Instance_DrawSelf(self);
}
