// The light state that lighting applies: eight lights (directional or point)
// with their enable factors, colours, directions and positions, and the
// ambient colour. The built-in program reads it from the device, shaders of
// the game as engine uniforms. The lighting flag itself is the lighting
// render state. One per program; main thread only.
#pragma once

#include <cstdint>

constexpr int kLightCount = 8;

struct LightState {
    int32_t kind[kLightCount] = {};     // 0 directional, 1 point
    float enable[kLightCount] = {};     // 1 enabled, 0 not
    float colour[kLightCount][4] = {};  // red, green, blue, alpha in 0..1
    float direction[kLightCount][4] = {};  // towards the light, w 1; zero for a point light
    float posRange[kLightCount][4] = {};   // x, y, z, range; zero for a directional light
    uint32_t ambient = 0xFFFFFFFF;        // engine colour, red in the lowest byte
};
extern LightState g_LightState;

// Back to the first values: no light, white ambient. The device has them at
// the next GR_Light_Apply (the state defaults send them).
void GR_Light_Reset();
// Sends the light state to the device (after the open batch is drawn with
// the lights it was made under).
void GR_Light_Apply();

// Light indices must be 0 to 7; the callers check them.
void GR_Light_DefineAmbient(uint32_t colour);
// Travelling along (x, y, z); colour an engine colour.
void GR_Light_DefineDirection(int index, float x, float y, float z, uint32_t colour);
void GR_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
void GR_Light_Enable(int index, bool on);
