// Try blocks of the interpreter: the builtins that enter and leave them, the
// search for the block that takes a thrown exception, and the resumption of
// the run there. A try block's handlers are byte positions in the code; the
// check of the code has reached them with the stack of the block's hook plus
// one variable, which is where the exception (or, entering a finally block
// without one, what the code pushed) lies.
//
// A throw inside a try block resumes at its catch position, after which the
// block keeps only its finally position (a throw inside the catch block goes
// there). The code leaves a block with @@try_unhook@@ at the end of the try
// body and of the catch body, and from there goes on into the finally block
// when the block has one. A catch block ends the exception with
// @@finish_catch@@, wherever in the block it stands; a finally block ends
// with @@finish_finally@@, which sends on the exception that brought the run
// into that block and no other: the one a throw resumed it with, none on the
// normal path. So a try/finally run on its normal path from inside a catch
// block leaves the caught exception alone, and a finally block that throws
// and catches an exception of its own still sends on the one it took. A call
// or run that ends before its handler finishes (a return or exit from a catch
// or finally block) ends the exception with it, so that no later finally
// block sends it on again. A finally block that the code leaves by a branch
// (a break or continue out of it) sends nothing on either. What the run did
// tells most of that: a block whose hook the call runs again was left, with
// all entered after it, and so was a finally block on top when the call
// leaves a block around it. The run knows where it entered each finally
// block: a throw resumes at the block's finally position, and an unhook of a
// block that has one goes on into it (the normal path) or into the copy of
// its code that a return, break or continue runs. The layout tells which
// block or copy each end closes (VM_FinallyLayout.h), so an end closes the
// block the run entered there, however many blocks left by a branch lie
// above it, at the same cost, and with it the blocks around that share the
// end (code that lays out one end for nested blocks); and it never drops an
// exception that a block holds where the layout shows no block around the
// end: the innermost block that holds one then sends it on, and with no
// finally block of the call under way an exception still pending goes on,
// whoever holds it.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "code/Code_Function.h"
#include "code/vm/VM_Exec.h"
#include "code/vm/VM_Handlers.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

uint64_t g_VMHandlerSearchSteps = 0;

VMTryRecord::VMTryRecord(int32_t catchAt, int32_t finallyAt, int32_t callDepth, int32_t callRecordOffset,
                         const VMCodeRun* callRun, int32_t hookAt)
    : catchPosition(catchAt), finallyPosition(finallyAt), depth(callDepth), recordOffset(callRecordOffset),
      run(callRun), hook(hookAt)
{
    RValue_SetUndefined(&exception);
}

VMTryRecord::VMTryRecord(VMTryRecord&& other) noexcept
    : catchPosition(other.catchPosition), finallyPosition(other.finallyPosition), depth(other.depth),
      recordOffset(other.recordOffset), run(other.run), hook(other.hook), blockStart(other.blockStart),
      inFinally(other.inFinally), holding(other.holding), below(other.below),
      handlerAtOrBelow(other.handlerAtOrBelow), holderAtOrBelow(other.holderAtOrBelow), exception(other.exception)
{
    other.holding = false;
    RValue_SetUndefined(&other.exception);
}

VMTryRecord& VMTryRecord::operator=(VMTryRecord&& other) noexcept
{
    if (this == &other) return *this;
    RValue_Release(&exception);
    catchPosition = other.catchPosition;
    finallyPosition = other.finallyPosition;
    depth = other.depth;
    recordOffset = other.recordOffset;
    run = other.run;
    hook = other.hook;
    blockStart = other.blockStart;
    inFinally = other.inFinally;
    holding = other.holding;
    below = other.below;
    handlerAtOrBelow = other.handlerAtOrBelow;
    holderAtOrBelow = other.holderAtOrBelow;
    exception = other.exception;
    other.holding = false;
    RValue_SetUndefined(&other.exception);
    return *this;
}

VMTryRecord::~VMTryRecord()
{
    RValue_Release(&exception);
}

namespace {

// The throw that the search last sent on its way.
uint32_t s_dispatchedThrow = 0;
bool s_dispatched = false;

int32_t ShapeBytes(const std::vector<uint8_t>& shape, size_t count)
{
    int32_t bytes = 0;
    for (size_t i = 0; i < count && i < shape.size(); ++i)
        bytes += shape[i] <= VM_TYPE_STRING ? VM_EntrySize(shape[i]) : VM_WithFrameSize();
    return bytes;
}

// Releases the entries [from, to) of a shape whose bottom lies at `base`.
void ReleaseEntries(const std::vector<uint8_t>& shape, size_t from, size_t to, uint8_t* base)
{
    uint8_t* at = base;
    for (size_t i = 0; i < to && i < shape.size(); ++i) {
        const uint8_t type = shape[i];
        at -= type <= VM_TYPE_STRING ? VM_EntrySize(type) : VM_WithFrameSize();
        if (i < from) continue;
        if (type == VM_TYPE_VARIABLE) VM_ReleaseVar(at);
        else if (type == VM_TYPE_STRING) VM_ReleaseString(at);
    }
}

bool Handles(const VMTryRecord& record)
{
    return record.catchPosition >= 0 || record.finallyPosition >= 0;
}

// The try record of the run that takes the exception: the innermost live
// block of the innermost script call that has one. -1 for none. The records
// lie in the order of their calls' depths (a block is entered only in the
// innermost call, once the records of the calls that returned are gone), so
// one walk down the records beside the walk out through the calls looks at
// each once.
int32_t FindRecord(VMFrame* frame, int32_t* depth)
{
    const VMSavedFrame* record = frame->savedFrame;
    const VMCodeRun* run = frame->run;
    int32_t i = int32_t(frame->tries.size()) - 1;
    for (int32_t d = frame->scriptDepth; d >= 0 && record != nullptr; --d) {
        const int32_t offset = VM_StackOffset(frame, record);
        ++g_VMHandlerSearchSteps;
        for (; i >= 0 && frame->tries[size_t(i)].depth >= d; --i) {
            ++g_VMHandlerSearchSteps;
            const VMTryRecord& t = frame->tries[size_t(i)];
            if (t.depth == d && t.recordOffset == offset && t.run == run && Handles(t)) {
                *depth = d;
                return i;
            }
        }
        if (record->run == nullptr || record->callerDistance == 0) break;
        run = record->run;
        record = reinterpret_cast<const VMSavedFrame*>(reinterpret_cast<const uint8_t*>(record) +
                                                       record->callerDistance);
    }
    return -1;
}

void ReportUncaught(VMFrame* frame)
{
    const std::string report = JS_TakeUncaught();
    VM_Fatal(frame, report.c_str());
}

bool OfCurrentCall(const VMFrame* frame, const VMTryRecord& t)
{
    return t.depth == frame->scriptDepth && t.recordOffset == VM_StackOffset(frame, frame->savedFrame) &&
           t.run == frame->run;
}

// The try record on top for the current script call of the run, or -1.
int32_t CurrentRecord(const VMFrame* frame)
{
    if (frame->tries.empty() || !OfCurrentCall(frame, frame->tries.back())) return -1;
    return int32_t(frame->tries.size()) - 1;
}

// A call's first records are looked through for the one that a hook made;
// those above them are found through the run's index, so that a call that
// keeps many records finds each at the same cost.
constexpr int32_t kFirstRecordsLookedThrough = 8;

size_t IndexSlot(const VMFrame* frame, int32_t depth, int32_t hook)
{
    const uint64_t key = (uint64_t(uint32_t(depth)) << 32) | uint32_t(hook);
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (frame->tryIndex.size() - 1);
}

// Whether the slot still names a record: the one the hook made in the call
// at that depth (a call's records go with it, so no other is there).
bool IndexNamesRecord(const VMFrame* frame, const VMFrame::TryIndexSlot& slot)
{
    if (slot.hook < 0 || slot.index < 0 || size_t(slot.index) >= frame->tries.size()) return false;
    const VMTryRecord& t = frame->tries[size_t(slot.index)];
    return t.depth == slot.depth && t.hook == slot.hook;
}

void PutIndex(VMFrame* frame, const VMFrame::TryIndexSlot& entry)
{
    const size_t mask = frame->tryIndex.size() - 1;
    for (size_t i = IndexSlot(frame, entry.depth, entry.hook);; i = (i + 1) & mask) {
        VMFrame::TryIndexSlot& slot = frame->tryIndex[i];
        if (slot.hook < 0) {
            slot = entry;
            ++frame->tryIndexUsed;
            return;
        }
        if (slot.depth == entry.depth && slot.hook == entry.hook) {
            slot.index = entry.index;
            return;
        }
    }
}

// Notes the record on top as the one its hook made in the current call. A
// table half full is made anew with the slots that still name records, at
// four times their number, so that each note costs the same on average.
void IndexRecord(VMFrame* frame)
{
    const VMTryRecord& record = frame->tries.back();
    if (record.below < kFirstRecordsLookedThrough || record.hook < 0) return;
    if ((frame->tryIndexUsed + 1) * 2 > frame->tryIndex.size()) {
        std::vector<VMFrame::TryIndexSlot> kept;
        for (const VMFrame::TryIndexSlot& slot : frame->tryIndex)
            if (IndexNamesRecord(frame, slot)) kept.push_back(slot);
        size_t size = 16;
        while (size < 4 * (kept.size() + 1)) size *= 2;
        frame->tryIndex.assign(size, {0, -1, -1});
        frame->tryIndexUsed = 0;
        for (const VMFrame::TryIndexSlot& slot : kept) PutIndex(frame, slot);
    }
    PutIndex(frame, {record.depth, record.hook, int32_t(frame->tries.size()) - 1});
}

// The record that the hook made in the current call, or -1.
int32_t RecordOfHook(const VMFrame* frame, int32_t hook)
{
    const int32_t top = CurrentRecord(frame);
    if (top < 0) return -1;
    const int32_t first = top - frame->tries[size_t(top)].below;
    for (int32_t i = first; i <= top && i < first + kFirstRecordsLookedThrough; ++i)
        if (frame->tries[size_t(i)].hook == hook) return i;
    if (top < first + kFirstRecordsLookedThrough || frame->tryIndex.empty()) return -1;
    const size_t mask = frame->tryIndex.size() - 1;
    for (size_t i = IndexSlot(frame, frame->scriptDepth, hook);; i = (i + 1) & mask) {
        const VMFrame::TryIndexSlot& slot = frame->tryIndex[i];
        if (slot.hook < 0) return -1;
        if (slot.depth == frame->scriptDepth && slot.hook == hook)
            return IndexNamesRecord(frame, slot) && OfCurrentCall(frame, frame->tries[size_t(slot.index)])
                       ? slot.index
                       : -1;
    }
}

// Sums up the record at `i` with those of its call below it. Only the
// record on top of its call changes, so the sums below stay right.
void SumUp(VMFrame* frame, size_t i)
{
    VMTryRecord& t = frame->tries[i];
    const VMTryRecord* under = t.below > 0 ? &frame->tries[i - 1] : nullptr;
    t.handlerAtOrBelow = t.inFinally ? int32_t(i) : under != nullptr ? under->handlerAtOrBelow : -1;
    t.holderAtOrBelow = t.inFinally && t.holding ? int32_t(i) : under != nullptr ? under->holderAtOrBelow : -1;
}

// Records of script calls that have returned are dropped.
void DropDeeper(VMFrame* frame)
{
    while (!frame->tries.empty() && frame->tries.back().depth > frame->scriptDepth) frame->tries.pop_back();
}

// What the code's layout says of instruction `at` of the buffer; null for
// code without try blocks.
const VMBuffer::FinallyLayout* LayoutAt(const VMBuffer* buffer, int32_t at)
{
    if (at < 0 || size_t(at) >= buffer->m_finallyLayout.size()) return nullptr;
    return &buffer->m_finallyLayout[size_t(at)];
}

// The run goes on into the finally handler of the call's record at `i`: the
// finally block or copy whose first instruction is `start`.
void EnterFinally(VMFrame* frame, size_t i, int32_t start)
{
    VMTryRecord& record = frame->tries[i];
    record.catchPosition = -1;
    record.finallyPosition = -1;
    record.inFinally = true;
    record.blockStart = start;
    SumUp(frame, i);
}

// The record among the call's records from `from` up to `top` that an end
// of a finally block ends when the layout cannot say which: the innermost
// that holds an exception, so that none is lost, else the innermost finally
// handler; the records' size for none.
size_t UnreadEnd(const VMFrame* frame, int32_t from, int32_t top)
{
    if (top < from) return frame->tries.size();
    const VMTryRecord& t = frame->tries[size_t(top)];
    if (t.holderAtOrBelow >= from) return size_t(t.holderAtOrBelow);
    if (t.handlerAtOrBelow >= from) return size_t(t.handlerAtOrBelow);
    return frame->tries.size();
}

// The record of the call whose finally block the run entered at `start`,
// for the try block whose hook is at `hook`, below `under`; -1 for none.
int32_t EnteredRecord(const VMFrame* frame, int32_t hook, int32_t start, size_t under)
{
    const int32_t record = RecordOfHook(frame, hook);
    if (record < 0 || size_t(record) >= under) return -1;
    const VMTryRecord& t = frame->tries[size_t(record)];
    return t.inFinally && t.blockStart == start ? record : -1;
}

// What an end of a finally block ends: the call's records from `ended` up,
// and the record whose exception goes on (the records' size for none).
struct Ending {
    size_t ended;
    size_t sent;
};

// What the @@finish_finally@@ at instruction `at` ends; the records' size for
// none. It is the record of the finally block or copy that the layout shows
// the end closes, when the run entered that block: those above it were left
// by a branch (a break or continue out of them), and what they hold goes with
// them. Where that block is the last thing inside one whose own end the
// layout does not show, the end ends that one too, and sends on the
// exception of the innermost of them that holds one. Where the layout shows
// no block around the end, or the run did not enter the one it shows, no
// exception that a block holds is dropped: the innermost handler that holds
// one sends it on, else the innermost handler ends.
Ending EndedRecord(const VMFrame* frame, int32_t at)
{
    const size_t none = frame->tries.size();
    const int32_t top = CurrentRecord(frame);
    if (top < 0) return {none, none};
    const int32_t first = top - frame->tries[size_t(top)].below;
    const VMBuffer* buffer = frame->run->buffer;
    const VMBuffer::FinallyLayout* layout = LayoutAt(buffer, at);
    const int32_t record = layout != nullptr && layout->closesHook >= 0
                               ? EnteredRecord(frame, layout->closesHook, layout->closes, none)
                               : -1;
    if (record < 0) {
        const size_t ended = UnreadEnd(frame, first, top);
        return {ended, ended < none && frame->tries[ended].holding ? ended : none};
    }
    Ending ending{size_t(record), frame->tries[size_t(record)].holding ? size_t(record) : none};
    // Each record found lies below the one before, so the walk ends.
    for (const VMBuffer::FinallyLayout* block = LayoutAt(buffer, layout->closes);
         block != nullptr && block->around >= 0; block = LayoutAt(buffer, block->around)) {
        const int32_t outer = EnteredRecord(frame, block->aroundHook, block->around, ending.ended);
        if (outer < 0) break;
        ending.ended = size_t(outer);
        if (ending.sent == none && frame->tries[size_t(outer)].holding) ending.sent = size_t(outer);
    }
    return ending;
}

void EndException()
{
    RValue dropped;
    JS_Catch(&dropped);
    RValue_Release(&dropped);
    s_dispatched = false;
}

// The exception the run's handler took is still the current one and no block
// finished it: nobody is left to.
void EndTaken(VMFrame* frame)
{
    if (JS_ExceptionPending() && !JS_Unwinding() && JS_ThrowCount() == frame->takenThrow) EndException();
    frame->takenDepth = -1;
}

// ---------------------------------------------------------------------------
// The builtins.

// (catch position, finally position): only positions that the check of the
// code reached from this hook are taken.
void TryHook(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    VMFrame* frame = VM_CurrentFrame;
    if (frame == nullptr || frame->run == nullptr) return;
    const VMBuffer* buffer = frame->run->buffer;
    const int32_t hook = frame->handlerIndex - 1;
    int32_t positions[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        if (i >= argc) break;
        const double value = RValue_ToReal(&args[i]);
        if (value == -1.0) continue;
        const bool inside = value >= 0 && value < buffer->m_size && int32_t(value) % 4 == 0;
        const int32_t at = inside ? buffer->m_pPositions[int32_t(value) >> 2] : -1;
        if (at < 0 || hook < 0 || buffer->m_pShapes[at] < 0 || buffer->m_pShapes[at] != buffer->m_pShapesAfter[hook]) {
            VM_Error(frame, "@@try_hook@@ :: a try block's handler at %g is not one its check reached", value);
            return;
        }
        positions[i] = int32_t(value);
    }
    DropDeeper(frame);
    // The same try block entered again in the same call: the run left its
    // earlier entry, and all it entered after that, by a branch (a loop that
    // goes round past its hook again).
    const int32_t earlier = RecordOfHook(frame, hook);
    if (earlier >= 0) frame->tries.erase(frame->tries.begin() + earlier, frame->tries.end());
    const int32_t below = CurrentRecord(frame) >= 0 ? frame->tries.back().below + 1 : 0;
    frame->tries.emplace_back(positions[0], positions[1], frame->scriptDepth,
                              VM_StackOffset(frame, frame->savedFrame), frame->run, hook);
    frame->tries.back().below = below;
    SumUp(frame, frame->tries.size() - 1);
    IndexRecord(frame);
}

// Leaves the innermost block of the call. One with a finally handler stays as
// that handler's record: the normal path goes on into its finally block, and
// a return, break or continue that leaves the block runs a copy of that
// block's code, laid out after the unhook.
void TryUnhook(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetUndefined(&result);
    VMFrame* frame = VM_CurrentFrame;
    if (frame == nullptr || frame->run == nullptr) return;
    DropDeeper(frame);
    // A finally block that the code left without its end is over once the
    // code leaves a block around it.
    while (CurrentRecord(frame) >= 0 && frame->tries.back().inFinally) frame->tries.pop_back();
    if (CurrentRecord(frame) < 0) return;
    VMTryRecord& record = frame->tries.back();
    if (record.finallyPosition < 0) {
        frame->tries.pop_back();
        return;
    }
    const int32_t at = frame->handlerIndex - 1;
    const VMBuffer::FinallyLayout* here = LayoutAt(frame->run->buffer, at);
    EnterFinally(frame, frame->tries.size() - 1, here != nullptr && here->landing >= 0 ? here->landing : at);
}

void Throw(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetUndefined(&result);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    JS_Throw(argc > 0 ? &args[0] : &undefined);
}

void FinishCatch(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetUndefined(&result);
    JS_FinishCatch();
}

// Ends a finally block of the call, sending on what brought the run into it.
// With no finally handler of the call under way (an end in a script that the
// handler called, say), an exception still pending is sent on.
void FinishFinally(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetUndefined(&result);
    VMFrame* frame = VM_CurrentFrame;
    if (frame != nullptr) DropDeeper(frame);
    const Ending ending = frame != nullptr ? EndedRecord(frame, frame->handlerIndex - 1) : Ending{0, 0};
    if (frame == nullptr || ending.ended == frame->tries.size()) {
        if (!JS_ExceptionPending()) return;
        RValue_CopyConstruct(&result, JS_CurrentException());
        JS_Rethrow();
        return;
    }
    if (ending.sent == frame->tries.size()) {
        frame->tries.erase(frame->tries.begin() + std::ptrdiff_t(ending.ended), frame->tries.end());
        return;
    }
    RValue exception;
    RValue_CopyConstruct(&exception, &frame->tries[ending.sent].exception);
    frame->tries.erase(frame->tries.begin() + std::ptrdiff_t(ending.ended), frame->tries.end());
    RValue_CopyConstruct(&result, &exception);
    JS_Throw(&exception);
    RValue_Release(&exception);
}

} // namespace

void VM_ThrowUncaught(VMFrame* frame)
{
    if (!JS_Unwinding() || frame == nullptr) return;
    if (s_dispatched && s_dispatchedThrow == JS_ThrowCount()) return;
    s_dispatched = true;
    s_dispatchedThrow = JS_ThrowCount();
    // The runs inside the one that takes it end as they are.
    auto stopUpTo = [frame](VMFrame* last) {
        for (VMFrame* inner = frame; inner != last; inner = inner->previous) {
            inner->stopped = true;
            inner->failedHere = false;
            inner->position = VM_CodeSize(inner);
        }
    };
    for (VMFrame* f = frame; f != nullptr; f = f->previous) {
        int32_t depth = 0;
        const int32_t record = f->stopped ? -1 : FindRecord(f, &depth);
        if (record >= 0) {
            stopUpTo(f);
            f->catching = true;
            f->catchDepth = depth;
            f->catchRecord = record;
            f->position = VM_CodeSize(f);
            return;
        }
        if (f->barrier > (f->previous != nullptr ? f->previous->barrier : 0)) {
            // Native code below keeps the exception.
            stopUpTo(f->previous);
            return;
        }
    }
    s_dispatched = false;
    ReportUncaught(frame);
}

uint8_t* VM_Catch(VMFrame* frame, uint8_t* sp)
{
    frame->catching = false;
    const VMBuffer* buffer = frame->run->buffer;
    // The instruction that threw has ended as usual: its stack is the one after it.
    int32_t instruction = frame->handlerIndex - 1;
    int32_t shapeId = buffer->m_pShapesAfter[instruction];
    size_t count = shapeId >= 0 ? buffer->m_stackShapes[size_t(shapeId)].size() : 0;
    while (frame->scriptDepth > frame->catchDepth) {
        if (shapeId >= 0)
            ReleaseEntries(buffer->m_stackShapes[size_t(shapeId)], 0, count,
                           reinterpret_cast<uint8_t*>(frame->savedFrame));
        sp = VM_PopFrame(frame);
        // The caller stands at the call that handed its arguments over.
        buffer = frame->run->buffer;
        instruction = frame->handlerIndex - 1;
        shapeId = buffer->m_pShapes[instruction];
        count = shapeId >= 0 ? size_t(buffer->m_pKept[instruction]) : 0;
    }
    VMTryRecord& record = frame->tries[size_t(frame->catchRecord)];
    const int32_t target = record.catchPosition >= 0 ? record.catchPosition : record.finallyPosition;
    const int32_t targetShape = buffer->m_pShapes[buffer->m_pPositions[target >> 2]];
    const std::vector<uint8_t>& wanted = buffer->m_stackShapes[size_t(targetShape)];
    // The try block's stack (the target's without the exception) lies below
    // what the instruction left, unless the code took entries from under it.
    const size_t keep = wanted.size() - 1;
    static const std::vector<uint8_t> kNone;
    const std::vector<uint8_t>& live = shapeId >= 0 ? buffer->m_stackShapes[size_t(shapeId)] : kNone;
    // An empty stack's shape may have no storage at all.
    if (count < keep || (keep > 0 && std::memcmp(live.data(), wanted.data(), keep) != 0)) {
        ReleaseEntries(live, 0, count, reinterpret_cast<uint8_t*>(frame->savedFrame));
        EndException();
        VM_Error(frame, "a thrown exception left a try block whose stack the code had changed");
        frame->failedHere = true;
        return sp;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(frame->savedFrame);
    sp = base - ShapeBytes(wanted, keep);
    if (frame->withOffset > VM_StackOffset(frame, sp)) VM_WithUnwind(frame, VM_StackOffset(frame, sp));
    ReleaseEntries(live, keep, count, base);
    // Blocks inside the one that takes the exception are left with it.
    frame->tries.erase(frame->tries.begin() + frame->catchRecord + 1, frame->tries.end());
    if (record.catchPosition >= 0) {
        record.catchPosition = -1;
    } else {
        RValue_Release(&record.exception);
        RValue_CopyConstruct(&record.exception, JS_CurrentException());
        record.holding = true;
        EnterFinally(frame, size_t(frame->catchRecord), buffer->m_pPositions[target >> 2]);
    }
    sp -= 16;
    RValue_CopyConstruct(VM_Var(sp), JS_CurrentException());
    JS_StopUnwinding();
    s_dispatched = false;
    frame->takenDepth = frame->scriptDepth;
    frame->takenThrow = JS_ThrowCount();
    VM_Jump(frame, target);
    return sp;
}

void VM_LeaveCall(VMFrame* frame)
{
    DropDeeper(frame);
    if (frame->takenDepth > frame->scriptDepth) EndTaken(frame);
}

void VM_LeaveRun(VMFrame* frame)
{
    if (frame->takenDepth >= 0) EndTaken(frame);
}

void VM_DropException()
{
    EndException();
}

void Function_TryBlocks_Register()
{
    Function_Bind("@@try_hook@@", TryHook);
    Function_Bind("@@try_unhook@@", TryUnhook);
    Function_Bind("@@throw@@", Throw);
    Function_Bind("@@finish_catch@@", FinishCatch);
    Function_Bind("@@finish_finally@@", FinishFinally);
}
