/*
 * Expands incoming primitives into lists of independent triangles, lines and points, then draws
 * them from device buffers. A buffer is made from its list at the first draw and reused until
 * ReleaseBuffers, a recolouring or the destructor drops it; the vertices stay in memory, so a
 * later draw can build it again. Drawing changes the world matrix and the texture repeat and puts
 * both back.
 */
#include "gpu/GR_Recorder.h"

#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/Matrix44.h"

namespace {

constexpr uint32_t kFVF36 = kGR_FVF_XYZ | kGR_FVF_Normal | kGR_FVF_Diffuse | kGR_FVF_Tex1;

void Release(GraphicsRecorder::List& list)
{
    if (list.hasDevice) GR_VertexBuffer_Release(&list.device);
    list.hasDevice = false;
}

} // namespace

GraphicsRecorder::~GraphicsRecorder()
{
    ReleaseBuffers();
}

void GraphicsRecorder::AddPrimitive(int kind, int n, const GR_Vertex36* v)
{
    if (n <= 0 || v == nullptr) return;
    switch (kind) {
    case kGR_LineList: m_lists[kLines].vertices.insert(m_lists[kLines].vertices.end(), v, v + n); break;
    case kGR_LineStrip:
        // Four vertices give three separate lines, stored as six vertices; a single vertex gives
        // none.
        for (int i = 0; i + 1 < n; ++i) {
            m_lists[kLines].vertices.push_back(v[i]);
            m_lists[kLines].vertices.push_back(v[i + 1]);
        }
        break;
    case kGR_TriangleList:
        m_lists[kTriangles].vertices.insert(m_lists[kTriangles].vertices.end(), v, v + n);
        break;
    case kGR_TriangleStrip:
        // Odd triangles turned back, so every one keeps the first's winding.
        for (int i = 0; i + 2 < n; ++i) {
            std::vector<GR_Vertex36>& out = m_lists[kTriangles].vertices;
            // Four vertices give the triangles (0, 1, 2) and (3, 2, 1).
            if (i % 2 == 0) out.insert(out.end(), {v[i], v[i + 1], v[i + 2]});
            else out.insert(out.end(), {v[i + 2], v[i + 1], v[i]});
        }
        break;
    case kGR_TriangleFan:
        for (int i = 1; i + 1 < n; ++i) m_lists[kTriangles].vertices.insert(m_lists[kTriangles].vertices.end(), {v[0], v[i], v[i + 1]});
        break;
    default: m_lists[kPoints].vertices.insert(m_lists[kPoints].vertices.end(), v, v + n); break;
    }
}

void GraphicsRecorder::Recolour(uint32_t colour)
{
    if (bakedColour & 1) return;
    colour &= ~1u;
    for (List& list : m_lists) {
        for (GR_Vertex36& vertex : list.vertices)
            if (vertex.colour == uint32_t(bakedColour)) vertex.colour = colour;
        // The uploaded copy still holds the old colours, so it is dropped and the next draw
        // uploads the list afresh.
        Release(list);
    }
    // This becomes the value that the next recolouring searches for.
    bakedColour = int32_t(colour);
}

void GraphicsRecorder::ReleaseBuffers()
{
    for (List& list : m_lists) Release(list);
}

void GraphicsRecorder::DrawRecorded(float x, float y, float z)
{
    // Draws what is batched so far while the caller's world matrix still holds.
    GR_FlushBatch();
    Matrix44 world, translated;
    GR_GetMatrix(kGR_World, world.m);
    Matrix44 t = Matrix44::Identity();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    Matrix_Multiply(translated, t, world);
    GR_SetMatrix(kGR_World, translated.m);
    const bool repeat = GR_Texture_GetRepeat();
    GR_Texture_SetRepeat(true);
    const int kinds[kListCount] = {kGR_TriangleList, kGR_LineList, kGR_PointList};
    for (int i = 0; i < kListCount; ++i) {
        List& list = m_lists[i];
        if (list.vertices.empty()) continue;
        if (!list.hasDevice) {
            list.vertices.shrink_to_fit();
            GR_VertexBuffer_Init(&list.device);
            const uint32_t n = uint32_t(list.vertices.size());
            // On failure this list is left out of the draw and hasDevice stays false, so the next
            // draw tries again.
            if (!GR_VertexBuffer_Create(&list.device, kFVF36, n, 0)) continue;
            GR_VertexBuffer_Upload(&list.device, list.vertices.data(), n * uint32_t(sizeof(GR_Vertex36)));
            list.hasDevice = true;
        }
        GR_DrawVertexBuffer(kinds[i], int(list.vertices.size()), texture, &list.device);
    }
    GR_Texture_SetRepeat(repeat);
    GR_SetMatrix(kGR_World, world.m);
}
