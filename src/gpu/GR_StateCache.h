// The one cache of render and sampler states, in the engine's numbering. It
// keeps the value each state should have (wanted) and the value last sent to
// the device, a dirty flag per state, and sends only the dirty states when the
// vertex batch is flushed. It also keeps a stack of whole state sets for
// gpu_push_state and gpu_pop_state. Main thread only.
#pragma once

#include <cstdint>

#include "gpu/GR_Device.h"

constexpr int kRenderStateCount = kGR_RenderStateCount;
constexpr int kSamplerStageCount = kGRStageCount;
constexpr int kSamplerStatesPerStage = kGR_SamplerStateCount;
constexpr int kSamplerStateCount = kSamplerStageCount * kSamplerStatesPerStage;
constexpr int kStateStackSize = 32;

struct GR_StateSet {
    uint32_t render[kRenderStateCount];
    uint32_t sampler[kSamplerStateCount];  // stage * 10 + state
};

struct GR_StateCache {
    bool renderDirty[kRenderStateCount];
    bool samplerDirty[kSamplerStateCount];
    GR_StateSet device;  // as last sent
    GR_StateSet wanted;  // as the engine last set them
    // Set while any state is dirty; the batcher extends a batch only while clear.
    bool anyDirty;
    GR_StateSet stack[kStateStackSize];
    int depth;
};
extern GR_StateCache g_StateCache;

// The defaults into both the wanted and the device values, everything dirty,
// the stack emptied; the settings beside the cache and the light state to
// their first values.
void GR_State_Init();
void GR_RenderState_Set(int index, uint32_t value);
void GR_SamplerState_Set(int stage, int index, uint32_t value);
uint32_t GR_RenderState_Get(int index);
uint32_t GR_SamplerState_Get(int stage, int index);
bool GR_State_AnyDirty();
// Sends the dirty states in index order; called when the batch is flushed.
void GR_State_Flush();
// Marks every render state and stage 0's sampler states dirty and flushes.
void GR_State_ApplyAll();
void GR_State_Push();
// An empty stack is reported and leaves the states as they are.
void GR_State_Pop();
// Re-sends the engine's defaults after device creation and every reset.
void GR_State_ResetDefaults();

// The setters of the drawing builtins.
void GR_SetBlendModeExt(uint32_t source, uint32_t destination);
void GR_SetBlendMode(int mode);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetAlphaTestEnable(bool on);
bool GR_GetAlphaTestEnable();
void GR_SetAlphaTestRef(uint32_t value);
uint32_t GR_GetAlphaTestRef();
void GR_SetCulling(bool on);
void GR_SetShading(bool smooth);
void GR_SetLighting(bool on);
void GR_SetZWriteEnable(bool on);
void GR_SetHidden(bool on);
bool GR_GetHidden();
void GR_SetPerspective(bool on);
bool GR_GetPerspective();
// 3D mode, switched by the 3D builtins; read by the hidden-surface setting and
// the view set-up.
void GR_Set3DMode(bool on);
bool GR_Get3DMode();
void GR_SetFog(bool on, uint32_t colour, int start, int end);
// Fog start and end relative to the projection's depth range while it is orthographic.
void GR_UpdateFogRange();
void GR_Texture_SetInterpolation(bool on);
void GR_Texture_SetInterpolationExt(int stage, bool on);
void GR_Texture_SetRepeat(bool on);
void GR_Texture_SetRepeatExt(int stage, bool on);
bool GR_Texture_GetInterpolation();
bool GR_Texture_GetRepeat();
// Stage 0 modulates the texture with the vertex colour (on) or takes the
// texture alone; sent to the device at once, not through the cache.
void Texture_SetStageBlending(bool on);
// The same for texture_set_blending, after the open batch is drawn.
void GR_Texture_SetBlending(bool on);
