// The vertex batch: every primitive the runtime draws is written into one open
// batch. Consecutive requests of the same list kind, texture and vertex type,
// with no render or sampler state dirty, join one draw call; anything else
// submits the open batch first. The batcher owns its vertex buffers (a ring,
// a pool, or a plain block, chosen by the vertex-buffer method); frozen
// buffers of user vertex buffers use the same record but belong to their
// owner. Main thread only.
#pragma once

#include <cstdint>

#include "gpu/GR_Device.h"

struct TextureRecord;

// Vertex types of GR_AllocVerts: x, y, z, colour (16); + u, v (24);
// x, y, z, normal, colour, u, v (36). Colours are vertex colours (blue in the
// low byte). Any other value is an FVF code, or with bit 24 set the id of a
// user vertex format.
constexpr int kGR_Vertex16 = 16;
constexpr int kGR_Vertex24 = 24;
constexpr int kGR_Vertex36 = 36;
constexpr uint32_t kGR_FVF_XYZ = 0x002;
constexpr uint32_t kGR_FVF_XYZRHW = 0x004;
constexpr uint32_t kGR_FVF_Normal = 0x010;
constexpr uint32_t kGR_FVF_Diffuse = 0x040;
constexpr uint32_t kGR_FVF_Tex1 = 0x100;
constexpr uint32_t kGR_FVF_Blend = 0x4000;
constexpr uint32_t kGR_VertexFormatBit = 0x1000000;

// Flags of a vertex-buffer record.
constexpr uint32_t kGR_VB_Locked = 1;
constexpr uint32_t kGR_VB_Dynamic = 2;
constexpr uint32_t kGR_VB_UsedThisFrame = 4;  // pooled buffers only
constexpr uint32_t kGR_VB_ByteAddressed = 8;  // positions and capacity count bytes

// The device-side vertex buffer. The device draws from client memory, so the
// buffer is a block owned by the record; locking hands out its address.
struct GR_VertexBuffer {
    GR_VertexBuffer* prev;
    GR_VertexBuffer* next;
    uint32_t flags;
    uint8_t* memory;   // owned; released with the record
    uint32_t fvf;      // FVF code or vertex-format id; 0 for the ring
    uint32_t stride;
    uint32_t lockStart;
    uint32_t writePosition;
    uint32_t capacity;
    uint8_t* locked;   // points at lockStart while locked, else null
    uint64_t lastUsedFrame;
    // A frozen buffer's copy on the device that made it (0: none yet), drawn
    // without copying; the memory stays for a device made after it.
    uint32_t deviceStore;
    uint64_t deviceSerial;
};

// Room for `count` vertices of the type for the primitive kind and texture;
// the caller writes all of them (or gives the rest back with GR_ReturnVerts).
// Never null: when no buffer can be had the failure is reported once per
// frame and the vertices go to a scratch block that is never drawn.
void* GR_AllocVerts(int kind, TextureRecord* texture, int vertexType, int count);
void GR_ReturnVerts(int count);
// Submits the open batch, then sends the dirty states. Also declared in
// GR_Frame.h, where the state changers that call it live.
void GR_FlushBatch();
// One draw call of the open batch (the flush's).
void GR_DrawPrimitive(int kind, int count, int vertexType);
// After the last flush of a frame, before the scene ends.
void GR_Batch_EndFrame();
// Releases every buffer and the block (device reset and shutdown).
void GR_Batch_FreeAll();
// A record being released stops being the batch texture (its batch is sent first).
void GR_Batch_ForgetTexture(const TextureRecord* record);
int GR_MaxBatchVertices();
int GR_MaxBatchBytes();

uint32_t GR_VertexTypeToFVF(int vertexType);
int GR_FVF_Size(uint32_t fvf);
// Primitives drawn from n vertices of the kind (an unknown kind is points).
int GR_PrimitiveCount(int kind, int n);

// 0 one ring buffer (default), 1 a pool of buffers, 2 a memory block; other
// values are ignored. Setting flushes the open batch.
void GR_Batch_SetMethod(int method);
int GR_Batch_GetMethod();
// Draw calls sent since the last reset (the debug overlay reads and resets it).
int GR_Batch_DrawCalls();
void GR_Batch_ResetDrawCalls();

// User vertex formats: their stride and device elements by id. Until the
// vertex formats are registered, ids have no stride and draw nothing; a
// format without elements draws nothing either.
using GR_VertexFormatLookup = bool (*)(uint32_t id, int& stride, const GRVertexElement*& elements, int& count);
void GR_Batch_SetVertexFormatLookup(GR_VertexFormatLookup lookup);

// Frozen vertex buffers.
void GR_VertexBuffer_Init(GR_VertexBuffer* record);
// flags: 2 dynamic, 8 byte-addressed. False (after a report) when the buffer
// cannot be made; the record then has no memory.
bool GR_VertexBuffer_Create(GR_VertexBuffer* record, uint32_t fvf, uint32_t count, uint32_t flags);
void GR_VertexBuffer_Upload(GR_VertexBuffer* record, const void* data, uint32_t byteCount);
void GR_VertexBuffer_Release(GR_VertexBuffer* record);
bool GR_VertexBuffer_IsValid(const GR_VertexBuffer* record);
bool GR_CanFreezeVertexBuffers(int kind);
void GR_DrawVertexBuffer(int kind, int count, TextureRecord* texture, GR_VertexBuffer* record);

// The next `count` buffer creations fail, as a device out of memory would.
void GR_VertexBuffer_FailCreations(int count);
