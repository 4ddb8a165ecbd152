// The events of obj_android_overlay_hor, compiled: the horizontal strip of
// the touch layout along the view's bottom edge; it draws by default.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Touch_Common.h"

void fsl_Object_obj_android_overlay_hor_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_android_overlay_hor_Step_1");
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::x, Access_Builtin(self, bv::view_xview));
    frame.SetLine(2);
    Access_SetBuiltin(self, bv::y,
                      Access_Builtin(self, bv::view_yview) +
                          Access_Call(self, other, bf::round, {kTouchLayoutHeight * zoom}));
}
