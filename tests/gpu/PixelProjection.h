// A projection that maps pixel coordinates of a square size x size target to
// clip space, y down, with the half-pixel shift the engine keeps in it.
#pragma once

#include "gpu/GR_Device.h"

inline void SetPixelProjection(IGRDevice& device, int size)
{
    const float s = float(size);
    float m[16] = {};
    m[0] = 2.0f / s;
    m[5] = -2.0f / s;
    m[10] = 1.0f;
    m[12] = -1.0f - 1.0f / s;
    m[13] = 1.0f + 1.0f / s;
    m[15] = 1.0f;
    device.SetTransform(kGR_Projection, m);
}
