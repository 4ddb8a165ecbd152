// The real game run with and without the debugger switch: with it, the
// client connects on 127.0.0.1, pauses the game, reads its structure and a
// global, and resumes it; without it, the process listens on no TCP port.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DebugClient.h"
#include "foundation/Shell_Services.h"
#include "debugger/Debug_Main.h"
#include "foundation/Game_State.h"
#include "game/Game_Link.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "support/HangBound.h"
#include "support/RunMain.h"
#include "world/Room_Main.h"

namespace {

constexpr int kFrameLimit = 3000;  // a run that the client never finishes ends here

// The ports this process listens on over TCP: its socket inodes matched
// against the kernel's table of listening sockets.
std::set<int> ListeningPorts()
{
    std::set<std::string> inodes;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            char target[256] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
            const std::string link(target, n > 0 ? size_t(n) : 0);
            if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
        }
        closedir(dir);
    }
    std::set<int> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state == "0A" && inodes.count(inode) != 0) ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
    return ports;
}

std::atomic<bool> s_clientDone{false};
int s_frames = 0;
std::set<int> s_listening;

void CountFrame()
{
    if (++s_frames == 5) s_listening = ListeningPorts();
    if ((s_clientDone && s_frames >= 5) || s_frames >= kFrameLimit) g_PendingRoomChange = kRoomChangeEndGame;
}

int RunGame(std::vector<std::string> switches)
{
    const bool headless = g_Headless;
    s_frames = 0;
    s_listening.clear();
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.ioUpdate = CountFrame;
    std::vector<std::string> arguments = {"orbit-courier", "-headless", "-noaudio", "-game", ORBIT_GAMEDATA_FILE};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    const int status = Run_MainWith(arguments);
    g_RunFrameServices = RunFrameServices{};
    g_RunServices = RunServices{};
    g_RunnerSwitches = RunnerSwitches{};
    Runner_SetLinkRecordInit(nullptr);
    g_Headless = headless;
    return status;
}

// What every frame shows, paused or not: the room it is in (-1 before the
// first) and the steps run since the game began.
std::atomic<int> s_room{-1};
std::atomic<int> s_steps{0};
std::atomic<bool> s_roomWhileWaiting{false};
std::atomic<bool> s_resumed{false};
std::atomic<int> s_restarts{0};
std::atomic<int> s_roomAfterRestart{-1};
int s_allFrames = 0;

void WatchFrame()
{
    s_room = Run_Room != nullptr ? g_CurrentRoomIndex : -1;
    // The step count starts again from 0 when the game starts over.
    if (g_StepCounter < s_steps) {
        s_roomAfterRestart = s_room.load();
        ++s_restarts;
    }
    s_steps = g_StepCounter;
    if (!s_resumed && Run_Room != nullptr) s_roomWhileWaiting = true;
    // A run whose client never comes still ends.
    if (++s_allFrames >= kFrameLimit) {
        Debug_SetPaused(false);
        g_PendingRoomChange = kRoomChangeEndGame;
    }
}

// Waits until the condition holds (the game listens, the frames show a
// change): the game's start-up and frames take as long as the machine makes
// them.
bool Await(const std::function<bool()>& condition)
{
    return WaitUntil(condition, std::chrono::milliseconds(5));
}

// The game is started with "-debugger 0" and listens on a port the system
// chooses; the client reads it back once the game listens. A port picked
// beforehand and let go until the game took it could be taken meanwhile by a
// server of another test process (tests run side by side), and the client
// would log in to that server instead of its game.
int AwaitGamePort()
{
    std::set<int> ports;
    if (!Await([&ports] { return !(ports = ListeningPorts()).empty(); })) {
        ADD_FAILURE() << "the game never listened";
        return -1;
    }
    EXPECT_EQ(ports.size(), 1u);
    return *ports.begin();
}

// Connects to the game's port once it is open; a connection that the game
// does not greet in time is tried again.
bool ConnectToGame(DebugClient& debugger, int& port)
{
    port = AwaitGamePort();
    if (port < 0) return false;
    for (int i = 0; i < 500; ++i) {
        if (debugger.Connect("127.0.0.1", port, 2000)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << debugger.Error();
    return false;
}

// Runs the game with a client of its own that connects on the port and does its part.
void RunWithClient(std::vector<std::string> switches, const std::function<void(DebugClient&)>& part)
{
    s_clientDone = false;
    s_room = -1;
    s_steps = 0;
    s_restarts = 0;
    s_roomAfterRestart = -1;
    s_allFrames = 0;
    std::thread client([&part] {
        DebugClient debugger;
        int port = -1;
        const bool connected = ConnectToGame(debugger, port);
        if (connected) part(debugger);
        s_clientDone = true;
    });
    g_RunFrameServices.soundTick = WatchFrame;
    RunGame(std::move(switches));
    client.join();
}

// Started with the switch to wait, the game holds before its first room
// until the debugger resumes it.
TEST(DebugGameRun, WaitsForTheDebuggerBeforeItsFirstRoom)
{
    s_roomWhileWaiting = false;
    s_resumed = false;
    RunWithClient({"-debugger", "0", "-debuggerwait"}, [](DebugClient& debugger) {
        std::vector<uint8_t> reply;
        ASSERT_TRUE(debugger.Send(11, DebugBytes().U32(0).Bytes()) && debugger.Receive(reply, kHangBoundMs)) << debugger.Error();
        EXPECT_EQ(DebugBytes(reply, 12).ReadU32(), 1u);  // paused
        const int before = s_allFrames;
        EXPECT_TRUE(Await([before] { return s_allFrames > before + 3; }));
        EXPECT_EQ(s_room.load(), -1);
        s_resumed = true;
        EXPECT_TRUE(debugger.Resume());
        EXPECT_TRUE(Await([] { return s_room.load() >= 0; }));
    });
    EXPECT_FALSE(s_roomWhileWaiting.load());
    EXPECT_TRUE(s_resumed.load());
    EXPECT_LT(s_allFrames, kFrameLimit);
}

// A restart from the debugger starts the game over in its first room.
TEST(DebugGameRun, RestartBringsTheFirstRoomBack)
{
    s_resumed = true;
    int first = -2;
    RunWithClient({"-debugger", "0"}, [&first](DebugClient& debugger) {
        first = Room_First();
        ASSERT_TRUE(Await([] { return s_steps.load() > 30; }));
        EXPECT_EQ(s_restarts.load(), 0);
        EXPECT_TRUE(debugger.Send(14));
        EXPECT_TRUE(Await([] { return s_restarts.load() > 0; }));
    });
    EXPECT_EQ(s_restarts.load(), 1);
    EXPECT_EQ(s_roomAfterRestart.load(), first);
    EXPECT_LT(s_allFrames, kFrameLimit);
}

TEST(DebugGameRun, WithoutTheSwitchNothingListens)
{
    s_clientDone = true;
    RunGame({});
    EXPECT_GE(s_frames, 5);
    EXPECT_TRUE(s_listening.empty());
}

TEST(DebugGameRun, TheClientPausesReadsAndResumesARunningGame)
{
    int port = -1;
    s_clientDone = false;
    std::thread client([&port] {
        DebugClient debugger;
        const bool connected = ConnectToGame(debugger, port);
        if (connected) {
            EXPECT_TRUE(debugger.Pause());
            // The state says paused once the game has taken the pause.
            std::vector<uint8_t> reply;
            uint32_t paused = 0;
            for (int i = 0; i < 500 && paused == 0; ++i) {
                if (!debugger.Send(11, DebugBytes().U32(0).Bytes()) || !debugger.Receive(reply, kHangBoundMs)) break;
                paused = DebugBytes(reply, 12).ReadU32();
            }
            EXPECT_EQ(paused, 1u);
            DebugStructure structure;
            EXPECT_TRUE(debugger.Send(2) && debugger.Receive(reply, kHangBoundMs)) << debugger.Error();
            EXPECT_TRUE(DebugReadStructure(reply, g_NewerRuntimeModel, structure));
            EXPECT_FALSE(structure.globals.empty());
            EXPECT_TRUE(debugger.Resume());
            // Running again: the globals come with the state; the game set its version text.
            int32_t version = -1;
            for (const auto& global : structure.globals)
                if (global.second == "version") version = global.first;
            std::string text;
            for (int i = 0; i < 500 && text.empty(); ++i) {
                if (!debugger.Send(11, DebugBytes().U32(1 << 3).Bytes()) || !debugger.Receive(reply, kHangBoundMs)) break;
                DebugBytes in(reply, 12);
                if (in.ReadU32() != 0) continue;
                std::vector<DebugGlobal> globals;
                DebugReadGlobals(in, g_NewerRuntimeModel, globals);
                for (const DebugGlobal& global : globals)
                    if (global.slot == version) text = global.value.text;
            }
            EXPECT_EQ(text, "Beta 0.9A");
        }
        s_clientDone = true;
    });
    RunGame({"-debugger", "0"});
    client.join();
    EXPECT_LT(s_frames, kFrameLimit);
    EXPECT_EQ(s_listening, std::set<int>{port});
}

} // namespace
