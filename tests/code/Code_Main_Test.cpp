/*
 * Tests how code objects are built and run in the runtime's two modes. In compiled mode a link
 * record supplies a table of functions; in bytecode mode the tests assemble game data in memory,
 * register it as the data block and hand over its CODE chunk. Further tests cover constants, the
 * table of code objects by position, who frees bytecode, and the chain of call frames behind
 * debug_get_callstack. Nearly all of this hangs on process-wide globals, so the CodeState fixture
 * resets them, and tests without it undo their own changes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "code/vm/VMBuffer.h"
#include "foundation/ByteReader.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "support/ByteBuilder.h"
#include "support/CaptureConsole.h"

namespace {

using Bytes = ByteBuilder;

// Restores the runtime-wide switches a test changes.
class CodeState : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedCompiled = g_CompiledCode;
        m_savedVersion = g_GameDataVersion;
        Code_ResetTable();
    }
    // The link record and the game data belong to the test body and are gone by now, so the
    // runtime has to forget them before the next test builds a code object.
    void TearDown() override
    {
        Code_ResetTable();
        Code_ClearChunk();
        Code_SetLinkRecord(nullptr);
        GameData_SetBlock(nullptr, 0);
        g_pCodeVMExec = nullptr;
        g_CodeExecutionFlag = true;
        g_CompiledCode = m_savedCompiled;
        g_GameDataVersion = m_savedVersion;
        g_CodeCount = 0;
        g_ErrorFlag = false;
    }

private:
    bool m_savedCompiled = true;
    int m_savedVersion = 16;
};

struct EventCalls {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    int count = 0;
};
EventCalls s_eventCalls;

// Notes its two instances and counts the run, so that a test can tell a wrong call from a missing
// or repeated one.
void fsl_Object_obj_probe_Step_0(CInstance* self, CInstance* other)
{
    s_eventCalls.self = self;
    s_eventCalls.other = other;
    ++s_eventCalls.count;
}

// Entry 0 has no function, so the tests that run code use index 1; a slip to the wrong entry could
// not reach the probe.
LinkCodeEntry s_codeTable[] = {
    {"fsl_Script_unused", {nullptr}},
    {"fsl_Object_obj_probe_Step_0", {fsl_Object_obj_probe_Step_0}},
};

// The record keeps the address of the caller's head variable, which must live as long as the
// record is in use. The code count has to match the length of the table above.
GameLinkRecord MakeRecord(CallFrame** head)
{
    GameLinkRecord record{};
    record.codeCount = 2;
    record.codeTable = s_codeTable;
    record.callStackHead = head;
    return record;
}

} // namespace

using CodeObjects = CodeState;
using CodeExecute = CodeState;
using CodeTable = CodeState;
using CodeChunk = CodeState;

TEST_F(CodeObjects, OnlyCodeIndicesOfTheGameJoinTheCodeList)
{
    // The test measures changes against the list as it finds it, so it does not depend on the list
    // being empty.
    const int32_t before = g_CodeListCount;
    CCode* const previousHead = g_pCodeList;
    auto* none = new CCode(-1, 0);
    EXPECT_EQ(g_CodeListCount, before);
    EXPECT_NE(g_pCodeList, none);

    // New objects go in at the head, so the list now runs second, first, previousHead. The second
    // constructor argument picks the flagged kind.
    auto* first = new CCode(0, 1);
    auto* second = new CCode(1, 0);
    EXPECT_EQ(g_CodeListCount, before + 2);
    EXPECT_EQ(g_pCodeList, second);
    EXPECT_EQ(second->m_pNext, first);
    EXPECT_EQ(first->m_kind, CODE_KIND_CODE_FLAGGED);
    EXPECT_EQ(second->m_kind, CODE_KIND_CODE);

    delete first;  // from the middle of the list
    EXPECT_EQ(g_CodeListCount, before + 1);
    EXPECT_EQ(second->m_pNext, previousHead);
    // This object was never linked, so deleting it must not lower the count.
    delete none;
    EXPECT_EQ(g_CodeListCount, before + 1);
    delete second;
    EXPECT_EQ(g_CodeListCount, before);
}

TEST_F(CodeObjects, CompiledModeTakesTheCodeTableEntry)
{
    g_CompiledCode = true;
    CallFrame* head = nullptr;
    GameLinkRecord record = MakeRecord(&head);
    Code_SetLinkRecord(&record);
    // The count comes from the link record's codeCount.
    EXPECT_EQ(g_CodeCount, 2);

    CCode code(1, 0);
    EXPECT_EQ(code.m_pCompiledEntry, &s_codeTable[1]);
    EXPECT_STREQ(code.m_pName, "fsl_Object_obj_probe_Step_0");
    EXPECT_STREQ(code.m_pSource, "");
    EXPECT_EQ(code.m_pVM, nullptr);
    EXPECT_EQ(RValue_Kind(&code.m_value), VALUE_REAL);
    EXPECT_EQ(code.m_value.val, 0.0);

    // An index past the table binds nothing rather than reading beyond it.
    CCode beyond(2, 0);
    EXPECT_EQ(beyond.m_pCompiledEntry, nullptr);
    EXPECT_EQ(beyond.m_pName, nullptr);
}

TEST_F(CodeExecute, CallsTheCompiledFunctionWithSelfAndOther)
{
    g_CompiledCode = true;
    CallFrame* head = nullptr;
    GameLinkRecord record = MakeRecord(&head);
    Code_SetLinkRecord(&record);
    // Only the addresses of these two objects matter; the probe does not look inside them.
    VVObjectBase self, other;
    CCode code(1, 0);
    RValue result;
    RValue_SetReal(&result, 7.0);

    s_eventCalls = {};
    // Set beforehand so that the clearing can be seen.
    g_ErrorFlag = true;
    EXPECT_TRUE(Code_ExecuteAndReport(VVObjectBase_AsSelf(&self), VVObjectBase_AsSelf(&other),
                                      &code, &result, 0));
    EXPECT_EQ(s_eventCalls.count, 1);
    EXPECT_EQ(s_eventCalls.self, VVObjectBase_AsSelf(&self));
    EXPECT_EQ(s_eventCalls.other, VVObjectBase_AsSelf(&other));
    EXPECT_FALSE(g_ErrorFlag) << "cleared at the start of every run";
    EXPECT_EQ(result.val, 7.0) << "a compiled event leaves the result alone";

    // "-oldexec": nothing runs and nothing is cleared.
    g_CodeExecutionFlag = false;
    g_ErrorFlag = true;
    // The return value is true even though nothing ran, so it does not tell a caller that the code
    // was executed.
    EXPECT_TRUE(Code_ExecuteForValue(nullptr, nullptr, &code, &result, 0));
    EXPECT_EQ(s_eventCalls.count, 1);
    EXPECT_TRUE(g_ErrorFlag);
}

TEST_F(CodeExecute, KindsOtherThanCodeAndConstantDoNothing)
{
    g_CompiledCode = true;
    CallFrame* head = nullptr;
    GameLinkRecord record = MakeRecord(&head);
    Code_SetLinkRecord(&record);
    CCode code(1, 0);
    // The compiled entry bound by the constructor is still in place, so a count of 0 shows that
    // the kind is checked before the entry is used.
    code.m_kind = 4;
    RValue result;
    RValue_SetReal(&result, 1.0);
    s_eventCalls = {};
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0));
    EXPECT_EQ(s_eventCalls.count, 0);
    EXPECT_EQ(result.val, 1.0);
}

TEST_F(CodeExecute, ConstantStringMovesTheResultsReferences)
{
    // Index -1 binds no code and keeps the object out of the code list; the test then fills in the
    // kind and the value by hand.
    CCode code(-1, 0);
    code.m_kind = CODE_KIND_CONSTANT;
    RValue_MakeString(&code.m_value, "constant");
    RefString* constant = code.m_value.pRefString;

    RValue result;
    RValue_MakeString(&result, "before");
    RefString* before = result.pRefString;
    RefString_Inc(before);  // the test's own hold, to watch the count
    ASSERT_EQ(before->count, 2);

    // Two counts move here: the old string goes from 2 to 1, and the constant from 1 to 2 because
    // the code object and the result now share it.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0));
    EXPECT_EQ(before->count, 1) << "the previous string lost the result's reference";
    EXPECT_EQ(result.pRefString, constant);
    EXPECT_EQ(constant->count, 2);
    EXPECT_STREQ(RValue_GetStringPtr(&result), "constant");

    RefString_Dec(before);
    RValue_Release(&result);
    EXPECT_EQ(constant->count, 1);
}

TEST_F(CodeExecute, ConstantArrayWithoutOwnerIsOwnedByTheResult)
{
    CCode code(-1, 0);
    code.m_kind = CODE_KIND_CONSTANT;
    // The new array has one reference and no owner. Copying it into the result raises the count to
    // 2 and makes the result its owner; releasing the result brings it back to 1, the code
    // object's own.
    code.m_value.pRefArray = Array_Create(nullptr);
    code.m_value.flags = 0;
    code.m_value.kind = VALUE_ARRAY;
    RefArray* array = code.m_value.pRefArray;

    RValue result;
    RValue_SetUndefined(&result);
    Code_Execute(nullptr, nullptr, &code, &result, 0);
    EXPECT_EQ(result.pRefArray, array);
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->owner, &result);
    RValue_Release(&result);
    EXPECT_EQ(array->count, 1);
}

TEST_F(CodeExecute, ConstantsOfPlainKindsAreCopiedWhole)
{
    // The initialisers give the payload, then the flags, then the kind. The last row checks that
    // flags travel with the value.
    struct Case { const char* name; RValue value; } cases[] = {
        {"real", {{.val = 2.5}, 0, VALUE_REAL}},
        {"bool", {{.val = 1.0}, 0, VALUE_BOOL}},
        {"int32", {{.v32 = -4}, 0, VALUE_INT32}},
        {"int64", {{.v64 = INT64_C(1) << 40}, 0, VALUE_INT64}},
        {"undefined", {{.v64 = 0}, 0, VALUE_UNDEFINED}},
        {"flags", {{.val = 3.0}, VALUE_FLAG_WRITABLE, VALUE_REAL}},
    };
    for (const Case& c : cases) {
        CCode code(-1, 0);
        code.m_kind = CODE_KIND_CONSTANT;
        code.m_value = c.value;
        RValue result;
        // A value that appears in none of the cases, so a copy that did not happen would show.
        RValue_SetReal(&result, 99.0);
        Code_Execute(nullptr, nullptr, &code, &result, 0);
        EXPECT_EQ(result.kind, c.value.kind) << c.name;
        EXPECT_EQ(result.flags, c.value.flags) << c.name;
        // An int32 fills only half of the payload, so just that half is compared; the payload of
        // undefined has no meaning and is skipped. Reals and bools are compared bit by bit through
        // the 64-bit member.
        if (RValue_Kind(&c.value) == VALUE_INT32) {
            EXPECT_EQ(result.v32, c.value.v32) << c.name;
        } else if (RValue_Kind(&c.value) != VALUE_UNDEFINED) {
            EXPECT_EQ(result.v64, c.value.v64) << c.name;
        }
    }
}

TEST_F(CodeTable, GrowsFromTheCodeCountByHalves)
{
    g_CodeCount = 846;
    for (int i = 0; i < 846; ++i) ASSERT_EQ(Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation), i);
    EXPECT_EQ(Code_TableCapacity(), 846) << "the first growth gives exactly the code count";
    // The table is full at 846, so this entry adds half of that: 846 + 423 = 1269.
    EXPECT_EQ(Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation), 846);
    EXPECT_EQ(Code_TableCapacity(), 1269);
    EXPECT_EQ(Code_GetByIndex(0), nullptr);

    // A game without code still gets places, one more each time at first.
    Code_ResetTable();
    g_CodeCount = 0;
    // From 1 on, the steps match adding half rounded up: 1 + 1, 2 + 1, 3 + 2, 5 + 3. The 5 stands
    // twice because the fifth entry still fits.
    const int32_t expected[] = {1, 2, 3, 5, 5, 8};
    for (int32_t capacity : expected) {
        Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation);
        EXPECT_EQ(Code_TableCapacity(), capacity) << "after " << Code_TableCount() << " entries";
    }
}

TEST_F(CodeTable, HoldsCodeObjectsByPosition)
{
    g_CompiledCode = true;
    CallFrame* head = nullptr;
    GameLinkRecord record = MakeRecord(&head);
    Code_SetLinkRecord(&record);

    // An entry without code still takes a position, so the positions of later entries do not
    // shift; looking it up gives null.
    EXPECT_EQ(Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation), 0);
    EXPECT_EQ(Code_AddToTable(1, 1, LinkCodeKind::ObjectEvent), 1);
    EXPECT_EQ(Code_GetByIndex(0), nullptr);
    ASSERT_NE(Code_GetByIndex(1), nullptr);
    EXPECT_STREQ(Code_GetByIndex(1)->m_pName, "fsl_Object_obj_probe_Step_0");
    EXPECT_EQ(Code_GetByIndex(1)->m_kind, CODE_KIND_CODE_FLAGGED);
    for (int32_t position : {-1, 2, 1000}) EXPECT_EQ(Code_GetByIndex(position), nullptr) << position;

    // In bytecode mode without a CODE chunk nothing can be built.
    g_CompiledCode = false;
    EXPECT_EQ(Code_GetByIndex(Code_AddToTable(0, 0, LinkCodeKind::InstanceCreation)), nullptr);
}

namespace {

// Game data with a CODE chunk: entries 0 and 1 share one block of bytecode
// and differ in their entry offset; entry 2's bytecode lies outside the data;
// entry 3 lies outside the data itself.
struct CodeData {
    Bytes bytes;
    size_t bytecode = 0;
    size_t body = 0;
    uint32_t count = 4;

    CodeData()
    {
        bytes.text("FORM");
        const size_t nameA = bytes.text("fsl_Script_a");
        const size_t nameB = bytes.text("fsl_Object_b_Step_0");
        bytecode = bytes.data.size();
        // Four words make the 16 bytes that the entries below give as their length; an entry
        // offset of 8 starts at the third word.
        for (int i = 0; i < 4; ++i) bytes.u32(0x11000000u + uint32_t(i));

        // The third entry's skew moves its bytecode 1000 bytes further on, past the end of the
        // data.
        const size_t entries[3] = {Entry(nameA, 16, 0), Entry(nameB, 16, 8),
                                   Entry(nameA, 16, 0, 1000)};
        // The chunk body is the count followed by one 32-bit offset per entry. The last offset,
        // written after the loop, points far outside the data and serves as entry 3.
        body = bytes.u32(count);
        for (size_t entry : entries) bytes.u32(uint32_t(entry));
        bytes.u32(0x7FFFFF00u);
    }

    // A new-format entry: 2 locals, 3 arguments, code flags 5.
    size_t Entry(size_t name, uint32_t length, uint32_t entryOffset, int32_t skew = 0)
    {
        const size_t at = bytes.u32(uint32_t(name));
        bytes.u32(length);
        bytes.u16(2);
        // The low 13 bits hold the argument count and the top 3 the flags: 3 + 5 * 8192 = 40963.
        bytes.u16(uint16_t(3 | (5 << 13)));
        // The distance is counted from this field itself, which lies 12 bytes into the entry after
        // 4 + 4 + 2 + 2. The bytecode comes before the entries, so it is negative and is stored as
        // its two's complement bits.
        bytes.u32(uint32_t(int32_t(bytecode) - int32_t(at + 12) + skew));
        bytes.u32(entryOffset);
        return at;
    }

    // The window covers just the count and its offsets, 4 + 4 * 4 = 20 bytes. The reader refers to
    // this object's bytes, so the object has to outlive it.
    ByteReader Body() const
    {
        ByteReader all(bytes.data.data(), bytes.data.size(), "CODE");
        return all.Window(body, 4 + 4 * size_t(count), "CODE");
    }
};


// Bytecode mode over the test's game data, with its CODE chunk handed over.
bool UseChunk(const CodeData& game)
{
    g_CompiledCode = false;
    g_GameDataVersion = 16;
    // Offsets in the chunk count from the start of this block, so it has to be registered before a
    // code object is built. The block is used in place, which means the game data must stay alive
    // and unchanged in size.
    GameData_SetBlock(game.bytes.data.data(), game.bytes.data.size());
    return Code_SetChunk(game.Body());
}

} // namespace

TEST_F(CodeChunk, BuildsCodeObjectsFromNewFormatEntries)
{
    CodeData game;
    ASSERT_TRUE(UseChunk(game));
    EXPECT_TRUE(Code_ChunkPresent());
    EXPECT_EQ(g_CodeCount, 4);

    const uint8_t* words = game.bytes.data.data() + game.bytecode;
    struct Case { int32_t index; const char* name; int32_t entryOffset; } cases[] = {
        {0, "fsl_Script_a", 0},
        {1, "fsl_Object_b_Step_0", 8},
    };
    for (const Case& c : cases) {
        // The object is destroyed at the end of each pass, so the second case also shows that the
        // shared bytecode survived the first one's deletion.
        CCode code(c.index, 0);
        ASSERT_NE(code.m_pVM, nullptr) << c.index;
        EXPECT_STREQ(code.m_pName, c.name);
        EXPECT_EQ(code.m_pVM->m_pCode, words) << "used in place, shared by both entries";
        EXPECT_EQ(code.m_pVM->m_size, 16);
        EXPECT_EQ(code.m_pVM->m_localsCount, 2);
        // The buffer keeps the raw word, while the code object holds it split into the argument
        // count and the flags checked below.
        EXPECT_EQ(code.m_pVM->m_argumentWord, 3 | (5 << 13));
        EXPECT_EQ(code.m_entryOffset, c.entryOffset);
        EXPECT_EQ(code.m_localsCount, 2);
        EXPECT_EQ(code.m_argumentCount, 3);
        EXPECT_EQ(code.m_codeFlags, 5);
        EXPECT_EQ(code.m_pCompiledEntry, nullptr);
    }
    // Deleting the code objects left the game data alone (no bad free above),
    // and an index past the count builds an empty object quietly.
    CCode past(4, 0);
    EXPECT_EQ(past.m_pVM, nullptr);
    EXPECT_EQ(past.m_pName, nullptr);
}

TEST_F(CodeChunk, RefusesEntriesThatLeaveTheData)
{
    CodeData game;
    // The chunk is accepted although two of its entries are bad; an entry is checked only when a
    // code object is built from it.
    ASSERT_TRUE(UseChunk(game));

    for (int32_t index : {2, 3}) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        CCode code(index, 0);
        EXPECT_EQ(code.m_pVM, nullptr) << index;
        EXPECT_NE(debug.Text().find("CODE: entry " + std::to_string(index)), std::string::npos)
            << debug.Text();
    }

    // A count the offset table cannot hold refuses the chunk.
    game.bytes.patch32(game.body, 1000);
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_FALSE(Code_SetChunk(game.Body()));
    // A refused chunk also withdraws the one accepted before it, so index 0, which was good until
    // now, builds an empty object.
    EXPECT_FALSE(Code_ChunkPresent());
    EXPECT_NE(debug.Text().find("CODE:"), std::string::npos) << debug.Text();
    CCode code(0, 0);
    EXPECT_EQ(code.m_pVM, nullptr);
}

TEST_F(CodeChunk, OldFormatEntriesHoldTheirBytecodeInPlace)
{
    g_CompiledCode = false;
    // This version selects the old entry layout: a name, a length, and then the bytecode itself at
    // offset 8.
    g_GameDataVersion = 14;
    Bytes bytes;
    bytes.text("FORM");
    const size_t name = bytes.text("fsl_Script_old");
    const size_t entry = bytes.u32(uint32_t(name));
    // The length covers the 2 + 2 + 4 bytes that follow.
    bytes.u32(8);
    bytes.u16(7);                        // first bytecode bytes, read as the locals count
    bytes.u16(uint16_t(2 | (6 << 13)));  // and as the argument word
    bytes.u32(0);
    const size_t body = bytes.u32(1);
    bytes.u32(uint32_t(entry));
    GameData_SetBlock(bytes.data.data(), bytes.data.size());
    ByteReader all(bytes.data.data(), bytes.data.size(), "CODE");
    ASSERT_TRUE(Code_SetChunk(all.Window(body, 8, "CODE")));

    CCode code(0, 0);
    ASSERT_NE(code.m_pVM, nullptr);
    EXPECT_STREQ(code.m_pName, "fsl_Script_old");
    EXPECT_EQ(code.m_pVM->m_pCode, bytes.data.data() + entry + 8);
    EXPECT_EQ(code.m_pVM->m_size, 8);
    // The buffer takes its two header words from the first bytecode bytes. The code object leaves
    // its own counts at 0 and uses only the top 3 bits of the second word, which give flags of 6.
    EXPECT_EQ(code.m_pVM->m_localsCount, 7);
    EXPECT_EQ(code.m_pVM->m_argumentWord, 2 | (6 << 13));
    EXPECT_EQ(code.m_localsCount, 0);
    EXPECT_EQ(code.m_argumentCount, 0);
    EXPECT_EQ(code.m_entryOffset, 0);
    EXPECT_EQ(code.m_codeFlags, 6);
}

TEST_F(CodeExecute, BytecodeGoesToTheInterpreterHook)
{
    CodeData game;
    ASSERT_TRUE(UseChunk(game));

    // The hook is a plain function pointer, so its lambda cannot capture locals and needs static
    // variables. They outlive the test, hence the clearing before use.
    static std::vector<CCode*> s_runs;
    static int s_lastCallFlag;
    s_runs.clear();
    g_pCodeVMExec = [](CCode* code, CInstance*, CInstance*, RValue*, int callFlag, int, RValue*) {
        s_runs.push_back(code);
        s_lastCallFlag = callFlag;
    };
    CCode code(0, 0);
    CCode empty(1, 0);
    // Three objects are run but only the first may reach the hook: this one has a buffer of no
    // length, and the next has no buffer at all.
    empty.m_pVM->m_size = 0;
    CCode bodiless(-1, 0);
    RValue result;
    RValue_SetUndefined(&result);
    for (CCode* c : {&code, &empty, &bodiless}) EXPECT_TRUE(Code_Execute(nullptr, nullptr, c, &result, 3));
    ASSERT_EQ(s_runs.size(), 1u);
    EXPECT_EQ(s_runs[0], &code);
    EXPECT_EQ(s_lastCallFlag, 3);

    // Without an interpreter, bytecode runs nothing.
    g_pCodeVMExec = nullptr;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0));
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
}

TEST(VMBuffer, FreesOnlyCodeOutsideTheGameData)
{
    // Blocks above the pool sizes, so that the tracked byte count shows them.
    constexpr size_t kSize = 1024;
    auto* data = static_cast<uint8_t*>(MEMORY_ALLOC(kSize));
    auto* owned = static_cast<uint8_t*>(MEMORY_ALLOC(kSize));
    GameData_SetBlock(data, kSize);

    const size_t before = MemoryManager_UsedBytes();
    // The pointer lies in the middle of a larger block, so the buffer must not free it; it belongs
    // to the game data.
    delete new VMBuffer(data + 16, 64, 0, 0);
    EXPECT_EQ(MemoryManager_UsedBytes(), before) << "bytecode inside the game data stays";
    EXPECT_TRUE(MemoryManager_IsTracked(data));

    auto* buffer = new VMBuffer(owned, int32_t(kSize), 0, 0);
    // This array is allocated after the count was taken and freed with the buffer, so it cancels
    // out. The count falls by 1024 for the bytecode block alone.
    buffer->m_pPositions = static_cast<int32_t*>(MEMORY_ALLOC_CLEAR(kSize));
    delete buffer;
    EXPECT_EQ(MemoryManager_UsedBytes(), before - kSize) << "its own block and arrays go";

    // The block is unregistered before it is freed, so that an address in freed memory no longer
    // passes as game data.
    GameData_SetBlock(nullptr, 0);
    EXPECT_FALSE(GameData_ContainsPointer(data));
    MemoryManager_Free(data);
}

TEST(GameDataBlock, ContainsOnlyItsOwnBytes)
{
    uint8_t block[32] = {};
    // The block covers offsets 8 to 23, since 8 + 16 = 24 is the first byte past it. The array is
    // larger on both sides so that the outside addresses are still valid to form.
    GameData_SetBlock(block + 8, 16);
    struct Case { int offset; bool inside; } cases[] = {
        {7, false}, {8, true}, {23, true}, {24, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameData_ContainsPointer(block + c.offset), c.inside) << c.offset;
    EXPECT_FALSE(GameData_ContainsPointer(nullptr));
    GameData_SetBlock(nullptr, 0);
    EXPECT_FALSE(GameData_ContainsPointer(block + 8)) << "no game data loaded";
}

namespace {

// debug_get_callstack through the registry, as compiled code calls it.
void CallStackOf(RValue* result)
{
    // No fixture fills the registry for these tests, so it is done here; a repeated call adds
    // nothing.
    InitFSLFunctions();
    int id = -1;
    EXPECT_TRUE(Function_Find("debug_get_callstack", &id));
    // The call releases the result's previous value, so the result must hold a valid one rather
    // than whatever bits were there.
    RValue_SetUndefined(result);
    Code_CallBuiltinByIndex(nullptr, nullptr, *result, 0, id, nullptr);
}

// Turns the single row of the result into texts that can be compared at once. A real 0 becomes
// "<0>" and any other non-string "<?>", so an unexpected element shows up as a mismatch instead of
// being skipped.
std::vector<std::string> Entries(RValue* array)
{
    std::vector<std::string> texts;
    EXPECT_EQ(RValue_Kind(array), VALUE_ARRAY);
    EXPECT_EQ(array->pRefArray->rowCount, 1);
    const RefArrayRow& row = array->pRefArray->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const RValue& element = row.elements[i];
        if (RValue_Kind(&element) == VALUE_STRING)
            texts.push_back(RValue_GetStringPtr(&element));
        else
            texts.push_back(RValue_Kind(&element) == VALUE_REAL && element.val == 0.0 ? "<0>"
                                                                                      : "<?>");
    }
    return texts;
}

} // namespace

TEST(DebugGetCallstack, ListsTheFramesInnermostFirst)
{
    RValue none;
    CallStackOf(&none);
    // The list ends with a real 0, so without frames that is its only element.
    EXPECT_EQ(Entries(&none), std::vector<std::string>{"<0>"});
    RValue_Release(&none);

    {
        // A line of -1 means that none is known, and the name stands alone. Other lines count from
        // 0 and are shown from 1, so the 2 below is printed as 3.
        CallFrameScope outer(g_ppCallFrameHead, "fsl_Object_b_Step_0", -1);
        CallFrameScope inner(g_ppCallFrameHead, "fsl_Script_a", 2);
        RValue two;
        CallStackOf(&two);
        EXPECT_EQ(Entries(&two),
                  (std::vector<std::string>{"fsl_Script_a:3", "fsl_Object_b_Step_0", "<0>"}));
        EXPECT_EQ(two.pRefArray->owner, &two);
        RValue_Release(&two);

        CallFrameScope nameless(g_ppCallFrameHead, nullptr, 0);
        RValue three;
        CallStackOf(&three);
        EXPECT_EQ(Entries(&three)[0], ":1");
        RValue_Release(&three);
    }
    EXPECT_EQ(CallFrame_Head(), nullptr) << "the scopes put the head back";
}

TEST(CallFrames, HeadFollowsTheLinkRecord)
{
    CallFrame* gameHead = nullptr;
    GameLinkRecord record{};
    record.callStackHead = &gameHead;
    // From here the frame chain hangs on the game's own variable instead of the runner's.
    Code_SetLinkRecord(&record);
    {
        CallFrameScope frame(g_ppCallFrameHead, "fsl_Script_x", -1);
        EXPECT_EQ(gameHead, &frame.Frame());
    }
    // Leaving the scope put back the head that was there before the frame, which was null.
    EXPECT_EQ(gameHead, nullptr);

    record.callStackHead = nullptr;
    Code_SetLinkRecord(&record);
    CallFrameScope frame(g_ppCallFrameHead, "fsl_Script_y", -1);
    EXPECT_EQ(CallFrame_Head(), &frame.Frame()) << "the runner's own head without one";
    EXPECT_EQ(gameHead, nullptr);
    // The record is a local, so the runtime must let go of it before the test returns.
    Code_SetLinkRecord(nullptr);
}

TEST(CallFrames, CreationSiteIsEmpty)
{
    // The comparison would fail on null, so this also fixes that callers get a string they can
    // print.
    EXPECT_STREQ(CallStack_GetCreationSite(), "");
}
