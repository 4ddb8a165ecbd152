// What the interpreter's handlers share: the instruction word's fields, the
// data types with their stack-entry and operand sizes, the handler signature
// and the handlers of every family. Internal to code/vm.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "code/vm/VM_Exec.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"

class CScript;
class CScriptRef;

enum : int {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNDEFINED = 9,
    VM_TYPE_SHORT = 15,
};

// Handler indices (bits 24-28 of a word).
enum : int {
    VM_OP_PUSH = 0,
    VM_OP_PUSHLOCAL = 1,
    VM_OP_PUSHGLOBAL = 2,
    VM_OP_PUSHBUILTIN = 3,
    VM_OP_PUSHI = 4,
    VM_OP_POP = 5,
    VM_OP_DUP = 6,
    VM_OP_CONV = 7,
    VM_OP_MUL = 8,
    VM_OP_DIV = 9,
    VM_OP_REM = 10,
    VM_OP_MOD = 11,
    VM_OP_ADD = 12,
    VM_OP_SUB = 13,
    VM_OP_AND = 14,
    VM_OP_OR = 15,
    VM_OP_XOR = 16,
    VM_OP_NEG = 17,
    VM_OP_NOT = 18,
    VM_OP_SHL = 19,
    VM_OP_SHR = 20,
    VM_OP_SET = 21,
    VM_OP_B = 22,
    VM_OP_BT = 23,
    VM_OP_BF = 24,
    VM_OP_CALL = 25,
    VM_OP_PUSHENV = 26,
    VM_OP_POPENV = 27,
    VM_OP_RET = 28,
    VM_OP_EXIT = 29,
    VM_OP_POPZ = 30,
    VM_OP_BREAK = 31,
};

constexpr uint32_t kVMHasOperand = 1u << 30;
constexpr uint32_t kVMBreakWords = 0xFF000000u;

inline int VM_Index(uint32_t word)
{
    return int((word >> 24) & 31);
}
inline int VM_Type1(uint32_t word)
{
    return int((word >> 16) & 15);
}
inline int VM_Type2(uint32_t word)
{
    return int((word >> 20) & 15);
}
inline int32_t VM_Immediate(uint32_t word)
{
    return int16_t(word & 0xFFFF);
}
// The signed 23-bit branch offset, in words.
inline int32_t VM_BranchOffset(uint32_t word)
{
    return int32_t(word << 9) >> 9;
}

// Stack entries are packed by data type, each in a multiple of 8 bytes: the
// 4-byte numbers in the low half of an 8-byte slot, a string's record pointer
// in a pointer-wide one, so that the values of variable entries always lie
// aligned. Types 7 and above have no entry.
constexpr int kVMSlot = 8;
constexpr int kVMStringEntry = int(sizeof(void*));
static_assert(kVMStringEntry == kVMSlot, "string entries fill one slot");
static_assert(alignof(VMSavedFrame) <= kVMSlot && sizeof(VMSavedFrame) % kVMSlot == 0,
              "a saved frame fits the slot grid wherever the entries below it end");
inline int VM_EntrySize(int type)
{
    static constexpr int8_t kSizes[16] = {8, 8, 8, 8, 8, 16, kVMStringEntry, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 15];
}
// The operand that follows a word with bit 30, by its first data type.
inline int VM_OperandSize(int type)
{
    static constexpr int8_t kSizes[16] = {8, 4, 4, 4 * 2, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 15];
}
inline int VM_InstructionSize(uint32_t word)
{
    return (word & kVMHasOperand) != 0 ? 4 + VM_OperandSize(VM_Type1(word)) : 4;
}

// Unaligned reads and writes of stack entries and operands.
template <typename T> inline T VM_Read(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}
template <typename T> inline void VM_Write(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}
inline RValue* VM_Var(uint8_t* at)
{
    return reinterpret_cast<RValue*>(at);
}

using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// A runtime error of an instruction: reported through Error_ReportVM, after
// which the run stops (every script call of it unwound). A fatal report also
// stops the runs that enclose it, since the game is ending.
void VM_Error(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A fatal error of the game itself met in a run (an exception no handler
// takes): reported as Error_Fatal reports it, which ends a headless run with
// kErrorFatalExitCode, after which the run stops as after VM_Error.
void VM_Fatal(VMFrame* frame, const char* text);
// A stack overflow: reported as Error_StackOverflow does, naming the code,
// after which the run stops with every run of its chain (only the run itself
// while errors are silent). Unlike VM_Error it leaves the run's current
// instruction to end as it would.
void VM_StackOverflow(VMFrame* frame, const char* name);
// The script-object forms (VM_Objects.cpp): the comparison kinds 7-15, and
// the end of a run whose exception no handler takes.
uint8_t* VM_ObjectCompare(int kind, uint32_t word, uint8_t* sp, VMFrame* frame);
// The script-object forms of the arithmetic, logic and conversion handlers
// (VM_ObjectArith.cpp), which the word's sub-kind bits select: the two-operand
// handlers, and `op` VM_OP_NEG, VM_OP_NOT or VM_OP_CONV on the top entry.
uint8_t* VM_ObjectBinary(int op, uint32_t word, uint8_t* sp, VMFrame* frame);
uint8_t* VM_ObjectUnary(int op, uint32_t word, uint8_t* sp, VMFrame* frame);
// A call whose callee is the top value, the receiver below it, then the arguments.
uint8_t* VM_CallValue(uint32_t word, uint8_t* sp, VMFrame* frame);
// The code a call of the function with `argc` arguments enters inside the
// running run, as a plain script call does: a script-backed function that is
// not bound, whose code neither asks for an arguments object nor keeps its
// locals nor runs in its caller's, and that is given at least its declared
// arguments. Null for the rest, which run as runs of their own. With
// `ownLengthOnly`, a function whose declared count is not an own data
// property (reading it could run a getter) gives null too.
CCode* VM_InRunCode(CScriptRef* function, int argc, bool ownLengthOnly = false);
// A property access through an object value: obj.name (no key; the name is
// the variable slot id - 100000) or obj[key]. The run and the instruction's
// target name the access in messages, which are made only when one is reported.
struct VMPropertyAccess {
    const RValue* object;
    const RValue* key;
    int32_t id;
    int32_t index;
    VMFrame* frame;
    int32_t target;
};
// The names a message about the access shows: the target's object name and
// the variable's name in the running code.
const char* VM_AccessObjectName(const VMPropertyAccess& access);
const char* VM_AccessName(const VMPropertyAccess& access);
// Reads the property into `out` (undefined when absent). A failure leaves
// its exception travelling.
void VM_ReadProperty(const VMPropertyAccess& access, RValue* out);
// Stores the value (an accessor's setter runs instead) or deletes the
// property; answers whether a delete took it away.
bool VM_WriteProperty(const VMPropertyAccess& access, RValue* value, bool remove);
// Argument n of the call whose locals enclose the run's locals `depth` steps
// out (its arguments object, in slot 0 of those locals); null when the chain
// of scopes is shorter or that call made no arguments object.
RValue* VM_EnclosingArgument(VMFrame* frame, int32_t n, int32_t depth);
// Lets the object model run script-backed function objects on the interpreter.
void VM_InstallScriptObjects();
// An exception is unwinding at the run's current instruction (which ends as
// usual): the runs from this one outward are searched for a try block that
// takes it. The run that has one is told to go there once its instruction
// has ended, the runs inside it stop; with none anywhere the exception is
// reported as a runtime error. Nothing happens for an exception already sent
// on its way, or when none is unwinding.
void VM_ThrowUncaught(VMFrame* frame);
// The run was told to resume at a handler: its current instruction's entries
// above the try block's stack are released, its script calls inside the try
// block left, and the exception pushed for the handler. Answers the new stack pointer.
uint8_t* VM_Catch(VMFrame* frame, uint8_t* sp);
// A script call of the run has ended, however it ended (its depth is already
// lowered): its try blocks go, and so does an exception that a catch or
// finally block of it took and did not finish.
void VM_LeaveCall(VMFrame* frame);
// The run has ended: an exception one of its handlers took and did not finish
// ends with it.
void VM_LeaveRun(VMFrame* frame);
// Ends the exception and its unwinding (a run stopped on its way to the
// handler, or that could not resume there).
void VM_DropException();
// Ends every run of the chain at once (a fatal error shown, the branch limit).
void VM_StopAll(VMFrame* frame);

// Stack positions as distances from the block's high end, which survive a
// growth of the block; -1 stands for none.
inline uint8_t* VM_StackEnd(const VMFrame* frame)
{
    return frame->stack + frame->stackSize;
}
inline int32_t VM_StackOffset(const VMFrame* frame, const void* at)
{
    return at == nullptr ? -1 : int32_t(VM_StackEnd(frame) - static_cast<const uint8_t*>(at));
}
inline uint8_t* VM_AtStackOffset(const VMFrame* frame, int32_t offset)
{
    return offset < 0 ? nullptr : VM_StackEnd(frame) - offset;
}

// A script call grows the stack when fewer bytes than this would remain
// below what the callee may use.
constexpr int32_t kVMStackMargin = 1024;
// Makes at least `needed` bytes free below the stack pointer (plus the
// margin), moving the block's content to the high end of a larger block.
// Null when the stack cannot grow that far.
uint8_t* VM_GrowStackBlock(uint8_t* sp, VMFrame* frame, int32_t needed);
inline uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame, int32_t needed)
{
    if (sp - frame->stack >= int64_t(needed) + kVMStackMargin) return sp;
    return VM_GrowStackBlock(sp, frame, needed);
}

// The run information of the code object's entry, made when the entry first
// passes the check; null, with the reason, for code that must not run.
const VMCodeRun* VM_CodeRunOf(CCode* code, std::string* reason);

// Where the run's current code ends: a run whose position reaches it stops.
inline int32_t VM_CodeSize(const VMFrame* frame)
{
    return frame->run->size;
}

inline uint8_t* VM_PushRealZero(uint8_t* sp)
{
    sp -= 16;
    RValue_SetReal(reinterpret_cast<RValue*>(sp), 0.0);
    return sp;
}

// Locals objects have a slot for every local the game names, and at least
// as many as the code object says it uses.
int32_t VM_GameLocalsCount(const CCode* code);

// Moves the run to a new position, keeping the pre-decoded index in step.
inline void VM_Jump(VMFrame* frame, int32_t position)
{
    frame->position = position;
    frame->handlerIndex = frame->run->positions[position >> 2];
}

// Releases the value held by a variable entry and leaves it undefined.
inline void VM_ReleaseVar(uint8_t* at)
{
    RValue_Release(VM_Var(at));
}
// A stack entry of the type as a value: numbers as reals (a long as int64,
// a bool entry as a bool), a variable and a string entry moved with their
// references. False, the value undefined, for a type without an entry.
bool VM_EntryToValue(int type, uint8_t* at, RValue* value);
// Releases the record a string entry holds.
void VM_ReleaseString(uint8_t* at);

// The owner a write or read puts on the context stack (an empty one for
// pushes and builtin calls); the stack is only in use with the object-model
// flag, so without it nothing is pushed or popped.
class VMOwner {
public:
    explicit VMOwner(VVObjectBase* owner = nullptr) : m_on(g_ObjectModelFlag)
    {
        if (m_on) ContextStack_Push(owner);
    }
    ~VMOwner()
    {
        if (m_on) ContextStack_Pop();
    }
    VMOwner(const VMOwner&) = delete;
    VMOwner& operator=(const VMOwner&) = delete;

private:
    bool m_on;
};

// A value of a kind that holds no reference and needs no write barrier: it
// copies bit for bit.
inline bool VM_IsPlain(const RValue* v)
{
    return !RValue_NeedsFree(v) && RValue_Kind(v) != VALUE_OBJECT;
}

// The handler table of the loop and the specialised handlers that the
// pre-decoded arrays use in place of a general one.
extern const VMHandler g_VMHandlers[32];
uint8_t* DoPopLocal(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoConvIntToVar(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoCallBuiltin(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoCallScript(uint32_t, uint8_t*, const uint8_t*, VMFrame*);

// The families.
uint8_t* DoPush(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPushLocal(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPushGlobal(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPushI(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPop(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoDup(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPopNull(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoConv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoMul(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoDiv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoRem(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoMod(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoAdd(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoSub(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoAnd(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoOr(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoXor(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoNeg(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoNot(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoShl(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoShr(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoSet(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPushEnv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);
uint8_t* DoPopEnv(uint32_t, uint8_t*, const uint8_t*, VMFrame*);

// A comparison of kind 1-6 (lt le eq ne ge gt) decided on the difference of
// its two numbers, which count as equal within the epsilon.
inline bool VM_Decide(int kind, double d, double epsilon)
{
    switch (kind) {
    case 1: return d < -epsilon;
    case 2: return d <= epsilon;
    case 3: return d >= -epsilon && d <= epsilon;
    case 4: return d < -epsilon || d > epsilon;
    case 5: return d >= -epsilon;
    case 6: return d > epsilon;
    default: return false;
    }
}

// Builds the pre-decoded entries of the dispatch loop from the instructions'
// byte offsets (the handlers and positions are already in place), and finds
// out whether the code can reach a local variable.
void VM_BuildOps(VMBuffer* buffer, const int32_t* starts, int32_t count);
// After a check of the code passed: the returns of a variable with nothing
// else on the stack get the dispatch loop's fast return.
void VM_MarkPlainReturns(VMBuffer* buffer);
// Leaves the innermost script call of the run (the base record ends it). The
// callee's arguments are released; the answer is the address just above them.
uint8_t* VM_PopFrame(VMFrame* frame);
// Enters the script inside the run: its `argc` arguments lie at the stack
// pointer, the saved frame goes right below them.
uint8_t* VM_CallScript(CScript* script, int argc, uint8_t* sp, VMFrame* frame);
// Enters a function object's code inside the run as a script call, with
// `self` as self and other, and the locals (when the code has its own)
// enclosed by `enclosing`. Null, with nothing done, when the code does not
// pass its check (the caller then runs it as a run of its own).
uint8_t* VM_EnterFunction(CCode* code, int argc, uint8_t* sp, VMFrame* frame, CInstance* self,
                          VVObjectBase* enclosing);
// Runs the current code of the run from its position until the run reaches
// the end of that code, returns from its outermost level or stops.
uint8_t* VM_Dispatch(VMFrame* frame, uint8_t* sp);

// The result entry of a typed two-operand instruction: its data type by the
// handler index and the word's two types (a variable when either operand is
// one; VM_TYPE_DELETE, no entry at all, for a pair the handler refuses).
int VM_BinaryResultType(int op, int typeB, int typeA);

// Frees the instance lists of the run's with-frames that lie deeper than
// `offset` (a distance from the block's high end; -1 for all of them) and
// makes the first one left the innermost.
void VM_WithRelease(VMFrame* frame, int32_t offset);
// Leaves the run's with-statements whose frames lie deeper than `offset`
// (a script call's record that returns): their lists go and the outermost
// gives self and other back.
void VM_WithUnwind(VMFrame* frame, int32_t offset);
// The size of a with-frame on the stack.
int VM_WithFrameSize();
