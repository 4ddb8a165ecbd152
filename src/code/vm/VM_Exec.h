// The bytecode interpreter's runs: VM_Exec runs one code object's bytecode
// with a self, an other, arguments and a result on an operand stack of its
// own; script calls inside a run push a saved frame on that stack and switch
// the run to the callee's code. Runs nest (a builtin called from bytecode may
// run more bytecode) and form a chain through their previous-run links.
// Operand stacks come from a pool of 32 KB blocks that lives to the end of
// the process. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Main.h"
#include "code/vm/VMBuffer.h"
#include "foundation/RValue.h"

class CInstance;
class VVObjectBase;

// The record written on the operand stack right below a script call's
// arguments, and the base record of every run (whose caller run information
// is null). It keeps only what the callee changes and the caller cannot find
// again: the caller's code (one pointer to its run information), where it goes
// on, its locals, and the way back to its own record. Self and other are
// those of the caller unless a with-statement of the callee is left by the
// return, whose frame restores them; the caller's arguments lie above its own
// record. The way back is a distance within the block, which moves as a
// whole when it grows. The record also keeps the loop's view of the caller's
// locals as a slot array (null and 0 when they are not one), which stays
// right while they live: their slot array is made with them. Entries below
// the record fill 8-byte slots, so the record may start on any 8-byte
// boundary: it asks for no more alignment than that. A return that moves its
// value to where the arguments began may overwrite the record's last 16
// bytes once it has read them.
struct VMSavedFrame {
    const VMCodeRun* run;       // the caller's code; null: the base record of a run
    VVObjectBase* locals;       // the caller's locals
    RValue* slots;              // their slot array
    uint32_t capacity;          // the slots the view reaches
    int32_t returnIndex;        // the caller's pre-decoded instruction to go on at
    int32_t callerDistance;     // bytes up from this record to the caller's own; 0 none
    int32_t argCount;           // the callee's arguments, which lie right above
    bool localsGiven;
    CInstance* self;            // the caller's self and other (a method call
    CInstance* other;           // runs with its receiver as both)
};

// A try block entered and not yet left: where a throw inside it resumes
// (byte positions, -1 none), and the script call it belongs to (its depth,
// the place of its saved frame and its code). A call's blocks go when the
// call ends, however it ends, so none is ever taken for one of a later call.
// While the block's finally handler runs, its record stays as the handler's
// own: it holds the exception that brought the run there (none on the normal
// path), which is the one the handler's end sends on, whatever was thrown
// and caught inside it meanwhile. The record also keeps the instruction of
// the block's hook, which tells the same block entered again in the same
// call, and, once its finally handler runs, where the finally block (or the
// copy of its code that a return, break or continue runs) begins, which
// tells its end from that of another block.
struct VMTryRecord {
    VMTryRecord(int32_t catchAt, int32_t finallyAt, int32_t callDepth, int32_t callRecordOffset,
                const VMCodeRun* callRun, int32_t hookAt);
    VMTryRecord(VMTryRecord&& other) noexcept;
    VMTryRecord& operator=(VMTryRecord&& other) noexcept;
    VMTryRecord(const VMTryRecord&) = delete;
    VMTryRecord& operator=(const VMTryRecord&) = delete;
    ~VMTryRecord();

    int32_t catchPosition;
    int32_t finallyPosition;
    int32_t depth;
    int32_t recordOffset;
    const VMCodeRun* run;
    // The hook's instruction; the first instruction of the finally block or
    // copy that runs.
    int32_t hook;
    int32_t blockStart = -1;
    bool inFinally = false;  // the block's finally handler runs
    bool holding = false;    // and `exception` is the one that brought it there
    // The records of the same call below this one; and among this one and
    // those, the innermost finally handler and the innermost that holds an
    // exception (their places in the run's list; -1 none).
    int32_t below = 0;
    int32_t handlerAtOrBelow = -1;
    int32_t holderAtOrBelow = -1;
    RValue exception;
};

// One run of VM_Exec; it lives on the native stack of VM_Exec.
struct VMFrame {
    VMFrame* next = nullptr;
    VMFrame* previous = nullptr;
    uint8_t* stack = nullptr;      // the block, used from its high end down
    int32_t stackSize = 0;
    bool localsGiven = false;
    VVObjectBase* locals = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    RValue* argBase = nullptr;     // the run's own arguments, right above the base record
    int32_t argCount = 0;
    // The code running now: its buffer, pre-decoded instructions and code object.
    const VMCodeRun* run = nullptr;
    VMSavedFrame* savedFrame = nullptr;
    int32_t position = 0;        // the byte offset of the next instruction
    int32_t handlerIndex = 0;    // the pre-decoded instruction number at position
    int32_t scriptDepth = 0;
    int32_t executing = 0;       // the byte offset of the instruction being executed
    // The innermost with-frame on the stack, as a distance from the high end;
    // -1 none. Runs that end early free the instance lists of the frames left.
    int32_t withOffset = -1;
    // Set when an error ended the run: the loop unwinds every script call and stops.
    bool stopped = false;
    // Set when exit or a return at depth 0 ended the run and took its result:
    // the loop then only stops, since what was on the stack is gone.
    bool ended = false;
    // Set when the error arose in this run's current instruction (its handler
    // then released what it took from the stack).
    bool failedHere = false;
    // The run's try blocks, innermost last (VM_Try.cpp).
    std::vector<VMTryRecord> tries;
    // Where in `tries` the record that each try block's hook made in the
    // call at each depth lies, for the records of a call above its first
    // few: an open-addressed table (a power of two slots, or none) whose
    // slots are checked against `tries` when read, so that the records need
    // not tell it when they go.
    struct TryIndexSlot {
        int32_t depth;
        int32_t hook;   // -1: the slot was never used
        int32_t index;
    };
    std::vector<TryIndexSlot> tryIndex;
    size_t tryIndexUsed = 0;
    // Set when a thrown exception is to resume in this run: once the current
    // instruction has ended, the run leaves its script calls down to the
    // catching depth and goes on at the handler of that try record.
    bool catching = false;
    int32_t catchDepth = 0;
    int32_t catchRecord = -1;
    // The script depth of the catch or finally block that took the exception
    // (-1 none) and that throw's count (JS_ThrowCount): the exception ends
    // when that call or the run ends before the block finishes it.
    int32_t takenDepth = -1;
    uint32_t takenThrow = 0;
    // The call barriers raised when the run began (JS_Call.h): a throw does
    // not look for handlers in runs begun under fewer.
    int32_t barrier = 0;
};

// The name of the code the run is in ("" for none).
const char* VM_FrameName(const VMFrame* frame);

// The innermost run whose instruction executes; null outside the interpreter.
extern VMFrame* VM_CurrentFrame;

// Runs the code object's bytecode from its entry offset to its end and leaves
// what it returns in the result (when given). The run takes references of
// its own to the arguments: the caller keeps theirs, and a write to an
// argument changes only the run's copy. A store through the argument target
// replaces the copy whole, with an index too (the index is taken and not
// used, as a read through that target gives the whole argument); a store by
// index through the argumentN variables copies a shared array first, as in a
// script call. The run lets go of its copies when it ends. A pointer
// argument stays the caller's to delete. A locals object given by the
// caller is not freed by the run. The call flag has no effect. A run asked
// for while too many are nested on the native stack is refused and reported
// as a stack overflow that ends the game.
void VM_Exec(CCode* code, CInstance* self, CInstance* other, RValue* result,
             VVObjectBase* locals, int argc, const RValue* args, int callFlag,
             const RValue* extra);

// A new "Locals" object with that many unset slots.
VVObjectBase* VM_CreateLocals(int slotCount);

// The interpreter's counters: executed branch instructions (every 4096th
// pumps the window messages), and a limit on them for sandboxed runs: once
// the counter passes it, every run stops. No limit by default.
extern uint64_t g_VMBranchCounter;
extern uint64_t g_VMBranchLimit;
// The script calls and try records that searches for a handler have looked
// at, so that a test can bound the search's work.
extern uint64_t g_VMHandlerSearchSteps;

// The remote debugger's hold on the interpreter. While g_VMDebugging is set,
// runs go one instruction at a time through the general routines, and the
// hook sees each instruction (its byte offset in the run's code) before it
// runs; it may hold the game there. Otherwise the flag is the whole cost,
// one test per run.
extern bool g_VMDebugging;
extern void (*g_VMDebugHook)(VMFrame* frame, int32_t position);
// The texts of a debugger's watch while it runs: its code pushes them by
// index as strings of their own (null outside the table, and no table
// between watches).
extern const char* const* g_VMDebugStrings;
extern int32_t g_VMDebugStringCount;

// What the run's current script has pushed on its operand stack before its
// pre-decoded instruction handlerIndex, bottom first, as values borrowed from
// the stack: they hold no reference of their own and are good until the run
// goes on. Empty for a run that is not inside checked code.
std::vector<RValue> VM_StackValues(const VMFrame* frame);

// Connects the interpreter to the code objects (Code_Execute's bytecode path)
// and to the error reports (the position line, the stop of a silenced run).
void VM_Install();
// The interpreter's shutdown step: nothing to free (the stack pool lives to
// the end of the process).
void VM_Free();
