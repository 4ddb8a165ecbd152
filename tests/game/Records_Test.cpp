// The online-records client of the embedded game against a scripted records
// server on 127.0.0.1: the greeting, the version check, a leaderboard loaded
// into its grid, a level's start and win messages; and a game that plays on
// offline when the server refuses, goes away or sends what is no greeting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "code/Variable_Global.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "game/EmbeddedRun.h"
#include "game/Online_Common.h"
#include "game/RecordsMessage.h"
#include "game/Records_Reader.h"
#include "game/ShipLevel.h"
#include "game/Start_Common.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "services/vvSocket.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedRecordsServer.h"
#include "support/ScriptedPeer.h"
#include "world/Room_Main.h"

using namespace ship_game;
using records_message::Message;

namespace {

constexpr int32_t kFrameLimit = 3000;

std::function<bool(int32_t frame)> s_watch;  // false ends the run
int32_t s_frame = 0;
ScriptedRecordsServer* s_server = nullptr;  // the run's server, when it has one

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    // The server answers on a thread of its own, and the game counts steps
    // while it waits (the game start's alarm, the frames a test allows): no
    // step runs before the server has answered what the game sent.
    if (s_server != nullptr && !s_server->WaitUntilAnswered()) {
        ADD_FAILURE() << "the records server hung";
        s_server = nullptr;
    }
    if (frame > kFrameLimit || !s_watch(frame)) g_PendingRoomChange = kRoomChangeEndGame;
}

// A cell of the board grid.
std::string BoardCell(int32_t column, int32_t row)
{
    CInstance* any = Room_GetActiveInstance(Run_Room, 0);
    GameTemp cell, grid, x, y;
    RValue_SetReal(&grid, Access_GlobalReal(gv::board));
    RValue_SetReal(&x, column);
    RValue_SetReal(&y, row);
    Start_CallNamed(any, any, &cell, "ds_grid_get", {&grid, &x, &y});
    return Access_String(any, any, &cell.value);
}

class Records : public testing::Test {
protected:
    void TearDown() override
    {
        s_watch = nullptr;
        s_server = nullptr;
    }
    int Run()
    {
        s_frame = 0;
        clock.SetStep(1000);
        return RunEmbedded(EndFrame, folder);
    }
    void WriteSave(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder.Join("save"));
        std::ofstream(folder.Join("save") + "/" + name, std::ios::binary) << text;
    }
    // The server the game connects to; a null one for a port where no one listens.
    void UseServer(ScriptedRecordsServer* server, int32_t port)
    {
        s_server = server;
        WriteSave(kRecordsServerFile, "127.0.0.1:" + std::to_string(port) + "\n");
    }
    void UseServer(ScriptedRecordsServer& server) { UseServer(&server, server.Port()); }
    static CInstance* StartObject()
    {
        const std::vector<CInstance*> all = All(Obj::obj_game_start);
        return all.empty() ? nullptr : all.front();
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"records"};
};

} // namespace

// A player with a saved name: the greeting is answered with the name and the
// version; the version accepted, the game is online in the start menu. A
// board asked for arrives sorted in the board grid; a level's start and win
// and a new record go out as their messages.
TEST_F(Records, ASavedPlayerComesOnlineAndTheMessagesGoOutAndIn)
{
    WriteSave("save", "[name]\r\nname=\"Ada\"\r\n");
    ScriptedRecordsServer::Script script;
    script.greeting = {100, 7};  // bytes after the id are ignored
    script.board = Message().U8(105).U32(3).Text("Cy").F64(30.5).Text("Bo").F64(12.25).Text("Al").F64(20).bytes;
    ScriptedRecordsServer server(script);
    UseServer(server);

    struct Seen {
        bool menuOnline = false, boardLoaded = false, sent = false;
        double rows = -1, startObjects = -1;
        std::string names[3], times[3];
    } seen;
    int32_t stage = 0;
    s_watch = [&](int32_t) {
        CInstance* start = StartObject();
        GameTemp ignored;
        if (stage == 0 && g_CurrentRoomIndex == Rm::rm_start_windows) {
            seen.menuOnline = Access_Equals(Access_Global(gv::online), 1);
            seen.startObjects = double(All(Obj::obj_game_start).size());
            if (start == nullptr) return false;
            Access_SetGlobalReal(gv::zone, 1);
            Access_SetGlobalReal(gv::level, 2);
            Game_CallScript(fsl_Script_get_board, start, start, &ignored);
            stage = 1;
        } else if (stage == 1 && Access_Equals(Access_Global(gv::board_loaded), 1)) {
            seen.boardLoaded = true;
            CInstance* any = Room_GetActiveInstance(Run_Room, 0);
            seen.rows = Access_Call(any, any, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
            for (int32_t row = 0; row < 3; ++row) {
                seen.times[row] = BoardCell(1, row);
                seen.names[row] = BoardCell(0, row);
            }
            Access_SetGlobalReal(gv::timer, 45.9);
            Game_CallScript(fsl_Script_level_start, start, start, &ignored);
            Game_CallScript(fsl_Script_level_win, start, start, &ignored);
            Game_CallScript(fsl_Script_send_record, start, start, &ignored);
            seen.sent = server.WaitForMessages(6);
            return false;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(seen.menuOnline) << debug.Text();
    EXPECT_EQ(seen.startObjects, 1) << "online, the start object stays";
    ASSERT_TRUE(seen.boardLoaded);
    EXPECT_EQ(seen.rows, 3);
    const char* times[] = {"12.25", "20", "30.50"};
    const char* names[] = {"Bo", "Al", "Cy"};
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(seen.times[row], times[row]) << "row " << row;
        EXPECT_EQ(seen.names[row], names[row]) << "row " << row;
    }
    ASSERT_TRUE(seen.sent);
    const std::vector<RecordsBytes> expected = {
        Message().U8(101).Text("Ada").U8(0).bytes,
        Message().U8(111).Text("Ada").Text("Beta 0.9A").bytes,
        Message().U8(105).U8(1).U8(2).bytes,
        Message().U8(109).Text("Ada").U8(1).U8(2).Text("Normal").bytes,
        Message().U8(106).Text("Ada").U8(1).U8(2).U8(0).U32(45).Text("Normal").bytes,  // whole seconds
        Message().U8(103).U8(1).U8(2).F64(45.9).Text("Ada").bytes,
    };
    EXPECT_EQ(server.Received(), expected);
}

// Whatever the server does short of greeting and accepting the player, the
// start menu comes with the game offline and the start object gone.
TEST_F(Records, WithoutAServerThatAnswersTheGamePlaysOffline)
{
    auto broken = [](RecordsBytes bytes) {
        ScriptedRecordsServer::Script script;
        script.broken = [bytes] { return bytes; };
        return script;
    };
    ScriptedRecordsServer::Script refused;
    refused.versionVerdict = 1;
    ScriptedRecordsServer::Script hostileBoard;
    hostileBoard.greeting = Message().U8(105).U32(0xFFFFFFF0u).Text("x").bytes;
    struct Case {
        const char* name;
        std::optional<ScriptedRecordsServer::Script> script;
        const char* save = "[name]\r\nname=\"Ada\"\r\n";
    } cases[] = {
        {"no one listens", std::nullopt},
        {"closes at once", broken({})},
        {"sends garbage", broken(RecordsBytes(40, 0xAB))},
        {"refuses the version", refused},
        {"greets with a board of a hostile count", hostileBoard},
        // No name is saved and the name prompt cannot be shown (a headless
        // run answers it as closed): the game does not ask for ever.
        {"a new player who gives no name", ScriptedRecordsServer::Script{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScriptedRecordsServer> server;
        int32_t port = 0;
        if (c.script) {
            server.emplace(*c.script);
            port = server->Port();
        } else {
            ScriptedPeer closed;  // a port that was listened on and is no more
            port = closed.Port();
        }
        WriteSave("save", c.save);
        UseServer(server ? &*server : nullptr, port);
        struct {
            int32_t menuFrame = -1;
            double online = -1, startObjects = -1;
        } seen;
        s_watch = [&](int32_t frame) {
            if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
            seen = {frame, Access_GlobalReal(gv::online), double(All(Obj::obj_game_start).size())};
            return false;
        };
        ASSERT_EQ(Run(), 0) << errors.Take();
        EXPECT_GE(seen.menuFrame, 0) << "the start menu is reached";
        EXPECT_EQ(seen.online, 0);
        EXPECT_EQ(seen.startObjects, 0);
        if (server) {
            EXPECT_LE(server->Received().size(), 2u) << "nothing after the name and the version";
        }
    }
}

// A message past the protocol's largest size is refused whole before it is
// read: a board of a hundred thousand rows is not built (it would stall the
// frame and take memory by the hundred megabytes), the board in the game
// stays as it was and the game stays online.
TEST_F(Records, AnOversizedBoardIsRefusedUnread)
{
    WriteSave("save", "[name]\r\nname=\"Ada\"\r\n");
    ScriptedRecordsServer::Script script;
    Message board;
    board.U8(105).U32(100000);
    for (int32_t row = 0; row < 100000; ++row) board.Text("n").F64(row);
    ASSERT_GT(board.bytes.size(), kRecordsMessageMax);
    script.board = board.bytes;
    ScriptedRecordsServer server(script);
    UseServer(server);

    int32_t stage = 0, askedAt = 0;
    double rows = -1, loaded = -1, online = -1, messageId = 0;
    s_watch = [&](int32_t frame) {
        CInstance* start = StartObject();
        if (stage == 0 && g_CurrentRoomIndex == Rm::rm_start_windows && start != nullptr &&
            Access_Equals(Access_Global(gv::online), 1)) {
            GameTemp ignored;
            Access_SetGlobalReal(gv::zone, 1);
            Access_SetGlobalReal(gv::level, 2);
            Access_SetReal(start, iv::message_id, 0);  // set anew by the next message
            Game_CallScript(fsl_Script_get_board, start, start, &ignored);
            stage = 1;
            askedAt = frame;
        } else if (stage == 1) {
            messageId = start != nullptr ? Access_Real(start, iv::message_id) : 0;
            if (messageId == 0 && frame - askedAt < 500) return true;
            CInstance* any = Room_GetActiveInstance(Run_Room, 0);
            rows = Access_Call(any, any, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
            loaded = Access_GlobalReal(gv::board_loaded);
            online = Access_GlobalReal(gv::online);
            return false;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0);
    const std::string output = errors.Take();  // the game's debug messages come this way too
    ASSERT_EQ(stage, 1) << "the start menu was reached online";
    EXPECT_EQ(messageId, -1) << "no message id was read";
    EXPECT_NE(output.find("Records message refused"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(online, 1);
}

// A hit while online reports message 107: the player, the zone and level,
// where the ship was and the direction of the collision. Offline a hit
// sends nothing.
TEST_F(Records, AStarLostOnlineIsReportedWithWhereTheShipWas)
{
    WriteSave("save", "[name]\r\nname=\"Ada\"\r\n");
    ScriptedRecordsServer server(ScriptedRecordsServer::Script{});
    UseServer(server);
    Message expected;
    size_t beforeOffline = 0, afterOffline = 0;
    double starsAfter = -1;
    int32_t stage = 0;
    s_watch = [&](int32_t) {
        GameTemp ignored;
        if (stage == 0 && g_CurrentRoomIndex == Rm::rm_start_windows && Access_Equals(Access_Global(gv::online), 1)) {
            Access_SetGlobalReal(gv::zone, 1);
            Access_SetGlobalReal(gv::level, 2);
            RValue_SetString(Access_Global(gv::ship), "3");  // the ship the menus would have chosen
            fsl_Script_setLevelData(nullptr, nullptr, &ignored, 0, nullptr);
            Room_RequestGoto(Room_Find("rm_1_2"));
            stage = 1;
        } else if (stage == 1 && !All(Obj::obj_ship).empty()) {
            CInstance* ship = All(Obj::obj_ship).front();
            Access_SetReal(ship, iv::col_dir, 135);
            Access_SetReal(ship, iv::stars, 3);
            const double x = Access_Builtin(ship, bv::phy_position_x), y = Access_Builtin(ship, bv::phy_position_y);
            expected = Message().U8(107).Text("Ada").U8(1).U8(2).U32(uint32_t(std::lround(x)))
                           .U32(uint32_t(std::lround(y))).U32(135);
            const size_t before = server.Received().size();
            Game_CallScript(fsl_Script_lose_star, ship, ship, &ignored);
            starsAfter = Access_Real(ship, iv::stars);
            server.WaitForMessages(before + 1);
            beforeOffline = server.Received().size();
            Access_SetGlobalReal(gv::online, 0);
            Access_SetReal(ship, iv::collision_counter, 0);
            Game_CallScript(fsl_Script_lose_star, ship, ship, &ignored);
            stage = 2;
        } else if (stage >= 2 && ++stage > 20) {
            afterOffline = server.Received().size();
            return false;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(stage, 21) << "the level with its ship was reached";
    EXPECT_EQ(starsAfter, 2);
    const std::vector<RecordsBytes> received = server.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[beforeOffline - 1], expected.bytes);
    EXPECT_EQ(afterOffline, beforeOffline) << "nothing sent offline";
}

// The reader takes only what the payload holds: rows cut short, a count
// past the bytes, texts without their end and times that are no number.
TEST(RecordsReader, ReadsOnlyWhatThePayloadHolds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Bytes payload;
        int32_t id;
        size_t rows;
        bool hasValue;
    } cases[] = {
        {"empty", {}, -1, 0, false},
        {"greeting with extra bytes", Message().U8(100).U8(1).U8(2).bytes, 100, 0, false},
        {"taken without its byte", Message().U8(102).bytes, 102, 0, false},
        {"record cut short", Message().U8(104).U8(1).U8(2).bytes, 104, 0, false},
        {"two whole rows of three", Message().U8(105).U32(3).Text("a").F64(1).Text("b").F64(2).Text("c").bytes, 105, 2, false},
        {"a count far past the bytes", Message().U8(105).U32(0xFFFFFFFFu).Text("a").F64(1).bytes, 105, 1, false},
        {"a text without its end", Message().U8(105).U32(1).U8('a').U8('b').bytes, 105, 0, false},
        {"a time that is no number", Message().U8(105).U32(2).Text("a").F64(nan).Text("b").F64(3).bytes, 105, 1, false},
        {"one byte past the largest size", Message().U8(104).F64(1).bytes, -1, 0, false},
    };
    cases[8].payload.resize(kRecordsMessageMax + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsMessage message;
        EXPECT_EQ(Records_ReadMessage(c.payload.data(), c.payload.size(), message), c.id >= 0);
        EXPECT_EQ(message.id, c.id);
        EXPECT_EQ(message.rows.size(), c.rows);
        EXPECT_EQ(message.hasValue, c.hasValue);
    }
    // A long name is cut to what the panel can hold.
    const Bytes longName = Message().U8(105).U32(1).Text(std::string(5000, 'n')).F64(1).bytes;
    RecordsMessage message;
    Records_ReadMessage(longName.data(), longName.size(), message);
    ASSERT_EQ(message.rows.size(), 1u);
    EXPECT_EQ(message.rows[0].name.size(), kRecordsNameMax);
}

// The server setting: an IPv4 address with an optional port, nothing else.
TEST(RecordsServerSetting, OnlyAnAddressWithAnOptionalPortIsTaken)
{
    struct Case {
        const char* text;
        bool taken;
        int32_t port;
    } cases[] = {
        {"127.0.0.1", true, 8330},   {"10.0.0.2:9000", true, 9000}, {"", false, 0},
        {"host.example", false, 0},  {"1.2.3", false, 0},            {"1.2.3.4:0", false, 0},
        {"1.2.3.4:70000", false, 0}, {"1.2.3.256", false, 0},        {"1.2.3.4:80x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordsServer server;
        EXPECT_EQ(Online_ParseServer(c.text, &server), c.taken);
        if (c.taken) {
            EXPECT_EQ(server.port, c.port);
        }
    }
}
