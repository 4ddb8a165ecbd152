// Pushes and pops: constants of the bytecode, local, global and builtin
// variables, the variables of the instances an instance target names, and
// the rearrangements of the stack (dup, the swap form of pop, popz).
#include <cstring>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Instances.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "code/Variable_Target.h"
#include "code/vm/VM_Handlers.h"
#include "code/vm/VM_Image.h"
#include "foundation/JS_Call.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

namespace {

// These values share one number space with the 16-byte-free immediate of an instruction and with a
// target slot read from the stack. Targets of zero and up name no constant here: they reach the
// default branches of ReadVariable and WriteVariable, which look them up as objects or instances.
// The two object targets, -9 and -10, are split off before those switches and go through
// VM_ReadProperty and VM_WriteProperty instead.
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetGlobalOrSelf = -6;
constexpr int32_t kTargetLocal = -7;
constexpr int32_t kTargetLocalOrSelf = -8;
constexpr int32_t kTargetProperty = -9;
constexpr int32_t kTargetKey = -10;
constexpr int32_t kTargetGlobalScope = -11;
constexpr int32_t kTargetScope = -12;
constexpr int32_t kTargetArgument = -13;
constexpr int32_t kTargetUnset = -14;

// One decoded variable access. TakeReference fills it from the instruction word, the operand and
// the stack; PushVariable and DoPop then choose their path by it. A word without an operand
// changes only the target and the mismatch, so id stays -1 and no index is set.
struct VarRef {
    int32_t id = -1;
    int32_t index = ARRAY_INDEX_NONE;
    int32_t target = 0;
    // DoPop takes VALUE_FLAG_CONFIGURABLE off the value when this is set, but only on the way to
    // WriteVariable: an access to an object target returns before that step, and a push does not
    // look at it.
    bool clearConfigurable = false;
    // For a target taken from the stack, the object target whose entries
    // (-9 one, -10 two) the check of the code counted below the reference:
    // the constant it found there, 0 none. An access whose target is an
    // object target other than the counted one, or one where none was
    // counted (also in a word without a reference), is a mismatch: it takes
    // the counted entries and fails, so the stack stays as the check left it.
    int32_t counted = 0;
    bool mismatch = false;
    bool fromStack = false;
};

// Splits accesses in two: those that hold an object (and a key) on the stack below the reference,
// and those that name a variable by target and id alone.
bool IsPropertyTarget(const VarRef& ref)
{
    return ref.target == kTargetProperty || ref.target == kTargetKey;
}

// The object entries below the reference of an access to that target.
int ObjectEntries(int32_t target)
{
    // Callers multiply this by 16, since each object entry is a whole variable entry. With two,
    // the object lies on top and the key 16 bytes further up in memory, which is the order in
    // which the property access is built.
    return target == kTargetKey ? 2 : target == kTargetProperty ? 1 : 0;
}

// Reports an access refused for its target.
void ReportObjectTarget(VMFrame* frame, const char* what, const VarRef& ref)
{
    // The order of the tests matters: an access without a reference also has a count of 0, and
    // would otherwise be reported as a target taken from the stack.
    if (!ref.fromStack)
        VM_Error(frame, "%s :: Execution Error - object target %d without a variable reference", what, int(ref.target));
    else if (ref.counted != 0)
        VM_Error(frame, "%s :: Execution Error - target %d taken from the stack is not the object target %d of the code",
                 what, int(ref.target), int(ref.counted));
    else
        VM_Error(frame, "%s :: Execution Error - object target %d taken from the stack is not a constant of the code",
                 what, int(ref.target));
}

// Takes the reference, and from the stack its index and target.
uint8_t* TakeReference(uint32_t word, const uint8_t* operand, uint8_t* sp, VMFrame* frame, VarRef& ref)
{
    // The immediate of the word is the target unless the reference says below that the stack holds
    // one, which then replaces it.
    ref.target = VM_Immediate(word);
    if ((word & kVMHasOperand) == 0) {
        // The check counts no object entries for an access without a reference.
        ref.mismatch = IsPropertyTarget(ref);
        return sp;
    }
    // Bits 0-27 are the id, bit 28 asks for the configurable flag to be cleared, bit 29 clear
    // means the target is on the stack, bit 30 adds the instance base to the target, and bit 31
    // clear means an index is on the stack. So 0xA0000005 is id 5 with no index and the target of
    // the word, and takes nothing from the stack.
    const uint32_t reference = VM_Read<uint32_t>(operand);
    ref.id = int32_t(reference & 0x0FFFFFFF);
    ref.clearConfigurable = (reference & 0x10000000u) != 0;
    // The index lies above the target, so it has to be taken first; read the other way round, each
    // would be used as the other.
    if ((reference & 0x80000000u) == 0) {
        ref.index = VM_Read<int32_t>(sp);
        sp += kVMSlot;
    }
    ref.fromStack = (reference & 0x20000000u) == 0;
    if (ref.fromStack) {
        ref.target = VM_Read<int32_t>(sp);
        sp += kVMSlot;
    }
    // The instance offset wraps as the 32-bit target does: past the largest
    // int the sum is negative and names no instance.
    if ((reference & 0x40000000u) != 0) ref.target = int32_t(uint32_t(ref.target) + uint32_t(kInstanceIdBase));
    // The comparison comes after the instance offset was added, so it judges the target that the
    // access will really use. The count belongs to the instruction under way, whose number is
    // handlerIndex - 1.
    if (ref.fromStack) {
        const VMBuffer* buffer = frame->run != nullptr ? frame->run->buffer : nullptr;
        ref.counted = buffer != nullptr ? buffer->m_pStackObjectTargets[frame->handlerIndex - 1] : 0;
        // With -9 counted, a target of -9 passes and a target of 5 is a mismatch, as one object
        // entry would be left lying. With 0 counted, 5 passes and -9 is a mismatch, as it would
        // take an entry the check never set aside for it.
        ref.mismatch = ref.target != ref.counted && (ref.counted != 0 || IsPropertyTarget(ref));
    }
    return sp;
}

VVObjectBase* AsObject(CInstance* instance)
{
    return VVObjectBase_FromSelf(instance);
}

// Ids of slot variables start at kVariableSlotBase, so the slot is the id less that base. The
// result can be null, and the callers test for it before they touch the cell.
RValue* LocalCell(VMFrame* frame, int32_t id)
{
    return Variable_SlotCell(frame->locals, id - kVariableSlotBase);
}

// The object index a message shows for a target.
int32_t ShownTarget(VMFrame* frame, int32_t target)
{
    // Only a self that is a real instance has an object index to show; for other kinds of self,
    // and for other targets, the message shows the raw target number.
    if (target == kTargetSelf && frame->self != nullptr &&
        AsObject(frame->self)->m_objectKind == OBJECT_KIND_INSTANCE)
        return Code_ObjectIndexOf(frame->self);
    return target;
}

const char* NameOf(VMFrame* frame, int32_t target, int32_t id)
{
    // The result goes straight into %s of the error messages, so a variable without a name must
    // still give a string.
    const char* name = Variable_GetName(VM_FrameName(frame), target, id);
    return name != nullptr ? name : "<unknown variable>";
}

const char* NameOf(VMFrame* frame, const VarRef& ref)
{
    return NameOf(frame, ref.target, ref.id);
}

// The locals object and each enclosing scope: the first that holds the slot.
RValue* ScopeCell(VMFrame* frame, int32_t slot, bool mustBeSet, VVObjectBase** holder = nullptr)
{
    // With mustBeSet an unset cell does not end the walk, so a variable declared but unset in an
    // inner scope lets the same slot of an outer scope be found. The holder is written only when a
    // cell is found; the caller starts it at null.
    for (VVObjectBase* scope = frame->locals; scope != nullptr; scope = scope->m_pEnclosingScope) {
        if (scope->m_slotCount <= slot) continue;
        RValue* cell = Variable_SlotCell(scope, slot);
        if (cell != nullptr && (!mustBeSet || RValue_Kind(cell) != VALUE_UNSET)) {
            if (holder != nullptr) *holder = scope;
            return cell;
        }
    }
    return nullptr;
}

// Argument n (bits 0-7 of the id) of the running script, or of the call of
// an enclosing scope (depth in bits 8-15); an argument past the count is no
// argument.
RValue* ArgumentCell(VMFrame* frame, const VarRef& ref)
{
    // An id of 0x0203 is argument 3 of the scope two levels out, while 0x0003 is argument 3 of the
    // running script. Null makes a read fail in ReadVariable, and makes a write report its own
    // error in WriteVariable.
    const int32_t n = ref.id & 0xFF, depth = (ref.id >> 8) & 0xFF;
    if (depth != 0) return VM_EnclosingArgument(frame, n, depth);
    if (n >= Script_CurrentArgCount || Script_CurrentArgs == nullptr) return nullptr;
    return &Script_CurrentArgs[n];
}

// Reads the variable into `out` by the target; false when the read failed.
// The object targets (-9, -10) never come here: they read a property.
bool ReadVariable(VMFrame* frame, const VarRef& ref, RValue* out)
{
    // The caller hands in `out` already marked unset, so a branch that returns true without
    // writing a value is still noticed: PushVariable looks at the kind afterwards.
    switch (ref.target) {
    case kTargetSelf: return Variable_GetValue(AsObject(frame->self), ref.id, ref.index, out);
    case kTargetOther: return Variable_GetValue(AsObject(frame->other), ref.id, ref.index, out);
    // The flag selects the message about a missing instance in PushVariable, which cleared it
    // before the call.
    case kTargetNoone: g_VariableNoInstance = 1; return false;
    case kTargetGlobal: return Variable_GetGlobal(ref.id, ref.index, out);
    case kTargetGlobalOrSelf:
        if (Variable_GetGlobalFlag(ref.id) != 0) return Variable_GetGlobal(ref.id, ref.index, out);
        return Variable_GetValue(AsObject(frame->self), ref.id, ref.index, out);
    case kTargetLocal: {
        RValue* cell = LocalCell(frame, ref.id);
        return cell != nullptr && RValue_GetIndexed(out, cell, ref.index);
    }
    case kTargetLocalOrSelf: {
        // An id below the slot base cannot be a local slot and goes straight to self. A local
        // whose read fails falls through to self as well, so the local comes first but does not
        // have to exist.
        RValue* cell = ref.id >= kVariableSlotBase ? LocalCell(frame, ref.id) : nullptr;
        if (cell != nullptr && RValue_GetIndexed(out, cell, ref.index)) return true;
        return Variable_GetValue(AsObject(frame->self), ref.id, ref.index, out);
    }
    case kTargetGlobalScope: return Variable_GetInScope(ref.id, ref.index, out);
    case kTargetScope: {
        const int32_t slot = ref.id - kVariableSlotBase;
        // Unlike ScopeCell, this walk judges the element read and not only the cell: an index that
        // cannot be read in an inner scope, or an element that is unset there, sends the search on
        // to the next scope out.
        for (VVObjectBase* scope = frame->locals; scope != nullptr; scope = scope->m_pEnclosingScope) {
            RValue* cell = scope->m_slotCount > slot ? Variable_SlotCell(scope, slot) : nullptr;
            if (cell == nullptr) continue;
            // Each try reads into a value of its own, so that a scope that is passed over leaves
            // `out` as it was. Its kind starts as unset, so a read that writes nothing is not
            // taken for a found value.
            RValue value;
            RValue_SetUndefined(&value);
            value.kind = VALUE_UNSET;
            if (RValue_GetIndexed(&value, cell, ref.index) && RValue_Kind(&value) != VALUE_UNSET) {
                // The found value moves into `out` with whatever it holds, which is why `value` is
                // not released on this path; releasing it too would let go of the same string or
                // array twice.
                RValue_Release(out);
                *out = value;
                return true;
            }
            RValue_Release(&value);
        }
        return false;
    }
    // The argument is copied whole and the index is not looked at; a missing argument is a failed
    // read.
    case kTargetArgument: {
        RValue* argument = ArgumentCell(frame, ref);
        if (argument == nullptr) return false;
        RValue_Assign(out, argument);
        return true;
    }
    // Leaves `out` unset and still succeeds. PushVariable exempts this target from its not-set
    // error, so the code gets an unset entry on its stack.
    case kTargetUnset: return true;
    default: return Variable_GetFromTarget(ref.target, ref.id, ref.index, out);
    }
}

} // namespace

// Takes the raw target, without the replacement of self by an object index that ShownTarget makes
// for the messages of this file.
const char* VM_AccessObjectName(const VMPropertyAccess& access)
{
    return Variable_GetTargetObjectName(access.target);
}

const char* VM_AccessName(const VMPropertyAccess& access)
{
    // The lookup needs the frame as well as the target and id, because it starts from the name of
    // the code that the frame runs; that is why an access carries its frame.
    return NameOf(access.frame, access.target, access.id);
}

namespace {

// On each path the index, target and object entries give way to exactly one variable entry, even
// when the read fails. The code that follows was checked against that stack, so an error path that
// pushed nothing would shift every entry under it.
uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    VarRef ref;
    sp = TakeReference(word, operand, sp, frame, ref);
    if (ref.mismatch) [[unlikely]] {
        const int entries = ObjectEntries(ref.counted);
        for (int i = 0; i < entries; ++i) VM_ReleaseVar(sp + 16 * i);
        // Two counted entries free 32 bytes and the result takes 16, so sp rises by 16; with one
        // entry it stays, and with none it falls by 16.
        sp += 16 * entries - 16;
        RValue_SetUndefined(VM_Var(sp));
        ReportObjectTarget(frame, "Push", ref);
        return sp;
    }
    if (IsPropertyTarget(ref)) {
        const bool keyed = ref.target == kTargetKey;
        // The access points at the entries on the stack themselves, so they may be released only
        // once the read has returned.
        VMPropertyAccess access{VM_Var(sp), keyed ? VM_Var(sp + 16) : nullptr, ref.id, ref.index, frame,
                                ref.target};
        // The result is built apart from the stack because its final place is still occupied: by
        // the object for -9, by the key for -10. After both are released its bytes are moved
        // there, and the stack owns it.
        RValue read;
        VM_ReadProperty(access, &read);
        // Set back to this frame after the read, because builtins such as the ones for try blocks
        // find their run through this global.
        VM_CurrentFrame = frame;
        VM_ReleaseVar(sp);
        if (keyed) VM_ReleaseVar(sp + 16);
        sp += keyed ? 16 : 0;
        std::memcpy(sp, &read, sizeof(RValue));
        // The throw is sent on only once the result lies in place. VM_Catch releases the stack by
        // the shape recorded after the instruction, so the entry has to be there and be valid by
        // then.
        if (JS_Unwinding()) VM_ThrowUncaught(frame);
        return sp;
    }
    sp -= 16;
    RValue* out = VM_Var(sp);
    RValue_SetUndefined(out);
    // Unset marks an entry that nothing was read into, which the checks below tell apart from a
    // variable that really holds undefined.
    out->kind = VALUE_UNSET;
    g_VariableNoInstance = 0;
    const bool read = ReadVariable(frame, ref, out);
    // A failed read is explained by its most exact cause first: an index out of range, then a
    // target without an instance, then the general message.
    if (!read) {
        const char* name = NameOf(frame, ref);
        const int32_t shown = ShownTarget(frame, ref.target);
        if (g_ArrayIndexError.flag != 0) {
            const ArrayIndexErrorRecord& e = g_ArrayIndexError;
            VM_Error(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     int(e.row), int(e.column), int(e.rowCount), int(e.rowLength), int(shown), name,
                     int(ref.id), int(ref.index));
        } else if (g_VariableNoInstance != 0) {
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", int(ref.target),
                     Code_ObjectName(ref.target));
        } else {
            VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", int(shown), name,
                     int(ref.id), int(ref.index));
        }
    } else if (RValue_Kind(out) == VALUE_UNSET && !g_ObjectModelFlag && ref.target != kTargetUnset) {
        // The read itself worked but found an unset value. That is an error only while
        // g_ObjectModelFlag is off; with it on, the unset entry stays and the instruction that
        // uses it decides, as DoPopNull does.
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.",
                 Variable_GetTargetObjectName(ShownTarget(frame, ref.target)), NameOf(frame, ref), int(ref.id),
                 int(ref.index));
    }
    return sp;
}

// Writes (or deletes) the variable by the target. `result` is the delete's
// answer. The object targets (-9, -10) never come here: they write a property.
bool WriteVariable(VMFrame* frame, const VarRef& ref, RValue* value, bool remove, bool& result)
{
    // Returns true although nothing was written: the error is already reported, and false would
    // make DoPop report a second one about a failed set.
    auto invalid = [&] {
        VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", int(ref.target),
                 NameOf(frame, ref));
        return true;
    };
    // A delete is settled here for all targets, so the switch below handles stores only. The
    // answer in `result` goes to the code as a boolean, while the return value says whether DoPop
    // should report an error.
    if (remove) {
        switch (ref.target) {
        case kTargetLocal: {
            RValue* cell = LocalCell(frame, ref.id);
            // The local is left as it is; the answer is true only if its cell exists and already
            // holds undefined.
            result = cell != nullptr && RValue_Kind(cell) == VALUE_UNDEFINED;
            return true;
        }
        case kTargetGlobalScope: result = Variable_DeleteInScope(ref.id, ref.index); return true;
        case kTargetScope: {
            // No set cell in any scope is a failed write. A cell that is found but not
            // configurable is no error: the delete answers false and the value stays.
            RValue* cell = ScopeCell(frame, ref.id - kVariableSlotBase, true);
            if (cell == nullptr) return false;
            result = (cell->flags & VALUE_FLAG_CONFIGURABLE) != 0;
            if (result) RValue_Release(cell);
            return true;
        }
        default: result = false; return true;
        }
    }
    switch (ref.target) {
    case kTargetSelf: return Variable_SetValue(AsObject(frame->self), ref.id, ref.index, value);
    case kTargetOther: return Variable_SetValue(AsObject(frame->other), ref.id, ref.index, value);
    case kTargetGlobal: Variable_SetGlobal(ref.id, ref.index, value); return true;
    case kTargetGlobalOrSelf:
    case kTargetLocalOrSelf:
        // The global flag of the id decides between the global object and self for both of these
        // targets.
        if (Variable_GetGlobalFlag(ref.id) != 0) {
            Variable_SetGlobal(ref.id, ref.index, value);
            return true;
        }
        return Variable_SetValue(AsObject(frame->self), ref.id, ref.index, value);
    case kTargetLocal: {
        RValue* cell = LocalCell(frame, ref.id);
        if (cell == nullptr) return false;
        VMOwner owner(frame->locals);
        RValue_SetIndexed(cell, value, ref.index);
        // Success is read from the global error flag, which DoPop clears just before the call. A
        // flag left over from an earlier access would turn a good store into a reported failure.
        return g_ArrayIndexError.flag == 0;
    }
    case kTargetGlobalScope: Variable_SetInScope(ref.id, ref.index, value); return true;
    case kTargetScope: {
        VVObjectBase* holder = nullptr;
        // The store goes only to a variable that is already set in some scope; none is created
        // here, and the write fails when the walk finds none. The owner is the scope that holds
        // the cell, which need not be the locals of the frame.
        RValue* cell = ScopeCell(frame, ref.id - kVariableSlotBase, true, &holder);
        if (cell == nullptr) return false;
        VMOwner owner(holder);
        RValue_SetIndexed(cell, value, ref.index);
        return true;
    }
    case kTargetArgument: {
        // The argument is replaced whole: the target has no elements, and an
        // index given with it goes unused, as it does on a read.
        RValue* argument = ArgumentCell(frame, ref);
        // A missing argument reports its own error and still returns true, so that DoPop adds no
        // second message.
        if (argument != nullptr)
            RValue_Assign(argument, value);
        else
            VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", int(ref.id & 0xFF), 0);
        return true;
    }
    case kTargetAll:
    case kTargetNoone:
    case kTargetUnset: return invalid();
    default:
        // A target from the stack can be any 32-bit number, including one that turned negative
        // when the instance offset wrapped. Negative numbers without a case above are refused here
        // instead of being looked up as an instance.
        if (ref.target < 0) return invalid();
        return Variable_SetOnTarget(ref.target, ref.id, ref.index, value);
    }
}

} // namespace

// Strings and variables are moved, not copied: no count is raised, so afterwards the caller has to
// drop the stack entry without releasing it and release the value instead. Floats and ints become
// reals, longs stay 64-bit integers, and a type that has no entry form gives undefined and false.
bool VM_EntryToValue(int type, uint8_t* at, RValue* value)
{
    switch (type) {
    case VM_TYPE_DOUBLE: RValue_SetReal(value, VM_Read<double>(at)); return true;
    case VM_TYPE_FLOAT: RValue_SetReal(value, double(VM_Read<float>(at))); return true;
    case VM_TYPE_INT: RValue_SetReal(value, double(VM_Read<int32_t>(at))); return true;
    case VM_TYPE_LONG: RValue_SetInt64(value, VM_Read<int64_t>(at)); return true;
    case VM_TYPE_BOOL: RValue_SetBool(value, VM_Read<int32_t>(at) != 0); return true;
    case VM_TYPE_VARIABLE: std::memcpy(value, at, sizeof(RValue)); return true;
    case VM_TYPE_STRING:
        value->pRefString = VM_Read<RefString*>(at);
        value->flags = 0;
        value->kind = VALUE_STRING;
        return true;
    default: RValue_SetUndefined(value); return false;
    }
}

// The stack grows downwards, so a push lowers sp by the size of the entry and then writes at the
// new sp. Constants are copied from the operand byte for byte; only strings and variables need
// more than that.
uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    VMOwner owner;
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= kVMSlot;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_STRING: {
        const char* text = Bytecode_String(VM_Read<int32_t>(operand));
        sp -= kVMStringEntry;
        // The entry holds a new RefString that belongs to the stack, and whoever takes the entry
        // off has to release it. An index without a text pushes a null pointer, so the entry still
        // has its full size.
        VM_Write<RefString*>(sp, text != nullptr ? RefString_Create(text) : nullptr);
        return sp;
    }
    case VM_TYPE_DEBUG_STRING: {
        // Only a debugger's watches have such strings, from their own table.
        const int32_t index = VM_Read<int32_t>(operand);
        // An index outside the table, negative ones included, is treated like a missing text and
        // pushes null.
        const char* text = index >= 0 && index < g_VMDebugStringCount ? g_VMDebugStrings[index] : nullptr;
        sp -= kVMStringEntry;
        VM_Write<RefString*>(sp, text != nullptr ? RefString_Create(text) : nullptr);
        return sp;
    }
    // The value sits in the instruction word itself and no operand is read; it is pushed as an
    // int, the same entry that DoPushI makes.
    case VM_TYPE_SHORT:
        sp -= kVMSlot;
        VM_Write<int32_t>(sp, VM_Immediate(word));
        return sp;
    case VM_TYPE_VARIABLE: {
        // A whole local that holds a value, the commonest read, straight from its slot.
        const VVObjectBase* locals = frame->locals;
        if ((word & kVMHasOperand) != 0 && VM_Immediate(word) == kTargetLocal && locals != nullptr &&
            locals->m_pSlots != nullptr) {
            const uint32_t reference = VM_Read<uint32_t>(operand);
            const int32_t slot = int32_t(reference & 0x0FFFFFFF) - kVariableSlotBase;
            // The top three bits must be 101: no index on the stack, no instance offset, and the
            // target taken from the word. Any other pattern means there are entries to take off or
            // a target to work out, which PushVariable does. The slot is tested against the
            // capacity because the slot array is read directly here.
            if ((reference & 0xE0000000u) == 0xA0000000u && slot >= 0 && slot < locals->m_slotCapacity) {
                const RValue* cell = &locals->m_pSlots[slot];
                const uint32_t kind = RValue_Kind(cell);
                // An unset local has to reach PushVariable to be reported, and an array takes the
                // general read.
                if (kind != VALUE_UNSET && kind != VALUE_ARRAY) {
                    sp -= 16;
                    // A plain value holds nothing that is counted, so its bytes are enough; others
                    // need a copy that claims what they hold.
                    if (VM_IsPlain(cell))
                        std::memcpy(sp, cell, sizeof(RValue));
                    else
                        RValue_CopyConstruct(VM_Var(sp), cell);
                    return sp;
                }
            }
        }
        return PushVariable(word, sp, operand, frame);
    }
    default: return sp;
    }
}

namespace {

// Pushes a variable entry holding a copy of the cell, unset when there is no
// cell; false when what was pushed is unset, so the caller reports the read.
bool PushCopyOfCell(uint8_t*& sp, RValue* cell)
{
    // The caller's sp moves even when there is no cell, so the entry is in place before the caller
    // reports its error.
    sp -= 16;
    RValue* out = VM_Var(sp);
    RValue_SetUndefined(out);
    out->kind = VALUE_UNSET;
    if (cell != nullptr) RValue_CopyConstruct(out, cell);
    return RValue_Kind(out) != VALUE_UNSET;
}

} // namespace

// Short form of a push of a whole local: only the id bits of the operand count, and neither an
// index nor a target is taken from the stack.
uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t id = int32_t(VM_Read<uint32_t>(operand) & 0x0FFFFFFF);
    if (!PushCopyOfCell(sp, LocalCell(frame, id))) {
        const char* name = Variable_GetName(VM_FrameName(frame), kVariableScopeLocal, id);
        VM_Error(frame, "local variable %s(%d, %d) not set before reading it.", name ? name : "<unknown>",
                 int(id), int(ARRAY_INDEX_NONE));
    }
    return sp;
}

// Works as DoPushLocal does, on the slots of the global object.
uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t id = int32_t(VM_Read<uint32_t>(operand) & 0x0FFFFFFF);
    if (!PushCopyOfCell(sp, Variable_SlotCell(g_pGlobalObject, id - kVariableSlotBase))) {
        const char* name = Variable_GetName(VM_FrameName(frame), kVariableScopeGlobal, id);
        VM_Error(frame, "global variable name '%s' index (%d) not set before reading it.",
                 name ? name : "<unknown>", int(id));
    }
    return sp;
}

uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t id = int32_t(VM_Read<uint32_t>(operand) & 0x0FFFFFFF);
    sp -= 16;
    RValue* out = VM_Var(sp);
    // The entry starts as 0, so an id out of range leaves a valid real on the stack behind the
    // error. The mask keeps the id from being negative, which leaves only the upper bound to test.
    RValue_SetReal(out, 0.0);
    if (id < g_BuiltinVariableCount)
        Variable_BuiltInEntry(id).getter(nullptr, ARRAY_INDEX_NONE, out);
    else
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", int(id),
                 g_BuiltinVariableCount);
    return sp;
}

uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*)
{
    sp -= kVMSlot;
    VM_Write<int32_t>(sp, VM_Immediate(word));
    return sp;
}

namespace {

// The entries that the rearrangement of DoPop drops (its M bytes, from the
// top once the moved entry is in place) let go of the strings and values
// they hold. Their types come from the stack the check recorded before the
// instruction, rearranged as the instruction does.
void ReleaseDropped(VMFrame* frame, uint8_t* sp, int n, int m)
{
    const VMBuffer* buffer = frame->run != nullptr ? frame->run->buffer : nullptr;
    const int32_t instruction = frame->handlerIndex - 1;
    // Without a recorded shape the types of the entries are unknown, and nothing is released:
    // taking a number for a pointer would be worse than keeping a value too long.
    if (m <= 0 || buffer == nullptr || buffer->m_pShapes == nullptr || instruction < 0 ||
        instruction >= buffer->m_instructionCount || buffer->m_pShapes[instruction] < 0)
        return;
    // A copy, as the steps below rearrange it while the recorded shape serves each later run of
    // the instruction. Its last element is the top of the stack.
    std::vector<uint8_t> shape = buffer->m_stackShapes[size_t(buffer->m_pShapes[instruction])];
    if (shape.empty()) return;
    const uint8_t moved = shape.back();
    shape.pop_back();
    size_t below = shape.size();
    // Steps down over the entries that make up the N bytes, to find where the moved entry now
    // lies. Take variables A, B, C with C on top and N = M = 16: C goes below B, the shape becomes
    // A, C, B, and the loop after this releases B. A type above VM_TYPE_STRING is no plain entry
    // and stops the walk.
    for (int bytes = 0; bytes < n && below > 0 && shape[below - 1] <= VM_TYPE_STRING;)
        bytes += VM_EntrySize(shape[--below]);
    shape.insert(shape.begin() + long(below), moved);
    uint8_t* at = sp;
    // Runs from the top down, with `at` rising through memory as the shape loses its last element.
    // Only variables and strings hold something to let go; the other types just move the position
    // on.
    for (int bytes = 0; bytes < m && !shape.empty() && shape.back() <= VM_TYPE_STRING; shape.pop_back()) {
        const uint8_t type = shape.back();
        if (type == VM_TYPE_VARIABLE) VM_ReleaseVar(at);
        else if (type == VM_TYPE_STRING) VM_ReleaseString(at);
        at += VM_EntrySize(type);
        bytes += VM_EntrySize(type);
    }
}

} // namespace

// Two instructions in one: with a short as first type it rearranges the stack, otherwise it stores
// or deletes a variable. For a store the first type tells where the value lies: above the
// reference for int, below the reference and its object entries for variable.
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int t1 = VM_Type1(word), t2 = VM_Type2(word);
    if (t1 == VM_TYPE_SHORT) {
        // The top entry moves below the N bytes above it; then M bytes are dropped.
        const int size = VM_EntrySize(t2);
        // Both counts are signed bytes in units of 4 bytes: low bits of 0x0404 give N = 16 and M =
        // 16, one variable entry each.
        const int n = 4 * int(int8_t(word & 0xFF)), m = 4 * int(int8_t((word >> 8) & 0xFF));
        uint8_t saved[16];
        std::memcpy(saved, sp, size_t(size));
        std::memmove(sp, sp + size, size_t(n));
        std::memcpy(sp + n, saved, size_t(size));
        // Has to follow the moves and precede the return, since it reads the dropped entries from
        // sp in their new order.
        ReleaseDropped(frame, sp, n, m);
        return sp + m;
    }
    if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }

    VarRef ref;
    RValue objects[2];
    RValue value;
    RValue_SetUndefined(&value);
    bool remove = false;
    if (t1 == VM_TYPE_INT) {
        // A refused type returns before anything is taken, so sp is unchanged.
        if (t2 == VM_TYPE_FLOAT || !VM_EntryToValue(t2, sp, &value)) {
            VM_Error(frame, "Pop :: Execution Engine");
            return sp;
        }
        // A long on top is stored as a real.
        if (t2 == VM_TYPE_LONG) RValue_SetReal(&value, double(value.v64));
        sp += VM_EntrySize(t2);
    }
    sp = TakeReference(word, operand, sp, frame, ref);
    // The object entries lie right below the reference (and above the value
    // when it is below).
    const int objectEntries = ObjectEntries(ref.mismatch ? ref.counted : ref.target);
    // The objects move out of the stack into `objects`, which then owns them, so each path from
    // here on has to call releaseObjects. For a mismatch the counted entries are taken and not
    // those the target would imply, as the check expects just these to be gone.
    if (objectEntries > 0) {
        std::memcpy(static_cast<void*>(objects), sp, sizeof(RValue) * size_t(objectEntries));
        sp += 16 * objectEntries;
    }
    auto releaseObjects = [&] {
        for (int i = 0; i < objectEntries; ++i) RValue_Release(&objects[i]);
    };
    if (t1 == VM_TYPE_VARIABLE) {
        // A delete has no value on the stack; instead it pushes a boolean answer later on.
        if (t2 == VM_TYPE_DELETE) {
            remove = true;
        } else if (t2 == VM_TYPE_UNDEFINED) {
            // This form has no value on the stack either. It releases the cell of the frame's own
            // locals for the scope target, with the first slot left out, and for other targets it
            // only takes off the reference.
            if (!ref.mismatch && ref.target == kTargetScope && ref.id != kVariableSlotBase) {
                if (RValue* cell = LocalCell(frame, ref.id)) RValue_Release(cell);
            }
            releaseObjects();
            if (ref.mismatch) ReportObjectTarget(frame, "Pop", ref);
            return sp;
        } else {
            VM_EntryToValue(t2, sp, &value);
            sp += VM_EntrySize(t2);
        }
    }
    // By now the value has been taken off too, so a refused store leaves the stack at the same
    // height as a completed one.
    if (ref.mismatch) [[unlikely]] {
        releaseObjects();
        RValue_Release(&value);
        ReportObjectTarget(frame, "Pop", ref);
        return sp;
    }
    if (IsPropertyTarget(ref)) {
        const bool keyed = ref.target == kTargetKey;
        // Unlike in PushVariable, the access points at the copies in `objects`, as the stack
        // entries are already given up.
        VMPropertyAccess access{&objects[0], keyed ? &objects[1] : nullptr, ref.id, ref.index, frame,
                                ref.target};
        const bool deleted = VM_WriteProperty(access, &value, remove);
        VM_CurrentFrame = frame;
        releaseObjects();
        RValue_Release(&value);
        if (remove) {
            sp -= 16;
            RValue_SetBool(VM_Var(sp), deleted);
        }
        // Comes last so that the stack is in its final state, with the answer of a delete pushed,
        // before a handler is searched for.
        if (JS_Unwinding()) VM_ThrowUncaught(frame);
        return sp;
    }
    if (ref.clearConfigurable) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    // With the object model on, a push lets an unset value through, and this is where storing it
    // is refused.
    if (g_ObjectModelFlag && !remove && RValue_Kind(&value) == VALUE_UNSET) {
        RValue_Release(&value);
        VM_Error(frame, "Attempting to set variable %s to an invalid value", NameOf(frame, ref));
        return sp;
    }

    g_ArrayIndexError.flag = 0;
    bool deleted = false;
    const bool written = WriteVariable(frame, ref, &value, remove, deleted);
    // The answer is pushed whether or not the delete worked, and before any error is reported, so
    // the entry the code expects is there.
    if (remove) {
        sp -= 16;
        RValue_SetBool(VM_Var(sp), deleted);
    }
    // A run that was stopped during the write gets no further message, as the write itself has
    // then dealt with the failure or a throw.
    if (!written && !frame->stopped) {
        const char* name = NameOf(frame, ref);
        if (g_ArrayIndexError.flag != 0) {
            const ArrayIndexErrorRecord& e = g_ArrayIndexError;
            VM_Error(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     int(e.row), int(e.column), int(e.rowCount), int(e.rowLength),
                     int(ShownTarget(frame, ref.target)), name, int(ref.id), int(ref.index));
        } else {
            VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
        }
    }
    // The value was moved off the stack, so this function owns it and lets it go once the write is
    // over.
    RValue_Release(&value);
    return sp;
}

uint8_t* DoPopLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const uint32_t reference = VM_Read<uint32_t>(operand);
    int32_t index = ARRAY_INDEX_NONE;
    if ((reference & 0x80000000u) == 0) {
        index = VM_Read<int32_t>(sp);
        sp += kVMSlot;
    }
    // The target slot is dropped unread: the instruction itself says that the variable is a local.
    if ((reference & 0x20000000u) == 0) sp += kVMSlot;
    RValue* value = VM_Var(sp);
    if (RValue* cell = LocalCell(frame, int32_t(reference & 0x0FFFFFFF))) {
        // Only a whole store qualifies. With an index, or with an array in the cell, the store has
        // to go through RValue_SetIndexed.
        if (index == ARRAY_INDEX_NONE && VM_IsPlain(cell) && VM_IsPlain(value) &&
            RValue_Kind(cell) != VALUE_ARRAY) {
            // A plain value over a plain value: nothing to release or claim.
            std::memcpy(cell, value, sizeof(RValue));
            return sp + 16;
        }
        VMOwner owner(frame->locals);
        RValue_SetIndexed(cell, value, index);
    }
    // Reached after an indexed or counted store, and also when there is no cell; in that case the
    // value is dropped without an error.
    RValue_Release(value);
    return sp + 16;
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int type = VM_Type1(word);
    if (((word >> 16) & 0xFF) >= 7) return sp;
    // The word has three forms: bit 15 set copies one entry from further down, any of bits 8-14
    // set swaps two groups of entries, and neither duplicates the top entries.
    if ((word & 0x8000) == 0 && (word & 0x7F00) != 0) {
        if (type != VM_TYPE_VARIABLE) {
            Error_Fatal("Argument type %d currently unhandled by DoDup swap mode", type);
            VM_StopAll(frame);
            return sp;
        }
        // The top F entries go below the E entries under them.
        const size_t e = (word >> 8) & 15, f = (word >> 12) & 7;
        uint8_t top[16 * 7];
        std::memcpy(top, sp, 16 * f);
        std::memmove(sp, sp + 16 * f, 16 * e);
        std::memcpy(sp + 16 * e, top, 16 * f);
        return sp;
    }
    const int size = VM_EntrySize(type);
    if (size == 0) return sp;
    // A duplicate is a second owner: variables are copied with a claim on what they hold, and a
    // string's count goes up unless its pointer is null. Bare bytes would let the two entries
    // release the same string twice.
    auto copy = [&](uint8_t* to, const uint8_t* from) {
        if (type == VM_TYPE_VARIABLE) {
            RValue_CopyConstruct(VM_Var(to), reinterpret_cast<const RValue*>(from));
        } else {
            std::memcpy(to, from, size_t(size));
            if (type == VM_TYPE_STRING) {
                if (RefString* record = VM_Read<RefString*>(from)) RefString_Inc(record);
            }
        }
    };
    if ((word & 0x8000) != 0) {
        // The source is worked out before sp moves, so 0 is the top entry and 0x8002 copies the
        // third. The offset takes the entries passed over to be of the same size as the one
        // copied.
        const uint8_t* from = sp + size_t(size) * (word & 0x7FFF);
        sp -= size;
        copy(sp, from);
        return sp;
    }
    // The field holds the count less one: 0 duplicates the top entry, and 1 turns A, B into A, B,
    // A, B. The new block ends exactly where the old one begins, so the copies never overlap their
    // sources.
    const int count = int(word & 0xFF) + 1;
    uint8_t* from = sp;
    sp -= size * count;
    for (int i = 0; i < count; ++i) copy(sp + size * i, from + size * i);
    return sp;
}

// Drops the top entry by its type. Strings and variables have to be released first, while numbers
// and booleans only need sp to move.
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG: return sp + 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: return sp + kVMSlot;
    case VM_TYPE_STRING: VM_ReleaseString(sp); return sp + kVMStringEntry;
    case VM_TYPE_VARIABLE:
        // With the object model on, an unset value that a push let through is reported here if the
        // code merely discards it; the entry is still taken off.
        if (g_ObjectModelFlag && RValue_Kind(VM_Var(sp)) == VALUE_UNSET) {
            VM_Error(frame, "DoPopNull : Could not find variable");
            return sp + 16;
        }
        VM_ReleaseVar(sp);
        return sp + 16;
    default: return sp;
    }
}
