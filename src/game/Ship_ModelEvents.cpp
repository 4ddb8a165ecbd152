/*
 * Runs the create, step and draw events of the ship models from their table rows, so that models
 * differ by data and not by code. Create stores the force, locked position and thrusters sprite in
 * instance variables that step and draw read back, so it has to run first. Step and draw share
 * global.thrust: one turns its commands into forces, the other into flames. A running line counter
 * goes to Game_SetLine along the way and passes over statements that a model does not have.
 */
#include "game/Ship_ModelEvents.h"

#include <cmath>

#include "code/Function_Math.h"
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"
#include "game/Ship_Models.h"
#include "game/Touch_Common.h"
#include "world/Instance_Class.h"

namespace {

// Commands 0 to 3 of global.thrust, which the steps and draws read.
void ReadCommands(double commands[4])
{
    // Four entries are read whatever the model's thruster count, because the push and flame tables
    // index this array by thruster numbers 0 to 3.
    for (int32_t t = 0; t < 4; ++t) commands[t] = Access_ItemReal(Access_Global(gv::thrust), t);
}

} // namespace

void Ship_ModelCreate(CInstance* self, CInstance* other, int32_t objectIndex)
{
    // The row is dereferenced at once, so objectIndex must be one that Ship_ModelOf finds.
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    // The model's source has one statement a line, in the order below.
    int32_t line = 0;
    if (model.fixedRot >= 0) {
        Game_SetLine(line++);
        Access_SetReal(self, iv::fixed_rot, model.fixedRot);
    }
    if (model.lockRotationFirst) {
        Game_SetLine(line++);
        Access_SetBuiltin(self, bv::phy_fixed_rotation, 1);
    }
    if (model.stopAnimation) {
        Game_SetLine(line++);
        Access_SetBuiltin(self, bv::image_speed, 0);
    }
    if (model.temp >= 0) {
        Game_SetLine(line++);
        Access_SetGlobalReal(gv::temp, model.temp);
    }
    Game_SetLine(line++);
    Event_PerformInherited(self, other);

    // Read after the inherited create event, so a change made there to global.grav counts. The
    // default gravity further down comes too late to affect this test.
    const bool gravity = Access_Above(Access_GlobalReal(gv::grav), 0);
    switch (model.startRotation) {
    case ShipStartRotation::Fixed45:
        Game_SetLine(line++);
        Access_SetBuiltin(self, bv::phy_rotation, 45);
        break;
    case ShipStartRotation::FromGravity15:
        Game_SetLine(line++);
        // Turns the ship to suit the gravity direction: 270 gives -(270 + 90) = -360, a full turn,
        // while 0 gives -90.
        if (gravity) Access_SetBuiltin(self, bv::phy_rotation, -(Access_GlobalReal(gv::grav_dir) + 90));
        break;
    case ShipStartRotation::FromGravity21:
        Game_SetLine(line++);
        if (gravity) Access_SetBuiltin(self, bv::phy_rotation, -(Access_GlobalReal(gv::grav_dir) - 45));
        break;
    default:
        break;
    }
    if (model.lock != ShipLock::None) Game_SetLine(line++);
    if (model.lock == ShipLock::Y) Access_SetReal(self, iv::y_pos, Access_Builtin(self, bv::phy_position_y));
    if (model.lock == ShipLock::X) Access_SetReal(self, iv::x_pos, Access_Builtin(self, bv::phy_position_x));

    Game_SetLine(line++);
    // Scaled to a room speed of 60: a force of 2000 stays 2000 at 60 and becomes 4000 at 30.
    const double force = model.forceByRoomSpeed ? model.force * (60.0 / Access_Builtin(self, bv::room_speed)) : model.force;
    Access_SetReal(self, iv::force, force);
    if (model.startRotation == ShipStartRotation::Ship16) {
        Game_SetLine(line++);
        if (Access_Equals(Access_Global(gv::alternate_key), 0)) Access_SetBuiltin(self, bv::phy_rotation, 180);
    }

    Game_SetLine(line++);
    Access_SetReal(self, iv::thrusters_sprite, model.thrustersSprite);
    if (model.startRotation == ShipStartRotation::Ship16) {
        Game_SetLine(line++);
        // Subtracts from the rotation already there, so it has to follow the alternate_key test:
        // 180 with gravity at 270 becomes 180 - 360 = -180.
        if (Access_Above(Access_GlobalReal(gv::grav), 0))
            Access_SetBuiltin(self, bv::phy_rotation,
                              Access_Builtin(self, bv::phy_rotation) - (Access_GlobalReal(gv::grav_dir) + 90));
    }
    // A level without gravity of its own gets the model's default.
    if (model.defaultGravity) {
        Game_SetLine(line++);
        if (Access_Equals(Access_Global(gv::grav), 0)) {
            Game_SetLine(line++);
            Access_SetReal(self, iv::grav, 9);
            Game_SetLine(line++);
            Access_SetReal(self, iv::grav_dir, 270);
            Game_SetLine(line++);
            RValue_Assign(Access_Global(gv::grav), Access_Var(self, iv::grav));
            Game_SetLine(line++);
            RValue_Assign(Access_Global(gv::grav_dir), Access_Var(self, iv::grav_dir));
        } else {
            // Passes over the lines of the four assignments, so the thruster statements get the
            // same numbers in both branches.
            line += 4;
        }
    }

    RValue* table = Access_Var(self, iv::thrustProp);
    int32_t row = 0;
    for (const ShipThruster& thruster : model.thrusters) {
        Game_SetLine(line++);
        // When the loop ends, i still holds the last row, and thrusterCount is copied from it
        // below: four thrusters give 3, the highest row and not the number of rows.
        Access_SetReal(self, iv::i, row);
        Game_SetLine(line++);
        Access_SetCellString(table, row, 0, thruster.key);
        // A model without alternate keys answers to its own keys in the
        // alternate layout, so the keyboard never reads past the row's end.
        if (thruster.alternateKey != nullptr) Game_SetLine(line++);
        Access_SetCellString(table, row, 3, thruster.alternateKey != nullptr ? thruster.alternateKey : thruster.key);
        Game_SetLine(line++);
        Access_SetCellReal(table, row, 1, thruster.angle);
        Game_SetLine(line++);
        Access_SetCellReal(table, row, 2, thruster.rot);
        ++row;
    }
    Game_SetLine(line++);
    RValue_Assign(Access_Var(self, iv::thrusterCount), Access_Var(self, iv::i));
    Game_SetLine(line++);
    Touch_PutUpControls(self, other, objectIndex);
    Game_SetLine(line++);
    Ship_RunScript(self, other, fsl_Script_keygrid);
}

void Ship_ModelStep(CInstance* self, CInstance* other, int32_t objectIndex)
{
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    ShipStepState state{};
    // The commands are copied before the keyboard script runs, so whatever that script writes to
    // global.thrust reaches the pushes one step later.
    ReadCommands(state.commands);
    state.centreX = Access_Builtin(self, bv::phy_com_x);
    state.centreY = Access_Builtin(self, bv::phy_com_y);
    state.offsetX = Access_Builtin(self, bv::x) - state.centreX;
    state.offsetY = Access_Builtin(self, bv::y) - state.centreY;
    const int32_t scratchX = model.scratchIsForce ? iv::x_force : iv::xcomp;
    const int32_t scratchY = model.scratchIsForce ? iv::y_force : iv::ycomp;
    // One statement a line: a slanted push sets its scratch pair first.
    int32_t line = 0;
    for (const ShipAppliedPush& push : ShipModel_Pushes(model, Access_Real(self, iv::force), state)) {
        if (push.slanted) {
            Game_SetLine(line++);
            Access_SetReal(self, scratchX, push.fx);
            Game_SetLine(line++);
            Access_SetReal(self, scratchY, push.fy);
        }
        Game_SetLine(line++);
        // physics_apply_force takes its point and force in room coordinates, the local call in the
        // body's own frame, where the push turns with the ship.
        Access_Call(self, other, push.roomFrame ? bf::physics_apply_force : bf::physics_apply_local_force,
                    {push.px, push.py, push.fx, push.fy});
    }
    Game_SetLine(line++);
    Ship_RunScript(self, other, fsl_Script_keyboard);

    if (model.releaseRotationWhenBroken) {
        Game_SetLine(line++);
        // Unlocks the rotation once stars is down to 1 or less and collision_counter is 0; nothing
        // in this step locks it again.
        if (!Access_Above(Access_Real(self, iv::stars), 1) && Access_Equals(Access_Var(self, iv::collision_counter), 0))
            Access_SetBuiltin(self, bv::phy_fixed_rotation, 0);
    }
    if (model.lock != ShipLock::None) Game_SetLine(line++);
    // Puts back the position stored at create, which undoes any drift along the locked axis since
    // the last step.
    if (model.lock == ShipLock::Y) Access_SetBuiltin(self, bv::phy_position_y, Access_Real(self, iv::y_pos));
    if (model.lock == ShipLock::X) Access_SetBuiltin(self, bv::phy_position_x, Access_Real(self, iv::x_pos));
    Game_SetLine(line);
    Event_PerformInherited(self, other);
}

void Ship_ModelDraw(CInstance* self, CInstance* other, int32_t objectIndex)
{
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    // One statement a line: the inherited draw, the model's own sprite, the
    // hull, one flame test a line, the inherited draw.
    int32_t line = 0;
    if (model.drawInherit == ShipInherit::First) {
        Game_SetLine(line++);
        Event_PerformInherited(self, other);
    }
    if (model.drawSelf) {
        Game_SetLine(line++);
        Instance_DrawSelf(self);
    }

    const int32_t sprite = Game_RealToInt32(Access_Real(self, iv::thrusters_sprite));
    // A thrusters sprite that names no sprite draws nothing at all.
    if (Sprite_Data(sprite) != nullptr) {
        const float x = float(Access_Builtin(self, bv::x)), y = float(Access_Builtin(self, bv::y));
        const float angle = float(Access_Builtin(self, bv::image_angle));
        const uint32_t colour = Game_RealToUint32(Access_Builtin(self, bv::image_blend));
        const float alpha = float(Access_Builtin(self, bv::image_alpha));
        double commands[4];
        ReadCommands(commands);
        Game_SetLine(line);
        for (int32_t frame : ShipModel_Frames(model, commands, g_MathEpsilon)) {
            Sprite_DrawExt(sprite, frame, x, y, 1, 1, angle, colour, alpha);
        }
    }
    line += 1 + int32_t(model.flames.size());
    if (model.drawInherit == ShipInherit::Last) {
        Game_SetLine(line);
        Event_PerformInherited(self, other);
    }
}
