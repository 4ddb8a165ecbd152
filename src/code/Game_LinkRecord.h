// The hand-over between the compiled game and the runner, and the runtime side
// of the one form every compiled function of the game follows: its call frame,
// argument and value conversions, slot access, in-place arithmetic and
// comparisons within the math epsilon, builtin calls through the resolved
// name table, string joining, and the scratch value of each compiled unit.
// The record and its tables belong to the compiled game; the runner writes
// only the ids of the name tables, once, at load. Main thread only.
#pragma once

#include <cstdint>

#include "code/Code_Main.h"
#include "foundation/RValue.h"
#include "foundation/Static_Init.h"

class CInstance;
class VVObjectBase;

// Everything but scripts: CompiledEventFn (code/Code_Main.h).
// Scripts: the arguments are pointers to the caller's values; returns `result`.
using CompiledScriptFn = RValue* (*)(CInstance* self, CInstance* other, RValue* result,
                                     int argc, RValue** args);

// An entry of the variable-name and builtin-name tables. Compiled code reads
// the id at every use, never a copy, so the id written at load is the one used.
struct LinkNameEntry {
    const char* name;
    int32_t id;
};

// An entry of the code table, by code index: scripts, then the rest.
struct LinkCodeEntry {
    const char* name;  // the function's own name, such as "fsl_Script_font_set"
    union {
        CompiledEventFn event;
        CompiledScriptFn script;
    } function;
    CompiledEventWalkFn walk = nullptr;  // an event's own walk, when it has one
    LinkCodeKind kind = LinkCodeKind::ObjectEvent;  // Script: `function.script` is set
};

// Eleven words, in this order.
struct GameLinkRecord {
    const uint8_t* gameData;        // 0: the embedded game data, null to read a file
    uint32_t gameDataSize;          // 1
    int32_t globalCount;            // 2: global-variable slots, 0 keeps the runner's count
    int32_t instanceCount;          // 3: instance-variable slots, 0 keeps the runner's count
    int32_t codeCount;              // 4: entries of the code table
    LinkNameEntry** variableNames;  // 5: in slot order, then builtin variables; null-ended
    LinkNameEntry** builtinNames;   // 6: builtins called by index; null-ended
    LinkCodeEntry* codeTable;       // 7: codeCount entries, no end mark
    CallFrame** callStackHead;      // 8: &CallStackHead
    // 9: the runner's options the embedded game carries, in options.ini's form
    // (an options.ini beside the executable overrides them key by key); null
    // for none. Not used for a game file run in place of the embedded data.
    const char* gameOptions;
    uint32_t gameOptionsSize;       // 10
};

// The head of the compiled game's call-frame chain; null between events.
extern CallFrame* CallStackHead;

// The frame every compiled function keeps while it runs: {previous, own name,
// line 0} (event code passes its first statement's line), pushed on entry and
// taken off on every way out.
class GameFrame : public CallFrameScope {
public:
    explicit GameFrame(const char* name, int32_t firstLine = 0)
        : CallFrameScope(&CallStackHead, name, firstLine)
    {
    }
};

// A script's first act: its result becomes the real 0, so a script that ends
// without a return statement gives 0.
void Game_ScriptResultInit(RValue* result);

// Conversions at the point of use (arguments, values).
// The stored double of a real, else RValue_ToReal.
double Game_ToReal(RValue* value);
// Truncated towards zero; a real outside the 32-bit range (or not a number)
// gives -2147483648.
int32_t Game_RealToInt32(double real);
int32_t Game_ToInt32(RValue* value);
// Colours: reals from 2147483648 up keep their top bit instead of overflowing.
uint32_t Game_RealToUint32(double real);
uint32_t Game_ToUint32(RValue* value);
// The string's text, else the empty text.
const char* Game_ToText(const RValue* value);

// The cell of slot `slot`: the slot array's element when the object has one,
// else the object's own slot operation, which makes the cell on demand.
RValue* Game_Slot(VVObjectBase* object, int32_t slot);
RValue* Game_SelfSlot(CInstance* self, int32_t slot);
RValue* Game_GlobalSlot(int32_t slot);
// The packed index of a[i] and a[i, j], each index a real truncated.
int32_t Game_ArrayIndex(double i, double j = 0.0);

// x += n in place by the variable's kind: reals and bools add as reals, int32
// and int64 as integers; a string is reported ("unable to add a number to
// string") and left as it was; other kinds are left as they were.
void Game_AddInPlace(RValue* variable, double n);
// x++ in place; kinds other than real, bool, int32 and int64 are reported.
void Game_Increment(RValue* variable);

// Comparisons of two values through RValue_Compare with the math epsilon.
bool Game_Less(const RValue* a, const RValue* b);
bool Game_LessEqual(const RValue* a, const RValue* b);
bool Game_Greater(const RValue* a, const RValue* b);
bool Game_GreaterEqual(const RValue* a, const RValue* b);
bool Game_Equal(const RValue* a, const RValue* b);
// Comparisons of plain reals, on their difference: reals that differ by no
// more than the epsilon are equal.
bool Game_RealGreater(double a, double b);
bool Game_RealGreaterEqual(double a, double b);
bool Game_RealLess(double a, double b);
bool Game_RealLessEqual(double a, double b);
// x == literal: only a number kind (real, int32, int64, bool) within the
// epsilon matches; a string or undefined never does.
bool Game_EqualsNumber(const RValue* value, double literal);

// A builtin or extension function called by the id its name-table entry holds
// now: extension ids (500000 up) through Code_CallExtension, every other id
// through Code_CallBuiltinByIndex. `result` is a temporary or the unit's
// scratch value; it is released before the call.
RValue* Game_CallFunction(CInstance* self, CInstance* other, RValue* result,
                          const LinkNameEntry* entry, int argc, RValue** args);

// A string literal passed to a builtin or script: a string value for the
// length of the call.
class GameStringArg {
public:
    explicit GameStringArg(const char* text) { RValue_MakeString(&m_value, text); }
    ~GameStringArg() { RValue_Release(&m_value); }
    GameStringArg(const GameStringArg&) = delete;
    GameStringArg& operator=(const GameStringArg&) = delete;
    RValue* Value() { return &m_value; }

private:
    RValue m_value;
};

// The buffer a function joins strings in: parts are appended left to right,
// the target takes the joined text, and the block stays for the function's
// next join until the function leaves.
struct ConcatBuffer {
    char* text = nullptr;  // memory manager
    int32_t capacity = 0;
    int32_t length = 0;

    ConcatBuffer() = default;
    ~ConcatBuffer();
    ConcatBuffer(const ConcatBuffer&) = delete;
    ConcatBuffer& operator=(const ConcatBuffer&) = delete;
};
void ConcatBuffer_Append(ConcatBuffer* buffer, const char* text);
// A string value adds its text; any other value adds nothing.
void ConcatBuffer_AppendValue(ConcatBuffer* buffer, const RValue* value);
// The target becomes a new string of the joined text (the empty string when
// nothing was joined) and the buffer starts over.
void ConcatBuffer_Take(ConcatBuffer* buffer, RValue* target);

// The file-level scratch value of one compiled unit: undefined from start-up
// and released when the process exits. A statement that used it releases it.
struct GameScratchValue {
    RValue value;

    GameScratchValue() { RValue_SetUndefined(&value); }
    ~GameScratchValue()
    {
        if (RValue_NeedsFree(&value)) RValue_Free(&value);
    }
    GameScratchValue(const GameScratchValue&) = delete;
    GameScratchValue& operator=(const GameScratchValue&) = delete;

    void Release() { RValue_Release(&value); }
};
// Defines a unit's scratch value among the compiled game's initialisers:
//     GAME_UNIT_SCRATCH(s_scratch);
#define GAME_UNIT_SCRATCH(name) \
    static GameScratchValue name STATIC_INIT_PRIORITY(kInitPriorityGameUnits)
