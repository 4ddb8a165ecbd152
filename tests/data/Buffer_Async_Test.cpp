// Asynchronous buffer saves and loads: the builtins, the groups and their
// misuse, and the work and event map of each request (queued here on a list
// of the test's own, as the shell's asynchronous pass would run them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/Buffer_Async.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Runs the buffer save and load builtins by name and then carries their requests through by hand.
// The fixture puts a hook in the service table, so a finished group lands in this list instead of
// a real queue. Run then does the group's work, builds its completion map and hands back the
// status, while the files and buffers show the effect. The list outlives each test, so teardown
// has to free its groups and empty it before the next one starts.
std::vector<BufferAsyncGroup*> s_queued;

// The value under a text key of the map at an index, or null.
const RValue* MapValue(int32_t map, const char* key)
{
    // The key serves the lookup alone and is released before the entry is read. The answer points
    // into the map itself, so it must not be used once the map is gone.
    RValue k = MakeText(key);
    const CDS_MapEntry* entry = CDS_Map_Find(DsMap_FromIndex(map), &k);
    RValue_Release(&k);
    return entry != nullptr ? &entry->value : nullptr;
}

// The id is 1000 plus the new length of the list, so the push has to come first: the first group
// gets 1001, the second 1002. Run counts on this numbering.
int32_t QueueForTest(BufferAsyncGroup* group)
{
    s_queued.push_back(group);
    return 1000 + int32_t(s_queued.size());
}

class BufferAsync : public testing::Test {
protected:
    void SetUp() override { g_BufferAsyncServices.queue = QueueForTest; }
    // Groups are freed before the list is cleared. A group left in the list would be freed again
    // by the next teardown and would move that test's first id away from 1001.
    void TearDown() override
    {
        for (BufferAsyncGroup* group : s_queued) Buffer_AsyncFreeGroup(group);
        s_queued.clear();
        g_BufferAsyncServices.queue = nullptr;
        Buffer_AsyncReset();
        Buffer_FreeAll();
        Ds_DestroyAll();
    }

    // The number is taken before the result is released, so the builtin's value does not outlive
    // the call.
    double Call(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        double n = RValue_ToReal(&result);
        RValue_Release(&result);
        return n;
    }
    int32_t Buffer(int32_t size, int32_t kind = eBuffer_Fixed)
    {
        return Buffer_Create(size, kind, 1);
    }
    // Runs the last request as the asynchronous pass would: "status" of its map.
    double Run(size_t request)
    {
        // EXPECT_LT records a failure but does not leave the function, so the check below it still
        // has to turn back an index past the end.
        EXPECT_LT(request, s_queued.size());
        if (request >= s_queued.size()) return -1;
        // The work comes before the map, which reports its outcome. Request 0 is passed as id
        // 1001, matching what QueueForTest answered for it.
        Buffer_AsyncWork(s_queued[request]);
        const int32_t map = Buffer_AsyncCompletionMap(int32_t(1001 + request), s_queued[request]);
        const RValue* status = MapValue(map, "status");
        const RValue* id = MapValue(map, "id");
        const RValue* error = MapValue(map, "error");
        // A missing key reads as -1, which neither the id nor the error can match, so an absent
        // entry fails just as a wrong one does.
        EXPECT_EQ(id != nullptr ? id->val : -1, 1001.0 + double(request));
        EXPECT_EQ(error != nullptr ? error->val : -1, 0.0);
        return status != nullptr ? status->val : -1;
    }

    BuiltinRegistryScope registry;
    ErrorCapture errors;
    FileRulesScope files{"buffer-async"};
};

TEST_F(BufferAsync, ASingleSaveIsARequestOfItsOwnWrittenToTheDefaultFolder)
{
    const int32_t b = Buffer(4);
    Buffer_FromIndex(b)->WriteBytes("abcd", 1, 4);
    // Size 1 is not meant here: the arguments are offset 1 and length 2, so of "abcd" the bytes
    // "bc" are saved. With no group open the call queues at once and answers the request id.
    EXPECT_EQ(Call("buffer_save_async", {MakeReal(b), MakeText("one.bin"), MakeReal(1), MakeReal(2)}), 1001);
    // Later changes to the buffer do not reach the file.
    Buffer_FromIndex(b)->m_pData[1] = 'X';
    // The file is written here, after the buffer became "aXcd". Reading the live buffer at this
    // point would give "Xc".
    EXPECT_EQ(Run(0), 1.0);
    EXPECT_EQ(files.Read("save/default/one.bin"), "bc");
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferAsync, AGroupWritesEveryFileIntoItsFolderAsOneRequest)
{
    const int32_t b = Buffer(2);
    Buffer_FromIndex(b)->WriteBytes("hi", 1, 2);
    Call("buffer_async_group_begin", {MakeText("slot1")});
    EXPECT_EQ(Call("buffer_async_group_option", {MakeText("subtitle"), MakeText("Saving")}), 1);
    {
        // An unknown option is answered with 0 and a debug line, not with an error, which the
        // empty error list at the end confirms.
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Call("buffer_async_group_option", {MakeText("colour"), MakeReal(1)}), 0);
        EXPECT_NE(debug.Text().find("unknown option colour passed to F_BUFFER_Async_Group_Option"),
                  std::string::npos);
    }
    // Inside a group a save answers -1 and queues nothing. Length -1 takes the whole buffer here,
    // giving "hi", while offset 1 with length 1 gives "i".
    EXPECT_EQ(Call("buffer_save_async", {MakeReal(b), MakeText("a.bin"), MakeReal(0), MakeReal(-1)}), -1);
    EXPECT_EQ(Call("buffer_save_async", {MakeReal(b), MakeText("b.bin"), MakeReal(1), MakeReal(1)}), -1);
    EXPECT_TRUE(s_queued.empty());
    // Ending the group queues both saves together, so the id comes from this call.
    EXPECT_EQ(Call("buffer_async_group_end", {}), 1001);
    ASSERT_EQ(s_queued.size(), 1u);
    EXPECT_EQ(Run(0), 1.0);
    EXPECT_EQ(files.Read("save/slot1/a.bin"), "hi");
    EXPECT_EQ(files.Read("save/slot1/b.bin"), "i");
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferAsync, LoadsGrowTheirBufferAndMissingFilesOrBuffersFailTheRequest)
{
    // The file is 100 bytes and the buffer 10. Even a fixed buffer is enlarged to fit, and byte 99
    // shows that the content arrived up to its end.
    files.Write("save/default/big.bin", std::string(100, 'z'));
    const int32_t fixed = Buffer(10);
    Call("buffer_load_async", {MakeReal(fixed), MakeText("big.bin"), MakeReal(0), MakeReal(-1)});
    EXPECT_EQ(Run(0), 1.0);
    EXPECT_EQ(Buffer_FromIndex(fixed)->m_size, 100);
    EXPECT_EQ(Buffer_FromIndex(fixed)->m_pData[99], 'z');

    const int32_t kept = Buffer(3);
    Call("buffer_load_async", {MakeReal(kept), MakeText("missing.bin"), MakeReal(0), MakeReal(-1)});
    // Each load outside a group is a request of its own, so this one is at position 1. It fails
    // with status 0 and leaves the buffer at its 3 bytes.
    EXPECT_EQ(Run(1), 0.0);
    EXPECT_EQ(Buffer_FromIndex(kept)->m_size, 3);

    // A buffer deleted before the work runs is looked up again, not touched.
    const int32_t gone = Buffer(3);
    Call("buffer_load_async", {MakeReal(gone), MakeText("big.bin"), MakeReal(0), MakeReal(-1)});
    Buffer_FreeIndex(gone);
    EXPECT_EQ(Run(2), 0.0);
    // The failed load must not bring a buffer back under the freed index.
    EXPECT_EQ(Buffer_FromIndex(gone), nullptr);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferAsync, GroupMisuseStopsTheGame)
{
    const int32_t b = Buffer(2);
    // Each file exists in one area only, so the two loads of the mixed case cannot be served from
    // the same place.
    files.Write("game/bundled.bin", "b");
    files.Write("save/only-saved.bin", "s");
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<RValue>>> calls;
        const char* message;
    } cases[] = {
        {"blank in the name", {{"buffer_async_group_begin", {MakeText("my slot")}}},
         "Group name should not contain whitespace or slash characters."},
        {"slash in the name", {{"buffer_async_group_begin", {MakeText("a/b")}}},
         "Group name should not contain whitespace or slash characters."},
        {"second begin",
         {{"buffer_async_group_begin", {MakeText("g")}}, {"buffer_async_group_begin", {MakeText("h")}}},
         "only one buffer group at a time"},
        {"end without begin", {{"buffer_async_group_end", {}}}, "no matching buffer_group_begin"},
        {"empty group",
         {{"buffer_async_group_begin", {MakeText("g")}}, {"buffer_async_group_end", {}}},
         "no content in group to save"},
        {"save after load",
         {{"buffer_async_group_begin", {MakeText("g")}},
          {"buffer_load_async", {MakeReal(b), MakeText("x"), MakeReal(0), MakeReal(-1)}},
          {"buffer_save_async", {MakeReal(b), MakeText("y"), MakeReal(0), MakeReal(-1)}}},
         "mixing async save and loads in the same group"},
        {"bundle and save area mixed",
         {{"buffer_async_group_begin", {MakeText("g")}},
          {"buffer_load_async", {MakeReal(b), MakeText("bundled.bin"), MakeReal(0), MakeReal(-1)}},
          {"buffer_load_async", {MakeReal(b), MakeText("only-saved.bin"), MakeReal(0), MakeReal(-1)}},
          {"buffer_async_group_end", {}}},
         "Do not mix buffer loads from bundle and savedata in one group."},
        {"no such buffer", {{"buffer_save_async", {MakeReal(77), MakeText("x"), MakeReal(0), MakeReal(1)}}},
         "Illegal Buffer Index 77"},
    };
    // The reset keeps a group that one case left open from turning the next case's begin into a
    // second begin. The arguments are moved out of the table, so a case can run just once.
    for (Case& c : cases) {
        Buffer_AsyncReset();
        for (auto& [name, args] : c.calls) Call(name, std::move(args));
        const std::string text = errors.Take();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
    }
}

} // namespace
