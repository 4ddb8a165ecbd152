// With statements in bytecode: pushenv saves self and other in a with-frame
// on the stack, collects the target's instances and runs the body for the
// first; popenv moves on to the next or ends the with. The instances are
// collected by the same iterator as the compiled code's with-statements, so
// both visit the same instances; the interpreter takes two instances in list
// order.
#include "code/Code_Error.h"
#include "code/Code_Instances.h"
#include "code/vm/VM_Handlers.h"
#include "foundation/MemoryManager.h"
#include "foundation/VVObjectBase.h"

namespace {

// The with-frame: the iterator's state, and the next frame out, as a
// distance from the stack's high end (-1 none). Like every entry it starts on
// an 8-byte boundary, not necessarily a 16-byte one.
struct WithFrame {
    WithIterator iterator;
    int32_t outer;
};
static_assert(alignof(WithFrame) <= kVMSlot && sizeof(WithFrame) % kVMSlot == 0,
              "a with-frame fits the slot grid wherever the entries below it end");

int32_t OffsetOf(const VMFrame* frame, const void* at)
{
    return int32_t(frame->stack + frame->stackSize - static_cast<const uint8_t*>(at));
}

WithFrame* FrameAt(VMFrame* frame, int32_t offset)
{
    return reinterpret_cast<WithFrame*>(frame->stack + frame->stackSize - offset);
}

// Leaves the with: the list goes, self and other come back, the frame is popped.
uint8_t* EndWith(VMFrame* frame, WithFrame* with)
{
    WithIterator_End(&with->iterator, &frame->self, &frame->other);
    frame->withOffset = with->outer;
    return reinterpret_cast<uint8_t*>(with + 1);
}

} // namespace

int VM_WithFrameSize()
{
    return int(sizeof(WithFrame));
}

void VM_WithRelease(VMFrame* frame, int32_t offset)
{
    while (frame->withOffset >= 0 && frame->withOffset > offset) {
        WithFrame* with = FrameAt(frame, frame->withOffset);
        MemoryManager_Free(with->iterator.list);
        with->iterator.list = with->iterator.cursor = nullptr;
        frame->withOffset = with->outer;
    }
}

void VM_WithUnwind(VMFrame* frame, int32_t offset)
{
    while (frame->withOffset >= 0 && frame->withOffset > offset) {
        WithFrame* with = FrameAt(frame, frame->withOffset);
        EndWith(frame, with);
    }
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    int32_t target = 0;
    bool scriptObject = false;
    RValue object;
    if ((word & 0x800000) != 0) {
        std::memcpy(&object, sp, sizeof(RValue));
        sp += 16;
        if (RValue_Kind(&object) != VALUE_OBJECT) {
            RValue_Release(&object);
            VM_Error(frame, "FOo");
            return sp - sizeof(WithFrame);
        }
        scriptObject = true;
    } else {
        target = VM_Read<int32_t>(sp);
        sp += kVMSlot;
        if (target == kWithTargetLocal || target == kWithTargetGlobal) {
            VM_Error(frame, target == kWithTargetLocal ? "Cannot use local in with statement"
                                                       : "Cannot use global in with statement");
            return sp - sizeof(WithFrame);
        }
    }

    sp -= sizeof(WithFrame);
    auto* with = reinterpret_cast<WithFrame*>(sp);
    with->outer = frame->withOffset;
    frame->withOffset = OffsetOf(frame, with);
    WithIterator& it = with->iterator;
    it = WithIterator{};
    if (scriptObject) {
        it.saved_self = frame->self;
        it.saved_other = frame->other;
        frame->other = frame->self;
        frame->self = VVObjectBase_AsSelf(object.pObj);
        return sp;
    }
    const int32_t count = Code_WithInit(&it, &frame->self, &frame->other, target);
    if (count <= 0) {
        // Nothing to visit: straight to the popenv, which restores self and other.
        MemoryManager_Free(it.list);
        it.list = it.cursor = nullptr;
        if (count < 0) {
            // Noone: self and other were not touched, but the frame still restores them.
            it.saved_self = frame->self;
            it.saved_other = frame->other;
        }
        if (!frame->stopped) VM_Jump(frame, frame->executing + VM_BranchOffset(word) * 4);
        return sp;
    }
    if (count == 2) {
        // Two instances run in list order: the first now, the second next.
        CInstance* second = frame->self;
        frame->self = it.list[1];
        it.list[1] = second;
    }
    return sp;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    auto* with = reinterpret_cast<WithFrame*>(sp);
    if (((word >> 16) & 0xFF) == 0xF0) return EndWith(frame, with);
    if (with->iterator.list != nullptr && Code_WithNext(&with->iterator, &frame->self)) {
        if (!frame->stopped) VM_Jump(frame, frame->executing + VM_BranchOffset(word) * 4);
        return sp;
    }
    return EndWith(frame, with);
}
