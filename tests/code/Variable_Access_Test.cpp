/*
 * Checks how variables are read, written, deleted and saved, from single objects up to targets
 * that name whole groups of instances. Stub getters and setters, function lookups and accessor
 * hooks log their calls in file-level records, and the tests check those along with the slots of
 * the objects. A base fixture registers the builtins and names and makes the global object; one
 * derived fixture adds an enclosing scope behind it, another a room of instances in different
 * states. Both run the base setup first, since they build on its tables and global object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "code/Variable_Target.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/VVObjectBase.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"
#include "world/Game_SaveGlobals.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

constexpr uint32_t kAllAttributes = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
constexpr int32_t kNoIndex = ARRAY_INDEX_NONE;

RValue Unset()
{
    return {{0.0}, 0, VALUE_UNSET};
}

RValue Real(double d, uint32_t flags = 0)
{
    RValue v;
    RValue_SetReal(&v, d);
    v.flags = flags;
    return v;
}

// What the builtin routines saw.
struct BuiltinCalls {
    VVObjectBase* object = nullptr;
    int32_t arrayIndex = 0;
    int gets = 0;
    int sets = 0;
    double stored = 0.0;
};
// Shared by the stub routines below. SetUp clears it, but within a test the counts add up unless
// the test resets them, so several checks compare running totals.
BuiltinCalls s_Calls;

// Gives 42 for whatever object it is handed, so a test learns the object and index from the record
// and not from the value.
bool GetSpeed(VVObjectBase* object, int32_t arrayIndex, RValue* result)
{
    ++s_Calls.gets;
    s_Calls.object = object;
    s_Calls.arrayIndex = arrayIndex;
    RValue_SetReal(result, 42.0);
    return true;
}
bool SetSpeed(VVObjectBase* object, int32_t arrayIndex, RValue* value)
{
    ++s_Calls.sets;
    s_Calls.object = object;
    s_Calls.stored = value->val;
    return true;
}
// Counts the call and refuses it without touching the result, which sets a getter that said no
// apart from one that was never called.
bool GetRefusing(VVObjectBase* object, int32_t, RValue*)
{
    ++s_Calls.gets;
    s_Calls.object = object;
    return false;
}
bool SetRefusing(VVObjectBase*, int32_t, RValue*)
{
    ++s_Calls.sets;
    return false;
}

// Ids 0 speed (writable), 1 id (read-only), 2 fps (getter and setter refuse).
void RegisterBuiltins()
{
    // Ids follow the order of these calls, so the order must match kSpeed, kReadOnly and
    // kRefusing.
    Variable_BuiltInAdd("speed", GetSpeed, SetSpeed);
    Variable_BuiltInAdd("id", GetSpeed, nullptr);
    Variable_BuiltInAdd("fps", GetRefusing, SetRefusing);
}
constexpr int32_t kSpeed = 0, kReadOnly = 1, kRefusing = 2;

constexpr int kGlobalCount = 3;
constexpr int kInstanceCount = 4;
// Turns a slot number into a variable id. SlotId(-1) is used too: it gives the last id below the
// slot range.
constexpr int32_t SlotId(int n)
{
    return kVariableSlotBase + n;
}

// The builtin table, the name tables (3 globals, the third named like a
// builtin function; 4 instance variables) and a global object of 4 slots.
class VariableAccess : public testing::Test {
protected:
    // The global object gets 4 slots for 3 named globals, so slot 3 exists without a name.
    // Resetting the flags keeps a table loaded by one test from reaching the next.
    void SetUp() override
    {
        s_Calls = {};
        Variable_InitWith({RegisterBuiltins}, {});
        Variable_InitNameTables(kGlobalCount, kInstanceCount);
        const char* globals[kGlobalCount] = {"hiscore", "level", "draw_sprite"};
        for (int i = 0; i < kGlobalCount; ++i) Variable_RegisterName(globals[i], kVariableScopeGlobal, i);
        const char* instances[kInstanceCount] = {"hp", "ammo", "target", "timer"};
        for (int i = 0; i < kInstanceCount; ++i) Variable_RegisterName(instances[i], kVariableScopeInstance, i);
        g_pGlobalObject = new VVObjectBase(kInstanceCount, VALUE_UNSET);
        Variable_ResetGlobalFlags();
    }
    // The hooks go back to none, so a test that installed its own does not leave them to the next.
    void TearDown() override
    {
        Variable_SetHooks({});
        delete g_pGlobalObject;
        g_pGlobalObject = nullptr;
        Variable_BuiltInFree();
        Variable_FreeNameStorage();
    }

    static RValue* GlobalSlot(int n) { return VVObjectBase_GetSlotByIndex(g_pGlobalObject, n); }
};

} // namespace

TEST_F(VariableAccess, BuiltinIdCallsItsGetterForAnyObject)
{
    VVObjectBase plain(2);
    VVObjectBase noSlots(0);
    VVObjectBase* objects[] = {&plain, &noSlots, g_pGlobalObject};
    for (VVObjectBase* object : objects) {
        s_Calls = {};
        RValue result = Unset();
        EXPECT_TRUE(Variable_GetValue(object, kSpeed, Array_PackIndex(1, 2), &result));
        EXPECT_EQ(s_Calls.object, object);
        EXPECT_EQ(s_Calls.arrayIndex, Array_PackIndex(1, 2));
        EXPECT_EQ(result.val, 42.0);
    }
    // The getter's answer comes back as it is.
    RValue result = Unset();
    EXPECT_FALSE(Variable_GetValue(&plain, kRefusing, kNoIndex, &result));
    EXPECT_EQ(s_Calls.object, &plain);
}

TEST_F(VariableAccess, SlotIdReadsThatSlot)
{
    VVObjectBase object(kInstanceCount);
    RValue stored = Real(7.5);
    RValue_Assign(VVObjectBase_GetSlotByIndex(&object, 2), &stored);

    RValue result = Unset();
    EXPECT_TRUE(Variable_GetValue(&object, SlotId(2), kNoIndex, &result));
    EXPECT_EQ(result.val, 7.5);
    // Never written: read as unset, and the read still counts.
    EXPECT_TRUE(Variable_GetValue(&object, SlotId(3), kNoIndex, &result));
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNSET);

    // An object without slots reads nothing and leaves the result alone.
    VVObjectBase noSlots(0);
    RValue untouched = Real(1.0);
    EXPECT_FALSE(Variable_GetValue(&noSlots, SlotId(0), kNoIndex, &untouched));
    EXPECT_EQ(untouched.val, 1.0);
    EXPECT_EQ(s_Calls.gets, 0);
}

TEST_F(VariableAccess, WritesByIdReachSettersAndSlots)
{
    VVObjectBase object(kInstanceCount);
    RValue value = Real(3.0, VALUE_FLAG_CONFIGURABLE);

    EXPECT_TRUE(Variable_SetValue(&object, kSpeed, kNoIndex, &value));
    EXPECT_EQ(s_Calls.sets, 1);
    EXPECT_EQ(s_Calls.stored, 3.0);
    // No setter: refused without a call; a setter's refusal is passed back.
    EXPECT_FALSE(Variable_SetValue(&object, kReadOnly, kNoIndex, &value));
    // Still 1 from the speed write above: a builtin without a setter is refused before anything is
    // called.
    EXPECT_EQ(s_Calls.sets, 1);
    EXPECT_FALSE(Variable_SetValue(&object, kRefusing, kNoIndex, &value));
    EXPECT_EQ(s_Calls.sets, 2);

    // A slot takes the value with the value's own flags.
    EXPECT_TRUE(Variable_SetValue(&object, SlotId(1), kNoIndex, &value));
    RValue* cell = VVObjectBase_GetSlotByIndex(&object, 1);
    EXPECT_EQ(cell->val, 3.0);
    EXPECT_EQ(cell->flags, uint32_t(VALUE_FLAG_CONFIGURABLE));

    // Any slot of an object without slots: taken, nothing kept.
    VVObjectBase noSlots(0);
    EXPECT_TRUE(Variable_SetValue(&noSlots, SlotId(0), kNoIndex, &value));
    EXPECT_TRUE(Variable_SetValue(&noSlots, SlotId(5000), kNoIndex, &value));
    EXPECT_EQ(noSlots.m_pVarMap, nullptr);
}

TEST_F(VariableAccess, IdsOutsideBothRangesAreRefused)
{
    ErrorCapture errors;
    VVObjectBase object(kInstanceCount);
    RValue value = Real(1.0);
    // 3: a builtin position nothing was registered at.
    for (int32_t id : {-1, INT_MIN, 10000, kVariableSlotBase - 1, 3}) {
        std::string expected = "Invalid variable id " + std::to_string(id);
        RValue result = Real(9.0);
        EXPECT_FALSE(Variable_GetValue(&object, id, kNoIndex, &result)) << id;
        // The read's report is taken before the write runs, so each of the two must produce its
        // own.
        EXPECT_NE(errors.Take().find(expected), std::string::npos) << id;
        EXPECT_EQ(result.val, 9.0) << id;
        EXPECT_FALSE(Variable_SetValue(&object, id, kNoIndex, &value)) << id;
        EXPECT_NE(errors.Take().find(expected), std::string::npos) << id;
    }
    EXPECT_EQ(object.m_pVarMap, nullptr);
    EXPECT_EQ(s_Calls.gets + s_Calls.sets, 0);
}

TEST_F(VariableAccess, SlotsPastASlotArrayAreNeitherReadNorWritten)
{
    // This object carries a slot array of length 2, so slot 1 is the last that fits. Slot 2 and
    // beyond are refused for writing, unlike on an object without slots, where the write is
    // accepted and dropped.
    VVObjectBase* store = VVObjectBase_Alloc(2, VALUE_UNSET, true);
    RValue value = Real(5.0);
    RValue result = Real(-1.0);
    EXPECT_TRUE(Variable_SetValue(store, SlotId(1), kNoIndex, &value));
    EXPECT_EQ(store->m_pSlots[1].val, 5.0);
    EXPECT_FALSE(Variable_SetValue(store, SlotId(2), kNoIndex, &value));
    EXPECT_FALSE(Variable_SetValue(store, SlotId(40000), kNoIndex, &value));
    EXPECT_FALSE(Variable_GetValue(store, SlotId(2), kNoIndex, &result));
    EXPECT_EQ(result.val, -1.0);
    VVObjectBase_Free(store);
    VVObjectBase_FreePool();
}

TEST_F(VariableAccess, GlobalWritesKeepTheSlotsFlags)
{
    // The value carries no flags, so the three found on the slot come from the write itself.
    RValue first = Real(1.0, 0);
    Variable_SetGlobal(SlotId(0), kNoIndex, &first);
    EXPECT_EQ(GlobalSlot(0)->val, 1.0);
    EXPECT_EQ(GlobalSlot(0)->flags, kAllAttributes) << "a slot that was unset gets all three";

    // The slot is narrowed to one flag by hand while the next value carries all three; after the
    // write the number is new and the single flag remains.
    GlobalSlot(0)->flags = VALUE_FLAG_ENUMERABLE;
    RValue second = Real(2.0, kAllAttributes);
    Variable_SetGlobal(SlotId(0), kNoIndex, &second);
    EXPECT_EQ(GlobalSlot(0)->val, 2.0);
    EXPECT_EQ(GlobalSlot(0)->flags, uint32_t(VALUE_FLAG_ENUMERABLE));

    // An element write makes the slot an array and keeps the flags too.
    Variable_SetGlobal(SlotId(1), Array_PackIndex(0, 2), &second);
    EXPECT_EQ(RValue_Kind(GlobalSlot(1)), VALUE_ARRAY);
    EXPECT_EQ(GlobalSlot(1)->flags, kAllAttributes);
    RValue element = Unset();
    EXPECT_TRUE(Variable_GetGlobal(SlotId(1), Array_PackIndex(0, 2), &element));
    EXPECT_EQ(element.val, 2.0);

    // The by-id write on the global object stores the value's flags instead.
    RValue plain = Real(3.0, VALUE_FLAG_WRITABLE);
    EXPECT_TRUE(Variable_SetValue(g_pGlobalObject, SlotId(0), kNoIndex, &plain));
    EXPECT_EQ(GlobalSlot(0)->flags, uint32_t(VALUE_FLAG_WRITABLE));
}

namespace {
std::vector<std::string> s_FunctionLookups;
// Logs the name before deciding, so names it refuses are recorded too and the list shows each time
// the hook was asked.
bool MakeFunctionForDrawSprite(const char* name, RValue* result)
{
    s_FunctionLookups.push_back(name);
    if (std::string(name) != "draw_sprite") return false;
    RValue_SetReal(result, 1234.0);  // stands for the function object
    return true;
}
} // namespace

TEST_F(VariableAccess, UnsetGlobalNamedLikeAFunctionReadsThroughTheHook)
{
    RValue result = Real(-1.0);
    // Without the builtin function registry no name is a function's.
    EXPECT_TRUE(Variable_GetGlobal(SlotId(2), kNoIndex, &result));
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNSET);

    s_FunctionLookups.clear();
    Variable_SetHooks({MakeFunctionForDrawSprite, nullptr, nullptr});
    EXPECT_TRUE(Variable_GetGlobal(SlotId(2), kNoIndex, &result));
    EXPECT_EQ(result.val, 1234.0);
    EXPECT_TRUE(Variable_GetGlobal(SlotId(1), kNoIndex, &result));
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNSET);
    // A set global is read as it is, without asking.
    RValue value = Real(8.0);
    Variable_SetGlobal(SlotId(2), kNoIndex, &value);
    EXPECT_TRUE(Variable_GetGlobal(SlotId(2), kNoIndex, &result));
    EXPECT_EQ(result.val, 8.0);
    // Two entries for three reads: slot 2 while unset, then slot 1, and none for the read after
    // slot 2 was set.
    EXPECT_EQ(s_FunctionLookups, (std::vector<std::string>{"draw_sprite", "level"}));

    // A global object without slots reads nothing.
    VVObjectBase* global = g_pGlobalObject;
    VVObjectBase empty(0);
    // A local object takes the place of the global one for a single read. The pointer must be put
    // back before the test ends, because TearDown deletes whatever it points to.
    g_pGlobalObject = &empty;
    RValue untouched = Real(6.0);
    EXPECT_FALSE(Variable_GetGlobal(SlotId(0), kNoIndex, &untouched));
    EXPECT_EQ(untouched.val, 6.0);
    g_pGlobalObject = global;
}

namespace {
struct AccessorCalls {
    VVObjectBase* holder = nullptr;
    double set = 0.0;
    int gets = 0;
};
AccessorCalls s_Accessor;
void AccessorGet(VVObjectBase* holder, RValue* result, RValue*)
{
    ++s_Accessor.gets;
    s_Accessor.holder = holder;
    RValue_SetReal(result, 99.0);
}
void AccessorSet(VVObjectBase* holder, RValue* value, RValue*)
{
    s_Accessor.holder = holder;
    s_Accessor.set = value->val;
}
} // namespace

// The chain global object -> outer (the object holding the builtins as
// properties when the object model is on).
class ScopeChain : public VariableAccess {
protected:
    void SetUp() override
    {
        VariableAccess::SetUp();
        g_pGlobalObject->m_pEnclosingScope = &m_outer;
        s_Accessor = {};
    }
    RValue* OuterSlot(int n) { return VVObjectBase_GetSlotByIndex(&m_outer, n); }
    // A member, so it is still there when TearDown deletes the global object that points to it.
    VVObjectBase m_outer{kInstanceCount};
};

TEST_F(ScopeChain, ReadsTheFirstSetValueAlongTheChain)
{
    RValue outerValue = Real(2.0, kAllAttributes);
    RValue globalValue = Real(1.0, kAllAttributes);
    RValue_Assign(OuterSlot(0), &outerValue);
    RValue_Assign(OuterSlot(1), &outerValue);
    RValue_Assign(GlobalSlot(1), &globalValue);

    struct Case { int slot; bool found; double value; } cases[] = {
        {0, true, 2.0},   // only the outer scope holds it
        {1, true, 1.0},   // the global object comes first
        {2, false, 0.0},  // nobody holds it
    };
    for (const Case& c : cases) {
        // The start value of -1.0 shows that a lookup that finds nothing along the chain does
        // overwrite the result, with unset.
        RValue result = Real(-1.0);
        EXPECT_EQ(Variable_GetInScope(SlotId(c.slot), kNoIndex, &result), c.found) << c.slot;
        if (c.found) EXPECT_EQ(result.val, c.value) << c.slot;
        else EXPECT_EQ(RValue_Kind(&result), VALUE_UNSET) << c.slot;
    }
}

TEST_F(ScopeChain, WritesGoToTheHolderOrElseTheGlobalObject)
{
    RValue held = Real(2.0, VALUE_FLAG_ENUMERABLE);
    RValue_Assign(OuterSlot(0), &held);
    RValue value = Real(5.0);

    // The outer object already holds slot 0, so the value lands there under the flags the slot
    // had, and the global slot stays unset.
    Variable_SetInScope(SlotId(0), kNoIndex, &value);
    EXPECT_EQ(OuterSlot(0)->val, 5.0);
    EXPECT_EQ(OuterSlot(0)->flags, uint32_t(VALUE_FLAG_ENUMERABLE));
    EXPECT_EQ(RValue_Kind(GlobalSlot(0)), VALUE_UNSET);

    // Slot 3 is unset in both objects, so the global object takes the value and, as this is a
    // first write, gives the slot all three flags although the value has none.
    Variable_SetInScope(SlotId(3), kNoIndex, &value);
    EXPECT_EQ(GlobalSlot(3)->val, 5.0);
    EXPECT_EQ(GlobalSlot(3)->flags, kAllAttributes);
    EXPECT_EQ(RValue_Kind(OuterSlot(3)), VALUE_UNSET);
}

TEST_F(ScopeChain, DeleteUnsetsOnlyConfigurableValues)
{
    RValue locked = Real(1.0, VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE);
    RValue loose = Real(2.0, VALUE_FLAG_CONFIGURABLE);
    RValue_Assign(OuterSlot(0), &locked);
    RValue_Assign(OuterSlot(1), &loose);

    // Deleting counts as done when there is nothing to delete; false is kept for a value that has
    // to stay, such as the one without the configurable flag.
    EXPECT_TRUE(Variable_DeleteInScope(SlotId(2), kNoIndex)) << "held by nobody";
    EXPECT_FALSE(Variable_DeleteInScope(SlotId(0), kNoIndex));
    EXPECT_EQ(OuterSlot(0)->val, 1.0);
    EXPECT_TRUE(Variable_DeleteInScope(SlotId(1), kNoIndex));
    EXPECT_EQ(RValue_Kind(OuterSlot(1)), VALUE_UNSET);
}

TEST_F(ScopeChain, AccessorsReadAndWriteThroughTheirHooks)
{
    // An accessor is an object of this kind lying in the slot. It is put there by hand, and both
    // the read and the write must notice it and call the hooks instead of treating it as a plain
    // value.
    VVObjectBase pair(0);
    pair.m_objectKind = OBJECT_KIND_ACCESSOR;
    OuterSlot(0)->kind = VALUE_OBJECT;
    OuterSlot(0)->pObj = &pair;
    Variable_SetHooks({nullptr, AccessorGet, AccessorSet});

    RValue result = Unset();
    EXPECT_TRUE(Variable_GetInScope(SlotId(0), kNoIndex, &result));
    EXPECT_EQ(result.val, 99.0);
    // The holder is the object whose slot the pair was found in, not the pair itself nor the
    // global object where the search began.
    EXPECT_EQ(s_Accessor.holder, &m_outer);

    RValue value = Real(4.0);
    // Cleared so that the holder seen below comes from the write and not from the read before it.
    s_Accessor.holder = nullptr;
    Variable_SetInScope(SlotId(0), kNoIndex, &value);
    EXPECT_EQ(s_Accessor.set, 4.0);
    EXPECT_EQ(s_Accessor.holder, &m_outer);
    EXPECT_EQ(OuterSlot(0)->pObj, &pair) << "the pair stays in its slot";
}

namespace {
// The block of a saved game with `globals` real values 10, 11 ... and the
// flags given, under their count or the count claimed.
void WriteGlobalsBlock(IBuffer* buffer, int globals, const std::vector<int32_t>& flags, int32_t claimed = -1)
{
    // The layout is the value count, the values, the flag count and the flags. A claimed count of
    // 0 or more replaces the true one, which lets a test write a block that promises more flags
    // than it has.
    IBuffer_WriteS32(buffer, globals);
    for (int i = 0; i < globals; ++i) {
        RValue v = Real(10.0 + i);
        RValue_Serialise(&v, buffer);
    }
    IBuffer_WriteS32(buffer, claimed >= 0 ? claimed : int32_t(flags.size()));
    for (int32_t flag : flags) IBuffer_WriteS32(buffer, flag);
}
} // namespace

TEST_F(VariableAccess, SavedGlobalsComeBackWithTheirFlagTable)
{
    RValue text;
    RValue_MakeString(&text, "courier");
    Variable_SetGlobal(SlotId(0), kNoIndex, &text);
    RValue_Release(&text);
    RValue number = Real(3.0);
    Variable_SetGlobal(SlotId(1), Array_PackIndex(1, 1), &number);

    Buffer_Standard saved(0, eBuffer_Grow, 1);
    Variable_SaveGlobals(&saved);
    // All three are overwritten, so what is read after the load comes from the block. Slot 2 was
    // unset when saved and has to go back to unset.
    for (int i = 0; i < kGlobalCount; ++i) Variable_SetGlobal(SlotId(i), kNoIndex, &number);

    saved.Seek(eBuffer_SeekStart, 0);

    EXPECT_TRUE(Variable_LoadGlobals(&saved));
    EXPECT_STREQ(RValue_GetStringPtr(GlobalSlot(0)), "courier");
    RValue element = Unset();
    EXPECT_TRUE(Variable_GetGlobal(SlotId(1), Array_PackIndex(1, 1), &element));
    EXPECT_EQ(element.val, 3.0);
    EXPECT_EQ(RValue_Kind(GlobalSlot(2)), VALUE_UNSET);
    RValue_Release(&element);
    EXPECT_EQ(saved.BytesLeft(), 0);

    // The reset table: 10000 flags of 0.
    saved.Seek(eBuffer_SeekStart, 0);
    EXPECT_EQ(IBuffer_ReadS32(&saved), kGlobalCount);
    for (int i = 0; i < kGlobalCount; ++i) {
        RValue skipped = Unset();
        ASSERT_TRUE(RValue_Deserialise(&skipped, &saved));
        RValue_Release(&skipped);
    }
    EXPECT_EQ(IBuffer_ReadS32(&saved), 10000);
}

TEST_F(VariableAccess, SaveMadeAfterARunTimeGlobalLoadsIntoTheNextRun)
{
    // The new global gets index 3, past the three named ones. The next run knows only those three,
    // and the load must still accept the save.
    ASSERT_EQ(Variable_FindOrAdd(g_pGlobalObject, "combo"), kGlobalCount);
    RValue hiscore = Real(900.0);
    Variable_SetGlobal(SlotId(0), kNoIndex, &hiscore);
    Buffer_Standard saved(0, eBuffer_Grow, 1);
    Variable_SaveGlobals(&saved);

    // The next run of the same game has made no global of its own yet.
    TearDown();
    SetUp();
    ErrorCapture errors;
    saved.Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(Variable_LoadGlobals(&saved));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(GlobalSlot(0)->val, 900.0);
}

TEST_F(VariableAccess, LoadedFlagTableTakesTheSavedLength)
{
    struct Case {
        std::vector<int32_t> flags;
        std::vector<uint8_t> expected;  // flags of ids 100000 up, one past the table included
    } cases[] = {
        {{0, 2, -1, 1}, {0, 1, 0, 1, 0}},
        {{1}, {1, 0}},
        {{}, {0}},
    };
    // A flag above zero loads as 1, and zero or below as 0: 0, 2, -1, 1 becomes 0, 1, 0, 1. The
    // extra entry in each row is the id just past the table, which reads 0. The rows shrink from
    // four flags to none, so each load has to replace the longer table before it.
    for (const Case& c : cases) {
        Buffer_Standard block(0, eBuffer_Grow, 1);
        WriteGlobalsBlock(&block, kGlobalCount, c.flags);
        block.Seek(eBuffer_SeekStart, 0);
        ASSERT_TRUE(Variable_LoadGlobals(&block)) << c.flags.size();
        EXPECT_EQ(GlobalSlot(2)->val, 12.0);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(Variable_GetGlobalFlag(SlotId(int(i))), c.expected[i]) << c.flags.size() << " flag " << i;

        // Saved again, the table keeps that length.
        Buffer_Standard again(0, eBuffer_Grow, 1);
        Variable_SaveGlobals(&again);
        // The flag count sits ahead of the flags at the end of the block, 4 bytes each. With four
        // flags that is 4 * 4 + 4 = 20 bytes before the end.
        again.Seek(eBuffer_SeekStart, again.m_usedSize - 4 * int32_t(c.flags.size()) - 4);
        EXPECT_EQ(IBuffer_ReadS32(&again), int32_t(c.flags.size()));
    }
    EXPECT_EQ(Variable_GetGlobalFlag(SlotId(-1)), 0);
}

TEST_F(VariableAccess, LoadRefusesAnotherGlobalCountAndShortBlocks)
{
    ErrorCapture errors;
    RValue kept = Real(77.0);
    Variable_SetGlobal(SlotId(0), kNoIndex, &kept);

    Buffer_Standard fewer(0, eBuffer_Grow, 1);
    WriteGlobalsBlock(&fewer, kGlobalCount - 1, {1});
    fewer.Seek(eBuffer_SeekStart, 0);
    // The block holds two globals against three here. It carries 10 and a flag of 1 for slot 0, so
    // the 77 and the flag of 0 checked below show that nothing was taken from it.
    EXPECT_FALSE(Variable_LoadGlobals(&fewer));
    EXPECT_NE(errors.Take().find("\nSave game format has changed\n"), std::string::npos);
    EXPECT_EQ(GlobalSlot(0)->val, 77.0);
    EXPECT_EQ(Variable_GetGlobalFlag(SlotId(0)), 0);

    // A flag count the block cannot hold is refused before it is allocated.
    ScopedConsoleCapture debug(g_pDebugConsole);
    Buffer_Standard cut(0, eBuffer_Grow, 1);
    // The block has two flags but claims 2^30. At 4 bytes each that is 2^32 bytes, which comes to
    // 0 in 32 bits, so a size check done in that width would miss it.
    WriteGlobalsBlock(&cut, kGlobalCount, {1, 1}, 1 << 30);
    cut.Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(Variable_LoadGlobals(&cut));
    EXPECT_NE(debug.Text().find("flag count 1073741824 does not fit"), std::string::npos) << debug.Text();
    // This refusal goes to the debug console and raises no error report, unlike the wrong global
    // count.
    EXPECT_TRUE(errors.Empty());
}

// Targets: a small world. Objects obj_base <- obj_ship <- obj_player, and
// obj_pickup <- obj_bonus; the running room holds, in order, a ship, a
// player, a deactivated player and a destroyed base.
class VariableTargets : public VariableAccess {
protected:
    void SetUp() override
    {
        VariableAccess::SetUp();
        // The indices follow the list: 0 obj_base, 1 obj_ship, 2 obj_player, 3 obj_pickup, 4
        // obj_bonus; the number beside a name is its parent's index and -100 means none. The sole
        // instance made directly from obj_base is destroyed, so target 0 can reach only instances
        // of its descendants.
        World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_player", 1}, {"obj_pickup", -100},
                     {"obj_bonus", 3}});
        m_ship = AddToRoom(100001, 1);
        m_player = AddToRoom(100002, 2);
        m_sleeper = AddToRoom(100003, 2);
        m_sleeper->deactivated = 1;
        m_wreck = AddToRoom(100004, 0);
        m_wreck->marked = 1;
    }
    void TearDown() override
    {
        // Pending instances are not in the room, so the fixture has to free them itself. Each
        // leaves the id map before its delete, or the map would keep a pointer to freed memory.
        for (CInstance* instance : m_loose) {
            InstanceMap_Remove(instance);
            delete instance;
        }
        Room_Destroy(Run_Room);
        Object_Free();
        VariableAccess::TearDown();
    }

    static CInstance* AddToRoom(int32_t id, int32_t objectIndex)
    {
        return World_AddToRoom(id, objectIndex);
    }
    // An instance outside the room and the object lists, whose pending change
    // will bring it to the object: it is reached only through the pending list.
    CInstance* AddPending(InstanceList* list, int32_t id, int32_t objectIndex)
    {
        auto* instance = new CInstance(id, 99999);
        Instance_SetObject(instance, objectIndex, false);
        InstanceMap_Insert(instance);
        list->Add(instance);
        m_loose.push_back(instance);
        return instance;
    }
    // Gives -1 for a slot that holds no real, matching the -1 entries in the table of writes.
    static double SlotOf(CInstance* instance, int n)
    {
        RValue* cell = VVObjectBase_GetSlotByIndex(instance, n);
        return RValue_Kind(cell) == VALUE_REAL ? cell->val : -1.0;
    }

    CInstance* m_ship = nullptr;
    CInstance* m_player = nullptr;
    CInstance* m_sleeper = nullptr;
    CInstance* m_wreck = nullptr;
    std::vector<CInstance*> m_loose;
};

TEST_F(VariableTargets, ReadsTakeTheFirstInstanceTheTargetReaches)
{
    RValue hp[] = {Real(1.0), Real(2.0), Real(3.0), Real(4.0)};
    CInstance* instances[] = {m_ship, m_player, m_sleeper, m_wreck};
    // Each instance gets its own number, so the value read tells which one answered.
    for (int i = 0; i < 4; ++i) Variable_SetValue(instances[i], SlotId(0), kNoIndex, &hp[i]);

    struct Case { int32_t target; double value; } cases[] = {
        {kInstanceTargetAll, 1.0},
        {0, 1.0},       // obj_base through its descendants: the ship
        {1, 1.0},
        {2, 2.0},       // the deactivated player is passed over
        {100002, 2.0},
        {100003, 3.0},  // by id a deactivated instance counts
    };
    for (const Case& c : cases) {
        // Raised beforehand, so the 0 below shows that a successful read lowers it.
        g_VariableNoInstance = 1;
        RValue result = Unset();
        EXPECT_TRUE(Variable_GetFromTarget(c.target, SlotId(0), kNoIndex, &result)) << c.target;
        EXPECT_EQ(result.val, c.value) << c.target;
        EXPECT_EQ(g_VariableNoInstance, 0) << c.target;
        result = Unset();
        // The same target through the raw form, which takes the slot number 0 where the other
        // takes the id 100000.
        EXPECT_TRUE(Variable_GetSlotFromTarget(c.target, 0, kNoIndex, &result)) << c.target;
        EXPECT_EQ(result.val, c.value) << c.target;
    }
}

TEST_F(VariableTargets, TargetsWithoutInstancesFailToReadAndEndTheGameOnWrite)
{
    ErrorCapture errors;
    // With these two changes no instance in the room is live, so all, obj_ship and obj_pickup find
    // nothing. The wreck 100004 shows that a destroyed instance is not reached even by its id,
    // while a deactivated one is.
    m_ship->deactivated = 1;
    m_player->marked = 1;
    struct Case { int32_t target; const char* message; } cases[] = {
        {kInstanceTargetAll, "Unable to find any instance for object index '-3'"},
        {1, "Unable to find any instance for object index '1' name 'obj_ship'"},
        {3, "Unable to find any instance for object index '3' name 'obj_pickup'"},
        {7, "Unable to find any instance for object index '7' name '(null)'"},
        {100004, "Unable to find any instance for object index '100004'"},
        {100099, "Unable to find any instance for object index '100099'"},
    };
    RValue value = Real(5.0);
    for (const Case& c : cases) {
        g_VariableNoInstance = 0;
        RValue result = Real(-1.0);
        EXPECT_FALSE(Variable_GetFromTarget(c.target, SlotId(0), kNoIndex, &result)) << c.target;
        EXPECT_EQ(result.val, -1.0) << c.target;
        EXPECT_EQ(g_VariableNoInstance, 1) << c.target;
        EXPECT_FALSE(Variable_GetSlotFromTarget(c.target, 0, kNoIndex, &result)) << c.target;

        EXPECT_FALSE(Variable_SetOnTarget(c.target, SlotId(0), kNoIndex, &value)) << c.target;
        EXPECT_NE(errors.Take().find(std::string("\n") + c.message + "\n"), std::string::npos) << c.target;
        // The raw slot write reports nothing.
        EXPECT_TRUE(Variable_SetSlotOnTarget(c.target, 0, kNoIndex, &value)) << c.target;
        EXPECT_TRUE(errors.Empty()) << c.target;
    }
    // The deactivated ship is still reached by its id.
    EXPECT_TRUE(Variable_SetOnTarget(100001, SlotId(0), kNoIndex, &value));
    EXPECT_EQ(SlotOf(m_ship, 0), 5.0);

    // Other negative targets name nothing, and say nothing.
    RValue result = Real(-1.0);
    EXPECT_FALSE(Variable_GetFromTarget(-4, SlotId(0), kNoIndex, &result));
    EXPECT_EQ(g_VariableNoInstance, 1);
    EXPECT_FALSE(Variable_SetOnTarget(-1, SlotId(0), kNoIndex, &value));
    EXPECT_FALSE(Variable_SetSlotOnTarget(-5, 0, kNoIndex, &value));
    EXPECT_TRUE(errors.Empty());
}

TEST_F(VariableTargets, WritesReachEveryLiveInstanceOfTheTarget)
{
    struct Case {
        int32_t target;
        double ship, player, sleeper, wreck;  // -1: left unset
    } cases[] = {
        {kInstanceTargetAll, 1.0, 1.0, -1.0, -1.0},
        {0, 2.0, 2.0, -1.0, -1.0},
        {2, 2.0, 3.0, -1.0, -1.0},
        {100003, 2.0, 3.0, 4.0, -1.0},
    };
    double value = 0.0;
    for (const Case& c : cases) {
        // The rows build on each other: row n writes n, and instances it does not reach keep an
        // earlier number. After target 2 the ship still has 2 while the player has 3; only the
        // last row, by id, reaches the sleeper.
        RValue v = Real(++value);
        EXPECT_TRUE(Variable_SetOnTarget(c.target, SlotId(1), kNoIndex, &v)) << c.target;
        EXPECT_EQ(SlotOf(m_ship, 1), c.ship) << c.target;
        EXPECT_EQ(SlotOf(m_player, 1), c.player) << c.target;
        EXPECT_EQ(SlotOf(m_sleeper, 1), c.sleeper) << c.target;
        EXPECT_EQ(SlotOf(m_wreck, 1), c.wreck) << c.target;
    }
    // Builtins through a target: the last write's answer.
    RValue v = Real(8.0);
    EXPECT_TRUE(Variable_SetOnTarget(1, kSpeed, kNoIndex, &v));
    // obj_ship covers its child obj_player, and the record keeps the last object written, which
    // has to be the player.
    EXPECT_EQ(s_Calls.object, m_player);
    EXPECT_FALSE(Variable_SetOnTarget(kInstanceTargetAll, kReadOnly, kNoIndex, &v));
}

TEST_F(VariableTargets, PendingChangesAreReachedBeforeTheyAreApplied)
{
    // Changed to obj_bonus (a child of obj_pickup), and one being activated.
    CInstance* changed = AddPending(ObjectChangeList, 100010, 4);
    CInstance* waking = AddPending(ActivationChangeList, 100011, 4);
    RValue one = Real(1.0), two = Real(2.0);
    Variable_SetValue(changed, SlotId(0), kNoIndex, &one);
    Variable_SetValue(waking, SlotId(0), kNoIndex, &two);

    RValue result = Unset();
    EXPECT_TRUE(Variable_GetFromTarget(4, SlotId(0), kNoIndex, &result));
    EXPECT_EQ(result.val, 1.0);
    EXPECT_TRUE(Variable_GetFromTarget(3, SlotId(0), kNoIndex, &result)) << "through its ancestor";
    EXPECT_TRUE(Variable_GetSlotFromTarget(4, 0, kNoIndex, &result));
    EXPECT_FALSE(Variable_GetSlotFromTarget(3, 0, kNoIndex, &result)) << "raw slots: own index only";

    // Marked as destroyed, the changed instance is passed over and the read falls through to the
    // one being activated. The mark is taken off again for the writes below.
    changed->marked = 1;
    EXPECT_TRUE(Variable_GetFromTarget(3, SlotId(0), kNoIndex, &result));
    EXPECT_EQ(result.val, 2.0) << "the activation list comes after";
    EXPECT_TRUE(Variable_GetSlotFromTarget(4, 0, kNoIndex, &result));
    EXPECT_EQ(result.val, 2.0);
    changed->marked = 0;

    // Id writes reach both lists; raw slot writes only the object changes.
    RValue seven = Real(7.0), nine = Real(9.0);
    EXPECT_TRUE(Variable_SetOnTarget(3, SlotId(1), kNoIndex, &seven));
    EXPECT_EQ(SlotOf(changed, 1), 7.0);
    EXPECT_EQ(SlotOf(waking, 1), 7.0);
    EXPECT_TRUE(Variable_SetSlotOnTarget(4, 1, kNoIndex, &nine));
    EXPECT_EQ(SlotOf(changed, 1), 9.0);
    EXPECT_EQ(SlotOf(waking, 1), 7.0);
}

TEST_F(VariableTargets, ObjectNamesForMessages)
{
    // For all, the name comes from the first live instance, the ship. A bare object index needs no
    // instance, and 7 has no object behind it. By id the deactivated 100003 still has a name, the
    // destroyed 100004 does not.
    struct Case { int32_t target; const char* name; } cases[] = {
        {kInstanceTargetAll, "obj_ship"}, {2, "obj_player"}, {7, "<undefined>"}, {100003, "obj_player"},
        {100004, "<unknown_object>"},     {100099, "<unknown_object>"}, {-4, "<unknown_object>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Variable_GetTargetObjectName(c.target), c.name) << c.target;

    g_VariableNoInstance = 0;
    // Now the ship counts as destroyed and the player as deactivated, so all has no live instance
    // left to name.
    m_ship->marked = 1;
    m_player->deactivated = 1;
    EXPECT_STREQ(Variable_GetTargetObjectName(kInstanceTargetAll), "<unknown_object>");
    EXPECT_EQ(g_VariableNoInstance, 1);
}
