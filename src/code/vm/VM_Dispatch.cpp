// The dispatch loop, its pre-decoded entries, and script calls and returns. The commonest instructions
// run inside the loop, and the commonest short runs of them (a local compared
// with a constant or a local and a branch on the answer, a local set to a sum,
// difference or product of a local and a local or a constant) run as one
// entry. Each fast entry only takes the values it can handle exactly as the
// general routines would (reals, plain values, set locals); anything else
// goes to the general routine of its first instruction, which reports errors
// as usual. The code's check has already run on every path that reaches an
// entry, so the loop trusts the stack shapes and branch targets it recorded.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Handlers.h"
#include "code/vm/VM_Image.h"
#include "code/Function_Math.h"
#include "foundation/Console.h"
#include "foundation/JS_Object.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

namespace {

enum : uint8_t {
    kOpGeneral = 0,
    kOpEnd,
    kOpPushInt,
    kOpPushDouble,
    kOpPushLocal,
    kOpPushArgument,
    kOpPopLocal,
    kOpConvIntToVar,
    kOpBranch,
    kOpBranchTrue,
    kOpBranchFalse,
    kOpCompareLocalConstBranch,
    kOpCompareLocalsBranch,
    // The fused arithmetic kinds come in add, sub, mul order.
    kOpAddLocals,
    kOpSubLocals,
    kOpMulLocals,
    kOpAddLocalConst,
    kOpSubLocalConst,
    kOpMulLocalConst,
    kOpArithVars,       // add, sub or mul of two variables
    kOpArithConstVar,   // of a variable below and an int or a double on top
    kOpReturnVar,       // a variable returned with nothing below it on the stack
    kOpCallScript,      // a call of a script by its function id
    kOpArithTopConst,   // a constant pushed and added to, taken from or multiplied with the variable below
    kOpPopLocalBranch,  // a store to a local and an unconditional branch
    kOpPushLocalCall,   // a local pushed and a call of a script
    kOpPushProperty,    // obj.name read, the object on top
    kOpPopProperty,     // obj.name = value, the object on top and the value below
    kOpArgumentProperty,     // an argument pushed and its property read
    kOpPopArgumentProperty,  // an argument pushed and its property set to the value below
    kOpArgumentPropertyArith,  // arg.name = arg.name <op> constant
    kOpCallValue,       // a call of the function value on top, with a receiver below it
    kOpCount,
};

// Which of the comparison kinds 1-6 hold in each state of the difference of
// the operands: bit 0 below -epsilon, bit 1 within the epsilon, bit 2 above
// it, bit 3 unordered (a NaN), where every kind is false.
constexpr uint8_t kCompareMasks[7] = {0, 0b0001, 0b0011, 0b0010, 0b0101, 0b0110, 0b0100};

// The state of a difference for kCompareMasks; the epsilon is not negative
// (the loop keeps it negated beside it).
inline int CompareState(double d, double epsilon, double negated)
{
    return d < negated ? 0 : d > epsilon ? 2 : d == d ? 1 : 3;
}

// The kinds of a set value that VM_IsPlain calls plain, by bit.
constexpr uint32_t kSetPlainKinds =
    ~((1u << VALUE_STRING) | (1u << VALUE_ARRAY) | (1u << VALUE_PTR) | (1u << VALUE_VEC3) | (1u << VALUE_OBJECT));

// A set value that VM_IsPlain calls plain, in one test of its kind.
inline bool IsSetAndPlain(const RValue* v)
{
    const uint32_t kind = RValue_Kind(v);
    return kind < 32 && ((kSetPlainKinds >> kind) & 1) != 0;
}

// The kinds whose copy is their bits, with no unused bits to clear (the
// general read clears those of the others), by bit.
constexpr uint32_t kBitCopiedKinds = (1u << VALUE_REAL) | (1u << VALUE_BOOL) | (1u << VALUE_INT64);

inline bool IsBitCopied(const RValue* v)
{
    const uint32_t kind = RValue_Kind(v);
    return kind < 32 && ((kBitCopiedKinds >> kind) & 1) != 0;
}

// An object value, whose copy is its bits too: script objects are held by
// the collector, not counted.
inline bool IsObjectValue(const RValue* v)
{
    return RValue_Kind(v) == VALUE_OBJECT;
}

// Copies a value as its two 8-byte halves, as the fast entries write them:
// a value whose halves were just written apart then reaches the loads from
// the stores without a stall.
inline void CopyHalves(void* to, const void* from)
{
    uint64_t low, high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, static_cast<const uint8_t*>(from) + 8, 8);
    // Keeps the compiler from joining the halves into one 16-byte load.
    __asm__("" : "+r"(low), "+r"(high));
    std::memcpy(to, &low, 8);
    std::memcpy(static_cast<uint8_t*>(to) + 8, &high, 8);
}

// A run's locals as the loop sees them: a plain slot array and the slots it
// reaches, or null and 0 when they are not one.
struct LocalsView {
    RValue* slots;
    uint32_t capacity;
};

inline LocalsView ViewOf(const VVObjectBase* locals)
{
    const bool plain = locals != nullptr && locals->m_pSlots != nullptr && locals->m_slotCount > 0;
    return plain ? LocalsView{locals->m_pSlots, uint32_t(locals->m_slotCapacity)} : LocalsView{nullptr, 0};
}

// VM_InRunCode with the declared count only an own data property, read in
// place for the commonest callee: an unbound function of code of its own
// whose "length" cell is remembered for the names' slots as they stand and
// holds a real. The rest asks VM_InRunCode, whose answer this one always is.
inline CCode* InRunCodeOf(CScriptRef* function, int argc)
{
    CCode* code = function->m_pCode;
    const RValue* length = function->m_lengthCell;
    if (code != nullptr && length != nullptr && RValue_Kind(length) == VALUE_REAL &&
        function->m_lengthGeneration == g_VariableNameGeneration && function->m_pVarMap != nullptr &&
        function->m_getOwnProperty == JS_OrdinaryGetOwnProperty && (function->m_flags & OBJECT_FLAG_BOUND) == 0 &&
        RValue_Kind(&function->m_boundReceiver) != VALUE_OBJECT && (code->m_codeFlags & 7) == 0) [[likely]]
        return length->val > argc ? nullptr : code;
    return VM_InRunCode(function, argc, true);
}

int ArithOffset(int index)
{
    return index == VM_OP_ADD ? 0 : index == VM_OP_SUB ? 1 : 2;
}

constexpr int32_t kTargetLocal = -7;
constexpr int32_t kTargetLocalOrSelf = -8;
constexpr int32_t kTargetScope = -12;
constexpr int32_t kTargetArgument = -13;
constexpr int32_t kTargetProperty = -9;
// A reference with neither an array index nor a target on the stack, and
// no instance offset.
constexpr uint32_t kPlainReferenceMask = 0xE0000000u;
constexpr uint32_t kPlainReference = 0xA0000000u;

bool IsBranchKind(uint8_t kind)
{
    return kind == kOpBranchTrue || kind == kOpBranchFalse;
}

bool IsFusedArith(int index)
{
    return index == VM_OP_ADD || index == VM_OP_SUB || index == VM_OP_MUL;
}

// Whether the variable access can read or write a local of the run: a local,
// local-or-self or scope target, or a target taken from the stack.
bool ReachesLocals(uint32_t word, const uint8_t* operand, bool operandInside)
{
    const int index = VM_Index(word);
    if (index == VM_OP_PUSHLOCAL) return true;
    if (index != VM_OP_PUSH && index != VM_OP_POP) return false;
    if (index == VM_OP_PUSH && VM_Type1(word) != VM_TYPE_VARIABLE) return false;
    if (index == VM_OP_POP && VM_Type1(word) != VM_TYPE_VARIABLE && VM_Type1(word) != VM_TYPE_INT) return false;
    const int32_t target = VM_Immediate(word);
    if (target == kTargetLocal || target == kTargetLocalOrSelf || target == kTargetScope) return true;
    if ((word & kVMHasOperand) == 0) return false;
    if (!operandInside) return true;
    return (VM_Read<uint32_t>(operand) & 0x20000000u) == 0;
}

// The fast kind of a single instruction, with its fields.
void DecodeSingle(VMBuffer* buffer, VMOp& op)
{
    const uint32_t word = op.word;
    const uint8_t* operand = buffer->m_pCode + op.position + 4;
    const int index = VM_Index(word);
    const int t1 = VM_Type1(word);
    const bool hasOperand = (word & kVMHasOperand) != 0;
    const auto handler = reinterpret_cast<VMHandler>(op.handler);
    if (word >= kVMBreakWords) return;
    switch (index) {
    case VM_OP_PUSH:
        if (t1 == VM_TYPE_SHORT) {
            op.kind = kOpPushInt;
            op.a = VM_Immediate(word);
        } else if (t1 == VM_TYPE_INT && hasOperand) {
            op.kind = kOpPushInt;
            op.a = VM_Read<int32_t>(operand);
        } else if (t1 == VM_TYPE_DOUBLE && hasOperand) {
            op.kind = kOpPushDouble;
            op.constant = VM_Read<double>(operand);
        } else if (t1 == VM_TYPE_VARIABLE && hasOperand) {
            const uint32_t reference = VM_Read<uint32_t>(operand);
            if ((reference & kPlainReferenceMask) != kPlainReference) return;
            const int32_t id = int32_t(reference & 0x0FFFFFFF);
            if (VM_Immediate(word) == kTargetLocal && id >= kVariableSlotBase) {
                op.kind = kOpPushLocal;
                op.a = id - kVariableSlotBase;
            } else if (VM_Immediate(word) == kTargetArgument && ((id >> 8) & 0xFF) == 0) {
                op.kind = kOpPushArgument;
                op.a = id & 0xFF;
            } else if (VM_Immediate(word) == kTargetProperty && id >= kVariableSlotBase) {
                op.kind = kOpPushProperty;
                op.a = id - kVariableSlotBase;
            }
        }
        return;
    case VM_OP_PUSHI:
        op.kind = kOpPushInt;
        op.a = VM_Immediate(word);
        return;
    case VM_OP_POP:
        if (handler == DoPop && t1 == VM_TYPE_VARIABLE && VM_Type2(word) == VM_TYPE_VARIABLE && hasOperand &&
            VM_Immediate(word) == kTargetProperty) {
            // The plain reference, without the flag that clears the configurable attribute.
            const uint32_t reference = VM_Read<uint32_t>(operand);
            const int32_t id = int32_t(reference & 0x0FFFFFFF);
            if ((reference & 0xF0000000u) == kPlainReference && id >= kVariableSlotBase) {
                op.kind = kOpPopProperty;
                op.a = id - kVariableSlotBase;
            }
        } else if (handler == DoPopLocal) {
            const uint32_t reference = VM_Read<uint32_t>(operand);
            const int32_t id = int32_t(reference & 0x0FFFFFFF);
            if ((reference & 0xA0000000u) == 0xA0000000u && id >= kVariableSlotBase) {
                op.kind = kOpPopLocal;
                op.a = id - kVariableSlotBase;
            }
        }
        return;
    case VM_OP_CONV:
        if (handler == DoConvIntToVar) op.kind = kOpConvIntToVar;
        return;
    case VM_OP_CALL:
        if (t1 == VM_TYPE_VARIABLE) {
            op.kind = kOpCallValue;
            op.b = int32_t(word & 0xFFFF);
        } else if (handler == DoCallScript) {
            op.kind = kOpCallScript;
            op.a = VM_Read<int32_t>(operand) - kFunctionIdScriptBase;
            op.b = int32_t(word & 0xFFFF);
        }
        return;
    case VM_OP_ADD:
    case VM_OP_SUB:
    case VM_OP_MUL:
        if ((word & 0xF00) != 0 || VM_Type2(word) != VM_TYPE_VARIABLE) return;
        op.arith = uint8_t(index);
        if (t1 == VM_TYPE_VARIABLE) op.kind = kOpArithVars;
        if (t1 == VM_TYPE_INT || t1 == VM_TYPE_DOUBLE) {
            op.kind = kOpArithConstVar;
            op.a = t1;
        }
        return;
    case VM_OP_B:
    case VM_OP_BT:
    case VM_OP_BF: {
        const int64_t target = int64_t(op.position) + int64_t(VM_BranchOffset(word)) * 4;
        if (target < 0 || target > buffer->m_size || (target & 3) != 0) return;
        const int32_t instruction = buffer->m_pPositions[target >> 2];
        if (instruction < 0) return;
        op.kind = index == VM_OP_B ? kOpBranch : index == VM_OP_BT ? kOpBranchTrue : kOpBranchFalse;
        op.a = instruction;
        return;
    }
    default: return;
    }
}

// A two-variable comparison of kind 1-6 in its plain form.
bool IsPlainCompare(uint32_t word, int typeTop)
{
    const int kind = int((word >> 8) & 15);
    return VM_Index(word) == VM_OP_SET && VM_Type1(word) == typeTop && VM_Type2(word) == VM_TYPE_VARIABLE &&
           kind >= 1 && kind <= 6;
}

// A sum, difference or product of a variable below and the top entry's type,
// without the script-object form bits.
bool IsPlainArith(uint32_t word, int typeTop)
{
    return IsFusedArith(VM_Index(word)) && VM_Type1(word) == typeTop && VM_Type2(word) == VM_TYPE_VARIABLE &&
           (word & 0xF00) == 0;
}

// The states of the comparison's difference in which its branch jumps.
uint8_t JumpMask(uint32_t compareWord, uint8_t branchKind)
{
    const uint8_t holds = kCompareMasks[(compareWord >> 8) & 15];
    return branchKind == kOpBranchTrue ? holds : uint8_t(~holds & 0xF);
}

// Fuses the run of instructions that begins at `i` when it has a known form.
void Fuse(VMOp* ops, int32_t i, int32_t count)
{
    VMOp& op = ops[i];
    if (i + 1 < count) {
        const VMOp& next = ops[i + 1];
        // variable <op> constant
        if ((op.kind == kOpPushInt || op.kind == kOpPushDouble) && next.kind == kOpArithConstVar &&
            next.a == (op.kind == kOpPushInt ? VM_TYPE_INT : VM_TYPE_DOUBLE)) {
            op.constant = op.kind == kOpPushInt ? double(op.a) : op.constant;
            op.kind = kOpArithTopConst;
            op.arith = next.arith;
            op.span = 2;
            return;
        }
        // a call with a local pushed last
        if (op.kind == kOpPushLocal && next.kind == kOpCallScript) {
            op.kind = kOpPushLocalCall;
            op.span = 2;
            return;
        }
        // arg.name = arg.name <op> constant
        if (op.kind == kOpPushArgument && next.kind == kOpPushProperty && i + 5 < count) {
            const VMOp& constant = ops[i + 2];
            const VMOp& arith = ops[i + 3];
            const VMOp& object = ops[i + 4];
            const VMOp& store = ops[i + 5];
            if ((constant.kind == kOpPushInt || constant.kind == kOpPushDouble) && arith.kind == kOpArithConstVar &&
                arith.a == (constant.kind == kOpPushInt ? VM_TYPE_INT : VM_TYPE_DOUBLE) &&
                object.kind == kOpPushArgument && object.a == op.a && store.kind == kOpPopProperty &&
                store.a == next.a) {
                op.kind = kOpArgumentPropertyArith;
                op.b = next.a;
                op.constant = constant.kind == kOpPushInt ? double(constant.a) : constant.constant;
                op.arith = arith.arith;
                op.span = 6;
                return;
            }
        }
        // arg.name and arg.name = value: the slot goes to b
        if (op.kind == kOpPushArgument && (next.kind == kOpPushProperty || next.kind == kOpPopProperty)) {
            op.kind = next.kind == kOpPushProperty ? kOpArgumentProperty : kOpPopArgumentProperty;
            op.b = next.a;
            op.span = 2;
            return;
        }
        // local = value; branch
        if (op.kind == kOpPopLocal && next.kind == kOpBranch) {
            op.kind = kOpPopLocalBranch;
            op.b = next.a;
            op.span = 2;
            return;
        }
    }
    if (op.kind != kOpPushLocal) return;
    auto at = [&](int32_t k) -> const VMOp* { return i + k < count ? &ops[i + k] : nullptr; };
    const VMOp* second = at(1);
    const VMOp* third = at(2);
    const VMOp* fourth = at(3);
    const VMOp* fifth = at(4);
    if (second == nullptr || third == nullptr || fourth == nullptr) return;

    // local <cmp> int constant; branch
    if (second->kind == kOpPushInt && third->kind == kOpConvIntToVar && fifth != nullptr &&
        IsPlainCompare(fourth->word, VM_TYPE_VARIABLE) && IsBranchKind(fifth->kind)) {
        op.kind = kOpCompareLocalConstBranch;
        op.span = 5;
        op.constant = double(second->a);
        op.compare = JumpMask(fourth->word, fifth->kind);
        op.b = fifth->a;
        return;
    }
    // local <cmp> local; branch
    if (second->kind == kOpPushLocal && IsPlainCompare(third->word, VM_TYPE_VARIABLE) &&
        IsBranchKind(fourth->kind)) {
        op.kind = kOpCompareLocalsBranch;
        op.span = 4;
        op.b = second->a;
        op.compare = JumpMask(third->word, fourth->kind);
        op.c = fourth->a;
        return;
    }
    if (fourth->kind != kOpPopLocal) return;
    // local = local <op> local
    if (second->kind == kOpPushLocal && IsPlainArith(third->word, VM_TYPE_VARIABLE)) {
        op.kind = uint8_t(kOpAddLocals + ArithOffset(VM_Index(third->word)));
        op.span = 4;
        op.b = second->a;
        op.c = fourth->a;
        return;
    }
    // local = local <op> constant
    const bool intConstant = second->kind == kOpPushInt && IsPlainArith(third->word, VM_TYPE_INT);
    const bool realConstant = second->kind == kOpPushDouble && IsPlainArith(third->word, VM_TYPE_DOUBLE);
    if (intConstant || realConstant) {
        op.kind = uint8_t(kOpAddLocalConst + ArithOffset(VM_Index(third->word)));
        op.span = 4;
        op.constant = intConstant ? double(second->a) : second->constant;
        op.c = fourth->a;
    }
}

// The object's own cell of a property entry's slot, found by a lookup in
// the object's variable map and then remembered at the entry for that map;
// null when the map has no cell for the slot.
[[gnu::noinline]] RValue* FindOwnCell(VVObjectBase* object, VMOp* op, int32_t slot)
{
    if (object->m_pVarMap == nullptr) return nullptr;
    RValue** found = VarMap_Find(object->m_pVarMap, slot);
    if (found == nullptr) return nullptr;
    op->propertySerial = object->m_varMapSerial;
    op->propertyCell = *found;
    return *found;
}

// The same, without the lookup while the object holds the map the entry
// remembers. The map's number, never its address, tells: a map freed and
// another made in its place has another number. Nothing remembered is the
// number 0 with no cell, which an object without a map then also gives.
inline RValue* OwnCell(VVObjectBase* object, VMOp* op, int32_t slot)
{
    if (object->m_varMapSerial == op->propertySerial) [[likely]]
        return op->propertyCell;
    return FindOwnCell(object, op, slot);
}

// The own cell a property read copies as it is: a value that holds no
// references, or an object other than an accessor pair; null for the rest.
inline const RValue* ReadableCell(VVObjectBase* object, VMOp* op, int32_t slot)
{
    const RValue* cell = OwnCell(object, op, slot);
    if (cell == nullptr) return nullptr;
    if (IsSetAndPlain(cell)) return cell;
    return IsObjectValue(cell) && (cell->pObj == nullptr || cell->pObj->m_objectKind != OBJECT_KIND_ACCESSOR) ? cell
                                                                                                                : nullptr;
}

// The own cell a store of a plain value writes in place: a writable data
// property that holds no references, of an object with the ordinary hooks;
// null for the rest.
inline RValue* WritableCell(VVObjectBase* object, VMOp* op, int32_t slot)
{
    if (object->m_getOwnProperty != JS_OrdinaryGetOwnProperty || object->m_defineOwnProperty != JS_DefineOwnProperty)
        return nullptr;
    RValue* cell = OwnCell(object, op, slot);
    return cell != nullptr && IsSetAndPlain(cell) && (cell->flags & VALUE_FLAG_WRITABLE) != 0 ? cell : nullptr;
}

inline double Arith(int index, double x, double y)
{
    switch (index) {
    case VM_OP_ADD: return x + y;
    case VM_OP_SUB: return x - y;
    default: return x * y;
    }
}

} // namespace

void VM_BuildOps(VMBuffer* buffer, const int32_t* starts, int32_t count)
{
    auto* ops = static_cast<VMOp*>(MEMORY_ALLOC_CLEAR(sizeof(VMOp) * (size_t(count) + 1)));
    bool usesLocals = false;
    for (int32_t i = 0; i < count; ++i) {
        VMOp& op = ops[i];
        op.handler = buffer->m_pHandlers[i];
        op.index = i;
        op.position = starts[i];
        op.word = VM_Read<uint32_t>(buffer->m_pCode + op.position);
        op.span = 1;
        const int64_t next = int64_t(op.position) + VM_InstructionSize(op.word);
        const bool inside = next <= buffer->m_size;
        op.next = inside ? int32_t(next) : buffer->m_size;
        usesLocals = usesLocals || ReachesLocals(op.word, buffer->m_pCode + op.position + 4, inside);
        if (inside) DecodeSingle(buffer, op);
    }
    for (int32_t i = 0; i < count; ++i) Fuse(ops, i, count);
    ops[count].kind = kOpEnd;
    ops[count].index = count;
    ops[count].position = buffer->m_size;
    ops[count].next = buffer->m_size;
    buffer->m_pOps = ops;
    buffer->m_usesLocals = usesLocals;
}

// ---------------------------------------------------------------------------
// Script calls and returns, beside the loop that runs them.

namespace {

// Gives up the references the arguments of a call hold.
[[gnu::noinline, gnu::cold]] void ReleaseArguments(RValue* args, const RValue* end)
{
    for (RValue* arg = args; arg != end; ++arg)
        if (RValue_NeedsFree(arg)) RValue_Release(arg);
}

static_assert(offsetof(VMSavedFrame, capacity) + sizeof(uint32_t) <= sizeof(VMSavedFrame) - 16,
              "a carried value leaves the record's view of the caller's locals whole");

// Both are made part of the loop, which calls and returns the most. The
// return leaves the position of the caller's instruction to whoever needs it
// (the loop goes on by instruction number). A return known to leave a script
// call (not the base record) skips the test. A return that carries the
// variable at `result` (the top of the callee's stack) to its caller moves it
// into the last argument's place, which the stack pointer returned points at.
template <bool kToCaller = false, bool kCarry = false>
[[gnu::always_inline]] inline uint8_t* PopFrame(VMFrame* frame, const uint8_t* result = nullptr)
{
    VMSavedFrame* record = frame->savedFrame;
    --frame->scriptDepth;
    if (!kToCaller && record->run == nullptr) return reinterpret_cast<uint8_t*>(record + 1);
    if (!frame->tries.empty() || frame->takenDepth >= 0) [[unlikely]]
        VM_LeaveCall(frame);
    // A with-statement the return leaves gives self and other back (none is -1,
    // which the first test settles without the record's place).
    if (frame->withOffset >= 0 && frame->withOffset > VM_StackOffset(frame, record))
        VM_WithUnwind(frame, VM_StackOffset(frame, record));

    frame->run = record->run;
    frame->handlerIndex = record->returnIndex;
    frame->self = record->self;
    frame->other = record->other;
    if (!frame->localsGiven && frame->locals != nullptr) VVObjectBase_Free(frame->locals);
    frame->locals = record->locals;
    frame->localsGiven = record->localsGiven;

    auto* args = reinterpret_cast<RValue*>(record + 1);
    RValue* const argsEnd = args + record->argCount;
    // The arguments' places are not used again: only references are given up,
    // by a routine of its own that only an argument holding one reaches (a
    // call inside the loop would cost every return the registers it needs).
    bool holdsReference = false;
    for (const RValue* arg = args; arg != argsEnd; ++arg) holdsReference |= RValue_NeedsFree(arg);
    if (holdsReference) [[unlikely]]
        ReleaseArguments(args, argsEnd);
    // The caller's own arguments lie right above its record (the run's own
    // above the base record).
    auto* outer = reinterpret_cast<VMSavedFrame*>(reinterpret_cast<uint8_t*>(record) + record->callerDistance);
    frame->savedFrame = outer;
    Script_CurrentArgs = reinterpret_cast<RValue*>(outer + 1);
    Script_CurrentArgCount = outer->argCount;
    if (!kCarry) return reinterpret_cast<uint8_t*>(argsEnd);
    // The callee's stack lies below its record, apart from the place the value
    // goes to (the last argument's, or the record's own end without
    // arguments). Moved once the record is read, the value is kept in no
    // register across the releases.
    CopyHalves(argsEnd - 1, result);
    return reinterpret_cast<uint8_t*>(argsEnd - 1);
}

// The run information of the code a call of the script enters. Null when
// there is nothing to enter: the call has then left the real 0 in place of
// its arguments, or reported an error, and `sp` is where the run goes on.
const VMCodeRun* CalleeOf(CScript* script, int argc, uint8_t*& sp, VMFrame* frame)
{
    auto fail = [&](const char* format, const char* name) -> const VMCodeRun* {
        for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
        VM_Error(frame, format, name);
        return nullptr;
    };
    if (script == nullptr) return fail("call to non-existent script\n%s", "");
    CCode* code = script->m_pCode;
    if (code == nullptr || code->m_pVM == nullptr || code->m_pVM->m_size <= 0) {
        // Nothing to run: the call gives the real 0 in place of its arguments.
        for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
        if (argc == 0) {
            sp = VM_PushRealZero(sp);
        } else {
            sp += 16 * (argc - 1);
            RValue_SetReal(VM_Var(sp), 0.0);
        }
        return nullptr;
    }
    std::string reason;
    const VMCodeRun* run = VM_CodeRunOf(code, &reason);
    if (run == nullptr) {
        reason = std::string(code->m_pName ? code->m_pName : "") + " is malformed: " + reason;
        return fail("Bytecode of %s", reason.c_str());
    }
    return run;
}

// Enters the script's checked code: the arguments lie at the stack pointer,
// the saved frame goes right below them. The caller goes on at its
// pre-decoded instruction `returnIndex`, the one after the call, which is all
// a call that enters has to give, with the view of its locals it had. Null
// when the stack cannot hold the callee: the error is reported at the call
// and the arguments are released.
[[gnu::always_inline]] inline uint8_t* EnterCode(const CScript* script, const VMCodeRun* run, int argc,
                                                 uint8_t* sp, VMFrame* frame, int32_t returnIndex,
                                                 LocalsView callerView)
{
    if (VM_TraceFlag)
        g_pDebugConsole->Output("script call = %s\n", script != nullptr && script->m_pName ? script->m_pName : "");
    if (sp - frame->stack < run->callRoom) {
        uint8_t* grown = VM_GrowStackBlock(sp, frame, int32_t(sizeof(VMSavedFrame)) + run->maxDepth);
        if (grown == nullptr) {
            for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
            frame->handlerIndex = returnIndex;
            const VMOp& call = frame->run->ops[returnIndex - 1];
            frame->executing = call.position;
            frame->position = call.next;
            frame->failedHere = true;
            VM_StackOverflow(frame, VM_FrameName(frame));
            return nullptr;
        }
        sp = grown;
    }

    auto* record = reinterpret_cast<VMSavedFrame*>(sp - sizeof(VMSavedFrame));
    record->run = frame->run;
    record->locals = frame->locals;
    record->slots = callerView.slots;
    record->capacity = callerView.capacity;
    record->returnIndex = returnIndex;
    record->callerDistance = int32_t(reinterpret_cast<uint8_t*>(frame->savedFrame) - reinterpret_cast<uint8_t*>(record));
    record->argCount = argc;
    record->localsGiven = frame->localsGiven;
    record->self = frame->self;
    record->other = frame->other;
    Script_CurrentArgs = reinterpret_cast<RValue*>(sp);
    Script_CurrentArgCount = argc;

    frame->run = run;
    frame->savedFrame = record;
    frame->position = run->entryOffset;
    frame->handlerIndex = run->entryIndex;
    frame->locals = run->locals == VMCodeRun::kLocalsMade ? VM_CreateLocals(VM_GameLocalsCount(run->code)) : nullptr;
    frame->localsGiven = run->locals == VMCodeRun::kLocalsGiven;
    ++frame->scriptDepth;
    return reinterpret_cast<uint8_t*>(record);
}

} // namespace

uint8_t* VM_PopFrame(VMFrame* frame)
{
    const bool toCaller = frame->savedFrame->run != nullptr;
    uint8_t* sp = PopFrame(frame);
    if (toCaller) frame->position = frame->run->ops[frame->handlerIndex].position;
    return sp;
}

uint8_t* VM_CallScript(CScript* script, int argc, uint8_t* sp, VMFrame* frame)
{
    const VMCodeRun* run = CalleeOf(script, argc, sp, frame);
    uint8_t* entered =
        run != nullptr ? EnterCode(script, run, argc, sp, frame, frame->handlerIndex, ViewOf(frame->locals)) : nullptr;
    return entered != nullptr ? entered : sp;
}

uint8_t* VM_EnterFunction(CCode* code, int argc, uint8_t* sp, VMFrame* frame, CInstance* self,
                          VVObjectBase* enclosing)
{
    if (code->m_pVM == nullptr || code->m_pVM->m_size <= 0) return nullptr;
    const VMCodeRun* run = VM_CodeRunOf(code, nullptr);
    // Code that makes no locals of its own would have none to enclose.
    if (run == nullptr || (enclosing != nullptr && run->locals != VMCodeRun::kLocalsMade)) return nullptr;
    uint8_t* entered = EnterCode(nullptr, run, argc, sp, frame, frame->handlerIndex, ViewOf(frame->locals));
    if (entered == nullptr) {
        // The stack could not hold the call, which is reported: the run ends
        // with undefined in the arguments' place.
        sp += 16 * (argc > 0 ? argc - 1 : -1);
        RValue_SetUndefined(VM_Var(sp));
        return sp;
    }
    frame->self = self;
    frame->other = self;
    if (frame->locals != nullptr) frame->locals->m_pEnclosingScope = enclosing;
    return entered;
}

// ---------------------------------------------------------------------------
// The loop.

void VM_MarkPlainReturns(VMBuffer* buffer)
{
    for (int32_t i = 0; i < buffer->m_instructionCount; ++i) {
        VMOp& op = buffer->m_pOps[i];
        const int32_t shape = buffer->m_pShapes[i];
        if (op.kind == kOpGeneral && op.word < kVMBreakWords && VM_Index(op.word) == VM_OP_RET &&
            VM_Type1(op.word) == VM_TYPE_VARIABLE && shape >= 0 && buffer->m_stackShapes[size_t(shape)].size() == 1)
            op.kind = kOpReturnVar;
    }
}

uint8_t* VM_Dispatch(VMFrame* frame, uint8_t* sp)
{
    VMOp* ops = frame->run->ops;
    // The entry about to run; the loop steps through the entries by pointer.
    VMOp* op = ops + frame->handlerIndex;
    // The run's locals as a plain slot array; none when they are not one.
    RValue* slots = nullptr;
    uint32_t capacity = 0;
    // The branch counter, kept here between general routines as the count of
    // branches left below `quietUntil`, which have no side effect (the counter
    // is quietUntil - quiet); the one due to pump the window messages, or past
    // the sandbox limit, goes to the general routine. One register counts down.
    uint64_t quietUntil = 0;
    uint64_t quiet = 0;
    // The comparison epsilon, which only a general routine (a builtin) can
    // change. While it is not a number of 0 or more, every branch goes to the
    // general routines, which know what such an epsilon means.
    double epsilon = 0.0;
    double negatedEpsilon = -0.0;
    auto takeLocals = [&] {
        const LocalsView view = ViewOf(frame->locals);
        slots = view.slots;
        capacity = view.capacity;
    };
    // The running script's arguments, as the argument globals give them to
    // the general routines; kept here in step with every call and return the
    // loop makes itself.
    const RValue* args = nullptr;
    uint32_t argCount = 0;
    auto takeArguments = [&] {
        args = Script_CurrentArgs;
        argCount = args != nullptr ? uint32_t(std::max(Script_CurrentArgCount, 0)) : 0;
    };
    auto takeState = [&] {
        takeLocals();
        takeArguments();
        const uint64_t counter = g_VMBranchCounter;
        epsilon = g_MathEpsilon;
        negatedEpsilon = -epsilon;
        quietUntil = epsilon >= 0.0 ? std::max(counter, std::min(counter | 0xFFF, g_VMBranchLimit)) : counter;
        quiet = quietUntil - counter;
    };
    takeState();
    // The cell of a local of the run, or null.
    // The cell of a local of the run; a local outside the slot array goes to
    // the general routine.
#define VM_CELL(name, slot)                        \
    if (uint32_t(slot) >= capacity) goto general; \
    RValue* const name = &slots[slot]
    auto isReal = [](const RValue* v) { return v->kind == VALUE_REAL; };

    // Threaded dispatch: every fast entry jumps straight to the next one's
    // code, so that each has a jump of its own for the branch predictor.
    static const void* const kLabels[] = {
        &&general,       &&end,           &&pushInt,       &&pushDouble,    &&pushLocal,
        &&pushArgument,  &&popLocal,      &&convIntToVar,  &&branch,        &&branchTrue,
        &&branchFalse,   &&compareLocalConstBranch,        &&compareLocalsBranch,
        &&addLocals,     &&subLocals,     &&mulLocals,     &&addLocalConst, &&subLocalConst,
        &&mulLocalConst, &&arithVars,     &&arithConstVar, &&returnVar,
        &&callScript,    &&arithTopConst, &&popLocalBranch,
        &&pushLocalCall, &&pushProperty, &&popProperty, &&argumentProperty, &&popArgumentProperty,
        &&argumentPropertyArith,
        &&callValue,
    };
    static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == kOpCount, "a label for every kind");
#define VM_NEXT() goto* kLabels[op->kind]

    VM_NEXT();

pushInt:
    sp -= kVMSlot;
    VM_Write<int32_t>(sp, op->a);
    ++op;
    VM_NEXT();
pushDouble:
    sp -= 8;
    VM_Write<double>(sp, op->constant);
    ++op;
    VM_NEXT();
pushLocal: {
    VM_CELL(cell, op->a);
    const uint32_t kind = RValue_Kind(cell);
    if (kind == VALUE_UNSET || kind == VALUE_ARRAY) goto general;
    sp -= 16;
    if (VM_IsPlain(cell))
        CopyHalves(sp, cell);
    else
        RValue_CopyConstruct(VM_Var(sp), cell);
    ++op;
    VM_NEXT();
}
pushArgument: {
    if (uint32_t(op->a) >= argCount) goto general;
    const RValue* argument = &args[op->a];
    if (!IsBitCopied(argument) && !IsObjectValue(argument)) goto general;
    sp -= 16;
    CopyHalves(sp, argument);
    ++op;
    VM_NEXT();
}
popLocal: {
    VM_CELL(cell, op->a);
    if (!VM_IsPlain(cell) || !VM_IsPlain(VM_Var(sp))) goto general;
    CopyHalves(cell, sp);
    sp += 16;
    ++op;
    VM_NEXT();
}
convIntToVar: {
    const int32_t i = VM_Read<int32_t>(sp);
    sp -= VM_EntrySize(VM_TYPE_VARIABLE) - VM_EntrySize(VM_TYPE_INT);
    RValue* v = VM_Var(sp);
    v->val = double(i);
    v->kind = VALUE_REAL;
    ++op;
    VM_NEXT();
}
branch:
    if (quiet == 0) goto general;
    --quiet;
    op = ops + op->a;
    VM_NEXT();
branchTrue:
    if (quiet == 0) goto general;
    --quiet;
    op = VM_Read<int32_t>(sp) != 0 ? ops + op->a : op + 1;
    sp += kVMSlot;
    VM_NEXT();
branchFalse:
    if (quiet == 0) goto general;
    --quiet;
    op = VM_Read<int32_t>(sp) == 0 ? ops + op->a : op + 1;
    sp += kVMSlot;
    VM_NEXT();
compareLocalConstBranch: {
    VM_CELL(cell, op->a);
    if (!isReal(cell) || quiet == 0) goto general;
    --quiet;
    const int state = CompareState(cell->val - op->constant, epsilon, negatedEpsilon);
    // Going on past the branch (a loop's condition holding) is the common way.
    if (((op->compare >> state) & 1) != 0) [[unlikely]]
        op = ops + op->b;
    else
        op += 5;
    VM_NEXT();
}
compareLocalsBranch: {
    VM_CELL(x, op->a);
    VM_CELL(y, op->b);
    if (!isReal(x) || !isReal(y) || quiet == 0) goto general;
    --quiet;
    const int state = CompareState(x->val - y->val, epsilon, negatedEpsilon);
    if (((op->compare >> state) & 1) != 0) [[unlikely]]
        op = ops + op->c;
    else
        op += 4;
    VM_NEXT();
}
    // local = local <op> local, and local = local <op> constant: the result
    // takes the place of the first operand's copy, flags and all.
#define VM_ARITH_LOCALS(label, OP)                                                   \
    label : {                                                                        \
        VM_CELL(x, op->a);                                                           \
        VM_CELL(y, op->b);                                                           \
        VM_CELL(z, op->c);                                                           \
        if (!isReal(x) || !isReal(y) || !VM_IsPlain(z)) goto general;                \
        RValue result = *x;                                                          \
        result.val = x->val OP y->val;                                               \
        *z = result;                                                                 \
        op += 4;                                                                     \
        VM_NEXT();                                                                   \
    }
#define VM_ARITH_LOCAL_CONST(label, OP)                               \
    label : {                                                         \
        VM_CELL(x, op->a);                                            \
        VM_CELL(z, op->c);                                            \
        if (!isReal(x) || !VM_IsPlain(z)) goto general;               \
        RValue result = *x;                                           \
        result.val = x->val OP op->constant;                          \
        *z = result;                                                  \
        op += 4;                                                      \
        VM_NEXT();                                                    \
    }
    VM_ARITH_LOCALS(addLocals, +)
    VM_ARITH_LOCALS(subLocals, -)
    VM_ARITH_LOCALS(mulLocals, *)
    VM_ARITH_LOCAL_CONST(addLocalConst, +)
    VM_ARITH_LOCAL_CONST(subLocalConst, -)
    VM_ARITH_LOCAL_CONST(mulLocalConst, *)
#undef VM_ARITH_LOCALS
#undef VM_ARITH_LOCAL_CONST
arithVars: {
    // Two real variables: the result, a real variable, takes the lower one's place.
    RValue* b = VM_Var(sp);
    RValue* a = VM_Var(sp + 16);
    if (!isReal(a) || !isReal(b)) goto general;
    a->val = Arith(op->arith, a->val, b->val);
    sp += 16;
    ++op;
    VM_NEXT();
}
arithConstVar: {
    // A real variable below an int or a double.
    RValue* a = VM_Var(sp + 8);
    if (!isReal(a)) goto general;
    const double y = op->a == VM_TYPE_INT ? double(VM_Read<int32_t>(sp)) : VM_Read<double>(sp);
    a->val = Arith(op->arith, a->val, y);
    sp += 8;
    ++op;
    VM_NEXT();
}
returnVar: {
    // Back to the calling script, which gets the variable on top of its stack.
    if (frame->scriptDepth == 0) goto general;
    // Neither the return nor the call below counts branches: the count stays here.
    const VMSavedFrame* record = frame->savedFrame;
    sp = PopFrame<true, true>(frame, sp);
    ops = frame->run->ops;
    op = ops + frame->handlerIndex;
    slots = record->slots;
    capacity = record->capacity;
    args = reinterpret_cast<const RValue*>(frame->savedFrame + 1);
    argCount = uint32_t(frame->savedFrame->argCount);
    VM_NEXT();
}
arithTopConst: {
    // As the constant's push and the operation: the real variable on top takes the result.
    RValue* a = VM_Var(sp);
    if (!isReal(a)) goto general;
    a->val = Arith(op->arith, a->val, op->constant);
    op += 2;
    VM_NEXT();
}
popLocalBranch: {
    VM_CELL(cell, op->a);
    if (!VM_IsPlain(cell) || !VM_IsPlain(VM_Var(sp)) || quiet == 0) goto general;
    --quiet;
    CopyHalves(cell, sp);
    sp += 16;
    op = ops + op->b;
    VM_NEXT();
}
pushLocalCall: {
    VM_CELL(cell, op->a);
    if (!IsSetAndPlain(cell)) goto general;
    sp -= 16;
    CopyHalves(sp, cell);
    ++op;
    goto callScript;
}
    // A property of the object's own variables, found by its slot, when both
    // the value and what it replaces hold no references; a store only to a
    // writable data property of an object with the ordinary hooks. The rest
    // (the prototypes, accessors, the other hooks) goes to the general routine.
pushProperty: {
    RValue* target = VM_Var(sp);
    if (RValue_Kind(target) != VALUE_OBJECT || target->pObj == nullptr) goto general;
    const RValue* cell = ReadableCell(target->pObj, op, op->a);
    if (cell == nullptr) goto general;
    CopyHalves(sp, cell);
    ++op;
    VM_NEXT();
}
popProperty: {
    RValue* target = VM_Var(sp);
    const RValue* value = VM_Var(sp + 16);
    if (RValue_Kind(target) != VALUE_OBJECT || target->pObj == nullptr || !IsSetAndPlain(value)) goto general;
    RValue* cell = WritableCell(target->pObj, op, op->a);
    if (cell == nullptr) goto general;
    cell->v64 = value->v64;
    cell->kind = value->kind;
    sp += 32;
    ++op;
    VM_NEXT();
}
    // The same with the object an argument of the run, which is never
    // pushed: the argument's push goes to its general routine otherwise.
argumentProperty: {
    if (op->a >= Script_CurrentArgCount || Script_CurrentArgs == nullptr) goto general;
    const RValue* argument = &Script_CurrentArgs[op->a];
    if (!IsObjectValue(argument) || argument->pObj == nullptr) goto general;
    const RValue* cell = ReadableCell(argument->pObj, op, op->b);
    if (cell == nullptr) goto general;
    sp -= 16;
    CopyHalves(sp, cell);
    op += 2;
    VM_NEXT();
}
argumentPropertyArith: {
    // As the six instructions: a real read from the cell, the result stored
    // back in its place.
    if (op->a >= Script_CurrentArgCount || Script_CurrentArgs == nullptr) goto general;
    const RValue* argument = &Script_CurrentArgs[op->a];
    if (!IsObjectValue(argument) || argument->pObj == nullptr) goto general;
    RValue* cell = WritableCell(argument->pObj, op, op->b);
    if (cell == nullptr || !isReal(cell)) goto general;
    cell->val = Arith(op->arith, cell->val, op->constant);
    op += 6;
    VM_NEXT();
}
popArgumentProperty: {
    if (op->a >= Script_CurrentArgCount || Script_CurrentArgs == nullptr) goto general;
    const RValue* argument = &Script_CurrentArgs[op->a];
    const RValue* value = VM_Var(sp);
    if (!IsObjectValue(argument) || argument->pObj == nullptr || !IsSetAndPlain(value)) goto general;
    RValue* cell = WritableCell(argument->pObj, op, op->b);
    if (cell == nullptr) goto general;
    cell->v64 = value->v64;
    cell->kind = value->kind;
    sp += 16;
    op += 2;
    VM_NEXT();
}
callScript: {
    // The call remembers the script and the code it entered last, which it
    // enters again while nothing has changed what a script call enters (the
    // code epoch). Code whose entry is its end is not remembered: its call
    // leaves the run. Only the way back is given to the callee; the rest of
    // where the caller stands is set for the routines that may report an error.
    const int32_t returnIndex = op->index + 1;
    const VMCodeRun* callee = op->calleeRun;
    if (op->calleeEpoch != g_VMCodeEpoch) [[unlikely]] {
        g_VMBranchCounter = quietUntil - quiet;
        frame->handlerIndex = returnIndex;
        frame->executing = op->position;
        frame->position = op->next;
        CScript* script = Script_Get(op->a);
        // A copy of the stack pointer goes by reference: the loop's own stays in a register.
        uint8_t* at = sp;
        callee = CalleeOf(script, op->b, at, frame);
        sp = at;
        if (callee == nullptr) {
            op->calleeEpoch = 0;
            goto afterCall;
        }
        op->calleeScript = script;
        op->calleeRun = callee;
        op->calleeEpoch = callee->entryOffset < callee->size ? g_VMCodeEpoch : 0;
        if (op->calleeEpoch == 0) {
            uint8_t* entered = EnterCode(script, callee, op->b, sp, frame, returnIndex, {slots, capacity});
            if (entered == nullptr) goto afterCall;
            return entered;
        }
    }
    uint8_t* entered = EnterCode(op->calleeScript, callee, op->b, sp, frame, returnIndex, {slots, capacity});
    if (entered == nullptr) goto afterCall;
    args = reinterpret_cast<const RValue*>(entered + sizeof(VMSavedFrame));
    argCount = uint32_t(op->b);
    sp = entered;
    ops = callee->ops;
    op = ops + callee->entryIndex;
    if (callee->locals == VMCodeRun::kLocalsMade) {
        takeLocals();
    } else {
        slots = nullptr;
        capacity = 0;
    }
    VM_NEXT();
}
callValue: {
    // A function object's code entered as a script call is, with the receiver
    // (an object) as self and other, and the locals enclosed by the function's
    // captured scope. The call remembers the run information of the code it
    // entered last, as a script call does. The rest goes to the general
    // routine: other callees, receivers that hold references, code not yet
    // checked.
    const RValue* callee = VM_Var(sp);
    const RValue* receiver = VM_Var(sp + 16);
    if (!IsObjectValue(callee) || callee->pObj == nullptr || callee->pObj->m_objectKind != OBJECT_KIND_FUNCTION ||
        RValue_NeedsFree(receiver))
        goto general;
    auto* function = static_cast<CScriptRef*>(callee->pObj);
    CCode* code = InRunCodeOf(function, op->b);
    if (code == nullptr) goto general;
    const VMCodeRun* calleeRun = op->calleeRun;
    if (op->calleeEpoch != g_VMCodeEpoch || calleeRun->code != code ||
        calleeRun->entryOffset != code->m_entryOffset) {
        if (code->m_pVM == nullptr || code->m_pVM->m_size <= 0) goto general;
        const VMBuffer::CheckedEntry* checked = code->m_pVM->Checked(code->m_entryOffset);
        calleeRun = checked != nullptr ? VM_CodeRunOf(code, nullptr) : nullptr;
        if (calleeRun == nullptr || calleeRun->entryOffset >= calleeRun->size) goto general;
        op->calleeRun = calleeRun;
        op->calleeEpoch = g_VMCodeEpoch;
    }
    VVObjectBase* enclosing =
        IsObjectValue(&function->m_capturedScope) ? function->m_capturedScope.pObj : nullptr;
    if (enclosing != nullptr && calleeRun->locals != VMCodeRun::kLocalsMade) goto general;
    CInstance* self = IsObjectValue(receiver) && receiver->pObj != nullptr ? VVObjectBase_AsSelf(receiver->pObj)
                                                                         : frame->self;
    frame->executing = op->position;
    frame->position = op->next;
    uint8_t* entered =
        EnterCode(nullptr, calleeRun, op->b, sp + 32, frame, op->index + 1, {slots, capacity});
    if (entered == nullptr) {
        // Reported: undefined takes the place of the call's values.
        sp += 16 * (op->b + 1);
        RValue_SetUndefined(VM_Var(sp));
        goto afterCall;
    }
    frame->self = self;
    frame->other = self;
    args = reinterpret_cast<const RValue*>(entered + sizeof(VMSavedFrame));
    argCount = uint32_t(op->b);
    sp = entered;
    ops = calleeRun->ops;
    op = ops + calleeRun->entryIndex;
    if (calleeRun->locals == VMCodeRun::kLocalsMade) {
        frame->locals->m_pEnclosingScope = enclosing;
        takeLocals();
    } else {
        slots = nullptr;
        capacity = 0;
    }
    VM_NEXT();
}
afterCall:
    // A call that entered nothing: the caller goes on, unless an error stopped the run.
    if (frame->position >= VM_CodeSize(frame)) {
        g_VMBranchCounter = quietUntil - quiet;
        return sp;
    }
    op = ops + frame->handlerIndex;
    takeArguments();
    VM_NEXT();
end:
    g_VMBranchCounter = quietUntil - quiet;
    frame->handlerIndex = op->index;
    frame->position = VM_CodeSize(frame);
    return sp;
general:
    // The general routine of the instruction.
    g_VMBranchCounter = quietUntil - quiet;
    frame->executing = op->position;
    frame->position = op->next;
    frame->handlerIndex = op->index + 1;
    sp = reinterpret_cast<VMHandler>(op->handler)(op->word, sp, frame->run->bytes + op->position + 4, frame);
    if (frame->position >= VM_CodeSize(frame)) return sp;
    ops = frame->run->ops;
    op = ops + frame->handlerIndex;
    takeState();
    VM_NEXT();
#undef VM_NEXT
#undef VM_CELL
}
