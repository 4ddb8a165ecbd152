/*
 * Keeps the table of vertex buffers and takes each one from creation to drawing. Begin rewinds the
 * write counters and Reserve makes room for a vertex. Submit then copies the written block into
 * the shared batch, or draws the device buffer once Freeze has made one. Delete, Freeze and
 * ReleaseDeviceBuffers go by hasDevice to know whether there is a device buffer to release.
 */
#include "gpu/VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Slots hold pointers, so growing the table does not move a VertexBuffer. Deleting one empties its
// slot, which a later Create may take.
std::vector<std::unique_ptr<VertexBuffer>> s_buffers;

constexpr int kInitialSlots = 32;

// Vertices in one batch reservation.
int PieceVertices(int kind, int vertexSize)
{
    // Both limits of the batch apply, then lists are cut to whole primitives: room for 1000
    // vertices gives 999 for a triangle list, so no triangle is split between two pieces.
    int n = std::min(GR_MaxBatchBytes() / vertexSize, GR_MaxBatchVertices());
    if (kind == kGR_LineList) n -= n % 2;
    else if (kind == kGR_TriangleList) n -= n % 3;
    return n;
}

void CopyToBatch(int kind, TextureRecord* texture, int32_t formatId, const uint8_t* source, int count, int size)
{
    void* out = GR_AllocVerts(kind, texture, formatId, count);
    if (out != nullptr) std::memcpy(out, source, size_t(count) * size_t(size));
}

} // namespace

VertexBuffer* VertexBuffer_Get(int32_t id)
{
    if (id < 0 || size_t(id) >= s_buffers.size()) return nullptr;
    return s_buffers[size_t(id)].get();
}

int32_t VertexBuffer_Create(uint32_t bytes)
{
    size_t slot = 0;
    while (slot < s_buffers.size() && s_buffers[slot]) ++slot;
    // A full table doubles, 32 slots to 64. The slot then names the first new one, as it equalled
    // the old size.
    if (slot == s_buffers.size()) s_buffers.resize(s_buffers.empty() ? kInitialSlots : s_buffers.size() * 2);
    auto buffer = std::make_unique<VertexBuffer>();
    buffer->data.resize(std::min<uint32_t>(bytes, kVertexBufferMaxSize));
    s_buffers[slot] = std::move(buffer);
    return int32_t(slot);
}

bool VertexBuffer_Delete(uint32_t id)
{
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(id));
    if (buffer == nullptr || id > 0x7FFFFFFF) return false;
    if (buffer->hasDevice) GR_VertexBuffer_Release(&buffer->device);
    s_buffers[id].reset();
    return true;
}

void VertexBuffer_FreeAll()
{
    // Device buffers go first, while the table can still reach them.
    VertexBuffer_ReleaseDeviceBuffers();
    s_buffers.clear();
}

bool VertexBuffer_Reserve(VertexBuffer& buffer, int32_t vertexSize)
{
    const int64_t capacity = buffer.Capacity();
    // Summed in 64 bits, so an offset near the top of the 32-bit range cannot wrap round and pass
    // the test.
    const int64_t needed = int64_t(buffer.writeOffset) + vertexSize;
    if (capacity >= needed) return true;
    if (needed > kVertexBufferMaxSize) return false;
    // With 100 bytes, 90 of them written, a 20-byte vertex needs 110 and the block becomes 100 +
    // 50 + 20 = 170.
    buffer.data.resize(size_t(std::min<int64_t>(capacity + capacity / 2 + vertexSize, kVertexBufferMaxSize)));
    return true;
}

void VertexBuffer_Begin(VertexBuffer& buffer, const VertexFormat& format)
{
    buffer.writeOffset = 0;
    buffer.elementCounter = 0;
    buffer.writtenMask = 0;
    buffer.vertexCount = 0;
    buffer.buildingFormatId = format.id;
    buffer.formatElementCount = int32_t(format.elements.size());
}

void VertexBuffer_Freeze(VertexBuffer& buffer)
{
    if (buffer.hasDevice) GR_VertexBuffer_Release(&buffer.device);
    GR_VertexBuffer_Init(&buffer.device);
    buffer.hasDevice = false;
    const int32_t bytes = std::min(buffer.writeOffset, buffer.Capacity());
    if (buffer.vertexCount > 0 && bytes > 0 &&
        GR_VertexBuffer_Create(&buffer.device, uint32_t(buffer.formatId), uint32_t(buffer.vertexCount), 0)) {
        GR_VertexBuffer_Upload(&buffer.device, buffer.data.data(), uint32_t(bytes));
        buffer.hasDevice = true;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do. The buffer
    // counts as frozen even when no device buffer was made; Submit then draws nothing and answers
    // true.
    std::vector<uint8_t>().swap(buffer.data);
    buffer.frozen = true;
}

void VertexBuffer_ReleaseDeviceBuffers()
{
    for (auto& buffer : s_buffers) {
        if (!buffer || !buffer->hasDevice) continue;
        GR_VertexBuffer_Release(&buffer->device);
        buffer->hasDevice = false;
    }
}

bool VertexBuffer_Submit(VertexBuffer& buffer, int kind, TextureRecord* texture)
{
    if (buffer.frozen) {
        // A released device buffer has no copy left to be made again from.
        if (buffer.hasDevice) GR_DrawVertexBuffer(kind, buffer.vertexCount, texture, &buffer.device);
        return true;
    }
    const VertexFormat* format = VertexFormat_Get(buffer.formatId);
    if (format == nullptr || format->vertexSize <= 0) return false;
    const int size = format->vertexSize;
    // Never more vertices than the block holds, whatever the counters say.
    int count = std::min<int64_t>(buffer.vertexCount, buffer.Capacity() / size);
    if (count <= 0) return true;
    const uint8_t* source = buffer.data.data();
    if (int64_t(count) * size < GR_MaxBatchBytes() && count < GR_MaxBatchVertices()) {
        CopyToBatch(kind, texture, buffer.formatId, source, count, size);
        return true;
    }
    // Strips and fans share vertices between neighbouring triangles, so the plain cuts below would
    // lose triangles at each seam.
    if (kind != kGR_PointList && kind != kGR_LineList && kind != kGR_TriangleList) return true;
    const int piece = PieceVertices(kind, size);
    while (count > 0) {
        const int n = std::min(count, piece);
        CopyToBatch(kind, texture, buffer.formatId, source, n, size);
        source += size_t(n) * size_t(size);
        count -= n;
    }
    return true;
}
