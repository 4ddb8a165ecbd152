// The geometry recorder: finished 3D primitives kept as plain triangle,
// line and point lists (strips and fans expanded), so a model recorded once
// is drawn afterwards from three static vertex buffers under a translation.
// Owned by the model that records it; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/GR_Batch.h"

struct TextureRecord;

// The 36-byte vertex of 3D drawing: position, normal, vertex colour (blue in
// the low byte, alpha on top), one texture coordinate pair.
struct GR_Vertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GR_Vertex36) == 36);

class GraphicsRecorder {
public:
    GraphicsRecorder() = default;
    ~GraphicsRecorder();
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    // Appends a finished primitive of the kind (an unknown kind is points).
    void AddPrimitive(int kind, int n, const GR_Vertex36* vertices);
    // The vertices that took the baked colour get the new one (lowest bit
    // cleared); nothing when the baked colour has its lowest bit set.
    void Recolour(uint32_t colour);
    // Draws the lists translated by (x, y, z) before the world transform.
    void DrawRecorded(float x, float y, float z);
    void ReleaseBuffers();

    // One list: the vertices, and its device buffer once drawn.
    struct List {
        std::vector<GR_Vertex36> vertices;
        GR_VertexBuffer device{};
        bool hasDevice = false;
    };
    enum { kTriangles, kLines, kPoints, kListCount };
    const List& Of(int list) const { return m_lists[list]; }

    int32_t bakedColour = -2;  // the draw colour recorded with, lowest bit cleared
    int64_t textureValue = -1; // the texture argument of the draw, the key of the model's list
    TextureRecord* texture = nullptr;

private:
    List m_lists[kListCount];
};
