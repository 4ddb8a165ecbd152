/*
 * Exercises the script object model through its internals: named variables and slot arrays, the
 * table and pool objects live in, disposal, marking, freeing and copying of variables, and also
 * the name table, the context stack and the argument globals. Most tests run on
 * ObjectModelFixture, drive an object through the VVObjectBase functions and then read its fields,
 * reference counts and memory figures directly. Many of them share global state such as the object
 * table, the collection number and the object-model and disposal flags, so the order of set-up
 * steps inside a test matters. Expected table positions and counts are exact, and an extra object
 * or name made earlier in a test can break them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "code/Variable_Names.h"
#include "foundation/GC_Main.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

namespace {

// A real holds no reference, so callers may let the result go without RValue_Release.
RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

using ObjectModel = ObjectModelFixture;

// Runs once for each initial kind because HasVar splits on it: a cell that exists but is still
// unset counts as missing, while an undefined one counts as present.
TEST_F(ObjectModel, NamesAreFoundOrEnteredWithCellsOfTheInitialKind)
{
    for (uint32_t initialKind : {VALUE_UNSET, VALUE_UNDEFINED}) {
        VVObjectBase* object = VVObjectBase_Alloc(0, initialKind, false);
        // The kind is part of the name, so the second round does not meet the name that the first
        // one entered.
        const std::string name = "fresh" + std::to_string(initialKind);
        EXPECT_EQ(VVObjectBase_FindVarByName(object, name.c_str()), nullptr) << initialKind;
        EXPECT_EQ(object->m_pVarMap, nullptr) << "a failed lookup makes no map";

        // Comes after the failed lookup on purpose: adding the cell creates the map that the check
        // above expects to be missing.
        RValue* cell = VVObjectBase_FindOrAddVarByName(object, name.c_str());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, initialKind);
        EXPECT_EQ(cell->v64, 0);
        // Getting the same address back shows that the cell was put into the map and not just
        // handed out.
        EXPECT_EQ(VVObjectBase_FindVarByName(object, name.c_str()), cell);
        EXPECT_EQ(VVObjectBase_HasVar(object, name.c_str()), initialKind != VALUE_UNSET)
            << "only a set cell counts";
    }
}

// A value in the slot array is invisible to HasVar; only a set cell in the variable map makes it
// true.
TEST_F(ObjectModel, HasVarLooksOnlyAtTheMap)
{
    VVObjectBase* store = VVObjectBase_Alloc(4, VALUE_UNSET, true);
    const int slot = Variable_FindOrAdd(store, "a");
    // The number given to the name "a" serves as the slot index below, so it must lie in 0 to 3,
    // the range of the four slots asked for. The asserts end the test before anything is stored
    // elsewhere.
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 4);
    RValue_SetReal(VVObjectBase_GetSlotByIndex(store, slot), 1);
    EXPECT_FALSE(VVObjectBase_HasVar(store, "a"));

    VVObjectBase* plain = NewObject();
    // Two different misses: "a" already has a number from the store above but no cell in this
    // object, and the other name has not been used in this test at all.
    EXPECT_FALSE(VVObjectBase_HasVar(plain, "a"));
    EXPECT_FALSE(VVObjectBase_HasVar(plain, "never named"));
    VVObjectBase_SetRealVar(plain, "a", 2, 0);
    EXPECT_TRUE(VVObjectBase_HasVar(plain, "a"));
}

// Puts every setter in the table through the same two trials: over an existing string, where kind,
// attributes and payload must all be replaced, and on an object that is not extensible, where
// nothing may change.
TEST_F(ObjectModel, NamedSettersStoreTheirKindAndAttributes)
{
    VVObjectBase* target = NewObject();
    int marker = 0;
    // Each set writes the variable "v" with attributes 7, and holds checks the payload that
    // belongs to kind. The integer setter is expected to give VALUE_REAL: -3 is kept as -3.0.
    struct Case {
        const char* name;
        std::function<void(VVObjectBase*)> set;
        uint32_t kind;
        std::function<bool(const RValue*)> holds;
    } cases[] = {
        {"object", [&](VVObjectBase* o) { VVObjectBase_SetObjectVar(o, "v", target, 7); },
         VALUE_OBJECT, [&](const RValue* v) { return v->pObj == target; }},
        {"bool", [](VVObjectBase* o) { VVObjectBase_SetBoolVar(o, "v", true, 7); }, VALUE_BOOL,
         [](const RValue* v) { return v->val == 1.0; }},
        {"int", [](VVObjectBase* o) { VVObjectBase_SetIntVar(o, "v", -3, 7); }, VALUE_REAL,
         [](const RValue* v) { return v->val == -3.0; }},
        {"real", [](VVObjectBase* o) { VVObjectBase_SetRealVar(o, "v", 2.5, 7); }, VALUE_REAL,
         [](const RValue* v) { return v->val == 2.5; }},
        {"string", [](VVObjectBase* o) { VVObjectBase_SetStringVar(o, "v", "text", 7); },
         VALUE_STRING,
         [](const RValue* v) { return std::strcmp(RValue_GetStringPtr(v), "text") == 0; }},
        {"ptr", [&](VVObjectBase* o) { VVObjectBase_SetPtrVar(o, "v", &marker, 7); }, VALUE_PTR,
         [&](const RValue* v) { return v->ptr == &marker; }},
        {"value",
         [](VVObjectBase* o) {
             RValue r = Real(4);
             VVObjectBase_SetValueVar(o, "v", &r, 7);
         },
         VALUE_REAL, [](const RValue* v) { return v->val == 4.0; }},
    };
    for (const Case& c : cases) {
        VVObjectBase* object = NewObject();
        // Over an older string, whose reference the store must drop.
        RValue old;
        // The test keeps its own reference in old, so the string outlives the overwrite and its
        // count can still be read afterwards.
        RValue_MakeString(&old, "old");
        VVObjectBase_SetValueVar(object, "v", &old, 0);
        c.set(object);
        // The count was 2 with the cell's reference; 1 means that the setter released it. A count
        // still at 2 would be a leaked string.
        EXPECT_EQ(old.pRefString->count, 1) << c.name;
        RValue_Release(&old);
        RValue* cell = VVObjectBase_FindVarByName(object, "v");
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->kind, c.kind) << c.name;
        // The cell was stored with attributes 0 before, so a 7 can only come from the setter under
        // test.
        EXPECT_EQ(cell->flags, 7u) << c.name;
        EXPECT_TRUE(c.holds(cell)) << c.name;

        // The same setter on an object that takes no new values changes nothing.
        VVObjectBase* sealed = NewObject();
        // Must come before the flag is cleared, since later stores are ignored. The value 9 and
        // the attributes 1 differ from what any case writes, so a store that slips through shows.
        VVObjectBase_SetRealVar(sealed, "v", 9, 1);
        sealed->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
        EXPECT_FALSE(VVObjectBase_IsExtensible(sealed));
        c.set(sealed);
        RValue* kept = VVObjectBase_FindVarByName(sealed, "v");
        EXPECT_EQ(kept->kind, VALUE_REAL) << c.name;
        EXPECT_EQ(kept->val, 9.0) << c.name;
        EXPECT_EQ(kept->flags, 1u) << c.name;
        // Nor does it enter a name.
        const int before = g_InstanceVariableNames.GetCount();
        // The extensible check has to come before the name is looked up or added, otherwise a
        // refused store would still make the name table grow.
        VVObjectBase_SetRealVar(sealed, "unnamed", 1, 0);
        EXPECT_EQ(g_InstanceVariableNames.GetCount(), before) << c.name;
    }
}

// A table of names fills the holes it has before it appends, and grows in
// proportion to its size: a game that makes many names at run time must not
// copy the table every few names.
TEST(VariableNameTable, FillsHolesFirstAndGrowsGeometrically)
{
    // A table of its own, not g_InstanceVariableNames, so that exact positions can be expected.
    VariableNameTable table;
    table.Reset(6);
    table.Set(4, "fourth");  // positions 0 to 3 are holes
    // With position 4 taken, the names go to 0, 1, 2 and 3, then skip to 5 and 6, where the table
    // has to append.
    for (int expected : {0, 1, 2, 3, 5, 6}) {
        std::string name(1, 'n');
        name += std::to_string(expected);
        EXPECT_EQ(table.Add(name.c_str(), 8), expected);
    }
    EXPECT_STREQ(table.Get(4), "fourth");
    // Positions 0 to 6 are now all filled, which makes seven names.
    EXPECT_EQ(table.GetCount(), 7);
    EXPECT_EQ(table.Find("n5"), 5);

    int growths = 0;
    for (int i = 0, capacity = table.GetCapacity(); i < 100000; ++i) {
        table.Add(("name" + std::to_string(i)).c_str(), 8);
        if (table.GetCapacity() != capacity) ++growths;
        capacity = table.GetCapacity();
    }
    EXPECT_EQ(table.GetCount(), 100007);
    // Doubling from 7 entries passes 100007 after 14 steps (7 * 16384 = 114688), so 20 leaves some
    // room. Growing by a fixed 1000 entries would take about 100 steps.
    EXPECT_LE(growths, 20) << "grown in proportion, not a few entries at a time";
    // Seven names were there before the loop, so the one numbered 99999 lands at 7 + 99999 =
    // 100006. It also shows that entries survive the growths.
    EXPECT_STREQ(table.Get(100006), "name99999");
}

// Storing a value shares its string or array by reference count instead of copying it, and gives
// up what the cell held before.
TEST_F(ObjectModel, SetValueVarSharesStringsAndArrays)
{
    // A text too long for the small-block pools, so that its release shows.
    const std::string longText(400, 'x');
    const size_t usedBefore = MemoryManager_UsedBytes();
    VVObjectBase* object = NewObject();
    VVObjectBase_SetStringVar(object, "s", longText.c_str(), 0);
    EXPECT_GT(MemoryManager_UsedBytes(), usedBefore + longText.size());

    RValue text;
    RValue_MakeString(&text, "shared");
    text.flags = VALUE_FLAG_OWNED; // the cell takes the given attributes, not these
    VVObjectBase_SetValueVar(object, "s", &text, VALUE_FLAG_WRITABLE);
    RValue* cell = VVObjectBase_FindVarByName(object, "s");
    EXPECT_EQ(cell->pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->count, 2);
    EXPECT_EQ(cell->flags, uint32_t(VALUE_FLAG_WRITABLE));
    // Works as long as everything still allocated since usedBefore, the short string included,
    // adds up to less than 400 counted bytes.
    EXPECT_LT(MemoryManager_UsedBytes(), usedBefore + longText.size())
        << "the string that lost its last reference is freed";

    RValue array;
    RValue_SetUndefined(&array);
    RValue one = Real(1);
    RValue_SetIndexed(&array, &one, 0);
    // Cleared by hand so that the array surely has no owner when it is stored. The owner is then
    // compared with the address of the cell, not with the object.
    array.pRefArray->owner = nullptr;
    VVObjectBase_SetValueVar(object, "a", &array, 0);
    RValue* arrayCell = VVObjectBase_FindVarByName(object, "a");
    EXPECT_EQ(arrayCell->pRefArray, array.pRefArray);
    EXPECT_EQ(array.pRefArray->count, 2);
    EXPECT_EQ(array.pRefArray->owner, arrayCell) << "an array without owner takes the cell";

    // Storing a cell's own value over it keeps it intact.
    VVObjectBase_SetValueVar(object, "s", cell, 0);
    // Source and destination are the same cell here. Dropping the old reference without taking a
    // new one would give 1, and taking one without dropping the old would give 3.
    EXPECT_EQ(text.pRefString->count, 2);

    // Gives up only the test's own references; the cells in the object still hold theirs.
    RValue_Release(&text);
    RValue_Release(&array);
}

// A freed plain object goes to a pool and is handed out again, so whatever its last user left in
// it must be gone by then.
TEST_F(ObjectModel, PooledObjectsComeBackEmpty)
{
    VVObjectBase* prototype = NewObject();
    VVObjectBase* object = NewObject();
    // Noted now because freeing sets the index to -1.
    const int32_t firstIndex = object->m_tableIndex;
    // Dirties the fields that are compared after reuse. A new field that must not survive the pool
    // needs a line here and a check below.
    object->m_pPrototype = prototype;
    object->m_className = "Locals";
    object->m_pEnclosingScope = prototype;
    object->m_getOwnProperty = [](VVObjectBase*, RValue*, const char*) {};
    VVObjectBase_SetStringVar(object, "name", "text", 0);
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;

    VVObjectBase_Free(object);
    EXPECT_EQ(g_ObjectTable.entries[firstIndex], nullptr);
    // Reading the object after the free is possible because a plain object is kept in the pool and
    // not deleted.
    EXPECT_EQ(object->m_tableIndex, -1);
    // Freeing it again must not put it in the pool twice.
    VVObjectBase_Free(object);

    VVObjectBase* filler = NewObject(); // takes the freed entry back
    // Taken straight after filler to expose a double entry: if the pool held the object twice,
    // both allocations would return the same address.
    VVObjectBase* reused = VVObjectBase_Alloc(12, VALUE_UNDEFINED, false);
    EXPECT_EQ(filler, object);
    EXPECT_NE(reused, object) << "the pool held the object once";
    EXPECT_EQ(filler->m_tableIndex, firstIndex);
    EXPECT_EQ(filler->m_pVarMap, nullptr);
    EXPECT_EQ(filler->m_pPrototype, nullptr);
    EXPECT_EQ(filler->m_pEnclosingScope, nullptr);
    EXPECT_EQ(filler->m_className, nullptr);
    EXPECT_EQ(filler->m_getOwnProperty, nullptr);
    EXPECT_TRUE(VVObjectBase_IsExtensible(filler));

    VVObjectBase_Free(filler);
    // The pooled object was a plain one and returns as a slot array, so the slots have to be set
    // up on reuse too, not only for a new object.
    VVObjectBase* store = VVObjectBase_Alloc(3, VALUE_UNDEFINED, true);
    ASSERT_EQ(store, object);
    EXPECT_EQ(store->m_slotCount, 3);
    // The capacity may be larger than asked for; only the count is exact.
    EXPECT_GE(store->m_slotCapacity, 3);
    ASSERT_NE(store->m_pSlots, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store->m_pSlots[i].kind, VALUE_UNDEFINED) << i;
    EXPECT_EQ(store->m_initialKind, VALUE_UNDEFINED);
    EXPECT_EQ(g_ObjectTable.entries[store->m_tableIndex], store);
}

// Needs a table without other objects: the first 128 must get the positions 0 to 127 in order.
TEST_F(ObjectModel, TableGrowsByHalfAndReusesFreedEntriesNextFit)
{
    std::vector<VVObjectBase*> objects;
    for (int i = 0; i < 128; ++i) {
        objects.push_back(NewObject());
        ASSERT_EQ(objects.back()->m_tableIndex, i);
    }
    // A table that is exactly full does not grow yet; the next object makes it grow by half, 128 +
    // 64 = 192.
    EXPECT_EQ(g_ObjectTable.capacity, 128);
    objects.push_back(NewObject());
    EXPECT_EQ(g_ObjectTable.capacity, 192);
    EXPECT_EQ(objects.back()->m_tableIndex, 128);
    EXPECT_EQ(g_ObjectTable.count, 129);
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(g_ObjectTable.entries[i], objects[size_t(i)]) << i;
    // The added part must be cleared, because a null entry is what marks a position as free.
    for (int i = 129; i < 192; ++i)
        ASSERT_EQ(g_ObjectTable.entries[i], nullptr) << i;

    VVObjectBase_Free(objects[10]);
    VVObjectBase_Free(objects[5]);
    EXPECT_EQ(g_ObjectTable.count, 127);
    // Entry 5 comes back before 10 although 10 was freed first, so position decides and not the
    // order of freeing. Position 129, never used so far, follows once both are taken.
    EXPECT_EQ(NewObject()->m_tableIndex, 5);
    EXPECT_EQ(NewObject()->m_tableIndex, 10) << "the search goes on from the last entry used";
    EXPECT_EQ(NewObject()->m_tableIndex, 129);
}

TEST_F(ObjectModel, FunctionObjectsAreEnteredAndDeletedOutright)
{
    // Set before the object is constructed, because the creation trace expected below has to be
    // taken by the constructor.
    VM_TraceFlag = true;
    // Made with new instead of VVObjectBase_Alloc; the constructor itself must enter the object in
    // the table.
    CScriptRef* function = new CScriptRef(2, VALUE_UNSET);
    EXPECT_EQ(function->m_objectKind, OBJECT_KIND_FUNCTION);
    EXPECT_EQ(function->m_capturedScope.kind, VALUE_UNSET);
    EXPECT_EQ(function->m_boundReceiver.kind, VALUE_UNSET);
    EXPECT_EQ(function->m_slotCount, 2);
    EXPECT_NE(function->m_pCreationBacktrace, nullptr);
    ASSERT_GE(function->m_tableIndex, 0);
    EXPECT_EQ(g_ObjectTable.entries[function->m_tableIndex], function);
    VVObjectBase_SetStringVar(function, "name", "text", 0);

    VVObjectBase_Free(function); // deleted with its variables and trace: LSan checks
    // Only the table is looked at here: unlike a pooled object, the function has been deleted and
    // may no longer be read.
    EXPECT_EQ(g_ObjectTable.count, 0);
}

// What the dispose routine saw.
struct DisposeRecord {
    int calls = 0;
    VVObjectBase* self = nullptr;
    VVObjectBase* other = nullptr;
    // The -1 here and in argc cannot be mistaken for the expected 7.0 and 0, so a field that was
    // never written makes the check fail.
    double x = -1;
    int argc = -1;
    VVObjectBase* owner = nullptr;
};
// Global because a script function has a fixed signature with no room for test data. Each case
// resets it before freeing its object.
DisposeRecord s_dispose;

// Plays the part of a script's dispose function and notes how it was called, reading "x" to prove
// that the variables still exist at that moment.
void RecordDispose(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    VVObjectBase* object = VVObjectBase_FromSelf(self);
    ++s_dispose.calls;
    s_dispose.self = object;
    s_dispose.other = VVObjectBase_FromSelf(other);
    s_dispose.argc = argc;
    s_dispose.owner = ContextStack_Top();
    // The kind is tested first because val is meaningful only in a real.
    if (RValue* x = VVObjectBase_FindVarByName(object, "x"); x != nullptr && x->kind == VALUE_REAL)
        s_dispose.x = x->val;
    // A string result holds a reference, so a caller that throws the result away without releasing
    // it would leak the string.
    RValue_MakeString(&result, "released by the caller");
}

TEST_F(ObjectModel, DisposeRunsOnceBeforeThePlainObjectLosesItsVariables)
{
    // ContextStack_Push does nothing while this flag is off, and the owner recorded during the
    // call would then be null.
    g_ObjectModelFlag = true;
    CScriptRef* dispose = NewFunction(RecordDispose);
    struct Case {
        const char* name;
        bool onPrototype;
    } cases[] = {{"own property", false}, {"inherited", true}};
    for (const Case& c : cases) {
        s_dispose = {};
        VVObjectBase* prototype = NewObject();
        VVObjectBase* object = NewObject();
        object->m_pPrototype = prototype;
        // Both cases free the same kind of object and differ only in where "dispose" is found: on
        // the object itself, or on its prototype through inheritance.
        VVObjectBase_SetObjectVar(c.onPrototype ? prototype : object, "dispose", dispose, 0);
        VVObjectBase_SetRealVar(object, "x", 7, 0);

        VVObjectBase_Free(object);
        EXPECT_EQ(s_dispose.calls, 1) << c.name;
        EXPECT_EQ(s_dispose.self, object) << c.name;
        EXPECT_EQ(s_dispose.other, object) << c.name;
        EXPECT_EQ(s_dispose.argc, 0) << c.name;
        EXPECT_EQ(s_dispose.owner, object) << c.name;
        EXPECT_EQ(s_dispose.x, 7.0) << c.name;
        // The object was on top during the call, so a null top now shows that the push was undone.
        EXPECT_EQ(ContextStack_Top(), nullptr) << c.name;
    }
}

// Every object gets a valid dispose function, so in each case only its kind or the disabled flag
// can be what prevents the call.
TEST_F(ObjectModel, DisposeIsNotCalledForOtherObjectsOrAtShutdown)
{
    CScriptRef* dispose = NewFunction(RecordDispose);
    // The first four cases differ from a plain object in kind, with disposal on. The last is a
    // plain object that would be disposed if the flag were not off.
    struct Case {
        const char* name;
        std::function<VVObjectBase*()> make;
        bool disposalEnabled;
    } cases[] = {
        {"instance",
         [] {
             VVObjectBase* o = NewObject();
             o->m_objectKind = OBJECT_KIND_INSTANCE;
             return o;
         },
         true},
        {"accessor pair",
         [] {
             VVObjectBase* o = NewObject();
             o->m_objectKind = OBJECT_KIND_ACCESSOR;
             return o;
         },
         true},
        {"array store", [] { return VVObjectBase_Alloc(2, VALUE_UNSET, true); }, true},
        {"function object", [] { return static_cast<VVObjectBase*>(NewFunction(RecordDispose)); },
         true},
        {"plain, disposal off", [] { return NewObject(); }, false},
    };
    for (const Case& c : cases) {
        s_dispose = {};
        VVObjectBase* object = c.make();
        // In the map, where the lookup looks, whatever else the object has.
        RValue* cell = VVObjectBase_GetMapSlot(object, Variable_FindOrAdd(object, "dispose"));
        cell->pObj = dispose;
        cell->kind = VALUE_OBJECT;
        g_GCDisposalEnabled = c.disposalEnabled;
        VVObjectBase_Free(object);
        // Turned back on at once, as the flag is global. A failing EXPECT does not leave the loop,
        // so this line is reached in every round.
        g_GCDisposalEnabled = true;
        EXPECT_EQ(s_dispose.calls, 0) << c.name;
    }

    // A "dispose" that is not a function is passed over.
    VVObjectBase* object = NewObject();
    VVObjectBase_SetRealVar(object, "dispose", 1, 0);
    VVObjectBase_Free(object);
    EXPECT_EQ(s_dispose.calls, 0);
}

// Builds a graph with one object behind each sort of reference, marks it from the single root a,
// and compares three records of the result: the bit set, the stamp and the flag.
TEST_F(ObjectModel, MarkingFollowsReferencesAndStopsAtMarkedObjects)
{
    VVObjectBase* a = NewObject();
    VVObjectBase* b = NewObject();
    VVObjectBase* prototype = NewObject();
    VVObjectBase* inStore = NewObject();
    VVObjectBase* scope = NewObject();
    VVObjectBase* receiver = NewObject();
    VVObjectBase* unreached = NewObject();
    VVObjectBase* old = NewObject();
    VVObjectBase* store = VVObjectBase_Alloc(2, VALUE_UNSET, true);
    CScriptRef* function = NewFunction(nullptr);

    VVObjectBase_SetObjectVar(a, "next", b, 0);
    VVObjectBase_SetObjectVar(b, "next", a, 0); // the cycle
    b->m_pPrototype = prototype;
    VVObjectBase_SetObjectVar(b, "store", store, 0);
    // Slot 0 stays unset, so marking must pass over it and still reach slot 1.
    store->m_pSlots[1].pObj = inStore;
    store->m_pSlots[1].kind = VALUE_OBJECT;
    RValue accessor = {};
    // An accessor value points at the function here, which is reached through this cell alone. The
    // captured scope and the receiver hang on it in turn.
    accessor.pObj = function;
    accessor.kind = VALUE_ACCESSOR;
    *VVObjectBase_FindOrAddVarByName(a, "getter") = accessor;
    function->m_capturedScope = RValue{};
    function->m_capturedScope.pObj = scope;
    function->m_capturedScope.kind = VALUE_OBJECT;
    function->m_boundReceiver = RValue{};
    function->m_boundReceiver.pObj = receiver;
    function->m_boundReceiver.kind = VALUE_OBJECT;
    // Referenced from a like the others, but its generation is above 4, so it must stay unmarked
    // although it can be reached.
    old->m_generation = 5;
    VVObjectBase_SetObjectVar(a, "old", old, 0);
    // A pointer value is not followed, whatever its payload.
    VVObjectBase_SetPtrVar(a, "raw", unreached, 0);

    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i)
        if (g_ObjectTable.entries[i] != nullptr)
            g_ObjectTable.entries[i]->m_flags |= OBJECT_FLAG_UNMARKED;
    ++g_GCCollectionNumber;
    g_GCMarkedCount = 0;
    // Four words of 32 bits give 128 positions, the limit that is passed to the marking call.
    uint32_t markSet[4] = {};
    RValue root = {};
    root.pObj = a;
    root.kind = VALUE_OBJECT;
    RValue_MarkObject(&root, markSet, 128);

    struct Case {
        const char* name;
        VVObjectBase* object;
        bool marked;
    } cases[] = {
        {"a", a, true},
        {"b", b, true},
        {"prototype", prototype, true},
        {"array store", store, true},
        {"slot-array element", inStore, true},
        {"function", function, true},
        {"captured scope", scope, true},
        {"bound receiver", receiver, true},
        {"pointer only", unreached, false},
        {"generation above 4", old, false},
    };
    for (const Case& c : cases) {
        const int32_t index = c.object->m_tableIndex;
        // An object at position 37, for example, has bit 5 of word 1, as 37 / 32 = 1 and 37 % 32 =
        // 5.
        const bool bit = (markSet[index / 32] >> (index % 32)) & 1u;
        EXPECT_EQ(bit, c.marked) << c.name;
        EXPECT_EQ(c.object->m_markStamp == g_GCCollectionNumber, c.marked) << c.name;
        EXPECT_EQ((c.object->m_flags & OBJECT_FLAG_UNMARKED) == 0, c.marked) << c.name;
    }
    // Eight is the number of rows above that expect a mark. Because a and b refer to each other, a
    // higher count would mean that an object was counted again.
    EXPECT_EQ(g_GCMarkedCount, 8);

    // Marked once per collection: a second root into the same graph adds nothing.
    RValue_MarkObject(&root, markSet, 128);
    EXPECT_EQ(g_GCMarkedCount, 8);

    // Bits beyond the set are never written.
    ++g_GCCollectionNumber;
    // The limit passed below is a's own position, which makes a the first object outside the set.
    // Its position must be under 32 for the shift in the check to be valid.
    uint32_t small[1] = {};
    VVObjectBase_Mark(a, small, a->m_tableIndex);
    EXPECT_EQ(small[0] & (1u << a->m_tableIndex), 0u);
}

// Puts a long text in each place that can hold one, a slot, an array element and a map cell, and
// expects the pool and the memory figure to return to where they started.
TEST_F(ObjectModel, FreeVarsReleasesEveryCell)
{
    // Texts too long for the small-block pools, so that their release shows.
    const std::string longText(400, 'x');
    const int32_t cellsBefore = g_VarSlotPool.HandedOut();
    const size_t usedBefore = MemoryManager_UsedBytes();
    VVObjectBase* store = VVObjectBase_Alloc(3, VALUE_UNSET, true);
    RValue_MakeString(&store->m_pSlots[0], longText.c_str());
    RValue element;
    RValue_MakeString(&element, longText.c_str());
    RValue_SetIndexed(&store->m_pSlots[2], &element, 4);
    // Gives up the test's own hold, so that freeing the array is enough to free the text.
    RValue_Release(&element);
    // Key 7 lies beyond the three slots and is put in the map, so the store has both kinds of
    // storage to free.
    RValue_MakeString(VVObjectBase_GetMapSlot(store, 7), longText.c_str());
    EXPECT_GE(MemoryManager_UsedBytes(), usedBefore + 3 * longText.size());

    VVObjectBase* prototype = NewObject();
    store->m_pPrototype = prototype;
    // FreeVars takes over both blocks, which is why they come from malloc and are not freed by the
    // test.
    store->m_pRegex = std::malloc(8);
    store->m_pRegexStudy = std::malloc(8);
    // Makes sure that the map cell really came from the pool; without this, the equal count after
    // the free would prove nothing.
    EXPECT_GT(g_VarSlotPool.HandedOut(), cellsBefore);

    VVObjectBase_FreeVars(store);
    EXPECT_EQ(store->m_pSlots, nullptr);
    EXPECT_EQ(store->m_slotCount, 0);
    EXPECT_EQ(store->m_slotCapacity, 0);
    EXPECT_EQ(store->m_pVarMap, nullptr);
    EXPECT_EQ(store->m_pPrototype, nullptr);
    EXPECT_EQ(store->m_pRegex, nullptr);
    EXPECT_EQ(store->m_pRegexStudy, nullptr);
    EXPECT_EQ(g_VarSlotPool.HandedOut(), cellsBefore) << "every cell went back to the pool";
    // The equality is exact although the store and the prototype still exist, so neither object
    // itself may count in this figure.
    EXPECT_EQ(MemoryManager_UsedBytes(), usedBefore) << "the strings and the array are freed";
}

// The copy gets cells of its own, with the same kind, attributes and payload, while strings and
// arrays are shared and not duplicated.
TEST_F(ObjectModel, CopyVarMapCopiesEveryVariable)
{
    VVObjectBase* target = NewObject();
    VVObjectBase* empty = NewObject();
    VVObjectBase_CopyVarMap(target, empty);
    EXPECT_EQ(target->m_pVarMap, nullptr);

    VVObjectBase* source = NewObject();
    // The attributes run from 1 to 5, one number for each variable, so flags that are lost or
    // swapped in the copy show up.
    VVObjectBase_SetRealVar(source, "r", 1.5, 1);
    VVObjectBase_SetStringVar(source, "s", "shared", 2);
    VVObjectBase_SetObjectVar(source, "o", empty, 3);
    RValue wide;
    // Needs more than 32 bits: a copy that kept only the lower half would hold 0x23456789.
    RValue_SetInt64(&wide, INT64_C(0x123456789));
    VVObjectBase_SetValueVar(source, "i", &wide, 4);
    RValue array;
    RValue_SetUndefined(&array);
    RValue one = Real(1);
    RValue_SetIndexed(&array, &one, 0);
    VVObjectBase_SetValueVar(source, "a", &array, 5);
    RValue_Release(&array); // the source's cell is now its only holder
    RValue* sourceArray = VVObjectBase_FindVarByName(source, "a");
    // With no owner left in the array, the copy has to name one, and the check below expects the
    // target's cell, not the source's.
    sourceArray->pRefArray->owner = nullptr;

    VVObjectBase_CopyVarMap(target, source);
    ASSERT_NE(target->m_pVarMap, nullptr);
    EXPECT_EQ(target->m_pVarMap->GetCount(), source->m_pVarMap->GetCount());
    for (const char* name : {"r", "s", "o", "i", "a"}) {
        RValue* original = VVObjectBase_FindVarByName(source, name);
        RValue* copy = VVObjectBase_FindVarByName(target, name);
        EXPECT_NE(copy, original) << name;
        EXPECT_EQ(copy->kind, original->kind) << name;
        EXPECT_EQ(copy->flags, original->flags) << name;
        // Compares the whole payload, which for a string, an array or an object means the same
        // pointer.
        EXPECT_EQ(copy->v64, original->v64) << name;
    }
    // One reference belongs to the source's cell and one to the target's.
    EXPECT_EQ(VVObjectBase_FindVarByName(source, "s")->pRefString->count, 2);
    RValue* targetArray = VVObjectBase_FindVarByName(target, "a");
    EXPECT_EQ(targetArray->pRefArray->count, 2);
    EXPECT_EQ(targetArray->pRefArray->owner, targetArray);

    // Overwriting the source after the copy shows that the cells are separate: the target keeps
    // 1.5.
    VVObjectBase_SetRealVar(source, "r", 9, 0);
    EXPECT_EQ(VVObjectBase_FindVarByName(target, "r")->val, 1.5);
}

// Covers the stack in both states of the flag, including a pop when it is empty, which must leave
// it empty.
TEST(ContextStack, PushesOnlyWithTheObjectModel)
{
    // The flag is global and this test does not use the fixture, so it is put back by hand at the
    // end.
    const bool saved = g_ObjectModelFlag;
    VVObjectBase objects[5];
    EXPECT_EQ(ContextStack_Top(), nullptr);
    ContextStack_Pop();
    EXPECT_EQ(ContextStack_Top(), nullptr);

    g_ObjectModelFlag = false;
    ContextStack_Push(&objects[0]);
    EXPECT_EQ(ContextStack_Top(), nullptr);

    g_ObjectModelFlag = true;
    for (VVObjectBase& object : objects)
        ContextStack_Push(&object);
    {
        // The scope pushes an object that is already at the bottom of the stack, so the same
        // object may be on it twice. Leaving the block must remove only the upper one.
        ContextStackScope scope(&objects[0]);
        EXPECT_EQ(ContextStack_Top(), &objects[0]);
    }
    // Starts at 4, the last object pushed, which also proves that the scope above took its own
    // entry away.
    for (int i = 4; i >= 0; --i) {
        EXPECT_EQ(ContextStack_Top(), &objects[i]) << i;
        ContextStack_Pop();
    }
    EXPECT_EQ(ContextStack_Top(), nullptr);
    g_ObjectModelFlag = saved;
}

// Nests two scopes as a call inside a call would. Only the addresses and the counts are compared;
// the values in the arrays are not read.
TEST(ArgumentGlobals, ScopeRestoresTheCallersArguments)
{
    RValue outer[2];
    RValue inner[1];
    ArgumentGlobalsScope outerCall(outer, 2);
    {
        ArgumentGlobalsScope innerCall(inner, 1);
        EXPECT_EQ(Script_CurrentArgs, inner);
        EXPECT_EQ(Script_CurrentArgCount, 1);
    }
    // The inner scope has ended while outerCall is still alive, so the globals must show the outer
    // array and its count of 2 again.
    EXPECT_EQ(Script_CurrentArgs, outer);
    EXPECT_EQ(Script_CurrentArgCount, 2);
}

} // namespace
