// The vertex buffers of game code: memory blocks written element by element
// in a user vertex format, drawn by copying them into the vertex batch, or
// frozen into a device vertex buffer that is drawn as it is. The table owns
// the buffers; a buffer's id is its slot. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/GR_Batch.h"
#include "gpu/VertexFormat.h"

struct TextureRecord;

struct VertexBuffer {
    std::vector<uint8_t> data;  // its size is the capacity; empty once frozen
    int32_t writeOffset = 0;
    int32_t elementCounter = 0;      // fast writers
    int32_t formatElementCount = 0;  // fast writers
    uint32_t writtenMask = 0;        // checked writers
    int32_t vertexCount = 0;
    bool frozen = false;
    // The format being written in: by id alone, as it may be deleted before
    // vertex_end.
    int32_t buildingFormatId = -1;
    int32_t formatId = -1;
    GR_VertexBuffer device{};
    bool hasDevice = false;

    int32_t Capacity() const { return int32_t(data.size()); }
    bool Writing() const { return buildingFormatId != -1; }
};

// The most bytes a vertex buffer holds: as many as a buffer, which its
// vertices may be copied into, and its write offset plus a vertex still fits
// a 32-bit size.
constexpr int32_t kVertexBufferMaxSize = INT32_MAX - 1024;

// The buffer of the id, or null.
VertexBuffer* VertexBuffer_Get(int32_t id);
// A new buffer of `bytes` bytes (at most kVertexBufferMaxSize) in the first
// free slot; its id.
int32_t VertexBuffer_Create(uint32_t bytes);
// False for an id that names no buffer.
bool VertexBuffer_Delete(uint32_t id);
void VertexBuffer_FreeAll();
// Room for one more vertex of `vertexSize` bytes at the write offset,
// growing by half the capacity plus a vertex up to kVertexBufferMaxSize;
// false when the vertex does not fit there.
bool VertexBuffer_Reserve(VertexBuffer& buffer, int32_t vertexSize);
// Starts writing from the beginning in the format.
void VertexBuffer_Begin(VertexBuffer& buffer, const VertexFormat& format);
// The written vertices move to a device vertex buffer; the block is freed.
void VertexBuffer_Freeze(VertexBuffer& buffer);
void VertexBuffer_ReleaseDeviceBuffers();

// Submits the buffer for drawing with the texture (null: none). A frozen
// buffer is drawn from its device buffer; otherwise the written vertices
// are copied into the batch, lists split into batch-sized pieces, strips and
// fans larger than one batch not drawn. False when its format is gone.
bool VertexBuffer_Submit(VertexBuffer& buffer, int kind, TextureRecord* texture);
