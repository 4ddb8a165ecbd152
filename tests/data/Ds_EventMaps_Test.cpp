// The maps and lists the engine builds for asynchronous events: adds that never
// overwrite, nested lists and maps owned by their holder, the locked adds for
// other threads, and the reports of bad indices.
#include <gtest/gtest.h>

#include <string>

#include "data/Ds_Containers.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "DsValues.h"
#include "support/ErrorCapture.h"

namespace {

// Takes the key by value and releases it itself, so a caller can pass Text("r") inline without
// leaking the text.
std::string Lookup(int32_t map, RValue key)
{
    const CDS_MapEntry* entry = CDS_Map_Find(DsMap_FromIndex(map), &key);
    // The key can go before the entry is read: the entry lives in the map, and the key served only
    // to find it.
    RValue_Release(&key);
    return entry != nullptr ? Describe(&entry->value) : "absent";
}

class DsEventMaps : public testing::Test {
protected:
    // Tests leave maps and lists behind; destroying them all here lets the next test start with
    // empty tables.
    void TearDown() override { Ds_DestroyAll(); }
    ErrorCapture errors;
};

} // namespace

TEST_F(DsEventMaps, AddsStoreTheirKindsAndNeverOverwrite)
{
    const int32_t m = DsMap_CreateIndex();
    DsMap_AddReal(m, "r", 5);
    // The second add under "r" must change nothing, so the lookup below still reads 5, and the
    // refusal is not reported as an error.
    DsMap_AddReal(m, "r", 6);
    DsMap_AddInt(m, "i", 7);
    // The 64-bit add keeps its kind, while the plain int add above is stored as a real. A double
    // of this size holds only multiples of 16, so 76561197960287930 would come back as
    // 76561197960287936.
    DsMap_AddInt64(m, "id", 76561197960287930LL);
    DsMap_AddString(m, "s", "text");
    EXPECT_TRUE(DsMap_AddStringLocked(m, "t", "locked"));
    EXPECT_FALSE(DsMap_AddRealLocked(m, "t", 1)) << "present";
    EXPECT_EQ(Lookup(m, Text("r")), "real 5");
    EXPECT_EQ(Lookup(m, Text("i")), "real 7");
    EXPECT_EQ(Lookup(m, Text("id")), "int64 76561197960287930");
    EXPECT_EQ(Lookup(m, Text("s")), "string text");
    EXPECT_EQ(Lookup(m, Text("t")), "string locked");
    EXPECT_TRUE(errors.Take().empty());

    DsMap_ClearIndex(m);
    EXPECT_EQ(CDS_Map_Size(DsMap_FromIndex(m)), 0);
}

TEST_F(DsEventMaps, NestedListsAndMapsGoWithTheirHolder)
{
    const int32_t m = DsMap_CreateIndex();
    const int32_t l = DsList_CreateIndex();
    // The map stores the list's index as a real with a list mark on its kind. The mark is what
    // makes the map the owner.
    DsMap_AddList(m, "items", l);
    EXPECT_EQ(Lookup(m, Text("items")), "real " + std::to_string(l) + " +list");

    const int32_t entries = DsList_CreateIndex();
    const int32_t entry = DsMap_CreateIndex();
    DsList_AddInt64(entries, 12);
    DsList_AddMap(entries, entry);
    const CDS_List* list = DsList_FromIndex(entries);
    EXPECT_EQ(Describe(CDS_List_Get(list, 0)), "int64 12");
    EXPECT_EQ(Describe(CDS_List_Get(list, 1)), "real " + std::to_string(entry) + " +map");
    RValue handedOut = Undefined();
    // Copying out drops the mark, so the copy does not count as a second owner of the map.
    DsValue_CopyOut(&handedOut, CDS_List_Get(list, 1));
    EXPECT_EQ(Describe(&handedOut), "real " + std::to_string(entry)) << "game code sees a plain real";

    DsMap_DestroyIndex(m);
    EXPECT_EQ(g_DsLists.Get(l), nullptr);
    // Clearing is enough to destroy a marked map inside; the outer list itself lives on until
    // TearDown.
    DsList_ClearIndex(entries);
    EXPECT_EQ(DsMap_FromIndex(entry), nullptr);
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsEventMaps, BadIndicesAreReportedAsTheBuiltinsReportThem)
{
    const std::string notExist = "Data structure with index does not exist.";
    // The only structure this test makes, so index 9 in the cases names neither a map nor a list.
    const int32_t m = DsMap_CreateIndex();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and get the live map's
        // index as an argument.
        void (*call)(int32_t map);
        std::string report;
    } cases[] = {
        {"add to no map", [](int32_t) { DsMap_AddReal(9, "k", 1); }, notExist},
        {"clear no map", [](int32_t) { DsMap_ClearIndex(9); }, notExist},
        {"add no list", [](int32_t map) { DsMap_AddList(map, "k", 9); }, "Invalid list index for value"},
        {"append to no list", [](int32_t) { DsList_AddInt64(9, 1); }, notExist},
        {"map into no list", [](int32_t map) { DsList_AddMap(9, map); }, notExist},
    };
    for (const Case& c : cases) {
        c.call(m);
        EXPECT_NE(errors.Take().find(c.report), std::string::npos) << c.what;
    }
    // A refused list must not leave its key "k" behind in the live map.
    EXPECT_EQ(CDS_Map_Size(DsMap_FromIndex(m)), 0);

    // The locked adds are silent.
    DsMap_DestroyIndex(m);
    EXPECT_FALSE(DsMap_AddRealLocked(m, "k", 1));
    EXPECT_FALSE(DsMap_AddStringLocked(m, "k", "v"));
    EXPECT_TRUE(errors.Take().empty());
}
