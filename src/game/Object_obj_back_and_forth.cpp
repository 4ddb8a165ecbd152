// The events of obj_back_and_forth, compiled: the parent of every moving
// block. Room start fixes the block's line and its travel speed; each begin
// step holds it on its line at that speed and, while a ship held it, lets it
// go once no ship is left in its band; a ship's touch stops it dead. The
// block turns back by the physics rebound alone.
#include <cmath>
#include <cstring>

#include "code/Function_Math.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

namespace {

// How far the release band reaches to either side of the block along its line.
constexpr double kBand = 1000;

bool Differs(double a, double b)
{
    return std::fabs(a - b) > g_MathEpsilon;
}

// The axis lock and speed correction of one axis: the other axis stands
// still at the room-start place, this one keeps its sign at `vel`.
struct Axis {
    int32_t speed, crossSpeed, crossVelocity, crossPosition, crossHome;
};
constexpr Axis kAlongX{bv::phy_speed_x, bv::phy_speed_y, bv::phy_linear_velocity_y, bv::phy_position_y, iv::y_pos};
constexpr Axis kAlongY{bv::phy_speed_y, bv::phy_speed_x, bv::phy_linear_velocity_x, bv::phy_position_x, iv::x_pos};

void HoldOnLine(CInstance* self, const Axis& axis, int32_t line)
{
    Game_SetLine(line);
    Access_SetBuiltin(self, axis.crossSpeed, 0);
    Game_SetLine(line + 1);
    Access_SetBuiltin(self, axis.crossVelocity, 0);
    Game_SetLine(line + 2);
    Access_SetBuiltin(self, axis.crossPosition, Access_Real(self, axis.crossHome));
    const double vel = Access_Real(self, iv::vel);
    Game_SetLine(line + 3);
    double speed = Access_Builtin(self, axis.speed);
    if (Access_Above(speed, 0) && Differs(speed, vel)) Access_SetBuiltin(self, axis.speed, vel);
    Game_SetLine(line + 4);
    speed = Access_Builtin(self, axis.speed);
    if (Access_Below(speed, 0) && Differs(speed, -vel)) Access_SetBuiltin(self, axis.speed, -vel);
}

// collision_rectangle for any ship, by bounding boxes, not counting the block.
bool ShipIn(CInstance* self, CInstance* other, double left, double top, double right, double bottom)
{
    const double found =
        Access_Call(self, other, bf::collision_rectangle, {left, top, right, bottom, double(Obj::obj_ship), 0, 1});
    return Game_RealToInt32(found) != kNoone;
}

void Release(CInstance* self, int32_t speed, int32_t line)
{
    Game_SetLine(line);
    Access_SetReal(self, iv::ship, 0);
    Game_SetLine(line + 1);
    Access_SetBuiltin(self, speed, Access_Real(self, iv::vel));
}

} // namespace

void fsl_Object_obj_back_and_forth_Other_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_back_and_forth_Other_4");
    Access_SetReal(self, iv::ship, 1);
    frame.SetLine(1);
    Access_SetReal(self, iv::x_pos, Access_Builtin(self, bv::phy_position_x));
    frame.SetLine(2);
    Access_SetReal(self, iv::y_pos, Access_Builtin(self, bv::phy_position_y));
    const double gameSpeed = Access_GlobalReal(gv::game_speed);
    frame.SetLine(3);
    Access_SetBuiltin(self, bv::phy_speed_y, Access_Builtin(self, bv::phy_speed_y) * gameSpeed);
    frame.SetLine(4);
    Access_SetBuiltin(self, bv::phy_speed_x, Access_Builtin(self, bv::phy_speed_x) * gameSpeed);
    frame.SetLine(5);
    if (Piece_MovesOn(self, 'x')) Access_SetReal(self, iv::vel, std::fabs(Access_Builtin(self, bv::phy_speed_x)));
    frame.SetLine(6);
    if (Piece_MovesOn(self, 'y')) Access_SetReal(self, iv::vel, std::fabs(Access_Builtin(self, bv::phy_speed_y)));
    frame.SetLine(7);
    Access_SetBuiltin(self, bv::phy_fixed_rotation, 1);
}

void fsl_Object_obj_back_and_forth_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_and_forth_Step_1");
    if (Piece_MovesOn(self, 'x')) HoldOnLine(self, kAlongX, 1);
    frame.SetLine(7);
    if (Piece_MovesOn(self, 'y')) HoldOnLine(self, kAlongY, 8);

    frame.SetLine(14);
    if (!Access_Equals(Access_Var(self, iv::ship), 1)) return;
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    frame.SetLine(15);
    if (Piece_MovesOn(self, 'x')) {
        frame.SetLine(16);
        const double top = Access_Builtin(self, bv::bbox_top), bottom = Access_Builtin(self, bv::bbox_bottom);
        if (!ShipIn(self, other, x - kBand, top, x + kBand, bottom)) Release(self, bv::phy_speed_x, 17);
    }
    frame.SetLine(20);
    if (Piece_MovesOn(self, 'y')) {
        // With the first model a held vertical block creeps up a pixel a step
        // until a wall is right above it.
        frame.SetLine(21);
        const char* model = RValue_GetStringPtr(Access_Global(gv::ship));
        if (model != nullptr && std::strcmp(model, "1") == 0 &&
            Access_Call(self, other, bf::place_meeting, {x, y - 1, double(Obj::obj_wall)}) < 0.5) {
            frame.SetLine(22);
            Access_SetBuiltin(self, bv::phy_position_y, Access_Builtin(self, bv::phy_position_y) - 1);
        }
        frame.SetLine(23);
        const double left = Access_Builtin(self, bv::bbox_left), right = Access_Builtin(self, bv::bbox_right);
        if (!ShipIn(self, other, left, y - kBand, right, y + kBand)) Release(self, bv::phy_speed_y, 24);
    }
}

void fsl_Object_obj_back_and_forth_Collision_2(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_back_and_forth_Collision_2");
    struct Stop {
        char axis;
        int32_t position, previous, speed, velocity, line;
    };
    for (const Stop& stop : {Stop{'x', bv::phy_position_x, bv::phy_position_xprevious, bv::phy_speed_x,
                                  bv::phy_linear_velocity_x, 1},
                             Stop{'y', bv::phy_position_y, bv::phy_position_yprevious, bv::phy_speed_y,
                                  bv::phy_linear_velocity_y, 7}}) {
        frame.SetLine(stop.line - 1);
        if (!Piece_MovesOn(self, stop.axis)) continue;
        frame.SetLine(stop.line);
        Access_SetReal(self, iv::ship, 1);
        frame.SetLine(stop.line + 1);
        Access_SetBuiltin(self, stop.position, Access_Builtin(self, stop.previous));
        frame.SetLine(stop.line + 2);
        Access_SetBuiltin(self, stop.speed, 0);
        frame.SetLine(stop.line + 3);
        Access_SetBuiltin(self, stop.velocity, 0);
    }
}

// Empty: it only lets the block's body touch every solid.
void fsl_Object_obj_back_and_forth_Collision_18(CInstance*, CInstance*)
{
}
