// Value conversions of compiled code and the argument getters of builtins.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "foundation/Error_Report.h"
#include "foundation/JS_Conversions.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"

namespace {

// Truncation toward zero that stays defined for every double: NaN gives 0,
// values beyond the range give its nearest end.
int64_t TruncInt64(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

int32_t TruncInt32(double d)
{
    return Real_TruncToInt32(d);
}

bool IsUnset(const RValue* v)
{
    return (v->kind & VALUE_KIND_MASK) == VALUE_UNSET;
}

// `what` names the conversion in the message: "REAL", "I32", "I64", "PTR", "bool".
void ConversionError(const RValue* v, const char* what)
{
    if (IsUnset(v))
        Error_Fatal("%s argument is unset", what);
    else
        Error_Fatal("%s argument incorrect type %d", what, int(RValue_Kind(v)));
}

double TextToReal(const char* text)
{
    if (text == nullptr) return 0.0;
    double value;
    JS_ReadDecimal(JS_SkipWhiteSpace(text), &value);
    return value;
}

// strtoll skips white space, takes a sign (and "0x" in base 16) and clamps
// to the 64-bit range.
int64_t TextToInteger(const char* text, int base)
{
    return text != nullptr ? std::strtoll(text, nullptr, base) : 0;
}

// The record of the array in element 0 of a record, or null.
const RefArray* ElementZeroArray(const RefArray* record)
{
    if (record == nullptr || record->rowCount < 1 || record->rows[0].length < 1) return nullptr;
    const RValue* element = &record->rows[0].elements[0];
    return RValue_Kind(element) == VALUE_ARRAY ? element->pRefArray : nullptr;
}

// True when following element 0 from array to array comes back to an array
// already passed (a[0] = a). Taking such elements for writing would copy a
// shared record at every step without end.
bool ElementZeroLoops(const RefArray* record)
{
    const RefArray* slow = record;
    const RefArray* fast = record;
    for (;;) {
        fast = ElementZeroArray(ElementZeroArray(fast));
        if (fast == nullptr) return false;
        slow = ElementZeroArray(slow);
        if (slow == fast) return true;
    }
}

// The kinds no conversion has a rule of its own for: an array converts its
// element 0, taken for writing (a value without elements becomes a
// one-element array holding real 0, a shared one gets its own copy first),
// and one whose element 0 leads back to itself gives 0; undefined is 0; any
// other kind is reported and gives 0.
template <typename T> T ConvertRest(RValue* v, T (*convert)(RValue*), const char* what)
{
    if (RValue_Kind(v) == VALUE_ARRAY) {
        if (ElementZeroLoops(v->pRefArray)) return T(0);
        RValue* element = Array_ElementForWrite(v, 0);
        return element != nullptr ? convert(element) : T(0);
    }
    if (RValue_Kind(v) != VALUE_UNDEFINED) ConversionError(v, what);
    return T(0);
}

static_assert(std::is_same_v<intptr_t, int64_t>, "a pointer fills the 64-bit payload");

// RValue_ToInt64 and RValue_ToPtr: a pointer is 64 bits wide here, so they
// differ only in the base of texts and in taking an object's address.
int64_t ToWideInteger(RValue* v, int textBase, bool objectAddress, int64_t (*self)(RValue*),
                      const char* what)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return TruncInt64(v->val);
    case VALUE_INT32:
        return v->v32;
    case VALUE_INT64:
        return v->v64;
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(v->ptr);
    case VALUE_OBJECT:
        if (objectAddress) return reinterpret_cast<intptr_t>(v->pObj);
        return ConvertRest(v, self, what);
    case VALUE_STRING:
        return TextToInteger(RValue_GetStringPtr(v), textBase);
    default:
        return ConvertRest(v, self, what);
    }
}

} // namespace

// Constant-initialised: builtins may run before any dynamic initialiser.
constinit const RValue kUndefinedArgument = {{.v64 = 0}, 0, VALUE_UNDEFINED};

double RValue_ToReal(RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_INT32:
        return double(v->v32);
    case VALUE_INT64:
        return double(v->v64);
    case VALUE_STRING:
        return TextToReal(RValue_GetStringPtr(v));
    default:
        return ConvertRest(v, RValue_ToReal, "REAL");
    }
}

int32_t Real_TruncToInt32(double real)
{
    if (std::isnan(real)) return 0;
    if (real >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (real <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return int32_t(real);
}

int32_t RValue_ToInt32(RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return TruncInt32(v->val);
    case VALUE_INT32:
        return v->v32;
    case VALUE_INT64:
        return int32_t(v->v64);
    case VALUE_PTR:
        return int32_t(reinterpret_cast<intptr_t>(v->ptr));
    case VALUE_STRING: {
        int64_t n = TextToInteger(RValue_GetStringPtr(v), 10);
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return int32_t(n);
    }
    default:
        return ConvertRest(v, RValue_ToInt32, "I32");
    }
}

int64_t RValue_ToInt64(RValue* v)
{
    return ToWideInteger(v, 10, false, RValue_ToInt64, "I64");
}

intptr_t RValue_ToPtr(RValue* v)
{
    return ToWideInteger(v, 16, true, RValue_ToPtr, "PTR");
}

bool RValue_ToBool(RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val > 0.5;
    case VALUE_INT32:
        return v->v32 >= 1;
    case VALUE_INT64:
        return v->v64 > 0;
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(v->ptr) >= 1;
    case VALUE_STRING: {
        const char* text = RValue_GetStringPtr(v);
        return text != nullptr && TextToReal(text) > 0.5;
    }
    default:
        return ConvertRest(v, RValue_ToBool, "bool");
    }
}

// ---------------------------------------------------------------------------
// Argument getters

namespace {

// `expecting` completes the message: "a Number (VVGR)", "a String (VVGS)" ...
void GetterError(const BuiltinArgs& args, int index, const char* expecting)
{
    Error_Fatal("%s argument %d incorrect type (%s) expecting %s", Error_RoutineName(),
                index + 1, RValue_KindName(&args[index]), expecting);
}

// A string or object argument read as the script-object model reads numbers.
// An object has no primitive value yet, so it reads as NaN.
double ArgumentToNumber(const RValue* arg)
{
    RValue number;
    RValue_SetReal(&number, kJSNaN);
    JS_ToNumber(&number, arg);
    return number.val;
}

double FiniteOrZero(double d)
{
    return std::isfinite(d) ? d : 0.0;
}

// The integer getters: reals, bools, strings and objects read as a real
// (NaN and infinities as 0) and truncated; int32 and int64 converted as
// integers (the low word where the target is narrower).
template <typename T>
T GetInteger(const BuiltinArgs& args, int index, T (*fromReal)(double), const char* expecting)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return fromReal(FiniteOrZero(arg->val));
    case VALUE_STRING:
    case VALUE_OBJECT:
        return fromReal(FiniteOrZero(ArgumentToNumber(arg)));
    case VALUE_INT32:
        return T(arg->v32);
    case VALUE_INT64:
        return T(arg->v64);
    default:
        GetterError(args, index, expecting);
        return 0;
    }
}

// The texts of numbers handed to builtins, freed together after the call.
char** s_temporaries = nullptr;
size_t s_temporaryCount = 0;
size_t s_temporaryCapacity = 0;

const char* KeepTemporary(char* block)
{
    if (s_temporaryCount == s_temporaryCapacity) {
        s_temporaryCapacity = s_temporaryCapacity == 0 ? 16 : s_temporaryCapacity * 2;
        s_temporaries =
            static_cast<char**>(MEMORY_REALLOC(s_temporaries, s_temporaryCapacity * sizeof(char*)));
    }
    s_temporaries[s_temporaryCount++] = block;
    return block;
}

} // namespace

double VVGetReal(const BuiltinArgs& args, int index)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return FiniteOrZero(arg->val);
    case VALUE_STRING:
    case VALUE_OBJECT:
        return ArgumentToNumber(arg);
    case VALUE_INT32:
        return double(arg->v32);
    case VALUE_INT64:
        return double(arg->v64);
    default:
        GetterError(args, index, "a Number (VVGR)");
        return 0.0;
    }
}

float VVGetFloat(const BuiltinArgs& args, int index)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return float(FiniteOrZero(arg->val));
    case VALUE_INT32:
        return float(arg->v32);
    case VALUE_INT64:
        return float(arg->v64);
    default:
        GetterError(args, index, "a Number (VVGF)");
        return 0.0f;
    }
}

int32_t VVGetInt32(const BuiltinArgs& args, int index)
{
    return GetInteger<int32_t>(args, index, TruncInt32, "a Number (VVGI32)");
}

uint32_t VVGetUint32(const BuiltinArgs& args, int index)
{
    // Through a 64-bit integer: -1.0 gives 0xFFFFFFFF.
    return GetInteger<uint32_t>(
        args, index, [](double d) { return uint32_t(TruncInt64(d)); }, "a Number (VVGU32)");
}

int64_t VVGetInt64(const BuiltinArgs& args, int index)
{
    return GetInteger<int64_t>(args, index, TruncInt64, "a Number");
}

bool VVGetBool(const BuiltinArgs& args, int index)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_REAL:
        return arg->val > 0.5;
    case VALUE_BOOL:
        return arg->val != 0.0;
    case VALUE_INT32:
        return arg->v32 > 0;
    case VALUE_INT64:
        return arg->v64 > 0;
    default:
        GetterError(args, index, "a Number (VVGB)");
        return false;
    }
}

intptr_t VVGetPtrOrInt(const BuiltinArgs& args, int index)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_REAL:
        return TruncInt64(arg->val);
    case VALUE_INT32:
        return arg->v32;
    case VALUE_INT64:
        return arg->v64;
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(arg->ptr);
    default:
        GetterError(args, index, "a Number or Pointer");
        return -1;
    }
}

const char* VVGetString(const BuiltinArgs& args, int index)
{
    const RValue* arg = &args[index];
    switch (RValue_Kind(arg)) {
    case VALUE_STRING:
        return RValue_GetStringPtr(arg);
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_OBJECT:
        return KeepTemporary(RValue_ToText(arg));
    default:
        GetterError(args, index, "a String (VVGS)");
        return nullptr;
    }
}

void VVGetString_FreeTemporaries()
{
    for (size_t i = 0; i < s_temporaryCount; ++i)
        MemoryManager_Free(s_temporaries[i]);
    s_temporaryCount = 0;
}
