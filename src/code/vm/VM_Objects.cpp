// The interpreter's script-object forms: the comparison kinds of the object
// model, calls through function values, and the exceptions they throw. An exception that no handler takes
// ends the run with its text, as any runtime error does.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "code/Script_Class.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Exec.h"
#include "code/vm/VM_Handlers.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/JS_Operators.h"
#include "foundation/RefArray.h"
#include "foundation/Variable_Slots.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

namespace {

// The operands as values; both are released on every path.
struct Operands {
    RValue a, b;
    Operands(int typeB, uint8_t* atB, int typeA, uint8_t* atA)
    {
        VM_EntryToValue(typeB, atB, &b);
        VM_EntryToValue(typeA, atA, &a);
    }
    ~Operands()
    {
        RValue_Release(&a);
        RValue_Release(&b);
    }
    Operands(const Operands&) = delete;
    Operands& operator=(const Operands&) = delete;
};

bool IsUnset(const RValue* v)
{
    return RValue_Kind(v) == VALUE_UNSET;
}

// The answer of a comparison kind 7-15, or -1 when it threw.
int Decide(int kind, Operands& values)
{
    RValue* a = &values.a;
    RValue* b = &values.b;
    RValue out;
    RValue_SetReal(&out, 0.0);
    switch (kind) {
    case 7: case 8: case 9: case 10: {
        if (IsUnset(a) || IsUnset(b)) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return -1;
        }
        // 7 a < b, 8 b < a, 9 !(b < a), 10 !(a < b); an undefined answer is false.
        const bool swap = kind == 8 || kind == 9;
        if (JS_RelationalComparison(&out, swap ? b : a, swap ? a : b, true) != JS_RESULT_DONE)
            return -1;
        if (RValue_Kind(&out) == VALUE_UNDEFINED) return 0;
        const bool less = out.val != 0.0;
        return (kind <= 8 ? less : !less) ? 1 : 0;
    }
    case 11: {
        if (IsUnset(a) || IsUnset(b)) {
            JS_ThrowReferenceError(IsUnset(a) ? "could not find variable before 'in'"
                                              : "could not find variable after 'in'");
            return -1;
        }
        if (RValue_Kind(b) != VALUE_OBJECT || b->pObj == nullptr) {
            JS_ThrowTypeError("right-hand side of in operator must be an object");
            return -1;
        }
        RValue name;
        RValue_SetUndefined(&name);
        const int code = JS_ToString(&name, a);
        if (code != JS_RESULT_DONE) {
            RValue_Release(&name);
            if (code == JS_RESULT_FAILED)
                JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
            return -1;
        }
        RValue found;
        JS_GetPropertyChain(b->pObj, &found, RValue_GetStringPtr(&name));
        RValue_Release(&name);
        return IsUnset(&found) ? 0 : 1;
    }
    case 12: case 13:
        if (IsUnset(a) || IsUnset(b)) {
            JS_ThrowReferenceError(IsUnset(a) ? "could not find variable before comparison"
                                              : "could not find variable after comparison");
            return -1;
        }
        if (JS_EqualityComparison(&out, a, b) != JS_RESULT_DONE) return -1;
        return ((out.val != 0.0) == (kind == 12)) ? 1 : 0;
    case 14: case 15:
        if (IsUnset(a) || IsUnset(b)) {
            JS_ThrowReferenceError(IsUnset(a) ? "could not find variable before '==='/'!=='"
                                              : "could not find variable after '==='/'!=='");
            return -1;
        }
        return (JS_StrictEquals(a, b) == (kind == 14)) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

uint8_t* VM_ObjectCompare(int kind, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int typeB = VM_Type1(word), typeA = VM_Type2(word);
    uint8_t* atB = sp;
    uint8_t* atA = sp + VM_EntrySize(typeB);
    uint8_t* out = atA + VM_EntrySize(typeA) - VM_EntrySize(VM_TYPE_BOOL);
    int answer = 0;
    {
        Operands values(typeB, atB, typeA, atA);
        answer = Decide(kind, values);
    }
    VM_Write<int32_t>(out, answer > 0 ? 1 : 0);
    if (answer < 0 && JS_Unwinding()) VM_ThrowUncaught(frame);
    return out;
}

namespace {

// A script-backed function runs as a run of its own, with the receiver as
// self and other and a locals object enclosed by the function's captured
// scope; missing declared arguments read as undefined.
void RunScriptFunction(CScriptRef* function, VVObjectBase* self, RValue* result, int argc,
                       RValue* args)
{
    CCode* code = function->m_pCode != nullptr ? function->m_pCode
                  : function->m_pScript != nullptr ? CScript_GetCode(function->m_pScript)
                                                   : nullptr;
    if (code == nullptr) return;
    VVObjectBase* locals = VM_CreateLocals(VM_GameLocalsCount(code));
    if (RValue_Kind(&function->m_capturedScope) == VALUE_OBJECT)
        locals->m_pEnclosingScope = function->m_capturedScope.pObj;
    RValue length;
    RValue_SetUndefined(&length);
    JS_FunctionLength(function, &length);
    const int declared = RValue_Kind(&length) == VALUE_REAL && length.val > argc && length.val < 65536.0
                             ? int(length.val)
                             : argc;
    RValue_Release(&length);
    std::vector<RValue> padded;
    if (declared > argc) {
        padded.assign(size_t(declared), RValue{});
        for (int i = 0; i < declared; ++i)
            if (i < argc) padded[size_t(i)] = args[i];
            else RValue_SetUndefined(&padded[size_t(i)]);
        args = padded.data();
        argc = declared;
    }
    // The code asks for an arguments object, which the locals then keep in slot 0.
    RValue arguments;
    RValue_SetUndefined(&arguments);
    const bool wantsArguments = (code->m_codeFlags & 1) != 0 && g_ObjectModelFlag;
    if (wantsArguments) JS_CreateArgumentsObject(&arguments, function, argc, args, false);
    CInstance* instance = VVObjectBase_AsSelf(self);
    VM_Exec(code, instance, instance, result, locals, argc, args, 0, wantsArguments ? &arguments : nullptr);
    if ((code->m_codeFlags & 2) == 0 && !wantsArguments && (locals->m_flags & OBJECT_FLAG_CAPTURED) == 0)
        VVObjectBase_Free(locals);
}

} // namespace

namespace {

// The variables on a run's operand stack: for each script call, from the
// innermost out, the entries of the stack its current instruction started
// with (a caller's without what its call took: the arguments, marked with
// the callee's record, and a method call's function and receiver, whose
// places the record took), and the self, other and locals each call keeps in
// its caller's record.
void MarkOperandStack(VMFrame* frame, uint32_t* markSet, int bitCount)
{
    const VMSavedFrame* record = frame->savedFrame;
    const VMCodeRun* run = frame->run;
    int32_t instruction = frame->handlerIndex - 1;
    bool caller = false;
    for (int32_t depth = frame->scriptDepth; depth >= 0 && record != nullptr && run != nullptr; --depth) {
        const VMBuffer* buffer = run->buffer;
        if (buffer == nullptr) break;
        const int32_t shapeId = buffer->m_pShapes != nullptr && instruction >= 0 && instruction < buffer->m_instructionCount
                                    ? buffer->m_pShapes[instruction]
                                    : -1;
        if (shapeId >= 0) {
            const std::vector<uint8_t>& shape = buffer->m_stackShapes[size_t(shapeId)];
            const size_t count = caller ? std::min(shape.size(), size_t(buffer->m_pKept[instruction])) : shape.size();
            const uint8_t* at = reinterpret_cast<const uint8_t*>(record);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t type = shape[i];
                at -= type <= VM_TYPE_STRING ? VM_EntrySize(type) : VM_WithFrameSize();
                if (type == VM_TYPE_VARIABLE) RValue_MarkObject(reinterpret_cast<const RValue*>(at), markSet, bitCount);
            }
        }
        if (record->run == nullptr || record->callerDistance == 0) break;
        if (record->locals != nullptr) VVObjectBase_Mark(record->locals, markSet, bitCount);
        for (CInstance* instance : {record->self, record->other})
            if (instance != nullptr) VVObjectBase_Mark(VVObjectBase_FromSelf(instance), markSet, bitCount);
        // The callee's own arguments lie right above its record.
        const auto* args = reinterpret_cast<const RValue*>(record + 1);
        for (int32_t i = 0; i < record->argCount; ++i) RValue_MarkObject(&args[i], markSet, bitCount);
        run = record->run;
        instruction = record->returnIndex - 1;
        caller = true;
        record = reinterpret_cast<const VMSavedFrame*>(reinterpret_cast<const uint8_t*>(record) + record->callerDistance);
    }
}

// The runs under way are roots of the collector: their locals (with the
// scopes that enclose them), self, other, arguments, operand stacks and the
// exceptions their finally blocks hold.
void MarkRuns(uint32_t* markSet, int bitCount)
{
    for (VMFrame* frame = VM_CurrentFrame; frame != nullptr; frame = frame->previous) {
        if (frame->locals != nullptr) VVObjectBase_Mark(frame->locals, markSet, bitCount);
        for (CInstance* instance : {frame->self, frame->other})
            if (instance != nullptr) VVObjectBase_Mark(VVObjectBase_FromSelf(instance), markSet, bitCount);
        for (int i = 0; i < frame->argCount; ++i) RValue_MarkObject(&frame->argBase[i], markSet, bitCount);
        MarkOperandStack(frame, markSet, bitCount);
        // The exceptions finally blocks took, to send on at their ends.
        for (const VMTryRecord& record : frame->tries)
            if (record.holding) RValue_MarkObject(&record.exception, markSet, bitCount);
    }
}

} // namespace

void VM_InstallScriptObjects()
{
    JS_InstallScriptRunner(RunScriptFunction);
    GC_AddRootMarker(MarkRuns);
}

CCode* VM_InRunCode(CScriptRef* function, int argc, bool ownLengthOnly)
{
    if ((function->m_flags & OBJECT_FLAG_BOUND) != 0 || RValue_Kind(&function->m_boundReceiver) == VALUE_OBJECT)
        return nullptr;
    CCode* code = function->m_pCode != nullptr ? function->m_pCode
                  : function->m_pScript != nullptr ? CScript_GetCode(function->m_pScript)
                                                   : nullptr;
    if (code == nullptr || (code->m_codeFlags & 7) != 0) return nullptr;
    // Given enough arguments unless the count is a number above theirs.
    if (const RValue* cell = JS_OwnFunctionLength(function))
        return RValue_Kind(cell) == VALUE_REAL && cell->val > argc ? nullptr : code;
    if (ownLengthOnly) return nullptr;
    RValue length;
    RValue_SetUndefined(&length);
    JS_Get(function, &length, "length");
    const bool given = RValue_Kind(&length) != VALUE_REAL || !(length.val > argc);
    RValue_Release(&length);
    return given ? code : nullptr;
}

uint8_t* VM_CallValue(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int argc = int(word & 0xFFFF);
    RValue* callee = VM_Var(sp);
    RValue* receiver = VM_Var(sp + 16);
    RValue* args = VM_Var(sp + 32);
    if (JS_IsCallable(callee)) {
        auto* function = static_cast<CScriptRef*>(callee->pObj);
        if (CCode* code = VM_InRunCode(function, argc)) {
            VVObjectBase* self = RValue_Kind(receiver) == VALUE_OBJECT && receiver->pObj != nullptr
                                     ? receiver->pObj
                                     : VVObjectBase_FromSelf(frame->self);
            VVObjectBase* enclosing =
                RValue_Kind(&function->m_capturedScope) == VALUE_OBJECT ? function->m_capturedScope.pObj : nullptr;
            // The callee and receiver are only read below; their places go to the call's record.
            RValue held[2] = {*callee, *receiver};
            if (uint8_t* entered =
                    VM_EnterFunction(code, argc, sp + 32, frame, VVObjectBase_AsSelf(self), enclosing)) {
                for (RValue& value : held) RValue_Release(&value);
                return entered;
            }
        }
    }
    RValue result;
    RValue_SetUndefined(&result);
    if (JS_IsCallable(callee)) {
        auto* function = static_cast<CScriptRef*>(callee->pObj);
        // An object receiver is `this`; any other leaves the run's self.
        VVObjectBase* self = RValue_Kind(receiver) == VALUE_OBJECT && receiver->pObj != nullptr
                                 ? receiver->pObj
                                 : VVObjectBase_FromSelf(frame->self);
        if (function->m_pScript == nullptr && function->m_pCode == nullptr &&
            function->m_pNativeRoutine == nullptr)
            JS_ThrowTypeError("Invalid callv target #1");
        else
            JS_Call(self, &result, function, argc, args);
        VM_CurrentFrame = frame;
    } else if (RValue_Kind(callee) == VALUE_UNSET) {
        JS_ThrowReferenceError("Invalid callv target");
    } else if (!VM_IgnoreBadRefs) {
        JS_ThrowTypeError("Invalid callv target #2");
    }
    for (int i = 0; i < argc + 2; ++i) VM_ReleaseVar(sp + 16 * i);
    sp += 16 * (argc + 1);
    std::memcpy(sp, &result, sizeof(RValue));
    if (JS_Unwinding()) VM_ThrowUncaught(frame);
    return sp;
}

namespace {

// The object a property access goes through: an object value as it is; the
// rest throws (or, while bad references are ignored, gives none quietly).
VVObjectBase* TargetObject(const RValue* value, const VMPropertyAccess& access)
{
    const uint32_t kind = RValue_Kind(value);
    if ((kind == VALUE_OBJECT || kind == VALUE_PTR) && value->pObj != nullptr) return value->pObj;
    if (VM_IgnoreBadRefs) return nullptr;
    char text[512];
    std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", VM_AccessObjectName(access),
                  VM_AccessName(access), int(access.id), int(access.index));
    if (kind == VALUE_UNSET) JS_ThrowReferenceError(text);
    else if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) JS_ThrowTypeError(text);
    else JS_ThrowTypeError("unable to convert to object");
    return nullptr;
}

// The cell of a slot on the object or, while unset, along its prototypes.
RValue* ChainCell(VVObjectBase* object, int32_t slot, VVObjectBase** holder)
{
    int steps = 0;
    for (VVObjectBase* at = object; at != nullptr && steps <= g_ObjectTable.count;
         at = at->m_pPrototype, ++steps) {
        if (at->m_pVarMap == nullptr) continue;
        RValue** cell = VarMap_Find(at->m_pVarMap, slot);
        if (cell != nullptr && RValue_Kind(*cell) != VALUE_UNSET) {
            if (holder != nullptr) *holder = at;
            return *cell;
        }
    }
    return nullptr;
}

// obj.name = value where the object has its own writable data property of
// that name and the ordinary property hooks: what [[Put]] would do there,
// without looking the name up. False, with nothing done, otherwise.
bool StoreOwnData(VVObjectBase* object, int32_t id, const RValue* value)
{
    if (object->m_pVarMap == nullptr || object->m_getOwnProperty != JS_OrdinaryGetOwnProperty ||
        object->m_defineOwnProperty != JS_DefineOwnProperty)
        return false;
    RValue** found = VarMap_Find(object->m_pVarMap, id - kVariableSlotBase);
    if (found == nullptr) return false;
    RValue* cell = *found;
    const uint32_t kind = RValue_Kind(cell);
    if (kind == VALUE_UNSET || (cell->flags & VALUE_FLAG_WRITABLE) == 0 || JS_AccessorPairOf(cell) != nullptr)
        return false;
    const uint32_t flags = cell->flags;
    ContextStackScope owner(object);
    RValue_Assign(cell, value);
    cell->flags = flags;
    return true;
}

// The key's text for object[key]; false when it threw.
bool KeyText(const RValue* key, RValue* text)
{
    RValue_SetUndefined(text);
    const int code = JS_ToString(text, key);
    if (code == JS_RESULT_FAILED) JS_ThrowTypeError("could not convert array-style access key to a string");
    return code == JS_RESULT_DONE;
}

} // namespace

void VM_ReadProperty(const VMPropertyAccess& access, RValue* out)
{
    out->kind = VALUE_UNSET;
    VVObjectBase* object =
        TargetObject(access.object, access);
    if (object != nullptr && access.key == nullptr) {
        if (RValue* cell = ChainCell(object, access.id - kVariableSlotBase, nullptr)) {
            RValue found;
            RValue_SetUndefined(&found);
            if (RValue_GetIndexed(&found, cell, access.index)) {
                if (JS_AccessorPairOf(&found) != nullptr) {
                    RValue pair = found;
                    RValue_SetUndefined(out);
                    JS_CallGetter(object, out, &pair);
                    RValue_Release(&pair);
                } else {
                    *out = found;
                }
            }
        }
    } else if (object != nullptr) {
        RValue text;
        if (KeyText(access.key, &text)) JS_Get(object, out, RValue_GetStringPtr(&text));
        RValue_Release(&text);
    }
    if (RValue_Kind(out) == VALUE_UNSET) RValue_SetUndefined(out);
}

bool VM_WriteProperty(const VMPropertyAccess& access, RValue* value, bool remove)
{
    const RValue* target = access.object;
    // An engine array takes the value at the key, truncated.
    if (access.key != nullptr && RValue_Kind(target) == VALUE_ARRAY && !remove) {
        RValue_SetIndexed(const_cast<RValue*>(target), value, int32_t(RValue_ToReal(const_cast<RValue*>(access.key))));
        return false;
    }
    if (access.key != nullptr && RValue_Kind(target) != VALUE_OBJECT) {
        if (!VM_IgnoreBadRefs) {
            char text[512];
            std::snprintf(text, sizeof text, "Variable %s[%s](%d, %d) cannot be resolved.", VM_AccessObjectName(access),
                          VM_AccessName(access), int(access.id), int(access.index));
            JS_ThrowTypeError(text);
        }
        return false;
    }
    VVObjectBase* object = TargetObject(target, access);
    if (object == nullptr) return false;
    if (access.key == nullptr && access.index == ARRAY_INDEX_NONE && !remove && StoreOwnData(object, access.id, value))
        return false;
    RValue text;
    RValue_SetUndefined(&text);
    const char* name = nullptr;
    if (access.key != nullptr) {
        if (!KeyText(access.key, &text)) return false;
        name = RValue_GetStringPtr(&text);
    } else {
        name = Variable_SlotName(object, access.id - kVariableSlotBase);
    }
    bool deleted = false;
    if (name == nullptr) {
        // A slot without a name cannot be stored by name.
    } else if (remove) {
        RValue answer;
        RValue_SetBool(&answer, false);
        JS_CallDelete(object, &answer, name, false);
        deleted = answer.val != 0.0;
    } else {
        RValue found;
        JS_GetPropertyChain(object, &found, name);
        if (JS_AccessorPairOf(&found) != nullptr) {
            JS_CallSetter(object, value, &found);
        } else if (access.key == nullptr && access.index != ARRAY_INDEX_NONE) {
            if (JS_CanPut(object, name)) {
                ContextStackScope owner(object);
                RValue* cell = VVObjectBase_FindOrAddVarByName(object, name);
                const uint32_t flags = RValue_Kind(cell) == VALUE_UNSET ? 7u : cell->flags;
                RValue_SetIndexed(cell, value, access.index);
                cell->flags = flags;
            }
        } else {
            JS_Put(object, value, name, false);
        }
    }
    RValue_Release(&text);
    return deleted;
}
