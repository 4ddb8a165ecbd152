// The text form of values: what string() and the messages show.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"
#include "platform/Platform_Text.h"

namespace {

// Visit marks keep the text of an array or object from repeating itself.
// Every call takes the next step number; an array or object whose mark falls
// in the window from the start of the current piece to the current step was
// already written in it and is written as empty. After each "," between two
// elements of a row the piece starts afresh, so a later element may repeat
// an earlier one in full. Step 0 is never taken: it is the mark of arrays and
// objects never written. Marks are compared as a window of the wrapping
// 32-bit counter, so a counter that wraps around does not hide fresh arrays.
uint32_t s_step = 0;
uint32_t s_pieceStart = 0;
int s_depth = 0;

// The arrays and objects whose text is being written further up the current
// conversion. One of them met again is written as empty: an array that holds
// itself behind a "," would otherwise be written again without end.
const void** s_writing = nullptr;
int s_writingCount = 0;
int s_writingCapacity = 0;

uint32_t NextStep(uint32_t step)
{
    return step + 1 == 0 ? 1 : step + 1;
}

bool IsMarked(int32_t mark)
{
    uint32_t m = uint32_t(mark);
    return m != 0 && m - s_pieceStart <= s_step - s_pieceStart;
}

bool IsBeingWritten(const void* record)
{
    for (int i = 0; i < s_writingCount; ++i)
        if (s_writing[i] == record) return true;
    return false;
}

void PushWriting(const void* record)
{
    if (s_writingCount == s_writingCapacity) {
        s_writingCapacity = s_writingCapacity == 0 ? 16 : s_writingCapacity * 2;
        s_writing = static_cast<const void**>(
            MEMORY_REALLOC(s_writing, size_t(s_writingCapacity) * sizeof(void*)));
    }
    s_writing[s_writingCount++] = record;
}

// Claims a record for writing its content: false when it is to be written as
// empty. The caller pops it from s_writing when its content is written.
bool BeginContent(int32_t& mark, const void* record)
{
    if (IsMarked(mark) || IsBeingWritten(record)) return false;
    mark = int32_t(s_step);
    PushWriting(record);
    return true;
}

void Append(char*& cursor, char*& block, size_t& capacity, const char* text, size_t length)
{
    size_t used = block != nullptr ? size_t(cursor - block) : 0;
    size_t needed = used + length + 1;
    if (needed > capacity) {
        size_t grown = capacity * 2 > needed ? capacity * 2 : needed;
        block = static_cast<char*>(MEMORY_REALLOC(block, grown));
        capacity = grown;
        cursor = block + used;
    }
    std::memcpy(cursor, text, length);
    cursor += length;
    *cursor = '\0';
}

void AppendString(char*& cursor, char*& block, size_t& capacity, const char* text)
{
    Append(cursor, block, capacity, text, std::strlen(text));
}

// printf into the block; a short local buffer serves every form but the
// "%.2f" of a huge real (up to 313 characters).
void AppendFormat(char*& cursor, char*& block, size_t& capacity, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void AppendFormat(char*& cursor, char*& block, size_t& capacity, const char* format, ...)
{
    char small[32];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0) length = 0;
    if (size_t(length) < sizeof(small)) {
        Append(cursor, block, capacity, small, size_t(length));
    } else {
        std::string large(size_t(length), '\0');
        std::vsnprintf(large.data(), large.size() + 1, format, again);
        Append(cursor, block, capacity, large.data(), large.size());
    }
    va_end(again);
}

void AppendReal(char*& cursor, char*& block, size_t& capacity, double d)
{
    if (std::isnan(d)) {
        AppendString(cursor, block, capacity, "NaN");
        return;
    }
    // Integral values within the 64-bit range print without a fraction.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        long long n = (long long)d;
        if (double(n) == d) {
            AppendFormat(cursor, block, capacity, "%lld", n);
            return;
        }
    }
    // The decimal point stays a point whatever locale the user has.
    Platform_LocaleScope numbers(PlatformLocale::kNumbers);
    AppendFormat(cursor, block, capacity, "%.2f", d);
}

void AppendArray(char*& cursor, char*& block, size_t& capacity, RefArray* record)
{
    AppendString(cursor, block, capacity, "{ ");
    // Past the nesting bound an array is written as empty, as a repeated one
    // is: a list built from arrays would otherwise run the writer out of stack.
    if (record != nullptr && s_writingCount < kArrayMaxNesting &&
        BeginContent(record->visitMark, record)) {
        for (int32_t r = 0; r < record->rowCount; ++r) {
            AppendString(cursor, block, capacity, "{ ");
            for (int32_t c = 0; c < record->rows[r].length; ++c) {
                if (c > 0) {
                    AppendString(cursor, block, capacity, ",");
                    s_pieceStart = NextStep(s_step);
                }
                RValue_AppendText(cursor, block, capacity, &record->rows[r].elements[c]);
            }
            AppendString(cursor, block, capacity, " }, ");
        }
        --s_writingCount;
    }
    AppendString(cursor, block, capacity, " }");
}

// The object model's "toString" lookup joins here; until then an object
// writes nothing, but it is claimed and released as its content would be.
void AppendObject(char*& cursor, char*& block, size_t& capacity, VVObjectBase* object)
{
    if (object == nullptr) {
        AppendString(cursor, block, capacity, "null");
        return;
    }
    if (BeginContent(object->m_visitMark, object)) --s_writingCount;
    Append(cursor, block, capacity, "", 0);
}

} // namespace

void RValue_AppendText(char*& cursor, char*& block, size_t& capacity, const RValue* v)
{
    s_step = NextStep(s_step);
    if (s_depth++ == 0) s_pieceStart = s_step;

    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        AppendReal(cursor, block, capacity, v->val);
        break;
    case VALUE_STRING: {
        const RefString* record = v->pRefString;
        if (record != nullptr && record->text != nullptr)
            Append(cursor, block, capacity, record->text, size_t(record->length));
        else
            Append(cursor, block, capacity, "", 0);
        break;
    }
    case VALUE_ARRAY:
        AppendArray(cursor, block, capacity, v->pRefArray);
        break;
    case VALUE_PTR:
        AppendFormat(cursor, block, capacity, "%p", v->ptr);
        break;
    case VALUE_UNDEFINED:
        AppendString(cursor, block, capacity, "undefined");
        break;
    case VALUE_OBJECT:
        AppendObject(cursor, block, capacity, v->pObj);
        break;
    case VALUE_INT32:
        AppendFormat(cursor, block, capacity, "%d", v->v32);
        break;
    case VALUE_INT64:
        AppendFormat(cursor, block, capacity, "%lld", (long long)v->v64);
        break;
    case VALUE_BOOL:
        AppendString(cursor, block, capacity, v->val == 0.0 ? "0" : "1");
        break;
    default:
        if ((v->kind & VALUE_KIND_MASK) == VALUE_UNSET) Error_Fatal("STRING argument is unset");
        Append(cursor, block, capacity, "", 0);
        break;
    }
    --s_depth;
}

char* RValue_ToText(const RValue* v)
{
    size_t capacity = 16;
    char* block = static_cast<char*>(MEMORY_ALLOC_CLEAR(capacity));
    char* cursor = block;
    RValue_AppendText(cursor, block, capacity, v);
    return block;
}
