/*
 * Does the value work of compiled game functions: conversions, slot access, in-place arithmetic,
 * comparisons, function calls and string joining. Reals become integers through Game_RealToInt32
 * or RealToInt64, which test the range first because an out-of-range cast is undefined in C++.
 * Comparisons of values and of plain reals share g_MathEpsilon. A join appends to a ConcatBuffer
 * as often as needed and ends with ConcatBuffer_Take, which keeps the block for the next one.
 */
#include "code/Game_LinkRecord.h"

#include <cmath>
#include <cstring>

#include "code/Function_Math.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Global.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/VVObjectBase.h"

CallFrame* CallStackHead = nullptr;

namespace {

int64_t RealToInt64(double real)
{
    // The upper bound is exclusive because 2^63 itself does not fit. The negated test also sends a
    // NaN to INT64_MIN.
    if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(real);
}

} // namespace

void Game_ScriptResultInit(RValue* result)
{
    if (RValue_NeedsFree(result)) RValue_Free(result);
    RValue_SetReal(result, 0.0);
}

double Game_ToReal(RValue* value)
{
    return RValue_Kind(value) == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// The bounds lie one past the int32 limits and are exclusive, so a fraction that truncates into
// range still passes: 2147483647.9 gives 2147483647 and -2147483648.5 gives -2147483648.
int32_t Game_RealToInt32(double real)
{
    // Written so that a NaN fails the range test too.
    if (!(real > -2147483649.0 && real < 2147483648.0)) return INT32_MIN;
    return int32_t(real);
}

int32_t Game_ToInt32(RValue* value)
{
    return Game_RealToInt32(Game_ToReal(value));
}

uint32_t Game_RealToUint32(double real)
{
    constexpr double kTopBit = 2147483648.0;
    // 4278190080 (0xFF000000) less 2^31 is 0x7F000000, and the OR puts the top bit back. From 2^32
    // up the inner conversion is out of range and the result is 0x80000000.
    if (real >= kTopBit) return uint32_t(Game_RealToInt32(real - kTopBit)) | 0x80000000u;
    // A negative real goes through a 64-bit integer and keeps its low 32 bits:
    // -1 is 0xFFFFFFFF, and one below -2^31 does not collapse into the top bit.
    if (real < 0.0) return uint32_t(uint64_t(RealToInt64(real)));
    // A NaN fails both tests above and ends here as 0x80000000.
    return uint32_t(Game_RealToInt32(real));
}

uint32_t Game_ToUint32(RValue* value)
{
    return Game_RealToUint32(Game_ToReal(value));
}

const char* Game_ToText(const RValue* value)
{
    const char* text = RValue_GetStringPtr(value);
    return text != nullptr ? text : "";
}

RValue* Game_Slot(VVObjectBase* object, int32_t slot)
{
    if (object->m_pSlots != nullptr) return &object->m_pSlots[slot];
    return object->GetSlotByIndex(slot);
}

RValue* Game_SelfSlot(CInstance* self, int32_t slot)
{
    return Game_Slot(VVObjectBase_FromSelf(self), slot);
}

RValue* Game_GlobalSlot(int32_t slot)
{
    return Game_Slot(g_pGlobalObject, slot);
}

int32_t Game_ArrayIndex(double i, double j)
{
    // a[2, 5] becomes 2 * kArrayRowStride + 5, so j must stay below the stride or it lands in a
    // later row.
    return Game_RealToInt32(i) * kArrayRowStride + Game_RealToInt32(j);
}

void Game_AddInPlace(RValue* variable, double n)
{
    switch (RValue_Kind(variable)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        variable->val += n;
        break;
    case VALUE_INT32:
        // n is truncated before the addition, so adding 1.9 to 5 gives 6. The unsigned sum wraps
        // where a signed overflow would be undefined.
        variable->v32 = int32_t(uint32_t(variable->v32) + uint32_t(Game_RealToInt32(n)));
        break;
    case VALUE_INT64:
        variable->v64 = int64_t(uint64_t(variable->v64) + uint64_t(RealToInt64(n)));
        break;
    case VALUE_STRING:
        Error_Fatal("unable to add a number to string");
        break;
    default:
        break;
    }
}

void Game_Increment(RValue* variable)
{
    switch (RValue_Kind(variable)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        variable->val += 1.0;
        break;
    case VALUE_INT32:
        variable->v32 = int32_t(uint32_t(variable->v32) + 1u);
        break;
    case VALUE_INT64:
        variable->v64 = int64_t(uint64_t(variable->v64) + 1u);
        break;
    default:
        RValue_InvalidOperandError("++", variable, variable);
        break;
    }
}

bool Game_Less(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, g_MathEpsilon) == -1;
}

// Tests for "not 1" rather than for -1 or 0: a compare result outside -1, 0 and 1 would make this
// and Game_GreaterEqual true, but Game_Less, Game_Greater and Game_Equal false.
bool Game_LessEqual(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, g_MathEpsilon) != 1;
}

bool Game_Greater(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, g_MathEpsilon) == 1;
}

bool Game_GreaterEqual(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, g_MathEpsilon) != -1;
}

bool Game_Equal(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, g_MathEpsilon) == 0;
}

bool Game_RealGreater(double a, double b)
{
    return a - b > g_MathEpsilon;
}

// With an epsilon of 0.001, 0.9995 counts as at least 1, while Game_RealGreater(1.0005, 1) is
// false.
bool Game_RealGreaterEqual(double a, double b)
{
    return a - b >= -g_MathEpsilon;
}

bool Game_RealLess(double a, double b)
{
    return Game_RealGreater(b, a);
}

bool Game_RealLessEqual(double a, double b)
{
    return Game_RealGreaterEqual(b, a);
}

bool Game_EqualsNumber(const RValue* value, double literal)
{
    double number;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = value->val;
        break;
    case VALUE_INT32:
        number = double(value->v32);
        break;
    case VALUE_INT64:
        number = double(value->v64);
        break;
    default:
        return false;
    }
    // An int64 beyond 2^53 may already have been rounded by the conversion to double, so
    // neighbouring values can match the same literal.
    return std::fabs(number - literal) <= g_MathEpsilon;
}

RValue* Game_CallFunction(CInstance* self, CInstance* other, RValue* result,
                          const LinkNameEntry* entry, int argc, RValue** args)
{
    // An extension name that could not be resolved is bound to a registry
    // entry, so its id is a builtin's: the id alone picks the route.
    if (entry->id >= kFunctionIdExtensionBase)
        return &Code_CallExtension(self, other, *result, argc, entry->id, args);
    return &Code_CallBuiltinByIndex(self, other, *result, argc, entry->id, args);
}

ConcatBuffer::~ConcatBuffer()
{
    Mem_Free(text);
}

// The text must not point into the buffer's own block: growing frees that block before the text is
// copied.
void ConcatBuffer_Append(ConcatBuffer* buffer, const char* text)
{
    if (text == nullptr) text = "";
    const int64_t length = int64_t(std::strlen(text));
    // Asks for one byte more than the text and its NUL. Appending "abcd" to an empty buffer
    // allocates 5 * 3 / 2 = 7 bytes; "ef" then finds 7 - 4 - 1 = 2 free, needs 3, and the block
    // grows to 10.
    if (int64_t(buffer->capacity) - buffer->length - 1 < length + 1) {
        int64_t capacity = buffer->capacity > 0 ? buffer->capacity * 3 / 2 : (length + 1) * 3 / 2;
        const int64_t needed = (buffer->length + length + 1) * 3 / 2;
        if (capacity < needed) capacity = needed;
        char* block = static_cast<char*>(Mem_Alloc(size_t(capacity)));
        if (buffer->text != nullptr) std::memcpy(block, buffer->text, size_t(buffer->capacity));
        Mem_Free(buffer->text);
        buffer->text = block;
        buffer->capacity = int32_t(capacity);
    }
    // The NUL is copied too, so the text is terminated after every append, and the next one
    // overwrites it.
    std::memcpy(buffer->text + buffer->length, text, size_t(length) + 1);
    buffer->length += int32_t(length);
}

void ConcatBuffer_AppendValue(ConcatBuffer* buffer, const RValue* value)
{
    ConcatBuffer_Append(buffer, Game_ToText(value));
}

void ConcatBuffer_Take(ConcatBuffer* buffer, RValue* target)
{
    // The length decides, not the block: a fresh buffer has no block, and a used one still holds
    // the text of the previous join.
    RValue_SetString(target, buffer->length > 0 ? buffer->text : "");
    buffer->length = 0;
}
