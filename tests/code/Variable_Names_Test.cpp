/*
 * Checks how variable names turn into ids and back, through the global and instance tables, the
 * built-ins, the flat layout and the local names read from game data. The fixture sets the globals
 * that choose the lookup path and builds fresh tables; a test then registers or loads names and
 * queries them. Table names have ids of 100000 plus their position, while built-ins use their bare
 * index. Some functions return the id and others the bare position, so the expected numbers differ
 * by that offset. A small builder writes the byte blocks for the local-names loader, and two hooks
 * supply the running code and shared scripts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/Hashing.h"
#include "foundation/Shell_Services.h"
#include "support/CaptureConsole.h"

namespace {

bool GetNothing(VVObjectBase*, int32_t, RValue*) { return true; }

void RegisterBuiltins()
{
    // "x" becomes built-in 0 and "score" built-in 1; the id cases below depend on this order.
    Variable_BuiltInAdd("x", GetNothing, nullptr);
    Variable_BuiltInAdd("score", GetNothing, nullptr);
}

// Only the address of the global object matters to the name tables.
alignas(16) char s_GlobalObjectStand[16];
// An address different from the global object's, so that lookups with it use the instance names.
alignas(16) char s_InstanceStand[16];
VVObjectBase* const kGlobal = reinterpret_cast<VVObjectBase*>(s_GlobalObjectStand);
VVObjectBase* const kInstance = reinterpret_cast<VVObjectBase*>(s_InstanceStand);

// Set by a test before a lookup; null stands for no code running, and a local search then finds
// nothing.
const char* s_RunningCode = nullptr;
const char* RunningCode() { return s_RunningCode; }

// "fsl_Script_b" shares the code of script "a".
const char* SharedScript(const char* codeEntryName)
{
    // Null means that the entry shares no code, so a lookup has no second entry to try.
    return std::strcmp(codeEntryName, "fsl_Script_b") == 0 ? "a" : nullptr;
}

// Saves the three globals that steer the lookup and puts them back, so a test may change version,
// object model and global object freely.
class VariableNames : public testing::Test {
protected:
    void SetUp() override
    {
        m_SavedVersion = g_GameDataVersion;
        m_SavedObjectModel = g_ObjectModelFlag;
        m_SavedGlobal = g_pGlobalObject;
        // Version 16 selects the scoped layout, where an id means something only together with its
        // scope; the flat-layout test switches to 14.
        g_GameDataVersion = 16;
        g_ObjectModelFlag = false;
        g_pGlobalObject = kGlobal;
        Variable_InitWith({RegisterBuiltins}, {});
        // The first capacity is for the global table, the second for the instance table. The
        // growth test counts on 3 and 4.
        Variable_InitNameTables(3, 4);
    }
    void TearDown() override
    {
        Variable_FreeNameStorage();
        Variable_BuiltInFree();
        g_GameDataVersion = m_SavedVersion;
        g_ObjectModelFlag = m_SavedObjectModel;
        g_pGlobalObject = m_SavedGlobal;
        // The hooks are cleared, not restored, so the next test starts without running code or
        // shared scripts.
        g_pRunningCodeName = nullptr;
        g_pSharedScriptName = nullptr;
        s_RunningCode = nullptr;
    }

    // The loader's order: instance names at 0 upward, then the global names.
    static void RegisterGame()
    {
        // "shared" sits at instance position 2 and global position 1, so the number returned tells
        // which table answered.
        const char* instance[] = {"speed_x", "health", "shared"};
        for (int i = 0; i < 3; ++i) Variable_RegisterName(instance[i], kVariableScopeInstance, i);
        const char* global[] = {"lives_left", "shared"};
        for (int i = 0; i < 2; ++i) Variable_RegisterName(global[i], kVariableScopeGlobal, i);
    }

    int m_SavedVersion = 0;
    bool m_SavedObjectModel = false;
    VVObjectBase* m_SavedGlobal = nullptr;
};

// Builds game data with texts and, at its end, a local-names block.
class LocalNamesData {
public:
    LocalNamesData() { m_Bytes.assign(4, 0); }  // offset 0 means "no text"

    // Appends the text with its terminating zero and returns its offset from the start of the
    // data. After the four leading zero bytes, "code" lands at 4 and, being five bytes long, puts
    // the next text at 9.
    uint32_t Text(const char* text)
    {
        const uint32_t offset = uint32_t(m_Bytes.size());
        const size_t size = std::strlen(text) + 1;
        m_Bytes.resize(offset + size);
        // The buffer may have moved in the resize, so its address is taken afterwards.
        std::memcpy(m_Bytes.data() + offset, text, size);
        return offset;
    }
    // Call it after the last text and before the first number: the block passed to the loader runs
    // from here to the end of the data.
    void BeginBlock() { m_BlockStart = m_Bytes.size(); }
    void U32(uint32_t value)
    {
        // Lowest byte first, so 3 becomes the bytes 3, 0, 0, 0.
        for (int i = 0; i < 4; ++i) m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    // Writes the number of names, the offset of the code name, then two words per name, of which
    // the second is the offset of the name's text.
    void Record(uint32_t codeName, std::vector<uint32_t> names)
    {
        U32(uint32_t(names.size()));
        U32(codeName);
        for (uint32_t name : names) {
            // This word has no effect on the expected names; the block check below writes 0 in its
            // place and must load too.
            U32(0xDEADBEEF);
            U32(name);
        }
    }

    // The cut shortens the block and the whole data alike, so both still end at the same byte.
    bool Load(size_t cutFromEnd = 0) const
    {
        return Variable_LoadLocalNames(m_Bytes.data() + m_BlockStart, m_Bytes.size() - m_BlockStart - cutFromEnd,
                                       m_Bytes.data(), m_Bytes.size() - cutFromEnd);
    }

    std::vector<uint8_t> m_Bytes;
    size_t m_BlockStart = 0;
};

}  // namespace

TEST_F(VariableNames, FlatLayoutNamesEveryScope)
{
    // Below the scoped layout there is one flat list, and asking for the id of a new name adds it
    // at the end.
    g_GameDataVersion = 14;
    RegisterGame();
    EXPECT_EQ(Variable_GetId("score"), 1);  // a builtin keeps its index
    EXPECT_EQ(Variable_GetId("alpha"), 100000);
    EXPECT_EQ(Variable_GetId("beta"), 100001);
    EXPECT_EQ(Variable_GetId("alpha"), 100000);
    // The flat list ignores the scope, so kinds as different as -12, 0 and an instance id must
    // give the same names.
    for (int scope : {kVariableScopeGlobal, kVariableScopeInstance, kVariableScopeLocal, -12, 0, 100005}) {
        EXPECT_STREQ(Variable_GetName("code", scope, 100001), "beta") << scope;
        EXPECT_STREQ(Variable_GetName("code", scope, 100002), "<unknown variable>") << scope;
        EXPECT_STREQ(Variable_GetName("code", scope, 1), "score") << scope;
    }
    // The scoped layout ignores the flat list.
    g_GameDataVersion = 16;
    // The same id now goes through the instance table, where position 1 is "health". The local
    // scope finds nothing, as no local names were loaded for "code".
    EXPECT_STREQ(Variable_GetName("code", kVariableScopeInstance, 100001), "health");
    EXPECT_STREQ(Variable_GetName("code", kVariableScopeLocal, 100001), "<unknown variable>");
}

TEST_F(VariableNames, ScopedNamesByScopeKind)
{
    RegisterGame();
    // The id is 10100000. Such a position does not enlarge the table, which has room for four, but
    // the name must still be found by its id below.
    EXPECT_EQ(Variable_RegisterName("far", kVariableScopeInstance, 10000000), 100000 + 10000000);
    EXPECT_EQ(g_InstanceVariableNames.GetCount(), 3);  // beyond the capacity: in the map only
    // Scopes -9, -11 and the instance id 100004 read the instance names, whereas 100000 and -2
    // lead to no table. Ids 0, 5 and -1 lie below 100000 and go to the built-ins, of which there
    // are two, so 5 and -1 get the built-in placeholder.
    struct Case {
        int scope, id;
        const char* name;
    } cases[] = {
        {kVariableScopeGlobal, 100000, "lives_left"},
        {kVariableScopeGlobal, 100001, "shared"},
        {kVariableScopeGlobal, 100002, "<unknown variable>"},
        {kVariableScopeInstance, 100000, "speed_x"},
        {-9, 100001, "health"},
        {-11, 100002, "shared"},
        {100004, 100002, "shared"},  // an instance id used as scope
        {kVariableScopeInstance, 100000 + 10000000, "far"},
        {kVariableScopeInstance, 100003, "<unknown variable>"},
        {100000, 100000, "<unknown variable>"},
        {-2, 100000, "<unknown variable>"},
        {kVariableScopeInstance, 0, "x"},
        {kVariableScopeInstance, 5, "<unknown built-in variable>"},
        {kVariableScopeInstance, -1, "<unknown built-in variable>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Variable_GetName(nullptr, c.scope, c.id), c.name) << c.scope << " " << c.id;

    // A global position skipped by the registration has no name.
    Variable_InitNameTables(3, 4);
    Variable_RegisterName("third", kVariableScopeGlobal, 2);
    // A skipped position gives null, while an id past the registered names gives the placeholder
    // text. Users of the result have to expect both.
    EXPECT_EQ(Variable_GetName(nullptr, kVariableScopeGlobal, 100000), nullptr);
    EXPECT_STREQ(Variable_GetName(nullptr, kVariableScopeGlobal, 100002), "third");
}

TEST_F(VariableNames, RegisterAnyLooksUpWithoutStoring)
{
    RegisterGame();
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"shared", 100001},      // the global table wins
        {"health", 100001},      // then the instance map
        {"score", 1},            // then the builtins
        {"nowhere", -1},
    };
    // The position 7 passed here is ignored: the result is the id of the existing name, or -1.
    for (const Case& c : cases) EXPECT_EQ(Variable_RegisterName(c.name, kVariableScopeAny, 7), c.id) << c.name;
    EXPECT_EQ(Variable_FindInstanceName("nowhere"), -1);
    EXPECT_EQ(Variable_FindGlobalName("nowhere"), -1);
    // A scope of no known kind still returns 100000 plus the position, but stores nothing, as the
    // next lookup shows.
    EXPECT_EQ(Variable_RegisterName("other", -3, 7), 100007);
    EXPECT_EQ(Variable_FindInstanceName("other"), -1);
}

TEST_F(VariableNames, FindAndFindOrAddByObject)
{
    RegisterGame();
    // These lookups return bare positions, without the 100000. A null object is treated like an
    // instance.
    struct Case {
        VVObjectBase* object;
        bool objectModel;
        const char* name;
        int found;
    } cases[] = {
        {kGlobal, false, "lives_left", 0},
        {kGlobal, false, "shared", 1},
        {kGlobal, false, "health", -1},
        {kGlobal, true, "shared", 2},  // the object model shares the instance names
        {kGlobal, true, "lives_left", -1},
        {kInstance, false, "shared", 2},
        {nullptr, false, "health", 1},
    };
    for (const Case& c : cases) {
        g_ObjectModelFlag = c.objectModel;
        EXPECT_EQ(Variable_Find(c.object, c.name), c.found) << c.name << " model " << c.objectModel;
    }

    // A new name is added once, at the end of its table (capacities 3 and 4),
    // which grows by 8 when full (by its own length once that is more).
    struct AddCase {
        // The rows build on each other. The instance table holds 3 of 4 names: "new_instance"
        // fills it and "new_shared" makes it grow to 4 + 8 = 12. The global table holds 2 of 3:
        // "new_global" fills it and "another_global" makes it grow to 3 + 8 = 11.
        VVObjectBase* object;
        bool objectModel;
        const char* name;
        int position, globalCapacity, instanceCapacity;
    } adds[] = {
        {kInstance, false, "new_instance", 3, 3, 4},
        {kGlobal, true, "new_shared", 4, 3, 12},
        {kGlobal, false, "new_global", 2, 3, 12},
        {kGlobal, false, "another_global", 3, 11, 12},
    };
    for (const AddCase& c : adds) {
        g_ObjectModelFlag = c.objectModel;
        EXPECT_EQ(Variable_FindOrAdd(c.object, c.name), c.position) << c.name;
        // The copy lies at another address, so an equal text must be recognised by its characters
        // or it would be added twice.
        EXPECT_EQ(Variable_FindOrAdd(c.object, std::string(c.name).c_str()), c.position) << c.name;
        EXPECT_EQ(Variable_Find(c.object, c.name), c.position) << c.name;
        EXPECT_EQ(g_GlobalVariableNames.GetCapacity(), c.globalCapacity) << c.name;
        EXPECT_EQ(g_InstanceVariableNames.GetCapacity(), c.instanceCapacity) << c.name;
    }
    EXPECT_STREQ(Variable_GetName(nullptr, kVariableScopeInstance, 100004), "new_shared");
    EXPECT_STREQ(Variable_GetName(nullptr, kVariableScopeGlobal, 100003), "another_global");
}

TEST_F(VariableNames, MapTellsTextsApartAndKeepsTheEmptyText)
{
    // These two names share their 31-bit hash.
    ASSERT_EQ(MurmurHash3_String("v26295") & 0x7FFFFFFF, MurmurHash3_String("v101645") & 0x7FFFFFFF);
    // With equal hashes the map has to compare the texts too; otherwise the second name would
    // overwrite the first one's 1 with 2.
    Variable_RegisterName("v26295", kVariableScopeInstance, 1);
    Variable_RegisterName("v101645", kVariableScopeInstance, 2);
    Variable_RegisterName("", kVariableScopeInstance, 3);
    EXPECT_EQ(Variable_FindInstanceName("v26295"), 1);
    EXPECT_EQ(Variable_FindInstanceName("v101645"), 2);
    EXPECT_EQ(Variable_FindInstanceName(""), 3);
    // The built-ins registered by the fixture are not part of this map, so just the three names
    // above count.
    EXPECT_EQ(g_pVarNameMap->GetCount(), 3);

    // An equal text at another address replaces the value: one entry per name.
    std::string again = "v26295";
    Variable_RegisterName(again.c_str(), kVariableScopeInstance, 20);
    // Changing the caller's buffer must not disturb the stored name.
    again = "changed";
    EXPECT_EQ(Variable_FindInstanceName("v26295"), 20);
    EXPECT_EQ(g_pVarNameMap->GetCount(), 3);
}

TEST_F(VariableNames, InitReplacesTheTables)
{
    RegisterGame();
    Variable_FindOrAdd(kInstance, "added_at_run_time");
    // New tables drop both the registered names and those added at run time, and take the new
    // capacities.
    Variable_InitNameTables(1, 2);
    EXPECT_EQ(Variable_Find(kInstance, "added_at_run_time"), -1);
    EXPECT_EQ(Variable_Find(kGlobal, "lives_left"), -1);
    EXPECT_EQ(g_GlobalVariableNames.GetCapacity(), 1);
    EXPECT_EQ(g_InstanceVariableNames.GetCapacity(), 2);
    EXPECT_EQ(g_pVarNameMap->GetCapacity(), 128);
    Variable_FreeNames();  // the shutdown step keeps everything
    EXPECT_EQ(g_pVarNameMap->GetCapacity(), 128);
}

TEST_F(VariableNames, LocalNamesByCodeEntry)
{
    LocalNamesData data;
    const uint32_t step = data.Text("fsl_Object_obj_ship_Step_0");
    const uint32_t script = data.Text("fsl_Script_a");
    // The texts have to be in place before the block begins, because the records refer to them by
    // offset.
    const uint32_t i = data.Text("i"), dx = data.Text("dx"), total = data.Text("total");
    data.BeginBlock();
    // Three records follow. A name offset of 0 leaves that local without a text, and a record may
    // even have no code name and no locals.
    data.U32(3);
    data.Record(step, {i, dx});
    data.Record(script, {total, 0});
    data.Record(0, {});
    ASSERT_TRUE(data.Load());
    // The count is of records, not of local names, so the empty third record is included.
    ASSERT_EQ(g_LocalVariableNameCount, 3);

    struct Case {
        const char* code;
        bool objectModel;
        int id;
        const char* name;
    } cases[] = {
        {"fsl_Object_obj_ship_Step_0", false, 100001, "dx"},
        {"fsl_Object_obj_ship_Step_0", false, 100002, "<unknown variable>"},
        {"fsl_Script_a", false, 100000, "total"},
        {"fsl_Script_a", false, 100001, "<unknown variable>"},  // no text in the data
        {"fsl_Script_b", false, 100000, "<unknown variable>"},
        {"fsl_Script_b", true, 100000, "total"},  // shares the code of script a
        {"fsl_Object_obj_other", true, 100000, "<unknown variable>"},
        {nullptr, true, 100000, "<unknown variable>"},
    };
    // The hook answers "a" for "fsl_Script_b", and the names are then found under "fsl_Script_a".
    // This happens just with the object model on, hence the two rows for script b.
    g_pSharedScriptName = SharedScript;
    for (const Case& c : cases) {
        g_ObjectModelFlag = c.objectModel;
        // Scope -12 must behave like the local scope.
        for (int scope : {kVariableScopeLocal, -12})
            EXPECT_STREQ(Variable_GetName(c.code, scope, c.id), c.name)
                << (c.code ? c.code : "null") << " " << c.id << " scope " << scope;
    }
}

TEST_F(VariableNames, FindByScope)
{
    RegisterGame();
    LocalNamesData data;
    const uint32_t code = data.Text("fsl_Script_a");
    // The local "shared" has position 1, as the global one does, so both searches expect 100001,
    // though from different tables.
    const uint32_t k = data.Text("k"), shared = data.Text("shared");
    data.BeginBlock();
    data.U32(1);
    data.Record(code, {k, shared});
    ASSERT_TRUE(data.Load());
    // A search for locals needs the name of the running code to pick the record; the hook provides
    // it.
    g_pRunningCodeName = RunningCode;

    // Built-ins are found even in a global search and keep their index. A search in any scope
    // tries the instance map before the locals: "shared" gives the instance id 100002, while "k",
    // known just as a local, gives 100000.
    struct Case {
        const char* name;
        int scope;
        const char* running;
        int id;
    } cases[] = {
        {"score", kVariableFindGlobal, nullptr, 1},
        {"health", kVariableFindInstance, nullptr, 100001},
        {"health", kVariableFindGlobal, nullptr, -1},
        {"lives_left", kVariableFindGlobal, nullptr, 100000},
        {"shared", kVariableFindAny, "fsl_Script_a", 100002},  // the instance map first
        {"shared", kVariableFindGlobal, "fsl_Script_a", 100001},
        {"shared", kVariableFindLocal, "fsl_Script_a", 100001},
        {"k", kVariableFindLocal, "fsl_Script_a", 100000},
        {"k", kVariableFindAny, "fsl_Script_a", 100000},
        {"k", kVariableFindLocal, nullptr, -1},
        {"k", kVariableFindLocal, "fsl_Script_other", -1},
        {"k", kVariableFindInstance, "fsl_Script_a", -1},
    };
    for (const Case& c : cases) {
        // Set anew for each row, since the lookup asks the hook for the running code.
        s_RunningCode = c.running;
        EXPECT_EQ(Variable_FindByScope(c.name, c.scope), c.id) << c.name << " scope " << c.scope;
    }
}

TEST_F(VariableNames, LocalNamesBlockIsCheckedAgainstTheData)
{
    // Each case spoils one field of a well-formed block of one record.
    struct Case {
        const char* fault;
        // A local count of 0x20000000 at 8 bytes per name comes to 2^32 bytes, which is 0 in
        // 32-bit arithmetic. A size check that wrapped around would let it through.
        uint32_t recordCount, localCount, codeName, localName;
        size_t cutFromEnd;
    };
    // Built just to learn the offsets, 4 and 9. The data of each case adds the same two texts in
    // the same order, so the offsets hold there too.
    LocalNamesData probe;
    const uint32_t code = probe.Text("code");
    const uint32_t local = probe.Text("local");
    const Case cases[] = {
        {"well formed", 1, 1, code, local, 0},
        {"record count past the block", 2, 1, code, local, 0},
        {"record count huge", 0xFFFFFFFF, 1, code, local, 0},
        {"local count past the block", 1, 2, code, local, 0},
        {"local count huge", 1, 0x20000000, code, local, 0},
        {"code name past the data", 1, 1, 0x7FFFFFF0, local, 0},
        {"local name past the data", 1, 1, code, 0xFFFFFFFF, 0},
        {"block cut short", 1, 1, code, local, 2},
    };
    for (const Case& c : cases) {
        LocalNamesData data;
        data.Text("code");
        data.Text("local");
        data.BeginBlock();
        // The fields are written one by one because Record would derive the local count from the
        // names and could not produce a wrong one. The block is five words, 20 bytes; the last
        // case leaves 18 of them.
        data.U32(c.recordCount);
        data.U32(c.localCount);
        data.U32(c.codeName);
        data.U32(0);
        data.U32(c.localName);
        // Created per case, so the text holds the messages of this load alone.
        ScopedConsoleCapture log(g_pDebugConsole);
        const bool good = std::strcmp(c.fault, "well formed") == 0;
        EXPECT_EQ(data.Load(c.cutFromEnd), good) << c.fault;
        EXPECT_EQ(log.Text().empty(), good) << c.fault << ": " << log.Text();
        // The first case leaves a count of 1, so the next one also shows that a failed load resets
        // it to 0.
        EXPECT_EQ(g_LocalVariableNameCount, good ? 1 : 0) << c.fault;
    }

    // A name that runs to the end of the data without its terminating zero.
    LocalNamesData unterminated;
    // No texts are added here, so the block starts at offset 4, right after the leading zeros.
    unterminated.BeginBlock();
    unterminated.U32(1);
    unterminated.Record(0, {});
    // This byte lands at offset 16, the last of 17. The offset is inside the data, so a check of
    // the start alone would accept it; the load must fail because no zero follows.
    unterminated.m_Bytes.push_back('z');
    // The code name points at the last byte, which has no zero after it.
    const uint32_t last = uint32_t(unterminated.m_Bytes.size() - 1);
    // The code name comes after the record count and the local count, 4 + 4 = 8 bytes into the
    // block. It is patched in now because the offset of the last byte was not known when the
    // record was written.
    std::memcpy(&unterminated.m_Bytes[unterminated.m_BlockStart + 8], &last, 4);
    ScopedConsoleCapture log(g_pDebugConsole);
    EXPECT_FALSE(unterminated.Load());
    EXPECT_NE(log.Text().find("code name outside the game data"), std::string::npos) << log.Text();
}
