#include "gpu/GR_StateCache.h"

#include <bit>
#include <cstring>

#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Light.h"

GR_StateCache g_StateCache;

namespace {

// Kept, pushed and popped like the others but never sent: the device keeps one
// blend function for colour and alpha.
constexpr int kSeparateAlphaBlend = 33;
constexpr int kSrcBlendAlpha = 34;
constexpr int kDestBlendAlpha = 35;

constexpr uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

constexpr uint32_t kRenderDefaults[kRenderStateCount] = {
    0,           // 0 (none)
    0,           // z test
    3,           // fill mode: solid
    2,           // shade mode: Gouraud
    1,           // z write
    0,           // alpha test
    5,           // source blend: source alpha
    6,           // destination blend: inverse source alpha
    0,           // cull mode: none
    4,           // z function: less or equal
    0,           // alpha reference
    5,           // alpha function: greater
    1,           // alpha blending
    0,           // fog
    0,           // 14 (none)
    0,           // fog colour
    1,           // fog table mode
    FloatBits(0.0f),  // fog start
    FloatBits(1.0f),  // fog end
    0,           // 19 (none)
    0,           // range fog
    0,           // lighting
    0,           // 22 (none)
    3,           // fog vertex mode
    15,          // colour write mask
    0,           // stencil test
    1, 1, 1,     // stencil fail, z-fail, pass: keep
    8,           // stencil function: always
    0,           // stencil reference
    0xFFFFFFFF,  // stencil read mask
    0xFFFFFFFF,  // stencil write mask
    0,           // separate alpha blending
    5,           // alpha source blend
    6,           // alpha destination blend
};

constexpr uint32_t kSamplerDefaults[kSamplerStatesPerStage] = {
    1, 1, 0, 0, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2,
};

// The settings kept beside the cache.
struct Settings {
    bool fogOn;
    uint32_t fogColourEngine;  // as given, for the re-send after a reset
    int fogStartGiven;
    int fogEndGiven;
    uint32_t fogColour;  // device colour, alpha 255
    float fogStart;
    float fogEnd;
    bool hidden;
    bool perspective;
    bool mode3D;
    bool interpolation[kSamplerStageCount];
    bool repeat[kSamplerStageCount];
};
Settings s_settings;

void RecomputeAnyDirty()
{
    bool any = false;
    for (bool d : g_StateCache.renderDirty) any = any || d;
    for (bool d : g_StateCache.samplerDirty) any = any || d;
    g_StateCache.anyDirty = any;
}

// The dirty rule shared by every change: a value equal to the one last sent is
// clean again, so setting and restoring a state between two draws sends nothing.
// Keeps the cache's any-dirty flag: set at once when a state turns dirty, and
// looked over again only when one turns clean.
void Change(uint32_t& wanted, uint32_t sent, bool& dirty, uint32_t value)
{
    if (value == wanted) return;
    const bool wasDirty = dirty;
    dirty = value != sent;
    wanted = value;
    if (dirty) g_StateCache.anyDirty = true;
    else if (wasDirty) RecomputeAnyDirty();
}

// Compare functions: 1..7 as they are, else always.
uint32_t CompareFunction(uint32_t v)
{
    return v >= 1 && v <= 7 ? v : 8;
}

// Fog modes: 0..2 as they are, else linear.
uint32_t FogMode(uint32_t v)
{
    return v <= 2 ? v : 3;
}

// Stencil operations: 2..8 as they are, else keep.
uint32_t StencilOperation(uint32_t v)
{
    return v >= 2 && v <= 8 ? v : 1;
}

// Blend factors: 2..17 as they are, else zero.
uint32_t BlendFactor(uint32_t v)
{
    return v >= 2 && v <= 17 ? v : 1;
}

// Brings a render state's value into the range the device knows; false for
// the states that are kept but never sent.
bool RenderStateValue(int index, uint32_t value, uint32_t& out)
{
    switch (index) {
    case kGR_RS_FillMode: out = value == 1 || value == 2 ? value : 3; return true;
    case kGR_RS_ShadeMode: out = value == 1 ? 1 : 2; return true;
    case kGR_RS_SrcBlend:
    case kGR_RS_DestBlend: out = BlendFactor(value); return true;
    case kGR_RS_CullMode: out = value == 1 || value == 2 ? value : 0; return true;
    case kGR_RS_ZFunc:
    case kGR_RS_AlphaFunc:
    case kGR_RS_StencilFunc: out = CompareFunction(value); return true;
    case kGR_RS_FogTableMode:
    case kGR_RS_FogVertexMode: out = FogMode(value); return true;
    case kGR_RS_ColourWrite: out = value & 15; return true;
    case kGR_RS_StencilFail:
    case kGR_RS_StencilZFail:
    case kGR_RS_StencilPass: out = StencilOperation(value); return true;
    case 0:
    case 14:
    case 19:
    case 22:
    case kSeparateAlphaBlend:
    case kSrcBlendAlpha:
    case kDestBlendAlpha: return false;
    default: out = value; return true;
    }
}

void ApplyRenderState(int index, uint32_t value)
{
    uint32_t sent;
    IGRDevice* device = GR_Device();
    if (device != nullptr && RenderStateValue(index, value, sent))
        device->SetRenderState(index, sent);
}

void ApplySamplerState(int index, uint32_t value)
{
    const int stage = index / kSamplerStatesPerStage;
    const int state = index % kSamplerStatesPerStage;
    IGRDevice* device = GR_Device();
    if (device == nullptr) return;
    switch (state) {
    case kGR_SS_MagFilter:
    case kGR_SS_MinFilter: device->SetSamplerState(stage, state, value == 1 ? 1 : 0); break;
    case kGR_SS_AddressU:
    case kGR_SS_AddressV: device->SetSamplerState(stage, state, value == 0 ? 0 : 1); break;
    default: break;
    }
}

// Takes every state to the values of a saved set under the dirty rule.
void TakeSet(const GR_StateSet& set)
{
    GR_StateCache& c = g_StateCache;
    for (int i = 0; i < kRenderStateCount; ++i)
        Change(c.wanted.render[i], c.device.render[i], c.renderDirty[i], set.render[i]);
    for (int i = 0; i < kSamplerStateCount; ++i)
        Change(c.wanted.sampler[i], c.device.sampler[i], c.samplerDirty[i], set.sampler[i]);
}

}  // namespace

void GR_State_Init()
{
    GR_StateCache& c = g_StateCache;
    std::memcpy(c.wanted.render, kRenderDefaults, sizeof(kRenderDefaults));
    for (int stage = 0; stage < kSamplerStageCount; ++stage)
        std::memcpy(&c.wanted.sampler[stage * kSamplerStatesPerStage], kSamplerDefaults,
                    sizeof(kSamplerDefaults));
    c.device = c.wanted;
    for (bool& d : c.renderDirty) d = true;
    for (bool& d : c.samplerDirty) d = true;
    c.anyDirty = true;
    c.depth = 0;
    GR_Light_Reset();

    s_settings.fogOn = false;
    s_settings.fogColourEngine = 0;
    s_settings.fogStartGiven = 0;
    s_settings.fogEndGiven = 1;
    s_settings.fogColour = 0;
    s_settings.fogStart = 0.0f;
    s_settings.fogEnd = 1.0f;
    s_settings.hidden = true;
    s_settings.perspective = true;
    s_settings.mode3D = false;
    for (int stage = 0; stage < kSamplerStageCount; ++stage) {
        s_settings.interpolation[stage] = true;
        s_settings.repeat[stage] = false;
    }
}

namespace {

// The cache holds its defaults from the start, before any device exists.
const bool s_initialised = (GR_State_Init(), true);

}  // namespace

void GR_RenderState_Set(int index, uint32_t value)
{
    GR_StateCache& c = g_StateCache;
    Change(c.wanted.render[index], c.device.render[index], c.renderDirty[index], value);
}

void GR_SamplerState_Set(int stage, int index, uint32_t value)
{
    GR_StateCache& c = g_StateCache;
    const int i = stage * kSamplerStatesPerStage + index;
    Change(c.wanted.sampler[i], c.device.sampler[i], c.samplerDirty[i], value);
}

uint32_t GR_RenderState_Get(int index)
{
    if (index < 0 || index >= kRenderStateCount) return 0;
    return g_StateCache.wanted.render[index];
}

uint32_t GR_SamplerState_Get(int stage, int index)
{
    if (stage < 0 || stage >= kSamplerStageCount || index < 0 || index >= kSamplerStatesPerStage)
        return 0;
    return g_StateCache.wanted.sampler[stage * kSamplerStatesPerStage + index];
}

bool GR_State_AnyDirty()
{
    return g_StateCache.anyDirty;
}

void GR_State_Flush()
{
    GR_StateCache& c = g_StateCache;
    // Every flush of the batch comes here; most find nothing to send.
    if (!c.anyDirty) return;
    for (int i = 0; i < kRenderStateCount; ++i) {
        if (!c.renderDirty[i]) continue;
        ApplyRenderState(i, c.wanted.render[i]);
        c.device.render[i] = c.wanted.render[i];
        c.renderDirty[i] = false;
    }
    for (int i = 0; i < kSamplerStateCount; ++i) {
        if (!c.samplerDirty[i]) continue;
        ApplySamplerState(i, c.wanted.sampler[i]);
        c.device.sampler[i] = c.wanted.sampler[i];
        c.samplerDirty[i] = false;
    }
    c.anyDirty = false;
}

void GR_State_ApplyAll()
{
    GR_StateCache& c = g_StateCache;
    for (bool& d : c.renderDirty) d = true;
    for (int i = 0; i < kSamplerStatesPerStage; ++i) c.samplerDirty[i] = true;
    c.anyDirty = true;
    GR_State_Flush();
}

void GR_State_Push()
{
    GR_StateCache& c = g_StateCache;
    if (c.depth == kStateStackSize) {
        g_pDebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    c.stack[c.depth++] = c.wanted;
}

void GR_State_Pop()
{
    GR_StateCache& c = g_StateCache;
    if (c.depth == 0) {
        // Nothing saved to go back to: the states stay as they are.
        g_pDebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        return;
    }
    --c.depth;
    TakeSet(c.stack[c.depth]);
}

void GR_SetBlendModeExt(uint32_t source, uint32_t destination)
{
    GR_RenderState_Set(kGR_RS_SrcBlend, source);
    GR_RenderState_Set(kSrcBlendAlpha, source);
    GR_RenderState_Set(kGR_RS_DestBlend, destination);
    GR_RenderState_Set(kDestBlendAlpha, destination);
}

void GR_SetBlendMode(int mode)
{
    switch (mode) {
    case 1: GR_SetBlendModeExt(5, 2); break;  // add
    case 2: GR_SetBlendModeExt(5, 4); break;  // max
    case 3: GR_SetBlendModeExt(1, 4); break;  // subtract
    default: GR_SetBlendModeExt(5, 6); break;  // normal
    }
}

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha)
{
    GR_RenderState_Set(kGR_RS_ColourWrite,
                       (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_SetAlphaTestEnable(bool on)
{
    if (GR_Device() != nullptr) GR_RenderState_Set(kGR_RS_AlphaTest, on ? 1 : 0);
}

bool GR_GetAlphaTestEnable()
{
    return GR_RenderState_Get(kGR_RS_AlphaTest) != 0;
}

void GR_SetAlphaTestRef(uint32_t value)
{
    GR_RenderState_Set(kGR_RS_AlphaRef, value);
}

uint32_t GR_GetAlphaTestRef()
{
    return GR_RenderState_Get(kGR_RS_AlphaRef);
}

void GR_SetCulling(bool on)
{
    GR_RenderState_Set(kGR_RS_CullMode, on ? 2 : 0);
}

void GR_SetShading(bool smooth)
{
    GR_RenderState_Set(kGR_RS_ShadeMode, smooth ? 2 : 1);
}

void GR_SetLighting(bool on)
{
    GR_RenderState_Set(kGR_RS_Lighting, on ? 1 : 0);
}

void GR_SetZWriteEnable(bool on)
{
    GR_RenderState_Set(kGR_RS_ZWrite, on ? 1 : 0);
}

namespace {

void ApplyHidden()
{
    GR_RenderState_Set(kGR_RS_ZTest, s_settings.mode3D && s_settings.hidden ? 1 : 0);
}

}  // namespace

void GR_SetHidden(bool on)
{
    s_settings.hidden = on;
    ApplyHidden();
}

bool GR_GetHidden()
{
    return s_settings.hidden;
}

void GR_SetPerspective(bool on)
{
    s_settings.perspective = on;
}

bool GR_GetPerspective()
{
    return s_settings.perspective;
}

void GR_Set3DMode(bool on)
{
    if (on == s_settings.mode3D) return;
    GR_FlushBatch();
    s_settings.mode3D = on;
    // Entering 3D turns perspective and the z test on, leaving turns both off.
    GR_SetPerspective(on);
    GR_SetHidden(on);
}

bool GR_Get3DMode()
{
    return s_settings.mode3D;
}

void GR_SetFog(bool on, uint32_t colour, int start, int end)
{
    s_settings.fogColourEngine = colour;
    s_settings.fogStartGiven = start;
    s_settings.fogEndGiven = end;
    s_settings.fogStart = static_cast<float>(static_cast<int16_t>(start));
    s_settings.fogEnd = static_cast<float>(static_cast<int16_t>(end));
    // Engine colour (red low) to device colour (blue low), opaque.
    s_settings.fogColour = GR_ColourAlphaToARGB(colour, 0xFF);

    // Every device computes fog per pixel in its built-in program, so fog is
    // there whenever a device is; table (per-pixel) fog is always the kind used.
    if (!on || GR_Device() == nullptr) {
        s_settings.fogOn = false;
        GR_RenderState_Set(kGR_RS_Fog, 0);
        return;
    }
    s_settings.fogOn = true;
    GR_RenderState_Set(kGR_RS_Fog, 1);
    GR_RenderState_Set(kGR_RS_FogTableMode, 3);
    GR_RenderState_Set(kGR_RS_FogColour, s_settings.fogColour);
    GR_UpdateFogRange();
}

void GR_UpdateFogRange()
{
    float start = s_settings.fogStart;
    float end = s_settings.fogEnd;
    const GR_ProjectionFacts& projection = GR_GetProjectionFacts();
    if (projection.orthographic) {
        const float depth = projection.zFar - projection.zNear;
        start = (start - projection.zNear) / depth;
        end = (end - projection.zNear) / depth;
    }
    GR_RenderState_Set(kGR_RS_FogStart, FloatBits(start));
    GR_RenderState_Set(kGR_RS_FogEnd, FloatBits(end));
}

namespace {

void SetStageInterpolation(int stage, bool on)
{
    s_settings.interpolation[stage] = on;
    GR_SamplerState_Set(stage, kGR_SS_MagFilter, on ? 1 : 0);
    GR_SamplerState_Set(stage, kGR_SS_MinFilter, on ? 1 : 0);
}

void SetStageRepeat(int stage, bool on)
{
    s_settings.repeat[stage] = on;
    GR_SamplerState_Set(stage, kGR_SS_AddressU, on ? 0 : 1);
    GR_SamplerState_Set(stage, kGR_SS_AddressV, on ? 0 : 1);
}

}  // namespace

void GR_Texture_SetInterpolation(bool on)
{
    for (int stage = 0; stage < kSamplerStageCount; ++stage) SetStageInterpolation(stage, on);
}

void GR_Texture_SetInterpolationExt(int stage, bool on)
{
    if (stage >= 0 && stage < kSamplerStageCount) SetStageInterpolation(stage, on);
}

void GR_Texture_SetRepeat(bool on)
{
    for (int stage = 0; stage < kSamplerStageCount; ++stage) SetStageRepeat(stage, on);
}

void GR_Texture_SetRepeatExt(int stage, bool on)
{
    if (stage >= 0 && stage < kSamplerStageCount) SetStageRepeat(stage, on);
}

bool GR_Texture_GetInterpolation()
{
    return s_settings.interpolation[0];
}

bool GR_Texture_GetRepeat()
{
    return s_settings.repeat[0];
}

void Texture_SetStageBlending(bool on)
{
    if (IGRDevice* device = GR_Device()) device->SetTextureBlending(on);
}

void GR_Texture_SetBlending(bool on)
{
    GR_FlushBatch();
    Texture_SetStageBlending(on);
}

void GR_State_ResetDefaults()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return;
    GR_RenderState_Set(kGR_RS_AlphaBlend, 1);
    ApplyHidden();
    GR_SetFog(s_settings.fogOn, s_settings.fogColourEngine, s_settings.fogStartGiven,
              s_settings.fogEndGiven);
    device->SetTexture(0, 0);
    GR_Texture_SetInterpolation(g_GRDevice.defaultInterpolation);
    GR_FlushBatch();
    Texture_SetStageBlending(true);
    GR_Texture_SetRepeat(s_settings.repeat[0]);
    GR_State_ApplyAll();
    GR_Light_Apply();
}
