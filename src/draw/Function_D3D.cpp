// The 3D-mode builtins of the older runtime model (d3d_start and d3d_end,
// the render-state switches, the projections, the world transforms and their
// stack) and the light builtins of both models (d3d_light_* and
// draw_light_*). They read their arguments and call the graphics layer.
#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Draw_State.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Light.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Transform3D.h"

namespace {

// Narrows to float, so whole numbers above 16777216 may be rounded: 16777217 becomes 16777216.
float F(const BuiltinArgs& args, int i)
{
    return VVGetFloat(args, i);
}

// Expands to the signature shared by the builtins, and can follow a template header as well. Both
// macros are undefined after the last builtin that needs them.
#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
// Declares the `args` that the bodies read, so it has to come first. The cast to void quiets the
// unused warning in builtins that return nothing. It expands to two statements and cannot stand as
// the body of an unbraced if.
#define ARGS const BuiltinArgs args(argc, argv); (void)result

// The script gets 1 whatever the mode was before.
BUILTIN(F_D3DStart)
{
    ARGS;
    GR_Set3DMode(true);
    RValue_SetReal(&result, 1.0);
}

BUILTIN(F_D3DEnd)
{
    ARGS;
    GR_Set3DMode(false);
    RValue_SetReal(&result, 1.0);
}

// One body for the on/off switches. The setter is a template argument, so each instantiation is an
// ordinary function with the signature Function_Bind takes, and no lookup is needed at call time.
template <void (*Set)(bool)>
BUILTIN(F_SetFlag)
{
    ARGS;
    Set(VVGetBool(args, 0));
}

BUILTIN(F_SetDepth)
{
    ARGS;
    GR_SetDepth(F(args, 0));
}

BUILTIN(F_SetFog)
{
    ARGS;
    // Rounds to the nearest whole number, then wraps to 32 bits through a signed integer, so -1.0
    // becomes 0xFFFFFFFF. Converting a negative double straight to unsigned would be undefined.
    const uint32_t colour = uint32_t(int64_t(std::lround(VVGetReal(args, 1))));
    // The last two arguments are read as integers, so fractions do not reach the fog setting.
    GR_SetFog(VVGetBool(args, 0), colour, VVGetInt32(args, 2), VVGetInt32(args, 3));
}

BUILTIN(F_SetProjection)
{
    ARGS;
    GR_SetProjection(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                     F(args, 7), F(args, 8));
}

BUILTIN(F_SetProjectionExt)
{
    ARGS;
    GR_SetProjectionExt(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                        F(args, 7), F(args, 8), F(args, 9), F(args, 10), F(args, 11), F(args, 12));
}

// Shared by the orthographic and perspective projections, which both take five floats in the same
// positions.
template <void (*Set)(float, float, float, float, float)>
BUILTIN(F_Rectangle)
{
    ARGS;
    Set(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

BUILTIN(F_TransformIdentity)
{
    ARGS;
    GR_Transform_SetIdentity();
}

// Serves translation and scaling, in both their set and add forms.
template <void (*Op)(float, float, float)>
BUILTIN(F_Transform3)
{
    ARGS;
    Op(F(args, 0), F(args, 1), F(args, 2));
}

// The axis is fixed at compile time, so the script passes just the angle. The bindings use 0 for
// x, 1 for y and 2 for z: d3d_transform_add_rotation_y(a) becomes GR_Transform_AddRotation(1, a).
template <void (*Op)(int, float), int Axis>
BUILTIN(F_TransformRotation)
{
    ARGS;
    Op(Axis, F(args, 0));
}

// Rotation about a free axis: four floats from the script, passed on in the same order.
template <void (*Op)(float, float, float, float)>
BUILTIN(F_TransformAxis)
{
    ARGS;
    Op(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}

BUILTIN(F_StackClear)
{
    ARGS;
    GR_TransformStack_Clear();
}

// Turns the stack operation's bool into 1 or 0. The emptiness query and the operations that change
// the stack share this body, so a script can test the outcome of a push or pop.
template <bool (*Op)()>
BUILTIN(F_StackOp)
{
    ARGS;
    RValue_SetReal(&result, Op() ? 1.0 : 0.0);
}

BUILTIN(F_TransformVertex)
{
    ARGS;
    float x = F(args, 0), y = F(args, 1), z = F(args, 2);
    // The three locals carry the point in and the transformed point out; they are read again after
    // the call.
    GR_TransformVertex(x, y, z);
    const double values[3] = {x, y, z};
    // The script receives one array holding x, y, z in that order.
    Array_CreateFromReals(result, 3, values);
}

// ---- Lights -------------------------------------------------------------

bool LightIndex(const BuiltinArgs& args, int32_t& index)
{
    // The index is written even when it is out of range, so callers may use it only after a true
    // result. The message spells out 0 to 7, so it has to change together with kLightCount.
    index = VVGetInt32(args, 0);
    if (index >= 0 && index < kLightCount) return true;
    Error_ReportRuntime("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return false;
}

// Ambient light is a single global colour, so there is no index to check.
BUILTIN(F_LightDefineAmbient)
{
    ARGS;
    GR_Light_DefineAmbient(uint32_t(VVGetInt32(args, 0)));
}

BUILTIN(F_LightDefineDirection)
{
    ARGS;
    int32_t index;
    // A bad index is reported by LightIndex and the light is left as it was. The colour is read as
    // an integer, because a float cannot hold a full 32-bit colour exactly.
    if (LightIndex(args, index))
        GR_Light_DefineDirection(index, F(args, 1), F(args, 2), F(args, 3), uint32_t(VVGetInt32(args, 4)));
}

BUILTIN(F_LightDefinePoint)
{
    ARGS;
    int32_t index;
    // The extra float at argument 4 moves the colour to argument 5, one place later than for a
    // directional light.
    if (LightIndex(args, index))
        GR_Light_DefinePoint(index, F(args, 1), F(args, 2), F(args, 3), F(args, 4), uint32_t(VVGetInt32(args, 5)));
}

BUILTIN(F_LightEnable)
{
    ARGS;
    int32_t index;
    if (LightIndex(args, index)) GR_Light_Enable(index, VVGetBool(args, 1));
}

BUILTIN(F_LightGetAmbient)
{
    ARGS;
    // Reads the shared light state directly.
    RValue_SetReal(&result, double(g_LightState.ambient));
}

BUILTIN(F_GetLighting)
{
    ARGS;
    // Asks the render state itself, so no separate copy of the flag has to be kept in step.
    RValue_SetReal(&result, GR_RenderState_Get(kGR_RS_Lighting) ? 1.0 : 0.0);
}

BUILTIN(F_LightGet)
{
    ARGS;
    // The count is tested before argument 0 is read. On either error the result is left untouched
    // and no array is made.
    if (argc != 1) {
        Error_ReportRuntime("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    const int32_t index = VVGetInt32(args, 0);
    if (index < 0 || index >= kLightCount) {
        Error_ReportRuntime("draw_light_get() - light index out of range", false);
        return;
    }
    const LightState& l = g_LightState;
    // Kind 1 reports its position and range; other kinds report their direction. Four floats are
    // read in both cases.
    const float* v = l.kind[index] == 1 ? l.posRange[index] : l.direction[index];
    uint32_t packed = 0;
    // Each component is scaled to 0..255, truncated and cut to 8 bits, with component 0 in the
    // lowest byte. For (1, 0.5, 0, 1) the bytes are 255, 127, 0, 255, giving 0xFF007FFF. Values
    // above 1 wrap instead of saturating: 1.5 gives 382, which becomes 126.
    for (int c = 0; c < 4; ++c) packed |= (uint32_t(int32_t(l.colour[index][c] * 255.0f)) & 0xFF) << (8 * c);
    // The slot order is what scripts index by: enable, kind, four vector values, packed colour.
    const double values[7] = {l.enable[index], double(l.kind[index]), v[0], v[1], v[2], v[3], double(packed)};
    Array_CreateFromReals(result, 7, values);
}

#undef ARGS
#undef BUILTIN

void BindOlderModel()
{
    Function_Bind("d3d_start", F_D3DStart);
    Function_Bind("d3d_end", F_D3DEnd);
    Function_Bind("d3d_set_perspective", F_SetFlag<GR_SetPerspective>);
    Function_Bind("d3d_set_hidden", F_SetFlag<GR_SetHidden>);
    Function_Bind("d3d_set_depth", F_SetDepth);
    Function_Bind("d3d_set_shading", F_SetFlag<GR_SetShading>);
    Function_Bind("d3d_set_fog", F_SetFog);
    Function_Bind("d3d_set_culling", F_SetFlag<GR_SetCulling>);
    Function_Bind("d3d_set_zwriteenable", F_SetFlag<GR_SetZWriteEnable>);
    Function_Bind("d3d_set_projection", F_SetProjection);
    Function_Bind("d3d_set_projection_ext", F_SetProjectionExt);
    Function_Bind("d3d_set_projection_ortho", F_Rectangle<GR_SetProjectionOrtho>);
    Function_Bind("d3d_set_projection_perspective", F_Rectangle<GR_SetProjectionPerspective>);
    Function_Bind("d3d_transform_set_identity", F_TransformIdentity);
    Function_Bind("d3d_transform_set_translation", F_Transform3<GR_Transform_SetTranslation>);
    Function_Bind("d3d_transform_set_scaling", F_Transform3<GR_Transform_SetScaling>);
    Function_Bind("d3d_transform_set_rotation_x", F_TransformRotation<GR_Transform_SetRotation, 0>);
    Function_Bind("d3d_transform_set_rotation_y", F_TransformRotation<GR_Transform_SetRotation, 1>);
    Function_Bind("d3d_transform_set_rotation_z", F_TransformRotation<GR_Transform_SetRotation, 2>);
    Function_Bind("d3d_transform_set_rotation_axis", F_TransformAxis<GR_Transform_SetRotationAxis>);
    Function_Bind("d3d_transform_add_translation", F_Transform3<GR_Transform_AddTranslation>);
    Function_Bind("d3d_transform_add_scaling", F_Transform3<GR_Transform_AddScaling>);
    Function_Bind("d3d_transform_add_rotation_x", F_TransformRotation<GR_Transform_AddRotation, 0>);
    Function_Bind("d3d_transform_add_rotation_y", F_TransformRotation<GR_Transform_AddRotation, 1>);
    Function_Bind("d3d_transform_add_rotation_z", F_TransformRotation<GR_Transform_AddRotation, 2>);
    Function_Bind("d3d_transform_add_rotation_axis", F_TransformAxis<GR_Transform_AddRotationAxis>);
    Function_Bind("d3d_transform_stack_clear", F_StackClear);
    Function_Bind("d3d_transform_stack_empty", F_StackOp<GR_TransformStack_IsEmpty>);
    Function_Bind("d3d_transform_stack_push", F_StackOp<GR_TransformStack_Push>);
    Function_Bind("d3d_transform_stack_pop", F_StackOp<GR_TransformStack_Pop>);
    Function_Bind("d3d_transform_stack_top", F_StackOp<GR_TransformStack_Top>);
    Function_Bind("d3d_transform_stack_discard", F_StackOp<GR_TransformStack_Discard>);
    Function_Bind("d3d_transform_vertex", F_TransformVertex);
}

} // namespace

// The light names are d3d_* in the older model and draw_* in the newer one.
void Function_D3D_Register()
{
    // The model flag is consulted once, at registration, so it must be set before this runs. The
    // return keeps the draw_* names out of the older model.
    if (!g_NewerRuntimeModel) {
        BindOlderModel();
        Function_Bind("d3d_light_define_ambient", F_LightDefineAmbient);
        Function_Bind("d3d_light_define_direction", F_LightDefineDirection);
        Function_Bind("d3d_light_define_point", F_LightDefinePoint);
        Function_Bind("d3d_light_enable", F_LightEnable);
        Function_Bind("d3d_set_lighting", F_SetFlag<GR_SetLighting>);
        return;
    }
    Function_Bind("draw_light_define_ambient", F_LightDefineAmbient);
    Function_Bind("draw_light_define_direction", F_LightDefineDirection);
    Function_Bind("draw_light_define_point", F_LightDefinePoint);
    Function_Bind("draw_light_enable", F_LightEnable);
    Function_Bind("draw_set_lighting", F_SetFlag<GR_SetLighting>);
    // These three queries are bound under the newer model and have no d3d_* counterpart.
    Function_Bind("draw_light_get_ambient", F_LightGetAmbient);
    Function_Bind("draw_light_get", F_LightGet);
    Function_Bind("draw_get_lighting", F_GetLighting);
}
