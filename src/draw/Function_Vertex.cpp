// The vertex-format and vertex-buffer builtins. The element writers,
// vertex_submit and vertex_freeze come in a checked form, which validates
// every call and takes a vertex's elements in any order, and a fast form for
// filling large meshes, which relies on the calls following the format's
// order; the release-mode switch chooses between them.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <cmath>
#include <cstring>
#include <iterator>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "draw/Draw_TextureArg.h"
#include "draw/Function_Vertex.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"
#include "foundation/Size_Bound.h"
#include "gpu/VertexBuffer.h"
#include "gpu/VertexFormat.h"

namespace {

// ---- Formats ------------------------------------------------------------

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    // The result stays -1 on success too; the new format's id comes from vertex_format_end.
    RValue_SetReal(&result, -1.0);
    if (argc != 0) {
        Error_ReportRuntime("vertex_format_begin(): Illegal argument count", false);
        return;
    }
    // Formats are built one at a time: a second begin before vertex_format_end is refused with a
    // report.
    if (!VertexFormat_Begin())
        Error_ReportRuntime("vertex_format_begin(): Can't start a new format, still creating another one.", false);
}

// Shared by the fixed adders and vertex_format_add_custom. The caller passes its own builtin name
// so that the report names the function the game called. A refused element is reported as
// non-fatal and the call simply returns.
void AddElement(const char* name, int32_t type, int32_t usage)
{
    char message[128];
    switch (VertexFormat_AddElement(type, usage)) {
    case VertexAddResult::NoFormat:
        std::snprintf(message, sizeof(message), "%s(): haven't started a new format.", name);
        Error_ReportRuntime(message, false);
        break;
    case VertexAddResult::Full:
        std::snprintf(message, sizeof(message), "%s(): Too many elements", name);
        Error_ReportRuntime(message, false);
        break;
    // The remaining results need no report, so a successful add is silent.
    default: break;
    }
}

// One fixed-layout adder: the name is used for reports, the type and usage go unchanged to
// VertexFormat_AddElement.
struct FormatAdder {
    const char* name;
    int32_t type;
    int32_t usage;
};
// Function_VertexFormat_Register picks these rows by index, so the order here must match the
// F_VertexFormatAdd<0> to F_VertexFormatAdd<4> bindings there. Moving a row without the bindings
// would make a builtin add the wrong element.
constexpr FormatAdder kAdders[] = {
    {"vertex_format_add_position", 2, kVertexUsagePosition},
    {"vertex_format_add_position_3d", 3, kVertexUsagePosition},
    {"vertex_format_add_colour", kVertexTypeColour, kVertexUsageColour},
    {"vertex_format_add_normal", 3, kVertexUsageNormal},
    {"vertex_format_add_textcoord", 2, kVertexUsageTexCoord},
};

template <int I>
void F_VertexFormatAdd(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The arguments are ignored, since the row alone decides the element.
    AddElement(kAdders[I].name, kAdders[I].type, kAdders[I].usage);
}

void F_VertexFormatAddCustom(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    const int32_t usage = VVGetInt32(args, 1);
    // Types 1 to 4 stand for that many floats, as the rows of kWriters pair them. Both ranges are
    // checked before AddElement, so a bad argument leaves the format being built as it was.
    if (type < 1 || type > 6) {
        Error_ReportRuntime("vertex_format_add_custom(): illegal types", false);
        return;
    }
    if (usage < 1 || usage > 14) {
        Error_ReportRuntime("vertex_format_add_custom(): illegal usage", false);
        return;
    }
    AddElement("vertex_format_add_custom", type, usage);
}

// Closes the format begun by vertex_format_begin and answers its id. The noFormat flag separates
// two failures that need different messages: nothing was begun, or what was begun has no elements.
void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    bool noFormat = false;
    const int32_t id = VertexFormat_End(noFormat);
    // Stored before the reports, so the result is set whichever branch follows.
    RValue_SetReal(&result, double(id));
    if (noFormat)
        Error_ReportRuntime("vertex_format_end(): Can't end format, you haven't started one yet.", false);
    else if (id == -1)
        Error_ReportRuntime("vertex_format_end(): Can't end format, it has no elements.", false);
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Vertex buffers refer to their format by id and look it up again when they are written or
    // copied, so those builtins must cope with a format that was deleted in the meantime.
    VertexFormat_Delete(VVGetUint32(BuiltinArgs(argc, argv), 0));
}

// ---- Buffers ------------------------------------------------------------

void Fatal(const char* message)
{
    // Passes true as the second argument, where the format builtins and Report pass false.
    Error_ReportRuntime(message, true);
}

void F_VertexCreateBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 0) {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    // 32768 is the starting size in bytes. The writers ask VertexBuffer_Reserve for room as they
    // go, so this is not the limit of the mesh.
    RValue_SetReal(&result, double(VertexBuffer_Create(32768)));
}

// Vertex buffers become buffers and back, so both hold as many bytes.
static_assert(kVertexBufferMaxSize <= kBufferMaxSize);

void F_VertexCreateBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    // Read as 64 bits so that the range check sees the whole value. Narrowed first, 4294967296
    // would become 0 and pass.
    const int64_t size = VVGetInt64(BuiltinArgs(argc, argv), 0);
    // A refused size leaves the result at the -1 set above.
    if (!Size_Allowed("vertex_create_buffer_ext", size, 0, kVertexBufferMaxSize, "bytes")) return;
    // Small requests, zero among them, are raised to 256 bytes: a size of 100 creates 256, a size
    // of 5000 stays 5000. The cast to uint32_t is sound because the size has already been bounded.
    RValue_SetReal(&result, double(VertexBuffer_Create(uint32_t(std::max<int64_t>(size, 256)))));
}

void F_VertexDeleteBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (argc != 1) {
        Fatal("vertex_delete_buffer: Illegal argument count");
        return;
    }
    // The delete itself tells whether the id named a buffer, so there is no separate lookup
    // beforehand.
    if (!VertexBuffer_Delete(VVGetUint32(BuiltinArgs(argc, argv), 0)))
        Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
}

// Starts a run of vertices in a buffer. Both ids are resolved before the buffer is touched, so a
// bad format id leaves its contents and state alone. A frozen buffer is refused like a missing
// one.
void F_VertexBegin(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        Fatal("Illegal vertex buffer specified");
        return;
    }
    VertexFormat* format = VertexFormat_Get(VVGetInt32(args, 1));
    if (format == nullptr) {
        Fatal("Illegal vertex format specified");
        return;
    }
    VertexBuffer_Begin(*buffer, *format);
}

void F_VertexEnd(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    if (buffer == nullptr || buffer->frozen) {
        Fatal("Illegal vertex buffer specified.");
        return;
    }
    // A nonzero mask means that the checked writers are part way through a vertex. With a format
    // of position and colour and just the position written, the end is refused and the buffer
    // stays in its building state, so the colour can still be supplied and vertex_end called
    // again.
    if (buffer->writtenMask != 0) {
        Fatal("Must finish writing vertex before end.");
        return;
    }
    // Moving the id from buildingFormatId to formatId is what finishes the buffer: vertex_submit
    // and the copying builtins refuse one whose formatId is -1, and the writers look up
    // buildingFormatId.
    buffer->formatId = buffer->buildingFormatId;
    buffer->buildingFormatId = -1;
}

// The element writers: the buffer id first, then the values.
enum class Store { Floats, Colour, ARGB, Bytes };
// One element writer as data, so that the checked and fast templates share a single description of
// each builtin.
struct Writer {
    const char* name;
    // The exact argument count including the buffer id, hence one more than values.
    int argc;
    int32_t usage;  // 0: the next element of the type, whatever its usage
    int32_t type;
    // Selects the branch of Encode that turns the arguments into bytes.
    Store store;
    // Encode reads this for the Floats rows; the other stores have a fixed size of four bytes.
    int values;
};
// Rows are bound by their index. New rows are picked up through std::size in
// Vertex_SelectBuiltinVariants, but vertex_colour must stay at index 2, because the spelling
// vertex_color is bound to that number there.
constexpr Writer kWriters[] = {
    {"vertex_position", 3, kVertexUsagePosition, 2, Store::Floats, 2},
    {"vertex_position_3d", 4, kVertexUsagePosition, 3, Store::Floats, 3},
    {"vertex_colour", 3, kVertexUsageColour, kVertexTypeColour, Store::Colour, 2},
    {"vertex_argb", 2, kVertexUsageColour, kVertexTypeColour, Store::ARGB, 1},
    {"vertex_texcoord", 3, kVertexUsageTexCoord, 2, Store::Floats, 2},
    {"vertex_normal", 4, kVertexUsageNormal, 3, Store::Floats, 3},
    {"vertex_float1", 2, 0, 1, Store::Floats, 1},
    {"vertex_float2", 3, 0, 2, Store::Floats, 2},
    {"vertex_float3", 4, 0, 3, Store::Floats, 3},
    {"vertex_float4", 5, 0, 4, Store::Floats, 4},
    {"vertex_ubyte4", 5, 0, kVertexTypeUByte4, Store::Bytes, 4},
};

// The element's bytes from the arguments after the buffer; answers their count.
int Encode(const Writer& w, const BuiltinArgs& args, uint8_t out[16])
{
    switch (w.store) {
    case Store::Colour: {
        const uint32_t c = VVGetUint32(args, 1);
        // Alpha arrives as a real from 0 to 1 and is truncated, not rounded: 0.5 * 255 is 127.5
        // and becomes 127. It is clamped on the next line while still a double, since converting a
        // negative or too large double to an unsigned integer is undefined.
        const double a = std::trunc(VVGetReal(args, 2) * 255.0);
        const uint32_t alpha = a < 0.0 ? 0u : (a > 255.0 ? 255u : uint32_t(a));
        // Swaps the lowest and third bytes of the colour and puts alpha on top. Colour 0x112233
        // with alpha 0.5 gives 0x7F000000 | 0x330000 | 0x2200 | 0x11, which is 0x7F332211.
        const uint32_t argb = (alpha << 24) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        std::memcpy(out, &argb, 4);
        return 4;
    }
    case Store::ARGB: {
        // The value is already in the stored layout, alpha in the top byte, so it is copied
        // without the swap that Colour needs.
        const uint32_t argb = VVGetUint32(args, 1);
        std::memcpy(out, &argb, 4);
        return 4;
    }
    case Store::Bytes:
        // Keeps the low eight bits of each argument, so values wrap instead of clamping: 300 is
        // stored as 44.
        for (int i = 0; i < 4; ++i) out[i] = uint8_t(VVGetUint32(args, 1 + i) & 0xFFu);
        return 4;
    default:
        // Floats rows hold one to four values, so the largest element is 4 * 4 = 16 bytes, exactly
        // the size of out. A row with more values would need a larger array in both writers.
        for (int i = 0; i < w.values; ++i) {
            const float f = VVGetFloat(args, 1 + i);
            std::memcpy(out + 4 * i, &f, 4);
        }
        return 4 * w.values;
    }
}

// Finds the first element, in format order, that suits the writer and is not yet written in the
// current vertex. With two texture coordinates in a format, the first vertex_texcoord call fills
// the first and the second call the other. A writer with usage 0 matches by type alone, so with a
// two-float position and a two-float texcoord, vertex_float2 after vertex_texcoord fills the
// position.
const VertexElement* NextElement(const VertexBuffer& buffer, const VertexFormat& format, const Writer& w,
                                 bool& anyMatch)
{
    anyMatch = false;
    for (const VertexElement& e : format.elements) {
        if (e.type != w.type || (w.usage != 0 && e.usage != w.usage)) continue;
        // Set even when the matching element is already written, which lets the caller tell a
        // repeated element from one the format does not have.
        anyMatch = true;
        if ((buffer.writtenMask & e.bit) == 0) return &e;
    }
    return nullptr;
}

// Writes one element at its own offset inside the current vertex, so the order of calls does not
// matter. writeOffset stays at the start of the vertex until writtenMask covers the whole format.
// Every check comes before the copy, so a rejected call leaves the vertex's bytes and mask as they
// were.
template <int I>
void F_WriteChecked(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const Writer& w = kWriters[I];
    const BuiltinArgs args(argc, argv);
    if (argc != w.argc) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    if (!buffer->Writing()) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    // The format may have been deleted since vertex_begin (ids are not reused).
    const VertexFormat* format = VertexFormat_Get(buffer->buildingFormatId);
    if (format == nullptr) {
        Fatal("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // Room is requested for the whole vertex at its first element. Later elements of the same
    // vertex then fall inside that space, whichever offset they have.
    if (buffer->writtenMask == 0 && !VertexBuffer_Reserve(*buffer, format->vertexSize)) {
        Fatal("VERTEX BUILDER: vertex buffer is full");
        return;
    }
    bool anyMatch = false;
    const VertexElement* e = NextElement(*buffer, *format, w, anyMatch);
    if (e == nullptr) {
        Fatal(anyMatch ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                       : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    uint8_t bytes[16];
    const int n = Encode(w, args, bytes);
    // With a colour at offset 12 in a 16-byte format and writeOffset at 32, the bytes go to 44. A
    // position written afterwards still goes to 32, because writeOffset has not moved.
    std::memcpy(buffer->data.data() + buffer->writeOffset + e->offset, bytes, size_t(n));
    buffer->writtenMask |= e->bit;
    // The vertex is complete once each element's bit is set. Clearing the mask, counting the
    // vertex and stepping writeOffset belong together: they put the next call at the start of a
    // fresh vertex.
    if (buffer->writtenMask == format->elementMask) {
        buffer->writtenMask = 0;
        ++buffer->vertexCount;
        buffer->writeOffset += format->vertexSize;
    }
}

// Appends the element at writeOffset and moves on by its size, without looking up its place in the
// format. For a 3D position, a colour and a texture coordinate, three calls advance 12 + 4 + 8 =
// 24 bytes and count one vertex. Rejected calls return without a message.
template <int I>
void F_WriteFast(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const Writer& w = kWriters[I];
    const BuiltinArgs args(argc, argv);
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(args, 0));
    // Only what keeps the write inside the block is checked here: the
    // buffer, and the format, which may have been deleted since vertex_begin.
    if (buffer == nullptr || buffer->frozen) return;
    const VertexFormat* format = VertexFormat_Get(buffer->buildingFormatId);
    if (format == nullptr) return;
    // Asked for before each element, since this form does not consult writtenMask to learn where a
    // vertex begins.
    if (!VertexBuffer_Reserve(*buffer, format->vertexSize)) return;
    uint8_t bytes[16];
    const int n = Encode(w, args, bytes);
    // The reservation covers one vertex of the format, but the element may be larger than that:
    // vertex_float4 writes 16 bytes even if the format's vertex has 4. The sum is made in 64 bits
    // so that it cannot overflow near the top of the range.
    if (int64_t(buffer->writeOffset) + n > buffer->Capacity()) return;
    std::memcpy(buffer->data.data() + buffer->writeOffset, bytes, size_t(n));
    buffer->writeOffset += n;
    // Vertices are counted by the number of calls, not by which elements were written.
    if (++buffer->elementCounter >= buffer->formatElementCount) {
        ++buffer->vertexCount;
        buffer->elementCounter = 0;
    }
}

// The last step of both submit forms, reached once the buffer and primitive kind have been
// accepted. The texture argument is read as a 64-bit handle and resolved here. A false answer from
// VertexBuffer_Submit is reported as an invalid format.
void Submit(const BuiltinArgs& args, VertexBuffer& buffer, int kind)
{
    TextureRecord* texture = Draw_TextureOfHandle(VVGetInt64(args, 2));
    if (!VertexBuffer_Submit(buffer, kind, texture)) Fatal("vertex_submit: vertex format invalid");
}

void F_VertexSubmitChecked(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Nothing below changes this, so the result is -1 after a successful draw as well.
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 3) {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(args, 0));
    if (buffer == nullptr) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // A buffer gets its formatId from vertex_end or from being built out of a buffer's bytes;
    // until then there is no layout to draw with.
    if (buffer->formatId == -1) {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    const int32_t kind = VVGetInt32(args, 1);
    // The upper bound depends on the buffer: a frozen one is accepted up to triangle strips, an
    // unfrozen one up to triangle fans. The test relies on the kinds being numbered in order.
    if (kind < kGR_PointList || kind > (buffer->frozen ? kGR_TriangleStrip : kGR_TriangleFan)) {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    Submit(args, *buffer, kind);
}

void F_VertexSubmitFast(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(args, 0));
    const int32_t kind = VVGetInt32(args, 1);
    // The fast form folds its checks into one test and returns silently, leaving -1 as the result.
    if (buffer == nullptr || buffer->formatId == -1 || kind < kGR_PointList || kind > kGR_TriangleFan) return;
    Submit(args, *buffer, kind);
}

void F_VertexFreezeChecked(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        Fatal("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    // Freezing is one way here: a buffer that is already frozen is refused, as it is by
    // vertex_begin and the element writers.
    if (buffer == nullptr || buffer->frozen) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Refused between vertex_begin and vertex_end, because the writers and vertex_end would reject
    // the buffer once it is frozen and the build could not be finished.
    if (buffer->Writing()) {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    VertexBuffer_Freeze(*buffer);
}

void F_VertexFreezeFast(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    // A missing or already frozen buffer is passed over without a report.
    if (buffer != nullptr && !buffer->frozen) VertexBuffer_Freeze(*buffer);
}

void F_VertexGetNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (argc != 1) {
        Fatal("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    if (buffer == nullptr) {
        Fatal("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // Counts finished vertices. Elements of a vertex still being written are not included, since
    // the writers raise vertexCount on its last element.
    RValue_SetReal(&result, double(buffer->vertexCount));
}

void F_VertexGetBufferSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const VertexBuffer* buffer = VertexBuffer_Get(VVGetInt32(BuiltinArgs(argc, argv), 0));
    if (buffer == nullptr) {
        RValue_SetReal(&result, -1.0);
        Fatal("Vertex Buffer index is out of range");
        return;
    }
    // This is the capacity the writers must keep within, not the number of bytes written so far.
    RValue_SetReal(&result, double(buffer->Capacity()));
}


// ---- Between buffers and vertex buffers -----------------------------------

// A vertex buffer holding `count` vertices of the format copied from the
// buffer, `bytes` bytes from its offset (wrapping past the end of a wrap
// buffer); -1 when none can be made.
int32_t VertexBufferFromBytes(const IBuffer& source, const VertexFormat& format, int32_t offset, int32_t count)
{
    // Multiplied in 64 bits: 100000000 vertices of 36 bytes make 3600000000, which would not fit
    // in an int32_t and could slip past the range check below.
    const int64_t bytes = int64_t(count) * format.vertexSize;
    if (bytes < 0 || bytes > kVertexBufferMaxSize) return -1;
    // The same 256-byte minimum as vertex_create_buffer_ext, so a count of zero still yields a
    // valid, empty buffer.
    const int32_t id = VertexBuffer_Create(uint32_t(std::max<int64_t>(bytes, 256)));
    VertexBuffer* vb = VertexBuffer_Get(id);
    const int32_t size = source.m_size;
    // i runs through the new block while at runs through the source. In a wrap buffer of 10 bytes,
    // a copy of 4 bytes from offset 8 reads 8, 9, 0 and 1. The modulo also handles a starting
    // offset beyond the end: 23 becomes 3.
    for (int64_t i = 0, at = offset; i < bytes; ++i, ++at) {
        if (at >= size) {
            // Other kinds of buffer end the copy here. The size test also guards the modulo
            // against a division by zero.
            if (source.m_kind != eBuffer_Wrap || size <= 0) break;
            at %= size;
        }
        if (at < 0) break;
        vb->data[size_t(i)] = source.m_pData[at];
    }
    vb->writeOffset = int32_t(bytes);
    vb->vertexCount = count;
    // Setting formatId directly does the work of vertex_end, so the new buffer can be submitted
    // without a begin and end pair.
    vb->formatId = format.id;
    return id;
}

// Reads the buffer and format arguments of the two builtins; null after the
// builtin's report.
const IBuffer* SourceAndFormat(const BuiltinArgs& args, const char* name, const VertexFormat*& format)
{
    char message[160];
    // The buffer is looked up before the format, so if both are bad the report is about the
    // buffer. Callers need to test only the returned pointer: when it is not null, format is set
    // too.
    const IBuffer* source = Buffer_FromIndex(VVGetInt32(args, 0));
    if (source == nullptr) {
        std::snprintf(message, sizeof(message), "%s: specified buffer doesn't exists", name);
        Fatal(message);
        return nullptr;
    }
    format = VertexFormat_Get(VVGetInt32(args, 1));
    if (format == nullptr) {
        std::snprintf(message, sizeof(message), "%s: specified vertex format doesn't exist", name);
        Fatal(message);
        return nullptr;
    }
    return source;
}

void F_VertexCreateBufferFromBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 2) {
        Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
        return;
    }
    const VertexFormat* format = nullptr;
    const IBuffer* source = SourceAndFormat(args, "vertex_create_buffer_from_buffer", format);
    if (source == nullptr) return;
    // The used size, not m_size, so unused space after the data does not turn into vertices.
    const int32_t used = source->GetUsedSize();
    // A part vertex at the end would be drawn from bytes past the data.
    if (used % format->vertexSize != 0) {
        Fatal("vertex_create_buffer_from_buffer: buffer size is not a whole number of vertices");
        return;
    }
    // With 20-byte vertices, 100 used bytes give a count of 5, while 110 would have been refused
    // above for the 10 left over.
    const int32_t id = VertexBufferFromBytes(*source, *format, 0, used / format->vertexSize);
    if (id < 0) Fatal("vertex_create_buffer_from_buffer: could not create vertex buffer");
    RValue_SetReal(&result, double(id));
}

void F_VertexCreateBufferFromBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    if (argc != 4) {
        Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
        return;
    }
    const VertexFormat* format = nullptr;
    const IBuffer* source = SourceAndFormat(args, "vertex_create_buffer_from_buffer_ext", format);
    if (source == nullptr) return;
    // The offset is in bytes, the count in vertices.
    const int32_t offset = VVGetInt32(args, 2);
    const int32_t count = VVGetInt32(args, 3);
    // Outside a wrap buffer the vertices must lie inside the data.
    const int64_t end = int64_t(offset) + int64_t(count) * format->vertexSize;
    // The end is computed in 64 bits, so a huge count cannot wrap round to a small value. Offset
    // 40 with 3 vertices of 20 bytes ends at 100 and fits a buffer of exactly 100 bytes. A wrap
    // buffer may run past its end, because VertexBufferFromBytes continues from the start.
    if (offset < 0 || count < 0 || (source->m_kind != eBuffer_Wrap && end > source->m_size)) {
        Fatal("vertex_create_buffer_from_buffer_ext: specified vertices lie outside the buffer");
        return;
    }
    const int32_t id = VertexBufferFromBytes(*source, *format, offset, count);
    if (id < 0) Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
    RValue_SetReal(&result, double(id));
}

// The checks shared by the builtins that read a vertex buffer into a buffer:
// the vertex buffer and its format, or null after the message (prefixed by
// the builtin's name) of the first check that fails.
struct VertexSource {
    // Borrowed from the vertex buffer store; nothing here frees it.
    const VertexBuffer* buffer = nullptr;
    // Stays null after ReadableVertexBuffer, which fills in just the buffer. VertexRange looks the
    // format up, or the caller does when it takes the whole buffer.
    const VertexFormat* format = nullptr;
};
// The three failure texts come from the caller, since the creating and copying builtins word them
// differently.
bool ReadableVertexBuffer(const char* name, int32_t id, VertexSource& out, const char* missing,
                          const char* frozen, const char* empty)
{
    char message[200];
    out.buffer = VertexBuffer_Get(id);
    const char* failure = nullptr;
    // The null test must come first, because the later ones read through the pointer. A buffer
    // that has vertices but no finished format counts as empty.
    if (out.buffer == nullptr) failure = missing;
    else if (out.buffer->frozen) failure = frozen;
    else if (out.buffer->vertexCount <= 0 || out.buffer->formatId == -1) failure = empty;
    if (failure == nullptr) return true;
    std::snprintf(message, sizeof(message), "%s: %s", name, failure);
    Error_ReportRuntime(message, false);
    return false;
}

// The non-fatal counterpart of Fatal, with the builtin's name put in front.
void Report(const char* name, const char* what)
{
    char message[200];
    std::snprintf(message, sizeof(message), "%s: %s", name, what);
    Error_ReportRuntime(message, false);
}

// Start and count checked against the vertex buffer, the count cut to the
// vertices left, and the format found; false after the report.
bool VertexRange(const char* name, VertexSource& source, int32_t start, int32_t& count)
{
    if (count <= 0) {
        Report(name, "Specified number of verts invalid.");
        return false;
    }
    if (start < 0 || start >= source.buffer->vertexCount) {
        Report(name, "Specified start vertex out of range.");
        return false;
    }
    // The start is already known to be below vertexCount, so at least one vertex remains. With 10
    // vertices, start 8 and count 5, the count becomes 2. It is a reference, so the caller goes on
    // with the shortened value.
    count = std::min(count, source.buffer->vertexCount - start);
    source.format = VertexFormat_Get(source.buffer->formatId);
    if (source.format == nullptr) {
        Report(name, "vertex format is invalid.");
        return false;
    }
    return true;
}

// A new buffer of the vertices' bytes; its index, -1 after a report.
int32_t BufferOfVertices(const char* name, const BuiltinArgs& args, const VertexSource& source, int32_t start,
                         int32_t count)
{
    // Both callers have the buffer kind at argument 1 and the alignment at argument 2, and have
    // already run AlignmentValid on the latter.
    const int32_t alignment = VVGetInt32(args, 2);
    const int64_t bytes = int64_t(count) * source.format->vertexSize;
    // Buffer_Create is given an int32_t size, so the byte count must fit one before the cast
    // below.
    if (bytes <= 0 || bytes > 0x7FFFFFFF) {
        Report(name, "Can't create buffer from empty vertex buffer.");
        return -1;
    }
    const int32_t index = Buffer_Create(int32_t(bytes), VVGetInt32(args, 1), alignment);
    // The returned index is checked by looking the buffer up, so a failed creation ends here with
    // -1.
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
        return -1;
    }
    // Turns the first vertex into a byte position: start 3 with 20-byte vertices copies from byte
    // 60 to the beginning of the new buffer.
    const int32_t from = start * source.format->vertexSize;
    buffer->CopyFromBlock(source.buffer->data.data(), source.buffer->Capacity(), from, int32_t(bytes), 0);
    return index;
}

bool AlignmentValid(const char* name, const BuiltinArgs& args)
{
    // Both creating builtins call this before BufferOfVertices, so a bad alignment is reported
    // before a buffer is made.
    const int32_t alignment = VVGetInt32(args, 2);
    if (alignment >= 1 && alignment <= kBufferMaxAlignment) return true;
    Report(name, "Illegal alignment size");
    return false;
}

// Shared by the two creating builtins; the copying builtin passes its own texts.
constexpr const char* kMissing = "Specified vertex buffer doesn't exist.";
constexpr const char* kFrozen = "Can't create buffer from frozen vertex buffer.";
constexpr const char* kEmpty = "Can't create buffer from empty vertex buffer.";

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    const char* name = "buffer_create_from_vertex_buffer";
    VertexSource source;
    if (!ReadableVertexBuffer(name, VVGetInt32(args, 0), source, kMissing, kFrozen, kEmpty)) return;
    // There is no VertexRange call on this path, so the format has to be found here before
    // BufferOfVertices reads its vertexSize.
    source.format = VertexFormat_Get(source.buffer->formatId);
    if (source.format == nullptr) {
        Report(name, kEmpty);
        return;
    }
    if (!AlignmentValid(name, args)) return;
    // Start 0 and the full count need no range check: ReadableVertexBuffer has already made sure
    // that vertexCount is above zero.
    RValue_SetReal(&result, double(BufferOfVertices(name, args, source, 0, source.buffer->vertexCount)));
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    const BuiltinArgs args(argc, argv);
    const char* name = "buffer_create_from_vertex_buffer_ext";
    VertexSource source;
    if (!ReadableVertexBuffer(name, VVGetInt32(args, 0), source, kMissing, kFrozen, kEmpty)) return;
    if (!AlignmentValid(name, args)) return;
    const int32_t start = VVGetInt32(args, 3);
    int32_t count = VVGetInt32(args, 4);
    // Must run before BufferOfVertices, as it both limits the count and sets source.format.
    if (!VertexRange(name, source, start, count)) return;
    RValue_SetReal(&result, double(BufferOfVertices(name, args, source, start, count)));
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = "buffer_copy_from_vertex_buffer";
    VertexSource source;
    if (!ReadableVertexBuffer(name, VVGetInt32(args, 0), source, "Illegal Vertex Buffer Index",
                              "Can't copy from frozen vertex buffer.", "Can't copy from empty vertex buffer."))
        return;
    // The arguments run vertex buffer, start vertex, vertex count, destination buffer, destination
    // offset.
    const int32_t start = VVGetInt32(args, 1);
    int32_t count = VVGetInt32(args, 2);
    if (!VertexRange(name, source, start, count)) return;
    IBuffer* dest = Buffer_FromIndex(VVGetInt32(args, 3));
    if (dest == nullptr) {
        Report(name, "Illegal Destination Buffer Index");
        return;
    }
    const int32_t size = source.format->vertexSize;
    // Start and count become bytes through the vertex size: start 2 and count 3 at 20 bytes copy
    // 60 bytes from byte 40. The last argument is the position in the destination, where
    // BufferOfVertices passes 0.
    dest->CopyFromBlock(source.buffer->data.data(), source.buffer->Capacity(), start * size, count * size,
                        VVGetInt32(args, 4));
}

template <int I>
void BindWriter(bool checked)
{
    // Both forms are instantiated for each row, so the choice is made once at binding time and
    // costs the writers nothing per call.
    Function_Replace(kWriters[I].name, checked ? F_WriteChecked<I> : F_WriteFast<I>);
}

// The fold calls BindWriter once for each index in the sequence, in table order.
template <int... I>
void BindWriters(bool checked, std::integer_sequence<int, I...>)
{
    (BindWriter<I>(checked), ...);
}

} // namespace

// May be called again after registration to switch the element writers, vertex_submit and
// vertex_freeze together. The builtins that begin, end or copy buffers have a single form and are
// not touched.
void Vertex_SelectBuiltinVariants(bool checked)
{
    BindWriters(checked, std::make_integer_sequence<int, int(std::size(kWriters))>{});
    // The second spelling shares the vertex_colour row but has no row of its own, so the loop over
    // kWriters does not reach it.
    Function_Replace("vertex_color", checked ? F_WriteChecked<2> : F_WriteFast<2>);
    Function_Replace("vertex_submit", checked ? F_VertexSubmitChecked : F_VertexSubmitFast);
    Function_Replace("vertex_freeze", checked ? F_VertexFreezeChecked : F_VertexFreezeFast);
}

void Function_VertexFormat_Register()
{
    // Runs before the format builtins are bound.
    VertexFormat_Install();
    Function_Bind("vertex_format_begin", F_VertexFormatBegin);
    Function_Bind("vertex_format_add_position", F_VertexFormatAdd<0>);
    Function_Bind("vertex_format_add_position_3d", F_VertexFormatAdd<1>);
    Function_BindSpellings("vertex_format_add_colour", "vertex_format_add_color", F_VertexFormatAdd<2>);
    Function_Bind("vertex_format_add_normal", F_VertexFormatAdd<3>);
    Function_Bind("vertex_format_add_textcoord", F_VertexFormatAdd<4>);
    // Both spellings lead to the same row, so reports from either carry the name
    // vertex_format_add_textcoord.
    Function_Bind("vertex_format_add_texcoord", F_VertexFormatAdd<4>);
    Function_Bind("vertex_format_add_custom", F_VertexFormatAddCustom);
    Function_Bind("vertex_format_end", F_VertexFormatEnd);
    Function_Bind("vertex_format_delete", F_VertexFormatDelete);
}

void Function_Vertex_Register()
{
    Function_Bind("vertex_create_buffer", F_VertexCreateBuffer);
    Function_Bind("vertex_create_buffer_ext", F_VertexCreateBufferExt);
    Function_Bind("vertex_delete_buffer", F_VertexDeleteBuffer);
    Function_Bind("vertex_begin", F_VertexBegin);
    Function_Bind("vertex_end", F_VertexEnd);
    Function_Bind("vertex_get_number", F_VertexGetNumber);
    Function_Bind("vertex_get_buffer_size", F_VertexGetBufferSize);
    Function_Bind("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer);
    Function_Bind("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt);
    Function_Bind("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer);
    Function_Bind("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt);
    Function_Bind("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer);
    // Supplies the element writers, vertex_submit and vertex_freeze, which have no Function_Bind
    // line above. The checked forms are the default until Vertex_SelectBuiltinVariants is called
    // with false.
    Vertex_SelectBuiltinVariants(true);
}
