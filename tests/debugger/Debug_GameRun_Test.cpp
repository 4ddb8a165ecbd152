// The real game run with and without the debugger switch: with it, the
// client connects on 127.0.0.1, pauses the game, reads its structure and a
// global, and resumes it; without it, the process listens on no TCP port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DebugClient.h"
#include "foundation/Shell_Services.h"
#include "game/Game_Link.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "support/RunMain.h"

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

// A port nothing listens on now.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    socklen_t size = sizeof(at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    close(s);
    return ntohs(at.sin_port);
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
    Runner_SetLinkRecordInit(nullptr);
    g_Headless = headless;
    return status;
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
    const int port = FreePort();
    s_clientDone = false;
    std::thread client([port] {
        DebugClient debugger;
        bool connected = false;
        for (int i = 0; i < 500 && !connected; ++i) {
            connected = debugger.Connect("127.0.0.1", port, 2000);
            if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(connected) << debugger.Error();
        if (connected) {
            EXPECT_TRUE(debugger.Pause());
            // The state says paused once the game has taken the pause.
            std::vector<uint8_t> reply;
            uint32_t paused = 0;
            for (int i = 0; i < 500 && paused == 0; ++i) {
                if (!debugger.Send(11, DebugBytes().U32(0).Bytes()) || !debugger.Receive(reply)) break;
                paused = DebugBytes(reply, 12).ReadU32();
            }
            EXPECT_EQ(paused, 1u);
            DebugStructure structure;
            EXPECT_TRUE(debugger.Send(2) && debugger.Receive(reply)) << debugger.Error();
            EXPECT_TRUE(DebugReadStructure(reply, g_NewerRuntimeModel, structure));
            EXPECT_FALSE(structure.globals.empty());
            EXPECT_TRUE(debugger.Resume());
            // Running again: the globals come with the state; the game set its version text.
            int32_t version = -1;
            for (const auto& global : structure.globals)
                if (global.second == "version") version = global.first;
            std::string text;
            for (int i = 0; i < 500 && text.empty(); ++i) {
                if (!debugger.Send(11, DebugBytes().U32(1 << 3).Bytes()) || !debugger.Receive(reply)) break;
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
    RunGame({"-debugger", std::to_string(port)});
    client.join();
    EXPECT_LT(s_frames, kFrameLimit);
    EXPECT_EQ(s_listening, std::set<int>{port});
}

} // namespace
