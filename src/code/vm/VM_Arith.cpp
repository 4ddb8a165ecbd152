// Arithmetic, bitwise, shift, negation and conversion instructions. The
// typed forms compute on the stack entries in their own width; a variable
// entry takes part through the kind of the value it holds. The sub-kind bits
// of a word select the script-object forms instead (VM_ObjectArith.cpp).
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "code/vm/VM_Handlers.h"
#include "foundation/RefString.h"

namespace {

// Effective operand types of the typed forms.
enum Eff : int { E_D, E_I, E_L, E_B, E_S, E_F, E_NONE };

// The effective type says which field counts: d for E_D and E_F, i for E_I and E_B, l for E_L, s
// for E_S. The string is only borrowed from the stack entry, which keeps its reference until
// Binary releases it.
struct Operand {
    Eff type = E_NONE;
    double d = 0.0;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;
    bool variable = false;
};

// Truncation toward zero; what does not fit (NaN among it) gives the
// smallest integer, as the processor's conversion does.
int64_t Trunc64(double x)
{
    // Written as a negated range test because comparisons with NaN are false, which sends NaN to
    // INT64_MIN too. 2.9 gives 2, -2.9 gives -2 and 1e30 gives INT64_MIN; casting such a large
    // value directly would be undefined.
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(x);
}
int32_t Trunc32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return int32_t(x);
}

int64_t Operand64(const Operand& o)
{
    switch (o.type) {
    case E_D: return Trunc64(o.d);
    case E_I: return o.i;
    case E_L: return o.l;
    case E_B: return o.i;
    default: return 0;
    }
}
double OperandReal(const Operand& o)
{
    switch (o.type) {
    case E_D: return o.d;
    case E_I: return double(o.i);
    case E_L: return double(o.l);
    default: return 0.0;
    }
}

// The message texts of one handler. ReadOperand tests only the B member of each string pair to
// decide whether strings are refused, so the A and B members must be both null or both set.
// divideByZero may be null only where Compute never sets its zero flag.
struct BinaryTexts {
    const char* name;
    const char* tagB;
    const char* tagA;
    // Null: strings are accepted.
    const char* stringVariableB;
    const char* stringVariableA;
    const char* stringEntryB;
    const char* stringEntryA;
    const char* noRow;
    const char* divideByZero;
};

// Starts with a space because it is pasted onto a prefix: "DoSub ::" becomes "DoSub :: Execution
// Engine - Cannot operate on string type".
#define VM_CANNOT_STRING " Execution Engine - Cannot operate on string type"

const BinaryTexts kAdd = {"DoAdd", ":1:", ":2:", nullptr, nullptr, nullptr, nullptr,
                          "DoAdd :: Execution Error", nullptr};
const BinaryTexts kSub = {"DoSub", ":1:", ":2:", "DoSub ::" VM_CANNOT_STRING, "DoSub ::" VM_CANNOT_STRING,
                          "DoSub ::" VM_CANNOT_STRING, "DoSub ::" VM_CANNOT_STRING,
                          "DoSub:: Execution Error", nullptr};
const BinaryTexts kMul = {"DoMul", "", "", nullptr, nullptr, nullptr, nullptr,
                          "DoMul :: Execution Error", nullptr};
const BinaryTexts kDiv = {"DoDiv", ":1:", ":2:", "DoDiv :1:" VM_CANNOT_STRING, "DoDiv ::" VM_CANNOT_STRING,
                          "DoDiv ::" VM_CANNOT_STRING, "DoDiv ::" VM_CANNOT_STRING,
                          "DoDiv :: Execution Error", "DoDiv :: Divide by zero"};
const BinaryTexts kRem = {"DoRem", ":1:", ":2:", "DoRem :1:" VM_CANNOT_STRING, "DoRem ::" VM_CANNOT_STRING,
                          "DoRem ::" VM_CANNOT_STRING, "DoRem ::" VM_CANNOT_STRING,
                          "DoRem :: Execution Error", "DoRem :: Divide by zero"};
const BinaryTexts kMod = {"DoMod", ":1:", ":2:", "DoMod :1:" VM_CANNOT_STRING, "DoMod ::" VM_CANNOT_STRING,
                          "DoMod ::" VM_CANNOT_STRING, "DoMod ::" VM_CANNOT_STRING,
                          "DoMod :: Execution Error", "DoMod :: Divide by zero"};
const BinaryTexts kAnd = {"DoAnd", ":1:", ":2:", "DoAnd :1:" VM_CANNOT_STRING, "DoAnd :2:" VM_CANNOT_STRING,
                          "DoAnd ::" VM_CANNOT_STRING, "DoAnd ::" VM_CANNOT_STRING,
                          "DoAnd :: Execution Error", nullptr};
const BinaryTexts kOr = {"DoOr", ":1:", ":2:", "DoOr :1:" VM_CANNOT_STRING, "DoOr :2:" VM_CANNOT_STRING,
                         "DoOr ::" VM_CANNOT_STRING, "DoOr :2:" VM_CANNOT_STRING,
                         "DoOr :: Execution Error", nullptr};
const BinaryTexts kXor = {"DoXor", ":1:", ":2:", "DoXor :1:" VM_CANNOT_STRING, "DoXor :2:" VM_CANNOT_STRING,
                          "DoXor :1:" VM_CANNOT_STRING, "DoXor :2:" VM_CANNOT_STRING,
                          "DoXor :: Execution Error", nullptr};
const BinaryTexts kShl = {"DoShl", "::", ":2:", "DoShl ::" VM_CANNOT_STRING, "DoShl :2:" VM_CANNOT_STRING,
                          "DoShl ::" VM_CANNOT_STRING, "DoShl :2:" VM_CANNOT_STRING,
                          "DoShl :: Execution Error", nullptr};
const BinaryTexts kShr = {"DoShr", ":1:", ":2:", "DoShr :1:" VM_CANNOT_STRING, "DoShr :2:" VM_CANNOT_STRING,
                          "DoShr :1:" VM_CANNOT_STRING, "DoShr :2:" VM_CANNOT_STRING,
                          "DoShr :: Execution Error", nullptr};

// Reads one operand of a typed two-operand instruction; false after an error.
bool ReadOperand(const BinaryTexts& t, bool isB, int type, const uint8_t* at, Operand& o, VMFrame* frame)
{
    const char* tag = isB ? t.tagB : t.tagA;
    // Tells multiplication from the rest by its name. 'M' is also the fourth character of "DoMod",
    // so the null string text is what separates those two; "DoAdd" accepts strings as well but has
    // an 'A' there.
    const bool mul = t.stringVariableB == nullptr && t.name[3] == 'M';
    switch (type) {
    case VM_TYPE_DOUBLE: o.type = E_D; o.d = VM_Read<double>(at); return true;
    // A float entry keeps a type of its own that no row of Compute accepts, so the instruction
    // ends with the handler's noRow text.
    case VM_TYPE_FLOAT: o.type = E_F; o.d = VM_Read<float>(at); return true;
    case VM_TYPE_INT: o.type = E_I; o.i = VM_Read<int32_t>(at); return true;
    case VM_TYPE_LONG: o.type = E_L; o.l = VM_Read<int64_t>(at); return true;
    case VM_TYPE_BOOL: o.type = E_B; o.i = VM_Read<int32_t>(at); return true;
    case VM_TYPE_STRING:
        if (t.stringEntryB != nullptr) {
            VM_Error(frame, "%s", isB ? t.stringEntryB : t.stringEntryA);
            return false;
        }
        o.type = E_S;
        o.s = VM_Read<RefString*>(at);
        return true;
    case VM_TYPE_VARIABLE: {
        const RValue* v = reinterpret_cast<const RValue*>(at);
        o.variable = true;
        const char* ending = nullptr;
        switch (RValue_Kind(v)) {
        case VALUE_REAL:
        // A bool held in a variable joins in as a double, so true plus an int 1 takes the real row
        // and gives 2.0; only a typed bool entry becomes E_B.
        case VALUE_BOOL: o.type = E_D; o.d = v->val; return true;
        case VALUE_INT32: o.type = E_I; o.i = v->v32; return true;
        case VALUE_INT64: o.type = E_L; o.l = v->v64; return true;
        case VALUE_STRING:
            if (t.stringVariableB != nullptr) {
                VM_Error(frame, "%s", isB ? t.stringVariableB : t.stringVariableA);
                return false;
            }
            o.type = E_S;
            o.s = v->pRefString;
            return true;
        case VALUE_ARRAY: ending = mul && !isB ? "Variable is malformed" : "illegal array use"; break;
        case VALUE_PTR: ending = "illegal pointer use"; break;
        case VALUE_UNDEFINED: ending = "undefined value"; break;
        default: ending = mul ? "Variable is malformed" : "Malformed variable"; break;
        }
        if (mul)
            VM_Error(frame, "%s", ending);
        else
            VM_Error(frame, "%s %s %s", t.name, tag, ending);
        return false;
    }
    default:
        o.type = E_NONE;
        return true;
    }
}

// The computed result before it is written.
struct Result {
    Eff type = E_NONE;  // E_B: a bool entry; E_S: a string
    double d = 0.0;
    int32_t i = 0;
    int64_t l = 0;
    // A reference of its own, which Binary moves into the result entry without counting it again.
    RefString* s = nullptr;
    bool lowWordOnly = false;  // (long rem int): only the low word of a typed entry
};

const char* Text(RefString* s)
{
    return s != nullptr && s->text != nullptr ? s->text : "";
}
int32_t TextLength(RefString* s)
{
    return s != nullptr && s->text != nullptr ? s->length : 0;
}

bool IsNumber(Eff e)
{
    return e == E_D || e == E_I || e == E_L;
}
// Both in {d, i, l} and at least one a double.
bool RealPair(const Operand& a, const Operand& b)
{
    return IsNumber(a.type) && IsNumber(b.type) && (a.type == E_D || b.type == E_D) &&
           !(a.type == E_L && b.type == E_I) && !(a.type == E_I && b.type == E_L);
}
// With RealPair and the int-int test this splits the nine pairs of double, int and long without
// overlap, so the order in which Compute tries them does not matter.
bool LongPair(const Operand& a, const Operand& b)
{
    return (a.type == E_L && (b.type == E_I || b.type == E_L)) || (a.type == E_I && b.type == E_L);
}

Result Real(double d)
{
    Result r;
    r.type = E_D;
    r.d = d;
    return r;
}
Result Int(int32_t i)
{
    Result r;
    r.type = E_I;
    r.i = i;
    return r;
}
Result Long(int64_t l)
{
    Result r;
    r.type = E_L;
    r.l = l;
    return r;
}
Result Bool(bool b)
{
    Result r;
    r.type = E_B;
    r.i = b ? 1 : 0;
    return r;
}

// Goes through unsigned arithmetic because signed overflow is undefined in C++. 2147483647 + 1
// wraps to -2147483648 this way, and the 64-bit forms work alike.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int64_t WrapAdd64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t WrapSub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t WrapMul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
// Quotients and remainders that wrap where the division has no result.
int32_t Div32(int32_t a, int32_t b) { return b == -1 ? WrapSub(0, a) : a / b; }
// The smallest int divided by -1 has no 32-bit result and can trap in the processor, so -1 is
// answered without dividing: the quotient wraps back to the smallest int and the remainder is 0.
// Callers rule out a zero divisor first.
int32_t Mod32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
int64_t Div64(int64_t a, int64_t b) { return b == -1 ? WrapSub64(0, a) : a / b; }
int64_t Mod64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// A 64-bit shift by the low 8 bits of the count's low word.
int64_t Shl64(int64_t a, int64_t count)
{
    // Counts of 64 to 255 have to be caught, since C++ leaves such shifts undefined. Counts wrap
    // at 256: 64 shifts everything out, 256 shifts nothing, and -1 acts as 255.
    const unsigned n = unsigned(count) & 0xFF;
    return n >= 64 ? 0 : int64_t(uint64_t(a) << n);
}
int64_t Sar64(int64_t a, int64_t count)
{
    const unsigned n = unsigned(count) & 0xFF;
    return n >= 64 ? (a < 0 ? -1 : 0) : (a >> n);
}
uint64_t MaskHigh(int64_t value, uint32_t mask)
{
    // The low word always passes and the mask acts on the high word: with 0x7FFFFFFF, -1 becomes
    // 0x7FFFFFFFFFFFFFFF.
    return uint64_t(value) & ((uint64_t(mask) << 32) | 0xFFFFFFFFull);
}

// The operation of one handler on the effective pair (A, B); false for a
// pair it has no row for; `zero` set for a zero divisor.
bool Compute(int op, const Operand& a, const Operand& b, uint32_t word, Result& r, bool& zero)
{
    zero = false;
    // The three tests choose the row in the simpler operations: a double on either side gives a
    // real, two ints stay in 32 bits, and a long with an int or long is worked in 64.
    const bool real = RealPair(a, b);
    const bool ints = a.type == E_I && b.type == E_I;
    const bool longs = LongPair(a, b);
    switch (op) {
    case VM_OP_ADD:
        if (real) r = Real(OperandReal(a) + OperandReal(b));
        else if (ints) r = Int(WrapAdd(a.i, b.i));
        else if (longs) r = Long(WrapAdd64(Operand64(a), Operand64(b)));
        else if (a.type == E_S && b.type == E_S) {
            // The lengths are passed along so that a zero byte inside a string does not cut it
            // short. The joined text becomes a new string, and the operands stay as they are for
            // Binary to release.
            std::string joined(Text(a.s), size_t(TextLength(a.s)));
            joined.append(Text(b.s), size_t(TextLength(b.s)));
            r.type = E_S;
            r.s = RefString_CreateN(joined.data(), int32_t(joined.size()));
        } else return false;
        return true;
    case VM_OP_SUB:
        if (real) r = Real(OperandReal(a) - OperandReal(b));
        else if (ints) r = Int(WrapSub(a.i, b.i));
        else if (longs) r = Long(WrapSub64(Operand64(a), Operand64(b)));
        else return false;
        return true;
    case VM_OP_MUL:
        if (real) r = Real(OperandReal(a) * OperandReal(b));
        else if (ints) r = Int(WrapMul(a.i, b.i));
        else if (longs) r = Long(WrapMul64(Operand64(a), Operand64(b)));
        else if ((a.type == E_D || a.type == E_I) && b.type == E_S) {
            // The number must be operand A; a string times a number has no row. The count is
            // truncated, so 2.7 times "ab" gives "abab", and zero or less gives an empty string.
            const int32_t n = a.type == E_D ? Trunc32(a.d) : a.i;
            const int64_t length = TextLength(b.s);
            // A product past INT32_MAX cannot be a string length, so it fails through the noRow
            // text. length is 64-bit, which keeps the multiplication itself from overflowing.
            if (n > 0 && length * n > INT32_MAX) return false;
            std::string repeated;
            for (int32_t k = 0; k < n && length > 0; ++k) repeated.append(Text(b.s), size_t(length));
            r.type = E_S;
            r.s = RefString_CreateN(repeated.data(), int32_t(repeated.size()));
        } else return false;
        return true;
    case VM_OP_DIV:
        // Reals are divided without a zero test: under IEEE rules 1.0 / 0.0 gives infinity. The
        // integer rows must test, and they drop the fraction, so 7 / 2 is 3 where 7.0 / 2 is 3.5.
        if (real) r = Real(OperandReal(a) / OperandReal(b));
        else if (ints) {
            if (b.i == 0) { zero = true; return false; }
            r = Int(Div32(a.i, b.i));
        } else if (longs) {
            const int64_t divisor = Operand64(b);
            if (divisor == 0) { zero = true; return false; }
            r = Long(Div64(Operand64(a), divisor));
        } else return false;
        return true;
    case VM_OP_REM: {
        // Yields the whole quotient, not the remainder, which is VM_OP_MOD's work. Operands are
        // truncated before dividing: 7.9 by 2.9 is 7 / 2, which gives 3. The nine pairs are
        // written out because the result types follow no single rule: a double by a long gives a
        // long, but a long by a double gives a real.
        const Eff ta = a.type, tb = b.type;
        if (ta == E_D && tb == E_D) {
            if (Trunc32(b.d) == 0 && int32_t(Trunc64(b.d)) == 0) { zero = true; return false; }
            // A real divisor counts as zero once its whole part is zero, so 5.0 by 0.5 is a
            // divide-by-zero error and not 10.
            const int64_t divisor = Trunc64(b.d);
            if (divisor == 0) { zero = true; return false; }
            r = Real(double(Div64(Trunc64(a.d), divisor)));
        } else if (ta == E_D && tb == E_I) {
            if (b.i == 0) { zero = true; return false; }
            r = Real(double(Div64(Trunc64(a.d), b.i)));
        } else if (ta == E_D && tb == E_L) {
            if (b.l == 0) { zero = true; return false; }
            r = Long(Div64(Trunc64(a.d), b.l));
        } else if (ta == E_I && tb == E_D) {
            const int32_t divisor = int32_t(Trunc64(b.d));
            if (divisor == 0) { zero = true; return false; }
            r = Real(double(Div32(a.i, divisor)));
        } else if (ta == E_I && tb == E_I) {
            if (b.i == 0) { zero = true; return false; }
            r = Int(Div32(a.i, b.i));
        } else if (ta == E_I && tb == E_L) {
            if (b.l == 0) { zero = true; return false; }
            r = Long(Div64(a.i, b.l));
        } else if (ta == E_L && tb == E_D) {
            const int64_t divisor = Trunc64(b.d);
            if (int32_t(divisor) == 0) { zero = true; return false; }
            r = Real(double(Div64(a.l, divisor)));
        } else if (ta == E_L && tb == E_I) {
            if (b.i == 0) { zero = true; return false; }
            r = Int(int32_t(Div64(a.l, b.i)));
            // With two typed operands this makes the dry run declare a long entry while Binary
            // writes just an int into it; the rest of that entry keeps the bytes of operand A.
            r.lowWordOnly = true;
        } else if (ta == E_L && tb == E_L) {
            if (b.l == 0) { zero = true; return false; }
            r = Long(Div64(a.l, b.l));
        } else return false;
        return true;
    }
    case VM_OP_MOD: {
        const Eff ta = a.type, tb = b.type;
        if (ta == E_D || (tb == E_D && (ta == E_I || ta == E_L))) {
            if (!IsNumber(tb) || !IsNumber(ta)) return false;
            const double divisor = OperandReal(b);
            // A real divisor closer to zero than 1e-10 is refused, while an int or long must be
            // exactly 0. fmod keeps the fraction and the dividend's sign: 7.5 by 2 gives 1.5 and
            // -7.0 by 3 gives -1.
            if (tb == E_D ? std::fabs(divisor) < 1e-10 : divisor == 0.0) { zero = true; return false; }
            r = Real(std::fmod(OperandReal(a), divisor));
        } else if (ints) {
            if (b.i == 0) { zero = true; return false; }
            r = Int(Mod32(a.i, b.i));
        } else if (longs) {
            const int64_t divisor = Operand64(b);
            if (divisor == 0) { zero = true; return false; }
            r = Long(Mod64(Operand64(a), divisor));
        } else return false;
        return true;
    }
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR: {
        auto apply = [op](int64_t x, int64_t y) {
            return op == VM_OP_AND ? (x & y) : op == VM_OP_OR ? (x | y) : (x ^ y);
        };
        // Doubles lose their fraction first and the result goes back to a double: 6.7 and 3.2
        // under AND are 6 & 3, so 2.0.
        if (real) r = Real(double(apply(Operand64(a), Operand64(b))));
        else if (ints) r = Int(int32_t(apply(a.i, b.i)));
        else if (longs) r = Long(apply(Operand64(a), Operand64(b)));
        else if ((a.type == E_D && b.type == E_B) || (a.type == E_B && b.type == E_D)) {
            // Which side holds the bool makes no difference. AND is bitwise against the flag's
            // number, so 6.0 with true gives 0.0 and 7.0 gives 1.0; OR sets bit 0 only for a flag
            // of exactly 1; XOR has no row.
            const Operand& d = a.type == E_D ? a : b;
            const Operand& flag = a.type == E_B ? a : b;
            if (op == VM_OP_AND) r = Real(double(Trunc64(d.d) & int64_t(flag.i)));
            else if (op == VM_OP_OR) r = Real(double(Trunc64(d.d) | (flag.i == 1 ? 1 : 0)));
            else return false;
        } else if (a.type == E_B && b.type == E_B) {
            const bool x = a.i != 0, y = b.i != 0;
            r = Bool(op == VM_OP_AND ? (x && y) : op == VM_OP_OR ? (x || y) : (x != y));
        } else return false;
        return true;
    }
    case VM_OP_SHL:
    case VM_OP_SHR: {
        const bool left = op == VM_OP_SHL;
        // Bit 0x8000 of the instruction word makes a right shift of two ints clear the top bit of
        // its result: -8 by 1 gives -4 without it and 2147483644 with it. Left shifts ignore the
        // mask.
        const uint32_t mask = (word & 0x8000) != 0 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
        const Eff ta = a.type, tb = b.type;
        if (!IsNumber(ta) || !IsNumber(tb)) return false;
        const int64_t count = tb == E_D ? Trunc64(b.d) : Operand64(b);
        if (ta == E_I && tb == E_I) {
            // C++ leaves 32-bit shifts of 32 or more undefined, so the count is cut to its low 5
            // bits: 33 shifts by 1.
            r = left ? Int(int32_t(uint32_t(a.i) << (b.i & 31)))
                     : Int(int32_t(uint32_t(a.i >> (b.i & 31)) & mask));
        } else if (ta == E_I && tb == E_D) {
            const int n = int(count & 31);
            r = left ? Real(double(int32_t(uint32_t(a.i) << n))) : Real(double(uint32_t(a.i >> n) & mask));
        } else if (ta == E_D || (ta == E_L && tb == E_D)) {
            const int64_t value = Operand64(a);
            r = left ? Real(double(Shl64(value, count))) : Real(double(MaskHigh(Sar64(value, count), mask)));
        } else if (ta == E_L && tb == E_I && !left) {
            r = Long(int64_t(uint32_t(Sar64(a.l, count)) & mask));
        } else {
            // What remains has a long on at least one side and no double, and gives a long. An int
            // shifted by a long is widened first: 1 shifted left by a long 40 gives 1099511627776,
            // where an int 40 shifts by 8 and gives 256.
            const int64_t value = Operand64(a);
            r = left ? Long(Shl64(value, count)) : Long(int64_t(MaskHigh(Sar64(value, count), mask)));
        }
        return true;
    }
    default:
        return false;
    }
}

const BinaryTexts& TextsOf(int op)
{
    switch (op) {
    case VM_OP_ADD: return kAdd;
    case VM_OP_SUB: return kSub;
    case VM_OP_MUL: return kMul;
    case VM_OP_DIV: return kDiv;
    case VM_OP_REM: return kRem;
    case VM_OP_MOD: return kMod;
    case VM_OP_AND: return kAnd;
    case VM_OP_OR: return kOr;
    case VM_OP_XOR: return kXor;
    case VM_OP_SHL: return kShl;
    default: return kShr;
    }
}

void ReleaseOperandString(int type, uint8_t* at)
{
    // Goes by the entry's declared type, since a variable has to be released as a whole. Numbers
    // and bools hold no reference.
    if (type == VM_TYPE_STRING) VM_ReleaseString(at);
    else if (type == VM_TYPE_VARIABLE) VM_ReleaseVar(at);
}

uint8_t* Binary(int op, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int typeB = VM_Type1(word), typeA = VM_Type2(word);
    const BinaryTexts& texts = TextsOf(op);
    uint8_t* atB = sp;
    // B was pushed last and lies at sp; A lies above it in memory, as the stack grows downward.
    // end is where sp stands with both operands popped, and a result is placed so that it finishes
    // there.
    uint8_t* atA = sp + VM_EntrySize(typeB);
    uint8_t* end = atA + VM_EntrySize(typeA);
    // A failed instruction has used its operands up.
    auto failed = [&] {
        ReleaseOperandString(typeB, atB);
        ReleaseOperandString(typeA, atA);
        return end;
    };
    // The object forms take the stack as it is, so this comes before an operand is read or
    // released. VM_OP_REM does not look at these bits.
    if (op != VM_OP_REM && (word & 0xF00) != 0) return VM_ObjectBinary(op, word, sp, frame);
    // A real variable with a real variable, an int or a double (either side), the
    // commonest case, straight away: the result is a real variable.
    if (op <= VM_OP_SUB && op != VM_OP_REM && op != VM_OP_MOD &&
        (typeB == VM_TYPE_VARIABLE || typeA == VM_TYPE_VARIABLE)) {
        auto real = [](int type, const uint8_t* at, double& d) {
            switch (type) {
            case VM_TYPE_VARIABLE: d = reinterpret_cast<const RValue*>(at)->val;
                return reinterpret_cast<const RValue*>(at)->kind == VALUE_REAL;
            case VM_TYPE_INT: d = VM_Read<int32_t>(at); return true;
            case VM_TYPE_DOUBLE: d = VM_Read<double>(at); return true;
            default: return false;
            }
        };
        double x, y;
        // Nothing has to be released on this path, since neither a real variable nor a number
        // holds a reference. On a miss the stack is untouched and the general path below starts
        // afresh.
        if (real(typeA, atA, x) && real(typeB, atB, y)) {
            double r;
            switch (op) {
            case VM_OP_ADD: r = x + y; break;
            case VM_OP_SUB: r = x - y; break;
            case VM_OP_MUL: r = x * y; break;
            // Division is the default, which relies on mul, div, add and sub being the only
            // operations that get this far.
            default: r = x / y; break;
            }
            RValue* result = VM_Var(end - 16);
            result->val = r;
            result->kind = VALUE_REAL;
            return end - 16;
        }
    }
    // Found from the types in the word, not from the values, so the entry has the same size
    // whatever the variables hold.
    const int resultType = VM_BinaryResultType(op, typeB, typeA);
    uint8_t* out = end - (resultType <= VM_TYPE_STRING ? VM_EntrySize(resultType) : 0);

    Operand a, b;
    if (!ReadOperand(texts, true, typeB, atB, b, frame) || !ReadOperand(texts, false, typeA, atA, a, frame))
        return failed();
    Result r;
    bool zero = false;
    if (!Compute(op, a, b, word, r, zero)) {
        VM_Error(frame, "%s", zero ? texts.divideByZero : texts.noRow);
        return failed();
    }
    // The operands' own strings go once the result is made.
    ReleaseOperandString(typeB, atB);
    // Both releases must come before the result is written: out overlaps the operand entries, and
    // writing first would overwrite the pointers to be released.
    ReleaseOperandString(typeA, atA);

    if (resultType == VM_TYPE_VARIABLE) {
        RValue* v = VM_Var(out);
        switch (r.type) {
        case E_D: v->val = r.d; v->kind = VALUE_REAL; break;
        case E_I: v->v32 = r.i; v->kind = VALUE_INT32; break;
        case E_L: v->v64 = r.l; v->kind = VALUE_INT64; break;
        case E_B: v->val = r.i != 0 ? 1.0 : 0.0; v->kind = VALUE_BOOL; break;
        case E_S: v->pRefString = r.s; v->kind = VALUE_STRING; break;
        default: break;
        }
        return out;
    }
    switch (r.type) {
    case E_D: VM_Write<double>(out, r.d); break;
    case E_I:
    case E_B: VM_Write<int32_t>(out, r.i); break;
    case E_L: VM_Write<int64_t>(out, r.l); break;
    case E_S: VM_Write<RefString*>(out, r.s); break;
    default: break;
    }
    return out;
}

} // namespace

namespace {

int BinaryResultTypeOf(int op, int typeB, int typeA)
{
    if (typeB == VM_TYPE_VARIABLE || typeA == VM_TYPE_VARIABLE) return VM_TYPE_VARIABLE;
    // Runs Compute on dummy values, so the table follows the rows by itself when one is added or
    // changed.
    Operand a, b;
    auto eff = [](int type) {
        switch (type) {
        case VM_TYPE_DOUBLE: return E_D;
        case VM_TYPE_INT: return E_I;
        case VM_TYPE_LONG: return E_L;
        case VM_TYPE_BOOL: return E_B;
        case VM_TYPE_STRING: return E_S;
        default: return E_NONE;
        }
    };
    a.type = eff(typeA);
    b.type = eff(typeB);
    // Strings are refused by every handler but add and mul before any row.
    if ((a.type == E_S || b.type == E_S) && op != VM_OP_ADD && op != VM_OP_MUL) return VM_TYPE_DELETE;
    Result r;
    bool zero = false;
    // The dry run only needs the row: a zero divisor does not count.
    b.i = 1;
    b.l = 1;
    b.d = 1.0;
    if (!Compute(op, a, b, 0, r, zero)) return VM_TYPE_DELETE;
    // Add and mul have really made a string in the dry run, and it would leak without this.
    if (r.type == E_S) RefString_Dec(r.s);
    switch (r.type) {
    case E_D: return VM_TYPE_DOUBLE;
    case E_I: return r.lowWordOnly ? VM_TYPE_LONG : VM_TYPE_INT;
    case E_L: return VM_TYPE_LONG;
    case E_B: return VM_TYPE_BOOL;
    case E_S: return VM_TYPE_STRING;
    default: return VM_TYPE_DELETE;
    }
}

} // namespace

int VM_BinaryResultType(int op, int typeB, int typeA)
{
    // Worked out once for every handler and pair of types.
    static const auto s_table = [] {
        // Indexed by operation, type of B and type of A: op 1 with B 2 and A 5 is entry (1 * 16 +
        // 2) * 16 + 5 = 293. Operations outside the loop's range stay 0.
        std::array<uint8_t, 32 * 16 * 16> table{};
        for (int o = VM_OP_MUL; o <= VM_OP_SHR; ++o)
            for (int b = 0; b < 16; ++b)
                for (int a = 0; a < 16; ++a) table[size_t((o * 16 + b) * 16 + a)] = uint8_t(BinaryResultTypeOf(o, b, a));
        return table;
    }();
    return s_table[size_t(((op & 31) * 16 + (typeB & 15)) * 16 + (typeA & 15))];
}

// The handlers differ only in the operation they pass on. They share one signature so that the
// interpreter can keep them in one array, and the unnamed pointer parameter goes unused.
uint8_t* DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_MUL, w, sp, f); }
uint8_t* DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_DIV, w, sp, f); }
uint8_t* DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_REM, w, sp, f); }
uint8_t* DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_MOD, w, sp, f); }
uint8_t* DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_ADD, w, sp, f); }
uint8_t* DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_SUB, w, sp, f); }
uint8_t* DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_AND, w, sp, f); }
uint8_t* DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_OR, w, sp, f); }
uint8_t* DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_XOR, w, sp, f); }
uint8_t* DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_SHL, w, sp, f); }
uint8_t* DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(VM_OP_SHR, w, sp, f); }

// ---------------------------------------------------------------------------
// Negation and not, in place on the top entry.

namespace {

// The entry keeps its type and size, so sp is returned unchanged. After a type error the entry
// stays on the stack as it was, unlike in Binary, which uses its operands up.
uint8_t* Unary(bool negate, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const char* name = negate ? "DoNeg" : "DoNot";
    if ((word & 0xF00) != 0) return VM_ObjectUnary(negate ? VM_OP_NEG : VM_OP_NOT, word, sp, frame);
    auto flipReal = [negate](double d) {
        if (negate) {
            // Flips the sign bit rather than subtracting from zero, so 0.0 becomes -0.0 where 0.0
            // - 0.0 would stay 0.0.
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            bits ^= 1ull << 63;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        // Bitwise not of the whole part: 5.7 becomes 5 and then -6.0.
        return double(~Trunc64(d));
    };
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
        VM_Write<double>(sp, flipReal(VM_Read<double>(sp)));
        break;
    case VM_TYPE_FLOAT: {
        const float f = VM_Read<float>(sp);
        VM_Write<float>(sp, negate ? -f : float(~Trunc32(double(f))));
        break;
    }
    case VM_TYPE_INT: {
        const int32_t i = VM_Read<int32_t>(sp);
        VM_Write<int32_t>(sp, negate ? WrapSub(0, i) : ~i);
        break;
    }
    case VM_TYPE_BOOL: {
        const int32_t i = VM_Read<int32_t>(sp);
        // Negation treats the bool as a number, so 1 becomes -1, while not is logical here and
        // swaps 0 and 1; the int case above flips bits instead.
        VM_Write<int32_t>(sp, negate ? WrapSub(0, i) : (i == 0 ? 1 : 0));
        break;
    }
    case VM_TYPE_LONG: {
        const int64_t l = VM_Read<int64_t>(sp);
        VM_Write<int64_t>(sp, negate ? WrapSub64(0, l) : ~l);
        break;
    }
    case VM_TYPE_STRING:
        VM_Error(frame, "%s ::" VM_CANNOT_STRING, name);
        break;
    case VM_TYPE_VARIABLE: {
        RValue* v = VM_Var(sp);
        const char* tag = negate ? " :1: " : " :: ";
        switch (RValue_Kind(v)) {
        case VALUE_REAL:
        case VALUE_BOOL: v->val = flipReal(v->val); break;
        case VALUE_INT32: v->v32 = negate ? WrapSub(0, v->v32) : ~v->v32; break;
        case VALUE_INT64: v->v64 = negate ? WrapSub64(0, v->v64) : ~v->v64; break;
        case VALUE_STRING: VM_Error(frame, "%s%s" VM_CANNOT_STRING, name, negate ? " :1:" : " ::"); break;
        case VALUE_ARRAY: VM_Error(frame, "%s%sillegal array use", name, tag); break;
        case VALUE_PTR:
            VM_Error(frame, "%s%s%s", name, tag, negate ? "illegal pointer use" : "Malformed variable");
            break;
        case VALUE_UNDEFINED:
            VM_Error(frame, "%s%s%s", name, tag, negate ? "undefined value" : "Malformed variable");
            break;
        default: VM_Error(frame, "%s%sMalformed variable", name, tag); break;
        }
        break;
    }
    default:
        break;
    }
    return sp;
}

} // namespace

uint8_t* DoNeg(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Unary(true, w, sp, f); }
uint8_t* DoNot(uint32_t w, uint8_t* sp, const uint8_t*, VMFrame* f) { return Unary(false, w, sp, f); }

// ---------------------------------------------------------------------------
// Conversions.

namespace {

RefString* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* FormatText(const char* format, ...)
{
    // Room enough for the longest use here: a 64-bit integer needs up to 20 characters and a %g
    // number fewer. vsnprintf would cut longer text instead of overrunning.
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return RefString_Create(text);
}

// The C library's readers as the runtime had them: atoi and atol give a
// 32-bit number, clamped where the text's number does not fit.
int32_t TextToInt32(const char* text)
{
    // strtoll stops at the first character that is no digit, so "12abc" gives 12, and text without
    // a number gives 0. "99999999999" is clamped to 2147483647.
    const long long n = std::strtoll(text, nullptr, 10);
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n);
}

} // namespace

uint8_t* DoConvIntToVar(uint32_t, uint8_t* sp, const uint8_t*, VMFrame*)
{
    // Read before the entry is written, because the larger variable entry ends where the int ended
    // and covers its bytes.
    const int32_t i = VM_Read<int32_t>(sp);
    sp -= VM_EntrySize(VM_TYPE_VARIABLE) - VM_EntrySize(VM_TYPE_INT);
    RValue* v = VM_Var(sp);
    v->val = double(i);
    v->kind = VALUE_REAL;
    return sp;
}

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    if ((word & 0x300) != 0) return VM_ObjectUnary(VM_OP_CONV, word, sp, frame);
    // Not constant, because a variable source is replaced below by the type of the value it holds;
    // the target rows then need no case for a variable source.
    int from = VM_Type1(word);
    const int to = VM_Type2(word);
    uint8_t* out = sp + VM_EntrySize(from) - VM_EntrySize(to);

    // The source as a value of one of the typed rows.
    double d = 0.0;
    int64_t l = 0;
    RefString* s = nullptr;
    RValue variable;
    switch (from) {
    case VM_TYPE_DOUBLE: d = VM_Read<double>(sp); break;
    case VM_TYPE_FLOAT: d = VM_Read<float>(sp); break;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: l = VM_Read<int32_t>(sp); break;
    case VM_TYPE_LONG: l = VM_Read<int64_t>(sp); break;
    case VM_TYPE_STRING: s = VM_Read<RefString*>(sp); break;
    case VM_TYPE_VARIABLE: {
        // Copied out whole because the target entry may overlap it. The copy takes no reference of
        // its own: a held string is tracked through s, to be moved into the result or released at
        // the end.
        std::memcpy(&variable, sp, sizeof(RValue));
        switch (RValue_Kind(&variable)) {
        case VALUE_REAL:
        case VALUE_BOOL: from = VM_TYPE_DOUBLE; d = variable.val; break;
        case VALUE_STRING: from = VM_TYPE_STRING; s = variable.pRefString; break;
        case VALUE_UNDEFINED:
        case VALUE_NULL: from = VM_TYPE_BOOL; l = variable.v32; break;
        case VALUE_INT32: from = VM_TYPE_INT; l = variable.v32; break;
        case VALUE_INT64: from = VM_TYPE_LONG; l = variable.v64; break;
        // The bad value is released, and out is returned so that the stack already has the size
        // the target type gives it.
        case VALUE_ARRAY: VM_ReleaseVar(sp); VM_Error(frame, "DoConv :1: illegal array use"); return out;
        case VALUE_PTR: VM_ReleaseVar(sp); VM_Error(frame, "DoConv :1: illegal pointer use"); return out;
        case VALUE_UNSET: VM_ReleaseVar(sp); VM_Error(frame, "DoConv :1: Could not find variable"); return out;
        default: VM_ReleaseVar(sp); VM_Error(frame, "DoConv :1: Malformed variable"); return out;
        }
        break;
    }
    default:
        VM_Error(frame, "DoConv :: Execution Error");
        return out;
    }
    // Only an entry whose declared type equals the target can stay. A variable holding a double
    // converted to double matches here too, but its new entry must still be written. A variable
    // converted to a variable does not match at all, since from has been replaced: an int32 inside
    // it comes out as a real.
    if (from == to && from != VM_TYPE_FLOAT) {
        // Copied as it is (a variable re-typed to its own kind is written back below).
        if (VM_Type1(word) == to) return out;
    }

    const bool flag = from == VM_TYPE_BOOL;
    switch (to) {
    case VM_TYPE_DOUBLE:
        if (from == VM_TYPE_FLOAT) d = double(Trunc32(d));
        else if (from == VM_TYPE_INT || from == VM_TYPE_LONG) d = double(l);
        else if (flag) d = l != 0 ? 1.0 : 0.0;
        else if (from == VM_TYPE_STRING) d = std::atof(Text(s));
        VM_Write<double>(out, d);
        break;
    case VM_TYPE_FLOAT: {
        float f;
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) f = float(d);
        else if (flag) f = l != 0 ? 1.0f : 0.0f;
        else if (from == VM_TYPE_STRING) f = float(std::atof(Text(s)));
        else f = float(l);
        VM_Write<float>(out, f);
        break;
    }
    case VM_TYPE_INT: {
        int32_t i;
        // A double out of range becomes INT32_MIN, but a long keeps only its low word: 4294967301
        // gives 5.
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) i = Trunc32(d);
        else if (flag) i = l != 0 ? 1 : 0;
        else if (from == VM_TYPE_STRING) i = TextToInt32(Text(s));
        else i = int32_t(l);
        VM_Write<int32_t>(out, i);
        break;
    }
    case VM_TYPE_LONG: {
        int64_t n;
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) n = Trunc64(d);
        else if (flag) n = l != 0 ? 1 : 0;
        else if (from == VM_TYPE_STRING) n = TextToInt32(Text(s));
        else n = l;
        VM_Write<int64_t>(out, n);
        break;
    }
    case VM_TYPE_BOOL: {
        bool b;
        // The test for true depends on the source: a real must exceed 0.5, an int or long must be
        // positive, so -1 is false, and a string must be exactly "true", not "1" or "True".
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) b = d > 0.5;
        else if (flag) b = l != 0;
        else if (from == VM_TYPE_STRING) b = std::strcmp(Text(s), "true") == 0 && s != nullptr;
        else b = l > 0;
        VM_Write<int32_t>(out, b ? 1 : 0);
        break;
    }
    case VM_TYPE_VARIABLE: {
        RValue* v = VM_Var(out);
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) {
            v->val = d;
            v->kind = VALUE_REAL;
        } else if (from == VM_TYPE_INT) {
            // An int fits a double exactly, so it becomes a real as in DoConvIntToVar; a long may
            // not fit and stays a 64-bit integer.
            v->val = double(int32_t(l));
            v->kind = VALUE_REAL;
        } else if (from == VM_TYPE_LONG) {
            v->v64 = l;
            v->kind = VALUE_INT64;
        } else if (flag) {
            v->val = l != 0 ? 1.0 : 0.0;
            v->kind = VALUE_BOOL;
        } else {
            // The reference moves into the new entry, and the return below skips the release that
            // would otherwise drop it.
            v->pRefString = s;
            v->kind = VALUE_STRING;
        }
        return out;
    }
    case VM_TYPE_STRING: {
        // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
        RefString* text = nullptr;
        switch (from) {
        case VM_TYPE_DOUBLE: text = FormatText("%g", d); break;
        case VM_TYPE_FLOAT: text = FormatText("%g", d); break;
        case VM_TYPE_INT: text = FormatText("%d", int32_t(l)); break;
        case VM_TYPE_LONG: text = FormatText("%" PRId64, l); break;
        case VM_TYPE_BOOL: text = RefString_Create(l != 0 ? "true" : "false"); break;
        // Only a string held in a variable gets here, as a typed string entry has returned early.
        // It is handed on, not copied.
        default: text = s; s = nullptr; break;
        }
        VM_Write<RefString*>(out, text);
        return out;
    }
    default:
        VM_Error(frame, "DoConv :: Execution Error");
        return out;
    }
    // A string source converted to a number or bool is used up.
    if (s != nullptr) RefString_Dec(s);
    return out;
}
