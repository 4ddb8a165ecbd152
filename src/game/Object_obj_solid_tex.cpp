// The events of obj_solid_tex, compiled: the square walls paint the
// room-anchored wall texture while a ship is near them (always in the main
// menu room and the level editor); their own sprite is only their mask.
#include <cmath>

#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kDrawDistance = 1600;
constexpr double kRoomStartWindows = 1;
constexpr double kRoomLevelEditor = 81;

} // namespace

void fsl_Object_obj_solid_tex_Create_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_solid_tex_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_solid_tex_Draw_0");
    const double distance = Ship_Call(self, other, bf::distance_to_object, {double(Obj::obj_ship)});
    const double room = Ship_Builtin(self, bv::room);
    // Walls far from every ship cost no drawing, except where every wall shows.
    if (Ship_Below(distance, kDrawDistance) || !Ship_Above(std::abs(room - kRoomStartWindows), 0) ||
        !Ship_Above(std::abs(room - kRoomLevelEditor), 0))
        Ship_RunScript(self, other, fsl_Script_clip_square);
    Event_PerformInherited(self, other);
}
