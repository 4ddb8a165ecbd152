// The comparison of compiled code: -1, 0 or 1 by the pair of kinds, numbers
// equal within a tolerance.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/RValue.h"
#include "foundation/RefString.h"

namespace {

template <typename T> int Order(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A NaN difference is never within the tolerance and is not below zero: 1.
template <typename T> int WithTolerance(T difference, double tolerance)
{
    if (tolerance >= std::fabs(double(difference))) return 0;
    return difference < 0 ? -1 : 1;
}

bool IsRealOrBool(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_BOOL;
}

// The conversions take a value they may write (arrays); these are numbers,
// so a bitwise copy is converted.
int32_t Truncate32(const RValue* v)
{
    RValue copy = *v;
    return RValue_ToInt32(&copy);
}
int64_t As64(const RValue* v)
{
    RValue copy = *v;
    return RValue_ToInt64(&copy);
}

int CompareStrings(const RValue* a, const RValue* b)
{
    if (a->pRefString == nullptr || b->pRefString == nullptr) return 1;
    const char* textA = a->pRefString->text;
    const char* textB = b->pRefString->text;
    if (textA == nullptr || textB == nullptr) {
        const char* other = textA != nullptr ? textA : textB;
        return other == nullptr || other[0] == '\0' ? 0 : 1;
    }
    // By the recorded lengths: a text may hold zero bytes of its own.
    const size_t lengthA = size_t(a->pRefString->length);
    const size_t lengthB = size_t(b->pRefString->length);
    const int order = std::memcmp(textA, textB, lengthA < lengthB ? lengthA : lengthB);
    return order != 0 ? Order(order, 0) : Order(lengthA, lengthB);
}

// The mixed and rarer pairs; the caller has taken real with real.
int CompareOther(const RValue* a, const RValue* b, uint32_t kindA, uint32_t kindB, double tolerance)
{
    bool intA = kindA == VALUE_INT32 || kindA == VALUE_INT64;
    bool intB = kindB == VALUE_INT32 || kindB == VALUE_INT64;

    if ((kindA == VALUE_REAL && kindB == VALUE_INT32) ||
        (kindA == VALUE_INT32 && kindB == VALUE_REAL)) {
        float fa = kindA == VALUE_REAL ? float(a->val) : float(a->v32);
        float fb = kindB == VALUE_REAL ? float(b->val) : float(b->v32);
        return WithTolerance(float(fa - fb), tolerance);
    }
    if ((kindA == VALUE_BOOL && kindB == VALUE_INT32) ||
        (kindA == VALUE_INT32 && kindB == VALUE_BOOL))
        return Order(Truncate32(a), Truncate32(b));
    if (kindA == VALUE_INT32 && kindB == VALUE_INT32) return Order(a->v32, b->v32);
    if ((intA && intB) || (intA && IsRealOrBool(kindB)) || (IsRealOrBool(kindA) && intB))
        return Order(As64(a), As64(b));

    if (kindA == kindB) {
        switch (kindA) {
        case VALUE_STRING:
            return CompareStrings(a, b);
        case VALUE_ARRAY:
            return a->pRefArray != nullptr && a->pRefArray == b->pRefArray ? 0 : 1;
        case VALUE_PTR:
            if (a->ptr == b->ptr) return 0;
            return uintptr_t(a->ptr) < uintptr_t(b->ptr) ? 1 : -1;
        case VALUE_UNDEFINED:
            return 0;
        default:
            break;
        }
    }
    return kindA == VALUE_REAL ? -1 : 1;
}

} // namespace

int RValue_Compare(const RValue* a, const RValue* b, double tolerance)
{
    uint32_t kindA = RValue_Kind(a);
    uint32_t kindB = RValue_Kind(b);
    if (IsRealOrBool(kindA) && IsRealOrBool(kindB))
        return WithTolerance(a->val - b->val, tolerance);
    return CompareOther(a, b, kindA, kindB, tolerance);
}
