/*
 * Exercises the foundation containers: hash tables, linked and packed lists, and arrays that own,
 * borrow or copy their entries. The tests compare contents, order, counts and capacities after
 * short call sequences. Ownership is observed through helper types whose destructors write to a
 * log or counter in the test, so that variable has to outlive the values. The disposal mode must
 * match how a value was made: values from new go with kDisposeDelete, while blocks from
 * MemoryManager_Alloc go with kDisposeFree or kDisposeDestroyFree.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/CHashMap.h"
#include "foundation/Hash.h"
#include "foundation/LinkedList.h"
#include "foundation/List.h"
#include "foundation/MemoryManager.h"
#include "foundation/SLinkedList.h"
#include "foundation/SPackedList.h"
#include "foundation/cARRAY.h"

namespace {

// Records the order in which values are destroyed.
struct Tracked {
    // The log is borrowed: the destructor writes to it, so it must outlive the value.
    explicit Tracked(int id, std::vector<int>* log) : m_ID(id), m_pLog(log) {}
    // Virtual so that deleting through a Tracked pointer also works when the object is really an
    // Offset.
    virtual ~Tracked() { m_pLog->push_back(m_ID); }
    int m_ID;
    std::vector<int>* m_pLog;
};

// Tracked as the second base: its address is not the object's address.
struct Padding {
    // The virtual destructor and the field give this base a size of its own, which pushes the
    // Tracked part away from the start of Offset.
    virtual ~Padding() = default;
    int64_t m_Pad = 0;
};
// Converting an Offset pointer to a Tracked pointer shifts the address. A container that frees the
// stored pointer as it stands would hand back an address inside the block, so this type shows
// whether the real start is found.
struct Offset : Padding, Tracked {
    Offset(int id, std::vector<int>* log) : Tracked(id, log) {}
};

// A value placed in a memory-manager block, as the mode-3 owners make them.
Tracked* NewInBlock(int id, std::vector<int>* log)
{
    // Sized for Offset, not Tracked, because the whole derived object is built here. The return
    // converts to the Tracked base, so callers do not get the block's own address.
    void* block = MemoryManager_Alloc(sizeof(Offset), __FILE__, __LINE__, true);
    return new (block) Offset(id, log);
}

using IntMap = CHashMap<int32_t, int>;

}  // namespace

// ---- CHashMap ----

TEST(CHashMap, GrowsOnlyWhenTheCountPassesTheThreshold)
{
    // The thresholds equal 0.6 of the capacity rounded down, as 8 * 0.6 = 4.8 gives 4. The held
    // number is one more than the threshold: with capacity 8 the fifth key still leaves the table
    // alone, and the sixth doubles it to 16.
    struct Case {
        int capacity, threshold, held;
    } cases[] = {{8, 4, 5}, {16, 9, 10}, {32, 19, 20}};
    for (const Case& c : cases) {
        IntMap map(c.capacity);
        EXPECT_EQ(map.GetGrowThreshold(), c.threshold) << c.capacity;
        for (int key = 0; key < c.held; ++key) map.Insert(key, key * 10);
        EXPECT_EQ(map.GetCapacity(), c.capacity) << c.capacity;
        map.Insert(c.held, c.held * 10);
        EXPECT_EQ(map.GetCapacity(), c.capacity * 2) << c.capacity;
        EXPECT_EQ(map.GetCount(), c.held + 1) << c.capacity;
        // Reading back every key after the doubling shows that moving the entries to new slots
        // lost none and mixed up no values.
        for (int key = 0; key <= c.held; ++key) {
            int* value = map.Find(key);
            ASSERT_NE(value, nullptr) << c.capacity << " key " << key;
            EXPECT_EQ(*value, key * 10) << c.capacity << " key " << key;
        }
    }
}

TEST(CHashMap, CollidingKeysTakeConsecutiveSlotsAndReplaceInPlace)
{
    // The expected slots fit a hash of key plus one: 5, 21, 37 and 53 give 6, 22, 38 and 54, which
    // all leave 6 modulo 16. The later keys therefore move on to slots 7 and 8.
    IntMap map(16);
    map.Insert(5, 1);
    map.Insert(21, 2);
    map.Insert(37, 3);
    EXPECT_EQ(map.FindSlot(5), 6);
    EXPECT_EQ(map.FindSlot(21), 7);
    EXPECT_EQ(map.FindSlot(37), 8);
    EXPECT_EQ(map.FindSlot(53), -1);  // same home slot, absent

    // Replacing the middle entry of the run must not move it or add a second one, and key 37
    // behind it must stay reachable.
    map.Insert(21, 20);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.FindSlot(21), 7);
    EXPECT_EQ(*map.Find(21), 20);
    EXPECT_EQ(*map.Find(37), 3);
}

TEST(CHashMap, KeysWithSharedOrZeroHashStayApart)
{
    // -1 and 0x7FFFFFFF hash to 0; k and k - 2^31 share a hash.
    const int32_t keys[] = {-1, INT32_MAX, INT32_MIN, 0, 5, INT32_MIN + 5, 6, INT32_MIN + 6, -2, INT32_MAX - 1};
    // The ten keys form five pairs with a shared hash, such as 5 and INT32_MIN + 5. They outgrow
    // the capacity of 8, so the pairs also have to stay apart while the table grows.
    IntMap map(8);
    for (int i = 0; i < int(std::size(keys)); ++i) map.Insert(keys[i], i);
    map.Insert(INT32_MIN + 5, 100);  // replaces only its own entry
    EXPECT_EQ(map.GetCount(), int(std::size(keys)));
    for (int i = 0; i < int(std::size(keys)); ++i) {
        int* value = map.Find(keys[i]);
        ASSERT_NE(value, nullptr) << keys[i];
        // INT32_MIN + 5 sits at index 5 and now reads 100, while its partner 5 at index 4 must
        // still read 4.
        EXPECT_EQ(*value, keys[i] == INT32_MIN + 5 ? 100 : i) << keys[i];
    }
    EXPECT_EQ(map.Find(INT32_MIN + 7), nullptr);
    EXPECT_EQ(map.Find(7), nullptr);
}

TEST(CHashMap, RandomInsertsAgreeWithAnOracle)
{
    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced
    // with the same standard library.
    std::mt19937 random(1234);
    const int32_t specials[] = {-1, INT32_MAX, INT32_MIN, 0, 1, 17, INT32_MIN + 1, INT32_MIN + 17};
    std::uniform_int_distribution<int> pick(0, 99);
    // Only 601 different keys, against 4000 steps, so many insertions replace an existing entry.
    std::uniform_int_distribution<int32_t> small(-300, 300);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    auto nextKey = [&]() -> int32_t {
        // Out of 100 draws about 10 are special keys, 10 are small keys with the top bit flipped,
        // 60 are small keys and 20 come from the full range.
        int p = pick(random);
        if (p < 10) return specials[p % std::size(specials)];
        // Flipping the top bit turns 5 into INT32_MIN + 5, which shares its hash with 5. Doing it
        // on unsigned values avoids signed overflow.
        if (p < 20) return int32_t(uint32_t(small(random)) ^ 0x80000000u);  // k - 2^31, wrapped
        if (p < 80) return small(random);
        return any(random);
    };

    IntMap map(8);
    std::unordered_map<int32_t, int> oracle;
    for (int step = 0; step < 4000; ++step) {
        int32_t key = nextKey();
        map.Insert(key, step);
        oracle[key] = step;
        // The probe is drawn separately from the inserted key, so both present and absent keys get
        // looked up while the table is still growing.
        int32_t probe = nextKey();
        int* found = map.Find(probe);
        auto it = oracle.find(probe);
        ASSERT_EQ(found != nullptr, it != oracle.end()) << "step " << step << " key " << probe;
        if (found != nullptr) {
            ASSERT_EQ(*found, it->second) << "step " << step << " key " << probe;
        }
    }
    ASSERT_EQ(map.GetCount(), int(oracle.size()));
    for (const auto& [key, value] : oracle) {
        int* found = map.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
    }

    // Walking by position and by cursor meets every entry once, in the same order.
    std::unordered_map<int32_t, int> seen;
    int cursor = 0;
    int32_t key = 0;
    // GetNth must return the same address as the cursor walk, not merely an equal value. The loop
    // ends when IterNext returns null.
    for (int n = 0; int* value = map.IterNext(cursor, &key); ++n) {
        int32_t nthKey = 0;
        ASSERT_EQ(map.GetNth(n, &nthKey), value) << n;
        EXPECT_EQ(nthKey, key) << n;
        // emplace reports false for a key already seen, which catches an entry met twice. The
        // comparison with the oracle below catches one that was missed.
        EXPECT_TRUE(seen.emplace(key, *value).second) << key;
    }
    EXPECT_EQ(seen, oracle);
    // A cursor that has reached the end stays there.
    EXPECT_EQ(map.IterNext(cursor, &key), nullptr);
}

TEST(CHashMap, NthOutsideTheCountIsNull)
{
    IntMap map(8);
    map.Insert(3, 30);
    int32_t key = -7;
    // With one entry only position 0 is valid: -1 lies below it, 1 equals the count and 8 equals
    // the capacity.
    for (int n : {-1, 1, 8}) EXPECT_EQ(map.GetNth(n, &key), nullptr) << n;
    ASSERT_NE(map.GetNth(0, &key), nullptr);
    EXPECT_EQ(key, 3);
}

TEST(CHashMap, TextKeysCompareByContent)
{
    CHashMap<const char*, int> map(8);
    // The two equal strings keep their text in separate buffers, so comparing addresses would give
    // two entries instead of one replaced entry.
    std::string first = "speed", again = "speed", empty;  // "" hashes to 0
    map.Insert(first.c_str(), 1);
    map.Insert(empty.c_str(), 2);
    map.Insert(again.c_str(), 3);
    EXPECT_EQ(map.GetCount(), 2);
    ASSERT_NE(map.Find("speed"), nullptr);
    EXPECT_EQ(*map.Find("speed"), 3);
    ASSERT_NE(map.Find(""), nullptr);
    EXPECT_EQ(*map.Find(""), 2);
    EXPECT_EQ(map.Find("spee"), nullptr);

    // Survives growth.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("name" + std::to_string(i));
    for (int i = 0; i < 40; ++i) map.Insert(names[i].c_str(), 100 + i);
    // The 40 names join "speed" and the empty key, which makes 42.
    EXPECT_EQ(map.GetCount(), 42);
    for (int i = 0; i < 40; ++i) {
        // The lookup text is built afresh, so its address never matches the inserted key's and
        // only the content can.
        int* value = map.Find(("name" + std::to_string(i)).c_str());
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, 100 + i) << i;
    }
}

// ---- Hash ----

TEST(Hash, KeepsBucketOrderAndFindsTheFirstOfEqualKeys)
{
    // Only the addresses matter. These locals are not the table's to free, so the test uses only
    // calls that unlink.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    Hash<int> hash(8);
    hash.Insert(9, &a);   // bucket 1
    hash.Insert(1, &b);   // bucket 1
    hash.Insert(-5, &c);  // bucket 3 (-5 AND 7)
    hash.Insert(9, &d);   // duplicate key, bucket 1
    hash.Insert(7, &e);   // bucket 7
    EXPECT_EQ(hash.GetCount(), 5);
    EXPECT_EQ(hash.Find(9), &a);
    EXPECT_EQ(hash.Find(-5), &c);
    // 17 AND 7 is 1, so this lookup goes through an occupied bucket and has to reject its entries
    // by key.
    EXPECT_EQ(hash.Find(17), nullptr);

    std::vector<int*> order;
    HashIterator<int> it;
    for (int* v = HashIterator_Begin(it, &hash); v != nullptr; v = HashIterator_Next(it)) order.push_back(v);
    // Buckets are walked upwards, and entries inside a bucket in insertion order: a, b and d from
    // bucket 1, then c from 3 and e from 7.
    EXPECT_EQ(order, (std::vector<int*>{&a, &b, &d, &c, &e}));
    EXPECT_EQ(it.m_Cursor, -1);

    EXPECT_TRUE(hash.Remove(9));  // the first 9 goes; the second stays
    EXPECT_EQ(hash.Find(9), &d);
    EXPECT_EQ(hash.GetCount(), 4);

    // By value: the one that goes is the one named, whichever comes first.
    hash.Insert(9, &a);
    // b is in the same bucket but under key 1, so the key and the value must both match before
    // anything is removed.
    EXPECT_FALSE(hash.RemoveValue(9, &b));
    EXPECT_TRUE(hash.RemoveValue(9, &a));
    EXPECT_EQ(hash.Find(9), &d);
    EXPECT_TRUE(hash.RemoveValue(9, &d));
    EXPECT_EQ(hash.Find(9), nullptr);
    // What is left is b, c and e.
    EXPECT_EQ(hash.GetCount(), 3);
}

TEST(Hash, DeletingAnAbsentKeyChangesNothing)
{
    std::vector<int> destroyed;
    Hash<Tracked> hash(4);
    hash.Insert(2, new Tracked(2, &destroyed));
    hash.Insert(6, new Tracked(6, &destroyed));
    // With four buckets, 10 and -2 fall into bucket 2 beside the stored keys 2 and 6, while 3
    // falls into an empty bucket. Both ways of missing must leave the count and the values alone.
    for (int key : {10, 3, -2}) EXPECT_FALSE(hash.Delete(key, kDisposeDelete)) << key;
    EXPECT_FALSE(hash.Remove(10));
    EXPECT_EQ(hash.GetCount(), 2);
    EXPECT_TRUE(destroyed.empty());
    ASSERT_NE(hash.Find(6), nullptr);
    EXPECT_EQ(hash.Find(6)->m_ID, 6);
    hash.Clear(kDisposeDelete);
}

TEST(Hash, WalkSurvivesDeletingTheCurrentValue)
{
    std::vector<int> destroyed;
    Hash<Tracked> hash(4);
    for (int key : {0, 4, 1, 3}) hash.Insert(key, new Tracked(key, &destroyed));
    HashIterator<Tracked> it;
    std::vector<int> visited;
    for (Tracked* v = HashIterator_Begin(it, &hash); v != nullptr;) {
        // The iterator has to move on before the deletion, because Delete takes away the entry
        // that v came from. Asking for the next value afterwards would start from an entry that is
        // gone.
        Tracked* next = HashIterator_Next(it);
        visited.push_back(v->m_ID);
        // Deleting by ID hits exactly the current value, since each ID equals its key and no key
        // repeats.
        hash.Delete(v->m_ID, kDisposeDelete);
        v = next;
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 4, 1, 3}));
    EXPECT_EQ(destroyed, visited);
    EXPECT_EQ(hash.GetCount(), 0);
}

TEST(Hash, DisposeModes)
{
    // Clear walks the buckets from the last to the first.
    {
        std::vector<int> destroyed;
        Hash<Tracked> hash(4);
        for (int key = 0; key < 4; ++key) hash.Insert(key, new Tracked(key, &destroyed));
        hash.Insert(0, new Offset(4, &destroyed));  // deleted through the base it is held by
        hash.Clear(kDisposeDelete);
        // Bucket 0 holds IDs 0 and 4 and is emptied last, but front to back, so 4 comes after 0.
        EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1, 0, 4}));
        EXPECT_EQ(hash.GetCount(), 0);
        EXPECT_EQ(hash.Find(0), nullptr);
    }
    // Mode 3 destroys in place and frees the whole block, also through a second base.
    {
        std::vector<int> destroyed;
        Hash<Tracked> hash(4);
        hash.Insert(1, NewInBlock(1, &destroyed));
        hash.Insert(2, NewInBlock(2, &destroyed));
        EXPECT_TRUE(hash.Delete(1, kDisposeDestroyFree));
        EXPECT_EQ(destroyed, (std::vector<int>{1}));
        // Only value 2 is left, so the log gains a single entry; value 1 must not be destroyed
        // again.
        hash.Clear(kDisposeDestroyFree);
        EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    }
    // Mode 2 frees plain blocks; mode 0 leaves the value to its owner.
    {
        Hash<char> hash(2);
        hash.Insert(1, static_cast<char*>(MemoryManager_Alloc(300, __FILE__, __LINE__, true)));
        hash.Insert(2, static_cast<char*>(MemoryManager_Alloc(8, __FILE__, __LINE__, true)));
        EXPECT_TRUE(hash.Delete(1, kDisposeFree));
        // Fetched before Clear, because afterwards the table no longer leads to the block and it
        // could not be freed.
        char* kept = hash.Find(2);
        hash.Clear(kDisposeKeep);
        kept[0] = 'k';  // still ours
        MemoryManager_Free(kept);
    }
    // Mode 3 on a type without a virtual destructor only frees.
    {
        Hash<int> hash(2);
        hash.Insert(1, static_cast<int*>(MemoryManager_Alloc(sizeof(int), __FILE__, __LINE__, true)));
        hash.Clear(kDisposeDestroyFree);
    }
}

// ---- Lists ----

TEST(SLinkedList, RemovesTheFirstMatchAndClearsByMode)
{
    std::vector<int> destroyed;
    SLinkedList<Tracked> list;
    Tracked* a = new Tracked(1, &destroyed);
    Tracked* b = new Tracked(2, &destroyed);
    list.Append(a);
    list.Append(b);
    // The value a is now in the list twice. The returned node identifies the later occurrence, so
    // the checks below can tell which of the two went.
    SLinkedListNode<Tracked>* second = list.Append(a);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.GetFirst()->m_pValue, b);
    EXPECT_EQ(list.GetFirst()->m_pPrev, nullptr);
    EXPECT_EQ(list.GetLast(), second);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.GetLast()->m_pValue, b);
    EXPECT_EQ(list.GetLast()->m_pNext, nullptr);

    // By now both occurrences of a are gone, so adding it once leaves b and a in the list once
    // each. A value held twice would be deleted twice by the Clear below.
    list.Append(a);
    list.Clear(kDisposeDelete);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    SLinkedList<char> blocks;
    blocks.Append(static_cast<char*>(MemoryManager_Alloc(40, __FILE__, __LINE__, true)));
    blocks.Append(static_cast<char*>(MemoryManager_Alloc(400, __FILE__, __LINE__, true)));
    // Clear has to cope with an empty entry among the blocks it frees.
    blocks.Append(nullptr);
    blocks.Clear(kDisposeFree);
    EXPECT_EQ(blocks.GetCount(), 0);
}

TEST(SPackedList, KeepsTheOrderOfWhatIsLeftWhereverValuesLeave)
{
    int values[6] = {};
    SPackedList<int> list;
    for (int& value : values) list.Append(&value);
    // Reads through the index operator from 0 to the count, so position 0 must mean the first
    // value still present, even after removals at the front.
    auto contents = [&list] {
        std::vector<int*> seen;
        for (size_t n = 0; n < list.GetCount(); ++n) seen.push_back(list[n]);
        return seen;
    };

    EXPECT_TRUE(list.Remove(&values[0]));  // the front
    EXPECT_TRUE(list.Remove(&values[3]));  // the middle
    EXPECT_FALSE(list.Remove(&values[0]));
    EXPECT_EQ(contents(), (std::vector<int*>{&values[1], &values[2], &values[4], &values[5]}));
    EXPECT_TRUE(list.Remove(&values[1]));
    EXPECT_TRUE(list.Remove(&values[2]));  // the front places are given back here
    list.Append(&values[0]);
    EXPECT_EQ(contents(), (std::vector<int*>{&values[4], &values[5], &values[0]}));
    // The predicate gets the stored pointer, so values are picked by address; the ints themselves
    // are all zero.
    list.RemoveIf([&values](const int* value) { return value == &values[5]; });
    EXPECT_EQ(contents(), (std::vector<int*>{&values[4], &values[0]}));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

namespace {

// The links live in the element itself, so an element can be in only one ElementList at a time and
// the list needs no nodes of its own.
struct Element {
    explicit Element(int id, std::vector<int>* log) : m_ID(id), m_pLog(log) {}
    virtual ~Element() { m_pLog->push_back(m_ID); }
    Element* m_pPrev = nullptr;
    Element* m_pNext = nullptr;
    int m_ID;
    std::vector<int>* m_pLog;
};

using ElementList = LinkedList<Element, &Element::m_pPrev, &Element::m_pNext>;

// Returns the IDs from front to back after checking the list's consistency. It also walks the
// previous links from the last element, so a link broken in one direction only is noticed, and
// compares the number met with the stored count.
std::vector<int> Ids(const ElementList& list)
{
    std::vector<int> ids;
    for (Element* e = list.GetFirst(); e != nullptr; e = e->m_pNext) ids.push_back(e->m_ID);
    std::vector<int> backwards;
    // Inserting at the front turns the backward walk into forward order, ready to be compared.
    for (Element* e = list.GetLast(); e != nullptr; e = e->m_pPrev) backwards.insert(backwards.begin(), e->m_ID);
    EXPECT_EQ(ids, backwards);
    EXPECT_EQ(int(ids.size()), list.GetCount());
    return ids;
}

}  // namespace

TEST(LinkedList, DeleteRejoinsTheNeighboursWherever)
{
    std::vector<int> destroyed;
    ElementList list;
    Element* e[5];
    for (int i = 0; i < 5; ++i) list.Append(e[i] = new Element(i, &destroyed));

    // kDisposeKeep only unlinks. The element comes back with both links cleared, and the test has
    // to delete it itself.
    EXPECT_TRUE(list.Delete(e[2], kDisposeKeep));
    EXPECT_EQ(e[2]->m_pPrev, nullptr);
    EXPECT_EQ(e[2]->m_pNext, nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 3, 4}));
    delete e[2];

    // The first and last elements go here, then the remaining two until the list is empty, so both
    // ends have to be updated along with the neighbours.
    list.Delete(e[0], kDisposeDelete);
    list.Delete(e[4], kDisposeDelete);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    list.Delete(e[1], kDisposeDelete);
    list.Delete(e[3], kDisposeDelete);
    EXPECT_EQ(Ids(list), (std::vector<int>{}));
    EXPECT_EQ(destroyed, (std::vector<int>{2, 0, 4, 1, 3}));

    // Mode 2 only returns the element's block to the memory manager.
    void* block = MemoryManager_Alloc(sizeof(Element), __FILE__, __LINE__, true);
    // The element starts exactly at the block's address, so the list can hand its pointer straight
    // back to the memory manager.
    list.Append(new (block) Element(9, &destroyed));
    list.Delete(static_cast<Element*>(block), kDisposeFree);
    EXPECT_EQ(Ids(list), (std::vector<int>{}));
    // Still five: the destructor of element 9 did not run.
    EXPECT_EQ(destroyed.size(), 5u);
}

TEST(List, AppendKeepsRepeatsAndRemoveAllTakesEveryOccurrence)
{
    List<intptr_t> list;
    for (intptr_t item : {1, 2, 1, 3, 1}) list.Append(item);
    EXPECT_EQ(list.GetCount(), 5);
    // The result is the number of entries removed. The survivors close up in their old order, so 2
    // and 3 land at 0 and 1.
    EXPECT_EQ(list.RemoveAll(1), 3);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0), 2);
    EXPECT_EQ(list.Get(1), 3);
    EXPECT_EQ(list.RemoveAll(7), 0);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(List, AddsEachItemOnceAndDoublesWhenFull)
{
    List<intptr_t> list;
    EXPECT_EQ(list.GetCapacity(), 32);
    for (intptr_t i = 1; i <= 32; ++i) EXPECT_EQ(list.Add(i), int(i - 1));
    // 7 is already stored at index 6, so Add returns that index. The list is full at this point,
    // and a repeated item must not make it grow.
    EXPECT_EQ(list.Add(7), 6);
    EXPECT_EQ(list.GetCount(), 32);
    EXPECT_EQ(list.GetCapacity(), 32);
    EXPECT_EQ(list.Add(33), 32);
    EXPECT_EQ(list.GetCapacity(), 64);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(list.Get(i), intptr_t(i + 1)) << i;
    // Outside the range Get returns 0, so a caller cannot tell a stored 0 from a missing entry by
    // the result alone.
    EXPECT_EQ(list.Get(33), 0);
    EXPECT_EQ(list.Get(-1), 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Add(7), 0);
}

// ---- Arrays ----

namespace {

struct Counted {
    explicit Counted(int* destroyed) : m_pDestroyed(destroyed) {}
    ~Counted() { ++*m_pDestroyed; }
    int* m_pDestroyed;
};

}  // namespace

TEST(cARRAY, OwningArrayDeletesWhatItDrops)
{
    int destroyed = 0;
    {
        // The inner scope ends the array's life before the final count is checked.
        cARRAY_CLASS<Counted> array(6);
        // Entry 2 is left null, so there are five objects for six entries. The array owns them
        // from here on.
        for (int i = 0; i < 6; ++i)
            if (i != 2) array[i] = new Counted(&destroyed);
        array.SetLength(6);
        EXPECT_EQ(destroyed, 0);
        array.SetLength(3);  // drops 3, 4, 5
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(array.GetLength(), 3);
        array.SetLength(6);  // the kept block must not bring the dropped pointers back
        for (int i = 3; i < 6; ++i) EXPECT_EQ(array[i], nullptr) << i;
        // Get checks the range and answers null for an index equal to the length or below zero.
        EXPECT_EQ(array.Get(6), nullptr);
        EXPECT_EQ(array.Get(-1), nullptr);
        // Entries 0 and 1 are deleted, which brings the count from 3 to 5, and the empty entry
        // adds nothing. Length 0 also gives up the block itself.
        array.SetLength(0);  // entry 2 is empty
        EXPECT_EQ(destroyed, 5);
        EXPECT_EQ(array.GetItems(), nullptr);
        array.SetLength(2);
        array[1] = new Counted(&destroyed);
    }
    EXPECT_EQ(destroyed, 6);  // the destructor empties the array too

    // This array only borrows its entries. The object is a local that must not be deleted, so
    // emptying the array has to leave the count at 6.
    cARRAY_CLASS_NO_DELETE<Counted> borrowed(2);
    Counted kept(&destroyed);
    borrowed[0] = &kept;
    borrowed.SetLength(0);
    EXPECT_EQ(destroyed, 6);
    EXPECT_EQ(borrowed.GetLength(), 0);
}

TEST(cARRAY, MemoryArrayFreesOnlyTrackedBlocks)
{
    // Static storage does not come from the memory manager, so the array has to recognise this
    // pointer and leave it alone.
    static char outside[16];
    cARRAY_MEMORY<char> array(3);
    array[0] = static_cast<char*>(MemoryManager_Alloc(1000, __FILE__, __LINE__, false));
    array[1] = outside;
    ASSERT_TRUE(MemoryManager_IsTracked(array[0]));
    array.SetLength(0);
    EXPECT_EQ(array.GetLength(), 0);
    EXPECT_EQ(array.GetItems(), nullptr);
}

TEST(cARRAY, StructureArrayKeepsRecordsAndClearsNewOnes)
{
    struct Record {
        int32_t a;
        double b;
    };
    cARRAY_STRUCTURE<Record> array(2);
    array[0] = {1, 1.5};
    array[1] = {2, 2.5};
    // Shrinking to one record drops {2, 2.5}. Growing again must clear entry 1, or the old 2 would
    // show up in the loop below.
    array.SetLength(1);
    array.SetLength(40);
    EXPECT_EQ(array[0].a, 1);
    EXPECT_EQ(array[0].b, 1.5);
    for (int i = 1; i < 40; ++i) EXPECT_EQ(array[i].a, 0) << i;
    array.SetLength(0);
    EXPECT_EQ(array.GetItems(), nullptr);
}

TEST(cARRAY, ListAddFillsAHoleBeforeGrowing)
{
    int destroyed = 0;
    // Starts with two entries and grows by three when no hole is left.
    cARRAY_CLASS_LIST<Counted> list(2, 3);
    EXPECT_EQ(list.Add(new Counted(&destroyed)), 0);
    EXPECT_EQ(list.Add(new Counted(&destroyed)), 1);
    EXPECT_EQ(list.GetLength(), 2);

    delete list[0];
    // The null marks the entry as a hole for Add. It also keeps the list from deleting the same
    // object again later.
    list[0] = nullptr;
    EXPECT_EQ(list.Add(new Counted(&destroyed)), 0);
    EXPECT_EQ(list.GetLength(), 2);

    EXPECT_EQ(list.Add(new Counted(&destroyed)), 2);  // full: grows by its step
    // The length goes from 2 to 2 + 3 = 5. GetCount reports only the three filled entries.
    EXPECT_EQ(list.GetLength(), 5);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(4), nullptr);
    EXPECT_EQ(list.Get(5), nullptr);

    list.SetLength(0);
    // One object was deleted by hand and three by the list.
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Add(new Counted(&destroyed)), 0);
    // Growing from an empty list uses the same step of three.
    EXPECT_EQ(list.GetLength(), 3);
}
