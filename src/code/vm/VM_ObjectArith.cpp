// The script-object forms of the arithmetic, logic and conversion
// instructions. The operands are read into values and converted as
// ECMAScript does; the result is always a new entry, and a value that cannot
// be converted throws a script error, which a try block of the script takes.
//
// The operands' bytes stay on the stack until the result is written over
// them: a conversion can run script code (valueOf, toString), and the
// collector finds the run's values by the stack's shape before the
// instruction. When the instruction throws, a placeholder of the result's
// type stands in its place, since the stack is unwound by its shape after it.
#include <cmath>
#include <cstdint>
#include <string>

#include "code/vm/VM_Handlers.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/RefString.h"

namespace {

// The values a handler reads and makes; all are released when it is done.
struct Held {
    RValue values[4];
    Held()
    {
        for (RValue& v : values) RValue_SetUndefined(&v);
    }
    ~Held()
    {
        for (RValue& v : values) RValue_Release(&v);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// An entry as a value that the handler owns: numbers as reals (a long too),
// a bool entry as a bool, variables and strings moved; the undefined type
// reads undefined and the other types without an entry read nothing (unset).
void ReadEntry(int type, uint8_t* at, RValue* value)
{
    if (type == VM_TYPE_LONG) {
        RValue_SetReal(value, double(VM_Read<int64_t>(at)));
        return;
    }
    if (!VM_EntryToValue(type, at, value) && type != VM_TYPE_UNDEFINED) value->kind = VALUE_UNSET;
}

bool IsUnset(const RValue* value)
{
    return RValue_Kind(value) == VALUE_UNSET;
}

enum class Convert { Number, Int32, Uint32 };

// The number of the value; false when the conversion threw (the TypeError
// `failed` for a value without one, or whatever its own code threw). A kind
// that has no number at all reads NaN.
bool NumberOf(Convert how, const RValue* value, double& out, const char* failed)
{
    RValue number;
    RValue_SetReal(&number, kJSNaN);
    const int code = how == Convert::Number  ? JS_ToNumber(&number, value)
                     : how == Convert::Int32 ? JS_ToInt32(&number, value)
                                             : JS_ToUint32(&number, value);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError(failed);
    out = RValue_Kind(&number) == VALUE_REAL ? number.val : kJSNaN;
    RValue_Release(&number);
    return code == JS_RESULT_DONE;
}

uint8_t* PushReal(uint8_t* end, double d)
{
    uint8_t* out = end - VM_EntrySize(VM_TYPE_VARIABLE);
    RValue_SetReal(VM_Var(out), d);
    return out;
}
uint8_t* PushBool(uint8_t* end, bool b)
{
    uint8_t* out = end - VM_EntrySize(VM_TYPE_BOOL);
    VM_Write<int32_t>(out, b ? 1 : 0);
    return out;
}

// The instruction threw: the placeholder of its result, and the exception on
// its way to a handler.
uint8_t* Thrown(uint8_t* end, bool boolResult, VMFrame* frame)
{
    uint8_t* out = boolResult ? PushBool(end, false) : end - VM_EntrySize(VM_TYPE_VARIABLE);
    if (!boolResult) RValue_SetUndefined(VM_Var(out));
    VM_CurrentFrame = frame;
    VM_ThrowUncaught(frame);
    return out;
}

// The texts and conversions of a two-operand form (A the left operand).
struct BinaryForm {
    const char* unsetA;
    const char* unsetB;
    const char* failedA;
    const char* failedB;
    Convert convertA;
    Convert convertB;
};

constexpr Convert kNumber = Convert::Number;
constexpr Convert kInt32 = Convert::Int32;
constexpr Convert kUint32 = Convert::Uint32;

const BinaryForm kAddNumbers = {"could not find variable before '+'", "could not find variable after '+'",
                                "Could not convert left-hand-side of add operator to a number # 2",
                                "Could not convert right-hand-side of add operator to a number # 2", kNumber, kNumber};
const BinaryForm kSub = {"could not find variable before '-'", "could not find variable after '-'",
                         "Could not convert left-hand-side of subtraction operator to a number",
                         "Could not convert right-hand-side of subtraction operator to a number", kNumber, kNumber};
const BinaryForm kMul = {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                         "Could not convert left-hand-side of '*' operator to a number",
                         "Could not convert right-hand-side of '*' operator to a number", kNumber, kNumber};
const BinaryForm kDiv = {"could not find lhs variable on div", "could not find lhs variable on div",
                         "Could not convert left-hand-side of '*' operator to a number",
                         "Could not convert right-hand-side of '*' operator to a number", kNumber, kNumber};
const BinaryForm kMod = {"could not find lhs variable on mod", "could not find lhs variable on mod",
                         "Could not convert left-hand-side of '%' operator to a number",
                         "Could not convert right-hand-side of '%' operator to a number", kNumber, kNumber};
const BinaryForm kAnd = {"could not find variable before '&'", "could not find variable after '&'",
                         "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number",
                         kInt32, kInt32};
const BinaryForm kOr = {"could not find variable before '|'", "could not find variable after '|'",
                        "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number",
                        kInt32, kInt32};
const BinaryForm kXor = {"could not find variable before '^'", "could not find variable after '^'",
                         "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number",
                         kInt32, kInt32};
const BinaryForm kShl = {"could not find variable before '<<'", "could not find variable after '<<'",
                         "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number",
                         kInt32, kInt32};
const BinaryForm kShrLogical = {"could not find variable before '>>'", "could not find variable after '>>'",
                                "DoOr - could not convert lhs expr to a number #1",
                                "DoOr - could not convert rhs expr to a number #1", kUint32, kUint32};
const BinaryForm kShr = {"could not find variable before '>>'", "could not find variable after '>>'",
                         "DoOr - could not convert lhs expr to a number #2",
                         "DoOr - could not convert rhs expr to a number #2", kInt32, kUint32};

// The ECMAScript remainder: NaN where it has none, the dividend itself
// where the division takes nothing from it.
double Remainder(double x, double y)
{
    if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0.0) return kJSNaN;
    if (std::isinf(y) || x == 0.0) return x;
    return std::fmod(x, y);
}

// The operation on the converted numbers; the integer conversions give
// whole numbers of 32 bits, signed or not as the form asked.
double Compute(int op, uint32_t word, double x, double y)
{
    const auto whole = [](double d) { return int64_t(d); };
    const auto count = [&] { return unsigned(whole(y)) & 31u; };
    switch (op) {
    case VM_OP_ADD: return x + y;
    case VM_OP_SUB: return x - y;
    case VM_OP_MUL: return x * y;
    case VM_OP_DIV: return x / y;
    case VM_OP_MOD: return Remainder(x, y);
    case VM_OP_AND: return double(int32_t(whole(x)) & int32_t(whole(y)));
    case VM_OP_OR: return double(int32_t(whole(x)) | int32_t(whole(y)));
    case VM_OP_XOR: return double(int32_t(whole(x)) ^ int32_t(whole(y)));
    case VM_OP_SHL: return double(int32_t(uint32_t(whole(x)) << count()));
    default:
        if ((word & 0x8000) != 0) return double(uint32_t(whole(x)) >> count());
        return double(int32_t(whole(x)) >> count());
    }
}

const BinaryForm& FormOf(int op, uint32_t word)
{
    switch (op) {
    case VM_OP_ADD: return kAddNumbers;
    case VM_OP_SUB: return kSub;
    case VM_OP_MUL: return kMul;
    case VM_OP_DIV: return kDiv;
    case VM_OP_MOD: return kMod;
    case VM_OP_AND: return kAnd;
    case VM_OP_OR: return kOr;
    case VM_OP_XOR: return kXor;
    case VM_OP_SHL: return kShl;
    default: return (word & 0x8000) != 0 ? kShrLogical : kShr;
    }
}

// The addition of the language: a text when either primitive is one, else
// the sum. False when it threw.
bool Add(const RValue* a, const RValue* b, Held& held, RValue* result)
{
    RValue* primitiveA = &held.values[2];
    RValue* primitiveB = &held.values[3];
    // Neither operand asks for a text or a number first.
    int code = F_JS_ToPrimitive(primitiveA, a, VALUE_UNDEFINED);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Could not convert left-hand-side of add operator to a primitive");
    if (code != JS_RESULT_DONE) return false;
    code = F_JS_ToPrimitive(primitiveB, b, VALUE_UNDEFINED);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Could not convert right-hand-side of add operator to a primitive");
    if (code != JS_RESULT_DONE) return false;
    if (RValue_Kind(primitiveA) == VALUE_STRING || RValue_Kind(primitiveB) == VALUE_STRING) {
        RValue text;
        RValue_SetUndefined(&text);
        JS_ToString(&text, primitiveA);
        std::string joined = RValue_GetStringPtr(&text) != nullptr ? RValue_GetStringPtr(&text) : "";
        JS_ToString(&text, primitiveB);
        if (RValue_GetStringPtr(&text) != nullptr) joined += RValue_GetStringPtr(&text);
        RValue_Release(&text);
        result->pRefString = RefString_CreateN(joined.data(), int32_t(joined.size()));
        result->flags = 0;
        result->kind = VALUE_STRING;
        return true;
    }
    double x = 0.0, y = 0.0;
    if (!NumberOf(kNumber, primitiveA, x, "Could not convert left-hand-side of add operator to a number") ||
        !NumberOf(kNumber, primitiveB, y, "Could not convert right-hand-side of add operator to a number"))
        return false;
    RValue_SetReal(result, x + y);
    return true;
}

} // namespace

uint8_t* VM_ObjectBinary(int op, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int typeB = VM_Type1(word), typeA = VM_Type2(word);
    uint8_t* atB = sp;
    uint8_t* atA = sp + VM_EntrySize(typeB);
    uint8_t* end = atA + VM_EntrySize(typeA);
    Held held;
    RValue* a = &held.values[0];
    RValue* b = &held.values[1];
    ReadEntry(typeB, atB, b);
    ReadEntry(typeA, atA, a);

    const bool language = op == VM_OP_ADD && ((word >> 8) & 15) != 2;
    const BinaryForm& form = FormOf(op, word);
    if (IsUnset(a) || IsUnset(b)) {
        const bool left = IsUnset(a);
        if (language)
            JS_ThrowReferenceError(left ? "could not find variable before '+' operator"
                                        : "could not find variable after '+' operator");
        else
            JS_ThrowReferenceError(left ? form.unsetA : form.unsetB);
        return Thrown(end, false, frame);
    }
    if (language) {
        RValue sum;
        RValue_SetUndefined(&sum);
        if (!Add(a, b, held, &sum)) return Thrown(end, false, frame);
        VM_CurrentFrame = frame;
        uint8_t* out = end - VM_EntrySize(VM_TYPE_VARIABLE);
        *VM_Var(out) = sum;
        return out;
    }
    double x = 0.0, y = 0.0;
    if (!NumberOf(form.convertA, a, x, form.failedA) || !NumberOf(form.convertB, b, y, form.failedB))
        return Thrown(end, false, frame);
    VM_CurrentFrame = frame;
    return PushReal(end, Compute(op, word, x, y));
}

uint8_t* VM_ObjectUnary(int op, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int form = int((word >> 8) & 15);
    const int type = VM_Type1(word);
    uint8_t* end = sp + VM_EntrySize(type);
    Held held;
    RValue* value = &held.values[0];
    ReadEntry(type, sp, value);

    // Conversions: bit 8 to bool, bit 9 to number.
    const bool toBool = op == VM_OP_CONV ? (word & 0x100) != 0 : op == VM_OP_NOT && form == 1;
    const char* unset = op == VM_OP_CONV ? "could not find lhs variable on conv"
                        : op == VM_OP_NOT ? (form == 1 ? "could not find lhs variable in logical not"
                                                       : "could not find lhs variable in binary not")
                        : form == 2 ? "could not find lhs variable in unary - #2"
                                    : "could not find lhs variable in unary-";
    if (IsUnset(value)) {
        JS_ThrowReferenceError(unset);
        return Thrown(end, toBool, frame);
    }
    if (toBool) {
        const bool truth = JS_ToBoolean(value);
        VM_CurrentFrame = frame;
        return PushBool(end, op == VM_OP_NOT ? !truth : truth);
    }
    double x = 0.0;
    const bool converted = op == VM_OP_NOT ? NumberOf(kInt32, value, x, "Unary ~ could not convert expr to a number")
                           : op == VM_OP_CONV ? NumberOf(kNumber, value, x, "DoConv - could not convert expr to a number")
                                              : NumberOf(kNumber, value, x, "Unary - could not convert expr to a number");
    if (!converted) return Thrown(end, false, frame);
    VM_CurrentFrame = frame;
    if (op == VM_OP_NOT) return PushReal(end, double(~int32_t(int64_t(x))));
    if (op == VM_OP_NEG && form != 2) return PushReal(end, std::isnan(x) ? kJSNaN : -x);
    return PushReal(end, x);
}
