// The builtins that test a value's kind, convert values between kinds, and
// read, write, compare, create and copy arrays. Indexes are packed (row *
// 32000 + column) unless a builtin takes the row and the column apart.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "code/Function_Math.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/Size_Bound.h"
#include "foundation/RefArray.h"

namespace {

// The most elements array_create makes: 1 GiB of values. A larger count is
// refused before anything is allocated.
constexpr int64_t kArrayMaxElements = int64_t(1) << 26;

bool IsArray(const RValue& v)
{
    return RValue_Kind(&v) == VALUE_ARRAY;
}

bool HoldsArray(const RValue& v)
{
    return IsArray(v) && v.pRefArray != nullptr;
}

// A packed index in 64 bits, so that a large row cannot overflow; one beyond
// the 32-bit range names no element.
int64_t PackIndex(int64_t row, int64_t column)
{
    return row * kArrayRowStride + column;
}

bool IsAddressable(int64_t packed)
{
    return packed >= 0 && packed <= std::numeric_limits<int32_t>::max();
}

const RValue* FindPacked(const RefArray* record, int64_t packed)
{
    if (!IsAddressable(packed)) return nullptr;
    return Array_FindElement(record, int32_t(packed / kArrayRowStride), int32_t(packed % kArrayRowStride));
}

// Writes go straight into the array the argument holds, never into a copy:
// every value that shares it, the caller's variable among them, sees the
// change. An index outside the array's reach writes nothing and is recorded
// as a failed access.
void WriteElement(RValue* array, const RValue* value, int64_t packed)
{
    Array_SetElement(array, value, IsAddressable(packed) ? int32_t(packed) : -1);
}

// Copies the element at the packed index into the result; a missing one reads
// as real 0.
void ReadElementOrZero(RValue& result, const RefArray* record, int64_t packed)
{
    if (const RValue* element = FindPacked(record, packed))
        RValue_Assign(&result, element);
    else
        RValue_SetReal(&result, 0.0);
}

// The kind tests compare the whole kind word, marks included.
template <uint32_t Kind>
void F_IsKind(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, args[0].kind == Kind ? 1.0 : 0.0);
}

void F_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetString(&result, RValue_KindName(&args[0]));
}

// The conversions of compiled code take an array for writing (element 0 is
// made when missing). The argument is the caller's value copied bit for bit,
// so they work on a counted copy of it, which copies a shared array first.
template <typename T>
T ConvertCopy(T (*convert)(RValue*), const RValue& argument)
{
    RValue copy;
    RValue_CopyConstruct(&copy, &argument);
    const T value = convert(&copy);
    RValue_Release(&copy);
    return value;
}

void F_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const RValue& x = args[0];
    RValue_SetReal(&result, RValue_Kind(&x) == VALUE_REAL ? x.val : ConvertCopy(RValue_ToReal, x));
}

void F_Bool(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetBool(&result, ConvertCopy(RValue_ToBool, args[0]));
}

void F_Int64(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetInt64(&result, ConvertCopy(RValue_ToInt64, args[0]));
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const intptr_t pointer = ConvertCopy(RValue_ToPtr, args[0]);
    result.ptr = reinterpret_cast<void*>(pointer);
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_ArrayLength1D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t length = HoldsArray(args[0]) ? Array_RowLength(args[0].pRefArray, 0) : -1;
    RValue_SetReal(&result, length > 0 ? double(length) : 0.0);
}

void F_ArrayLength2D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t row = VVGetInt32(args, 1);
    const int32_t length = HoldsArray(args[0]) ? Array_RowLength(args[0].pRefArray, row) : -1;
    RValue_SetReal(&result, length > 0 ? double(length) : 0.0);
}

void F_ArrayHeight2D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool counted = argc == 1 && HoldsArray(args[0]);
    RValue_SetReal(&result, counted ? double(args[0].pRefArray->rowCount) : 0.0);
}

// array_get(a, i): a missing element is fatal; a value that is no array
// reads as undefined.
void F_ArrayGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!HoldsArray(args[0])) {
        RValue_SetUndefined(&result);
        return;
    }
    const RefArray* record = args[0].pRefArray;
    const int32_t index = VVGetInt32(args, 1);
    const int32_t row = Array_IndexRow(index);
    const int32_t column = Array_IndexColumn(index);
    if (const RValue* element = Array_FindElement(record, row, column)) {
        RValue_Assign(&result, element);
        return;
    }
    Error_Fatal("array_get :: Index [%d,%d] out of range [%d,%d]", row, column, record->rowCount,
                Array_RowLength(record, row));
}

// array_get_2D(a, i, j): a missing element reads as 0; without exactly three
// arguments and an array the result is left as it was.
void F_ArrayGet2D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (argc != 3 || !HoldsArray(args[0])) return;
    const int64_t row = VVGetInt32(args, 1);
    const int64_t column = VVGetInt32(args, 2);
    ReadElementOrZero(result, args[0].pRefArray, PackIndex(row, column));
}

// The checks of the set forms, the kind first: false after a fatal error.
bool CheckSet(const BuiltinArgs& args, int expectedCount, const char* name)
{
    if (!HoldsArray(args[0])) {
        Error_Fatal("%s :: argument 0 is not an array", name);
        return false;
    }
    if (args.Count() != expectedCount) {
        Error_Fatal("%s :: takes %d arguments", name, expectedCount);
        return false;
    }
    return true;
}

// The checks of array_equals and array_copy, the count first, then the two
// array arguments in turn: false after a fatal error.
bool CheckCountAndArrays(const BuiltinArgs& args, const char* name, int expectedCount, int first,
                         int second)
{
    if (args.Count() != expectedCount) {
        Error_Fatal("%s :: takes %d arguments", name, expectedCount);
        return false;
    }
    for (int index : {first, second}) {
        if (!IsArray(args[index])) {
            Error_Fatal("%s :: argument %d is not an array", name, index);
            return false;
        }
    }
    return true;
}

enum class SetResult { kNone, kNewValue, kOldValue };

// array_set(a, i, v) and its forms that also give the new or the old value.
template <SetResult Give>
void F_ArraySet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (Give == SetResult::kOldValue) {
        // The post form checks nothing: it reads as an element read would.
        if (!IsArray(args[0])) {
            Error_Fatal("trying to index a variable which is not an array");
            return;
        }
    } else if (!CheckSet(args, 3, "array_set")) {
        return;
    }
    const int32_t index = VVGetInt32(args, 1);
    if (Give == SetResult::kOldValue) ReadElementOrZero(result, argv[0].pRefArray, index);
    WriteElement(&argv[0], &args[2], index);
    if (Give == SetResult::kNewValue) RValue_Assign(&result, &args[2]);
}

template <SetResult Give>
void F_ArraySet2D(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!CheckSet(args, 4, "array_set_2d")) return;
    const int64_t packed = PackIndex(VVGetInt32(args, 1), VVGetInt32(args, 2));
    if (Give == SetResult::kOldValue) ReadElementOrZero(result, argv[0].pRefArray, packed);
    WriteElement(&argv[0], &args[3], packed);
    if (Give == SetResult::kNewValue) RValue_Assign(&result, &args[3]);
}

// array_equals(a, b): the same rows, lengths and elements, reals within the
// math tolerance, nested arrays only when they are the same array.
void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!CheckCountAndArrays(args, "array_equals", 2, 0, 1)) return;
    const RefArray* a = args[0].pRefArray;
    const RefArray* b = args[1].pRefArray;
    const int32_t rows = a != nullptr ? a->rowCount : 0;
    bool equal = rows == (b != nullptr ? b->rowCount : 0);
    for (int32_t r = 0; equal && r < rows; ++r) {
        const int32_t length = a->rows[r].length;
        equal = length == b->rows[r].length;
        for (int32_t c = 0; equal && c < length; ++c)
            equal = RValue_Compare(&b->rows[r].elements[c], &a->rows[r].elements[c], g_MathEpsilon) == 0;
    }
    RValue_SetBool(&result, equal);
}

// array_create(n [, v]): n elements, each a copy of v or real 0. Beyond 32000
// elements the packed indexes run on into the next rows, so every index below
// n names an element, with one argument as with two.
void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int64_t count = VVGetInt64(args, 0);
    if (!Size_Allowed("array_create", count, INT64_MIN, kArrayMaxElements, "elements")) return;
    RValue_Release(&result);
    result.pRefArray = Array_Create(&result);
    result.kind = VALUE_ARRAY;
    RValue zero;
    RValue_SetReal(&zero, 0.0);
    const RValue* fill = args.Count() >= 2 ? &args[1] : &zero;
    // From the end, so that each row grows once. A count below one (down to
    // the least integer, where one less is past the range) makes none.
    if (count < 1) return;
    for (int64_t packed = count - 1; packed >= 0; --packed)
        Array_SetElement(&result, fill, int32_t(packed));
}

// array_copy(dest, di, src, si, length): written from the last element to the
// first, as documented. The source's elements are taken before anything is
// written: done in place, a copy within one array whose ranges overlap would
// read elements it had already overwritten ([a, b, c, d, e] copied from index
// 2 to 0 with length 3 would end [e, d, e, d, e]); taken first, every element
// is read as it was ([c, d, e, d, e]). Missing source elements leave the
// destination's as they are.
void F_ArrayCopy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!CheckCountAndArrays(args, "array_copy", 5, 0, 2)) return;
    const int64_t destIndex = VVGetInt32(args, 1);
    const int64_t sourceIndex = VVGetInt32(args, 3);
    // Past any array's end a length copies to the end: held there, the sums
    // with the indexes below stay in range.
    const int64_t length = std::min(VVGetInt64(args, 4), int64_t(1) << 40);
    const RefArray* source = args[2].pRefArray;

    std::vector<std::pair<int64_t, RValue>> taken;  // offset from si, a counted copy
    for (int32_t r = 0; source != nullptr && length > 0 && r < source->rowCount; ++r) {
        const int64_t rowStart = PackIndex(r, 0);
        const int64_t first = std::max<int64_t>(sourceIndex - rowStart, 0);
        const int64_t end = std::min<int64_t>(source->rows[r].length, sourceIndex + length - rowStart);
        for (int64_t c = first; c < end; ++c) {
            RValue copy;
            RValue_CopyConstruct(&copy, &source->rows[r].elements[c]);
            taken.emplace_back(rowStart + c - sourceIndex, copy);
        }
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        WriteElement(&argv[0], &it->second, destIndex + it->first);
    for (auto& [offset, copy] : taken) RValue_Release(&copy);
}

} // namespace

// Binds the routines above to their names in the "Math.." table.
void Function_Array_Register()
{
    Function_Bind("is_bool", F_IsKind<VALUE_BOOL>);
    Function_Bind("is_real", F_IsKind<VALUE_REAL>);
    Function_Bind("is_string", F_IsKind<VALUE_STRING>);
    Function_Bind("is_array", F_IsKind<VALUE_ARRAY>);
    Function_Bind("is_undefined", F_IsKind<VALUE_UNDEFINED>);
    Function_Bind("is_int32", F_IsKind<VALUE_INT32>);
    Function_Bind("is_int64", F_IsKind<VALUE_INT64>);
    Function_Bind("is_ptr", F_IsKind<VALUE_PTR>);
    Function_Bind("is_vec3", F_IsKind<VALUE_VEC3>);
    Function_Bind("is_vec4", F_IsKind<VALUE_VEC4>);
    Function_Bind("is_matrix", F_IsKind<VALUE_VEC44>);
    Function_Bind("typeof", F_TypeOf);
    Function_Bind("array_length_1d", F_ArrayLength1D);
    Function_Bind("array_length_2d", F_ArrayLength2D);
    Function_Bind("array_height_2d", F_ArrayHeight2D);
    Function_Bind("array_get", F_ArrayGet);
    Function_Bind("array_set", F_ArraySet<SetResult::kNone>);
    Function_Bind("array_set_pre", F_ArraySet<SetResult::kNewValue>);
    Function_Bind("array_set_post", F_ArraySet<SetResult::kOldValue>);
    Function_Bind("array_get_2D", F_ArrayGet2D);
    Function_Bind("array_set_2D", F_ArraySet2D<SetResult::kNone>);
    Function_Bind("array_set_2D_pre", F_ArraySet2D<SetResult::kNewValue>);
    Function_Bind("array_set_2D_post", F_ArraySet2D<SetResult::kOldValue>);
    Function_Bind("array_equals", F_ArrayEquals);
    Function_Bind("array_create", F_ArrayCreate);
    Function_Bind("array_copy", F_ArrayCopy);
    Function_Bind("real", F_Real);
    Function_Bind("bool", F_Bool);
    Function_Bind("int64", F_Int64);
    Function_Bind("ptr", F_Ptr);
}
