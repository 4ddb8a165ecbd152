// Reads from a code's layout which finally block each @@finish_finally@@
// closes, and where each unhook goes on, so that the run can pair the end it
// meets with the block it entered, however many blocks it left by a branch
// since. The code lays a try block out as
// its hook, its try body, its catch body and its finally block, with the
// blocks inside nested the same way; a return, break or continue that leaves
// try blocks unhooks each and runs a copy of its finally block's code before
// it goes. A finally block or copy ends at its @@finish_finally@@, or, where
// its last statement is a branch, a return or a throw, possibly at that
// instruction with no end after it.
#pragma once

#include <cstdint>
#include <vector>

#include "code/vm/VMBuffer.h"

// What the reader needs of one instruction.
struct VMLayoutStep {
    enum Kind : uint8_t {
        kOther,
        kHook,       // @@try_hook@@ with constant handler positions
        kUnhook,     // @@try_unhook@@
        kEnd,        // @@finish_finally@@
        kThrow,      // @@throw@@: the run does not go on past it
        kBranch,     // b
        kCondition,  // bt, bf, pushenv: a branch that may be taken
        kBackEnv,    // popenv that goes back to its with-statement's start
        kReturn,     // ret, exit
        kFiller,     // a constant push or a conversion: what the normal path
                     // into a finally block pushes for the block's slot
        kDiscard,    // popz
    };
    Kind kind = kOther;
    // Branches: the instruction they go to (-1 outside the code). Hooks: the
    // instructions of their catch and finally positions (-1 none).
    int32_t target = -1;
    int32_t catchAt = -1;
    int32_t finallyAt = -1;
};

// Per instruction, the block an end closes and where an unhook goes on, for
// the code that runs from the entry instructions; what the layout does not
// show stays -1.
std::vector<VMBuffer::FinallyLayout> VM_ReadFinallyLayout(const std::vector<VMLayoutStep>& steps,
                                                          const std::vector<int32_t>& entries);
