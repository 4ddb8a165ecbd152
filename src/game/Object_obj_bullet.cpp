// The events of obj_bullet, compiled: a fast body that marks every target it
// passes through as hit and is spent when it touches a wall or another solid
// that is no ship.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

// Steps a spent bullet stays in the world, invisible, before it goes.
constexpr double kSpentSteps = 2;

} // namespace

void fsl_Object_obj_bullet_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_bullet_Create_0");
    Access_SetBuiltin(self, bv::phy_bullet, 1);
}

void fsl_Object_obj_bullet_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_bullet_Alarm_0");
    Ship_Destroy(self, other, kSelf);
}

// Every further touch while spent starts the count again.
void fsl_Object_obj_bullet_Collision_19(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_bullet_Collision_19");
    Ship_SetAlarm(self, 0, kSpentSteps);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::visible, 0);
}

// A target turns to its hit frame and counts once; target bodies are sensors,
// so the bullet flies on through it.
void fsl_Object_obj_bullet_Collision_71(CInstance*, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_bullet_Collision_71");
    CInstance* target = other;
    const double frameNow = Access_Builtin(target, bv::image_index);
    if (Access_Above(frameNow, 0) || Access_Below(frameNow, 0)) return;
    frame.SetLine(2);
    Access_SetBuiltin(target, bv::image_index, 1);
    frame.SetLine(3);
    Access_SetGlobalReal(gv::targets_hit, Access_GlobalReal(gv::targets_hit) + 1);
}
