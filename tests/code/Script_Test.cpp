/*
 * Tests the script table, the list of global initialisation code and the running of scripts, both
 * as compiled functions and as bytecode. Chunks are built byte by byte and loaded through a reader
 * window; Script_Prepare then binds the scripts to their code and runs the global initialisation,
 * after which scripts can be performed by index. The link record, or in bytecode mode the CODE
 * chunk and the data block, must be set before Script_Prepare. Small functions that take the place
 * of game code note what they saw in file statics, which the tests clear where an earlier run
 * would mislead them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/Game_LinkRecord.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/VM_Mode.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/ByteReader.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinCall.h"
#include "support/ByteBuilder.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

// Offset 0 holds a pad word, since a data offset of 0 means none.
struct Bytes : ByteBuilder {
    Bytes() { u32(0); }
};

struct Slot {
    const char* name;  // null: an empty slot
    uint32_t codeIndex;
};

// Game data whose SCPT body comes last; answers the body's offset.
size_t WriteScripts(Bytes& bytes, const std::vector<Slot>& slots)
{
    std::vector<uint32_t> offsets;
    for (const Slot& slot : slots) {
        if (slot.name == nullptr) {
            // An empty slot keeps its place in the table as offset 0, so the scripts after it keep
            // their index.
            offsets.push_back(0);
            continue;
        }
        const size_t name = bytes.text(slot.name);
        // u32 answers the position it wrote to, which is the start of the entry: a word for the
        // name's offset, then one for the code index.
        offsets.push_back(uint32_t(bytes.u32(uint32_t(name))));
        bytes.u32(slot.codeIndex);
    }
    return bytes.table(offsets);
}

void NoOp(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Restores what the tests change: the mode switches, the tables, the link
// record, the CODE chunk, the global object and the argument globals.
class Scripts : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedCompiled = g_CompiledCode;
        m_savedObjectModel = g_ObjectModelFlag;
        m_savedVersion = g_GameDataVersion;
        m_savedGlobal = g_pGlobalObject;
        g_CompiledCode = true;
        Script_Clear();
        // Builtins start from an empty registry, their ids from 0: a test
        // run before these in the program may have left its own registered.
        Function_Free();
    }
    void TearDown() override
    {
        Script_Free();
        Function_Free();
        Code_SetLinkRecord(nullptr);
        // The chunk and the data block point into m_bytes, which dies with the fixture, so they
        // are dropped here.
        Code_ClearChunk();
        GameData_SetBlock(nullptr, 0);
        g_pCodeVMExec = nullptr;
        g_CompiledCode = m_savedCompiled;
        g_ObjectModelFlag = m_savedObjectModel;
        g_GameDataVersion = m_savedVersion;
        g_pGlobalObject = m_savedGlobal;
        // A test may leave these pointing at an array on its own stack, which no longer exists at
        // this point.
        Script_CurrentArgs = nullptr;
        Script_CurrentArgCount = 0;
    }

    // Loads the slots from fresh game data that the fixture keeps alive.
    void Load(const std::vector<Slot>& slots)
    {
        // A new builder is needed because offsets count from its first byte and the SCPT body has
        // to come last.
        m_bytes = Bytes();
        const size_t body = WriteScripts(m_bytes, slots);
        ByteReader chunk = m_bytes.Window(body, "SCPT");
        // A failing ASSERT returns only from this helper; the test that called it carries on.
        ASSERT_TRUE(Script_Load(chunk)) << chunk.error();
    }
    void LoadGlobalInit(const std::vector<uint32_t>& codes)
    {
        m_globBytes = Bytes();
        const size_t body = m_globBytes.table(codes);
        ByteReader chunk = m_globBytes.Window(body, "GLOB");
        ASSERT_TRUE(GlobalInit_Load(chunk)) << chunk.error();
    }

    Bytes m_bytes;
    Bytes m_globBytes;

private:
    bool m_savedCompiled = true;
    bool m_savedObjectModel = false;
    int m_savedVersion = 16;
    VVObjectBase* m_savedGlobal = nullptr;
};

// The caller owns the reference in the returned value and must release it or hand it to a call
// that consumes it.
RValue String(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

} // namespace

TEST_F(Scripts, TableKeepsSlotsInChunkOrder)
{
    Load({{"scr_star", 0}, {nullptr, 0}, {"scr_twin", 1}, {"scr_star", 2}});

    EXPECT_EQ(Script_Count(), 4);
    // An empty slot answers exactly like an index outside the table: no script, and "<undefined>"
    // for a name.
    struct Case { int index; bool exists; const char* name; } cases[] = {
        {0, true, "scr_star"}, {1, false, "<undefined>"}, {2, true, "scr_twin"},
        {3, true, "scr_star"}, {-1, false, "<undefined>"}, {4, false, "<undefined>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Script_Exists(c.index), c.exists) << c.index;
        EXPECT_EQ(Script_Get(c.index) != nullptr, c.exists) << c.index;
        EXPECT_STREQ(Script_GetName(c.index), c.name) << c.index;
    }
    EXPECT_EQ(Script_Find("scr_star"), 3) << "the later of two scripts of one name";
    EXPECT_EQ(Script_Find("scr_twin"), 2);
    // Names are compared with case: "scr_Twin" does not find "scr_twin".
    EXPECT_EQ(Script_Find("scr_Twin"), -1);
    EXPECT_EQ(Script_Get(2)->m_codeIndex, 1);
    EXPECT_STREQ(CScript_GetText(Script_Get(2)), "") << "a compiled script has no text";
}

TEST_F(Scripts, SpoiledChunksAreRefusedNamingTheSlot)
{
    // Each case spoils a good two-slot chunk: the body's words (count, slot
    // offsets) and the second entry's name word.
    enum Spoil { kCount, kSlotOffset, kSlotAtEnd, kNameOffset, kNameUnterminated, kNoName, kEmptyBody };
    struct Case { Spoil spoil; const char* message; } cases[] = {
        {kCount, "3 scripts do not fit the chunk"},
        {kSlotOffset, "script 1"},
        {kSlotAtEnd, "script 1"},
        {kNameOffset, "script 1"},
        {kNameUnterminated, "script 1"},
        {kNoName, "script 1"},
        {kEmptyBody, "no script count"},
    };
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (const Case& c : cases) {
        // A good table is loaded first, so the count of 0 below also proves that a refused chunk
        // drops the scripts loaded before it.
        Load({{"scr_kept", 0}});
        Bytes bytes;
        const size_t body = WriteScripts(bytes, {{"scr_a", 0}, {"scr_b", 1}});
        // The body is the count, the offset of slot 0 and the offset of slot 1, four bytes each,
        // so the second slot's word is at body + 8.
        const size_t secondEntry = body + 8;
        // Puts together only the low two bytes of the little-endian offset, which is enough while
        // this test's data stays under 65536 bytes.
        const size_t secondEntryOffset = bytes.data[secondEntry] | (bytes.data[secondEntry + 1] << 8);
        const size_t end = bytes.data.size();
        bytes.data.push_back('x');  // a text without its terminator at the very end
        // end was taken before the extra byte was added, so the window stops short of it, though
        // offsets may still point at it.
        size_t bodyLength = end - body;
        switch (c.spoil) {
        // Three slots need 4 + 3 * 4 = 16 bytes, but the body has 12.
        case kCount: bytes.patch32(body, 3); break;
        case kSlotOffset: bytes.patch32(secondEntry, uint32_t(end + 100)); break;
        // An entry takes 8 bytes and only 5 remain from here, the extra byte included, so the
        // start is inside the data but the entry is not.
        case kSlotAtEnd: bytes.patch32(secondEntry, uint32_t(end - 4)); break;
        case kNameOffset: bytes.patch32(secondEntryOffset, 0x7FFFFFFF); break;
        // The name now starts at the lone 'x', the last byte of the data, with no zero after it.
        case kNameUnterminated: bytes.patch32(secondEntryOffset, uint32_t(end)); break;
        case kNoName: bytes.patch32(secondEntryOffset, 0); break;
        case kEmptyBody: bodyLength = 0; break;
        }
        // The outer reader spans all the data because the offsets in the body count from its
        // start; only the window is limited to the chunk.
        ByteReader chunk =
            ByteReader(bytes.data.data(), bytes.data.size(), "SCPT").Window(body, bodyLength, "SCPT");
        EXPECT_FALSE(Script_Load(chunk)) << c.message;
        EXPECT_EQ(Script_Count(), 0) << c.message << ": nothing of the old or new table is kept";
        EXPECT_NE(chunk.error().find("SCPT: "), std::string::npos) << chunk.error();
        EXPECT_NE(chunk.error().find(c.message), std::string::npos) << chunk.error();
    }
}

TEST_F(Scripts, GlobalInitReaderKeepsTheCodeIndices)
{
    LoadGlobalInit({});
    EXPECT_EQ(GlobalInit_Count(), 0);
    LoadGlobalInit({5, 0, 7});
    EXPECT_EQ(GlobalInit_Count(), 3);
    for (int i : {0, 1, 2}) EXPECT_EQ(GlobalInit_Get(i), (std::vector<int32_t>{5, 0, 7})[size_t(i)]);
    EXPECT_EQ(GlobalInit_Get(3), -1);

    // The words are the raw body: a count of 2 with one entry, an entry that reads as -1 when
    // signed, and no words at all, not even a count.
    struct Case { std::vector<uint32_t> words; const char* message; } cases[] = {
        {{2, 5}, "2 entries do not fit the chunk"},
        {{2, 5, 0xFFFFFFFF}, "entry 1: code index -1"},
        {{}, "no entry count"},
    };
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (const Case& c : cases) {
        LoadGlobalInit({5});
        Bytes bytes;
        for (uint32_t w : c.words) bytes.u32(w);
        // The body starts at 4, right after the pad word that Bytes writes.
        ByteReader chunk = bytes.Window(4, "GLOB");
        EXPECT_FALSE(GlobalInit_Load(chunk)) << c.message;
        EXPECT_EQ(GlobalInit_Count(), 0) << c.message;
        EXPECT_NE(chunk.error().find(c.message), std::string::npos) << chunk.error();
    }
}

TEST_F(Scripts, AScriptNamedLikeABuiltinHidesIt)
{
    // The registry was emptied in SetUp, so these two get the ids 0 and 1.
    Function_Add("instance_create", NoOp, 3, 0);
    Function_Add("draw_text", NoOp, 3, 0);
    Load({{"scr_move", 0}, {"draw_text", 1}});

    // draw_text exists as builtin 1 and as script 1. The script wins, and its id is its slot index
    // added to kFunctionIdScriptBase.
    struct Case { const char* name; int id; } cases[] = {
        {"draw_text", kFunctionIdScriptBase + 1},
        {"scr_move", kFunctionIdScriptBase + 0},
        {"instance_create", 0},
    };
    for (const Case& c : cases) {
        // -2 is none of the expected ids, so a lookup that returns true without writing the id is
        // noticed.
        int id = -2;
        EXPECT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

namespace {

// What the compiled script saw of its call.
struct ScriptCall {
    // -1 cannot come from a real call, so after a reset it means that the script did not run.
    int argc = -1;
    bool pointersAddressTheArguments = false;
    RValue* currentArgs = nullptr;
    int currentArgCount = -1;
    std::string firstText;
};
ScriptCall s_call;
RValue* s_pCallArgs = nullptr;

RValue* fsl_Script_pair(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    s_call.argc = argc;
    // Compares addresses, not values, to show that the script gets pointers into the caller's own
    // array and no copies. The test on argc comes first because args[1] may be read only when
    // there are two.
    s_call.pointersAddressTheArguments = argc == 2 && args[0] == &s_pCallArgs[0] && args[1] == &s_pCallArgs[1];
    // Noted during the call, since the argument globals are set back once it returns.
    s_call.currentArgs = Script_CurrentArgs;
    s_call.currentArgCount = Script_CurrentArgCount;
    if (argc > 0 && RValue_Kind(args[0]) == VALUE_STRING) s_call.firstText = RValue_GetStringPtr(args[0]);
    // The result tells how many arguments arrived: 2 give 20, 15 give 150.
    RValue_SetReal(result, 10.0 * argc);
    return result;
}

// The order in which global-initialisation code ran, and for whom.
std::vector<std::string> s_ran;
CInstance* s_ranSelf = nullptr;
CInstance* s_ranOther = nullptr;

void fsl_Glob_first(CInstance* self, CInstance* other)
{
    s_ran.push_back("first");
    s_ranSelf = self;
    s_ranOther = other;
}
void fsl_Glob_second(CInstance* self, CInstance* other)
{
    s_ran.push_back("second");
}

// Scripts and GLOB entries name their code by position in this table: 0 is the script, 1 and 2 are
// the global initialisation functions.
LinkCodeEntry s_codeTable[] = {
    {"fsl_Script_pair", {}, nullptr, LinkCodeKind::Script},
    {"fsl_Glob_first", {fsl_Glob_first}, nullptr, LinkCodeKind::GlobalInit},
    {"fsl_Glob_second", {fsl_Glob_second}, nullptr, LinkCodeKind::GlobalInit},
};

GameLinkRecord MakeRecord()
{
    // A plain initialiser fills the first member of function, which takes the event form, so the
    // script pointer is assigned by name before the record is used.
    s_codeTable[0].function.script = fsl_Script_pair;
    GameLinkRecord record{};
    record.codeCount = 3;
    record.codeTable = s_codeTable;
    return record;
}

} // namespace

TEST_F(Scripts, PerformConsumesArgumentsAndRestoresTheArgumentGlobals)
{
    GameLinkRecord record = MakeRecord();
    Code_SetLinkRecord(&record);
    Load({{"scr_pair", 0}, {nullptr, 0}});
    ASSERT_TRUE(Script_Prepare());

    RValue args[2] = {String("first"), {}};
    RValue_SetReal(&args[1], 2.0);
    RefString* text = args[0].pRefString;
    // The text now has two references, the argument's and the test's. The count of 1 after the
    // call shows that exactly the argument's was released.
    RefString_Inc(text);  // kept alive to watch the release
    s_pCallArgs = args;
    RValue outerArgs[3];
    // Plays the part of a call already in progress: the script must see its own arguments, and the
    // outer array and count must be back afterwards.
    Script_CurrentArgs = outerArgs;
    Script_CurrentArgCount = 3;
    RValue result;
    RValue_SetUndefined(&result);

    EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 2, &result, args));

    EXPECT_EQ(s_call.argc, 2);
    EXPECT_TRUE(s_call.pointersAddressTheArguments);
    EXPECT_EQ(s_call.currentArgs, args);
    EXPECT_EQ(s_call.currentArgCount, 2);
    EXPECT_EQ(s_call.firstText, "first");
    EXPECT_EQ(result.val, 20.0);
    for (const RValue& arg : args) EXPECT_EQ(RValue_Kind(&arg), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(text->count, 1) << "the argument's reference was given up";
    EXPECT_EQ(Script_CurrentArgs, outerArgs);
    EXPECT_EQ(Script_CurrentArgCount, 3);
    RefString_Dec(text);

    // A bad index and an empty slot run nothing and leave the arguments alone.
    RValue kept = String("kept");
    // -1 and 2 lie outside the table of two slots, and 1 is the empty slot.
    for (int index : {-1, 1, 2}) {
        EXPECT_FALSE(Script_Perform(index, nullptr, nullptr, 1, &result, &kept)) << index;
        EXPECT_EQ(RValue_Kind(&kept), uint32_t(VALUE_STRING)) << index;
    }
    RValue_Release(&kept);
}

// script_execute gives the script copies of at most 15 arguments (the
// caller's values keep their references) and answers its result; a missing
// script is a non-fatal error.
TEST_F(Scripts, ScriptExecuteRunsAScriptChosenAtRunTime)
{
    GameLinkRecord record = MakeRecord();
    Code_SetLinkRecord(&record);
    Load({{"scr_pair", 0}, {nullptr, 0}});
    ASSERT_TRUE(Script_Prepare());
    BuiltinRegistryScope registry;
    RValue standIn[2] = {};
    s_pCallArgs = standIn;

    struct Case {
        int extra;  // arguments after the script
        int seen;
    } cases[] = {{0, 0}, {3, 3}, {15, 15}, {20, 15}};
    for (const Case& c : cases) {
        s_call = {};
        // The first argument is the script's index and is not passed on, so 20 extra arguments
        // make 21 in total, of which the script sees 15.
        std::vector<RValue> args{MakeReal(0)};
        // One argument is a string because only a counted value can show whether the caller's
        // reference survived the call.
        for (int i = 0; i < c.extra; ++i) args.push_back(i == 0 ? String("first") : MakeReal(i));
        RefString* text = c.extra > 0 ? args[1].pRefString : nullptr;
        const int before = text != nullptr ? text->count : 0;
        std::vector<RValue*> pointers;
        // The addresses are taken only once args is full; an earlier push_back could move the
        // elements and leave the pointers dangling.
        for (RValue& arg : args) pointers.push_back(&arg);
        RValue result = CallBuiltinWith("script_execute", pointers);
        EXPECT_EQ(s_call.argc, c.seen) << c.extra;
        EXPECT_EQ(result.val, 10.0 * c.seen) << c.extra;
        if (text != nullptr) {
            EXPECT_EQ(s_call.firstText, "first");
            EXPECT_EQ(text->count, before) << "the caller keeps its argument";
        }
        for (RValue& arg : args) RValue_Release(&arg);
        RValue_Release(&result);
    }

    ErrorCapture errors;
    for (double missing : {-1.0, 1.0, 2.0}) {
        s_call = {};
        RValue result = CallBuiltin("script_execute", {MakeReal(missing), MakeReal(5)});
        EXPECT_NE(errors.Take().find("Trying to execute non-existing script."), std::string::npos) << missing;
        EXPECT_EQ(s_call.argc, -1) << missing;
        RValue_Release(&result);
    }
}

TEST_F(Scripts, PrepareRunsGlobalInitCodeInOrderForTheGlobalObject)
{
    GameLinkRecord record = MakeRecord();
    Code_SetLinkRecord(&record);
    int globalStandIn = 0;
    // Only the address matters here: the initialisation functions store the pointer and the test
    // compares it. It must not be read as an object.
    g_pGlobalObject = reinterpret_cast<VVObjectBase*>(&globalStandIn);
    Load({{"scr_pair", 0}});

    // The order is that of the GLOB list, not of the code table, and an index listed twice runs
    // twice.
    struct Case { std::vector<uint32_t> codes; std::vector<std::string> ran; } cases[] = {
        {{}, {}},
        {{2, 1}, {"second", "first"}},
        {{1, 1}, {"first", "first"}},
    };
    for (const Case& c : cases) {
        LoadGlobalInit(c.codes);
        s_ran.clear();
        const int32_t codeObjects = g_CodeListCount;
        // Preparing the same table again in each case must work and bind the script to the same
        // entry.
        EXPECT_TRUE(Script_Prepare());
        EXPECT_EQ(s_ran, c.ran) << c.codes.size() << " entries";
        EXPECT_EQ(g_CodeListCount, codeObjects) << "each temporary code object is deleted";
        EXPECT_EQ(Script_Get(0)->m_pCompiledEntry, &s_codeTable[0]);
    }
    EXPECT_EQ(s_ranSelf, VVObjectBase_AsSelf(g_pGlobalObject));
    EXPECT_EQ(s_ranOther, VVObjectBase_AsSelf(g_pGlobalObject));
}

TEST_F(Scripts, PrepareStopsAtAScriptWithoutCode)
{
    ErrorCapture errors;
    GameLinkRecord record = MakeRecord();
    Code_SetLinkRecord(&record);
    // scr_far asks for code 3, while the record has only the codes 0 to 2.
    Load({{"scr_pair", 0}, {"scr_far", 3}});
    // With this entry "first" would run if preparation went on past the failed script.
    LoadGlobalInit({1});
    s_ran.clear();

    EXPECT_FALSE(Script_Prepare());
    const std::string report = errors.Take();
    EXPECT_NE(report.find("COMPILATION ERROR in Script: scr_far\n"), std::string::npos) << report;
    EXPECT_TRUE(s_ran.empty()) << "no global initialisation after a failed binding";
}

namespace {

// The interpreter's place: what bytecode ran, with which call flag and arguments.
struct VMRun {
    std::string name;
    int callFlag;
    int argCount;
};
std::vector<VMRun> s_vmRuns;

// The name is copied into a string because the code object may be gone when the test looks at it.
// The arguments are left untouched, so any release the test sees was done by Script_Perform.
void RecordVMExec(CCode* code, CInstance*, CInstance*, RValue* result, int callFlag, int argc, RValue*)
{
    s_vmRuns.push_back({code->m_pName, callFlag, argc});
    RValue_SetReal(result, 1.0);
}

// Game data of three scripts in bytecode mode: "outer" starts a block of 16
// bytes, "inner" lies at byte 8 of the same block, "empty" has no bytecode
// (it sits just past the block).
size_t WriteBytecodeScripts(Bytes& bytes, size_t& codeBody)
{
    const size_t names[] = {bytes.text("fsl_Script_outer"), bytes.text("fsl_Script_inner"),
                            bytes.text("fsl_Script_empty")};
    const size_t block = bytes.data.size();
    for (int i = 0; i < 4; ++i) bytes.u32(0x0A0B0C0D);
    // length is the size of the block, entryOffset is where the script begins within it, and start
    // places the data relative to the block.
    struct Entry { uint32_t length, entryOffset, start; } entries[] = {{16, 0, 0}, {16, 8, 0}, {0, 0, 16}};
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 3; ++i) {
        const size_t entry = bytes.u32(uint32_t(names[i]));
        offsets.push_back(uint32_t(entry));
        bytes.u32(entries[i].length);
        bytes.u16(0);
        bytes.u16(0);
        // The offset is relative to its own word, which lies 12 bytes into the entry (4 + 4 + 2 +
        // 2). The block comes before the entries, so the value is negative: the first entry
        // directly follows the 16 bytes, which gives -(16 + 12) = -28.
        bytes.u32(uint32_t(int32_t(block + entries[i].start) - int32_t(entry + 12)));
        bytes.u32(entries[i].entryOffset);
    }
    codeBody = bytes.table(offsets);
    // Both tables share one buffer so that their offsets count from the same start. The SCPT body
    // is returned and the CODE body handed back through codeBody.
    return WriteScripts(bytes, {{"outer", 0}, {"inner", 1}, {"empty", 2}});
}

} // namespace

TEST_F(Scripts, BytecodeScriptsRunThroughTheirCodeObjects)
{
    g_CompiledCode = false;
    g_GameDataVersion = 16;
    g_pCodeVMExec = RecordVMExec;
    size_t codeBody = 0;
    const size_t scriptBody = WriteBytecodeScripts(m_bytes, codeBody);
    // From here on nothing may be added to m_bytes, since growing could move the data that the
    // block and the readers point at.
    GameData_SetBlock(m_bytes.data.data(), m_bytes.data.size());
    ASSERT_TRUE(Code_SetChunk(m_bytes.Window(codeBody, "CODE")));
    ByteReader chunk = m_bytes.Window(scriptBody, "SCPT");
    ASSERT_TRUE(Script_Load(chunk)) << chunk.error();

    // With the object-model flag every script that starts its block runs once
    // at game start (the empty one has nothing to run).
    g_ObjectModelFlag = true;
    s_vmRuns.clear();
    ASSERT_TRUE(Script_Prepare());
    ASSERT_EQ(s_vmRuns.size(), 1u);
    EXPECT_EQ(s_vmRuns[0].name, "fsl_Script_outer");

    // inner starts at byte 8 of the block that outer begins, so outer is the container of both; an
    // unknown name has none.
    EXPECT_EQ(Script_FindContainer("inner"), Script_Get(0));
    EXPECT_EQ(Script_FindContainer("outer"), Script_Get(0));
    EXPECT_EQ(Script_FindContainer("nothing"), nullptr);
    ASSERT_NE(g_pSharedScriptName, nullptr);
    // Takes the name of a code entry and answers the name of the script that holds it, or null
    // when the code is not a script's.
    EXPECT_STREQ(g_pSharedScriptName("fsl_Script_inner"), "outer");
    EXPECT_EQ(g_pSharedScriptName("fsl_Object_x_Step_0"), nullptr);

    // Performing the empty script still returns true; only the missing run and the kept arguments
    // tell it apart from the others.
    struct Case { int script; bool withSelf; bool runs; } cases[] = {
        {1, true, true}, {1, false, true}, {2, true, false},
    };
    int self = 0;
    for (const Case& c : cases) {
        s_vmRuns.clear();
        RValue args[2] = {String("a"), String("b")};
        RValue result;
        RValue_SetUndefined(&result);
        CInstance* selfArg = c.withSelf ? reinterpret_cast<CInstance*>(&self) : nullptr;
        EXPECT_TRUE(Script_Perform(c.script, selfArg, selfArg, 2, &result, args)) << c.script;
        ASSERT_EQ(s_vmRuns.size(), c.runs ? 1u : 0u) << c.script;
        if (c.runs) {
            EXPECT_EQ(s_vmRuns[0].callFlag, c.withSelf ? 1 : 0) << c.script;
            EXPECT_EQ(s_vmRuns[0].argCount, 2) << c.script;
            EXPECT_EQ(RValue_Kind(&args[0]), uint32_t(VALUE_UNDEFINED)) << c.script;
        } else {
            EXPECT_EQ(RValue_Kind(&args[0]), uint32_t(VALUE_STRING)) << "nothing ran, nothing consumed";
        }
        // Consumed arguments are already undefined here, so this matters for the strings left over
        // when nothing ran.
        for (RValue& arg : args) RValue_Release(&arg);
    }
}
