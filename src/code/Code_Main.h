// Code objects: the units of game code that the runner starts from outside the
// game code (event handlers, room and instance creation code, scripts run as
// code objects, the global-initialisation entries). Each runs a compiled
// function of the game, or bytecode, or gives a constant. Owners delete their
// code objects; the code table of room instances' creation code lives to the
// end of the process. Also the compiled code's chain of call frames. Main
// thread only.
#pragma once

#include <cstdint>

#include "code/Code_Error.h"
#include "foundation/RValue.h"

class ByteReader;
class CInstance;
class VMBuffer;
struct LinkCodeEntry;

// What a code-table entry is, and so how its function is called and on what.
// Scripts take their result and arguments as well; the rest take self and
// other: an object event (also a time-line moment) and instance creation or
// pre-create code an instance, room creation code and global initialisation
// the global object (room creation code a temporary instance without the
// object model). A binding takes only entries of its own kind.
enum class LinkCodeKind : int32_t { ObjectEvent, RoomCreation, InstanceCreation, GlobalInit, Script };

// A code object's position-to-line table from the debug information: count
// entries of {u32 instruction position, u32 source offset}, ascending by
// position, read in place (not owned, possibly unaligned).
struct CodeLineTable {
    const uint8_t* entries = nullptr;
    int32_t count = 0;
};

enum : int32_t {
    CODE_KIND_CODE = 1,
    CODE_KIND_CODE_FLAGGED = 2,  // made with the kind flag set; runs like CODE_KIND_CODE
    CODE_KIND_CONSTANT = 3,
};

class CCode {
public:
    // Kind flag 1 gives CODE_KIND_CODE_FLAGGED, anything else CODE_KIND_CODE. A
    // code index of 0 or more puts the object on the code list. With compiled
    // code the object takes the code-table entry only when it is of the
    // `binding` kind, what the owner runs it as (Code_CompiledEntry).
    CCode(int32_t codeIndex, int kindFlag, LinkCodeKind binding = LinkCodeKind::ObjectEvent);
    // Takes the object off the code list, deletes its bytecode and releases
    // its constant.
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext = nullptr;          // the code list
    int32_t m_kind = CODE_KIND_CODE;
    const char* m_pSource = "";        // source text, empty without debug information
    const char* m_pVMSource = "";      // the same text, for the interpreter's reports
    RValue m_value;                    // what a constant gives; the real 0 when made
    VMBuffer* m_pVM = nullptr;         // owned
    CodeLineTable m_lineTable;         // empty without debug information
    const char* m_pName = nullptr;
    int32_t m_codeIndex = -1;          // negative: stands for no code of the game
    const LinkCodeEntry* m_pCompiledEntry = nullptr;
    int32_t m_entryOffset = 0;         // where execution starts within the bytecode
    int32_t m_localsCount = 0;
    int32_t m_argumentCount = 0;
    int32_t m_codeFlags = 0;
};

// Every code object whose code index is 0 or more, newest first.
extern CCode* g_pCodeList;
extern int32_t g_CodeListCount;

// The game's number of code entries: the link record's code count, or the
// CODE chunk's entry count.
extern int32_t g_CodeCount;

// Set when the command line is parsed; "-oldexec" clears it, and then no code
// object runs at all.
extern bool g_CodeExecutionFlag;

// Bytecode mode reads code objects from the CODE chunk. The loader hands over
// the chunk body (a window over the game data whose offsets count from the
// data's start): the entry count, then one data offset per entry. False, with
// a message naming the chunk, when the table does not fit the body; nothing
// is kept then. Sets the CODE-present flag and the code count.
bool Code_SetChunk(const ByteReader& body);
void Code_ClearChunk();
bool Code_ChunkPresent();
// The chunk's entry count (0 without a chunk) and the name of entry `index`:
// false, reported, when the index lies outside the chunk or the entry or its
// name outside the game data.
int32_t Code_ChunkCount();
bool Code_ChunkEntryName(int32_t index, const char** name);

// The code table: code objects addressed by position. Appends a new code
// object (none for code index -1, or without CODE chunk in bytecode mode),
// bound as `binding` code, and gives its position; 0, adding nothing, when
// the table cannot grow.
int32_t Code_AddToTable(int32_t codeIndex, int kindFlag, LinkCodeKind binding);
// Null for a position outside the table.
CCode* Code_GetByIndex(int32_t position);
int32_t Code_TableCount();
int32_t Code_TableCapacity();
// Deletes the table and its code objects. The runner never does (the table
// lives to the end of the process); tests start from an empty table with it.
void Code_ResetTable();

// Runs the code object for self and other. A compiled function is called with
// (self, other) and leaves the result alone; bytecode goes to the interpreter;
// a constant is copied into the result. Always true: errors reach the caller
// through the error flag, which this clears first. The call flag is handed to
// the interpreter.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result,
                  int callFlag);
// A compiled event handler or code entry of the game.
using CompiledEventFn = void (*)(CInstance* self, CInstance* other);

// A compiled event handler's own walk over the instances of one object that a
// listed pass of the event reaches (world/Event_Perform.h makes them); it may
// call the handler directly where the general walk calls through a pointer.
class CObject;
class EventListedRun;
using CompiledEventWalkFn = void (*)(EventListedRun* run, const CObject* definition, int64_t pass);

// The compiled function that Code_Execute calls for the code object; null
// when the object runs bytecode, gives a constant or runs nothing.
CompiledEventFn Code_CompiledEvent(const CCode* code);
// The walk that comes with that function; null when it has none.
CompiledEventWalkFn Code_CompiledEventWalk(const CCode* code);
// Code_Execute of a code object whose compiled function Code_CompiledEvent
// gave (the result is left alone): callers that run one code object many
// times look it up once.
inline void Code_ExecuteCompiled(CompiledEventFn function, CInstance* self, CInstance* other)
{
    if (!g_CodeExecutionFlag) return;
    g_ErrorFlag = false;
    function(self, other);
}
// The entry points of event dispatch, room creation code and the global
// initialisers, and of scripts run as code objects.
bool Code_ExecuteAndReport(CInstance* self, CInstance* other, CCode* code, RValue* result,
                           int callFlag);
// Code_ExecuteForValue hands the current argument globals (those Script_Perform
// made current) to the interpreter.
bool Code_ExecuteForValue(CInstance* self, CInstance* other, CCode* code, RValue* result,
                          int callFlag);

// The interpreter's entry for bytecode, which the interpreter installs; while
// the hook is null, bytecode runs nothing. The arguments are those of a script
// run as a code object (none for other code).
using CodeVMExecHook = void (*)(CCode* code, CInstance* self, CInstance* other, RValue* result,
                                int callFlag, int argc, RValue* args);
extern CodeVMExecHook g_pCodeVMExec;

// What bytecode code objects take from the debug-information file, which the
// loader owns; installed at start-up. Null members (or null answers) leave a
// code object without source text and line table.
struct CodeDebugInfoServices {
    const char* (*source)(int32_t codeIndex) = nullptr;
    // The line table's words and their count (two per entry).
    bool (*lineTable)(int32_t codeIndex, const uint8_t** words, uint32_t* count) = nullptr;
};
extern CodeDebugInfoServices g_CodeDebugInfo;

// The shutdown step for code: frees nothing.
void Code_Free();

// Where new script objects are made, for object tracking: always the empty text.
const char* CallStack_GetCreationSite();

// One frame of the compiled code's call-frame chain; it lives in the frame of
// the running function. (The compiled game's sources call it ScriptStackFrame,
// and its head CallStackHead.)
struct CallFrame {
    CallFrame* pPrev;   // the caller's frame, null for the outermost
    const char* pName;  // the function's name, or a builtin's called from the interpreter
    int32_t line;       // number of the statement being run; -1 none
};

// The address of the chain's head: the compiled game's own head once its link
// record is taken (Code_SetLinkRecord), a head of the runner's until then.
extern CallFrame** g_ppCallFrameHead;
// Null gives the runner's own head back.
void CallFrame_SetHeadAddress(CallFrame** head);
inline CallFrame* CallFrame_Head()
{
    return *g_ppCallFrameHead;
}

// Pushes a frame onto a chain for the lifetime of the scope; the saved head
// goes back also when an exception unwinds the call.
class CallFrameScope {
public:
    CallFrameScope(CallFrame** head, const char* name, int32_t line)
        : m_ppHead(head), m_frame{*head, name, line}
    {
        // The chain holds this frame only while the scope lives: the
        // destructor puts the saved head back, which the optimiser's
        // dangling-pointer check cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        *m_ppHead = &m_frame;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    ~CallFrameScope() { *m_ppHead = m_frame.pPrev; }
    CallFrameScope(const CallFrameScope&) = delete;
    CallFrameScope& operator=(const CallFrameScope&) = delete;

    // Before each statement.
    void SetLine(int32_t line) { m_frame.line = line; }
    CallFrame& Frame() { return m_frame; }

private:
    CallFrame** m_ppHead;
    CallFrame m_frame;
};
