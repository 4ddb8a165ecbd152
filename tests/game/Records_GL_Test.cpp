// The online records in a window, against a scripted records server on
// 127.0.0.1: a leaderboard sent by the server drawn by the panel, and a new
// player's name refused for a special character, then as taken, asked for
// again and registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "game/MenuDrive.h"
#include "game/Online_Common.h"
#include "game/RecordsMessage.h"
#include "shell/Dialog_File.h"
#include "shell/Window_Main.h"
#include "support/ScriptedRecordsServer.h"

using namespace menu_drive;
using records_message::Message;

namespace {

class OnlineRecords : public MenuFlow {
protected:
    void TearDown() override
    {
        Dialog_SetFileDialogRunner(nullptr);
        MenuFlow::TearDown();
    }
    ScopedConsoleCapture output{g_pOutputConsole};
    void WriteSave(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder.Join("save"));
        std::ofstream(folder.Join("save") + "/" + name, std::ios::binary) << text;
    }
    std::string ReadSave(const std::string& name)
    {
        std::ifstream in(folder.Join("save") + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The game's server. The game counts steps while it waits on the server
    // (the game start's alarm, the frames the script allows): no step runs
    // before the server, on its own thread, has answered what the game sent.
    void UseServer(ScriptedRecordsServer& server)
    {
        WriteSave(kRecordsServerFile, "127.0.0.1:" + std::to_string(server.Port()) + "\n");
        s_afterFrame = [&server] { ASSERT_TRUE(server.WaitUntilAnswered()) << "the records server hung"; };
    }
};

bool OnlineAtTheStart()
{
    return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr &&
           Access_GlobalReal(gv::online) == 1;
}

// The name prompts the game showed, and the answers the player gives in turn
// (none left: the prompt is closed).
std::vector<std::string> s_prompts;
std::deque<std::string> s_answers;

bool AnswerNamePrompt(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    exitCode = 1;
    if (args.size() < 2 || args[1] != "--entry") return true;
    for (const std::string& arg : args)
        if (arg.rfind("--text=", 0) == 0) s_prompts.push_back(arg.substr(7));
    if (s_answers.empty()) return true;
    output = s_answers.front() + "\n";
    s_answers.pop_front();
    exitCode = 0;
    return true;
}

} // namespace

// A saved player online: on the time-trial screen Shift asks the server for
// the level's board; its three rows come back best first and the panel
// draws them, held against the golden picture.
TEST_F(OnlineRecords, ABoardFromTheServerIsDrawnByThePanel)
{
    WriteSave("save", "[name]\r\nname=\"Ada\"\r\n");
    ScriptedRecordsServer::Script script;
    script.board = Message().U8(105).U32(3).Text("Cy").F64(30.5).Text("Bo").F64(12.25).Text("Ada").F64(20).bytes;
    ScriptedRecordsServer server(script);
    UseServer(server);
    double rows = -1;
    Shot shot;
    // Level 1 of the first zone won with three stars opens its time trial.
    s_beforeStart = [] { WriteRecord("alpha_stars3", "1", "1", 3); };
    s_moves = {
        // The test's run enters the start menu at once; the game start's
        // alarm, set again when the server has accepted the version, then
        // moves on to the next room (and asks for the full screen, which
        // the offscreen window makes 1024 by 768). Back to the start menu.
        {"online", [&] { return Access_GlobalReal(gv::online) == 1 && server.Received().size() >= 2 && !InRoom(Rm::rm_start_windows); },
         [] { Room_RequestGoto(Rm::rm_start_windows); }},
        {"start screen", OnlineAtTheStart,
         [] {
             // Windowed again for the clicks (the picture keeps the size the
             // full screen gave the offscreen window).
             Window_SetFullscreen(false);
             s_input.push_back([] {});
             ClickToTimeTrial();
         }},
        {"time trial", [] { return Idle() && First(Obj::obj_time_trial_times) != nullptr; },
         [] {
             ShowBoard();
         }},
        {"board", [] { return Idle() && Access_GlobalReal(gv::board_loaded) == 1; },
         [&] {
             rows = Access_Call(nullptr, nullptr, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
             s_capture = [&shot] { shot = TakeShot(); };
         }},
        {"shot", [&] { return !shot.rgba.empty(); }, nullptr},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(rows, 3);
    const std::vector<RecordsBytes> received = server.Received();
    EXPECT_NE(std::find(received.begin(), received.end(), Message().U8(105).U8(1).U8(1).bytes), received.end())
        << "the board of level 1 of the first zone was asked for";
    ExpectLikeGolden(shot, "menu_leaderboard_online", folder);
}

// A new player: the name given first is taken, so the game says so, saves
// nothing and asks afresh; the second is free, and the game saves it and
// plays online.
TEST_F(OnlineRecords, ATakenNameIsAskedForAgainAndAFreeOneIsSaved)
{
    ScriptedRecordsServer::Script script;
    script.nameVerdicts = {1, 0};
    ScriptedRecordsServer server(script);
    UseServer(server);
    Dialog_SetFileDialogRunner(AnswerNamePrompt);
    s_prompts.clear();
    // The first answer never reaches the server: the game's regex extension
    // finds a special character in it.
    s_answers = {"Ad@", "Ada", "Bea"};
    double onlineAtStart = -1;
    size_t startObjects = 0;
    s_moves = {
        {"start screen", [this] { return OnlineAtTheStart() && ReadSave("save").find("Bea") != std::string::npos; },
         [&] {
             onlineAtStart = Access_GlobalReal(gv::online);
             startObjects = All(Obj::obj_game_start).size();
         }},
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(s_prompts, (std::vector<std::string>{"Insert your username.", "Cannot use special characters try again.",
                                                   "Insert your username."}));
    const std::vector<RecordsBytes> expected = {Message().U8(101).Text("Ada").U8(1).bytes,
                                                Message().U8(101).Text("Bea").U8(1).bytes};
    EXPECT_EQ(server.Received(), expected);
    const std::string text = output.Text();
    const size_t taken = text.find("Name Taken"), free = text.find("Name Not Taken");
    EXPECT_NE(taken, std::string::npos) << text;
    EXPECT_NE(free, std::string::npos) << text;
    EXPECT_LT(taken, free);
    const std::string save = ReadSave("save");
    EXPECT_NE(save.find("name=\"Bea\""), std::string::npos) << save;
    EXPECT_EQ(save.find("Ada"), std::string::npos) << "the taken name is not saved: " << save;
    EXPECT_EQ(onlineAtStart, 1);
    EXPECT_EQ(startObjects, 1u) << "online, the start object stays";
}
