// The storefront layer against the stand-in library: statistics and
// achievements kept across a restart, leaderboard uploads and downloads,
// cloud files, workshop publishing, items and queries, identity, and the
// checks on what the library hands back. Every event map is compared whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "code/GameData_Info.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Ds_Containers.h"
#include "data/IBuffer.h"
#include "platform/Platform_Library.h"
#include "services/Service_Async.h"
#include "services/Storefront_Main.h"
#include "shell/Async_Queue.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/FileRulesScope.h"
#include "MapKeys.h"

namespace {

// Runs the storefront layer against a test library that keeps its statistics, boards and files in
// a folder which the tests fill and read back. A test prepares files and options, calls Start,
// makes requests through the builtins and then calls Step, which brings the library's answers in.
// The events that the layer posts are kept as text in Events(), the subtype first and the map's
// contents after it, and are matched to requests by id. Stop followed by Start plays a restart of
// the game over the same folder. The last test works without the fixture, since its layer must
// fail to start.
constexpr uint32_t kStandinApp = 480;

// The stand-in's own controls, reached through a handle of the test's own.
struct StandinControls {
    PlatformLibrary* library = nullptr;
    void (*post)(int32_t, const void*, int32_t) = nullptr;
    void (*setOption)(const char*, int32_t) = nullptr;
    void (*reset)() = nullptr;
    StandinControls()
    {
        std::string error;
        // Loading a library that is already loaded gives the same instance on the platforms'
        // loaders, so options set through this handle also act on the copy the layer uses.
        library = Platform_LoadLibrary(ORBIT_STOREFRONT_STANDIN, error);
        // A symbol comes without a type, so the cast takes the member's. The signatures must be
        // kept equal to the library's by hand, as the compiler cannot check them.
        post = reinterpret_cast<decltype(post)>(Platform_FindSymbol(library, "Standin_Post"));
        setOption = reinterpret_cast<decltype(setOption)>(Platform_FindSymbol(library, "Standin_SetOption"));
        reset = reinterpret_cast<decltype(reset)>(Platform_FindSymbol(library, "Standin_Reset"));
        reset();
    }
    ~StandinControls()
    {
        // Has to come before the library is freed, after which the pointer leads nowhere.
        reset();
        Platform_FreeLibrary(library);
    }
};

// Static, because the hook that fills it has no captures and cannot reach the fixture. It outlives
// a test, so SetUp empties it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_events;
    return s_events;
}

// A running storefront layer over a folder of the stand-in's files, with the
// events it posts recorded (and their maps freed).
class StorefrontStandin : public ::testing::Test {
protected:
    FileRulesScope files{"sfstandin"};
    StandinControls standin;
    ScopedConsoleCapture debug{g_pDebugConsole};
    // Copied while the fixture is built, before SetUp replaces the hooks, so TearDown can put the
    // former ones back.
    ServiceAsyncHooks savedHooks = g_ServiceAsync;
    std::unique_ptr<BuiltinRegistryScope> registry;

    void SetUp() override
    {
        // Set before the layer starts, so that the library finds the test's folder.
        setenv("STOREFRONT_STANDIN_DIR", files.root.c_str(), 1);
        Events().clear();
        g_ServiceAsync.takeRequestId = &Async_TakeRequestId;
        g_ServiceAsync.currentRequestId = &Async_CurrentRequestId;
        // The receiver of an event owns its map. The contents are turned into text first and the
        // map is destroyed at once, so the tests compare text and have nothing to free.
        g_ServiceAsync.postEvent = [](int32_t map, int32_t subtype) {
            Events().push_back(std::to_string(subtype) + " " + MapContents(map));
            DsMap_DestroyIndex(map);
        };
        g_GameDataHeader.steamAppId = kStandinApp;
        Storefront_SetLibraryPath(ORBIT_STOREFRONT_STANDIN);
        // The app id file goes beside the executable: here the test's folder,
        // not the folder the tests run in.
        Storefront_SetExecutablePath(files.root + "/orbit-courier");
    }
    void TearDown() override
    {
        // The layer is stopped first, while the hooks and the folder it works with are still in
        // place.
        Stop();
        Storefront_SetLibraryPath("");
        Storefront_SetExecutablePath("");
        g_GameDataHeader.steamAppId = 0;
        g_ServiceAsync = savedHooks;
        unsetenv("STOREFRONT_STANDIN_DIR");
    }
    // Making the registry starts the layer, so files and paths have to be ready before this. A
    // failed assertion leaves this method but not the test that called it.
    void Start()
    {
        registry = std::make_unique<BuiltinRegistryScope>();
        ASSERT_EQ(CallAndDescribe("steam_initialised", {}), "1") << debug.Text();
    }
    void Stop()
    {
        // The layer is shut before the registry goes, and forgetting a failure lets the next Start
        // try anew.
        Storefront_Shutdown();
        Storefront_ForgetFailure();
        registry.reset();
    }
    // One step of the layer: the library's callbacks, then the stats store.
    void Step() { Storefront_Update(); }
    std::string Call(const char* name, std::vector<RValue> args = {})
    {
        return CallAndDescribe(name, std::move(args));
    }
};

} // namespace

TEST_F(StorefrontStandin, AchievementsAndStatisticsAreStoredOnceAStepAndSurviveARestart)
{
    // An achievement is a line with "ach:", its name and 0 or 1; a whole-number statistic is one
    // with "int:", its name and its value.
    files.Write("stats.txt", "ach:FIRST_FLIGHT 0\nint:jumps 2\n");
    Start();
    EXPECT_EQ(Call("steam_stats_ready"), "0");
    EXPECT_EQ(Call("steam_set_achievement", {MakeText("FIRST_FLIGHT")}), "0");  // not received yet
    Step();
    EXPECT_EQ(Call("steam_stats_ready"), "1");
    EXPECT_EQ(Call("steam_get_achievement", {MakeText("FIRST_FLIGHT")}), "0");
    EXPECT_EQ(Call("steam_set_achievement", {MakeText("FIRST_FLIGHT")}), "1");
    EXPECT_EQ(Call("steam_get_achievement", {MakeText("FIRST_FLIGHT")}), "1");
    EXPECT_EQ(Call("steam_get_achievement", {MakeText("NO_SUCH")}), "0");
    // Three values within one step: the last one counts, and 7.9 is cut to the whole number 7 read
    // back after the restart.
    for (double value : {3.0, 5.0, 7.9}) Call("steam_set_stat_int", {MakeText("jumps"), MakeReal(value)});
    debug.console.text.clear();
    Step();
    Step();
    // Setting a value just marks the statistics as changed. The next step stores them once for all
    // the changes, and the step after that has nothing left to store.
    EXPECT_EQ(debug.Text(), "StoreStats called\nStoreStats - success\n");

    Stop();
    Start();
    // The statistics arrive with the library's first callbacks, so reading them needs a step after
    // the restart too.
    Step();
    EXPECT_EQ(Call("steam_get_stat_int", {MakeText("jumps")}), "7");
    EXPECT_EQ(Call("steam_get_achievement", {MakeText("FIRST_FLIGHT")}), "1");
    EXPECT_EQ(Call("steam_reset_all_stats"), "undefined");
}

TEST_F(StorefrontStandin, StatsOfAnotherGameOrMalformedNewsAreIgnored)
{
    // With this option, the news the library sends at the start is taken as another game's, so the
    // statistics stay not ready.
    standin.setOption("stats_game_high", 1);
    Start();
    Step();
    EXPECT_EQ(Call("steam_stats_ready"), "0");
    const SF_UserStats ours{kStandinApp, 1};
    // Announces 3 bytes instead of the whole struct. The layer must compare the size before it
    // reads any field.
    standin.post(kSF_UserStatsReceived, &ours, 3);  // cut short
    Step();
    EXPECT_EQ(Call("steam_stats_ready"), "0");
    EXPECT_NE(debug.Text().find("Storefront: stats received of 3 bytes ignored"), std::string::npos);
    // The same content at its full size is accepted, so the size alone was the reason for the
    // refusal.
    standin.post(kSF_UserStatsReceived, &ours, int32_t(sizeof ours));
    Step();
    EXPECT_EQ(Call("steam_stats_ready"), "1");
}

TEST_F(StorefrontStandin, LeaderboardUploadWaitsForItsFindThenUploadAndDownloadArriveAsEvents)
{
    // The line number is the board's number: "Best" is the first line and its rows are in
    // lb/1.txt, each with a user id and a score.
    files.Write("lb/names.txt", "Best\n");
    files.Write("lb/1.txt", "76561190000000777 900\n");
    Start();
    const int32_t buffer = Buffer_Create(16, eBuffer_Grow, 1);
    IBuffer* bytes = Buffer_FromIndex(buffer);
    for (int i = 0; i < 10; ++i) bytes->m_pData[i] = uint8_t('a' + i);
    // The position tells how much is attached: ten of the buffer's sixteen bytes, "abcdefghij".
    bytes->m_position = 10;
    EXPECT_EQ(Call("steam_upload_score_buffer_ext", {MakeText("Best"), MakeReal(1200), MakeReal(buffer), MakeReal(1)}),
              "1");
    const double request = CallBuiltinReal("steam_download_scores", {MakeText("Best"), MakeReal(1), MakeReal(10)});
    Step();  // the find, then both queued requests go out
    Step();  // their answers
    // Both waited for the find and went out newest first: the download saw
    // the board before the upload.
    ASSERT_EQ(Events().size(), 2u) << debug.Text();
    // The names hold quotation marks, and since the entries are JSON text they must arrive with
    // backslashes before them.
    EXPECT_EQ(Events()[0], "69 entries='{\n\"entries\": [\n"
                           "{ \"name\":\"Ace \\\"Quick\\\" 777\" , \"score\":900 , \"rank\":1 }\n]}';"
                           "event_type='leaderboard_download';id=" + std::to_string(int(request)) +
                               ";lb_name='Best';num_entries=1;status=0");
    EXPECT_EQ(Events()[1], "69 event_type='leaderboard_upload';lb_name='Best';post_id=1;score=1200;success=1;updated=1");
    // The board is known by now, so the request goes out at once and one step brings its answer
    // instead of two.
    const double again = CallBuiltinReal("steam_download_scores", {MakeText("Best"), MakeReal(1), MakeReal(10)});
    Step();
    ASSERT_EQ(Events().size(), 3u);
    // The uploaded 1200 ranks before the 900. The data is base64 of twelve bytes, "abcdefghij" and
    // two zero bytes, and is left out for the row that has none.
    EXPECT_EQ(Events()[2], "69 entries='{\n\"entries\": [\n"
                           "{ \"name\":\"Standin Pilot\" , \"score\":1200 , \"rank\":1, \"data\":\"YWJjZGVmZ2hpagAA\" },\n"
                           "{ \"name\":\"Ace \\\"Quick\\\" 777\" , \"score\":900 , \"rank\":2 }\n]}';"
                           "event_type='leaderboard_download';id=" + std::to_string(int(again)) +
                               ";lb_name='Best';num_entries=2;status=0");
    Buffer_FreeIndex(buffer);
}

TEST_F(StorefrontStandin, DownloadCountsFromTheLibraryAreCappedAndAMissingBoardFailsItsDownloads)
{
    files.Write("lb/names.txt", "Best\n");
    files.Write("lb/1.txt", "76561190000000777 900 1 2\n");
    // The library claims more than it should: 250 entries and 70 details for a row. The layer must
    // not take these counts as they are, and the event below reports 100 entries.
    standin.setOption("entries_reported", 250);
    standin.setOption("details_reported", 70);
    Start();
    Call("steam_download_scores", {MakeText("Best"), MakeReal(0), MakeReal(0)});
    const double missing = CallBuiltinReal("steam_download_friends_scores", {MakeText("Nowhere")});
    Step();
    Step();
    ASSERT_EQ(Events().size(), 2u) << debug.Text();
    // No board of that name is found, so this download ends without being sent. It still posts an
    // event with its id and status -1, so the game does not wait forever.
    EXPECT_EQ(Events()[0], "69 entries=0;event_type='leaderboard_download';id=" + std::to_string(int(missing)) +
                               ";lb_name=0;num_entries=0;status=-1");
    EXPECT_NE(Events()[1].find("num_entries=100;"), std::string::npos);
    EXPECT_NE(debug.Text().find("got scores for lb:Best 100 entries\n"), std::string::npos);
}

TEST_F(StorefrontStandin, CloudFilesAreWrittenReadAndPublishedToTheWorkshop)
{
    Start();
    EXPECT_EQ(Call("steam_file_write", {MakeText("save.txt"), MakeText("orbit 42"), MakeReal(8)}), "1");
    EXPECT_EQ(Call("steam_file_read", {MakeText("save.txt")}), "'orbit 42'");
    EXPECT_EQ(Call("steam_file_size", {MakeText("save.txt")}), "8");
    EXPECT_EQ(Call("steam_file_write", {MakeText("long.txt"), MakeText("abc"), MakeReal(5000)}), "1");
    EXPECT_EQ(files.Read("cloud/long.txt"), "abc");  // never past the text
    debug.console.text.clear();
    EXPECT_EQ(Call("steam_file_read", {MakeText("none.txt")}), "''");
    EXPECT_EQ(debug.Text(), "File read failed: file does not exist\n");

    EXPECT_EQ(Call("steam_publish_workshop_file",
                   {MakeText("save.txt"), MakeText(""), MakeText("Fast route"), MakeText("A map")}),
              "1");
    // The first publish is still under way, as no step has run since, and a second one is refused
    // until it is done.
    EXPECT_EQ(Call("steam_publish_workshop_file",
                   {MakeText("save.txt"), MakeText(""), MakeText("Again"), MakeText("A map")}),
              "0");
    Step();  // the share
    Step();  // the publish
    EXPECT_NE(debug.Text().find("workshop publish success\n"), std::string::npos) << debug.Text();

    RValue query = CallBuiltin("steam_ugc_create_query_all", {MakeReal(0), MakeReal(0), MakeReal(1)});
    // The handle is a 64-bit integer and is passed on as the value it came in, without a detour
    // through a real.
    ASSERT_EQ(RValue_Kind(&query), VALUE_INT64);
    EXPECT_EQ(CallAndDescribe("steam_ugc_query_set_search_text", {query, MakeText("Fast")}), "1");
    const double id = CallBuiltinReal("steam_ugc_send_query", {query});
    Step();
    ASSERT_EQ(Events().size(), 1u);
    // The beginning is compared up to the results list, whose map or list number is not fixed; the
    // end of the event is looked for separately.
    const std::string expected = "69 cached_data=0;event_type='ugc_query';id=" + std::to_string(int(id)) +
                                 ";num_results=1;result=1;results_list=";
    EXPECT_EQ(Events()[0].substr(0, expected.size()), expected);
    EXPECT_NE(Events()[0].find(";total_matching=1;ugc_query_handle=i64:" + std::to_string(query.v64)),
              std::string::npos);
}

TEST_F(StorefrontStandin, WorkshopItemIsCreatedUpdatedAndFoundWithItsDetails)
{
    Start();
    const double create = CallBuiltinReal("steam_ugc_create_item", {MakeReal(kStandinApp), MakeReal(0)});
    Step();
    ASSERT_EQ(Events().size(), 1u);
    // 5000 is the id the library gives to the new item, and the calls below use it.
    EXPECT_EQ(Events()[0], "69 event_type='ugc_create_item';id=" + std::to_string(int(create)) +
                               ";legal_agreement_required=0;published_file_id=i64:5000;result=1");
    RValue update = CallBuiltin("steam_ugc_start_item_update", {MakeReal(kStandinApp), MakeReal(5000)});
    EXPECT_EQ(CallAndDescribe("steam_ugc_set_item_title", {update, MakeText("Rings")}), "1");
    // An array of three reals, of which the last two are replaced by texts. The 1 left in front is
    // no text and does not appear among the tags, which arrive as "race,hard".
    RValue tags = MakeRealArray({1, 2, 3});
    RValue elements[] = {MakeText("race"), MakeText("hard")};
    for (int32_t i = 0; i < 2; ++i) {
        Array_SetElement(&tags, &elements[i], Array_PackIndex(0, i + 1));
        // The array has its own hold on the text, so the local one is released here.
        RValue_Release(&elements[i]);
    }
    EXPECT_EQ(CallAndDescribe("steam_ugc_set_item_tags", {update, tags}), "1");
    const double submit = CallBuiltinReal("steam_ugc_submit_item_update", {update, MakeText("first")});
    // Asked after the update was submitted, so the details show the new title and tags although
    // both are answered in the same step.
    const double details = CallBuiltinReal("steam_ugc_request_item_details", {MakeReal(5000), MakeReal(0)});
    Step();
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[1], "69 event_type='ugc_update_item';id=" + std::to_string(int(submit)) +
                               ";legal_agreement_required=0;result=1");
    EXPECT_NE(Events()[2].find("event_type='ugc_item_details';"), std::string::npos);
    EXPECT_NE(Events()[2].find(";id=" + std::to_string(int(details)) + ";"), std::string::npos);
    EXPECT_NE(Events()[2].find(";title='Rings';"), std::string::npos) << Events()[2];
    EXPECT_NE(Events()[2].find(";tags='race,hard';"), std::string::npos) << Events()[2];
}

TEST_F(StorefrontStandin, SubscribedIdsAreNeverMoreThanTheCountAndUnendedNamesAreDropped)
{
    // The library reports 3 subscriptions but hands back 10 from the call that fills the ids. The
    // list must follow the space given, which was for 3.
    standin.setOption("subscribed_reported", 3);
    standin.setOption("subscribed_given", 10);
    Start();
    const int32_t list = DsList_CreateIndex();
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {MakeReal(list)}), "3");
    EXPECT_EQ(CDS_List_Size(DsList_FromIndex(list)), 3);
    DsList_ClearIndex(list);

    files.Write("ugc/77", "shared bytes");
    // The library leaves the file name without its ending zero. The layer must not read on past
    // the field, so the event has an empty original name while the download itself succeeds.
    standin.setOption("unterminated_name", 1);
    const double id = CallBuiltinReal("steam_ugc_download", {MakeReal(77), MakeText("got.dat")});
    Step();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0], "69 dest_filename='got.dat';event_type='ugc_download';id=" + std::to_string(int(id)) +
                               ";original_filename='';result=1;ugc_handle=i64:77");
    // The file lands in the game's save folder under the name the game asked for.
    EXPECT_EQ(files.Read("save/got.dat"), "shared bytes");
}

TEST_F(StorefrontStandin, IdentityOverlayAndPersonaEvent)
{
    Start();
    EXPECT_EQ(Call("steam_get_persona_name"), "'Standin Pilot'");
    EXPECT_EQ(Call("steam_get_user_steam_id"), "int64:76561190000000001");
    EXPECT_EQ(Call("steam_get_app_id"), "480");
    EXPECT_EQ(Call("steam_current_game_language", {MakeReal(0)}), "'english'");
    for (double dialog : {6.0, -1.0}) EXPECT_EQ(Call("steam_activate_overlay", {MakeReal(dialog)}), "0");
    EXPECT_EQ(Call("steam_is_overlay_activated"), "0");
    const SF_OverlayActivated active{1};
    // Posted news waits in the library until the next step, so the answer changes to 1 only after
    // it.
    standin.post(kSF_OverlayActivated, &active, int32_t(sizeof active));
    Step();
    EXPECT_EQ(Call("steam_is_overlay_activated"), "1");
    // A request still waiting when the layer shuts down is freed there (the
    // leak checker would see it otherwise).
    Call("steam_ugc_subscribe_item", {MakeReal(5000)});
    RValue user = MakeReal(0);
    // The id is larger than 2 to the 53rd, beyond which a real cannot hold every whole number, so
    // it is given as a 64-bit integer to keep its last digits.
    RValue_SetInt64(&user, 76561190000000123);
    const double id = CallBuiltinReal("steam_get_user_persona_name", {user});
    // No step in between: this event is posted during the call itself.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0], "69 event_type='user_persona_name';id=" + std::to_string(int(id)) +
                               ";persona_name='Ace \"Quick\" 123';steamid=i64:76561190000000123");
}

TEST(StorefrontLoading, ALibraryLackingCallsLeavesTheLayerOffWithTheirNames)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    TempFolder folder("sflack");
    setenv("STOREFRONT_STANDIN_DIR", folder.path.c_str(), 1);
    // The fixture's preparations are repeated by hand, since its Start requires the layer to come
    // up.
    g_GameDataHeader.steamAppId = kStandinApp;
    Storefront_SetLibraryPath(ORBIT_STOREFRONT_STANDIN_LACKING);
    // The app id file goes beside the executable: the test's folder, not the
    // folder the tests run in.
    Storefront_SetExecutablePath(folder.Join("orbit-courier"));
    {
        // Making the registry attempts the start, and it ends with this block, before the log is
        // read.
        BuiltinRegistryScope registry;
        EXPECT_EQ(CallAndDescribe("steam_initialised", {}), "0");
        // The same fallback as with no library at all: a library with gaps is not used in part.
        EXPECT_EQ(CallAndDescribe("steam_stats_ready", {}), "-1");
    }
    EXPECT_EQ(TempFolder::Read(folder.Join("storefront_appid.txt")), std::to_string(kStandinApp));
    const std::string log = debug.Text();
    // Both names are logged, so the search goes on after the first missing function.
    EXPECT_NE(log.find("ERROR: Failed to find function SF_Stats_Store\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: Failed to find function SF_UGC_SendQuery\n"), std::string::npos);
    EXPECT_NE(log.find("StorefrontInit failed: Failed to find storefront api functions\n"), std::string::npos);
    // The failure and the settings are global, and a later test in this process would otherwise
    // begin with them.
    Storefront_ForgetFailure();
    Storefront_SetLibraryPath("");
    Storefront_SetExecutablePath("");
    g_GameDataHeader.steamAppId = 0;
    unsetenv("STOREFRONT_STANDIN_DIR");
}
