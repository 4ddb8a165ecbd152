// The bytecode of a code object: its words, used in place inside the loaded
// game data or held in a memory-manager block that the buffer then owns, and
// the interpreter's pre-decoded arrays, which the buffer owns once the
// interpreter has built them on first use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One entry of the handler array: the interpreter keeps its routines here under
// this neutral function type and casts them back to its handler signature.
using VMHandlerSlot = void (*)();

class CCode;
class CScript;
struct RValue;
class VMBuffer;
struct VMCodeRun;

// One pre-decoded instruction of the dispatch loop. A fast kind runs in the
// loop itself; when its values are not the plain ones it expects, and for
// every other instruction, the loop calls the general routine of the
// instruction. A fused kind stands for the run of `span` instructions that
// begins here; the instructions inside the run keep their own entries, so a
// branch may still land on any of them.
struct VMOp {
    VMHandlerSlot handler;  // the general routine of this instruction
    uint32_t word;
    int32_t position;       // the byte offset of the instruction
    int32_t next;           // the byte offset after it
    uint8_t kind;
    uint8_t span;           // instructions a fused kind stands for
    uint8_t compare;        // a comparison kind, 1-6
    uint8_t arith;          // the handler index of a fused operation
    int32_t a, b, c;
    int32_t index;          // its own number
    double constant;
    // A property access's last cell: the cell of its slot in the variable map
    // numbered propertySerial (VVObjectBase::m_varMapSerial), null with 0 when
    // nothing is remembered.
    uint64_t propertySerial;
    RValue* propertyCell;
    // A script call's last callee: the script and the run information of its
    // code (which the code's buffer owns), good while g_VMCodeEpoch is still
    // calleeEpoch (0: nothing remembered).
    CScript* calleeScript;
    uint64_t calleeEpoch;
    const VMCodeRun* calleeRun;
};

// Counts the changes to what a script call enters: a script given other code
// (or the script table remade), a buffer made, freed or refused. A call site
// keeps entering the code it remembers while the count stays where it was
// when it remembered it. Whoever changes a script's code calls VM_CodeChanged;
// buffers count their own changes. Main thread only; it starts at 1.
extern uint64_t g_VMCodeEpoch;
inline void VM_CodeChanged()
{
    ++g_VMCodeEpoch;
}

// What a run or a script call of one code object needs at hand, made once
// for the code and its entry offset when that entry first passes the check:
// a call then saves one pointer to it where it would otherwise copy each of
// these. The code object gives the names and source text of reports.
struct VMCodeRun {
    enum Locals : uint8_t {
        kLocalsMade,   // each call makes a locals object
        kLocalsNone,   // the code reaches no local: no object
        kLocalsGiven,  // the code runs in its caller's locals (none of its own)
    };
    CCode* code;
    VMBuffer* buffer;
    VMOp* ops;
    const uint8_t* bytes;
    int32_t size;
    int32_t* positions;
    int32_t entryOffset;
    int32_t entryIndex;  // the pre-decoded instruction at the entry
    int32_t maxDepth;    // the deepest the stack gets from the entry, in bytes
    Locals locals;
    // The free bytes a call into the code needs below its arguments (its
    // saved frame, the deepest stack and the margin) for the stack to stay.
    int64_t callRoom;
};

class VMBuffer {
public:
    // The words are not copied: a block outside the game data becomes the
    // buffer's to free.
    VMBuffer(const uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_size;          // bytes
    int32_t m_localsCount;
    int32_t m_argumentWord;  // as stored: bits 0-12 argument count, 13-15 code flags
    const uint8_t* m_pCode;
    // One routine per instruction plus a spare entry; null until first used.
    VMHandlerSlot* m_pHandlers = nullptr;
    // Per 4-byte word of the code, plus one: the number of the instruction
    // that begins at that word (-1 inside an operand); null until first used.
    int32_t* m_pPositions = nullptr;
    int32_t m_instructionCount = 0;
    // One per instruction plus the end of the code; null until first used.
    VMOp* m_pOps = nullptr;
    // False when no instruction can reach a local variable: calls of such code
    // make no locals object.
    bool m_usesLocals = true;

    // What the check of the code found, per entry offset that has run: the
    // deepest its stack gets, in bytes.
    struct CheckedEntry {
        int32_t offset;
        int32_t maxDepth;
    };
    std::vector<CheckedEntry> m_checked;
    // The check's record of the entry; null when it has not passed the check.
    const CheckedEntry* Checked(int32_t offset) const
    {
        if (m_refused || m_pOps == nullptr) return nullptr;
        for (const CheckedEntry& checked : m_checked)
            if (checked.offset == offset) return &checked;
        return nullptr;
    }
    // Once an entry failed the check, nothing of the buffer runs.
    bool m_refused = false;
    // Per instruction (and the end of the code), the shape of the stack before
    // it: an index into m_stackShapes (-1 where no checked entry reaches).
    int32_t* m_pShapes = nullptr;
    // Per instruction, the shape after it has run, and how many entries of the
    // shape before it stay untouched by it; what a run stopped by an error
    // releases.
    int32_t* m_pShapesAfter = nullptr;
    int32_t* m_pKept = nullptr;
    // Each shape lists the entries' data types from the bottom up.
    std::vector<std::vector<uint8_t>> m_stackShapes;
    // Per instruction (and the end of the code), for a variable access whose
    // target is taken from the stack: the object target (-9 or -10) that the
    // check found there on every path, and counted the object entries of;
    // 0 for every other. The run takes those entries only when the target it
    // takes is that one. Null until first used.
    int8_t* m_pStackObjectTargets = nullptr;
    // What the code's layout says of its finally blocks, per instruction;
    // empty for code without try blocks (VM_FinallyLayout.h). A run pairs
    // the end of a finally block with the block it entered from this.
    struct FinallyLayout {
        // An unhook here goes on into the finally block that begins there
        // (the normal path); -1 when it goes elsewhere: into the copy of a
        // finally block's code that begins at the unhook.
        int32_t landing = -1;
        // A @@finish_finally@@ here ends the finally block (or copy) that
        // begins there, of the try block whose hook is at closesHook; -1 for
        // an end that the layout shows no block around.
        int32_t closes = -1;
        int32_t closesHook = -1;
        // The finally block (or copy) that begins here is the last thing
        // inside the one that begins at `around` (of the try block whose
        // hook is at aroundHook), whose own end the layout does not show:
        // the end of this block ends that one too. -1 for none.
        int32_t around = -1;
        int32_t aroundHook = -1;
    };
    std::vector<FinallyLayout> m_finallyLayout;
    // The instructions the layout was read from: the entries that have run.
    std::vector<int32_t> m_layoutEntries;
    // The run information of each code object and entry that ran the buffer;
    // kept while the buffer lives, since saved frames point at it.
    std::vector<std::unique_ptr<VMCodeRun>> m_runs;
};
