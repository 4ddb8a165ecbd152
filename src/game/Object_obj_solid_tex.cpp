// The events of obj_solid_tex, compiled: the square walls paint the
// room-anchored wall texture while a ship is near them or they are on screen
// (always in the main menu room and the level editor); their own sprite is
// only their mask.
#include <cmath>

#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Piece_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kDrawDistance = 1600;

} // namespace

void fsl_Object_obj_solid_tex_Create_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_solid_tex_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_solid_tex_Draw_0");
    const double distance = Access_Call(self, other, bf::distance_to_object, {double(Obj::obj_ship)});
    const double room = Access_Builtin(self, bv::room);
    // Walls far from every ship cost no drawing, except where every wall shows
    // and where the view, stopped at the room's side, shows them.
    frame.SetLine(1);
    if (Access_Below(distance, kDrawDistance) || Piece_TouchesView(self) ||
        !Access_Above(std::abs(room - Rm::rm_start_windows), 0) || !Access_Above(std::abs(room - Rm::rm_level_editor), 0))
        Ship_RunScript(self, other, fsl_Script_clip_square);
    frame.SetLine(2);
    Event_PerformInherited(self, other);
}
