#include "game/Ship_ModelEvents.h"

#include <cmath>

#include "builtins/Function_Math.h"
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"
#include "game/Ship_Models.h"
#include "world/Instance_Class.h"

namespace {

// Commands 0 to 3 of global.thrust, which the steps and draws read.
void ReadCommands(double commands[4])
{
    for (int32_t t = 0; t < 4; ++t) commands[t] = Ship_ItemReal(Ship_Global(gv::thrust), t);
}

} // namespace

void Ship_ModelCreate(CInstance* self, CInstance* other, int32_t objectIndex)
{
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    if (model.fixedRot >= 0) Ship_SetReal(self, iv::fixed_rot, model.fixedRot);
    if (model.lockRotationFirst) Ship_SetBuiltin(self, bv::phy_fixed_rotation, 1);
    if (model.stopAnimation) Ship_SetBuiltin(self, bv::image_speed, 0);
    if (model.temp >= 0) Ship_SetGlobalReal(gv::temp, model.temp);
    Event_PerformInherited(self, other);

    const bool gravity = Ship_Above(Ship_GlobalReal(gv::grav), 0);
    switch (model.startRotation) {
    case ShipStartRotation::Fixed45:
        Ship_SetBuiltin(self, bv::phy_rotation, 45);
        break;
    case ShipStartRotation::FromGravity15:
        if (gravity) Ship_SetBuiltin(self, bv::phy_rotation, -(Ship_GlobalReal(gv::grav_dir) + 90));
        break;
    case ShipStartRotation::FromGravity21:
        if (gravity) Ship_SetBuiltin(self, bv::phy_rotation, -(Ship_GlobalReal(gv::grav_dir) - 45));
        break;
    default:
        break;
    }
    if (model.lock == ShipLock::Y) Ship_SetReal(self, iv::y_pos, Ship_Builtin(self, bv::phy_position_y));
    if (model.lock == ShipLock::X) Ship_SetReal(self, iv::x_pos, Ship_Builtin(self, bv::phy_position_x));

    const double force = model.forceByRoomSpeed ? model.force * (60.0 / Ship_Builtin(self, bv::room_speed)) : model.force;
    Ship_SetReal(self, iv::force, force);
    if (model.startRotation == ShipStartRotation::Ship16 && Ship_Equals(Ship_Global(gv::alternate_key), 0))
        Ship_SetBuiltin(self, bv::phy_rotation, 180);

    Ship_SetReal(self, iv::thrusters_sprite,
                 model.thrustersSprite != nullptr ? Ship_SpriteIndex(model.thrustersSprite) : kSpriteTutControls);
    if (model.startRotation == ShipStartRotation::Ship16 && Ship_Above(Ship_GlobalReal(gv::grav), 0))
        Ship_SetBuiltin(self, bv::phy_rotation,
                        Ship_Builtin(self, bv::phy_rotation) - (Ship_GlobalReal(gv::grav_dir) + 90));
    // A level without gravity of its own gets the model's default.
    if (model.defaultGravity && Ship_Equals(Ship_Global(gv::grav), 0)) {
        Ship_SetReal(self, iv::grav, 9);
        Ship_SetReal(self, iv::grav_dir, 270);
        RValue_Assign(Ship_Global(gv::grav), Ship_Var(self, iv::grav));
        RValue_Assign(Ship_Global(gv::grav_dir), Ship_Var(self, iv::grav_dir));
    }

    RValue* table = Ship_Var(self, iv::thrustProp);
    int32_t row = 0;
    for (const ShipThruster& thruster : model.thrusters) {
        Ship_SetReal(self, iv::i, row);
        Ship_SetCellString(table, row, 0, thruster.key);
        // A model without alternate keys answers to its own keys in the
        // alternate layout, so the keyboard never reads past the row's end.
        Ship_SetCellString(table, row, 3, thruster.alternateKey != nullptr ? thruster.alternateKey : thruster.key);
        Ship_SetCellReal(table, row, 1, thruster.angle);
        Ship_SetCellReal(table, row, 2, thruster.rot);
        ++row;
    }
    RValue_Assign(Ship_Var(self, iv::thrusterCount), Ship_Var(self, iv::i));
    Ship_RunScript(self, other, fsl_Script_keygrid);
}

void Ship_ModelStep(CInstance* self, CInstance* other, int32_t objectIndex)
{
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    ShipStepState state{};
    ReadCommands(state.commands);
    state.centreX = Ship_Builtin(self, bv::phy_com_x);
    state.centreY = Ship_Builtin(self, bv::phy_com_y);
    state.offsetX = Ship_Builtin(self, bv::x) - state.centreX;
    state.offsetY = Ship_Builtin(self, bv::y) - state.centreY;
    const int32_t scratchX = model.scratchIsForce ? iv::x_force : iv::xcomp;
    const int32_t scratchY = model.scratchIsForce ? iv::y_force : iv::ycomp;
    for (const ShipAppliedPush& push : ShipModel_Pushes(model, Ship_Real(self, iv::force), state)) {
        if (push.slanted) {
            Ship_SetReal(self, scratchX, push.fx);
            Ship_SetReal(self, scratchY, push.fy);
        }
        Ship_Call(self, other, push.roomFrame ? bf::physics_apply_force : bf::physics_apply_local_force,
                  {push.px, push.py, push.fx, push.fy});
    }
    Ship_RunScript(self, other, fsl_Script_keyboard);

    if (model.releaseRotationWhenBroken && !Ship_Above(Ship_Real(self, iv::stars), 1) &&
        Ship_Equals(Ship_Var(self, iv::collision_counter), 0))
        Ship_SetBuiltin(self, bv::phy_fixed_rotation, 0);
    if (model.lock == ShipLock::Y) Ship_SetBuiltin(self, bv::phy_position_y, Ship_Real(self, iv::y_pos));
    if (model.lock == ShipLock::X) Ship_SetBuiltin(self, bv::phy_position_x, Ship_Real(self, iv::x_pos));
    Event_PerformInherited(self, other);
}

void Ship_ModelDraw(CInstance* self, CInstance* other, int32_t objectIndex)
{
    const ShipModel& model = *Ship_ModelOf(objectIndex);
    if (model.drawInherit == ShipInherit::First) Event_PerformInherited(self, other);
    if (model.drawSelf) Instance_DrawSelf(self);

    const int32_t sprite = Game_RealToInt32(Ship_Real(self, iv::thrusters_sprite));
    // A thrusters sprite that names no sprite draws nothing at all.
    if (Sprite_Data(sprite) != nullptr) {
        const float x = float(Ship_Builtin(self, bv::x)), y = float(Ship_Builtin(self, bv::y));
        const float angle = float(Ship_Builtin(self, bv::image_angle));
        const uint32_t colour = Game_RealToUint32(Ship_Builtin(self, bv::image_blend));
        const float alpha = float(Ship_Builtin(self, bv::image_alpha));
        double commands[4];
        ReadCommands(commands);
        for (int32_t frame : ShipModel_Frames(model, commands, g_MathEpsilon))
            Sprite_DrawExt(sprite, frame, x, y, 1, 1, angle, colour, alpha);
    }
    if (model.drawInherit == ShipInherit::Last) Event_PerformInherited(self, other);
}
