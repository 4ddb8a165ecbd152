/*
 * Builds object graphs, runs GC_Collect and checks how many objects it frees. The fixture
 * registers a marker that starts from s_pRoot, so a test keeps a graph alive by pointing that
 * variable at it and releases the graph by setting it to null. Links under test include
 * properties, prototypes, accessor pairs, captured scopes and engine arrays, and frame values
 * serve as further roots. Later tests cover dispose routines and leftover exceptions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

namespace {

VVObjectBase* s_pRoot = nullptr;

// The collector calls this while marking. With no root set it marks nothing, so what the test made
// becomes collectable unless something else holds it.
void MarkTestRoot(uint32_t* markSet, int bitCount)
{
    if (s_pRoot != nullptr) VVObjectBase_Mark(s_pRoot, markSet, bitCount);
}

class Collector : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        g_ObjectModelFlag = true;
        GC_AddRootMarker(MarkTestRoot);
    }
    void TearDown() override
    {
        // The marker goes before the base fixture is torn down, and the root is cleared so that
        // the next test does not start from an old object.
        GC_RemoveRootMarker(MarkTestRoot);
        s_pRoot = nullptr;
        ObjectModelFixture::TearDown();
    }

    static void Link(VVObjectBase* from, const char* name, VVObjectBase* to)
    {
        RValue value;
        JS_SetObjectValue(&value, to);
        JS_Put(from, &value, name, false);
    }
};

TEST_F(Collector, UnreachableCyclesGoReachableObjectsStay)
{
    VVObjectBase* a = JS_NewPlainObject();
    VVObjectBase* b = JS_NewPlainObject();
    Link(a, "next", b);
    Link(b, "next", a);
    Link(a, "self", a);

    VVObjectBase* kept = JS_NewPlainObject();
    VVObjectBase* held = JS_NewPlainObject();
    Link(kept, "held", held);
    s_pRoot = kept;
    // An accessor pair keeps its functions; a function its captured scope.
    CScriptRef* getter = JS_MakeBuiltinFunction(nullptr, 0);
    // The scope is referenced only by the getter, so it survives only if marking follows root,
    // held, pair and getter in turn.
    VVObjectBase* scope = JS_NewPlainObject();
    JS_SetObjectValue(&getter->m_capturedScope, scope);
    RValue pair;
    JS_SetObjectValue(&pair, JS_MakeAccessorPair(getter, nullptr));
    pair.flags = 7;
    JS_DefineOwnProperty(held, "view", &pair, false);

    const int before = g_ObjectTable.count;
    EXPECT_EQ(GC_Collect(), 2) << "the two objects of the cycle";
    EXPECT_EQ(g_ObjectTable.count, before - 2);
    EXPECT_EQ(a->m_tableIndex, -1);
    EXPECT_GE(scope->m_tableIndex, 0) << "reached through the pair and the getter";
    EXPECT_EQ(GC_Collect(), 0) << "nothing more to free";

    s_pRoot = nullptr;
    EXPECT_EQ(GC_Collect(), 5) << "kept, held, the pair, its getter and the scope";

    g_ObjectModelFlag = false;
    JS_NewPlainObject();
    EXPECT_EQ(GC_Collect(), 0) << "no collection without the object model";
}

TEST_F(Collector, DeepChainsAndSelfReferencesAreMarkedWithoutRecursion)
{
    VVObjectBase* last = JS_NewPlainObject();
    s_pRoot = last;
    // Each new object has the previous one as its prototype, and every second round adds a link
    // the other way. Marking therefore meets a very long chain full of cycles, where one nested
    // call per object could exhaust the stack.
    for (int i = 0; i < 200000; ++i) {
        VVObjectBase* next = JS_NewPlainObject();
        next->m_pPrototype = last;
        Link(next, "self", next);
        if (i % 2 == 0) Link(last, "forward", next);
        last = next;
    }
    s_pRoot = last;
    EXPECT_EQ(GC_Collect(), 0);
    s_pRoot = nullptr;
    // The first object plus the 200,000 made in the loop.
    EXPECT_EQ(GC_Collect(), 200001);
}

TEST_F(Collector, AllocationInALoopStaysBounded)
{
    int peak = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 50; ++i) {
            VVObjectBase* a = JS_NewPlainObject();
            VVObjectBase* b = JS_NewPlainObject();
            Link(a, "other", b);
            Link(b, "other", a);
        }
        GC_Collect();
        // A round makes 100 unreachable objects, 20,000 over the whole test. The capacity can stay
        // within 256 only if the table reuses the entries of freed objects.
        peak = std::max(peak, g_ObjectTable.capacity);
    }
    EXPECT_EQ(g_ObjectTable.count, 0);
    EXPECT_LE(peak, 256) << "the table does not grow with the rounds";
}

// Engine arrays hold objects too: in any row, nested deep, in an array that
// holds itself, whether the array sits in an object's variable or is a root
// value of its own.
TEST_F(Collector, ObjectsHeldOnlyInEngineArraysAreReached)
{
    // A plain C++ list that the collector does not look at. It keeps nothing alive and serves only
    // for the checks and the final count.
    std::vector<VVObjectBase*> held;
    auto element = [&] {
        held.push_back(JS_NewPlainObject());
        RValue value;
        JS_SetObjectValue(&value, held.back());
        return value;
    };
    auto undefinedValue = [] {
        RValue value;
        RValue_SetUndefined(&value);
        return value;
    };

    VVObjectBase* root = JS_NewPlainObject();
    s_pRoot = root;
    RValue rows = undefinedValue();
    RValue first = element();
    RValue_SetIndexed(&rows, &first, 1);
    RValue second = element();
    RValue_SetIndexed(&rows, &second, Array_PackIndex(2, 0));
    JS_Put(root, &rows, "rows", false);
    // Drops the local reference, so the array now lives through the root's variable.
    RValue_Release(&rows);

    // 20,000 arrays deep, the object at the bottom; kept as a native frame's value.
    RValue deep = element();
    for (int i = 0; i < 20000; ++i) {
        RValue outer = undefinedValue();
        RValue_SetIndexed(&outer, &deep, 0);
        // deep takes its reference to the new outer array before the local one is released; the
        // other way round the array would lose its last holder.
        RValue_Assign(&deep, &outer);
        RValue_Release(&outer);
    }
    RValue cycle = undefinedValue();
    RValue last = element();
    // This first store turns the undefined value into an array, which has to happen before it can
    // be stored in itself.
    RValue_SetIndexed(&cycle, &last, 1);
    RValue_SetIndexed(&cycle, &cycle, 0);
    ASSERT_EQ(RValue_Kind(Array_ElementPtr(&cycle, 0)), VALUE_ARRAY);
    ASSERT_EQ(Array_ElementPtr(&cycle, 0)->pRefArray, cycle.pRefArray) << "the array holds itself";
    {
        const RValue frame[] = {deep, cycle};
        // The two values count as roots only while this object lives, so after the block their
        // contents are collectable.
        GC_FrameRoots roots(frame, 2);
        EXPECT_EQ(GC_Collect(), 0);
        for (VVObjectBase* object : held) EXPECT_GE(object->m_tableIndex, 0);
        EXPECT_EQ(GC_Collect(), 0) << "a second collection walks them again";
    }
    s_pRoot = nullptr;
    // The four objects made by element() plus the root.
    EXPECT_EQ(GC_Collect(), int(held.size()) + 1);

    // Overwriting entry 0 breaks the array's reference to itself, so that the release below can
    // drop the last one.
    RValue none = undefinedValue();
    RValue_SetIndexed(&cycle, &none, 0);
    RValue_Release(&cycle);
    RValue_Release(&deep);
}

// A dispose routine that throws or makes new objects while the sweep runs.
TEST_F(Collector, DisposeThatThrowsOrAllocatesDuringTheSweep)
{
    // Allocates first and throws second, so a single call leaves both a new object and an error
    // object behind.
    CScriptRef* dispose = JS_MakeBuiltinFunction([](RValue&, CInstance*, CInstance*, int, RValue*) {
        JS_NewPlainObject();
        JS_ThrowTypeError("from dispose");
    }, 0);
    VVObjectBase* prototype = JS_NewPlainObject();
    RValue routine;
    JS_SetObjectValue(&routine, dispose);
    JS_Put(prototype, &routine, "dispose", false);
    // Rooting the prototype keeps the dispose function alive across both collections, while the
    // ten objects made from it are unreachable.
    s_pRoot = prototype;
    for (int i = 0; i < 10; ++i) JS_NewPlainObject()->m_pPrototype = prototype;

    EXPECT_EQ(GC_Collect(), 10);
    EXPECT_FALSE(JS_Unwinding()) << "the sweep drops what dispose threw";
    EXPECT_EQ(GC_Collect(), 20) << "what dispose made (an object and an error each) goes next time";
}

// A run can end with an exception still travelling (one no handler took, a
// fatal error) or pending (its finally block never ended): it goes with the
// objects, and the next run's collector marks nothing that went.
TEST_F(Collector, AnExceptionARunLeftGoesWithItsObjects)
{
    for (bool travelling : {true, false}) {
        JS_ThrowTypeError("left at the end");
        // Turns the travelling exception into one that is only pending, for the second pass of the
        // loop.
        if (!travelling) JS_StopUnwinding();
        GC_FreeAllObjects();
        EXPECT_FALSE(JS_Unwinding()) << travelling;
        EXPECT_FALSE(JS_ExceptionPending()) << travelling;
        EXPECT_EQ(RValue_Kind(JS_CurrentException()), uint32_t(VALUE_UNDEFINED)) << travelling;
        JS_NewPlainObject();
        // Exactly the one new object goes, and marking must not touch the exception that was freed
        // with the earlier objects.
        EXPECT_EQ(GC_Collect(), 1) << travelling;
    }
}

} // namespace
