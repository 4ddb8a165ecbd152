// Stacks, queues, lists and priority queues as the builtins and the engine use
// them: growth, the queue's compaction, positions outside a list, ordering
// under the ds precision, and what slots keep once a value has left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "DsValues.h"
#include "foundation/MemoryManager.h"
#include "foundation/Random.h"

namespace {

// Fills the containers through their functions, then reads slots, counts and capacities directly,
// so that leftovers in the storage are checked along with the visible content. Values are compared
// as the text Describe gives, which covers both kind and content. Ownership is followed with
// CountedText: its count of other holders rises with each slot that takes the string and must come
// back to zero once the slots let go. The precision and the random seed are global, so the tests
// that change them set them again before they end.
std::vector<std::string> Contents(const CDS_List& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.m_Count; ++i) out.push_back(Describe(&list.m_pValues[i]));
    return out;
}

// Takes over the value it is given: the list holds a reference of its own, so the caller's is
// released here and a temporary can be passed straight in.
void Add(CDS_List& list, RValue value)
{
    CDS_List_Add(&list, &value);
    RValue_Release(&value);
}

} // namespace

TEST(DsQueue, CompactsOnceTheHeadPassesSixteenAndHalfTheTailAndTheDequeuedSlotsHoldNothing)
{
    CountedText text("kept");
    CDS_Queue queue;
    for (int i = 0; i < 20; ++i) CDS_Queue_Enqueue(&queue, text.Value());
    EXPECT_EQ(text.Others(), 20);

    // Needs a proper value from the start, because each dequeue releases what this variable held
    // before it writes the next one.
    RValue out = Undefined();
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(CDS_Queue_Dequeue(&queue, &out));
    EXPECT_EQ(queue.m_Head, 16) << "16 is not above 16: no compaction yet";
    // All 16 dequeues wrote to the same variable, and the count of 5 shows that the 15 overwritten
    // references were given back.
    EXPECT_EQ(text.Others(), 5) << "four left in the queue and one handed out";

    // The head reaches 17, which is above 16 and above half the tail of 20, so the three remaining
    // values move down to slots 0 to 2. The result has to be taken out before that move overwrites
    // slots.
    ASSERT_TRUE(CDS_Queue_Dequeue(&queue, &out));
    EXPECT_EQ(Describe(&out), "string kept") << "the 17th value is handed out intact";
    EXPECT_EQ(queue.m_Head, 0);
    EXPECT_EQ(queue.m_Tail, 3);
    EXPECT_EQ(CDS_Queue_Size(&queue), 3);
    EXPECT_EQ(text.Others(), 4) << "three in slots 0 to 2 and the one handed out; no slot keeps a dequeued value";

    // The handed-out reference belongs to the test. It goes first, so that the zero after the
    // clear speaks for the queue's slots alone.
    RValue_Release(&out);
    CDS_Queue_Clear(&queue);
    EXPECT_EQ(text.Others(), 0);
    EXPECT_FALSE(CDS_Queue_Dequeue(&queue, &out));
    EXPECT_EQ(CDS_Queue_Head(&queue), nullptr);
    EXPECT_EQ(CDS_Queue_Tail(&queue), nullptr);
}

TEST(DsStack, PopHandsTheTopOverAndEmptyEndsGiveNothing)
{
    CountedText text("top");
    CDS_Stack stack;
    RValue out = Undefined();
    EXPECT_FALSE(CDS_Stack_Pop(&stack, &out));
    EXPECT_EQ(CDS_Stack_Top(&stack), nullptr);
    CDS_Stack_Push(&stack, text.Value());
    ASSERT_TRUE(CDS_Stack_Pop(&stack, &out));
    EXPECT_EQ(Describe(&out), "string top");
    // The popped value is the caller's to release, and the count can reach zero only after that.
    RValue_Release(&out);
    EXPECT_EQ(text.Others(), 0) << "the popped slot keeps no reference";
}

TEST(DsList, AddGrowsBySixteenThenByAnEighth)
{
    CDS_List list;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 170; ++i) {
        Add(list, Real(i));
        // Notes a capacity just when it differs from the last one, which leaves one entry for each
        // growth.
        if (capacities.empty() || capacities.back() != list.m_Capacity) capacities.push_back(list.m_Capacity);
    }
    // From 128 on the step is an eighth, rounded down: 128 + 16 = 144, 144 + 18 = 162, 162 + 20 =
    // 182. The 170 values pass 162 and stop short of the next growth.
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182}));
}

// Every way a container grows takes the list's rule: 16 slots at a time up to
// 128, then an eighth more, so that filling one copies its values a bounded
// number of times each (a fixed 16 would copy 50,000 values 3,000 times).
TEST(DsContainers, EveryGrowthIsBySixteenThenByAnEighth)
{
    struct Kind {
        const char* name;
        // How many arrays grow together. A priority queue keeps values and priorities apart, so
        // its allowance of moved blocks is doubled.
        int arrays;
        // Adds one value; answers the capacity afterwards.
        std::function<int32_t(const RValue*)> grow;
        // A set past the end counts its new last slot before it grows.
        int32_t setOffset = 0;
    };
    // Each way of growing gets a container of its own, so every sequence starts from an empty one.
    // The lambdas hold references to these, so they must outlive the table.
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_List added, inserted, set;
    CDS_Priority priority;
    const Kind kinds[] = {
        {"stack push", 1, [&](const RValue* v) { CDS_Stack_Push(&stack, v); return stack.m_Capacity; }},
        {"queue enqueue", 1, [&](const RValue* v) { CDS_Queue_Enqueue(&queue, v); return queue.m_Capacity; }},
        {"list add", 1, [&](const RValue* v) { CDS_List_Add(&added, v); return added.m_Capacity; }},
        {"list insert", 1,
         [&](const RValue* v) {
             CDS_List_Insert(&inserted, inserted.m_Count, v);
             return inserted.m_Capacity;
         }},
        {"list set", 1,
         [&](const RValue* v) {
             // Setting the position equal to the count appends, which takes the list through the
             // growth path of a set and not that of an add.
             CDS_List_Set(&set, set.m_Count, v, nullptr);
             return set.m_Capacity;
         },
         1},
        {"priority add", 2,
         [&](const RValue* v) {
             CDS_Priority_Add(&priority, v, v);
             return priority.m_ValueCapacity;
         }},
    };
    constexpr int kValues = 50000;
    for (const Kind& kind : kinds) {
        std::vector<int32_t> capacities;
        // The block counter covers the whole program, so only its difference across the loop says
        // anything about this container.
        const size_t movedBefore = MemoryManager_MovedBlockCount();
        for (int i = 0; i < kValues; ++i) {
            RValue value = Real(i);
            const int32_t capacity = kind.grow(&value);
            // The expected list ends at 182, so later capacities are not recorded. The remaining
            // values are added for the sake of the move count.
            if (i < 170 && (capacities.empty() || capacities.back() != capacity)) capacities.push_back(capacity);
        }
        const size_t moved = MemoryManager_MovedBlockCount() - movedBefore;
        std::vector<int32_t> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182};
        // Shifts the whole sequence for the set case, which therefore expects 17, 33, 49 and so
        // on.
        for (int32_t& capacity : expected) capacity += kind.setOffset;
        EXPECT_EQ(capacities, expected) << kind.name;
        // After the first 11 capacities, about 48 steps of an eighth lead from 182 to 50,000. That
        // makes some 60 growths for each array, and 70 leaves a little room for the rounding.
        EXPECT_LE(moved, size_t(70 * kind.arrays)) << kind.name;
    }
}

TEST(DsList, PositionsOutsideTheListAndSetsPastItsEnd)
{
    CDS_List list;
    Add(list, Real(1));
    RValue x = Text("x");
    CDS_List_Insert(&list, 2, &x);   // count + 1
    CDS_List_Insert(&list, -1, &x);
    CDS_List_Replace(&list, 1, &x);  // not below the count
    CDS_List_Delete(&list, 1);
    CDS_List_Delete(&list, -1);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"real 1"}));
    CDS_List_Insert(&list, 1, &x);   // the count appends
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"real 1", "string x"}));
    EXPECT_EQ(CDS_List_Get(&list, 2), nullptr);
    EXPECT_EQ(CDS_List_Get(&list, -1), nullptr);

    CDS_List fresh;
    // Position 5 of an empty list makes the count 6, and the five skipped slots read as real 0.
    // The null says that the old value is not wanted.
    CDS_List_Set(&fresh, 5, &x, nullptr);
    EXPECT_EQ(Contents(fresh),
              (std::vector<std::string>{"real 0", "real 0", "real 0", "real 0", "real 0", "string x"}));
    CDS_List_Set(&fresh, -1, &x, nullptr);
    EXPECT_EQ(CDS_List_Size(&fresh), 6);

    // After a clear the slots below the old count read as undefined.
    CDS_List_Clear(&fresh);
    // The set raises the count to 5 without writing slots 0 to 3, so what the clear left in them
    // becomes visible again.
    CDS_List_Set(&fresh, 4, &x, nullptr);
    EXPECT_EQ(Contents(fresh), (std::vector<std::string>{"undefined", "undefined", "undefined", "undefined",
                                                         "string x"}));

    // Far past the capacity the array grows first: nothing is written outside it.
    RValue previous = Undefined();
    // Slot 1000 did not exist before, so the previous value handed back is the real 0 of a fresh
    // slot, as in the gap at 999.
    CDS_List_Set(&fresh, 1000, &x, &previous);
    EXPECT_EQ(CDS_List_Size(&fresh), 1001);
    EXPECT_GE(fresh.m_Capacity, 1001);
    EXPECT_EQ(Describe(&previous), "real 0");
    EXPECT_EQ(Describe(CDS_List_Get(&fresh, 999)), "real 0");
    RValue_Release(&x);
}

TEST(DsList, DeleteLeavesTheVacatedSlotWithoutAReference)
{
    CountedText text("gone");
    CDS_List list;
    Add(list, Real(1));
    CDS_List_Add(&list, text.Value());
    // The string moves from slot 1 to slot 0. A count of 2 would mean that the vacated slot still
    // held its copy.
    CDS_List_Delete(&list, 0);
    EXPECT_EQ(text.Others(), 1);
    CDS_List_Delete(&list, 0);
    EXPECT_EQ(text.Others(), 0);
    // A deleted slot reads as real 0, unlike the undefined that a clear leaves. Slot 0 can still
    // be read because the array stays allocated at count 0.
    EXPECT_EQ(Describe(&list.m_pValues[0]), "real 0");
}

TEST(DsList, SortsInsertionStyleUnderThePrecision)
{
    struct Case {
        std::vector<double> reals;  // NaN stands for the string "a"
        bool ascending;
        std::vector<std::string> expected;
    } cases[] = {
        {{2, NAN, 1}, true, {"real 1", "real 2", "string a"}},
        {{2, NAN, 1}, false, {"string a", "real 2", "real 1"}},
        // Equal within the precision: kept in order ascending, reversed descending.
        {{1, 1.000000001, 2}, false, {"real 2", "real 1.000000001", "real 1"}},
        {{1.000000001, 1, 0}, true, {"real 0", "real 1.000000001", "real 1"}},
    };
    // The last row is the one that shows the precision at work: compared exactly, 1 would come
    // before 1.000000001. The rows with a string show that it ranks above the numbers.
    for (const Case& c : cases) {
        CDS_List list;
        for (double r : c.reals) Add(list, std::isnan(r) ? Text("a") : Real(r));
        CDS_List_Sort(&list, c.ascending);
        EXPECT_EQ(Contents(list), c.expected) << (c.ascending ? "ascending" : "descending");
    }
}

TEST(DsList, ShuffleFollowsTheSeededGeneratorAndKeepsEveryValue)
{
    // Seeds the generator afresh on each call, so both runs draw the same numbers and must end in
    // the same order.
    auto shuffled = [] {
        Random_SetSeed(1234);
        CDS_List list;
        for (int i = 0; i < 10; ++i) Add(list, Real(i));
        CDS_List_Shuffle(&list);
        return Contents(list);
    };
    // Read before the first shuffle replaces it, and put back at the end so that other users of
    // the generator are not affected.
    const uint32_t saved = Random_GetSeed();
    const std::vector<std::string> first = shuffled();
    EXPECT_EQ(shuffled(), first);
    // Sorting a copy and comparing it with all ten names shows that no value was lost or doubled.
    // Sorting as text is enough because each number has one digit.
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"real 0", "real 1", "real 2", "real 3", "real 4", "real 5", "real 6",
                                                "real 7", "real 8", "real 9"}));
    Random_SetSeed(saved);
}

TEST(DsList, FindIndexUsesTheSettablePrecision)
{
    CDS_List list;
    Add(list, Real(1));
    RValue probe = Real(1.4);
    EXPECT_EQ(CDS_List_FindIndex(&list, &probe), -1);
    // The sign is dropped, so -0.5 is stored as 0.5. The probe 1.4 is 0.4 away from 1, which now
    // counts as equal.
    Ds_SetPrecision(-0.5);
    EXPECT_EQ(DsPrecision, 0.5);
    EXPECT_EQ(CDS_List_FindIndex(&list, &probe), 0);
    // Left at 0.5, the precision would make later tests treat values such as 1 and 1.4 as the
    // same.
    Ds_SetPrecision(0.00000001);
}

TEST(DsList, ClearDestroysTheMapAMarkedValueNamesAndNotAnUnmarkedOne)
{
    const int32_t marked = DsMap_CreateWithPairs(0);
    const int32_t plain = DsMap_CreateWithPairs(0);
    CDS_List list;
    Add(list, Real(marked));
    // The mark is a bit in the slot's kind, set after the add. Both slots hold a plain real with a
    // map index, so this bit alone decides whether the clear destroys the map.
    list.m_pValues[0].kind |= kDsMarkMap;
    Add(list, Real(plain));
    CDS_List_Clear(&list);
    EXPECT_EQ(DsMap_FromIndex(marked), nullptr);
    EXPECT_NE(DsMap_FromIndex(plain), nullptr);
    // The unmarked map survived the clear and still has to be destroyed here.
    Ds_DestroyAll();
}

TEST(DsPriority, TheFirstOfEqualPrioritiesWinsAndTheLastEntryFillsTheHole)
{
    CDS_Priority queue;
    const char* names[] = {"five", "one", "other one"};
    const double priorities[] = {5, 1, 1};
    for (int i = 0; i < 3; ++i) {
        RValue value = Text(names[i]);
        RValue priority = Real(priorities[i]);
        CDS_Priority_Add(&queue, &value, &priority);
        // The queue keeps its own reference to the text. The priority is a real and has nothing to
        // release.
        RValue_Release(&value);
    }
    EXPECT_EQ(Describe(CDS_Priority_FindMin(&queue)), "string one");
    EXPECT_EQ(Describe(CDS_Priority_FindMax(&queue)), "string five");
    RValue out = Undefined();
    // The first entry with priority 1 is in slot 1. The last entry moves from slot 2 into its
    // place, so nothing else shifts, but slot order is not insertion order after a delete.
    CDS_Priority_DeleteMin(&queue, &out);
    EXPECT_EQ(Describe(&out), "string one");
    EXPECT_EQ(Describe(&queue.m_pValues[1]), "string other one");
    EXPECT_EQ(Describe(&queue.m_pValues[2]), "undefined") << "the old last slot keeps nothing";
    RValue_Release(&out);

    CDS_Priority empty;
    // On an empty queue the output is still written, as real 0, so a caller cannot tell this from
    // a stored 0 without checking the size first.
    CDS_Priority_DeleteMax(&empty, &out);
    EXPECT_EQ(Describe(&out), "real 0");
    EXPECT_EQ(CDS_Priority_FindMin(&empty), nullptr);
}

TEST(DsPriority, DeleteValueAndChangePriorityTakeTheFirstEqualValue)
{
    CountedText text("v");
    CDS_Priority queue;
    RValue low = Real(1), high = Real(9), other = Real(7);
    CDS_Priority_Add(&queue, text.Value(), &low);
    CDS_Priority_Add(&queue, &other, &low);
    CDS_Priority_Add(&queue, text.Value(), &low);
    // The string is in the queue twice with priority 1, and the first entry is the one raised to
    // 9.
    CDS_Priority_ChangePriority(&queue, text.Value(), &high);
    EXPECT_EQ(Describe(CDS_Priority_FindPriority(&queue, text.Value())), "real 9");
    // The search goes by value: 9 is now a priority in the queue but not a value, so nothing is
    // found.
    EXPECT_EQ(Describe(CDS_Priority_FindPriority(&queue, &high)), "none");
    // Each call removes one entry, so two are needed for the two copies of the string, and the
    // entry with 7 remains.
    CDS_Priority_DeleteValue(&queue, text.Value());
    CDS_Priority_DeleteValue(&queue, text.Value());
    EXPECT_EQ(CDS_Priority_Size(&queue), 1);
    EXPECT_EQ(text.Others(), 0) << "removed entries and the slots they left hold no reference";
}

// Copies keep every value when a container is copied onto itself, and a
// destination that held more than the source lets go of the rest.
TEST(DsContainers, CopiesOntoThemselvesKeepTheirValuesAndLargerDestinationsLetGo)
{
    CountedText text("t");
    CDS_Stack stack, smallStack;
    CDS_Queue queue, smallQueue;
    CDS_List list, smallList;
    CDS_Priority priority, smallPriority;
    for (int i = 0; i < 40; ++i) {
        CDS_Stack_Push(&stack, text.Value());
        CDS_Queue_Enqueue(&queue, text.Value());
        CDS_List_Add(&list, text.Value());
        CDS_Priority_Add(&priority, text.Value(), text.Value());
    }
    CDS_Stack_Copy(&stack, &stack);
    CDS_Queue_Copy(&queue, &queue);
    CDS_List_Copy(&list, &list);
    CDS_Priority_Copy(&priority, &priority);
    // Stack, queue and list hold 40 references each, and the priority queue 80, since the string
    // serves as both value and priority. A self-copy that released its destination first, or added
    // references without dropping the old ones, would miss 200.
    EXPECT_EQ(text.Others(), 200);
    EXPECT_EQ(Describe(CDS_Stack_Top(&stack)), "string t");
    EXPECT_EQ(Describe(CDS_Queue_Head(&queue)), "string t");
    EXPECT_EQ(Describe(CDS_List_Get(&list, 39)), "string t");
    EXPECT_EQ(Describe(CDS_Priority_FindMax(&priority)), "string t");

    RValue one = Real(1);
    CDS_Stack_Push(&smallStack, &one);
    CDS_Queue_Enqueue(&smallQueue, &one);
    CDS_List_Add(&smallList, &one);
    CDS_Priority_Add(&smallPriority, &one, &one);
    CDS_Stack_Copy(&stack, &smallStack);
    CDS_Queue_Copy(&queue, &smallQueue);
    CDS_List_Copy(&list, &smallList);
    CDS_Priority_Copy(&priority, &smallPriority);
    // Each container shrinks from 40 entries to one real. Zero means that the overwritten first
    // slot and the 39 beyond the new count have all released the string.
    EXPECT_EQ(text.Others(), 0);
    EXPECT_EQ(CDS_Stack_Size(&stack), 1);
    EXPECT_EQ(CDS_Queue_Size(&queue), 1);
    EXPECT_EQ(CDS_List_Size(&list), 1);
    EXPECT_EQ(CDS_Priority_Size(&priority), 1);

    // A null source empties the destination.
    CDS_List_Copy(&list, nullptr);
    EXPECT_TRUE(CDS_List_Empty(&list));
}
