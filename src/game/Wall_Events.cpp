// Walls and textured solids: slopes take their depth from their height in
// the room, square walls paint the room-anchored texture while a ship is near
// (always in the main menu and the level editor), laser walls draw themselves.
#include <cmath>

#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RValue.h"
#include "game/Ship_Access.h"
#include "game/Ship_Code.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kDrawDistance = 1600;
constexpr double kRoomStartWindows = 1;
constexpr double kRoomLevelEditor = 81;

} // namespace

void fsl_Object_obj_solid_texture_complex_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_solid_texture_complex_Create_0");
    Ship_SetBuiltin(self, "depth", Ship_Builtin(self, "room_height") - Ship_Builtin(self, "y"));
}

void fsl_Object_obj_solid_tex_Create_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_solid_tex_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_solid_tex_Draw_0");
    const double distance = Ship_Call(self, other, "distance_to_object", {double(Obj::obj_ship)});
    const double room = Ship_Builtin(self, "room");
    // Walls far from every ship cost no drawing, except where every wall shows.
    if (Ship_Below(distance, kDrawDistance) || !Ship_Above(std::abs(room - kRoomStartWindows), 0) ||
        !Ship_Above(std::abs(room - kRoomLevelEditor), 0))
        Ship_RunScript(self, other, fsl_Script_clip_square);
    Event_PerformInherited(self, other);
}

void fsl_Object_obj_laserwall_left_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_laserwall_left_Draw_0");
    Instance_DrawSelf(self);
}

void fsl_Object_obj_laserwall_right_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_laserwall_right_Draw_0");
    Instance_DrawSelf(self);
}
