// ds_maps: the engine's maps of asynchronous results (keys of either kind,
// first value kept) and the table of maps by index; keys of every kind, the
// hash order of iteration, set, delete, copy, clear, and any bucket count.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/Ds_Map.h"
#include "DsValues.h"

namespace {

// The value under the key as text or number, "none" when absent.
std::string Lookup(const CDS_Map* map, RValue key)
{
    const CDS_MapEntry* entry = CDS_Map_Find(map, &key);
    RValue_Release(&key);
    if (entry == nullptr) return "none";
    if (RValue_Kind(&entry->value) == VALUE_STRING) return RValue_GetStringPtr(&entry->value);
    return std::to_string(entry->value.val);
}

} // namespace

TEST(DsMap, PairsMapKeysToTheTextWhenGivenElseTheRealAndKeepTheFirst)
{
    const int32_t index = DsMap_CreateWithPairs(3, "a", 5.0, static_cast<const char*>(nullptr), "b", 0.0, "c",
                                                "a", 2.0, "x");
    CDS_Map* map = DsMap_FromIndex(index);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CDS_Map_Size(map), 2);
    EXPECT_EQ(Lookup(map, Text("a")), std::to_string(5.0));
    EXPECT_EQ(Lookup(map, Text("b")), "c");
    EXPECT_EQ(Lookup(map, Text("z")), "none");
    DsMap_DestroyIndex(index);
}

TEST(DsMap, NumberKeysMatchByValueAcrossKindsAndAddNeverOverwrites)
{
    CDS_Map map;
    RValue five = Real(5), one = Real(1), two = Real(2), word = Text("five");
    EXPECT_TRUE(CDS_Map_Add(&map, &five, &one));
    EXPECT_FALSE(CDS_Map_Add(&map, &five, &two));
    EXPECT_TRUE(CDS_Map_Add(&map, &word, &two));  // the text "five" is another key

    RValue intFive{};
    RValue_SetInt32(&intFive, 5);
    EXPECT_EQ(Lookup(&map, intFive), std::to_string(1.0));
    EXPECT_EQ(Lookup(&map, Real(5.0 + 1e-12)), "none");  // equal within the precision, other bits

    EXPECT_TRUE(CDS_Map_Replace(&map, &five, &two));
    EXPECT_EQ(Lookup(&map, Real(5)), std::to_string(2.0));
    RValue six = Real(6);
    EXPECT_FALSE(CDS_Map_Replace(&map, &six, &one));
    EXPECT_EQ(CDS_Map_Size(&map), 3);

    CDS_Map_Clear(&map);
    EXPECT_EQ(CDS_Map_Size(&map), 0);
    EXPECT_EQ(Lookup(&map, Real(5)), "none");
    RValue_Release(&word);
}

TEST(DsMap, FreedSlotsAreReusedLowestFirstAndTheTableGrows)
{
    std::vector<int32_t> made;
    for (int i = 0; i < 40; ++i) made.push_back(DsMap_CreateWithPairs(0));
    for (size_t i = 1; i < made.size(); ++i) EXPECT_NE(made[i], made[i - 1]);
    for (int32_t index : made) EXPECT_NE(DsMap_FromIndex(index), nullptr) << index;

    DsMap_DestroyIndex(made[30]);
    DsMap_DestroyIndex(made[5]);
    DsMap_DestroyIndex(made[5]);  // the second finds the slot empty
    EXPECT_EQ(DsMap_FromIndex(made[5]), nullptr);
    EXPECT_EQ(DsMap_CreateWithPairs(0), made[5]);
    EXPECT_EQ(DsMap_CreateWithPairs(0), made[30]);

    for (int32_t index : {-1, 1 << 30}) EXPECT_EQ(DsMap_FromIndex(index), nullptr) << index;
    for (int32_t index : made) DsMap_DestroyIndex(index);
}

TEST(DsMap, TryAddRealNeedsAKeyAndALiveMap)
{
    const int32_t index = DsMap_CreateWithPairs(0);
    EXPECT_TRUE(DsMap_TryAddReal(index, "x", 3));
    EXPECT_FALSE(DsMap_TryAddReal(index, nullptr, 3));
    EXPECT_EQ(Lookup(DsMap_FromIndex(index), Text("x")), std::to_string(3.0));
    DsMap_DestroyIndex(index);
    EXPECT_FALSE(DsMap_TryAddReal(index, "x", 3));
}

namespace {

// The CRC-32 the map hashes its keys with, written out bit by bit: reflected
// polynomial 0xEDB88320, initial value 0xFFFFFFFF, no final inversion.
uint32_t Crc(const void* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
    }
    return crc;
}

// The keys in table order, as text, read off the table itself.
std::vector<std::string> KeyOrder(const CDS_Map* map)
{
    std::vector<std::string> keys;
    HashIterator<CDS_MapEntry> it;
    for (const CDS_MapEntry* entry = HashIterator_Begin(it, map->m_pTable); entry != nullptr;
         entry = HashIterator_Next(it))
        keys.push_back(Describe(&entry->key));
    return keys;
}

// The keys as game code walks them: the first, then each one's next.
std::vector<std::string> WalkedOrder(const CDS_Map* map)
{
    std::vector<std::string> keys;
    for (const CDS_MapEntry* entry = CDS_Map_FindFirst(map); entry != nullptr;
         entry = CDS_Map_FindNext(map, &entry->key))
        keys.push_back(Describe(&entry->key));
    return keys;
}

void Put(CDS_Map* map, RValue key, RValue value)
{
    CDS_Map_Add(map, &key, &value);
    RValue_Release(&key);
    RValue_Release(&value);
}

} // namespace

// The walk visits buckets upwards (the low bits of the CRC of a real's eight
// bytes or of a text), each bucket in insertion order.
TEST(DsMap, IterationFollowsTheKeyHashBucketByBucket)
{
    struct Key {
        std::string text;  // empty: the real
        double real;
    };
    std::vector<Key> keys;
    for (int i = 0; i < 24; ++i) keys.push_back({"", double(i) * 1.5});
    for (int i = 0; i < 24; ++i) keys.push_back({"key" + std::to_string(i), 0});
    for (int buckets : {256, 16, 1}) {
        CDS_Map map(buckets);
        struct Expected {
            uint32_t bucket;
            size_t order;
            std::string name;
        };
        std::vector<Expected> expected;
        for (size_t i = 0; i < keys.size(); ++i) {
            const Key& key = keys[i];
            const uint32_t hash = key.text.empty() ? Crc(&key.real, 8) : Crc(key.text.data(), key.text.size());
            RValue value = key.text.empty() ? Real(key.real) : Text(key.text.c_str());
            expected.push_back({hash & uint32_t(buckets - 1), i, Describe(&value)});
            Put(&map, value, Real(0));
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Expected& a, const Expected& b) { return a.bucket < b.bucket; });
        std::vector<std::string> names;
        for (const Expected& e : expected) names.push_back(e.name);
        EXPECT_EQ(KeyOrder(&map), names) << buckets << " buckets";
        EXPECT_EQ(WalkedOrder(&map), names) << buckets << " buckets";
        const CDS_MapEntry* last = CDS_Map_FindLast(&map);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Describe(&last->key), names.back());
    }
}

TEST(DsMap, OneKeyForEveryNumericKindAndEqualRealsOfOtherBitsAreTwo)
{
    CDS_Map map;
    Put(&map, Real(1), Text("real"));
    RValue int64One{};
    RValue_SetInt64(&int64One, 1);
    RValue boolTrue{};
    RValue_SetBool(&boolTrue, true);
    for (RValue key : {Int32(1), int64One, boolTrue}) EXPECT_EQ(Lookup(&map, key), "real") << Describe(&key);
    Put(&map, Text("1"), Text("text"));
    EXPECT_EQ(CDS_Map_Size(&map), 2);

    // 0.1 + 0.2 and 0.3 are equal within the precision but not in their bits.
    Put(&map, Real(0.1 + 0.2), Text("sum"));
    Put(&map, Real(0.3), Text("three tenths"));
    EXPECT_EQ(CDS_Map_Size(&map), 4);
    EXPECT_EQ(Lookup(&map, Real(0.3)), "three tenths");
    // The walk compares by value alone: it starts after whichever comes first.
    RValue probe = Real(0.3);
    const CDS_MapEntry* next = CDS_Map_FindNext(&map, &probe);
    const std::vector<std::string> order = KeyOrder(&map);  // both print as "real 0.3"
    const auto first = std::find(order.begin(), order.end(), "real 0.3");
    ASSERT_NE(first, order.end());
    if (first + 1 == order.end()) EXPECT_EQ(next, nullptr);
    else EXPECT_EQ(Describe(&next->key), *(first + 1));
}

TEST(DsMap, NeighboursEndAtEitherEndAndForAbsentKeys)
{
    CDS_Map map(1);  // one bucket: table order is insertion order
    for (const char* key : {"a", "b", "c"}) Put(&map, Text(key), Real(0));
    struct Case {
        const char* key;
        const char* previous;
        const char* next;
    } cases[] = {{"a", "none", "string b"}, {"b", "string a", "string c"}, {"c", "string b", "none"},
                 {"z", "none", "none"}};
    for (const Case& c : cases) {
        RValue key = Text(c.key);
        const CDS_MapEntry* previous = CDS_Map_FindPrevious(&map, &key);
        const CDS_MapEntry* next = CDS_Map_FindNext(&map, &key);
        EXPECT_EQ(previous != nullptr ? Describe(&previous->key) : "none", c.previous) << c.key;
        EXPECT_EQ(next != nullptr ? Describe(&next->key) : "none", c.next) << c.key;
        RValue_Release(&key);
    }
    CDS_Map empty;
    EXPECT_EQ(CDS_Map_FindFirst(&empty), nullptr);
    EXPECT_EQ(CDS_Map_FindLast(&empty), nullptr);
}

TEST(DsMap, SetOverwritesKeyAndValueAndHandsBackThePreviousValue)
{
    CDS_Map map;
    RValue previous = Undefined();
    RValue key = Real(5), one = Real(1), two = Real(2), five = Int32(5);
    CDS_Map_Set(&map, &key, &one, &previous);
    EXPECT_EQ(Describe(&previous), "real 1") << "an absent key: the new value";
    CDS_Map_Set(&map, &five, &two, &previous);
    EXPECT_EQ(Describe(&previous), "real 1") << "a present key: the old value";
    EXPECT_EQ(CDS_Map_Size(&map), 1);
    const CDS_MapEntry* entry = CDS_Map_FindFirst(&map);
    EXPECT_EQ(Describe(&entry->key), "int32 5") << "the given key replaces the stored one";
    EXPECT_EQ(Describe(&entry->value), "real 2");
    EXPECT_TRUE(CDS_Map_Exists(&map, &key)) << "and real 5 still finds it";
}

TEST(DsMap, DeleteRemovesTheEqualKeyNotAnotherOfTheSameHash)
{
    // Two texts whose hashes collide, found by search so that the test does
    // not depend on a hand-picked pair.
    std::vector<std::string> pair;
    std::unordered_map<uint32_t, std::string> seen;
    std::mt19937 random(7);
    for (int i = 0; pair.empty(); ++i) {
        ASSERT_LT(i, 2000000);
        // Twelve varied letters: texts that differ in more than 32 bits, as
        // a collision needs.
        std::string text(12, 'a');
        for (char& c : text) c = char('a' + random() % 26);
        const auto [place, added] = seen.emplace(Crc(text.data(), text.size()), text);
        if (!added) pair = {place->second, text};
    }
    RValue present = Text(pair[0].c_str()), absent = Text(pair[1].c_str());
    ASSERT_EQ(CDS_Map_HashKey(&present), CDS_Map_HashKey(&absent));
    CDS_Map map;
    Put(&map, Text(pair[0].c_str()), Real(1));
    CDS_Map_Delete(&map, &absent);
    EXPECT_TRUE(CDS_Map_Exists(&map, &present));
    CDS_Map_Delete(&map, &present);
    EXPECT_TRUE(CDS_Map_Empty(&map));
    RValue_Release(&present);
    RValue_Release(&absent);
}

TEST(DsMap, AnyBucketCountWorksAndNoneBelowOneIsMade)
{
    for (int buckets : {0, -7, 1, 3, 100, 256}) {
        CDS_Map map(buckets);
        EXPECT_GE(map.m_pTable->GetBucketCount(), 1) << buckets;
        for (int i = 0; i < 50; ++i) Put(&map, Real(i), Real(i * 2));
        EXPECT_EQ(CDS_Map_Size(&map), 50) << buckets;
        EXPECT_EQ(Lookup(&map, Real(49)), std::to_string(98.0)) << buckets;
        EXPECT_EQ(KeyOrder(&map).size(), 50u) << buckets;
    }
}

TEST(DsMap, ClearDestroysWhatMarkedValuesOwnAndCopyShares)
{
    const int32_t nested = DsMap_CreateWithPairs(0);
    const int32_t plain = DsMap_CreateWithPairs(0);
    CDS_Map map;
    RValue owned = Real(nested);
    owned.kind |= kDsMarkMap;
    Put(&map, Text("owned"), owned);
    Put(&map, Text("plain"), Real(plain));

    // A copy names the same nested map; onto itself it keeps everything.
    CDS_Map copy(4);
    CDS_Map_Copy(&copy, &map);
    CDS_Map_Copy(&copy, &copy);
    EXPECT_EQ(CDS_Map_Size(&copy), 2);
    EXPECT_EQ(copy.m_pTable->GetBucketCount(), 4);
    RValue key = Text("owned");
    EXPECT_EQ(Describe(&CDS_Map_Find(&copy, &key)->value), "real " + std::to_string(nested) + " +map");

    CDS_Map_Clear(&map);
    EXPECT_EQ(DsMap_FromIndex(nested), nullptr);
    EXPECT_NE(DsMap_FromIndex(plain), nullptr);
    CDS_Map_Clear(&copy);  // its nested map is gone already: nothing happens twice
    EXPECT_NE(DsMap_FromIndex(plain), nullptr);
    RValue_Release(&key);
    Ds_DestroyAll();
}
