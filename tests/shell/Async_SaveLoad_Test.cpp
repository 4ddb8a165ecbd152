// The request record of buffer saves and loads on the asynchronous list: its
// work runs once, and its completion gives the save/load event and its map.
#include <gtest/gtest.h>

#include <cstring>

#include "data/Buffer_Async.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/MemoryManager.h"
#include "shell/Async_SaveLoad.h"
#include "support/FileRulesScope.h"

namespace {

// Queues one hand-built save group and calls the record's callbacks directly, with no pass over
// the list: the step work writes the file and finishes the record, then the completion makes the
// map. The texts are copied to MEMORY_ALLOC blocks because the group owns them and is freed with
// its record by Async_Free.
char* Copy(const char* text)
{
    char* copy = static_cast<char*>(MEMORY_ALLOC(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

TEST(AsyncSaveLoad, TheRecordWorksOnceAndCompletesWithItsIdAndStatus)
{
    FileRulesScope files("async-save-load");
    auto* group = new BufferAsyncGroup;
    group->save = true;
    group->name = Copy("default");
    group->entries = new BufferAsyncEntry;
    group->entries->name = Copy("saved.bin");
    group->entries->data = reinterpret_cast<uint8_t*>(Copy("xy"));
    // Leaves out the terminating null that Copy adds, so the file holds just "xy".
    group->entries->size = 2;

    const int32_t id = Buffer_QueueAsyncRequest(group);
    HTTP_REQ_CONTEXT* record = Async_RequestList;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_ID, id);
    EXPECT_EQ(record->m_Status, kHttpStatusRunning);
    record->m_pPerStep(record);
    EXPECT_EQ(record->m_Status, kHttpStatusFinished);
    EXPECT_EQ(files.Read("save/default/saved.bin"), "xy");

    int32_t map = -1;
    EXPECT_EQ(record->m_pCompletion(record, record->m_pUserData, &map), 72);
    CDS_Map* contents = DsMap_FromIndex(map);
    ASSERT_NE(contents, nullptr);
    for (const char* key : {"id", "status", "error"}) {
        RValue k;
        RValue_SetString(&k, key);
        const CDS_MapEntry* entry = CDS_Map_Find(contents, &k);
        RValue_Release(&k);
        ASSERT_NE(entry, nullptr) << key;
        // Expects the record's own id, status 1 for the save that worked, and error 0.
        EXPECT_EQ(entry->value.val, std::strcmp(key, "id") == 0 ? double(id) : std::strcmp(key, "status") == 0 ? 1.0 : 0.0)
            << key;
    }
    // The completion was called by hand, so no delivery destroys its map; the test does.
    Ds_DestroyAll();
    Async_Free();  // the record goes with its group
    EXPECT_EQ(Async_RequestList, nullptr);
}

} // namespace
