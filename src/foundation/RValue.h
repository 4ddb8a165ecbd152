// The one value type of the runtime: every variable, array element, argument,
// result and container entry is an RValue. Strings and arrays are held by
// reference (RefString, RefArray); objects are never owned by a value; a
// pointer value owns its object only with VALUE_FLAG_OWNED.
#pragma once

#include <cstddef>
#include <cstdint>

struct RefString;
struct RefArray;
class VVObjectBase;

enum : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0x00FFFFFF,
};
constexpr uint32_t VALUE_KIND_MASK = 0x00FFFFFF;

enum : uint32_t {
    VALUE_FLAG_ENUMERABLE = 1u << 0,
    VALUE_FLAG_CONFIGURABLE = 1u << 1,
    VALUE_FLAG_WRITABLE = 1u << 2,
    VALUE_FLAG_OWNED = 1u << 3,
};

// An opaque object a pointer value may own: destroyed through its virtual
// destructor when the owning value is released.
class IOwnedObject {
public:
    virtual ~IOwnedObject() = default;
};

// A value made without an initialiser is undefined, so that the first setter,
// which releases what the value held, never releases stray bytes; braces with
// members ({{d}, flags, kind}) still make any value at once. Blocks of values
// from the memory manager are not made this way: they come cleared (real 0).
struct RValue {
    union {
        double val;          // real and bool
        int32_t v32;         // int32 (low word)
        int64_t v64 = 0;     // int64
        void* ptr;           // ptr, iterator
        RefString* pRefString;
        RefArray* pRefArray;
        VVObjectBase* pObj;
    };
    uint32_t flags = 0;
    uint32_t kind = VALUE_UNDEFINED;
};
static_assert(sizeof(RValue) == 16, "RValue is stored 16 bytes wide");

inline uint32_t RValue_Kind(const RValue* v)
{
    return v->kind & VALUE_KIND_MASK;
}

// True for string, array, ptr and vec3: the kinds that may hold something to
// release. Made inline at every call site before RValue_Free.
inline bool RValue_NeedsFree(const RValue* v)
{
    return ((v->kind - 1) & 0xFFFFFCu) == 0;
}

inline void RValue_SetUndefined(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

// Released and left undefined: what a holder that keeps the value does.
void RValue_Free(RValue* v);
inline void RValue_Release(RValue* v)
{
    if (RValue_NeedsFree(v)) RValue_Free(v);
    RValue_SetUndefined(v);
}

inline void RValue_SetReal(RValue* v, double d)
{
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}
inline void RValue_SetInt32(RValue* v, int32_t n)
{
    v->v64 = 0;
    v->v32 = n;
    v->flags = 0;
    v->kind = VALUE_INT32;
}
inline void RValue_SetInt64(RValue* v, int64_t n)
{
    v->v64 = n;
    v->flags = 0;
    v->kind = VALUE_INT64;
}
inline void RValue_SetBool(RValue* v, bool b)
{
    v->val = b ? 1.0 : 0.0;
    v->flags = 0;
    v->kind = VALUE_BOOL;
}

// Lifetime.
void RValue_CopyConstruct(RValue* target, const RValue* source);
void RValue_Assign(RValue* target, const RValue* source);
void RValue_SetString(RValue* v, const char* text);
RValue* RValue_MakeString(RValue* v, const char* text);
void RValue_SetStringFromRecord(RValue* v, RefString* record);
const char* RValue_GetStringPtr(const RValue* v);
const char* RValue_KindName(const RValue* v);
// A bitwise copy that holds its own string or array reference without claiming
// the array, for a store whose own release or growth may free or move its
// source; RValue_Unpin drops that reference again.
void RValue_Pin(RValue* pinned, const RValue* source);
void RValue_Unpin(RValue* pinned);

// The argument block of a compiled script call: copies of the arguments in the
// caller's storage and an array of their addresses.
struct ScriptArgs {
    int count;
    RValue** args;
};
void ScriptArgs_Init(ScriptArgs* block, int count, const RValue* const* arguments,
                     RValue* storage, RValue** pointers);

// Conversions for compiled code. An array converts its element 0, taken for
// writing (so the value may become a one-element array or get its own copy).
double RValue_ToReal(RValue* v);
int32_t RValue_ToInt32(RValue* v);
// A real truncated to a 32-bit integer as a builtin's argument is: past the
// ends of the range the end, not a number 0. For reals the game can put
// anywhere (positions, frames, view rectangles) where an integer is wanted.
int32_t Real_TruncToInt32(double real);
int64_t RValue_ToInt64(RValue* v);
intptr_t RValue_ToPtr(RValue* v);
bool RValue_ToBool(RValue* v);

// What an argument past the count reads as.
extern const RValue kUndefinedArgument;

// The arguments of one builtin call as its routine reads them: the array and
// its count together. Callers pass what the game code passed, which may be
// fewer than the routine reads (and than the registry records), so an index
// outside the count reads as undefined rather than past the caller's values.
class BuiltinArgs {
public:
    BuiltinArgs(int count, const RValue* values)
        : m_values(values), m_count(values != nullptr && count > 0 ? count : 0)
    {
    }
    // One value read as a list of one (builtin variables, buffer writes).
    explicit BuiltinArgs(const RValue* value) : BuiltinArgs(1, value) {}

    int Count() const { return m_count; }
    const RValue& operator[](int index) const
    {
        return index >= 0 && index < m_count ? m_values[index] : kUndefinedArgument;
    }

private:
    const RValue* m_values;
    int m_count;
};

// Argument getters of builtins: argument `index` of `args`, converted; wrong
// kinds are reported naming the builtin being called.
double VVGetReal(const BuiltinArgs& args, int index);
float VVGetFloat(const BuiltinArgs& args, int index);
int32_t VVGetInt32(const BuiltinArgs& args, int index);
uint32_t VVGetUint32(const BuiltinArgs& args, int index);
int64_t VVGetInt64(const BuiltinArgs& args, int index);
bool VVGetBool(const BuiltinArgs& args, int index);
intptr_t VVGetPtrOrInt(const BuiltinArgs& args, int index);
// The text of a string argument, or the text form of a number made in a
// temporary block that lives until VVGetString_FreeTemporaries, which the
// builtin call path runs when its outermost builtin call returns.
const char* VVGetString(const BuiltinArgs& args, int index);
void VVGetString_FreeTemporaries();

// Arithmetic of compiled code. The compound forms change the left operand in
// place; the others write a fresh result and release nothing.
void RValue_AddAssign(RValue* left, const RValue* right);
void RValue_MulAssign(RValue* left, const RValue* right);
void RValue_DivAssign(RValue* left, const RValue* right);
void RValue_Add(RValue* result, const RValue* left, const RValue* right);
void RValue_Sub(RValue* result, const RValue* left, const RValue* right);
void RValue_Mul(RValue* result, const RValue* left, const RValue* right);
void RValue_Div(RValue* result, const RValue* left, const RValue* right);
void RValue_AddInt(RValue* result, const RValue* left, int32_t n);
void RValue_AddFloat(RValue* result, const RValue* left, float x);
void RValue_SubInt(RValue* result, const RValue* left, int32_t n);
void RValue_DivDouble(RValue* result, const RValue* left, double x);
void RValue_MulInt(RValue* result, const RValue* left, int32_t n);
void RValue_MulDouble(RValue* result, const RValue* left, double x);
void RValue_IntAdd(RValue* result, int32_t n, const RValue* right);
void RValue_FloatAdd(RValue* result, float x, const RValue* right);
void RValue_DoubleAdd(RValue* result, double x, const RValue* right);
void RValue_IntSub(RValue* result, int32_t n, const RValue* right);
void RValue_DoubleSub(RValue* result, double x, const RValue* right);
void RValue_IntMul(RValue* result, int32_t n, const RValue* right);
void RValue_DoubleMul(RValue* result, double x, const RValue* right);
void RValue_DoubleDiv(RValue* result, double x, const RValue* right);
void RValue_InvalidOperandError(const char* op, const RValue* left, const RValue* right);

// -1, 0 or 1; numbers within `tolerance` of each other compare equal.
int RValue_Compare(const RValue* a, const RValue* b, double tolerance);

// Appends the text form of a value at `cursor` in a memory-manager block of
// `capacity` bytes, growing it as needed; the cursor ends on the terminating zero.
void RValue_AppendText(char*& cursor, char*& block, size_t& capacity, const RValue* v);
// The text form in a new memory-manager block (free with MemoryManager_Free).
char* RValue_ToText(const RValue* v);
