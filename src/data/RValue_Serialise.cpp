#include "data/RValue_Serialise.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"

// Every row begins with a length item and every element with a kind item, so a
// record promises at least this many bytes for each row and element it claims.
constexpr int64_t kMinItemBytes = 4;

// The scratch value emptied for the next item to write.
static RValue* ClearedScratch(IBuffer* buffer)
{
    RValue_Release(&buffer->m_scratch);
    return &buffer->m_scratch;
}

int32_t IBuffer_WriteS32(IBuffer* buffer, int32_t n)
{
    RValue_SetReal(ClearedScratch(buffer), double(n));
    return buffer->Write(eBuffer_S32, &buffer->m_scratch);
}

int32_t IBuffer_WriteU32(IBuffer* buffer, uint32_t n)
{
    RValue_SetReal(ClearedScratch(buffer), double(n));
    return buffer->Write(eBuffer_U32, &buffer->m_scratch);
}

int32_t IBuffer_WriteU64(IBuffer* buffer, uint32_t low, uint32_t high)
{
    RValue_SetInt64(ClearedScratch(buffer), int64_t((uint64_t(high) << 32) | low));
    return buffer->Write(eBuffer_U64, &buffer->m_scratch);
}

int32_t IBuffer_WritePointer(IBuffer* buffer, const void* pointer)
{
    RValue_SetInt64(ClearedScratch(buffer), int64_t(reinterpret_cast<intptr_t>(pointer)));
    return buffer->Write(eBuffer_U64, &buffer->m_scratch);
}

int32_t IBuffer_ReadS32(IBuffer* buffer)
{
    buffer->Read(eBuffer_S32, &buffer->m_scratch);
    return VVGetInt32(BuiltinArgs(&buffer->m_scratch), 0);
}

bool IBuffer_ReadWithin(IBuffer* buffer, int32_t type, double& out)
{
    out = 0.0;
    const int32_t size = IBuffer_TypeSize(type);
    if (size <= 0 || buffer->BytesLeft() < size || buffer->Read(type, &buffer->m_scratch) < 0 ||
        RValue_Kind(&buffer->m_scratch) == VALUE_UNDEFINED)
        return false;
    out = VVGetReal(BuiltinArgs(&buffer->m_scratch), 0);
    return true;
}

namespace {

struct RecordWriter {
    IBuffer* buffer;
    // The arrays whose records are being written, outermost first.
    const RefArray* path[kValueRecordMaxDepth + 1];
    bool reported = false;
    bool reportedObject = false;

    void Report(const char* why, int depth)
    {
        if (reported) return;
        reported = true;
        g_pDebugConsole->Output("RValue_Serialise: %s: written without rows at depth %d\n", why,
                                depth);
    }

    void Record(const RValue* v, int depth);
};

void RecordWriter::Record(const RValue* v, int depth)
{
    IBuffer_WriteS32(buffer, int32_t(v->kind));
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_SetReal(ClearedScratch(buffer), v->val);
        buffer->Write(eBuffer_F64, &buffer->m_scratch);
        break;
    case VALUE_STRING:
        IBuffer_WriteString(buffer, RValue_GetStringPtr(v));
        break;
    case VALUE_ARRAY: {
        const RefArray* record = v->pRefArray;
        int32_t rowCount = record != nullptr ? record->rowCount : 0;
        if (rowCount > 0) {
            // An array that holds itself, or one nested past what a reader
            // accepts, is cut here rather than written without end.
            for (int i = 0; i < depth; ++i) {
                if (path[i] == record) {
                    Report("an array that holds itself", depth);
                    rowCount = 0;
                    break;
                }
            }
            if (rowCount > 0 && depth >= kValueRecordMaxDepth) {
                Report("arrays nested too deep", depth);
                rowCount = 0;
            }
        }
        IBuffer_WriteS32(buffer, rowCount);
        if (rowCount == 0) break;
        path[depth] = record;
        for (int32_t r = 0; r < rowCount; ++r) {
            const RefArrayRow& row = record->rows[r];
            IBuffer_WriteS32(buffer, row.length);
            for (int32_t c = 0; c < row.length; ++c)
                Record(&row.elements[c], depth + 1);
        }
        break;
    }
    case VALUE_PTR:
        IBuffer_WritePointer(buffer, v->ptr);
        break;
    case VALUE_INT32:
        IBuffer_WriteS32(buffer, v->v32);
        break;
    case VALUE_INT64:
        IBuffer_WriteU64(buffer, uint32_t(uint64_t(v->v64)), uint32_t(uint64_t(v->v64) >> 32));
        break;
    case VALUE_OBJECT:
        // A record keeps a script object's kind alone, which reads back as
        // undefined: the writer, not the reader, says what was not kept.
        if (!reportedObject)
            g_pDebugConsole->Output("RValue_Serialise: a script object cannot be written: its record reads back as "
                                    "undefined\n");
        reportedObject = true;
        break;
    default:
        break;
    }
}

// Reads records item by item, refusing counts that the bytes left cannot hold.
struct RecordReader {
    IBuffer* buffer;
    // Rows and elements that enclosing arrays have claimed and whose reading
    // has not begun: their bytes still lie ahead, so a count read now must fit
    // beside them. This keeps what a record allocates in proportion to its
    // bytes, however it nests.
    int64_t pending = 0;
    int32_t itemAt = 0; // where the last item read begins

    RValue* Scratch() { return &buffer->m_scratch; }

    // One item that lies wholly within the written bytes, a text with its
    // terminating zero; what lies past them is no part of the record.
    bool Item(int32_t type)
    {
        itemAt = buffer->m_position;
        if (buffer->Read(type, &buffer->m_scratch) == 0 && buffer->m_position <= buffer->m_usedSize)
            return true;
        RValue_Release(&buffer->m_scratch);
        return false;
    }

    bool S32(int32_t& n)
    {
        if (!Item(eBuffer_S32)) return false;
        n = VVGetInt32(BuiltinArgs(&buffer->m_scratch), 0);
        return true;
    }

    // Claims `count` more rows or elements; false when they cannot fit.
    bool Claim(int32_t count)
    {
        if (count < 0 || (pending + count) * kMinItemBytes > buffer->BytesLeft()) return false;
        pending += count;
        return true;
    }

    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char what[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(what, sizeof what, format, args);
        va_end(args);
        g_pDebugConsole->Output("RValue_Deserialise: %s (item at byte %d)\n", what, itemAt);
        return false;
    }

    bool Record(RValue* v, int depth);
    bool Array(RValue* v, int depth);
};

// `v` is left valid whatever happens: undefined until its payload is whole, an
// array whose record holds only valid elements once it is one.
bool RecordReader::Record(RValue* v, int depth)
{
    v->v64 = 0;
    v->kind = VALUE_UNDEFINED;
    int32_t kindWord;
    if (!S32(kindWord)) return Fail("kind item missing");
    if (depth > kValueRecordMaxDepth)
        return Fail("arrays nested deeper than %d", kValueRecordMaxDepth);

    switch (uint32_t(kindWord) & VALUE_KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!Item(eBuffer_F64)) return Fail("real cut short");
        v->val = Scratch()->val;
        break;
    case VALUE_STRING: {
        if (!Item(eBuffer_String)) return Fail("text without its terminating zero");
        v->flags = 0;
        v->kind = VALUE_STRING;
        // The missing text comes back as a string without record; any other
        // text is taken over from the scratch value with its reference.
        const char* text = RValue_GetStringPtr(Scratch());
        if (text == nullptr || std::strcmp(text, kBufferMissingText) != 0) {
            v->pRefString = Scratch()->pRefString;
            RValue_SetUndefined(Scratch());
        }
        return true;
    }
    case VALUE_ARRAY:
        v->kind = uint32_t(kindWord);
        return Array(v, depth);
    case VALUE_PTR:
        if (!Item(eBuffer_U64)) return Fail("pointer cut short");
        v->v64 = Scratch()->v64;
        // Bytes from outside never make a value that destroys what it points to.
        v->flags &= ~VALUE_FLAG_OWNED;
        break;
    case VALUE_INT32: {
        int32_t n;
        if (!S32(n)) return Fail("int32 cut short");
        v->v32 = n;
        break;
    }
    case VALUE_INT64:
        if (!Item(eBuffer_U64)) return Fail("int64 cut short");
        v->v64 = Scratch()->v64;
        break;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET:
        break;
    default:
        // An object, an accessor, an iterator or a vector names what no
        // record keeps (the writer writes its kind alone), and a word of no
        // kind names nothing: the value would be a kind without what it
        // names, which builtins and loops meet only to fail. It reads back
        // as undefined, which every one of them takes; older saves hold such
        // records too.
        return true;
    }
    v->kind = uint32_t(kindWord);
    return true;
}

bool RecordReader::Array(RValue* v, int depth)
{
    RefArray* record = Array_Create(v);
    v->pRefArray = record;
    int32_t rowCount;
    if (!S32(rowCount)) return Fail("row count missing");
    if (!Claim(rowCount))
        return Fail("row count %d does not fit the %d bytes left", rowCount, buffer->BytesLeft());
    if (rowCount > 0) {
        record->rows = static_cast<RefArrayRow*>(
            MEMORY_ALLOC_CLEAR(size_t(rowCount) * sizeof(RefArrayRow)));
        record->rowCount = rowCount;
    }
    for (int32_t r = 0; r < rowCount; ++r) {
        --pending;
        int32_t length;
        if (!S32(length)) return Fail("length of row %d missing", r);
        if (!Claim(length))
            return Fail("row %d length %d does not fit the %d bytes left", r, length,
                        buffer->BytesLeft());
        if (length == 0) continue;
        RefArrayRow& row = record->rows[r];
        row.elements = static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(length) * sizeof(RValue)));
        row.length = length;
        for (int32_t c = 0; c < length; ++c) {
            --pending;
            if (!Record(&row.elements[c], depth + 1)) return false;
        }
    }
    return true;
}

} // namespace

void RValue_Serialise(const RValue* value, IBuffer* buffer)
{
    RecordWriter writer{buffer, {}};
    writer.Record(value, 0);
}

bool RValue_Deserialise(RValue* value, IBuffer* buffer)
{
    RecordReader reader{buffer};
    if (reader.Record(value, 0)) return true;
    RValue_Release(value);
    return false;
}
