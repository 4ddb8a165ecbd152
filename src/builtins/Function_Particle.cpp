// The particle builtins: part_type_*, part_system_*, part_particles_*,
// part_emitter_* and the effects. Indices and counts are read as 32-bit
// integers, other numbers as floats, flags as booleans; invalid indices are
// ignored by the particle modules.
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "world/Particle_Draw.h"
#include "world/Particle_Effect.h"
#include "world/Particle_Emitter.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "world/Layer_Builtin.h"
#include "world/Layer_Main.h"

namespace {

// Reads argument i as a 32-bit integer, for type, system, emitter and sprite indices as well as
// counts, shapes and kinds. No range is checked here, so a negative or stale index travels on to
// the particle module just as the script gave it.
int32_t I(const BuiltinArgs& a, int i)
{
    return VVGetInt32(a, i);
}

// Narrows a script number to a float, which keeps about seven significant digits. Whole numbers
// are exact up to 16777216; beyond that a coordinate or depth may be rounded before the particle
// module sees it.
float F(const BuiltinArgs& a, int i)
{
    return VVGetFloat(a, i);
}

// Colours pass through the signed reader and are then cast. The cast works modulo 2^32 and loses
// no bits, so -1 becomes 0xFFFFFFFF. Ranges uses it too, for channel limits that are not whole
// colours.
uint32_t C(const BuiltinArgs& a, int i)
{
    return uint32_t(VVGetInt32(a, i));
}

// Script code gets its flags as the reals 1 and 0, not as a separate boolean kind. The three
// exists builtins answer through this, so they stay alike.
void SetBool(RValue& result, bool on)
{
    RValue_SetReal(&result, on ? 1.0 : 0.0);
}

// part_type_create()
void F_PartTypeCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The new type's index goes back as a real, and the script hands it in again as argument 0 of
    // the other part_type builtins.
    RValue_SetReal(&result, double(ParticleType_Create()));
}

// part_type_destroy(type)
void F_PartTypeDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // With a single argument to read, a temporary BuiltinArgs is enough; it lasts until the end of
    // the full expression, so it outlives the read.
    ParticleType_Destroy(I(BuiltinArgs(argc, argv), 0));
}

// part_type_exists(type)
void F_PartTypeExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    SetBool(result, ParticleType_Exists(I(BuiltinArgs(argc, argv), 0)));
}

// part_type_clear(type)
void F_PartTypeClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleType_Reset(I(BuiltinArgs(argc, argv), 0));
}

// part_type_shape(type, shape)
void F_PartTypeShape(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The shape number is forwarded as it stands, with no check that it names a known shape.
    ParticleType_Shape(I(a, 0), I(a, 1));
}

// part_type_sprite(type, sprite, animate, stretch, random)
void F_PartTypeSprite(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Arguments 2, 3 and 4 are all booleans, so two of them swapped would still compile. Their
    // order must stay animate, stretch, random.
    ParticleType_Sprite(I(a, 0), I(a, 1), VVGetBool(a, 2), VVGetBool(a, 3), VVGetBool(a, 4));
}

// part_type_size(type, min, max, increase, wiggle)
void F_PartTypeSize(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Four floats in a row, told apart only by position: min, max, increase, wiggle. Min and max
    // are not sorted here, so a script that gives them the wrong way round passes them on that
    // way.
    ParticleType_Size(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

// part_type_scale(type, xscale, yscale)
void F_PartTypeScale(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Scale(I(a, 0), F(a, 1), F(a, 2));
}

// part_type_life(type, min, max)
void F_PartTypeLife(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Both ends of the life range are read as integers, unlike those of size and speed, so no
    // fraction of a step reaches the type.
    ParticleType_Life(I(a, 0), I(a, 1), I(a, 2));
}

// part_type_step(type, number, spawned type)
void F_PartTypeStep(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The number comes before the spawned type, and both are integers, so swapping them would go
    // unnoticed by the compiler. Argument 2 is a second type index, separate from the type being
    // changed, and is not checked here either.
    ParticleType_Step(I(a, 0), I(a, 1), I(a, 2));
}

// part_type_death(type, number, spawned type)
void F_PartTypeDeath(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Takes the same layout as the step form: argument 1 is how many, argument 2 is which type to
    // spawn.
    ParticleType_Death(I(a, 0), I(a, 1), I(a, 2));
}

// part_type_speed(type, min, max, increase, wiggle)
void F_PartTypeSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Keeps the min, max, increase, wiggle order that size, direction and orientation share.
    ParticleType_Speed(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

// part_type_direction(type, min, max, increase, wiggle)
void F_PartTypeDirection(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Direction(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

// part_type_orientation(type, min, max, increase, wiggle, relative)
void F_PartTypeOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The first five arguments match the direction builtin; the flag at position 5 is extra and
    // decides whether the angle is relative.
    ParticleType_Orientation(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), VVGetBool(a, 5));
}

// part_type_gravity(type, amount, direction)
void F_PartTypeGravity(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Gravity(I(a, 0), F(a, 1), F(a, 2));
}

// part_type_colour_mix(type, colour1, colour2)
void F_PartTypeColourMix(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Only two colours are passed, as in part_type_colour2, but to a different module call, so the
    // two builtins are not interchangeable.
    ParticleType_ColourMix(I(a, 0), C(a, 1), C(a, 2));
}

// The six range ends of the RGB and HSV colour builtins.
void Ranges(const BuiltinArgs& a, uint32_t out[6])
{
    // Argument 0 is the type, so entry i comes from argument i + 1: out[0] is argument 1, the
    // first channel's minimum, and out[5] is argument 6, the last channel's maximum. The caller
    // must provide room for six entries, since the array parameter is only a pointer.
    for (int i = 0; i < 6; ++i) out[i] = C(a, i + 1);
}

// part_type_colour_rgb(type, rmin, rmax, gmin, gmax, bmin, bmax)
void F_PartTypeColourRGB(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Lives on the stack for this one call. Entries run in min, max pairs per channel: red at 0
    // and 1, green at 2 and 3, blue at 4 and 5.
    uint32_t ranges[6];
    Ranges(a, ranges);
    ParticleType_ColourRGB(I(a, 0), ranges);
}

// part_type_colour_hsv(type, hmin, hmax, smin, smax, vmin, vmax)
void F_PartTypeColourHSV(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    uint32_t ranges[6];
    Ranges(a, ranges);
    // The array has the same layout as in the RGB form, but the pairs mean hue, saturation and
    // value, so the call made here is what gives the numbers their meaning.
    ParticleType_ColourHSV(I(a, 0), ranges);
}

// part_type_colour1(type, colour)
void F_PartTypeColour1(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Colour1(I(a, 0), C(a, 1));
}

// part_type_colour2(type, colour1, colour2)
void F_PartTypeColour2(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Colour2(I(a, 0), C(a, 1), C(a, 2));
}

// part_type_colour3(type, colour1, colour2, colour3), also part_type_colour
void F_PartTypeColour3(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Also reached through the plain part_type_colour name, which therefore needs all three
    // colours.
    ParticleType_Colour3(I(a, 0), C(a, 1), C(a, 2), C(a, 3));
}

// part_type_alpha1(type, alpha)
void F_PartTypeAlpha1(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Alpha1(I(a, 0), F(a, 1));
}

// part_type_alpha2(type, start, end)
void F_PartTypeAlpha2(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Alpha2(I(a, 0), F(a, 1), F(a, 2));
}

// part_type_alpha3(type, start, middle, end), also part_type_alpha
void F_PartTypeAlpha3(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Alpha values are passed on without clamping to 0..1. The plain part_type_alpha name leads
    // here as well.
    ParticleType_Alpha3(I(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

// part_type_blend(type, additive)
void F_PartTypeBlend(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleType_Blend(I(a, 0), VVGetBool(a, 1));
}

// part_system_create()
void F_PartSystemCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The arguments are a layer id and a persistent flag, as the layer form below shows. No layer
    // is named here, so -1 goes in place of an id, and the system is created persistent; the layer
    // form defaults to not persistent.
    RValue_SetReal(&result, double(ParticleSystem_Create(-1, true)));
}

// part_system_destroy(system)
void F_PartSystemDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleSystem_Destroy(I(BuiltinArgs(argc, argv), 0));
}

// part_system_exists(system)
void F_PartSystemExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    SetBool(result, ParticleSystem_Exists(I(BuiltinArgs(argc, argv), 0)));
}

// part_system_clear(system)
void F_PartSystemClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleSystem_Reset(I(BuiltinArgs(argc, argv), 0));
}

// part_system_draw_order(system, oldest first)
void F_PartSystemDrawOrder(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // A true flag asks for oldest first, so the argument is a direction and not an on/off switch
    // for ordering.
    ParticleSystem_DrawOrder(I(a, 0), VVGetBool(a, 1));
}

// part_system_depth(system, depth)
void F_PartSystemDepth(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Depth is read as a float, so fractional depths reach the system.
    ParticleSystem_SetDepth(I(a, 0), F(a, 1));
}

// part_system_position(system, x, y)
void F_PartSystemPosition(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleSystem_Position(I(a, 0), F(a, 1), F(a, 2));
}

// part_system_automatic_update(system, flag)
void F_PartSystemAutomaticUpdate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // With the flag off, the script is expected to advance the system itself through
    // part_system_update.
    ParticleSystem_AutomaticUpdate(I(a, 0), VVGetBool(a, 1));
}

// part_system_automatic_draw(system, flag)
void F_PartSystemAutomaticDraw(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Drawing has its own flag, apart from updating, so a script may take over one and leave the
    // other automatic. The manual counterpart is part_system_drawit.
    ParticleSystem_AutomaticDraw(I(a, 0), VVGetBool(a, 1));
}

// part_system_update(system)
void F_PartSystemUpdate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleSystem_Update(I(BuiltinArgs(argc, argv), 0));
}

// part_system_drawit(system)
void F_PartSystemDrawit(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleSystem_Draw(I(BuiltinArgs(argc, argv), 0));
}

// part_system_create_layer(layer, [persistent]): -1 for a layer not found.
void F_PartSystemCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The layer is looked up in the room that Layer_GetTargetRoom gives at the time of the call,
    // which need not be the room being shown.
    const CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), a, 0);
    // The count is tested first, so the optional argument is read only when the script gave it.
    // With one argument the flag is false.
    const bool persistent = a.Count() > 1 && VVGetBool(a, 1);
    // The null test guards layer->id, and no system is created when the layer is not found.
    RValue_SetReal(&result, layer != nullptr ? double(ParticleSystem_Create(layer->id, persistent)) : -1.0);
}

// part_system_get_layer(system)
void F_PartSystemGetLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, double(ParticleSystem_GetLayer(I(BuiltinArgs(argc, argv), 0))));
}

// part_system_layer(system, layer)
void F_PartSystemLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Here the layer is argument 1, since the system comes first. A layer that is not found leaves
    // the system where it was.
    if (const CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), a, 1))
        ParticleSystem_SetLayer(I(a, 0), layer->id);
    // The answer is -1 on both paths, so it does not tell the script whether the system was moved.
    RValue_SetReal(&result, -1.0);
}

// part_particles_create(system, x, y, type, number)
void F_PartParticlesCreate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Position comes before the type, so the integer arguments sit at 0, 3 and 4 with two floats
    // between them.
    ParticleSystem_CreateParticles(I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4));
}

// part_particles_create_colour(system, x, y, type, colour, number)
void F_PartParticlesCreateColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The colour takes position 4 and pushes the number to 5. Code copied from the form without a
    // colour would read the colour as a count.
    ParticleSystem_CreateParticlesColour(I(a, 0), F(a, 1), F(a, 2), I(a, 3), C(a, 4), I(a, 5));
}

// part_particles_clear(system)
void F_PartParticlesClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleSystem_ClearParticles(I(BuiltinArgs(argc, argv), 0));
}

// part_particles_count(system)
void F_PartParticlesCount(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, double(ParticleSystem_Count(I(BuiltinArgs(argc, argv), 0))));
}

// part_emitter_create(system)
void F_PartEmitterCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // An emitter is created inside a system, and its index is used together with that system's:
    // the other calls that pick one emitter take the pair, system first.
    RValue_SetReal(&result, double(ParticleEmitter_Create(I(BuiltinArgs(argc, argv), 0))));
}

// part_emitter_destroy(system, emitter)
void F_PartEmitterDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleEmitter_Destroy(I(a, 0), I(a, 1));
}

// part_emitter_destroy_all(system)
void F_PartEmitterDestroyAll(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ParticleEmitter_DestroyAll(I(BuiltinArgs(argc, argv), 0));
}

// part_emitter_exists(system, emitter)
void F_PartEmitterExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    SetBool(result, ParticleEmitter_Exists(I(a, 0), I(a, 1)));
}

// part_emitter_clear(system, emitter)
void F_PartEmitterClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleEmitter_Clear(I(a, 0), I(a, 1));
}

// part_emitter_region(system, emitter, xmin, xmax, ymin, ymax, shape, distribution)
void F_PartEmitterRegion(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The bounds come as xmin, xmax, ymin, ymax, not as two corner points. A region from (10, 20)
    // to (30, 40) is passed as 10, 30, 20, 40.
    ParticleEmitter_Region(I(a, 0), I(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), I(a, 6), I(a, 7));
}

// part_emitter_burst(system, emitter, type, number)
void F_PartEmitterBurst(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Burst and stream take the same four arguments in the same order and differ only in the
    // module call, so a change to how one reads them belongs in the other too.
    ParticleEmitter_Burst(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
}

// part_emitter_stream(system, emitter, type, number)
void F_PartEmitterStream(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    ParticleEmitter_Stream(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
}

// Shared body of the two effect builtins, which differ only in the flag. Size is read as an
// integer, like the kind, while the position is read as floats.
void CreateEffect(bool below, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    Effect_Create(below, I(a, 0), F(a, 1), F(a, 2), I(a, 3), C(a, 4));
}

// effect_create_below(kind, x, y, size, colour)
void F_EffectCreateBelow(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    CreateEffect(true, argc, argv);
}

// effect_create_above(kind, x, y, size, colour)
void F_EffectCreateAbove(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    CreateEffect(false, argc, argv);
}

// effect_clear()
void F_EffectClear(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // Takes no argument, so a script cannot clear a single effect or one of the two sides through
    // it.
    Effect_Clear();
}

} // namespace

// Makes the handlers above reachable: they have internal linkage, so only the names bound here
// lead to them. g_NewerRuntimeModel must have its final value before this runs, because it is
// tested once, at binding, and not when a script calls.
void Function_Particle_Register()
{
    Function_Bind("part_type_create", F_PartTypeCreate);
    Function_Bind("part_type_destroy", F_PartTypeDestroy);
    Function_Bind("part_type_exists", F_PartTypeExists);
    Function_Bind("part_type_clear", F_PartTypeClear);
    Function_Bind("part_type_shape", F_PartTypeShape);
    Function_Bind("part_type_sprite", F_PartTypeSprite);
    Function_Bind("part_type_size", F_PartTypeSize);
    Function_Bind("part_type_scale", F_PartTypeScale);
    Function_Bind("part_type_life", F_PartTypeLife);
    Function_Bind("part_type_step", F_PartTypeStep);
    Function_Bind("part_type_death", F_PartTypeDeath);
    Function_Bind("part_type_speed", F_PartTypeSpeed);
    Function_Bind("part_type_direction", F_PartTypeDirection);
    Function_Bind("part_type_orientation", F_PartTypeOrientation);
    Function_Bind("part_type_gravity", F_PartTypeGravity);
    // The colour builtins are bound under the British and the American spelling at once, with one
    // handler behind both.
    Function_BindSpellings("part_type_colour_mix", "part_type_color_mix", F_PartTypeColourMix);
    Function_BindSpellings("part_type_colour_rgb", "part_type_color_rgb", F_PartTypeColourRGB);
    Function_BindSpellings("part_type_colour_hsv", "part_type_color_hsv", F_PartTypeColourHSV);
    Function_BindSpellings("part_type_colour1", "part_type_color1", F_PartTypeColour1);
    Function_BindSpellings("part_type_colour2", "part_type_color2", F_PartTypeColour2);
    Function_BindSpellings("part_type_colour3", "part_type_color3", F_PartTypeColour3);
    // The name without a digit is the three-colour form, not the one-colour form.
    Function_BindSpellings("part_type_colour", "part_type_color", F_PartTypeColour3);
    Function_Bind("part_type_alpha1", F_PartTypeAlpha1);
    Function_Bind("part_type_alpha2", F_PartTypeAlpha2);
    Function_Bind("part_type_alpha3", F_PartTypeAlpha3);
    // As with colour, the name without a digit means the three-value form.
    Function_Bind("part_type_alpha", F_PartTypeAlpha3);
    Function_Bind("part_type_blend", F_PartTypeBlend);
    Function_Bind("part_system_create", F_PartSystemCreate);
    Function_Bind("part_system_destroy", F_PartSystemDestroy);
    Function_Bind("part_system_exists", F_PartSystemExists);
    Function_Bind("part_system_clear", F_PartSystemClear);
    Function_Bind("part_system_draw_order", F_PartSystemDrawOrder);
    Function_Bind("part_system_depth", F_PartSystemDepth);
    Function_Bind("part_system_position", F_PartSystemPosition);
    Function_Bind("part_system_automatic_update", F_PartSystemAutomaticUpdate);
    Function_Bind("part_system_automatic_draw", F_PartSystemAutomaticDraw);
    Function_Bind("part_system_update", F_PartSystemUpdate);
    Function_Bind("part_system_drawit", F_PartSystemDrawit);
    // The layer forms exist only in the newer runtime model's registry.
    if (g_NewerRuntimeModel) {
        Function_Bind("part_system_create_layer", F_PartSystemCreateLayer);
        Function_Bind("part_system_get_layer", F_PartSystemGetLayer);
        Function_Bind("part_system_layer", F_PartSystemLayer);
    }
    Function_Bind("part_particles_create", F_PartParticlesCreate);
    Function_BindSpellings("part_particles_create_colour", "part_particles_create_color",
                           F_PartParticlesCreateColour);
    Function_Bind("part_particles_clear", F_PartParticlesClear);
    Function_Bind("part_particles_count", F_PartParticlesCount);
    Function_Bind("part_emitter_create", F_PartEmitterCreate);
    Function_Bind("part_emitter_destroy", F_PartEmitterDestroy);
    Function_Bind("part_emitter_destroy_all", F_PartEmitterDestroyAll);
    Function_Bind("part_emitter_exists", F_PartEmitterExists);
    Function_Bind("part_emitter_clear", F_PartEmitterClear);
    Function_Bind("part_emitter_region", F_PartEmitterRegion);
    Function_Bind("part_emitter_burst", F_PartEmitterBurst);
    Function_Bind("part_emitter_stream", F_PartEmitterStream);
    Function_Bind("effect_create_below", F_EffectCreateBelow);
    Function_Bind("effect_create_above", F_EffectCreateAbove);
    Function_Bind("effect_clear", F_EffectClear);
}
