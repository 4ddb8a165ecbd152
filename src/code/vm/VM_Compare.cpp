// The comparison instruction: numbers compare with the math tolerance,
// strings by their bytes; the result is a bool entry in place of both
// operands.
#include <cstring>

#include "code/vm/VM_Handlers.h"
#include "foundation/RefString.h"
#include "code/Function_Math.h"

namespace {

// Decides the six orderings between the two top stack entries, B on top and A below it. DoSet
// hands kinds of 7 and up to VM_ObjectCompare and settles two real variables itself. For the rest,
// Read turns each entry into a Side, and Compare picks a rule from the pair of types, mostly by
// taking A minus B and passing the difference to VM_Decide. The Sides only borrow the strings they
// point to, so the operands must stay unreleased until Compare has returned.
enum Eff : int { E_D, E_I, E_L, E_B, E_S, E_UNDEFINED, E_NONE };

struct Side {
    Eff type = E_NONE;
    double d = 0.0;
    // Also carries bools and the 32-bit payload of an undefined value.
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;
};

// Reads one operand; a variable of a kind without an effective type is
// reported and matches no pair.
void Read(int type, const uint8_t* at, Side& side, const char* tag, VMFrame* frame)
{
    switch (type) {
    case VM_TYPE_DOUBLE: side.type = E_D; side.d = VM_Read<double>(at); return;
    case VM_TYPE_INT: side.type = E_I; side.i = VM_Read<int32_t>(at); return;
    case VM_TYPE_LONG: side.type = E_L; side.l = VM_Read<int64_t>(at); return;
    case VM_TYPE_BOOL: side.type = E_B; side.i = VM_Read<int32_t>(at); return;
    case VM_TYPE_STRING: side.type = E_S; side.s = VM_Read<RefString*>(at); return;
    case VM_TYPE_VARIABLE: {
        const RValue* v = reinterpret_cast<const RValue*>(at);
        switch (RValue_Kind(v)) {
        // A bool inside a variable becomes a double here, while a typed bool entry becomes E_B, so
        // the two take different branches in Compare.
        case VALUE_REAL:
        case VALUE_BOOL: side.type = E_D; side.d = v->val; return;
        case VALUE_STRING: side.type = E_S; side.s = v->pRefString; return;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT32: side.type = E_I; side.i = v->v32; return;
        case VALUE_INT64: side.type = E_L; side.l = v->v64; return;
        case VALUE_UNDEFINED: side.type = E_UNDEFINED; side.i = v->v32; return;
        default:
            VM_Error(frame, "DoSet %s Malformed variable", tag);
            side.type = E_NONE;
            return;
        }
    }
    default:
        side.type = E_NONE;
        return;
    }
}

double Real(const Side& s)
{
    return s.type == E_D ? s.d : s.type == E_L ? double(s.l) : double(s.i);
}

int32_t Sub32(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps where signed overflow would be undefined: -2147483648 minus 1
    // gives 2147483647.
    return int32_t(uint32_t(a) - uint32_t(b));
}

// A missing text equals the empty text, and against a non-empty text gives
// 1 whichever side it is on.
int CompareTexts(const RefString* a, const RefString* b)
{
    const char* ta = a != nullptr ? a->text : nullptr;
    const char* tb = b != nullptr ? b->text : nullptr;
    if (ta == nullptr || tb == nullptr) {
        const bool emptyA = ta == nullptr || ta[0] == '\0';
        const bool emptyB = tb == nullptr || tb[0] == '\0';
        return emptyA && emptyB ? 0 : 1;
    }
    const int c = std::strcmp(ta, tb);  // unsigned bytes
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool DecideTexts(int kind, int c)
{
    switch (kind) {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
    }
}

// The typed comparison of A (left) and B (right) under the kind.
bool Compare(int kind, const Side& a, const Side& b)
{
    const double epsilon = g_MathEpsilon;
    const Eff ta = a.type, tb = b.type;
    const bool numberA = ta == E_D || ta == E_I || ta == E_L;
    const bool numberB = tb == E_D || tb == E_I || tb == E_L;
    // Bools are not counted as numbers here, so a double against a bool falls through to the next
    // test.
    if (numberA && numberB && (ta == E_D || tb == E_D))
        return VM_Decide(kind, Real(a) - Real(b), epsilon);
    if ((ta == E_D && tb == E_B) || (ta == E_B && tb == E_D)) {
        const double diff = Real(a) - Real(b);
        // The difference is cut toward zero: 1.7 against true leaves 0.7, which becomes 0 and
        // counts as equal. The range test keeps the conversion defined; a NaN fails it and yields
        // INT32_MIN.
        const int64_t whole = diff > -2147483649.0 && diff < 2147483648.0 ? int64_t(diff) : INT32_MIN;
        return VM_Decide(kind, double(int32_t(whole)), epsilon);
    }
    if ((ta == E_I || ta == E_B) && (tb == E_I || tb == E_B))
        return VM_Decide(kind, double(Sub32(a.i, b.i)), epsilon);
    // Pairs of ints have already returned, so at least one side is a long and the other is widened
    // to 64 bits.
    if ((ta == E_I || ta == E_L) && (tb == E_I || tb == E_L)) {
        const int64_t x = ta == E_L ? a.l : a.i, y = tb == E_L ? b.l : b.i;
        return VM_Decide(kind, double(int64_t(uint64_t(x) - uint64_t(y))), epsilon);
    }
    // A string counts as 1 whenever its reference is not null, whatever its text, so true against
    // "0" gives a difference of 0.
    if (ta == E_B && tb == E_S) return VM_Decide(kind, double(Sub32(a.i, b.s != nullptr ? 1 : 0)), epsilon);
    if (ta == E_S && tb == E_B) return VM_Decide(kind, double(Sub32(a.s != nullptr ? 1 : 0, b.i)), epsilon);
    if (ta == E_UNDEFINED && tb == E_UNDEFINED) return VM_Decide(kind, double(Sub32(a.i, b.i)), epsilon);
    if (ta == E_S && tb == E_S) return DecideTexts(kind, CompareTexts(a.s, b.s));
    // Pairs without a rule, such as a number with a string or a bool with a long, satisfy only
    // "not equal".
    return kind == 4;
}

} // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int kind = int((word >> 8) & 15);
    const int typeB = VM_Type1(word), typeA = VM_Type2(word);
    uint8_t* atB = sp;
    uint8_t* atA = sp + VM_EntrySize(typeB);
    // The result sits at the high end of A's entry, so the returned stack pointer has dropped both
    // operands. With two 16-byte variables that is sp + 32 less the size of a bool entry.
    uint8_t* out = atA + VM_EntrySize(typeA) - VM_EntrySize(VM_TYPE_BOOL);
    auto release = [&] {
        if (typeB == VM_TYPE_STRING) VM_ReleaseString(atB);
        if (typeB == VM_TYPE_VARIABLE) VM_ReleaseVar(atB);
        if (typeA == VM_TYPE_STRING) VM_ReleaseString(atA);
        if (typeA == VM_TYPE_VARIABLE) VM_ReleaseVar(atA);
    };
    // This must come before anything is read or released, since the callee receives the stack
    // untouched.
    if (kind >= 7) return VM_ObjectCompare(kind, word, sp, frame);
    // Two reals in variables, the commonest case, straight away.
    if (typeB == VM_TYPE_VARIABLE && typeA == VM_TYPE_VARIABLE && VM_Var(atB)->kind == VALUE_REAL &&
        VM_Var(atA)->kind == VALUE_REAL) {
        // Reals hold no references, so this path can skip the release.
        VM_Write<int32_t>(out, VM_Decide(kind, VM_Var(atA)->val - VM_Var(atB)->val, g_MathEpsilon) ? 1 : 0);
        return out;
    }
    Side a, b;
    Read(typeB, atB, b, ":1:", frame);
    Read(typeA, atA, a, ":2:", frame);
    const bool result = Compare(kind, a, b);
    // The operands' references go before the result takes their place.
    release();
    VM_Write<int32_t>(out, result ? 1 : 0);
    return out;
}
