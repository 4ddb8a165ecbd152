// The create, step and draw events of the ship models: each handler walks its
// model's row of the tables in Ship_Models.cpp.
#include <cmath>

#include "builtins/Function_Math.h"
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "game/Ship_Access.h"
#include "game/Ship_Code.h"
#include "game/Ship_Common.h"
#include "game/Ship_Models.h"
#include "world/Instance_Class.h"

namespace {

void ModelCreate(CInstance* self, CInstance* other, const ShipModel& model)
{
    if (model.fixedRot >= 0) Ship_SetReal(self, Slot::fixed_rot, model.fixedRot);
    if (model.lockRotationFirst) Ship_SetBuiltin(self, "phy_fixed_rotation", 1);
    if (model.stopAnimation) Ship_SetBuiltin(self, "image_speed", 0);
    if (model.temp >= 0) Ship_SetGlobalReal(Slot::temp, model.temp);
    Event_PerformInherited(self, other);

    const bool gravity = Ship_Above(Ship_GlobalReal(Slot::grav), 0);
    switch (model.startRotation) {
    case ShipStartRotation::Fixed45:
        Ship_SetBuiltin(self, "phy_rotation", 45);
        break;
    case ShipStartRotation::FromGravity15:
        if (gravity) Ship_SetBuiltin(self, "phy_rotation", -(Ship_GlobalReal(Slot::grav_dir) + 90));
        break;
    case ShipStartRotation::FromGravity21:
        if (gravity) Ship_SetBuiltin(self, "phy_rotation", -(Ship_GlobalReal(Slot::grav_dir) - 45));
        break;
    default:
        break;
    }
    if (model.lock == ShipLock::Y) Ship_SetReal(self, Slot::y_pos, Ship_Builtin(self, "phy_position_y"));
    if (model.lock == ShipLock::X) Ship_SetReal(self, Slot::x_pos, Ship_Builtin(self, "phy_position_x"));

    const double force = model.forceByRoomSpeed ? model.force * (60.0 / Ship_Builtin(self, "room_speed")) : model.force;
    Ship_SetReal(self, Slot::force, force);
    if (model.startRotation == ShipStartRotation::Ship16 && Ship_Equals(Ship_Global(Slot::alternate_key), 0))
        Ship_SetBuiltin(self, "phy_rotation", 180);

    Ship_SetReal(self, Slot::thrusters_sprite,
                 model.thrustersSprite != nullptr ? Ship_SpriteIndex(model.thrustersSprite) : kSpriteTutControls);
    if (model.startRotation == ShipStartRotation::Ship16 && Ship_Above(Ship_GlobalReal(Slot::grav), 0))
        Ship_SetBuiltin(self, "phy_rotation",
                        Ship_Builtin(self, "phy_rotation") - (Ship_GlobalReal(Slot::grav_dir) + 90));
    // A level without gravity of its own gets the model's default.
    if (model.defaultGravity && Ship_Equals(Ship_Global(Slot::grav), 0)) {
        Ship_SetReal(self, Slot::grav, 9);
        Ship_SetReal(self, Slot::grav_dir, 270);
        RValue_Assign(Ship_Global(Slot::grav), Ship_Var(self, Slot::grav));
        RValue_Assign(Ship_Global(Slot::grav_dir), Ship_Var(self, Slot::grav_dir));
    }

    RValue* table = Ship_Var(self, Slot::thrustProp);
    int32_t row = 0;
    for (const ShipThruster& thruster : model.thrusters) {
        Ship_SetReal(self, Slot::i, row);
        Ship_SetCellString(table, row, 0, thruster.key);
        // A model without alternate keys answers to its own keys in the
        // alternate layout, so the keyboard never reads past the row's end.
        Ship_SetCellString(table, row, 3, thruster.alternateKey != nullptr ? thruster.alternateKey : thruster.key);
        Ship_SetCellReal(table, row, 1, thruster.angle);
        Ship_SetCellReal(table, row, 2, thruster.rot);
        ++row;
    }
    RValue_Assign(Ship_Var(self, Slot::thrusterCount), Ship_Var(self, Slot::i));
    Ship_RunScript(self, other, fsl_Script_keygrid);
}

// Commands 0 to 3 of global.thrust, which the steps and draws read.
void ReadCommands(double commands[4])
{
    for (int32_t t = 0; t < 4; ++t) commands[t] = Ship_ItemReal(Ship_Global(Slot::thrust), t);
}

void ModelStep(CInstance* self, CInstance* other, const ShipModel& model)
{
    ShipStepState state{};
    ReadCommands(state.commands);
    state.centreX = Ship_Builtin(self, "phy_com_x");
    state.centreY = Ship_Builtin(self, "phy_com_y");
    state.offsetX = Ship_Builtin(self, "x") - state.centreX;
    state.offsetY = Ship_Builtin(self, "y") - state.centreY;
    const int32_t scratchX = model.scratchIsForce ? Slot::x_force : Slot::xcomp;
    const int32_t scratchY = model.scratchIsForce ? Slot::y_force : Slot::ycomp;
    for (const ShipAppliedPush& push : ShipModel_Pushes(model, Ship_Real(self, Slot::force), state)) {
        if (push.slanted) {
            Ship_SetReal(self, scratchX, push.fx);
            Ship_SetReal(self, scratchY, push.fy);
        }
        Ship_Call(self, other, push.roomFrame ? "physics_apply_force" : "physics_apply_local_force",
                  {push.px, push.py, push.fx, push.fy});
    }
    Ship_RunScript(self, other, fsl_Script_keyboard);

    if (model.releaseRotationWhenBroken && !Ship_Above(Ship_Real(self, Slot::stars), 1) &&
        Ship_Equals(Ship_Var(self, Slot::collision_counter), 0))
        Ship_SetBuiltin(self, "phy_fixed_rotation", 0);
    if (model.lock == ShipLock::Y) Ship_SetBuiltin(self, "phy_position_y", Ship_Real(self, Slot::y_pos));
    if (model.lock == ShipLock::X) Ship_SetBuiltin(self, "phy_position_x", Ship_Real(self, Slot::x_pos));
    Event_PerformInherited(self, other);
}

void ModelDraw(CInstance* self, CInstance* other, const ShipModel& model)
{
    if (model.drawInherit == ShipInherit::First) Event_PerformInherited(self, other);
    if (model.drawSelf) Instance_DrawSelf(self);

    const int32_t sprite = Game_RealToInt32(Ship_Real(self, Slot::thrusters_sprite));
    // A thrusters sprite that names no sprite draws nothing at all.
    if (Sprite_Data(sprite) != nullptr) {
        const float x = float(Ship_Builtin(self, "x")), y = float(Ship_Builtin(self, "y"));
        const float angle = float(Ship_Builtin(self, "image_angle"));
        const uint32_t colour = Ship_ColourOf(Ship_Builtin(self, "image_blend"));
        const float alpha = float(Ship_Builtin(self, "image_alpha"));
        double commands[4];
        ReadCommands(commands);
        for (int32_t frame : ShipModel_Frames(model, commands, g_MathEpsilon))
            Sprite_DrawExt(sprite, frame, x, y, 1, 1, angle, colour, alpha);
    }
    if (model.drawInherit == ShipInherit::Last) Event_PerformInherited(self, other);
}

const ShipModel& Model(int32_t objectIndex)
{
    return *Ship_ModelOf(objectIndex);
}

} // namespace

#define SHIP_MODEL_HANDLERS(model, index)                                   \
    void fsl_Object_##model##_Create_0(CInstance* self, CInstance* other) \
    {                                                                     \
        GameFrame frame("fsl_Object_" #model "_Create_0");                \
        ModelCreate(self, other, Model(index));                           \
    }                                                                     \
    void fsl_Object_##model##_Step_0(CInstance* self, CInstance* other)   \
    {                                                                     \
        GameFrame frame("fsl_Object_" #model "_Step_0");                  \
        ModelStep(self, other, Model(index));                             \
    }                                                                     \
    void fsl_Object_##model##_Draw_0(CInstance* self, CInstance* other)   \
    {                                                                     \
        GameFrame frame("fsl_Object_" #model "_Draw_0");                  \
        ModelDraw(self, other, Model(index));                             \
    }

SHIP_MODEL_HANDLERS(obj_ship_empty, 3)
SHIP_MODEL_HANDLERS(obj_ship1, 4)
SHIP_MODEL_HANDLERS(obj_ship2, 5)
SHIP_MODEL_HANDLERS(obj_ship3, 6)
SHIP_MODEL_HANDLERS(obj_ship4, 7)
SHIP_MODEL_HANDLERS(obj_ship5, 8)
SHIP_MODEL_HANDLERS(obj_ship6, 9)
SHIP_MODEL_HANDLERS(obj_ship7, 10)
SHIP_MODEL_HANDLERS(obj_ship8, 11)
SHIP_MODEL_HANDLERS(obj_ship9, 12)
SHIP_MODEL_HANDLERS(obj_ship12, 13)
SHIP_MODEL_HANDLERS(obj_ship13, 14)
SHIP_MODEL_HANDLERS(obj_ship15, 15)
SHIP_MODEL_HANDLERS(obj_ship16, 16)
SHIP_MODEL_HANDLERS(obj_ship21, 17)
