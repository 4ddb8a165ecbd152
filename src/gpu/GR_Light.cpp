/*
 * Keeps one light state in memory and sends it whole to the device after a change, so definitions,
 * enabling and the ambient colour share one path through GR_Light_Apply. Without a device the
 * state is still kept.
 */
#include "gpu/GR_Light.h"

#include <cmath>

#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"

LightState g_LightState;

namespace {

void SetColour(int index, uint32_t colour)
{
    // Alpha is forced to 1, so 0x000080FF becomes red 1.0, green about 0.502, blue 0 and alpha 1.
    colour |= 0xFF000000u;
    for (int c = 0; c < 4; ++c) g_LightState.colour[index][c] = float((colour >> (8 * c)) & 0xFF) * (1.0f / 255.0f);
}

} // namespace

void GR_Light_Reset()
{
    g_LightState = LightState{};
}

void GR_Light_Apply()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return;
    GR_FlushBatch();
    device->SetLights(g_LightState);
}

void GR_Light_DefineAmbient(uint32_t colour)
{
    g_LightState.ambient = colour;
    GR_Light_Apply();
}

void GR_Light_DefineDirection(int index, float x, float y, float z, uint32_t colour)
{
    // The mask wraps an index into the table, so 9 would address light 1.
    index &= kLightCount - 1;
    // Rounded to floats at each step; a zero vector is not guarded.
    const float squared = float(double(x) * x + double(y) * y + double(z) * z);
    const float reciprocal = 1.0f / std::sqrt(squared);
    float* d = g_LightState.direction[index];
    // Negated because the caller gives the direction of travel, while the state stores the way
    // towards the light.
    d[0] = -(x * reciprocal);
    d[1] = -(y * reciprocal);
    d[2] = -(z * reciprocal);
    d[3] = 1.0f;
    SetColour(index, colour);
    for (float& v : g_LightState.posRange[index]) v = 0.0f;
    g_LightState.kind[index] = 0;
    GR_Light_Apply();
}

void GR_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour)
{
    index &= kLightCount - 1;
    float* p = g_LightState.posRange[index];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = range;
    for (float& v : g_LightState.direction[index]) v = 0.0f;
    SetColour(index, colour);
    g_LightState.kind[index] = 1;
    GR_Light_Apply();
}

void GR_Light_Enable(int index, bool on)
{
    g_LightState.enable[index & (kLightCount - 1)] = on ? 1.0f : 0.0f;
    GR_Light_Apply();
}
