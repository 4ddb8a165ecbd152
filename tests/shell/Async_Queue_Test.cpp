// The asynchronous request queue, delivering to one instance whose "other"
// handlers log the subtype, the async_load they read and the map's "n" (the
// save/load event's handler logs its "id" and "status").
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/IBuffer.h"
#include "foundation/RefArray.h"
#include "shell/Async_Queue.h"
#include "shell/Async_SaveLoad.h"
#include "support/BuiltinCall.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"

namespace {

// Tests post results or link records by hand, call Async_ProcessRequests themselves, and compare
// what was logged with what they expect. A delivery runs the listener's handler, which reads its
// map through async_load and adds to s_log or s_results; a record's own callbacks add to s_trail
// instead, so the order of completion, cleanup and deletion can be checked. These logs are shared
// by the whole file, and the fixture empties them before each test. Maps are remembered by index,
// so a test can ask after the pass whether the queue destroyed them.
const char* const kNoText = nullptr;

struct Seen {
    int32_t subtype, map;
    double n;  // the map's "n", or -1 without a map
    bool operator==(const Seen&) const = default;
};
// At file scope because the handlers and record callbacks are plain functions with no way to reach
// the fixture.
std::vector<Seen> s_log;
std::vector<std::string> s_trail;
bool s_reposted = false;

int32_t MapWithN(double n)
{
    return DsMap_CreateWithPairs(1, "n", n, kNoText);
}

// The number under a key of a map, or -1.
double MapNumber(int32_t map, const char* name)
{
    // A missing map and a missing key both give -1, so the tests put other numbers under "n".
    double n = -1;
    if (CDS_Map* contents = DsMap_FromIndex(map)) {
        RValue key{};
        RValue_SetString(&key, name);
        if (CDS_MapEntry* entry = CDS_Map_Find(contents, &key)) n = entry->value.val;
        RValue_Release(&key);
    }
    return n;
}

// The map the handler sees through the builtin variable async_load.
int32_t LoadedMap(CInstance* self)
{
    RValue loaded{};
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
    // returning int32_t cannot do.
    EXPECT_TRUE(Variable_GetValue(self, Variable_BuiltInFind("async_load"), ARRAY_INDEX_NONE, &loaded));
    return static_cast<int32_t>(loaded.val);
}

// Reads "n" during the event, since the map is gone once the pass has delivered it; the logged
// index alone would not be enough later.
void fsl_seen(CInstance* self, CInstance*)
{
    const int32_t map = LoadedMap(self);
    s_log.push_back({g_CurrentEventNumber, map, MapNumber(map, "n")});
}

// The save/load event: its request's id and status.
struct SaveLoadSeen {
    double id, status;
    bool operator==(const SaveLoadSeen&) const = default;
};
void PrintTo(const SaveLoadSeen& seen, std::ostream* out)
{
    *out << "{id " << seen.id << ", status " << seen.status << "}";
}
std::vector<SaveLoadSeen> s_results;
void fsl_saveload(CInstance* self, CInstance*)
{
    const int32_t map = LoadedMap(self);
    s_results.push_back({MapNumber(map, "id"), MapNumber(map, "status")});
}

// Logs, then posts a new result from inside the event (once).
void fsl_repost(CInstance* self, CInstance* other)
{
    fsl_seen(self, other);
    if (s_reposted) return;
    s_reposted = true;
    // Goes to subtype 62, which the fixture gives to fsl_seen, so the new result is logged there
    // and does not come back to this handler.
    Async_PostEvent(MapWithN(99), 62);
}

// Each value is the position of its function in s_codeTable, so the two must keep the same order;
// kCodeCount sizes the table.
enum Code : int32_t { kSeen, kRepost, kSaveLoad, kCodeCount };
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_seen", {fsl_seen}},
    {"fsl_repost", {fsl_repost}},
    {"fsl_saveload", {fsl_saveload}},
};

// A record that notes its deletion.
class TrailRecord : public HTTP_REQ_CONTEXT {
public:
    using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
    ~TrailRecord() override { s_trail.push_back("delete"); }
};

// What a record's completion does, and what it did.
struct Outcome {
    int32_t subtype = 62;
    bool withMap = true;
    double n = 0;
    int32_t map = -1;
    int steps = 0;
};

int32_t Complete(HTTP_REQ_CONTEXT*, void* data, int32_t* mapId)
{
    auto* outcome = static_cast<Outcome*>(data);
    s_trail.push_back("complete");
    // The same index goes to the queue and to the test. Without a map *mapId is left as the queue
    // set it and outcome->map stays -1.
    if (outcome->withMap) *mapId = outcome->map = MapWithN(outcome->n);
    return outcome->subtype;
}

// Must not touch the user data: a record still linked when a test ends is cleaned up by TearDown,
// after the test's local Outcome is gone.
void Cleanup(HTTP_REQ_CONTEXT*)
{
    s_trail.push_back("cleanup");
}

// Finishes on its second step.
void StepTwice(HTTP_REQ_CONTEXT* record)
{
    s_trail.push_back("step");
    // The count rises before the comparison: the first step makes it 1 and the record keeps
    // running, the second makes it 2 and finishes it.
    if (++static_cast<Outcome*>(record->m_pUserData)->steps == 2) record->m_Status = kHttpStatusFinished;
}

std::vector<int32_t> s_progressMaps;
// The -5 marks a progress report among the results in s_log, and subtype 62 sends it to fsl_seen
// like any of them.
int32_t MakeProgress(HTTP_REQ_CONTEXT*, int32_t* mapId)
{
    *mapId = MapWithN(-5);
    s_progressMaps.push_back(*mapId);
    return 62;
}

class AsyncQueue : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_listener", -100}});
        Give(62, kSeen);
        Give(63, kRepost);
        Give(75, kSeen);
        Give(kAsyncEventSaveLoad, kSaveLoad);
        // Comes after the last Give, so that the lists are built from all four events.
        Object_RebuildEventLists();
        World_AddToRoom(100001, 0);
        Variable_InitWith({Variable_RegisterInstanceBuiltins}, {});
        s_log.clear();
        s_results.clear();
        s_trail.clear();
        s_progressMaps.clear();
        s_reposted = true;  // fsl_repost only logs unless a test arms it
    }
    void TearDown() override
    {
        // Drops the records a test left linked, while the world and the builtin variables still
        // stand.
        Async_Free();
        // A global hook; left set, it would carry over into the tests that follow.
        g_HttpMakeProgressEvent = nullptr;
        Variable_BuiltInFree();
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    static void Give(int32_t subtype, Code code) { World_GiveEvent(0, EVENT_OTHER, subtype, code); }
    // Reads async_load outside any event, with no instance; the tests expect -1 here once a pass
    // is over.
    static double AsyncLoad()
    {
        RValue loaded{};
        Variable_GetValue(nullptr, Variable_BuiltInFind("async_load"), ARRAY_INDEX_NONE, &loaded);
        return loaded.val;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the code table is
    // linked for as long as the world refers to it.
    LinkRecordScope m_code{s_codeTable};
};

} // namespace

TEST_F(AsyncQueue, NewRecordsStartRunningAndLinkAtTheHeadOrTheEnd)
{
    // The last argument chooses the end: false links at the head, true at the tail. Made in the
    // order first, head, tail, the list therefore reads head, first, tail.
    auto* first = new HTTP_REQ_CONTEXT("http://host/a", 4, nullptr, nullptr, nullptr, false);
    auto* head = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    auto* tail = new HTTP_REQ_CONTEXT("b", 0, nullptr, nullptr, nullptr, true);

    EXPECT_EQ(Async_RequestList, head);
    EXPECT_EQ(head->m_pNext, first);
    EXPECT_EQ(first->m_pNext, tail);
    EXPECT_EQ(tail->m_pNext, nullptr);
    // Ids follow the order of creation, not the place in the list: head stands before first but
    // has the next id.
    EXPECT_EQ(head->m_ID, first->m_ID + 1);
    EXPECT_EQ(tail->m_ID, first->m_ID + 2);

    EXPECT_STREQ(first->m_pURL, "http://host/a");
    EXPECT_STREQ(head->m_pURL, "");
    EXPECT_EQ(first->m_Active, 1);
    EXPECT_EQ(first->m_Status, kHttpStatusRunning);
    EXPECT_EQ(first->m_HttpStatus, 0);
    EXPECT_EQ(first->m_ContentLength, -1);
    EXPECT_EQ(first->m_Received, 0);
    EXPECT_EQ(first->m_Capacity, 4);
    ASSERT_NE(first->m_pData, nullptr);
    // A capacity of 4 gives four bytes filled with 0xFF; head, with capacity 0, has no data at
    // all.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first->m_pData[i], 0xFF) << i;
    EXPECT_EQ(head->m_pData, nullptr);

    // Kept apart because the record is deleted by Async_Free, and its header map must be gone with
    // it.
    const int32_t headers = first->m_HeaderMap;
    ASSERT_NE(DsMap_FromIndex(headers), nullptr);
    EXPECT_EQ(CDS_Map_Size(DsMap_FromIndex(headers)), 0);
    Async_Free();
    EXPECT_EQ(Async_RequestList, nullptr);
    EXPECT_EQ(DsMap_FromIndex(headers), nullptr);
}

TEST_F(AsyncQueue, PostedResultsAreDeliveredOnceEachInOrderAndTheirMapsGo)
{
    const int32_t a = MapWithN(1), b = MapWithN(2);
    Async_PostEvent(a, 75);
    Async_PostEvent(b, 62);
    EXPECT_TRUE(s_log.empty());

    Async_ProcessRequests();
    // The second pass would log a result again if the first had left it on the list.
    Async_ProcessRequests();

    EXPECT_EQ(s_log, (std::vector<Seen>{{75, a, 1}, {62, b, 2}}));
    EXPECT_EQ(DsMap_FromIndex(a), nullptr);
    EXPECT_EQ(DsMap_FromIndex(b), nullptr);
    EXPECT_EQ(AsyncLoad(), -1.0);
    EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(AsyncQueue, ARunningRecordWaitsWhileItsStepWorkRunsThenCleansUpBeforeItIsDeleted)
{
    Outcome outcome;
    outcome.n = 7;
    auto* record = new TrailRecord("u", 0, &Complete, &Cleanup, &outcome, true);
    record->m_pPerStep = &StepTwice;
    Outcome idle;
    auto* asleep = new HTTP_REQ_CONTEXT(nullptr, 0, &Complete, &Cleanup, &idle, true);
    asleep->m_pPerStep = &StepTwice;
    // Finished but inactive: were the status alone enough, the first pass would already complete
    // this record.
    asleep->m_Active = 0;
    asleep->m_Status = kHttpStatusFinished;

    Async_ProcessRequests();
    EXPECT_EQ(s_trail, (std::vector<std::string>{"step"}));
    EXPECT_TRUE(s_log.empty());

    Async_ProcessRequests();
    // The second step finishes the record, and the same pass goes on to complete, clean up and
    // delete it.
    EXPECT_EQ(s_trail, (std::vector<std::string>{"step", "step", "complete", "cleanup", "delete"}));
    EXPECT_EQ(s_log, (std::vector<Seen>{{62, outcome.map, 7}}));
    EXPECT_EQ(DsMap_FromIndex(outcome.map), nullptr);
    EXPECT_EQ(Async_RequestList, asleep);  // inactive: never stepped, never delivered
    EXPECT_EQ(idle.steps, 0);
}

TEST_F(AsyncQueue, EveryFinishedRecordIsCleanedUpWhateverItsCompletionGives)
{
    // A result is delivered when there is a completion and its subtype is not below 60. With 59
    // the handler is not called, yet the map is still destroyed; without a map the event still
    // comes, and the handler sees -1.
    struct Case {
        const char* name;
        bool completion;
        int32_t subtype;
        bool withMap;
        bool delivered;
    } cases[] = {
        {"subtype and map", true, 62, true, true},
        {"subtype below 60", true, 59, true, false},
        {"no map", true, 62, false, true},
        {"no completion", false, 62, false, false},
    };
    for (const Case& c : cases) {
        s_log.clear();
        s_results.clear();
        s_trail.clear();
        Outcome outcome;
        outcome.subtype = c.subtype;
        outcome.withMap = c.withMap;
        auto* record = new TrailRecord(nullptr, 0, c.completion ? &Complete : nullptr, &Cleanup, &outcome, true);
        record->m_Status = kHttpStatusFinished;

        Async_ProcessRequests();

        EXPECT_EQ(s_log.size(), c.delivered ? 1u : 0u) << c.name;
        if (c.delivered) {
            EXPECT_EQ(s_log[0].map, outcome.map) << c.name;
        }
        if (c.withMap) {
            EXPECT_EQ(DsMap_FromIndex(outcome.map), nullptr) << c.name;
        }
        ASSERT_GE(s_trail.size(), 2u) << c.name;
        // Only the last two entries are compared, because "complete" stands before them just in
        // the rows that have a completion.
        EXPECT_EQ(std::vector<std::string>(s_trail.end() - 2, s_trail.end()),
                  (std::vector<std::string>{"cleanup", "delete"}))
            << c.name;
        EXPECT_EQ(Async_RequestList, nullptr) << c.name;
        EXPECT_EQ(AsyncLoad(), -1.0) << c.name;
    }
}

TEST_F(AsyncQueue, ProgressIsReportedAgainAfterEachDeliveryInTheSamePass)
{
    g_HttpMakeProgressEvent = &MakeProgress;
    Outcome outcome;
    // Linked at the head and never finished, so it is still there at each look through the list
    // and outlasts the pass.
    auto* progress = new HTTP_REQ_CONTEXT(nullptr, 0, &Complete, nullptr, &outcome, false);
    progress->m_Status = kHttpStatusProgress;
    Async_PostEvent(MapWithN(1), 62);
    Async_PostEvent(MapWithN(2), 62);

    Async_ProcessRequests();

    std::vector<double> seen;
    for (const Seen& s : s_log) seen.push_back(s.n);
    // Two results make three reports: one before each delivery and one after the last, when
    // nothing else is left to deliver.
    EXPECT_EQ(seen, (std::vector<double>{-5, 1, -5, 2, -5}));
    ASSERT_EQ(s_progressMaps.size(), 3u);
    for (int32_t map : s_progressMaps) EXPECT_EQ(DsMap_FromIndex(map), nullptr) << map;
    EXPECT_EQ(Async_RequestList, progress);
    EXPECT_EQ(progress->m_pNext, nullptr);
    EXPECT_TRUE(s_trail.empty());  // a progress report is not the completion
}

TEST_F(AsyncQueue, EventCodeMayPostAResultThatTheSamePassDelivers)
{
    // Arms fsl_repost, which SetUp left logging only.
    s_reposted = false;
    const int32_t first = MapWithN(1);
    Async_PostEvent(first, 63);

    Async_ProcessRequests();

    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_EQ(s_log[0], (Seen{63, first, 1}));
    // The field checks replace a whole Seen because the handler made this map itself and the test
    // does not know its index.
    EXPECT_EQ(s_log[1].subtype, 62);
    EXPECT_EQ(s_log[1].n, 99);
    EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(AsyncQueue, ResultsPostedFromAnotherThreadArriveWholeAndInOrder)
{
    constexpr int kResults = 200;
    std::atomic<bool> done{false};
    // The worker only makes maps and posts them. The handlers run inside Async_ProcessRequests on
    // the test's thread, so s_log is touched by that thread alone.
    std::thread worker([&] {
        for (int i = 0; i < kResults; ++i) Async_PostEvent(MapWithN(i), 62);
        done = true;
    });
    while (!done) Async_ProcessRequests();
    worker.join();
    // Results posted after the loop's last pass, but before done was seen, are still queued; this
    // pass takes them.
    Async_ProcessRequests();

    ASSERT_EQ(s_log.size(), size_t(kResults));
    for (int i = 0; i < kResults; ++i) EXPECT_EQ(s_log[i].n, i) << i;
    EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(AsyncQueue, ShutdownDropsQueuedResultsWithoutDeliveringThem)
{
    const int32_t map = MapWithN(1);
    Async_PostEvent(map, 62);
    Outcome outcome;
    // No pointer is kept: the constructor links the record and the list deletes it.
    new TrailRecord(nullptr, 0, &Complete, &Cleanup, &outcome, true);

    Async_Free();

    EXPECT_TRUE(s_log.empty());
    EXPECT_EQ(DsMap_FromIndex(map), nullptr);
    // There is no "complete" in the trail: shutdown cleans up and deletes without asking for a
    // result.
    EXPECT_EQ(s_trail, (std::vector<std::string>{"cleanup", "delete"}));
    EXPECT_EQ(Async_RequestList, nullptr);
}

namespace {

// Buffer saves and loads queued on the shell's list, as the running game
// queues them; the buffers go with the scope.
struct BufferRequestsScope {
    // m_saved is initialised before this body runs, so it holds the services as they were and the
    // destructor can put them back.
    BufferRequestsScope() { g_BufferAsyncServices.queue = Buffer_QueueAsyncRequest; }
    ~BufferRequestsScope()
    {
        g_BufferAsyncServices = m_saved;
        Buffer_AsyncReset();
        Buffer_FreeAll();
    }
    BufferAsyncServices m_saved = g_BufferAsyncServices;
};

} // namespace

// A buffer request is bound to the buffer it was made for, not to its index:
// a load whose buffer was deleted before the pass fails, and the buffer that
// took the index meanwhile keeps its bytes; a save wrote the bytes it was
// given when it was asked.
TEST_F(AsyncQueue, BufferRequestsNeverReachTheBufferThatTookADeletedOnesIndex)
{
    FileRulesScope files("async-buffers");
    BuiltinRegistryScope builtins;
    ErrorCapture errors;
    BufferRequestsScope requests;
    // The file exists, so the load's status 0 comes from the deleted buffer and not from a missing
    // file.
    files.Write("save/default/level.bin", "LOADED");

    const int32_t first = Buffer_Create(4, eBuffer_Grow, 1);
    Buffer_FromIndex(first)->WriteBytes("AAAA", 1, 4);
    const double load =
        CallBuiltinReal("buffer_load_async", {MakeReal(first), MakeText("level.bin"), MakeReal(0), MakeReal(-1)});
    const double save =
        CallBuiltinReal("buffer_save_async", {MakeReal(first), MakeText("kept.bin"), MakeReal(0), MakeReal(4)});
    Buffer_FreeIndex(first);
    const int32_t next = Buffer_Create(4, eBuffer_Grow, 1);
    // The rest proves nothing unless the index is really reused, so the test stops here if it is
    // not.
    ASSERT_EQ(next, first) << "the new buffer takes the deleted one's index";
    Buffer_FromIndex(next)->WriteBytes("BBBB", 1, 4);

    Async_ProcessRequests();

    const IBuffer* buffer = Buffer_FromIndex(next);
    ASSERT_NE(buffer, nullptr);
    // Had the load gone by index, the six bytes of "LOADED" would stand here in place of "BBBB".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->m_pData), size_t(buffer->m_size)), "BBBB");
    EXPECT_EQ(files.Read("save/default/kept.bin"), "AAAA");
    // The newer request is linked at the head and delivered first.
    EXPECT_EQ(s_results, (std::vector<SaveLoadSeen>{{save, 1}, {load, 0}}));
    EXPECT_EQ(Async_RequestList, nullptr);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A posted event's buffer (recorded sound) goes with its event; one that game
// code deleted meanwhile is not looked for again at its index, where a newer
// buffer may stand.
TEST_F(AsyncQueue, APostedEventFreesItsOwnBufferAndNeverItsSuccessor)
{
    BufferRequestsScope requests;
    const int32_t kept = Buffer_Create(4, eBuffer_Grow, 1);
    Async_PostEventWithBuffer(MapWithN(1), 75, kept);
    Async_ProcessRequests();
    EXPECT_EQ(Buffer_FromIndex(kept), nullptr) << "the event's own buffer goes with it";

    const int32_t first = Buffer_Create(4, eBuffer_Grow, 1);
    Async_PostEventWithBuffer(MapWithN(2), 75, first);
    // The event is still queued and names this index when the buffer goes, so freeing by index
    // alone would take the next buffer.
    Buffer_FreeIndex(first);
    const int32_t next = Buffer_Create(4, eBuffer_Grow, 1);
    ASSERT_EQ(next, first) << "the new buffer takes the deleted one's index";
    Async_ProcessRequests();
    EXPECT_NE(Buffer_FromIndex(next), nullptr) << "the buffer that took the index stays";
    EXPECT_EQ(Async_RequestList, nullptr);
}
