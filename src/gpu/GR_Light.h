// The light state that shaders receive as engine uniforms: eight lights
// (directional or point) with their enable factors, colours, directions and
// positions, and the ambient colour. The lighting flag itself is the
// lighting render state. One per program; main thread only.
#pragma once

#include <cstdint>

constexpr int kLightCount = 8;

struct LightState {
    int32_t kind[kLightCount] = {};     // 0 directional, 1 point
    float enable[kLightCount] = {};     // 1 enabled, 0 not
    float colour[kLightCount][4] = {};  // red, green, blue, alpha in 0..1
    float direction[kLightCount][4] = {};
    float posRange[kLightCount][4] = {};  // x, y, z, range
    uint32_t ambient = 0xFFFFFFFF;        // engine colour, red in the lowest byte
};
extern LightState g_LightState;

// Back to the first values: no light, white ambient.
void GR_Light_Reset();
