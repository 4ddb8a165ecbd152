/*
 * Collects vertices in ordinary memory and hands them to the device in few draws. GR_AllocVerts
 * extends the open batch or, when texture, kind, vertex type or pending state differ or room runs
 * out, has GR_FlushBatch draw it and opens another. One of three memory methods is in force at a
 * time, and all work on the single s_batch. GR_Batch_EndFrame has to follow the last flush of a
 * frame, as it rewinds the pooled buffers and starts their rest. Separate vertex buffers use the
 * same record type and are drawn by GR_DrawVertexBuffer.
 */
#include "gpu/GR_Batch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/Console.h"
#include "foundation/Profiler.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

// 294,912 bytes, the first size of both the ring and the memory block; each grows by doubling and
// never shrinks.
constexpr uint32_t kInitialBlockBytes = 0x48000;
// Pool sizes count vertices, not bytes.
constexpr uint32_t kPoolMinimum = 16384;
constexpr uint32_t kPoolMinimumManualClears = 4096;
// A buffer last used in frame 10 can be chosen again from frame 15 on, since the difference has to
// exceed 4.
constexpr uint32_t kPoolRestFrames = 4;
// Has to stay above kPoolRestFrames, or the room left in a buffer made this frame could not serve
// the next batches.
constexpr uint64_t kNewBufferAge = 7;
// With this bound the doubling stops at 0x48000000 at the latest, which still fits the 32 bits of
// ringSize.
constexpr uint64_t kLargestRequestBytes = 0x40000000;
// Room handed out when a request has no stride to size it by.
constexpr size_t kScratchVertexBytes = 256;

// The ring is shared by batches of every vertex type, the pool keeps buffers per vertex format
// that rest between frames, and the memory method rewrites one block from its start for each
// batch.
enum BatchMethod { kMethodRing = 0, kMethodPool = 1, kMethodMemory = 2 };

struct BatchState {
    // -1 while no batch is open.
    int kind = -1;
    TextureRecord* texture = nullptr;
    int vertexType = 0;
    uint32_t fvf = 0;
    uint32_t stride = 0;
    // A closed batch takes no more vertices but may still be waiting for its draw, as a strip
    // does.
    bool closed = true;

    int method = kMethodRing;
    GR_VertexBuffer* current = nullptr;
    uint8_t* block = nullptr;  // memory method
    size_t blockSize = kInitialBlockBytes;
    // Vertices in the block, for the memory method only; the other methods count with the record's
    // writePosition.
    uint32_t count = 0;
    uint8_t* base = nullptr;

    GR_VertexBuffer* head = nullptr;  // oldest first
    GR_VertexBuffer* tail = nullptr;
    // Also on the list from head to tail, so the loops that end a frame and free everything reach
    // it too.
    GR_VertexBuffer* ring = nullptr;
    uint32_t ringSize = kInitialBlockBytes;
    uint32_t poolMinimum = kPoolMinimum;

    uint64_t frame = 0;
    int buffersCreated = 0;
    uint64_t totalBytes = 0;
    int drawCalls = 0;

    // Creation tries still to be failed on purpose: 1 lets the second try of a creation succeed, 2
    // fails the whole creation.
    int failCreations = 0;
    // Starts at a value no early frame has, so a failure in frame 0 is still reported.
    uint64_t reportedFrame = ~uint64_t(0);
    std::vector<uint8_t> scratch;
    GR_VertexFormatLookup lookup = nullptr;
};
BatchState s_batch;

bool IsStripOrFan(int kind)
{
    return kind == kGR_LineStrip || kind == kGR_TriangleStrip || kind == kGR_TriangleFan;
}

// A failure of the batch memory is reported once per frame: every later
// request of the frame would fail the same way.
void ReportOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportOnce(const char* format, ...)
{
    // All messages share this mark, so the first failure of a frame also hides different ones
    // after it.
    if (s_batch.reportedFrame == s_batch.frame) return;
    s_batch.reportedFrame = s_batch.frame;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_pDebugConsole->Output("%s", text);
}

// Where the vertices of a request go when there is no buffer for them; the
// batch stays closed, so they are never drawn.
void* Scratch(uint32_t stride, int count)
{
    s_batch.kind = -1;
    s_batch.texture = nullptr;
    s_batch.vertexType = 0;
    s_batch.closed = true;
    s_batch.current = nullptr;
    // Each vertex gets at least 256 bytes and a count of 0 gets one vertex: 10 vertices of 24
    // bytes take 2,560 bytes, not 240.
    const size_t bytes = size_t(std::max(count, 1)) * std::max<size_t>(stride, kScratchVertexBytes);
    if (s_batch.scratch.size() < bytes) s_batch.scratch.resize(bytes);
    return s_batch.scratch.data();
}

// Positions are bytes in a byte-addressed record and vertices in the others: position 100 at
// stride 24 is byte 2,400.
uint32_t BytesOf(const GR_VertexBuffer* record, uint32_t position)
{
    return (record->flags & kGR_VB_ByteAddressed) ? position : position * record->stride;
}

// Adding at the tail keeps the list in order of creation, which is the order FindPooled searches
// in.
void Append(GR_VertexBuffer* record)
{
    record->prev = s_batch.tail;
    record->next = nullptr;
    if (s_batch.tail) s_batch.tail->next = record;
    else s_batch.head = record;
    s_batch.tail = record;
}

void Unlink(GR_VertexBuffer* record)
{
    // A record without a neighbour on one side is that end of the list, so head or tail moves
    // instead.
    if (record->prev) record->prev->next = record->next;
    else s_batch.head = record->next;
    if (record->next) record->next->prev = record->prev;
    else s_batch.tail = record->prev;
    record->prev = record->next = nullptr;
}

// The record has to be unlinked first, or the list would keep a pointer to deleted memory.
void DestroyRecord(GR_VertexBuffer* record)
{
    GR_VertexBuffer_Release(record);
    delete record;
}

// The device's copy of a record whose memory is about to change.
void ForgetStore(GR_VertexBuffer* record)
{
    // The store number belongs to the device that made it. When the serial differs, that device
    // has been replaced, and the number is dropped without asking the new device to destroy it.
    IGRDevice* device = GR_Device();
    if (record->deviceStore != 0 && device != nullptr && device->Serial() == record->deviceSerial)
        device->DestroyStaticVertices(record->deviceStore);
    record->deviceStore = 0;
}

// Opens the record for writing at its current position. lockStart marks where the batch begins,
// and the flush draws from there up to writePosition. A record that is already locked keeps its
// earlier start.
bool Lock(GR_VertexBuffer* record)
{
    if (record->flags & kGR_VB_Locked) return true;
    if (record->memory == nullptr) return false;
    ForgetStore(record);
    // Pooled buffers are marked as used this frame so that they rest before
    // being chosen again; the device memory itself needs no lock mode here.
    if (!(record->flags & kGR_VB_ByteAddressed)) record->flags |= kGR_VB_UsedThisFrame;
    record->lockStart = record->writePosition;
    record->locked = record->memory + BytesOf(record, record->lockStart);
    record->flags |= kGR_VB_Locked;
    return true;
}

// lockStart and writePosition are left alone, because GR_DrawPrimitive unlocks first and still
// needs to know where the batch began.
void Unlock(GR_VertexBuffer* record)
{
    record->flags &= ~kGR_VB_Locked;
    record->locked = nullptr;
}

// Several batches of one frame can share a buffer: lastUsedFrame moves only at the frame's end, so
// the room after writePosition stays on offer until then. The format has to match because
// positions count vertices of the record's own stride.
GR_VertexBuffer* FindPooled(uint32_t count, uint32_t fvf)
{
    for (GR_VertexBuffer* b = s_batch.head; b != nullptr; b = b->next) {
        if (b == s_batch.ring || b->fvf != fvf) continue;
        if (b->capacity - b->writePosition < count) continue;
        // A new buffer's last use lies far enough back to pass at once,
        // even in the first frames (the difference does not wrap).
        if (s_batch.frame - b->lastUsedFrame > kPoolRestFrames) return b;
    }
    return nullptr;
}

GR_VertexBuffer* CreateListed(uint32_t fvf, uint32_t count, uint32_t flags)
{
    auto* record = new GR_VertexBuffer;
    GR_VertexBuffer_Init(record);
    if (!GR_VertexBuffer_Create(record, fvf, count, flags)) {
        delete record;
        return nullptr;
    }
    Append(record);
    // Set after the creation, which writes 0 here. In frame 0 this wraps to a huge number, and the
    // unsigned difference in FindPooled still comes out as 7.
    record->lastUsedFrame = s_batch.frame - kNewBufferAge;
    return record;
}

// The device layout of an FVF code or a user vertex format; 0 when there is
// none. Layouts are made per draw: they are cheap, and a cached handle would
// outlive a device that was replaced.
GRVertexLayout MakeLayout(IGRDevice& device, uint32_t fvf, bool& owned)
{
    // When this comes back true, the caller destroys the layout after its draw.
    owned = false;
    if (fvf & kGR_VertexFormatBit) {
        int stride = 0, count = 0;
        const GRVertexElement* elements = nullptr;
        if (!s_batch.lookup || !s_batch.lookup(fvf, stride, elements, count) || count <= 0) return 0;
        const GRVertexLayout layout = device.CreateVertexLayout(elements, count, stride);
        owned = layout != 0;
        return layout;
    }
    GRVertexElement elements[kGRMaxVertexElements];
    int n = 0;
    // Elements lie in a fixed order, and the sum has to agree with GR_FVF_Size: position, colour
    // and texture start at 0, 12 and 16 and end at 24.
    uint16_t offset = 0;
    if (fvf & kGR_FVF_XYZ) {
        elements[n++] = {offset, kGR_Float3, kGR_Position, 0};
        offset += 12;
        // The blend values are stepped over and get no element of their own.
        if (fvf & kGR_FVF_Blend) offset += 16;
    }
    if (fvf & kGR_FVF_XYZRHW) {
        elements[n++] = {offset, kGR_Float4, kGR_Position, 0};
        offset += 16;
    }
    if (fvf & kGR_FVF_Normal) {
        elements[n++] = {offset, kGR_Float3, kGR_Normal, 0};
        offset += 12;
    }
    if (fvf & kGR_FVF_Diffuse) {
        elements[n++] = {offset, kGR_Colour, kGR_Colour0, 0};
        offset += 4;
    }
    if (fvf & kGR_FVF_Tex1) {
        elements[n++] = {offset, kGR_Float2, kGR_TexCoord, 0};
        offset += 8;
    }
    if (n == 0 || offset == 0) return 0;
    owned = true;
    return device.CreateVertexLayout(elements, n, offset);
}

// An unknown kind is drawn as points, in step with GR_PrimitiveCount, which counts one primitive
// per vertex for it.
GRPrimitive PrimitiveOf(int kind)
{
    return ((kind >= kGR_PointList && kind <= kGR_TriangleFan) || kind == kGR_QuadList) ? GRPrimitive(kind)
                                                                                           : kGR_PointList;
}

void Submit(IGRDevice& device, int kind, uint32_t fvf, const void* vertices, int n)
{
    bool owned = false;
    const GRVertexLayout layout = MakeLayout(device, fvf, owned);
    if (layout != 0) device.Draw(PrimitiveOf(kind), layout, vertices, n);
    if (owned) device.DestroyVertexLayout(layout);
    ++s_batch.drawCalls;
}

// Room for the request in the batch memory of the method; false (after a
// report) when there is none.
bool OpenMemory(int count)
{
    const size_t bytes = size_t(count) * s_batch.stride;
    if (s_batch.block == nullptr || s_batch.blockSize < bytes) {
        // Nothing is copied to the new block, because OpenBatch has flushed before coming here. A
        // request of 50,000 vertices of 24 bytes (1,200,000 bytes) doubles the first size three
        // times, to 2,359,296.
        delete[] s_batch.block;
        s_batch.block = nullptr;
        while (s_batch.blockSize < bytes) s_batch.blockSize *= 2;
        s_batch.block = new (std::nothrow) uint8_t[s_batch.blockSize];
        if (s_batch.block == nullptr) {
            ReportOnce("Can not allocate a vertex block of %d bytes\n", int(s_batch.blockSize));
            return false;
        }
    }
    s_batch.count = 0;
    s_batch.base = s_batch.block;
    return true;
}

bool OpenRing(int count)
{
    const uint64_t bytes = uint64_t(count) * s_batch.stride;
    // A ring that cannot hold the request even when empty is replaced by a larger one.
    if (s_batch.ring != nullptr && s_batch.ringSize < bytes) {
        Unlink(s_batch.ring);
        DestroyRecord(s_batch.ring);
        s_batch.ring = nullptr;
    }
    while (s_batch.ringSize < bytes) s_batch.ringSize *= 2;
    if (s_batch.ring == nullptr) {
        s_batch.ring = CreateListed(0, s_batch.ringSize, kGR_VB_ByteAddressed | kGR_VB_Dynamic);
        if (s_batch.ring == nullptr) return false;
    }
    GR_VertexBuffer* ring = s_batch.ring;
    // A batch has to lie in one piece, so one that does not fit before the end starts over at 0:
    // at position 290,000 of 294,912, a request of 7,200 bytes wraps. The unlock makes the Lock
    // that follows take the new start instead of keeping the old one.
    if (ring->writePosition + bytes > ring->capacity) {
        Unlock(ring);
        ring->writePosition = 0;
    }
    s_batch.current = ring;
    return true;
}

bool OpenPooled(int count)
{
    // When no buffer is found, a request for 6 vertices still makes one for poolMinimum vertices,
    // so later small batches can share it.
    GR_VertexBuffer* buffer = FindPooled(uint32_t(count), s_batch.fvf);
    if (buffer == nullptr)
        buffer = CreateListed(s_batch.fvf, std::max(uint32_t(count), s_batch.poolMinimum), kGR_VB_Dynamic);
    if (buffer == nullptr) return false;
    s_batch.current = buffer;
    return true;
}

}  // namespace

int GR_MaxBatchVertices()
{
    return 65536;
}

// 65,536 vertices of the 36-byte type.
int GR_MaxBatchBytes()
{
    return 2359296;
}

// The named types come to 12 + 4, 12 + 4 + 8 and 12 + 12 + 4 + 8 bytes. Any other value passes
// through, so an FVF code or a user format can itself serve as the vertex type.
uint32_t GR_VertexTypeToFVF(int vertexType)
{
    switch (vertexType) {
    case kGR_Vertex16: return kGR_FVF_XYZ | kGR_FVF_Diffuse;
    case kGR_Vertex24: return kGR_FVF_XYZ | kGR_FVF_Diffuse | kGR_FVF_Tex1;
    case kGR_Vertex36: return kGR_FVF_XYZ | kGR_FVF_Normal | kGR_FVF_Diffuse | kGR_FVF_Tex1;
    default: return uint32_t(vertexType);
    }
}

// A result of 0 means the format has no known size, and OpenBatch refuses such a request.
int GR_FVF_Size(uint32_t fvf)
{
    if (fvf & kGR_VertexFormatBit) {
        int stride = 0, count = 0;
        const GRVertexElement* elements = nullptr;
        if (s_batch.lookup && s_batch.lookup(fvf, stride, elements, count)) return stride;
        return 0;
    }
    int size = 0;
    if (fvf & kGR_FVF_XYZ) size += 12;
    if (fvf & kGR_FVF_XYZRHW) size += 16;
    // Counted only beside an XYZ position, as MakeLayout does; the two have to change together.
    if ((fvf & kGR_FVF_Blend) && (fvf & kGR_FVF_XYZ)) size += 16;
    if (fvf & kGR_FVF_Normal) size += 12;
    if (fvf & kGR_FVF_Diffuse) size += 4;
    if (fvf & kGR_FVF_Tex1) size += 8;
    return size;
}

// Too few vertices give 0 or less, so callers test for less than 1: a strip of 1 vertex gives -1.
// A quad counts as two triangles, so 10 vertices give 10 / 4 * 2 = 4.
int GR_PrimitiveCount(int kind, int n)
{
    switch (kind) {
    case kGR_PointList: return n;
    case kGR_LineList: return n / 2;
    case kGR_LineStrip: return n - 1;
    case kGR_TriangleList: return n / 3;
    case kGR_TriangleStrip:
    case kGR_TriangleFan: return n - 2;
    case kGR_QuadList: return n / 4 * 2;
    default: return n;
    }
}

namespace {

bool CanExtend(TextureRecord* texture, int kind, int vertexType, int count)
{
    const BatchState& b = s_batch;
    // Pending state changes end the batch too, since the vertices already in it belong under the
    // old state.
    if (texture != b.texture || kind != b.kind || vertexType != b.vertexType || b.closed || GR_State_AnyDirty())
        return false;
    if (b.method == kMethodMemory) return (size_t(b.count) + size_t(count)) * b.stride <= b.blockSize;
    const GR_VertexBuffer* c = b.current;
    // For a pooled buffer this is the whole test, in vertices. The ring's positions are bytes, so
    // the next line tests it again with the stride. The 64-bit sums keep a large count from
    // wrapping.
    if (c == nullptr || uint64_t(c->writePosition) + uint64_t(count) > c->capacity) return false;
    if (c->flags & kGR_VB_ByteAddressed) return uint64_t(c->writePosition) + uint64_t(count) * b.stride <= c->capacity;
    return true;
}

// Sends the open batch and opens one for the request; false (after a report)
// when it has no memory to write to.
bool OpenBatch(TextureRecord* texture, int kind, int vertexType, int count)
{
    BatchState& b = s_batch;
    // The flush has to come before the fields below change, because it draws with the old kind,
    // texture and vertex type. If a later step fails, GR_AllocVerts goes to Scratch, which resets
    // the kind and closes the batch.
    GR_FlushBatch();
    b.kind = kind;
    b.texture = texture;
    b.vertexType = vertexType;
    b.fvf = GR_VertexTypeToFVF(vertexType);
    b.stride = uint32_t(GR_FVF_Size(b.fvf));
    if (b.stride == 0) {
        ReportOnce("Vertex type %d has no vertex size\n", vertexType);
        return false;
    }
    // Callers split their geometry far below this; a request past it would
    // only overflow the doubling sizes.
    if (uint64_t(count) * b.stride > kLargestRequestBytes) {
        ReportOnce("A vertex request of %d vertices is too large\n", count);
        return false;
    }
    if (b.method == kMethodMemory) {
        if (!OpenMemory(count)) return false;
    } else {
        const bool opened = b.method == kMethodRing ? OpenRing(count) : OpenPooled(count);
        if (!opened) return false;
        if (!Lock(b.current)) {
            ReportOnce("Could not lock vertex buffer\n");
            return false;
        }
        b.base = b.current->locked;
    }
    // Two strips in one draw would be joined by stray triangles, so each strip or fan request gets
    // a draw of its own.
    b.closed = IsStripOrFan(kind);
    return true;
}

}  // namespace

// Returns room for the vertices, from scratch memory when no batch could be opened. The caller has
// to fill it before the next request or flush, which may draw what it holds or reuse it. A
// negative count is taken as 0.
void* GR_AllocVerts(int kind, TextureRecord* texture, int vertexType, int count)
{
    if (count < 0) count = 0;
    BatchState& b = s_batch;
    if (!CanExtend(texture, kind, vertexType, count) && !OpenBatch(texture, kind, vertexType, count))
        return Scratch(b.stride, count);

    if (b.method == kMethodMemory) {
        uint8_t* out = b.base + size_t(b.stride) * b.count;
        b.count += uint32_t(count);
        return out;
    }
    GR_VertexBuffer* c = b.current;
    if (c->flags & kGR_VB_ByteAddressed) {
        uint8_t* out = b.base + (c->writePosition - c->lockStart);
        c->writePosition += uint32_t(count) * b.stride;
        return out;
    }
    // base already points at lockStart, so only the distance from there counts: with lockStart
    // 1000, writePosition 1100 and stride 24 the new vertices begin at base + 2,400.
    uint8_t* out = b.base + size_t(b.stride) * (c->writePosition - c->lockStart);
    c->writePosition += uint32_t(count);
    return out;
}

// Takes vertices off the end of the open batch, at most as many as it holds, so the position never
// falls back into an earlier batch. After a scratch request no batch is open and nothing changes.
void GR_ReturnVerts(int count)
{
    BatchState& b = s_batch;
    if (count <= 0 || b.kind < 0) return;
    if (b.method == kMethodMemory) {
        b.count -= std::min(b.count, uint32_t(count));
        return;
    }
    GR_VertexBuffer* c = b.current;
    if (c == nullptr) return;
    const uint32_t step = (c->flags & kGR_VB_ByteAddressed) ? uint32_t(count) * b.stride : uint32_t(count);
    c->writePosition -= std::min(c->writePosition - c->lockStart, step);
}

void GR_FlushBatch()
{
    // Without a device the batch stays open and the state changes stay pending.
    if (GR_Device() == nullptr) return;
    BatchState& b = s_batch;
    if (b.kind >= 0) {
        ProfilerScope measured(kSectionGraphicsFlush);
        Texture_SetStage(0, b.texture);
        if (b.method == kMethodMemory) {
            GR_DrawPrimitive(b.kind, int(b.count), b.vertexType);
            b.count = 0;
        } else if (GR_VertexBuffer* c = b.current) {
            if (c->flags & kGR_VB_ByteAddressed) {
                GR_DrawPrimitive(b.kind, int((c->writePosition - c->lockStart) / b.stride), b.vertexType);
            } else {
                GR_DrawPrimitive(b.kind, int(c->writePosition - c->lockStart), b.vertexType);
                // Marks the buffer as full after one draw, so FindPooled passes it over until the
                // frame's end rewinds it.
                if (g_GRDevice.manualClears) c->writePosition = c->capacity;
            }
            // A batch too short to draw is dropped with its lock as well.
            Unlock(c);
        }
        b.kind = -1;
        b.closed = true;
        b.texture = nullptr;
        b.vertexType = 0;
    }
    // Comes after the draw, so the batch is drawn before the pending changes are applied, and runs
    // even when no batch was open.
    GR_State_Flush();
}

void GR_DrawPrimitive(int kind, int n, int vertexType)
{
    IGRDevice* device = GR_Device();
    if (device == nullptr || GR_PrimitiveCount(kind, n) < 1) return;
    BatchState& b = s_batch;
    if (b.method == kMethodMemory) {
        if (b.block) Submit(*device, kind, GR_VertexTypeToFVF(vertexType), b.block, n);
        return;
    }
    GR_VertexBuffer* c = b.current;
    if (c == nullptr || c->memory == nullptr) return;
    Unlock(c);
    // A pooled buffer knows its own format. The ring is made with format 0 and holds mixed types,
    // so there the vertex type of the batch decides.
    const uint32_t fvf = b.method == kMethodPool ? c->fvf : GR_VertexTypeToFVF(vertexType);
    Submit(*device, kind, fvf, c->memory + BytesOf(c, c->lockStart), n);
}

// Drops an open batch without drawing it, so the last flush has to come first.
void GR_Batch_EndFrame()
{
    BatchState& b = s_batch;
    for (GR_VertexBuffer* v = b.head; v != nullptr; v = v->next) {
        if (v->flags & kGR_VB_Locked) Unlock(v);
        // Lock does not set this flag on the ring, which therefore carries its position over into
        // the next frame. Pooled buffers go back to 0 and begin their rest.
        if (v->flags & kGR_VB_UsedThisFrame) {
            v->writePosition = 0;
            v->lastUsedFrame = b.frame;
            v->flags &= ~kGR_VB_UsedThisFrame;
        }
    }
    ++b.frame;
    b.current = nullptr;
    b.kind = -1;
    b.closed = true;
    // Affects only buffers made from now on; those already listed keep their size.
    if (g_GRDevice.manualClears) b.poolMinimum = kPoolMinimumManualClears;
}

void GR_Batch_FreeAll()
{
    BatchState& b = s_batch;
    while (b.head != nullptr) {
        GR_VertexBuffer* v = b.head;
        Unlink(v);
        DestroyRecord(v);
    }
    // The ring was on the list and is already deleted, so only the pointer is cleared. ringSize
    // and blockSize keep their grown values for the next request.
    b.ring = nullptr;
    b.current = nullptr;
    delete[] b.block;
    b.block = nullptr;
    b.count = 0;
    b.kind = -1;
    b.closed = true;
    b.texture = nullptr;
    std::vector<uint8_t>().swap(b.scratch);
}

void GR_Batch_ForgetTexture(const TextureRecord* record)
{
    // The record has to be alive still, because the flush binds it as the batch's texture.
    if (record != nullptr && s_batch.texture == record) GR_FlushBatch();
    // Without a device the flush does nothing; the batch cannot be drawn then.
    if (record != nullptr && s_batch.texture == record) s_batch.texture = nullptr;
}

void GR_Batch_SetMethod(int method)
{
    if (method < kMethodRing || method > kMethodMemory) return;
    // Done while the old method is in force, because the flush finds the vertices through it.
    GR_FlushBatch();
    // Buffers of the old method stay listed until freed; only the batch's
    // hold on them ends here.
    if (s_batch.current) Unlock(s_batch.current);
    s_batch.current = nullptr;
    s_batch.kind = -1;
    s_batch.closed = true;
    s_batch.method = method;
}

int GR_Batch_GetMethod()
{
    return s_batch.method;
}

int GR_Batch_DrawCalls()
{
    return s_batch.drawCalls;
}

void GR_Batch_ResetDrawCalls()
{
    s_batch.drawCalls = 0;
}

void GR_Batch_SetVertexFormatLookup(GR_VertexFormatLookup lookup)
{
    s_batch.lookup = lookup;
}

void GR_VertexBuffer_Init(GR_VertexBuffer* record)
{
    if (record != nullptr) std::memset(record, 0, sizeof(*record));
}

// The count is bytes for a byte-addressed record and vertices otherwise. The record has to be
// initialised first: with memory already set, the loop would allocate nothing and the old memory
// would pass for new.
bool GR_VertexBuffer_Create(GR_VertexBuffer* record, uint32_t fvf, uint32_t count, uint32_t flags)
{
    record->fvf = fvf;
    record->stride = uint32_t(GR_FVF_Size(fvf));
    record->capacity = count;
    record->lastUsedFrame = 0;
    record->flags = flags & kGR_VB_ByteAddressed;
    const uint64_t bytes = (flags & kGR_VB_ByteAddressed) ? count : uint64_t(count) * record->stride;
    // Two tries, as a device would retry in another pool.
    for (int attempt = 0; attempt < 2 && record->memory == nullptr; ++attempt) {
        if (s_batch.failCreations > 0) {
            --s_batch.failCreations;
            continue;
        }
        // Zero comes from an empty count or a format without a size. The upper bound keeps sizes
        // within int, to which GR_DrawVertexBuffer casts them.
        if (bytes == 0 || bytes > 0x7FFFFFFF) continue;
        record->memory = new (std::nothrow) uint8_t[bytes];
        // The flag is kept only when the first try succeeds.
        if (record->memory != nullptr && attempt == 0 && (flags & kGR_VB_Dynamic))
            record->flags |= kGR_VB_Dynamic;
    }
    if (record->memory == nullptr) {
        ReportOnce("Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with total "
                   "size of %d KB\n",
                   int(bytes), s_batch.buffersCreated, int(s_batch.totalBytes / 1024));
        record->capacity = 0;
        return false;
    }
    ++s_batch.buffersCreated;
    s_batch.totalBytes += bytes;
    return true;
}

void GR_VertexBuffer_Upload(GR_VertexBuffer* record, const void* data, uint32_t byteCount)
{
    if (record == nullptr || data == nullptr || (record->flags & kGR_VB_Locked)) return;
    if (record->memory == nullptr) {
        Error_ReportRuntime("Error: Could not update vertex buffer", false);
        return;
    }
    // Data beyond the record's capacity is cut off.
    const uint32_t bytes = std::min(byteCount, BytesOf(record, record->capacity));
    // Dropping the device copy makes the next GR_DrawVertexBuffer build one from the new bytes.
    ForgetStore(record);
    std::memcpy(record->memory, data, bytes);
}

// Frees the memory but not the record, which stays with its owner. The totals of buffers and bytes
// created are not lowered.
void GR_VertexBuffer_Release(GR_VertexBuffer* record)
{
    if (record == nullptr) return;
    ForgetStore(record);
    delete[] record->memory;
    record->memory = nullptr;
    record->locked = nullptr;
    record->flags &= ~kGR_VB_Locked;
}

bool GR_VertexBuffer_IsValid(const GR_VertexBuffer*)
{
    return true;
}

bool GR_CanFreezeVertexBuffers(int)
{
    return true;
}

void GR_DrawVertexBuffer(int kind, int count, TextureRecord* texture, GR_VertexBuffer* record)
{
    if (record == nullptr || count < 1) return;
    // Geometry batched earlier is drawn first, which keeps the order of the calls. The texture is
    // set afterwards because the flush binds its own.
    GR_FlushBatch();
    IGRDevice* device = GR_Device();
    if (device == nullptr) return;
    Texture_SetStage(0, texture);
    if (GR_PrimitiveCount(kind, count) < 1) return;
    Unlock(record);
    if (record->memory == nullptr) return;
    const uint8_t* vertices = record->memory + BytesOf(record, record->lockStart);
    // The device copy is made at the first draw and again after the device was replaced. It then
    // serves until Lock, an upload or the release drops it, so unchanged vertices are not sent for
    // every draw.
    if (record->deviceStore == 0 || record->deviceSerial != device->Serial()) {
        record->deviceStore = device->CreateStaticVertices(vertices, int(BytesOf(record, record->capacity)));
        record->deviceSerial = device->Serial();
    }
    if (record->deviceStore != 0 && record->lockStart == 0) {
        bool owned = false;
        const GRVertexLayout layout = MakeLayout(*device, record->fvf, owned);
        if (layout != 0) device->DrawStatic(PrimitiveOf(kind), layout, record->deviceStore, count);
        if (owned) device->DestroyVertexLayout(layout);
        ++s_batch.drawCalls;
        return;
    }
    Submit(*device, kind, record->fvf, vertices, count);
}

void GR_VertexBuffer_FailCreations(int count)
{
    s_batch.failCreations = count;
}
