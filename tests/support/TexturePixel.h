// Reads back a texture of the texture table as a null device holds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpu/GR_Texture.h"
#include "gpu/null/GR_NullDevice.h"

// The device texture's pixel at (x, y) of texture `id`.
inline uint32_t TexturePixel(const CNullDevice& device, int id, int x, int y)
{
    const TextureRecord* record = GR_Texture_Get(id);
    const CNullDevice::Texture& t = device.textures.at(record->texture);
    return t.pixels[size_t(y) * t.width + x];
}
