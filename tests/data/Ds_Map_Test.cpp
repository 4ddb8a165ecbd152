// ds_maps as the engine fills them for asynchronous results: keys of either
// kind, first value kept, and the table of maps by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Ds_Map.h"

namespace {

RValue Text(const char* text)
{
    RValue v{};
    RValue_SetString(&v, text);
    return v;
}

RValue Real(double d)
{
    RValue v{};
    RValue_SetReal(&v, d);
    return v;
}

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
