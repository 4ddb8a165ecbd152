// The drag-and-drop particle actions and action_effect. The actions share one
// particle system, made by the first action that needs it, with sixteen type
// slots and sixteen emitter slots; a slot outside 0 to 15 does nothing.
#include <cstdint>

#include "builtins/Action_Support.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "world/Particle_Effect.h"
#include "world/Particle_Emitter.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/RValue.h"

namespace {

constexpr int kActionSlots = 16;

struct ActionParticles {
    int32_t system = -1;
    int32_t types[kActionSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t emitters[kActionSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
ActionParticles s_action;

int32_t System()
{
    // A system freed behind the actions' back (a game restart) is made anew.
    if (!ParticleSystem_Exists(s_action.system)) s_action.system = ParticleSystem_Create(-1, true);
    return s_action.system;
}

bool InSlots(int32_t slot)
{
    return slot >= 0 && slot < kActionSlots;
}

// The type of the slot, made when the slot is empty; -1 for a slot out of range.
int32_t Type(int32_t slot)
{
    System();
    if (!InSlots(slot)) return -1;
    if (s_action.types[slot] == -1) s_action.types[slot] = ParticleType_Create();
    return s_action.types[slot];
}

// The type a slot names without making one (-1 for an empty slot or one out of range).
int32_t SlotType(int32_t slot)
{
    return InSlots(slot) ? s_action.types[slot] : -1;
}

// action_partsyst_create(depth)
void F_PartSystCreate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t system = System();
    ParticleSystem_Reset(system);
    ParticleSystem_SetDepth(system, VVGetFloat(BuiltinArgs(argc, argv), 0));
    s_action = ActionParticles{system};
}

// action_partsyst_destroy()
void F_PartSystDestroy(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (!ParticleSystem_Exists(s_action.system)) return;
    ParticleSystem_Destroy(s_action.system);
    s_action.system = -1;
}

// action_partsyst_clear()
void F_PartSystClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    ParticleSystem_ClearParticles(s_action.system);
}

// action_parttype_create_old(slot, shape, size min, size max, colour1, colour2)
void F_PartTypeCreateOld(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t type = Type(VVGetInt32(a, 0));
    ParticleType_Shape(type, VVGetInt32(a, 1));
    ParticleType_Size(type, VVGetFloat(a, 2), VVGetFloat(a, 3), 0.0f, 0.0f);
    ParticleType_Colour2(type, uint32_t(VVGetInt32(a, 4)), uint32_t(VVGetInt32(a, 5)));
}

// action_parttype_create(slot, shape, sprite, size min, size max, size increase)
void F_PartTypeCreate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t type = Type(VVGetInt32(a, 0));
    ParticleType_Shape(type, VVGetInt32(a, 1));
    ParticleType_Sprite(type, VVGetInt32(a, 2), true, false, false);
    ParticleType_Size(type, VVGetFloat(a, 3), VVGetFloat(a, 4), VVGetFloat(a, 5), 0.0f);
}

// action_parttype_colour(slot, changing, colour1, colour2, alpha1, alpha2)
void F_PartTypeColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t type = Type(VVGetInt32(a, 0));
    const uint32_t colour1 = uint32_t(VVGetInt32(a, 2)), colour2 = uint32_t(VVGetInt32(a, 3));
    if (VVGetInt32(a, 1) != 0)
        ParticleType_Colour2(type, colour1, colour2);
    else
        ParticleType_ColourMix(type, colour1, colour2);
    ParticleType_Alpha2(type, VVGetFloat(a, 4), VVGetFloat(a, 5));
}

// action_parttype_life(slot, life min, life max)
void F_PartTypeLife(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Life(Type(VVGetInt32(a, 0)), VVGetInt32(a, 1), VVGetInt32(a, 2));
}

// action_parttype_speed(slot, speed min, speed max, direction min, direction max, friction)
void F_PartTypeSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t type = Type(VVGetInt32(a, 0));
    ParticleType_Speed(type, VVGetFloat(a, 1), VVGetFloat(a, 2), -VVGetFloat(a, 5), 0.0f);
    ParticleType_Direction(type, VVGetFloat(a, 3), VVGetFloat(a, 4), 0.0f, 0.0f);
}

// action_parttype_gravity(slot, amount, direction)
void F_PartTypeGravity(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Gravity(Type(VVGetInt32(a, 0)), VVGetFloat(a, 1), VVGetFloat(a, 2));
}

// action_parttype_secondary(slot, step slot, step count, death slot, death count)
void F_PartTypeSecondary(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t type = Type(VVGetInt32(a, 0));
    ParticleType_Step(type, VVGetInt32(a, 2), SlotType(VVGetInt32(a, 1)));
    ParticleType_Death(type, VVGetInt32(a, 4), SlotType(VVGetInt32(a, 3)));
}

// action_partemit_create(slot, shape, xmin, xmax, ymin, ymax)
void F_PartEmitCreate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const int32_t system = System();
    const int32_t slot = VVGetInt32(a, 0);
    if (!InSlots(slot)) return;
    if (s_action.emitters[slot] == -1) s_action.emitters[slot] = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, s_action.emitters[slot], VVGetFloat(a, 2), VVGetFloat(a, 3), VVGetFloat(a, 4),
                           VVGetFloat(a, 5), VVGetInt32(a, 1), kParticleLinear);
}

// action_partemit_destroy(slot)
void F_PartEmitDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t system = System();
    const int32_t slot = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (!InSlots(slot) || s_action.emitters[slot] == -1) return;
    ParticleEmitter_Destroy(system, s_action.emitters[slot]);
    s_action.emitters[slot] = -1;
}

// A burst or a stream from the emitter of slot args[0] with the type of slot
// args[1]; an empty emitter slot is reported.
void FromEmitterSlot(const BuiltinArgs& a, void (*emit)(int32_t, int32_t, int32_t, int32_t))
{
    System();
    const int32_t slot = VVGetInt32(a, 0);
    const int32_t emitter = InSlots(slot) ? s_action.emitters[slot] : -1;
    if (emitter == -1) {
        Error_ReportRuntime("The particle emitter must first be created.", false);
        return;
    }
    emit(s_action.system, emitter, SlotType(VVGetInt32(a, 1)), VVGetInt32(a, 2));
}

// action_partemit_burst(slot, type slot, number)
void F_PartEmitBurst(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    FromEmitterSlot(BuiltinArgs(argc, argv), ParticleEmitter_Burst);
}

// action_partemit_stream(slot, type slot, number)
void F_PartEmitStream(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    FromEmitterSlot(BuiltinArgs(argc, argv), ParticleEmitter_Stream);
}

// action_effect(kind, x, y, size, colour, below): the point is relative to the caller when asked.
void F_ActionEffect(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    const ActionPoint at = Action_Point(self, a, 1);
    Effect_Create(VVGetBool(a, 5), VVGetInt32(a, 0), at.x, at.y, VVGetInt32(a, 3), uint32_t(VVGetInt32(a, 4)));
}

} // namespace

void Function_ActionParticle_Register()
{
    Function_Bind("action_partsyst_create", F_PartSystCreate);
    Function_Bind("action_partsyst_destroy", F_PartSystDestroy);
    Function_Bind("action_partsyst_clear", F_PartSystClear);
    Function_Bind("action_parttype_create_old", F_PartTypeCreateOld);
    Function_Bind("action_parttype_create", F_PartTypeCreate);
    Function_Bind("action_parttype_color", F_PartTypeColour);
    Function_Bind("action_parttype_colour", F_PartTypeColour);
    Function_Bind("action_parttype_life", F_PartTypeLife);
    Function_Bind("action_parttype_speed", F_PartTypeSpeed);
    Function_Bind("action_parttype_gravity", F_PartTypeGravity);
    Function_Bind("action_parttype_secondary", F_PartTypeSecondary);
    Function_Bind("action_partemit_create", F_PartEmitCreate);
    Function_Bind("action_partemit_destroy", F_PartEmitDestroy);
    Function_Bind("action_partemit_burst", F_PartEmitBurst);
    Function_Bind("action_partemit_stream", F_PartEmitStream);
    Function_Bind("action_effect", F_ActionEffect);
}
