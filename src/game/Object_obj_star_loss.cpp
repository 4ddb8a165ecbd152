// The events of obj_star_loss, compiled: a lost star flashes its picture over
// the whole view. The alpha climbs 50, 100, 150, falls 100, 50, 0 and the
// overlay goes at 0; every value above 1 draws fully opaque, so the picture
// shows at full strength for five frames and is then gone at once.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Overlay_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kAlphaStep = 50, kAlphaTop = 150;

bool Same(double a, double b)
{
    return !Game_RealLess(a, b) && !Game_RealGreater(a, b);
}

} // namespace

void fsl_Object_obj_star_loss_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_star_loss_Create_0");
    Access_SetBuiltin(self, bv::image_alpha, kAlphaStep);
    frame.SetLine(1);
    Access_SetReal(self, iv::up, 1);
}

void fsl_Object_obj_star_loss_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_star_loss_Step_0");
    Overlay_FollowZoom(self);
    frame.SetLine(2);
    const double alpha = Access_Builtin(self, bv::image_alpha);
    if (Access_Equals(Access_Var(self, iv::up), 1) && Game_RealLess(alpha, kAlphaTop)) {
        Access_SetBuiltin(self, bv::image_alpha, alpha + kAlphaStep);
        if (Same(Access_Builtin(self, bv::image_alpha), kAlphaTop))
            Access_SetReal(self, iv::up, 0);
        return;
    }
    frame.SetLine(3);
    Access_SetBuiltin(self, bv::image_alpha, alpha - kAlphaStep);
    if (Same(Access_Builtin(self, bv::image_alpha), 0)) Ship_Destroy(self, other, kSelf);
}

void fsl_Object_obj_star_loss_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_star_loss_Draw_0");
    Overlay_Draw(self);
}
