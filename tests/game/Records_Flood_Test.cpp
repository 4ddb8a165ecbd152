// The online-records client of the embedded game against a records server
// that sends boards back to back: the game goes on drawing its frames, taking
// a bounded number of the boards a frame, and handles every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "game/EmbeddedRun.h"
#include "game/Online_Common.h"
#include "game/RecordsMessage.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "services/vvSocket.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

using records_message::Message;

namespace {

constexpr int32_t kFrameLimit = 3000;
// The line the game's networking event writes for each event: the connect's
// result, then each packet.
constexpr const char* kPacketLine = "packet recieved";

std::function<bool()> s_frameDone;  // false ends the run
int32_t s_frames = 0;
ScriptedPeer* s_server = nullptr;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    // The server plays on a thread of its own, and the game counts steps
    // while it waits (the game start's alarm, the frame limit): no step runs
    // before the server has sent what it can.
    if (s_server != nullptr && !s_server->WaitUntilAnswered()) {
        ADD_FAILURE() << "the records server hung";
        s_server = nullptr;
    }
    if (++s_frames > kFrameLimit || !s_frameDone()) g_PendingRoomChange = kRoomChangeEndGame;
}

size_t CountFrom(const std::string& text, size_t& at)
{
    size_t count = 0;
    for (size_t found; (found = text.find(kPacketLine, at)) != std::string::npos; ++count)
        at = found + std::strlen(kPacketLine);
    return count;
}

} // namespace

// One-row boards of 27 bytes, several thousand in one stream behind the
// login and the greeting: each frame handles at most a look's bound of them,
// so the frames go on while they come, and none is lost.
TEST(RecordsFlood, BoardsSentBackToBackLeaveTheFramesGoingOn)
{
    constexpr int32_t kBoards = 3000;
    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture output{g_pOutputConsole};  // where the event writes its line
    TempFolder folder{"records_flood"};

    Bytes flood;
    for (int32_t i = 0; i < kBoards; ++i) {
        const Bytes board = Message().U8(105).U32(1).Text("Ada Lovelace!").F64(i).Framed();
        flood.insert(flood.end(), board.begin(), board.end());
    }
    ScriptedPeer server;
    server.Accept()
        .Send(ScriptedPeer::Greeting())
        .Expect(kClientAnswerSize)
        .Send(ScriptedPeer::Reply())
        .Send(Message().U8(100).Framed())
        .Send(flood)
        .Gate();
    server.Start();
    std::filesystem::create_directories(folder.Join("save"));
    std::ofstream(folder.Join("save") + "/save", std::ios::binary) << "[name]\r\nname=\"Ada\"\r\n";
    std::ofstream(folder.Join("save") + "/" + kRecordsServerFile, std::ios::binary)
        << "127.0.0.1:" << server.Port() << "\n";

    std::vector<size_t> perFrame;
    size_t handled = 0, at = 0;
    s_frames = 0;
    s_frameDone = [&] {
        const size_t count = CountFrom(output.Text(), at);
        perFrame.push_back(count);
        handled += count;
        return handled < size_t(kBoards) + 2;
    };
    clock.SetStep(1000);
    s_server = &server;
    const int code = RunEmbedded(EndFrame, folder);
    s_server = nullptr;
    s_frameDone = nullptr;
    ASSERT_EQ(code, 0) << output.Text();
    server.Open();

    EXPECT_EQ(handled, size_t(kBoards) + 2) << "the connect's result, the greeting and every board";
    // The connect's result may share a frame with the first packets.
    EXPECT_LE(*std::max_element(perFrame.begin(), perFrame.end()), size_t(kPacketsPerLook) + 1);
    const auto framesWithPackets =
        std::count_if(perFrame.begin(), perFrame.end(), [](size_t n) { return n > 0; });
    EXPECT_GE(framesWithPackets, kBoards / kPacketsPerLook) << "the boards came over that many frames";
}
