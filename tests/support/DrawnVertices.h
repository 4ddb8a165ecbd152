// Reads back what a null device was asked to draw: the vertices of every
// recorded draw, in order, as the test's vertex layout.
#pragma once

#include <cstring>
#include <vector>

#include "gpu/null/GR_NullDevice.h"

template <typename Vertex>
std::vector<Vertex> DrawnVertices(const CNullDevice& device)
{
    std::vector<Vertex> out;
    for (const CNullDevice::DrawRecord& draw : device.draws) {
        const size_t n = draw.vertices.size() / sizeof(Vertex);
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, draw.vertices.data(), n * sizeof(Vertex));
    }
    return out;
}
