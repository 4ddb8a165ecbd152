// Runs, their stacks and the loop; calls, returns, branches and the break
// words.
#include "code/vm/VM_Exec.h"

#include <alloca.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Handlers.h"
#include "code/vm/VM_Image.h"
#include "code/vm/VM_Lines.h"
#include "foundation/Console.h"
#include "foundation/JS_Call.h"
#include "foundation/MemoryManager.h"
#include "foundation/Profiler.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

VMFrame* VM_CurrentFrame = nullptr;
uint64_t g_VMBranchCounter = 0;
bool g_VMDebugging = false;
void (*g_VMDebugHook)(VMFrame* frame, int32_t position) = nullptr;
const char* const* g_VMDebugStrings = nullptr;
int32_t g_VMDebugStringCount = 0;
uint64_t g_VMBranchLimit = UINT64_MAX;

namespace {

// ---------------------------------------------------------------------------
// The stack pool: chunks of 31 blocks of 32 KB, aligned to their size, never
// given back; free blocks are linked through their first word. Under the
// address sanitizer what no run holds (a chunk's first block and the free
// blocks, but for their link) is poisoned, so that a run that leaves its
// block is reported where it writes, not found in its neighbour's.

constexpr int32_t kStackBlockSize = 32768;
constexpr int kBlocksPerChunk = 31;
// A block of its own, for arguments that do not fit a pool block, is a multiple of this.
constexpr int32_t kStackUnit = 16384;
// The most one run's operand stack grows to: a recursion without end meets it
// (and its report) after some 160,000 calls of a script of one argument,
// having touched about twice this much memory on the way.
constexpr int64_t kStackLimit = int64_t(16) << 20;

struct StackPool {
    void* freeList = nullptr;
    void* chunks = nullptr;  // linked through their first word
    int freeCount = 0;
    int usedCount = 0;
};
StackPool s_pool;

bool PoolContains(const uint8_t* block)
{
    for (auto* chunk = static_cast<uint8_t*>(s_pool.chunks); chunk != nullptr;
         chunk = *reinterpret_cast<uint8_t**>(chunk)) {
        if (block >= chunk + kStackBlockSize &&
            block < chunk + kStackBlockSize * (kBlocksPerChunk + 1))
            return true;
    }
    return false;
}

uint8_t* TakeStackBlock()
{
    if (s_pool.freeList == nullptr) {
        // The chunk's first block holds its link; the 31 after it are handed out.
        auto* chunk = static_cast<uint8_t*>(
            std::aligned_alloc(kStackBlockSize, size_t(kStackBlockSize) * (kBlocksPerChunk + 1)));
        if (chunk == nullptr) return nullptr;
        *reinterpret_cast<void**>(chunk) = s_pool.chunks;
        s_pool.chunks = chunk;
        ASAN_POISON_MEMORY_REGION(chunk + sizeof(void*), kStackBlockSize - sizeof(void*));
        for (int i = kBlocksPerChunk; i >= 1; --i) {
            uint8_t* block = chunk + size_t(i) * kStackBlockSize;
            *reinterpret_cast<void**>(block) = s_pool.freeList;
            ASAN_POISON_MEMORY_REGION(block + sizeof(void*), kStackBlockSize - sizeof(void*));
            s_pool.freeList = block;
            ++s_pool.freeCount;
        }
    }
    auto* block = static_cast<uint8_t*>(s_pool.freeList);
    ASAN_UNPOISON_MEMORY_REGION(block, kStackBlockSize);
    s_pool.freeList = *reinterpret_cast<void**>(block);
    --s_pool.freeCount;
    ++s_pool.usedCount;
    return block;
}

void GiveStackBlock(uint8_t* block)
{
    if (PoolContains(block)) {
        *reinterpret_cast<void**>(block) = s_pool.freeList;
        ASAN_POISON_MEMORY_REGION(block + sizeof(void*), kStackBlockSize - sizeof(void*));
        s_pool.freeList = block;
        ++s_pool.freeCount;
        --s_pool.usedCount;
    } else {
        MemoryManager_Free(block);
    }
}


} // namespace

uint8_t* VM_GrowStackBlock(uint8_t* sp, VMFrame* frame, int32_t needed)
{
    const int64_t wanted = (VM_StackEnd(frame) - sp) + int64_t(needed) + kVMStackMargin;
    if (wanted > kStackLimit) return nullptr;
    // The block doubles, so that a deepening recursion copies its stack a
    // number of times that grows with the logarithm of its depth.
    int64_t size = frame->stackSize;
    while (size < wanted) size *= 2;
    size = std::min(size, kStackLimit);
    auto* grown = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(size)));
    const int64_t distance = size - frame->stackSize;
    std::memcpy(grown + distance, frame->stack, size_t(frame->stackSize));
    auto move = [&](auto* pointer) {
        using T = decltype(pointer);
        return pointer == nullptr ? pointer
                                  : reinterpret_cast<T>(grown + distance +
                                                        (reinterpret_cast<uint8_t*>(pointer) - frame->stack));
    };
    frame->savedFrame = move(frame->savedFrame);
    frame->argBase = move(frame->argBase);
    if (reinterpret_cast<uint8_t*>(Script_CurrentArgs) >= frame->stack &&
        reinterpret_cast<uint8_t*>(Script_CurrentArgs) < VM_StackEnd(frame))
        Script_CurrentArgs = move(Script_CurrentArgs);
    uint8_t* moved = move(sp);
    GiveStackBlock(frame->stack);
    frame->stack = grown;
    frame->stackSize = int32_t(size);
    return moved;
}


namespace {

void Stop(VMFrame* frame)
{
    frame->stopped = true;
    frame->position = frame->run != nullptr ? VM_CodeSize(frame) : 0;
}


// Releases the first `count` entries (from the bottom) of a recorded stack
// shape of the current script; a variable on top is moved into `top` when given.
void ReleaseShape(VMFrame* frame, int32_t id, size_t count, RValue* top)
{
    if (id < 0) return;
    const std::vector<uint8_t>& shape = frame->run->buffer->m_stackShapes[size_t(id)];
    if (count > shape.size()) count = shape.size();
    uint8_t* at = reinterpret_cast<uint8_t*>(frame->savedFrame);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t type = shape[i];
        at -= type <= VM_TYPE_STRING ? VM_EntrySize(type) : VM_WithFrameSize();
        if (type == VM_TYPE_VARIABLE) {
            if (top != nullptr && i + 1 == shape.size()) {
                RValue_Release(top);
                std::memcpy(top, at, sizeof(RValue));
            } else {
                VM_ReleaseVar(at);
            }
        } else if (type == VM_TYPE_STRING) {
            VM_ReleaseString(at);
        }
    }
}

bool KnownInstruction(const VMFrame* frame, int32_t instruction)
{
    const VMBuffer* buffer = frame->run->buffer;
    return buffer->m_pShapes != nullptr && instruction >= 0 && instruction <= buffer->m_instructionCount;
}

// Releases what the current script left on its stack before the instruction
// (or the end of the code).
void ReleaseLeftovers(VMFrame* frame, int32_t instruction, RValue* top)
{
    if (!KnownInstruction(frame, instruction)) return;
    ReleaseShape(frame, frame->run->buffer->m_pShapes[instruction], SIZE_MAX, top);
}

// A run stopped at the instruction: when it failed there, its handler has
// released what it took and the entries below stay; otherwise it ran to its end.
void ReleaseStopped(VMFrame* frame, int32_t instruction, bool failed)
{
    if (!KnownInstruction(frame, instruction)) return;
    const VMBuffer* buffer = frame->run->buffer;
    if (failed)
        ReleaseShape(frame, buffer->m_pShapes[instruction], size_t(buffer->m_pKept[instruction]), nullptr);
    else
        ReleaseShape(frame, buffer->m_pShapesAfter[instruction], SIZE_MAX, nullptr);
}

// Runs nest on the native stack wherever native code runs bytecode again: a
// builtin that runs a script (action_execute_script), an event performed from
// code, a built-in method or a conversion that calls a script function back.
// A recursion through them without end is stopped at this many runs. Each
// takes some 1.5 KB of native stack optimised and 5 KB in the sanitizer build
// (a callback of Array.prototype.sort, the largest measured): the limit is met
// within a third of the main thread's 8 MB. Nested events meet their own
// limit long before.
constexpr int kNativeRunLimit = 500;
int s_nativeRuns = 0;
// Set when a run was refused at the limit: until the outermost run ends, every
// run asked for is refused, so that the recursion unwinds at once however
// many calls each of its levels still makes.
bool s_nativeOverflow = false;

// Counts a run begun for the lifetime of the scope.
struct NativeRunScope {
    NativeRunScope() { ++s_nativeRuns; }
    ~NativeRunScope()
    {
        if (--s_nativeRuns == 0) s_nativeOverflow = false;
    }
    NativeRunScope(const NativeRunScope&) = delete;
    NativeRunScope& operator=(const NativeRunScope&) = delete;
};

// Whether the code may run now; a run refused at the limit is reported as a
// stack overflow naming the code, and the runs it is nested in stop.
bool NativeRunAllowed(const CCode* code)
{
    if (s_nativeRuns < kNativeRunLimit && !s_nativeOverflow) return true;
    if (s_nativeOverflow) return false;
    // The calling run's instruction ends as usual once the refused call returns.
    s_nativeOverflow = !g_ErrorSilent;
    VM_StackOverflow(VM_CurrentFrame, code->m_pName != nullptr ? code->m_pName : "");
    return false;
}

// The end of a script's code at depth above 0: back to the caller, which
// gets the real 0.
uint8_t* ReturnZero(VMFrame* frame, int32_t instruction)
{
    ReleaseLeftovers(frame, instruction, nullptr);
    return VM_PushRealZero(VM_PopFrame(frame));
}

// The end of the run's own code: a variable left on top is its result.
void EndRun(VMFrame* frame, int32_t instruction, RValue* returned, bool& hasReturned)
{
    RValue top;
    RValue_SetUndefined(&top);
    top.kind = VALUE_UNSET;
    ReleaseLeftovers(frame, instruction, &top);
    if (top.kind != VALUE_UNSET) {
        RValue_Release(returned);
        *returned = top;
        hasReturned = true;
    }
}

// What a run returns with `ret` at depth 0, kept until the run ends.
struct RunResult {
    RValue value;
    bool has = false;
};
RunResult* s_pRunResult = nullptr;

// The loop of a run under the debugger: every instruction through its general
// routine, the debugger's hook before each. Ends as the plain loop does, when
// the run's current code has reached its end.
uint8_t* DispatchStepped(VMFrame* frame, uint8_t* sp)
{
    // The profiler measures code objects only while a debugger collects its samples.
    const CCode* code = frame->run->code;
    ProfilerScope measured(kProfileCode, code != nullptr ? uint32_t(code->m_codeIndex) : 0x0FFFFFFFu);
    while (frame->position < VM_CodeSize(frame)) {
        const VMOp* op = frame->run->ops + frame->handlerIndex;
        if (op->position >= VM_CodeSize(frame)) {
            frame->position = VM_CodeSize(frame);
            break;
        }
        // The hook reads where the run stands (a pause shows this instruction).
        frame->executing = op->position;
        if (g_VMDebugHook != nullptr) g_VMDebugHook(frame, op->position);
        frame->position = op->next;
        frame->handlerIndex = op->index + 1;
        sp = reinterpret_cast<VMHandler>(op->handler)(op->word, sp, frame->run->bytes + op->position + 4, frame);
    }
    return sp;
}

// A run's arguments are copies the run holds references of its own to, so
// that a write to one lets go of the run's copy and never of the caller's
// value. A pointer stays its caller's to delete. Values without a reference
// (numbers, objects) cost the test alone.
void TakeRunArguments(RValue* args, int argc)
{
    for (RValue* arg = args; arg != args + argc; ++arg) {
        if (!RValue_NeedsFree(arg)) continue;
        if (RValue_Kind(arg) == VALUE_PTR)
            arg->flags &= ~uint32_t(VALUE_FLAG_OWNED);
        else
            RValue_Pin(arg, arg);
    }
}

// Gives up the run's references to its arguments: the copies it took, or what
// it wrote over them.
void ReleaseRunArguments(RValue* args, int argc)
{
    for (RValue* arg = args; arg != args + argc; ++arg)
        if (RValue_NeedsFree(arg)) RValue_Release(arg);
}

// Every 4096th branch keeps the window responsive; a fatal error shown
// meanwhile, or a sandbox's limit, ends the runs.
inline void CountBranch(VMFrame* frame)
{
    const uint64_t before = g_VMBranchCounter++;
    if ((before & 0xFFF) == 0xFFF) {
        Win32_PumpMessages();
        if (g_FatalErrorShown) VM_StopAll(frame);
    }
    if (before >= g_VMBranchLimit) VM_StopAll(frame);
}

uint8_t* RunLoop(VMFrame* frame, uint8_t* sp)
{
    for (;;) {
        if (frame->position < VM_CodeSize(frame))
            sp = g_VMDebugging ? DispatchStepped(frame, sp) : VM_Dispatch(frame, sp);
        if (frame->catching) {
            // Resuming at a handler jumps as a branch does and counts as one,
            // so that a loop that goes round through a throw meets the limit.
            // A run stopped on its way there ends the exception with it.
            if (!frame->stopped) CountBranch(frame);
            if (!frame->stopped) {
                sp = VM_Catch(frame, sp);
                continue;
            }
            frame->catching = false;
            if (JS_Unwinding()) VM_DropException();
        }
        if (frame->stopped) {
            // An error ended the run: every script call is left, each releasing
            // what it had on the stack; callers stand at the call that handed
            // their arguments over.
            ReleaseStopped(frame, frame->handlerIndex - 1, frame->failedHere);
            while (frame->scriptDepth > 0) {
                sp = VM_PopFrame(frame);
                if (frame->scriptDepth >= 0) ReleaseStopped(frame, frame->handlerIndex - 1, true);
            }
            return sp;
        }
        if (frame->scriptDepth > 0) {
            sp = ReturnZero(frame, frame->run->buffer->m_instructionCount);
            continue;
        }
        if (!frame->ended)
            EndRun(frame, frame->run->buffer->m_instructionCount, &s_pRunResult->value, s_pRunResult->has);
        return sp;
    }
}

// Where the run stands, for the position line of an error report.
bool GetPosition(ErrorVMPosition& position)
{
    const VMFrame* frame = VM_CurrentFrame;
    if (frame == nullptr) return false;
    position.codeName = VM_FrameName(frame);
    const CCode* code = frame->run != nullptr ? frame->run->code : nullptr;
    position.hasLineTable = code != nullptr && code->m_lineTable.count > 0;
    if (!position.hasLineTable) return true;
    const char* source = code->m_pVMSource != nullptr ? code->m_pVMSource : "";
    const uint8_t* entry = Code_FindLineEntry(&code->m_lineTable, frame->position);
    char* name = nullptr;
    position.line = Code_GetLineNumber(entry, source, &name);
    position.lineName = name != nullptr ? name : "";
    MemoryManager_Free(name);
    position.lineText = Code_GetSourceLine(entry, source);
    return true;
}

const char* RunningCodeName()
{
    return VM_CurrentFrame != nullptr ? VM_FrameName(VM_CurrentFrame) : nullptr;
}

void ExecHook(CCode* code, CInstance* self, CInstance* other, RValue* result, int callFlag, int argc,
              RValue* args)
{
    VM_Exec(code, self, other, result, nullptr, argc, args, callFlag, nullptr);
}


} // namespace

int32_t VM_GameLocalsCount(const CCode* code)
{
    return std::max(code->m_localsCount, VARI_LocalsCount());
}

const char* VM_FrameName(const VMFrame* frame)
{
    const CCode* code = frame->run != nullptr ? frame->run->code : nullptr;
    return code != nullptr && code->m_pName != nullptr ? code->m_pName : "";
}

const VMCodeRun* VM_CodeRunOf(CCode* code, std::string* reason)
{
    VMBuffer* buffer = code->m_pVM;
    const VMBuffer::CheckedEntry* checked = VMBuffer_CheckedEntry(buffer, code->m_entryOffset, reason);
    if (checked == nullptr) return nullptr;
    for (const auto& run : buffer->m_runs)
        if (run->code == code && run->entryOffset == code->m_entryOffset) return run.get();
    auto run = std::make_unique<VMCodeRun>();
    run->code = code;
    run->buffer = buffer;
    run->ops = buffer->m_pOps;
    run->bytes = buffer->m_pCode;
    run->size = buffer->m_size;
    run->positions = buffer->m_pPositions;
    run->entryOffset = code->m_entryOffset;
    run->entryIndex = buffer->m_pPositions[code->m_entryOffset >> 2];
    run->maxDepth = checked->maxDepth;
    run->callRoom = int64_t(sizeof(VMSavedFrame)) + run->maxDepth + kVMStackMargin;
    run->locals = (code->m_codeFlags & 4) != 0 ? VMCodeRun::kLocalsGiven
                  : !buffer->m_usesLocals      ? VMCodeRun::kLocalsNone
                                               : VMCodeRun::kLocalsMade;
    buffer->m_runs.push_back(std::move(run));
    return buffer->m_runs.back().get();
}

namespace {

// The run that met an error stops where it stands, and with it every run of
// its chain, since the game is ending; while errors are silent (the debugger
// evaluating an expression) only the run itself.
void StopAfterError(VMFrame* frame, bool silent)
{
    if (frame == nullptr) return;
    frame->failedHere = true;
    if (silent)
        Stop(frame);
    else
        VM_StopAll(frame);
}

} // namespace

void VM_Error(VMFrame* frame, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const bool silent = g_ErrorSilent;
    Error_ReportVM(frame, "%s", text);
    StopAfterError(frame, silent);
}

void VM_Fatal(VMFrame* frame, const char* text)
{
    const bool silent = g_ErrorSilent;
    Error_Fatal("%s", text);
    StopAfterError(frame, silent);
}

void VM_StackOverflow(VMFrame* frame, const char* name)
{
    const bool silent = g_ErrorSilent;
    Error_StackOverflow(name);
    if (frame == nullptr) return;
    if (silent)
        Stop(frame);
    else
        VM_StopAll(frame);
}

void VM_StopAll(VMFrame* frame)
{
    for (VMFrame* f = frame; f != nullptr; f = f->previous) Stop(f);
}

void VM_ReleaseString(uint8_t* at)
{
    RefString* record = VM_Read<RefString*>(at);
    if (record != nullptr) RefString_Dec(record);
    VM_Write<RefString*>(at, nullptr);
}

VVObjectBase* VM_CreateLocals(int slotCount)
{
    VVObjectBase* locals = VVObjectBase_Alloc(slotCount > 0 ? slotCount : 0, VALUE_UNSET, true);
    locals->m_className = "Locals";
    locals->m_pEnclosingScope = nullptr;
    return locals;
}

void VM_Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, VVObjectBase* locals,
             int argc, const RValue* args, int, const RValue* extra)
{
    if (code == nullptr || code->m_pVM == nullptr || code->m_pVM->m_size <= 0) return;
    if (VM_TraceFlag) g_pDebugConsole->Output("script = %s\n", code->m_pName ? code->m_pName : "");
    if (argc < 0 || args == nullptr) argc = 0;
    if (!NativeRunAllowed(code)) return;
    const NativeRunScope nested;

    VMFrame frame;
    frame.self = self;
    frame.other = other;
    frame.previous = VM_CurrentFrame;
    frame.barrier = JS_CallBarrierDepth();

    std::string reason;
    const VMCodeRun* run = VM_CodeRunOf(code, &reason);
    if (run == nullptr) {
        // Reported as a run of the code that stops at once.
        VMCodeRun refused{};
        refused.code = code;
        frame.run = &refused;
        VM_CurrentFrame = &frame;
        Error_ReportVM(&frame, "Bytecode of %s is malformed: %s", VM_FrameName(&frame), reason.c_str());
        VM_CurrentFrame = frame.previous;
        return;
    }
    frame.run = run;
    // Arguments that do not fit a pool block get a block of their own.
    const int64_t wanted = 16 * (int64_t(argc) + 1) + int64_t(sizeof(VMSavedFrame)) + kVMStackMargin;
    if (wanted <= kStackBlockSize) {
        frame.stack = TakeStackBlock();
        frame.stackSize = kStackBlockSize;
    } else if (wanted <= kStackLimit) {
        frame.stackSize = int32_t((wanted + kStackUnit - 1) / kStackUnit * kStackUnit);
        frame.stack = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(frame.stackSize)));
    }
    if (frame.stack == nullptr) return;

    // The arguments at the top of the block, 16 bytes left free above them.
    uint8_t* end = VM_StackEnd(&frame);
    frame.argBase = reinterpret_cast<RValue*>(end - 16 * (size_t(argc) + 1));
    if (argc > 0) std::memcpy(frame.argBase, args, sizeof(RValue) * size_t(argc));
    frame.argCount = argc;
    ArgumentGlobalsScope arguments(frame.argBase, argc);

    auto* base = reinterpret_cast<VMSavedFrame*>(reinterpret_cast<uint8_t*>(frame.argBase) -
                                                 sizeof(VMSavedFrame));
    std::memset(static_cast<void*>(base), 0, sizeof(VMSavedFrame));
    base->argCount = argc;
    frame.savedFrame = base;
    uint8_t* sp = reinterpret_cast<uint8_t*>(base);
    sp = VM_GrowStack(sp, &frame, run->maxDepth);
    if (sp == nullptr) {
        GiveStackBlock(frame.stack);
        return;
    }
    TakeRunArguments(frame.argBase, argc);

    if (frame.previous != nullptr) frame.previous->next = &frame;
    VM_CurrentFrame = &frame;
    frame.position = run->entryOffset;
    frame.handlerIndex = run->entryIndex;

    if (locals != nullptr) {
        frame.locals = locals;
        frame.localsGiven = true;
    } else {
        frame.locals = VM_CreateLocals(VM_GameLocalsCount(code));
    }
    if (g_ObjectModelFlag && frame.locals != nullptr && extra != nullptr && frame.locals->m_slotCount > 0) {
        VMOwner owner(frame.locals);
        RValue* slot = VVObjectBase_GetSlotByIndex(frame.locals, 0);
        RValue_Release(slot);
        if (RValue_Kind(extra) == VALUE_OBJECT) {
            slot->pObj = extra->pObj;
            slot->kind = VALUE_OBJECT;
        }
        slot->flags = 5;
    }

    RunResult runResult;
    RValue_SetUndefined(&runResult.value);
    RunResult* savedResult = s_pRunResult;
    s_pRunResult = &runResult;
    sp = RunLoop(&frame, sp);
    s_pRunResult = savedResult;
    VM_LeaveRun(&frame);

    VM_WithRelease(&frame, -1);
    ReleaseRunArguments(frame.argBase, argc);
    GiveStackBlock(frame.stack);
    if (result != nullptr && runResult.has) {
        RValue_Release(result);
        *result = runResult.value;
    } else {
        RValue_Release(&runResult.value);
    }
    VM_CurrentFrame = frame.previous;
    if (frame.previous != nullptr) frame.previous->next = nullptr;
    if (!frame.localsGiven && frame.locals != nullptr) VVObjectBase_Free(frame.locals);
}

// ---------------------------------------------------------------------------
// Calls.

namespace {

// Calls the builtin at registry position `id` with the `argc` variables at
// the stack pointer (argument 0 on top); they are replaced by its result.
uint8_t* CallBuiltin(int32_t id, int argc, uint8_t* sp, VMFrame* frame)
{
    RValue result;
    RValue_SetUndefined(&result);
    {
        VMOwner owner;
        ProfilerScope measured(kProfileBuiltin, uint32_t(id));
        if (!Code_CallBuiltinInPlace(frame->self, frame->other, result, argc, id, VM_Var(sp))) {
            for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
            VM_Error(frame, "DoCall :: no builtin function with id %d", int(id));
            return sp;
        }
    }
    VM_CurrentFrame = frame;
    for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
    if (argc == 0)
        sp -= 16;
    else
        sp += 16 * (argc - 1);
    std::memcpy(sp, &result, sizeof(RValue));
    if (JS_Unwinding()) VM_ThrowUncaught(frame);
    return sp;
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame);

inline void Branch(uint32_t word, VMFrame* frame)
{
    if (!frame->stopped) VM_Jump(frame, frame->executing + VM_BranchOffset(word) * 4);
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    CountBranch(frame);
    Branch(word, frame);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    CountBranch(frame);
    if (VM_Read<int32_t>(sp) != 0) Branch(word, frame);
    return sp + kVMSlot;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    CountBranch(frame);
    if (VM_Read<int32_t>(sp) == 0) Branch(word, frame);
    return sp + kVMSlot;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int32_t instruction = frame->handlerIndex - 1;
    if (frame->scriptDepth > 0) return ReturnZero(frame, instruction);
    EndRun(frame, instruction, &s_pRunResult->value, s_pRunResult->has);
    frame->ended = true;
    frame->position = VM_CodeSize(frame);
    return sp;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int type = VM_Type1(word);
    const int32_t instruction = frame->handlerIndex - 1;
    // The returned entry always reaches the caller as a variable.
    RValue value;
    if (type == VM_TYPE_VARIABLE)
        std::memcpy(&value, sp, sizeof(RValue));
    else
        VM_EntryToValue(type, sp, &value);
    const int size = type == VM_TYPE_SHORT ? 0 : VM_EntrySize(type);
    // Everything below the returned entry is left over.
    const VMBuffer* buffer = frame->run->buffer;
    const int32_t shapeId = buffer->m_pShapes[instruction];
    const std::vector<uint8_t>& shape = buffer->m_stackShapes[size_t(shapeId)];
    const size_t below = size > 0 && !shape.empty() ? shape.size() - 1 : shape.size();
    uint8_t* at = reinterpret_cast<uint8_t*>(frame->savedFrame);
    for (size_t i = 0; i < below; ++i) {
        const uint8_t entry = shape[i];
        at -= entry <= VM_TYPE_STRING ? VM_EntrySize(entry) : VM_WithFrameSize();
        if (entry == VM_TYPE_VARIABLE) VM_ReleaseVar(at);
        if (entry == VM_TYPE_STRING) VM_ReleaseString(at);
    }
    if (frame->scriptDepth == 0) {
        RValue_Release(&s_pRunResult->value);
        s_pRunResult->value = value;
        s_pRunResult->has = true;
        frame->ended = true;
        frame->position = VM_CodeSize(frame);
        return sp;
    }
    sp = VM_PopFrame(frame) - 16;
    std::memcpy(sp, &value, sizeof(RValue));
    return sp;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    int argc = int(word & 0xFFFF);
    const int type = VM_Type1(word);
    if (type == VM_TYPE_VARIABLE) return VM_CallValue(word, sp, frame);
    if (type != VM_TYPE_INT) {
        VM_Error(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
    int32_t id = VM_Read<int32_t>(operand);
    if (id == kFunctionIdScriptExecute) {
        // script_execute(index, ...): the first argument names the script.
        if (argc == 0) {
            VM_Error(frame, "call to non-existent script\n");
            return sp;
        }
        // Truncated toward zero; NaN, the infinities and numbers beyond the
        // integers name no script, which the call then reports.
        const double index = RValue_ToReal(VM_Var(sp));
        CScript* script = index > -1.0 && index < 2147483648.0 ? Script_Get(int32_t(index)) : nullptr;
        VM_ReleaseVar(sp);
        sp += 16;
        --argc;
        return VM_CallScript(script, argc, sp, frame);
    }
    if (id >= kFunctionIdScriptBase && id < kFunctionIdExtensionBase)
        return VM_CallScript(Script_Get(id - kFunctionIdScriptBase), argc, sp, frame);
    if (id >= kFunctionIdExtensionBase) {
        RValue result;
        RValue_SetUndefined(&result);
        RValue** pointers = static_cast<RValue**>(alloca(sizeof(RValue*) * size_t(argc > 0 ? argc : 1)));
        for (int i = 0; i < argc; ++i) pointers[i] = VM_Var(sp + 16 * i);
        Code_CallExtension(frame->self, frame->other, result, argc, id, pointers);
        VM_CurrentFrame = frame;
        for (int i = 0; i < argc; ++i) VM_ReleaseVar(sp + 16 * i);
        sp = argc == 0 ? sp - 16 : sp + 16 * (argc - 1);
        std::memcpy(sp, &result, sizeof(RValue));
        return sp;
    }
    return CallBuiltin(id, argc, sp, frame);
}

// Break words: the array-index check; the debugger's break word and any
// other do nothing in a runner without a debugger.
uint8_t* DoPopNullOrBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    if (word < kVMBreakWords) return DoPopNull(word, sp, operand, frame);
    if ((word & 0xFFFF) == 0xFFFF) {
        const int32_t index = VM_Read<int32_t>(sp);
        if (index < 0)
            VM_Error(frame, "Array index must be positive");
        else if (index >= kArrayRowStride)
            VM_Error(frame, "Array index must be < %d", int(kArrayRowStride));
    }
    return sp;
}

} // namespace

uint8_t* DoCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    return CallBuiltin(VM_Read<int32_t>(operand), int(word & 0xFFFF), sp, frame);
}

uint8_t* DoCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    return VM_CallScript(Script_Get(VM_Read<int32_t>(operand) - kFunctionIdScriptBase), int(word & 0xFFFF),
                      sp, frame);
}

const VMHandler g_VMHandlers[32] = {
    DoPush,   DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI,      DoPop,
    DoDup,    DoConv,      DoMul,        DoDiv,         DoRem,        DoMod,
    DoAdd,    DoSub,       DoAnd,        DoOr,          DoXor,        DoNeg,
    DoNot,    DoShl,       DoShr,        DoSet,         DoBranch,     DoBranchTrue,
    DoBranchFalse, DoCall, DoPushEnv,    DoPopEnv,      DoRet,        DoExit,
    DoPopNull, DoPopNullOrBreak,
};

std::vector<RValue> VM_StackValues(const VMFrame* frame)
{
    std::vector<RValue> values;
    if (frame == nullptr || frame->run == nullptr || frame->run->buffer == nullptr || frame->savedFrame == nullptr ||
        !KnownInstruction(frame, frame->handlerIndex))
        return values;
    const VMBuffer* buffer = frame->run->buffer;
    const int32_t id = buffer->m_pShapes[frame->handlerIndex];
    if (id < 0) return values;
    // The entries lie below the script's saved frame, the first pushed highest.
    auto* at = reinterpret_cast<uint8_t*>(frame->savedFrame);
    for (const uint8_t type : buffer->m_stackShapes[size_t(id)]) {
        if (type > VM_TYPE_STRING) {
            at -= VM_WithFrameSize();
            continue;
        }
        at -= VM_EntrySize(type);
        RValue value;
        if (VM_EntryToValue(type, at, &value)) values.push_back(value);
    }
    return values;
}

void VM_Install()
{
    g_pCodeVMExec = ExecHook;
    g_ErrorServices.vmGetPosition = GetPosition;
    g_ErrorServices.vmStopFrame = Stop;
    g_pRunningCodeName = RunningCodeName;
    VM_InstallScriptObjects();
}

void VM_Free()
{
}
