// The achievement cache and its file, the achievement builtins' argument
// checks, the cloud builtins' ids and the map a cloud answer becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Ds_Map.h"
#include "services/Achievement_Cache.h"
#include "services/Function_Achievement.h"
#include "services/Service_Async.h"
#include "shell/Async_Queue.h"
#include "support/BuiltinCall.h"
#include "support/DsMapRead.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Where the cache file lies within the folders that FileRulesScope sets up.
const char* const kCacheName = "save/playerachievementcache.dat";

// Builds one record as the file holds it: the kind in four bytes, lowest first, the name with its
// ending zero, then the value in four bytes. Record(1, "a", 5) is 01 00 00 00 61 00 05 00 00 00,
// ten bytes.
std::string Record(int32_t kind, const std::string& name, int32_t value)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(uint32_t(kind) >> shift));
    out += name;
    out.push_back('\0');
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(uint32_t(value) >> shift));
    return out;
}

// Walks the queue from its head and writes each entry as "kind:name:value", so that one comparison
// covers the order as well as the contents.
std::vector<std::string> QueuedNames()
{
    std::vector<std::string> names;
    for (const AchievementEntry* e = Achievement_Head(); e != nullptr; e = e->next)
        names.push_back(std::to_string(e->kind) + ":" + e->name + ":" + std::to_string(e->value));
    return names;
}

// The queue, the availability flag and the service hooks are global, so they are put back when a
// test leaves, even if an assertion ends it early.
struct CacheScope {
    CacheScope() { Achievement_ClearQueue(); }
    ~CacheScope()
    {
        Achievement_ClearQueue();
        Achievement_SetAvailable(false);
        g_AchievementService = {};
    }
};

} // namespace

TEST(AchievementCache, LoadsRecordsInOrderAndWritesThemBackUnchanged)
{
    FileRulesScope files("achcache");
    CacheScope cache;
    const std::string bytes = Record(1, "a", 5) + Record(2, "best", 7);
    files.Write(kCacheName, bytes);
    Achievement_LoadCache();
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"1:a:5", "2:best:7"}));
    // Nothing changes between loading and saving, so the file must come out byte for byte the
    // same.
    Achievement_SaveCache();
    EXPECT_EQ(files.Read(kCacheName), bytes);
}

TEST(AchievementCache, EmptyMissingOrCutFilesLoadOnlyWholeRecords)
{
    // The lengths are given because the bytes contain zeros, at which a string built from the bare
    // literal would stop. Record(3, "x", 9) has 4 + 2 + 4 = 10 bytes, so keeping 8 leaves two of
    // the value's four. In both cut rows the whole record in front is still loaded.
    struct Case {
        const char* name;
        bool write;
        std::string bytes;
        std::vector<std::string> queued;
    } cases[] = {
        {"no file", false, "", {}},
        {"an empty file", true, "", {}},
        {"a name without its end", true, Record(1, "ok", 1) + std::string("\x01\0\0\0abc", 7), {"1:ok:1"}},
        {"a value cut short", true, Record(1, "ok", 1) + Record(3, "x", 9).substr(0, 8), {"1:ok:1"}},
        {"three bytes", true, std::string("\x01\0\0", 3), {}},
    };
    for (const Case& c : cases) {
        FileRulesScope files("achcache");
        CacheScope cache;
        if (c.write) files.Write(kCacheName, c.bytes);
        Achievement_LoadCache();
        EXPECT_EQ(QueuedNames(), c.queued) << c.name;
    }
}

TEST(AchievementCache, TickDeliversRetriesAtTheBackAndDropsUnknownKinds)
{
    FileRulesScope files("achcache");
    CacheScope cache;
    // Static because the hooks are lambdas without captures; it is cleared by hand since a static
    // keeps its contents if the test is run again in the same process.
    static std::vector<std::string> posts;
    posts.clear();
    g_AchievementService.postAchievement = [](const char* name, float value) {
        posts.push_back(std::string("ach ") + name + " " + std::to_string(int(value)));
    };
    g_AchievementService.postScore = [](int32_t kind, const char* name, int32_t value) {
        posts.push_back("score " + std::to_string(kind) + " " + name + " " + std::to_string(value));
    };
    // Kind 1 goes out through postAchievement and kind 2 through postScore, so the two entries use
    // both hooks.
    Achievement_Queue(1, "first", 5);
    Achievement_Queue(2, "board", 70);

    Achievement_CacheTick();  // unavailable: nothing moves
    EXPECT_TRUE(posts.empty());

    Achievement_SetAvailable(true);
    Achievement_CacheTick();
    EXPECT_EQ(posts, (std::vector<std::string>{"ach first 5"}));
    // The test plays the service's part: it sets the outcome of the post itself, and the next tick
    // acts on it.
    Achievement_SetTickState(kAchievementFailed);
    Achievement_CacheTick();
    // The failed entry is kept but moves behind the other, and the same tick writes the new order
    // to the file.
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"2:board:70", "1:first:5"}));
    EXPECT_EQ(files.Read(kCacheName), Record(2, "board", 70) + Record(1, "first", 5));
    // The loop runs kAchievementBackOff + 1 times, the number of ticks after which the state is
    // idle again; the tick after that posts the new head.
    for (int step = 0; step <= kAchievementBackOff; ++step) Achievement_CacheTick();
    EXPECT_EQ(Achievement_TickState(), kAchievementIdle);
    Achievement_CacheTick();
    EXPECT_EQ(posts.back(), "score 2 board 70");
    // Delivery removes the entry at the head, here the board score, and leaves "first" to be tried
    // again.
    Achievement_SetTickState(kAchievementDelivered);
    Achievement_CacheTick();
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"1:first:5"}));

    // Kind 9 has no hook to go to. It waits behind "first", so that entry must be delivered before
    // the tick reaches it.
    Achievement_Queue(9, "odd", 1);
    Achievement_CacheTick();  // posts "first" again
    Achievement_SetTickState(kAchievementDelivered);
    Achievement_CacheTick();
    Achievement_CacheTick();  // the unknown kind is removed and the tick waits
    EXPECT_TRUE(QueuedNames().empty());
    EXPECT_EQ(Achievement_TickState(), kAchievementWaiting);
}

TEST(AchievementBuiltins, PostsCheckTheirArgumentsAndAnswerZero)
{
    // The builtins are called by name, so the registry has to be in place before the first call.
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    CacheScope cache;
    // Counts what reaches the service. It is static for the lambda's sake and reset on the next
    // line for repeated runs.
    static int calls = 0;
    calls = 0;
    g_AchievementService.postAchievement = [](const char*, float) { ++calls; };
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"name and number", "achievement_post", {MakeText("win"), MakeReal(50)}, nullptr},
        {"swapped", "achievement_post", {MakeReal(50), MakeText("win")}, "Illegal argument type"},
        {"the name alone", "achievement_post", {MakeText("win")}, "Illegal argument count"},
        {"a score of a text", "achievement_post_score", {MakeText("b"), MakeText("1")}, "Illegal argument type"},
        {"an increment without arguments", "achievement_increment", {}, "Illegal argument count"},
    };
    // Not const, because each row's arguments are moved into the call.
    for (Case& c : cases) {
        EXPECT_EQ(CallAndDescribe(c.builtin, std::move(c.args)), "0") << c.name;
        const std::string reported = errors.Take();
        if (c.error != nullptr) EXPECT_NE(reported.find(c.error), std::string::npos) << c.name << ": " << reported;
        else EXPECT_TRUE(reported.empty()) << c.name << ": " << reported;
    }
    // Even the well-formed row did not reach the service, since it is not yet available; the same
    // call goes through once it is.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(CallAndDescribe("achievement_available", {}), "0");

    Achievement_SetAvailable(true);
    // The answer is 0 here too, so a script cannot tell from it whether the post went out; only
    // the counter shows the difference.
    EXPECT_EQ(CallAndDescribe("achievement_post", {MakeText("win"), MakeReal(50)}), "0");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CallAndDescribe("Tavi_AchievementsAvailable", {}), "1");
    EXPECT_EQ(CallAndDescribe("openfeint_accept_challenge", {}), "''");
    EXPECT_EQ(CallAndDescribe("achievement_show", {MakeReal(1), MakeText("x")}), "undefined");
}

TEST(CloudBuiltins, AnswerTheCounterWithoutAdvancingIt)
{
    BuiltinRegistryScope registry;
    FileRulesScope files("cloud");
    ErrorCapture errors;
    // The hooks are global, so the old set is kept and put back at the end.
    const ServiceAsyncHooks saved = g_ServiceAsync;
    // Ties the builtins to the async queue's own counter, so their answers can be compared with
    // it.
    g_ServiceAsync.currentRequestId = &Async_CurrentRequestId;
    // Repeated calls must give this same id: they read the counter, and neither saving nor
    // synchronising moves it on.
    const double first = CallBuiltinReal("cloud_string_save", {MakeText("data"), MakeText("desc")});
    EXPECT_EQ(CallBuiltinReal("cloud_string_save", {MakeText("data"), MakeText("desc")}), first);
    EXPECT_EQ(CallBuiltinReal("cloud_synchronise", {}), first);
    EXPECT_EQ(first, Async_CurrentRequestId());

    // The builtin is given only "slot.sav" and finds it in the game folder.
    files.Write("game/slot.sav", "saved");
    EXPECT_EQ(CallBuiltinReal("cloud_file_save", {MakeText("slot.sav"), MakeText("desc")}), first);
    // Set up before the failing call so that its console line is caught; a missing file answers 0
    // and not the request id.
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_EQ(CallBuiltinReal("cloud_file_save", {MakeText("none.sav"), MakeText("desc")}), 0);
    EXPECT_EQ(debug.Text(), "ERROR!!! :: Failed to open file: none.sav\n");
    EXPECT_EQ(CallBuiltinReal("cloud_string_save", {MakeReal(1), MakeReal(2)}), 0);
    EXPECT_NE(errors.Take().find("Illegal argument type"), std::string::npos);
    g_ServiceAsync = saved;
}

TEST(CloudResult, StatusChoosesWhichTextsTheMapHolds)
{
    // The length is given because of the zero in the middle: 8 + 1 + 6 = 15 bytes, two texts in
    // one block.
    const std::string bytes("slot one\0stored", 15);
    // Status 0 reads both texts, the first as description and the second as result. With -1 the
    // first text is the error, and with 2 it is the result. A null marks a key that must read as
    // 0.
    struct Case {
        int32_t status;
        const char* error;
        const char* result;
        const char* description;
    } cases[] = {
        {0, nullptr, "stored", "slot one"},
        {-1, "slot one", nullptr, nullptr},
        {2, nullptr, "slot one", nullptr},
    };
    for (const Case& c : cases) {
        const int32_t map = Cloud_MakeResultMap(12, c.status, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                int32_t(bytes.size()));
        EXPECT_EQ(MapReal(map, "id"), 12) << c.status;
        EXPECT_EQ(MapReal(map, "status"), c.status);
        auto check = [&](const char* key, const char* text) {
            if (text != nullptr) EXPECT_EQ(MapText(map, key), text) << c.status << " " << key;
            else EXPECT_EQ(MapReal(map, key), 0) << c.status << " " << key;
        };
        check("errorString", c.error);
        check("resultString", c.result);
        check("description", c.description);
        DsMap_DestroyIndex(map);
    }
    // No bytes at all still gives two empty texts, read inside the block.
    const int32_t map = Cloud_MakeResultMap(1, 0, nullptr, 0);
    EXPECT_EQ(MapText(map, "description"), "");
    EXPECT_EQ(MapText(map, "resultString"), "");
    DsMap_DestroyIndex(map);
}
