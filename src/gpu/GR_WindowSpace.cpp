#include "gpu/GR_WindowSpace.h"

#include <iterator>

#include "gpu/GR_Frame.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_StateCache.h"
#include "gpu/Matrix44.h"

namespace {

// The states the game may have set that would hide or tint what is drawn in
// window pixels, and their values there.
constexpr struct {
    int state;
    uint32_t value;
} kWindowSpaceStates[] = {
    {kGR_RS_ZTest, 0}, {kGR_RS_ZWrite, 0}, {kGR_RS_CullMode, 0},
    {kGR_RS_Fog, 0},   {kGR_RS_Lighting, 0}, {kGR_RS_AlphaTest, 0},
};

struct SavedSetting {
    uint32_t states[std::size(kWindowSpaceStates)];
    Matrix44 matrices[3];  // view, projection, world
    int viewport[4];
    ShaderRecord* shader;
};
SavedSetting s_saved;

}  // namespace

void GR_BeginWindowSpace(int width, int height)
{
    GR_FlushBatch();
    for (size_t i = 0; i < std::size(kWindowSpaceStates); ++i) {
        s_saved.states[i] = GR_RenderState_Get(kWindowSpaceStates[i].state);
        GR_RenderState_Set(kWindowSpaceStates[i].state, kWindowSpaceStates[i].value);
    }
    for (int i = kGR_View; i <= kGR_World; ++i) GR_GetMatrix(i, s_saved.matrices[i].m);
    GR_GetViewport(s_saved.viewport);
    s_saved.shader = Shader_Pending();
    Shader_ResetDirect();

    GR_SetViewport(0, 0, width, height);
    const float cx = float(width) / 2.0f, cy = float(height) / 2.0f;
    // The 2D view set-up's own matrices; a negative height keeps y growing
    // downward on the screen.
    Matrix44 view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -kGR_OrthoEyeDistance}, {cx, cy, 0.0f}, {0.0f, 1.0f, 0.0f});
    Matrix_BuildOrtho(projection, float(width), -float(height), kGR_ViewNear, kGR_ViewFar);
    GR_SetMatrix(kGR_World, Matrix44::Identity().m);
    GR_SetMatrix(kGR_View, view.m);
    GR_SetMatrix(kGR_Projection, projection.m);
}

void GR_EndWindowSpace()
{
    GR_FlushBatch();
    for (size_t i = 0; i < std::size(kWindowSpaceStates); ++i)
        GR_RenderState_Set(kWindowSpaceStates[i].state, s_saved.states[i]);
    const int* viewport = s_saved.viewport;
    GR_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The projection read back already carries its half-pixel shift.
    GR_SetHalfPixelCorrection(false);
    for (int i = kGR_View; i <= kGR_World; ++i) GR_SetMatrix(i, s_saved.matrices[i].m);
    GR_SetHalfPixelCorrection(true);
    Shader_SetPending(s_saved.shader);
    Shader_ApplyPending();
}
