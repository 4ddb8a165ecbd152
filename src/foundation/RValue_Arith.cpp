// Arithmetic of compiled code on values of any kind. Integer kinds wrap
// around like the machine's two's-complement arithmetic, computed unsigned.
#include <cstring>
#include <limits>

#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"

namespace {

// Implements the arithmetic operators, with the left operand's kind choosing the rule. The
// in-place operators hold the rules; most forms with a separate result run one of them on a copy
// of the left operand and then move that copy into the result. Plain numbers become real operands
// on the way, while AddInt and AddFloat use the separate rules of AddNumber. A result is
// overwritten without being released, so it must not hold a reference of its own beforehand.
int32_t WrapAdd32(int32_t a, int32_t b)
{
    // Signed overflow would be undefined in C++; this way 2147483647 + 1 gives -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t WrapSub32(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t WrapMul32(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
int64_t WrapAdd64(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t WrapSub64(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
int64_t WrapMul64(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}

// Quotients truncated toward zero; the smallest integer divided by -1 is
// itself, as the wrapped negation. A zero divisor is the caller's to reject.
int32_t Quotient32(int32_t a, int32_t b)
{
    // The plain division would overflow for the smallest integer. For other values 0 - a is the
    // ordinary quotient: 7 / -1 gives -7.
    return b == -1 ? WrapSub32(0, a) : a / b;
}
int64_t Quotient64(int64_t a, int64_t b)
{
    return b == -1 ? WrapSub64(0, a) : a / b;
}

// The right operand converted by the compiled-code conversions. Those take an
// array's element 0 for writing, which may give the array value a record of
// its own: an operand is read-only in every other case.
double RightAsReal(const RValue* right)
{
    // A shortcut for the common kind; the conversion handles the rest, reading strings as numbers
    // and reporting kinds it has no rule for.
    if (RValue_Kind(right) == VALUE_REAL) return right->val;
    return RValue_ToReal(const_cast<RValue*>(right));
}
int32_t RightAsInt32(const RValue* right)
{
    return RValue_ToInt32(const_cast<RValue*>(right));
}
int64_t RightAsInt64(const RValue* right)
{
    return RValue_ToInt64(const_cast<RValue*>(right));
}

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// Callers return through this before storing anything, so the left operand is unchanged if the
// report comes back.
void DivideByZero()
{
    Error_Fatal("Divide by zero");
}

// Both operands must already be known to be strings, since the payloads are read without a check
// of the kind.
void ConcatenateInto(RValue* left, const RValue* right)
{
    const RefString* a = left->pRefString;
    const RefString* b = right->pRefString;
    // A missing record or text counts as empty, and the zero length keeps memcpy away from the
    // null pointer.
    size_t lengthA = a != nullptr && a->text != nullptr ? size_t(a->length) : 0;
    size_t lengthB = b != nullptr && b->text != nullptr ? size_t(b->length) : 0;
    size_t total = lengthA + lengthB;

    char small[256];
    // A total of 255 still fits the local buffer with its terminating zero; 256 takes a block of
    // 257 bytes.
    char* text = total < sizeof(small) ? small : static_cast<char*>(MEMORY_ALLOC(total + 1));
    if (lengthA != 0) std::memcpy(text, a->text, lengthA);
    if (lengthB != 0) std::memcpy(text + lengthA, b->text, lengthB);
    text[total] = '\0';
    // Both texts are in the buffer by now, so releasing the old record of left cannot pull them
    // away, even when left and right are the same value.
    RValue_SetString(left, text);
    if (text != small) MemoryManager_Free(text);
}

// Moves a finished local copy into the result; an array the copy claimed
// ownership of is claimed by the result instead.
void MoveInto(RValue* result, RValue* copy)
{
    *result = *copy;
    // The reference moves with the bits, so no count changes. Only the owner address needs
    // correcting, as the copy is a local that is about to vanish.
    if (RValue_Kind(result) == VALUE_ARRAY && result->pRefArray != nullptr &&
        result->pRefArray->owner == copy)
        result->pRefArray->owner = result;
}

// The forms that write a fresh result work on a copy of the left and store
// it last, so that a result that is also the right operand is read first.
using CompoundOperation = void (*)(RValue* left, const RValue* right);
void ApplyToCopy(RValue* result, const RValue* left, const RValue* right,
                 CompoundOperation operation)
{
    RValue copy;
    // The copy takes its own reference, so the operation may replace the copy's content without
    // touching the left operand.
    RValue_CopyConstruct(&copy, left);
    operation(&copy, right);
    MoveInto(result, &copy);
}

// The forms with a plain number: it becomes a real operand.
void NumberOnRight(RValue* result, const RValue* left, double x, CompoundOperation operation)
{
    RValue number = Real(x);
    ApplyToCopy(result, left, &number, operation);
}
void NumberOnLeft(RValue* result, double x, const RValue* right, CompoundOperation operation)
{
    // A real on the left selects the real rule whatever the right kind is, so the result is real
    // too.
    RValue number = Real(x);
    ApplyToCopy(result, &number, right, operation);
}

void SubAssign(RValue* left, const RValue* right)
{
    switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The kind stays as it was: a bool holding 1 minus 3 is still a bool, now holding -2.
        left->val -= RightAsReal(right);
        break;
    case VALUE_INT32:
        // The right operand is truncated before the subtraction: int32 5 minus 2.9 gives 3, not 2.
        left->v32 = WrapSub32(left->v32, RightAsInt32(right));
        break;
    case VALUE_INT64:
        left->v64 = WrapSub64(left->v64, RightAsInt64(right));
        break;
    default:
        RValue_InvalidOperandError("-=", left, right);
        break;
    }
}

// AddInt and AddFloat: the number as a double, and truncated for the integer kinds.
void AddNumber(RValue* result, const RValue* left, double asReal, int32_t as32, int64_t as64)
{
    RValue copy;
    RValue_CopyConstruct(&copy, left);
    // The caller supplies the number in all three forms, so the kind of the left operand is kept:
    // int32 5 plus 2.9 gives int32 7.
    switch (RValue_Kind(&copy)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        copy.val += asReal;
        break;
    case VALUE_INT32:
        copy.v32 = WrapAdd32(copy.v32, as32);
        break;
    case VALUE_INT64:
        copy.v64 = WrapAdd64(copy.v64, as64);
        break;
    case VALUE_STRING:
        Error_Fatal("unable to add a number to string");
        break;
    // Other kinds reach the result as plain copies, without the report RValue_AddAssign makes:
    // undefined plus 1 stays undefined.
    default:
        break;
    }
    MoveInto(result, &copy);
}

} // namespace

void RValue_AddAssign(RValue* left, const RValue* right)
{
    switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        left->val += RightAsReal(right);
        break;
    case VALUE_STRING:
        // Strings join only with strings; a number on the right is not turned into text. With a
        // number on the left, a string on the right is read as a number instead.
        if (RValue_Kind(right) == VALUE_STRING)
            ConcatenateInto(left, right);
        else
            RValue_InvalidOperandError("+=", left, right);
        break;
    case VALUE_INT32:
        // The sum stays int32, so an int64 on the right contributes only its low 32 bits.
        left->v32 = WrapAdd32(left->v32, RightAsInt32(right));
        break;
    case VALUE_INT64:
        left->v64 = WrapAdd64(left->v64, RightAsInt64(right));
        break;
    default:
        RValue_InvalidOperandError("+=", left, right);
        break;
    }
}

void RValue_MulAssign(RValue* left, const RValue* right)
{
    switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        left->val *= RightAsReal(right);
        break;
    case VALUE_INT32:
        // Here both kinds decide, unlike in addition. 65536 * 65536 wraps to 0 as two int32
        // values, but gives 4294967296 when the right is int64. Any other right kind makes the
        // left real, so 5 * 0.5 is 2.5.
        if (RValue_Kind(right) == VALUE_INT32)
            left->v32 = WrapMul32(left->v32, right->v32);
        else if (RValue_Kind(right) == VALUE_INT64)
            RValue_SetInt64(left, WrapMul64(left->v32, right->v64));
        else
            RValue_SetReal(left, double(left->v32) * RightAsReal(right));
        break;
    // Two integers stay int64 and wrap; otherwise the left goes through a double, which rounds
    // magnitudes beyond 2^53.
    case VALUE_INT64:
        if (RValue_Kind(right) == VALUE_INT64)
            left->v64 = WrapMul64(left->v64, right->v64);
        else if (RValue_Kind(right) == VALUE_INT32)
            left->v64 = WrapMul64(left->v64, right->v32);
        else
            RValue_SetReal(left, double(left->v64) * RightAsReal(right));
        break;
    default:
        RValue_InvalidOperandError("*=", left, right);
        break;
    }
}

// An integer divisor of 0 is reported and leaves the left as it was.
void RValue_DivAssign(RValue* left, const RValue* right)
{
    switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // Not checked for zero: by IEEE rules 1 / 0 gives infinity and 0 / 0 gives NaN.
        left->val /= RightAsReal(right);
        break;
    case VALUE_INT32:
        if (RValue_Kind(right) == VALUE_INT32) {
            if (right->v32 == 0) return DivideByZero();
            // Truncates and stays int32: 7 / 2 gives 3 and -7 / 2 gives -3.
            left->v32 = Quotient32(left->v32, right->v32);
        } else if (RValue_Kind(right) == VALUE_INT64) {
            if (right->v64 == 0) return DivideByZero();
            // The left is widened first, so -2147483648 / -1 gives 2147483648 here instead of
            // wrapping.
            RValue_SetInt64(left, Quotient64(left->v32, right->v64));
        } else {
            // A divisor that is not an integer makes the quotient real: int32 7 / 2.0 gives 3.5,
            // and a zero gives infinity or NaN without a report.
            RValue_SetReal(left, double(left->v32) / RightAsReal(right));
        }
        break;
    case VALUE_INT64:
        if (RValue_Kind(right) == VALUE_INT64 || RValue_Kind(right) == VALUE_INT32) {
            // An int32 divisor is widened, so one zero test and one quotient serve both integer
            // kinds.
            int64_t divisor = RValue_Kind(right) == VALUE_INT64 ? right->v64 : right->v32;
            if (divisor == 0) return DivideByZero();
            left->v64 = Quotient64(left->v64, divisor);
        } else {
            RValue_SetReal(left, double(left->v64) / RightAsReal(right));
        }
        break;
    default:
        RValue_InvalidOperandError("/=", left, right);
        break;
    }
}

void RValue_Add(RValue* result, const RValue* left, const RValue* right)
{
    ApplyToCopy(result, left, right, RValue_AddAssign);
}

void RValue_Sub(RValue* result, const RValue* left, const RValue* right)
{
    ApplyToCopy(result, left, right, SubAssign);
}

void RValue_Mul(RValue* result, const RValue* left, const RValue* right)
{
    ApplyToCopy(result, left, right, RValue_MulAssign);
}

void RValue_Div(RValue* result, const RValue* left, const RValue* right)
{
    // If an integer division by zero is reported and control returns, the result is the unchanged
    // copy of the left.
    ApplyToCopy(result, left, right, RValue_DivAssign);
}

void RValue_AddInt(RValue* result, const RValue* left, int32_t n)
{
    AddNumber(result, left, double(n), n, n);
}

void RValue_AddFloat(RValue* result, const RValue* left, float x)
{
    RValue number = Real(x);
    // The integer forms come from the usual conversions: truncated toward zero, held to the ends
    // of the range, and 0 for NaN.
    AddNumber(result, left, double(x), RValue_ToInt32(&number), RValue_ToInt64(&number));
}

void RValue_SubInt(RValue* result, const RValue* left, int32_t n)
{
    // A double holds every int32 exactly, so an int32 left gets n back unchanged and the result
    // stays int32.
    NumberOnRight(result, left, n, SubAssign);
}

void RValue_DivDouble(RValue* result, const RValue* left, double x)
{
    // The divisor is real even when it is whole, so integer left operands give real quotients and
    // never reach DivideByZero.
    NumberOnRight(result, left, x, RValue_DivAssign);
}

void RValue_MulInt(RValue* result, const RValue* left, int32_t n)
{
    // The factor arrives as a real, so int32 6 times 2 gives real 12, with no wrapping.
    NumberOnRight(result, left, n, RValue_MulAssign);
}

void RValue_MulDouble(RValue* result, const RValue* left, double x)
{
    NumberOnRight(result, left, x, RValue_MulAssign);
}

void RValue_IntAdd(RValue* result, int32_t n, const RValue* right)
{
    // Not the mirror of RValue_AddInt: 1 plus int32 2 gives real 3, where RValue_AddInt would keep
    // int32.
    NumberOnLeft(result, n, right, RValue_AddAssign);
}

void RValue_FloatAdd(RValue* result, float x, const RValue* right)
{
    NumberOnLeft(result, x, right, RValue_AddAssign);
}

void RValue_DoubleAdd(RValue* result, double x, const RValue* right)
{
    NumberOnLeft(result, x, right, RValue_AddAssign);
}

void RValue_IntSub(RValue* result, int32_t n, const RValue* right)
{
    // Operand order is kept: 10 minus int32 3 gives real 7.
    NumberOnLeft(result, n, right, SubAssign);
}

void RValue_DoubleSub(RValue* result, double x, const RValue* right)
{
    NumberOnLeft(result, x, right, SubAssign);
}

void RValue_IntMul(RValue* result, int32_t n, const RValue* right)
{
    NumberOnLeft(result, n, right, RValue_MulAssign);
}

void RValue_DoubleMul(RValue* result, double x, const RValue* right)
{
    NumberOnLeft(result, x, right, RValue_MulAssign);
}

void RValue_DoubleDiv(RValue* result, double x, const RValue* right)
{
    // With the real rule on the left, 1.0 over int32 0 is infinity rather than a reported error.
    NumberOnLeft(result, x, right, RValue_DivAssign);
}

void RValue_InvalidOperandError(const char* op, const RValue* left, const RValue* right)
{
    // Both texts are new blocks owned here, so they are freed after the message has used them.
    char* leftText = RValue_ToText(left);
    char* rightText = RValue_ToText(right);
    Error_Fatal("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, leftText,
                int(RValue_Kind(left)), rightText, int(RValue_Kind(right)));
    MemoryManager_Free(leftText);
    MemoryManager_Free(rightText);
}
