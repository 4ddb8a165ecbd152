// The remote debugger driven by its client over 127.0.0.1: pause and resume,
// a breakpoint in bytecode and a step from it, watches that read and change
// an instance variable and a global in the paused frame, the game-structure
// packet, and the clients that break the protocol.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DebugClient.h"
#include "DebugServerFixture.h"
#include "builtins/Function_Misc.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/GameData_Block.h"
#include "code/GameData_Info.h"
#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "debugger/Debug_Main.h"
#include "debugger/Debug_Wire.h"
#include "draw/Draw_State.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Profiler.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Timing.h"
#include "gpu/GR_Texture.h"
#include "platform/Platform_Clock.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/HangBound.h"
#include "support/PhysicsDouble.h"
#include "support/SpriteDouble.h"
#include "support/VMGame.h"
#include "support/VMRun.h"
#include "support/WorldBuilder.h"
#include "world/Event_Passes.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Class.h"
#include "world/TimeLine_Main.h"

namespace {

// Instance variable "hp" is id 100000, global "score" id 100000 of the global object.
class DebugServer : public DebugServerFixture {
protected:
    void SetUp() override
    {
        Variable_InitNameTables(2, 2);
        Variable_RegisterName("hp", kVariableScopeInstance, 0);
        Variable_RegisterName("score", kVariableScopeGlobal, 0);
        m_savedGlobal = g_pGlobalObject;
        g_pGlobalObject = new VVObjectBase(2, VALUE_UNSET);
        DebugServerFixture::SetUp();
    }
    void TearDown() override
    {
        DebugServerFixture::TearDown();
        delete g_pGlobalObject;
        g_pGlobalObject = m_savedGlobal;
        Variable_FreeNameStorage();
    }

    static double Real(RValue* cell) { return cell != nullptr && RValue_Kind(cell) == VALUE_REAL ? cell->val : -1.0; }

    // One request from a client of its own, answered while the test serves:
    // the reply's data after its command word.
    DebugBytes Ask(uint32_t command, const std::vector<uint8_t>& arguments)
    {
        std::vector<uint8_t> reply;
        StartClient([&] {
            DebugClient client;
            ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
            ASSERT_TRUE(client.Send(command, arguments));
            ASSERT_TRUE(client.Receive(reply)) << client.Error();
        });
        ServeToEnd();
        ServeUntil([] { return !Debug_IsConnected(); });
        EXPECT_GE(reply.size(), 12u);
        if (reply.size() >= 12) {
            EXPECT_EQ(DebugBytes(reply, 8).ReadU32(), command);
        }
        return DebugBytes(reply, 12);
    }

    VMScope vm;
    ErrorCapture errors;
    std::atomic<int> stage{0};

private:
    VVObjectBase* m_savedGlobal = nullptr;
};

// A watch request of one code block (no patches).
std::vector<uint8_t> WatchRequest(uint32_t id, const std::vector<uint8_t>& code)
{
    DebugBytes request;
    request.U32(1).U32(id).Text("watch").U32(uint32_t(code.size())).Raw(code.data(), code.size());
    request.U32(0).U32(0).U32(0).U32(0);
    return request.Bytes();
}

// Sends a watch and reads back its one value.
DebugValue Watch(DebugClient& client, const std::vector<uint8_t>& code)
{
    DebugValue value;
    std::vector<uint8_t> reply;
    if (!client.Send(10, WatchRequest(7, code)) || !client.Receive(reply)) return value;
    DebugBytes in(reply, 12);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_EQ(in.ReadU32(), 7u);
    DebugReadValue(in, value);
    return value;
}

struct PausedAt {
    uint32_t paused = 0;
    uint64_t code = 0;
    uint32_t position = 0;
    uint32_t self = 0;
};

PausedAt State(DebugClient& client)
{
    PausedAt at;
    std::vector<uint8_t> reply;
    if (!client.Send(11, DebugBytes().U32(0).Bytes()) || !client.Receive(reply)) return at;
    DebugBytes in(reply, 12);
    at.paused = in.ReadU32();
    if (at.paused == 0) return at;
    in.ReadU32();
    in.ReadU64();
    at.code = in.ReadU64();
    at.position = in.ReadU32();
    at.self = in.ReadU32();
    return at;
}

TEST_F(DebugServer, WithoutAServerEveryCallIsInert)
{
    Debug_StopServer();
    EXPECT_FALSE(Debug_ServerRunning());
    EXPECT_EQ(Debug_ServerPort(), -1);
    Debug_Update();
    EXPECT_EQ(Debug_PauseLoop(), 0);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(g_VMDebugging);
    // Nothing answers where the server was.
    DebugClient client;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, 200));
}

TEST_F(DebugServer, PausesAndResumesTheGame)
{
    StartClient([this] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        client.Pause();
        while (stage.load() < 1) Platform_Sleep(1);
        client.Resume();
        while (stage.load() < 2) Platform_Sleep(1);
        // A batch of the hovered instance and nothing else.
        std::vector<uint8_t> reply;
        ASSERT_TRUE(client.Send(19, DebugBytes().U32(1).U32(15).Bytes()));
        ASSERT_TRUE(client.Receive(reply)) << client.Error();
        DebugBytes in(reply, 4);
        EXPECT_EQ(in.ReadU32(), reply.size());
        EXPECT_EQ(in.ReadU32(), 19u);
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU32(), 15u);
        EXPECT_EQ(in.ReadS32(), -1);
    });
    ServeUntil([] { return Debug_IsPaused(); });
    EXPECT_TRUE(Debug_IsConnected());
    EXPECT_TRUE(Debug_IsPaused());
    stage = 1;
    ServeUntil([] { return !Debug_IsPaused(); });
    EXPECT_FALSE(Debug_IsPaused());
    stage = 2;
    ServeToEnd();
}

TEST_F(DebugServer, StopsAtABreakpointStepsAndChangesVariables)
{
    RValue five, three;
    RValue_SetReal(&five, 5.0);
    RValue_SetReal(&three, 3.0);
    Variable_SetValue(ship, 100000, ARRAY_INDEX_NONE, &five);
    Variable_SetGlobal(100000, ARRAY_INDEX_NONE, &three);
    // score = hp + 1
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(R"(
        push.v self 100000
        push.int 1
        conv.i.v
        add.v.v
        pop.v.v global 100000
    )"));
    const uint64_t start = reinterpret_cast<uintptr_t>(code->m_pVM->m_pCode);
    const std::vector<uint8_t> setHp = VM_Assemble("push.int 41\nconv.i.v\npop.v.v self 100000\npush.int 0\nconv.i.v\nret.v");
    const std::vector<uint8_t> readScore = VM_Assemble("push.g 100000\nret.v");
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        ASSERT_TRUE(client.SetBreakpoint(start, true));
        stage = 1;
        // The game stops before the first instruction.
        PausedAt at;
        for (int i = 0; i < kServeLimit && at.paused == 0; ++i) at = State(client);
        EXPECT_EQ(at.paused, 1u);
        EXPECT_EQ(at.code, start);
        EXPECT_EQ(at.position, 0u);
        EXPECT_EQ(at.self, 100001u);
        const DebugValue score = Watch(client, readScore);
        EXPECT_EQ(score.real, 3.0) << score.kind << " " << score.text;
        Watch(client, setHp);
        // A step into stops at the next instruction.
        ASSERT_TRUE(client.Step(0));
        PausedAt next;
        for (int i = 0; i < kServeLimit && (next.paused == 0 || next.position == 0); ++i) next = State(client);
        EXPECT_EQ(next.paused, 1u);
        EXPECT_GT(next.position, 0u);
        client.Resume();
    });
    ServeUntil([&] { return stage.load() >= 1 && Debug_HasBreakpoint(start); });
    ASSERT_TRUE(Debug_HasBreakpoint(start));
    VM_Exec(code.get(), ship, ship, nullptr, nullptr, 0, nullptr, 0, nullptr);
    ServeToEnd();
    EXPECT_EQ(Real(Variable_SlotCell(ship, 0)), 41.0) << errors.Take();
    EXPECT_EQ(Real(Variable_SlotCell(g_pGlobalObject, 0)), 42.0);
}

// A step out of a called script stops in its caller, after the call.
TEST_F(DebugServer, AStepOutOfAScriptStopsInItsCaller)
{
    VMGame game(VMGame::Scripts{{"seven", "push.int 7\nconv.i.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    const CCode* script = Script_Get(0)->m_pCode;
    const uint64_t inScript = reinterpret_cast<uintptr_t>(script->m_pVM->m_pCode) + uint64_t(script->m_entryOffset);
    std::unique_ptr<CCode> caller = VM_MakeCode(VM_Assemble("call.i 100000 0\npopz.v\npush.int 1\npopz.i"));
    const uint64_t inCaller = reinterpret_cast<uintptr_t>(caller->m_pVM->m_pCode);
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        ASSERT_TRUE(client.SetBreakpoint(inScript, true));
        stage = 1;
        PausedAt at;
        for (int i = 0; i < kServeLimit && at.paused == 0; ++i) at = State(client);
        EXPECT_EQ(at.code + at.position, inScript);
        ASSERT_TRUE(client.Step(2));
        PausedAt out;
        for (int i = 0; i < kServeLimit && (out.paused == 0 || out.code == at.code); ++i) out = State(client);
        EXPECT_EQ(out.code, inCaller);
        EXPECT_GT(out.position, 0u);  // past the call
        client.Resume();
    });
    ServeUntil([&] { return stage.load() >= 1 && Debug_HasBreakpoint(inScript); });
    ASSERT_TRUE(Debug_HasBreakpoint(inScript));
    VM_Exec(caller.get(), ship, ship, nullptr, nullptr, 0, nullptr, 0, nullptr);
    ServeToEnd();
}

TEST_F(DebugServer, SendsTheGameStructure)
{
    // The older runtime model sends the game's string table too: records of
    // a length word, the text and its NUL, by data offset (0 for none).
    const bool newer = g_NewerRuntimeModel;
    g_NewerRuntimeModel = false;
    DebugBytes strings;
    strings.U32(0).U32(4).Raw("dock", 5).U32(4).Raw("fuel", 5);
    const std::vector<uint8_t> block = strings.Bytes();
    GameData_SetBlock(block.data(), block.size());
    g_GameDataHeader.stringRecords = {4, 0, 13};
    StartClient([this] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        std::vector<uint8_t> reply;
        ASSERT_TRUE(client.Send(2));
        ASSERT_TRUE(client.Receive(reply)) << client.Error();
        DebugStructure structure;
        ASSERT_TRUE(DebugReadStructure(reply, false, structure));
        EXPECT_EQ(structure.version, 9u);
        ASSERT_EQ(structure.globals.size(), 1u);
        EXPECT_EQ(structure.globals[0].second, "score");
        ASSERT_EQ(structure.instanceVariables.size(), 1u);
        EXPECT_EQ(structure.instanceVariables[0], std::make_pair(100000, std::string("hp")));
        EXPECT_FALSE(structure.builtins.empty() && Function_Count() > 0);
        EXPECT_EQ(structure.strings, (std::vector<std::string>{"dock", "<null>", "fuel"}));
        EXPECT_NE(structure.stringTable, 0u);
    });
    ServeToEnd();
    g_GameDataHeader.stringRecords.clear();
    GameData_SetBlock(nullptr, 0);
    g_NewerRuntimeModel = newer;
}

TEST_F(DebugServer, TheFrameUpdateCarriesTheFramesMessages)
{
    const bool newer = g_NewerRuntimeModel;
    g_NewerRuntimeModel = true;
    StartClient([this] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        while (stage.load() < 1) Platform_Sleep(1);
        std::vector<uint8_t> reply;
        ASSERT_TRUE(client.Send(1, DebugBytes().U32(77).U32(0).Bytes()));
        ASSERT_TRUE(client.Receive(reply)) << client.Error();
        DebugBytes in(reply, 8);
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU32(), 0u);   // running
        EXPECT_EQ(in.ReadU32(), 77u);  // the echo
        const uint32_t samples = in.ReadU32();  // one frame-rate sample per poll
        EXPECT_GT(samples, 0u);
        in.Skip(samples * 4);
        in.ReadS32();
        EXPECT_GT(in.ReadU32(), 0u);  // the memory figure
        in.ReadU64();
        uint16_t tags = 0, kind = 0;
        const std::vector<uint8_t> rest(reply.begin() + long(in.Position()), reply.end());
        ASSERT_GE(rest.size(), 4u);
        std::memcpy(&tags, rest.data(), 2);
        std::memcpy(&kind, rest.data() + 2, 2);
        EXPECT_EQ(tags, 1);
        EXPECT_EQ(kind, kDebugTagMessage);
        DebugBytes text(rest, 4);
        EXPECT_EQ(text.ReadText(), "docked");
        // The debug console's text since the last update.
        EXPECT_NE(text.ReadText().find("fuel low"), std::string::npos);
    });
    ServeUntil([] { return Debug_IsConnected(); });
    g_pDebugConsole->Output("fuel low\n");
    RValue message;
    RValue_SetString(&message, "docked");
    Debug_PrintMessage(&message);
    RValue_Release(&message);
    stage = 1;
    ServeToEnd();
    g_NewerRuntimeModel = newer;
}

// The frame update switches the profiler on; frames measured from then on
// come back with the next update: the run's code object as a node under the
// root, and a frame record per frame.
TEST_F(DebugServer, TheFrameUpdateCarriesTheProfilersSamples)
{
    const bool newer = g_NewerRuntimeModel;
    g_NewerRuntimeModel = false;
    Profiler_Init(nullptr, 0);
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble("push.int 1\npopz.i"));
    code->m_codeIndex = 3;
    constexpr int kFrames = 4;
    auto update = [](DebugClient& client, std::vector<uint8_t>& reply) {
        ASSERT_TRUE(client.Send(1, DebugBytes().U32(0).U32(1).Bytes()));
        ASSERT_TRUE(client.Receive(reply)) << client.Error();
    };
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        std::vector<uint8_t> reply;
        update(client, reply);
        stage = 1;
        while (stage.load() < 2) Platform_Sleep(1);
        update(client, reply);
        DebugBytes in(reply, 12);
        in.Skip(4 + 4 + 4 + 4 + 8);  // paused, echo, frame rate, memory, zero
        in.ReadText();                // console text
        EXPECT_EQ(in.ReadS32(), kFrames);
        in.Skip(12);
        const int32_t nodes = in.ReadS32();
        ASSERT_EQ(nodes, 2);
        EXPECT_EQ(in.ReadU32(), 0u);  // the root
        in.Skip(16);
        EXPECT_EQ(in.ReadU32(), 100003u);  // code 3
        EXPECT_EQ(in.ReadU32(), uint32_t(kFrames));  // calls
        in.Skip(12);
        EXPECT_EQ(in.ReadU32(), 1u);  // samples follow: a record of 3 + 3 × 2 words a frame
        EXPECT_EQ(reply.size() - in.Position(), size_t(kFrames) * 9 * 4);
    });
    ServeUntil([this] { return stage.load() >= 1; });
    for (int frame = 0; frame < kFrames; ++frame) {
        Profiler_FrameBegin();
        VM_Exec(code.get(), ship, ship, nullptr, nullptr, 0, nullptr, 0, nullptr);
        Profiler_FrameEnd();
    }
    stage = 2;
    ServeToEnd();
    Profiler_Shutdown();
    g_NewerRuntimeModel = newer;
}

// Game time that runs ahead once asked to: from then on each nap of the
// game's side passes a second of it as well. Once stilled it stands where it
// came to, so that nothing the test waits on afterwards can come late on it.
// Only the test's thread (the game's side) moves it; a client thread's naps
// are real ones.
class RushingClock : public IPlatformClock {
public:
    RushingClock() { Platform_SetClock(this); }
    ~RushingClock() override
    {
        Platform_SetClock(nullptr);
        Timing_Init();
    }
    bool QueryCounter(int64_t& value) override
    {
        if (m_still) {
            value = m_stillCounter;
            return m_stillHas;
        }
        const bool has = Platform_SystemClock().QueryCounter(value);
        value += m_ahead.load() * Platform_SystemClock().CounterFrequency() / 1000;
        return has;
    }
    int64_t CounterFrequency() override { return Platform_SystemClock().CounterFrequency(); }
    uint32_t TickCount() override
    {
        return m_still ? m_stillTicks : Platform_SystemClock().TickCount() + uint32_t(m_ahead.load());
    }
    void TimerWait(int64_t ms) override { Platform_SystemClock().TimerWait(ms); }
    void Sleep(uint32_t ms) override
    {
        Platform_SystemClock().Sleep(ms);
        if (rushing && std::this_thread::get_id() == m_owner) m_ahead += 1000;
    }
    // Stops the clock where it stands.
    void Still()
    {
        rushing = false;
        m_stillHas = QueryCounter(m_stillCounter);
        m_stillTicks = TickCount();
        m_still = true;
    }
    std::atomic<bool> rushing{false};

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    std::atomic<int64_t> m_ahead{0};  // milliseconds
    std::atomic<bool> m_still{false};
    int64_t m_stillCounter = 0;
    bool m_stillHas = false;
    uint32_t m_stillTicks = 0;
};

// A debugger that asks for far more than it reads: the game stops answering
// it once its unread replies pass their limit, never waiting on it, and lets
// it go when it has taken nothing of them for a long while.
TEST_F(DebugServer, AClientThatReadsNothingIsLetGoWithoutHoldingTheGame)
{
    RushingClock clock;
    std::atomic<bool> sent{false};
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        DebugBytes ids;
        ids.U32(1000);
        for (int i = 0; i < 1000; ++i) ids.U32(100001);
        for (int i = 0; i < 100 && stage.load() == 0; ++i)
            if (!client.Send(7, ids.Bytes())) break;
        sent = true;
        for (int i = 0; i < kServeLimit && stage.load() == 0; ++i) Platform_Sleep(1);
    });
    ServeUntil([] { return Debug_IsConnected(); });
    ServeUntil([&] { return sent.load(); });
    clock.rushing = true;
    ServeUntil([] { return !Debug_IsConnected(); });
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_NE(errors.Take().find("too slow to take its replies"), std::string::npos);
    stage = 1;
    ServeToEnd();
}

// A debugger let go for taking nothing of a large reply leaves none of its
// room behind: its unsent replies and the block the reply was built in are
// given back when it goes, and the next debugger's small reply finds a small
// block, not the largest one ever built.
TEST_F(DebugServer, ADroppedClientGivesBackWhatItsRepliesHeld)
{
    RushingClock clock;
    const int32_t buffer = Buffer_Create(1024, 0, 1);
    // A page of 1024 bytes for each 8 bytes asked: some 33 MiB, far more
    // than the sockets between take unread.
    constexpr uint32_t kPages = 32768;
    DebugBytes pages;
    pages.U32(kPages);
    for (uint32_t p = 0; p < kPages; ++p) pages.U32(uint32_t(buffer)).U32(0);
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        ASSERT_TRUE(client.Send(16, pages.Bytes()));
        WaitUntil([&] { return stage.load() != 0; });
    });
    const size_t large = size_t(kPages) * 1024;
    ServeUntil([&] { return Debug_ReplyBytesHeld() > large; });
    EXPECT_GT(Debug_ReplyBytesHeld(), large);
    clock.rushing = true;
    ServeUntil([] { return !Debug_IsConnected(); });
    EXPECT_NE(errors.Take().find("too slow to take its replies"), std::string::npos);
    EXPECT_LE(Debug_ReplyBytesHeld(), kDebugReplyKept) << "once the debugger has gone";
    stage = 1;
    ServeToEnd();
    // The next debugger's login answer is in time however late its thread
    // comes to send it: no game time passes from here on.
    clock.Still();

    std::vector<uint8_t> reply;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        ASSERT_TRUE(client.Send(15));
        ASSERT_TRUE(client.Receive(reply)) << client.Error();
    });
    ServeToEnd();
    EXPECT_EQ(reply.size(), 16u);
    EXPECT_LE(Debug_ReplyBytesHeld(), kDebugReplyKept) << "after the next debugger's reply";
    Buffer_FreeIndex(buffer);
}

// Requests sent all at once, more than one look reads: each is answered, in
// the order they came, and the debugger stays.
TEST_F(DebugServer, ABurstOfRequestsIsAnsweredInOrder)
{
    constexpr uint32_t kRequests = 300;
    std::vector<uint32_t> answered;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        // Each asks for a buffer that does not exist, numbered by the request.
        DebugBytes many;
        for (uint32_t i = 0; i < kRequests; ++i)
            many.U32(0xbe11c0de).U32(44).U32(28).U32(16).U32(1).U32(1000 + i).U32(0);
        ASSERT_TRUE(client.SendRaw(many.Bytes()));
        std::vector<uint8_t> reply;
        for (uint32_t i = 0; i < kRequests && client.Receive(reply); ++i) {
            DebugBytes in(reply, 16);
            answered.push_back(in.ReadU32());
        }
    });
    ServeToEnd();
    ASSERT_EQ(answered.size(), size_t(kRequests));
    for (uint32_t i = 0; i < kRequests; ++i) EXPECT_EQ(answered[i], 1000 + i) << "reply " << i;
}

// Each of these breaks the protocol: the game lets the client go, with a line
// on the output console, and goes on.
TEST_F(DebugServer, ClientsThatBreakTheProtocolAreDisconnected)
{
    struct Case {
        const char* what;
        std::function<void(DebugClient&)> send;
    };
    const Case cases[] = {
        {"a length below the head", [](DebugClient& c) { c.SendRaw(DebugBytes().U32(0xbe11c0de).U32(44).U32(8).U32(1).Bytes()); }},
        {"a length over the limit", [](DebugClient& c) { c.SendRaw(DebugBytes().U32(0xbe11c0de).U32(44).U32(0x7fffffff).U32(1).Bytes()); }},
        {"an unknown command", [](DebugClient& c) { c.Send(5); }},
        {"a short argument", [](DebugClient& c) { c.Send(7, DebugBytes().U32(3).U32(100001).Bytes()); }},
        {"more structures than the request holds", [](DebugClient& c) { c.Send(13, DebugBytes().U32(1000).U32(0).U32(0).U32(0).Bytes()); }},
        {"a negative count of buffers", [](DebugClient& c) { c.Send(16, DebugBytes().U32(0xFFFFFFFFu).Bytes()); }},
        {"an element's text cut short", [](DebugClient& c) { c.Send(17, DebugBytes().U32(0).U32(0).U32(0).U32(0).U32(1).U32(40).Bytes()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> closed{false};
        StartClient([&] {
            DebugClient client;
            ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
            c.send(client);
            closed = client.WaitClosed();
        });
        ServeToEnd();
        // The server ends the connection at its next look.
        ServeUntil([] { return !Debug_IsConnected(); });
        EXPECT_TRUE(closed.load());
        EXPECT_FALSE(Debug_IsConnected());
    }
}

// Paused inside a script that a run called: the state carries what the
// script has pushed, then its caller's record with the caller's own
// arguments; the memory figure and the console's text come with it.
TEST_F(DebugServer, ThePausedStateCarriesTheCallStack)
{
    const std::string pushSeven = "push.int 7\nconv.i.v\n";
    VMGame game(VMGame::Scripts{{"dock", pushSeven + "popz.v\npush.int 0\nconv.i.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    const CCode* script = Script_Get(0)->m_pCode;
    const uint64_t afterPush = reinterpret_cast<uintptr_t>(script->m_pVM->m_pCode) + uint64_t(script->m_entryOffset) +
                               VM_Assemble(pushSeven).size();
    const std::string arguments = "push.int 4\nconv.i.v\npush.int 3\nconv.i.v\n";
    std::unique_ptr<CCode> caller = VM_MakeCode(VM_Assemble(arguments + "call.i 100000 2\npopz.v"));
    const uint64_t callerStart = reinterpret_cast<uintptr_t>(caller->m_pVM->m_pCode);
    const uint32_t callAt = uint32_t(VM_Assemble(arguments).size());
    constexpr uint32_t kLocals = 1 << 4, kCallStack = 1 << 6;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        ASSERT_TRUE(client.SetBreakpoint(afterPush, true));
        stage = 1;
        DebugState state;
        std::vector<uint8_t> reply;
        for (int i = 0; i < kServeLimit && !state.paused; ++i) {
            ASSERT_TRUE(client.Send(11, DebugBytes().U32(kLocals | kCallStack).Bytes()) && client.Receive(reply));
            state = DebugState();
            ASSERT_TRUE(DebugReadState(reply, g_NewerRuntimeModel, state));
        }
        ASSERT_TRUE(state.paused && state.inCode);
        EXPECT_EQ(state.code + state.position, afterPush);
        EXPECT_GT(state.memory, 0u);
        EXPECT_NE(state.console.find("docking"), std::string::npos);
        ASSERT_TRUE(state.hasCallStack);
        ASSERT_EQ(state.stack.size(), 1u);
        EXPECT_EQ(state.stack[0].real, 7.0);
        ASSERT_EQ(state.calls.size(), 1u);
        const DebugCall& call = state.calls[0];
        EXPECT_EQ(call.code, callerStart);
        EXPECT_EQ(call.position, callAt);
        EXPECT_EQ(call.self, 100001u);
        EXPECT_EQ(call.other, 100001u);
        // The caller's own arguments, those its run was given.
        ASSERT_EQ(call.arguments.size(), 1u);
        EXPECT_EQ(call.arguments[0].real, 9.0);
        client.Resume();
    });
    ServeUntil([&] { return stage.load() >= 1 && Debug_HasBreakpoint(afterPush); });
    ASSERT_TRUE(Debug_HasBreakpoint(afterPush));
    g_pDebugConsole->Output("docking\n");
    RValue nine;
    RValue_SetReal(&nine, 9.0);
    VM_Exec(caller.get(), ship, ship, nullptr, nullptr, 1, &nine, 0, nullptr);
    ServeToEnd();
}

// Objects with their handlers, rooms with their creation codes and those of
// their placed instances, and time lines with their moments.
TEST_F(DebugServer, TheGameStructureNamesObjectsRoomsAndTimeLines)
{
    VMGame game(VMGame::Scripts{{"dock", "push.int 0\npopz.i"}, {"undock", "push.int 1\npopz.i"},
                                {"fuel", "push.int 2\npopz.i"}});
    ASSERT_TRUE(game.ok);
    CObject* ship = Object_Get(0);
    ship->flags = OBJECT_SOLID | OBJECT_VISIBLE | COLLISION_INVOLVED;
    ship->sprite_index = 4;
    ship->depth = -10;
    World_GiveEvent(0, EVENT_STEP, 0, 1);
    World_GiveEvent(0, EVENT_ALARM, 2, 2);
    CRoom* running = Run_Room;
    Room_Init();
    CRoom* dock = Room_Construct();
    dock->m_pCode = Code_GetByIndex(Code_AddToTable(2, 0, LinkCodeKind::RoomCreation));
    auto place = [](CRoom* room, int32_t object, int32_t code) {
        RoomInstanceRecord record;
        record.objectIndex = object;
        record.creationCode = Code_AddToTable(code, 0, LinkCodeKind::InstanceCreation);
        room->m_InstanceRecords.push_back(record);
    };
    place(dock, 0, 0);
    place(dock, -1, 1);  // no object: not listed
    place(dock, 0, -1);  // no creation code: not listed
    CRoom* bay = Room_Construct();
    place(bay, 0, 1);
    Room_SetSlot(0, dock, "rm_dock");
    Room_SetSlot(1, bay, "rm_bay");
    TimeLine_Init();
    TimeLine_Get(TimeLine_Add())->AddMomentScript(30, 2);
    StartClient([this] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        std::vector<uint8_t> reply;
        ASSERT_TRUE(client.Send(2) && client.Receive(reply)) << client.Error();
        DebugStructure s;
        ASSERT_TRUE(DebugReadStructure(reply, g_NewerRuntimeModel, s));
        ASSERT_EQ(s.scripts.size(), 3u);
        auto codeOf = [&](int32_t index) { return std::make_pair(index, s.scripts[size_t(index)].start); };
        auto pairOf = [](const DebugStructure::CodeRef& ref) { return std::make_pair(ref.index, ref.reference); };

        ASSERT_EQ(s.objects.size(), 1u);
        const DebugStructure::Object& object = s.objects[0];
        EXPECT_EQ(object.name, "obj_ship");
        EXPECT_EQ(object.flags, 3u);  // solid and visible
        EXPECT_EQ(object.sprite, 4);
        EXPECT_EQ(object.mask, -1);
        EXPECT_EQ(object.depth, -10);
        EXPECT_EQ(object.parent, -100);
        ASSERT_EQ(object.handlers.size(), 2u);  // by type: the alarm, then the step
        EXPECT_EQ(object.handlers[0].type, uint32_t(EVENT_ALARM));
        EXPECT_EQ(object.handlers[0].subtype, 2u);
        EXPECT_EQ(pairOf(object.handlers[0].code), codeOf(2));
        EXPECT_EQ(object.handlers[0].name, "fsl_Script_fuel");
        EXPECT_EQ(object.handlers[1].type, uint32_t(EVENT_STEP));
        EXPECT_EQ(pairOf(object.handlers[1].code), codeOf(1));

        ASSERT_EQ(s.rooms.size(), 2u);
        EXPECT_EQ(s.rooms[0].name, "rm_dock");
        EXPECT_EQ(pairOf(s.rooms[0].creation), codeOf(2));
        ASSERT_EQ(s.rooms[0].instances.size(), 1u);
        EXPECT_EQ(pairOf(s.rooms[0].instances[0].code), codeOf(0));
        EXPECT_EQ(s.rooms[0].instances[0].name, "<null>");  // no debug information
        EXPECT_EQ(s.rooms[0].instances[0].object, 0u);
        EXPECT_EQ(s.rooms[1].creation.index, -1);
        ASSERT_EQ(s.rooms[1].instances.size(), 1u);
        EXPECT_EQ(pairOf(s.rooms[1].instances[0].code), codeOf(1));

        ASSERT_EQ(s.timeLines.size(), 1u);
        ASSERT_EQ(s.timeLines[0].moments.size(), 1u);
        EXPECT_EQ(s.timeLines[0].moments[0].time, 30u);
        EXPECT_EQ(pairOf(s.timeLines[0].moments[0].code), codeOf(2));
    });
    ServeToEnd();
    TimeLine_FreeAll();
    Room_FreeAll();
    Run_Room = running;
    // The code objects go while the game data they run from is still there.
    Code_ResetTable();
    Object_Free();
    Object_Init();
}

// A watch's code pushes the texts it brings along; while no frame is paused
// it runs on an instance of its own, whose variables it may use.
TEST_F(DebugServer, WatchesRunWithTheirOwnTextsAndAnInstanceOfTheirOwn)
{
    struct Case {
        const char* what;
        const char* code;
        std::vector<std::string> strings;
        DebugValue expected;
    };
    auto real = [](double v) {
        DebugValue value;
        value.real = v;
        return value;
    };
    auto text = [](const char* t) {
        DebugValue value;
        value.kind = 1;
        value.text = t;
        return value;
    };
    const Case cases[] = {
        {"a text of its own", "push.ds 1\nconv.s.v\nret.v", {"dock", "fuel"}, text("fuel")},
        {"an instance variable", "push.int 5\nconv.i.v\npop.v.v self 100000\npush.v self 100000\nret.v", {}, real(5)},
    };
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<uint8_t> code = VM_Assemble(c.code);
            DebugBytes request;
            request.U32(1).U32(3).Text(c.code).U32(uint32_t(code.size())).Raw(code.data(), code.size());
            request.U32(0).U32(0).U32(uint32_t(c.strings.size()));
            for (const std::string& t : c.strings) request.Text(t);
            request.U32(0);
            std::vector<uint8_t> reply;
            ASSERT_TRUE(client.Send(10, request.Bytes()) && client.Receive(reply)) << client.Error();
            DebugBytes in(reply, 16);
            EXPECT_EQ(in.ReadU32(), 3u);
            DebugValue value;
            ASSERT_TRUE(DebugReadValue(in, value));
            EXPECT_EQ(value.kind & 0x00FFFFFF, c.expected.kind);
            EXPECT_EQ(value.text, c.expected.text);
            EXPECT_EQ(value.real, c.expected.real);
        }
    });
    ServeToEnd();
}

// The instance record's frame count, sprite size and origin, bounding box
// and physics block, read back as the fixture holds them.
TEST_F(DebugServer, TheInstanceRecordCarriesItsSpriteAndBody)
{
    if (Variable_BuiltInFind("phy_mass") < 0) Variable_Init();
    SpriteDouble sprites;
    WorldSprite_Set(0, SpriteDouble::Box(32, 16, 8, 4, 0, 0, 31, 15, 3));
    ship->sprite_index = 0;
    ship->image_xscale = 2.0f;
    Instance_SetPosition(ship, 100.0f, 50.0f);
    FakePhysics physics;
    PhysicsBodyState& b = physics.body;
    b.type = PhysicsBodyState::kDynamic;
    b.awake = false;
    b.bullet = b.active = true;
    b.angle = 3.1415927f / 2;
    b.x = 12.0f;
    b.y = 3.0f;
    b.centreX = 1.0f;
    b.centreY = 2.0f;
    b.localCentreX = 1.0f;
    b.velocityX = 6.0f;
    b.velocityY = -3.0f;
    b.angularVelocity = 3.1415927f;
    b.mass = 2.0f;
    b.inertia = 4.0f;
    struct Item {
        int number;
        double value;
    };
    const Item expected[] = {
        {19, 3},                                             // image_number
        {49, 46}, {50, 61}, {51, 84}, {52, 147},             // the box, kept up to date
        {53, 64}, {54, 16}, {55, 16}, {56, 4},               // sprite size and origin, scaled
        {57, 1}, {58, 0}, {59, 180},                         // active, fixed rotation, degrees a second
        {60, 60}, {61, -30}, {62, 2}, {63, -1},              // velocity, speed a step
        {64, 120}, {65, 30}, {66, 90},                       // position, angle
        {67, 1}, {68, 10}, {69, 20}, {70, 1}, {71, 0},       // bullet, centre, dynamic, kinematic
        {72, 6}, {73, 2}, {74, 1},                           // inertia about the origin, mass, sleeping
    };
    IInstancePhysics* saved = g_pInstancePhysics;
    std::vector<uint8_t> reply;
    for (const bool withBody : {true, false}) {
        g_pInstancePhysics = withBody ? &physics : nullptr;
        StartClient([&] {
            DebugClient client;
            ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
            ASSERT_TRUE(client.Send(7, DebugBytes().U32(1).U32(100001).Bytes()) && client.Receive(reply));
        });
        ServeToEnd();
        DebugBytes in(reply, 12);
        ASSERT_EQ(in.ReadU32(), 1u);
        ASSERT_EQ(in.ReadU32(), 100001u);
        ASSERT_EQ(in.ReadU32(), 1u);
        DebugInstance record;
        ASSERT_TRUE(DebugReadInstance(in, g_NewerRuntimeModel, record));
        for (const Item& item : expected) {
            SCOPED_TRACE(item.number);
            // Without a body the physics block is all zeros.
            const double value = !withBody && item.number >= 57 ? 0.0 : item.value;
            EXPECT_NEAR(record.items[size_t(item.number)], value, 1e-4);
        }
    }
    g_pInstancePhysics = saved;
}

// With the newer runtime model a global's name comes with its value until
// the game structure has named the globals; from then on a name goes once,
// for a global the structure did not name, and never again.
TEST_F(DebugServer, AGlobalsNameIsSentUntilItIsKnown)
{
    const bool newer = g_NewerRuntimeModel;
    g_NewerRuntimeModel = true;
    RValue three;
    RValue_SetReal(&three, 3.0);
    Variable_SetGlobal(100000, ARRAY_INDEX_NONE, &three);  // "score"
    Variable_SetGlobal(100001, ARRAY_INDEX_NONE, &three);  // no name
    std::vector<std::string> sent;
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        std::vector<uint8_t> reply;
        auto globals = [&] {
            DebugState state;
            ASSERT_TRUE(client.Send(11, DebugBytes().U32(1 << 3).Bytes()) && client.Receive(reply));
            ASSERT_TRUE(DebugReadState(reply, true, state));
            std::string names;
            for (const DebugGlobal& global : state.globals) names += std::to_string(global.slot) + ":" + global.name + " ";
            sent.push_back(names);
        };
        globals();
        globals();
        ASSERT_TRUE(client.Send(2) && client.Receive(reply));
        globals();
        globals();
    });
    ServeToEnd();
    g_NewerRuntimeModel = newer;
    EXPECT_EQ(sent, (std::vector<std::string>{"0:score 1:<null> ", "0:score 1:<null> ", "0: 1:<null> ", "0: 1: "}));
}

// Values of a structure's dump, read as reals (every element here is one).
std::vector<double> ReadReals(DebugBytes& in, uint32_t count)
{
    std::vector<double> values;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        DebugValue value;
        if (!DebugReadValue(in, value)) break;
        values.push_back(value.real);
    }
    return values;
}

int32_t ListOf(int32_t n)
{
    auto* list = new CDS_List();
    for (int32_t i = 0; i < n; ++i) {
        RValue v = MakeReal(i);
        CDS_List_Add(list, &v);
    }
    return g_DsLists.Store(list);
}

int32_t GridOf(int32_t width, int32_t height)
{
    auto* grid = new CDS_Grid(width, height);
    for (int32_t i = 0; i < width * height; ++i) RValue_SetReal(&grid->m_pCells[i], i);
    return g_DsGrids.Store(grid);
}

// Lists, stacks and queues paged by the range rule; grids by columns; a
// missing structure answers 0xFFFFFFFF in place of its size.
TEST_F(DebugServer, DumpsDataStructuresAPageAtATime)
{
    const int32_t list50 = ListOf(50), list51 = ListOf(51), list120 = ListOf(120);
    auto* stack = new CDS_Stack();
    auto* queue = new CDS_Queue();
    for (double v : {1.0, 2.0, 3.0}) {
        RValue r = MakeReal(v);
        CDS_Stack_Push(stack, &r);
        CDS_Queue_Enqueue(queue, &r);
    }
    const int32_t stackIndex = g_DsStacks.Store(stack), queueIndex = g_DsQueues.Store(queue);
    auto* priority = new CDS_Priority();
    RValue seven = MakeReal(7), half = MakeReal(0.5);
    CDS_Priority_Add(priority, &seven, &half);
    const int32_t priorityIndex = g_DsPriorities.Store(priority);
    struct Case {
        const char* what;
        uint32_t kind;
        int32_t index, start;
        uint32_t size, count;
        std::vector<double> values;  // the first ones sent
    };
    const Case cases[] = {
        {"50 from -1: all", 0, list50, -1, 50, 50, {0, 1}},
        {"51 from -1: none", 0, list51, -1, 51, 0, {}},
        {"120 from 100: 20", 0, list120, 100, 120, 20, {100, 101}},
        {"120 from 130: none", 0, list120, 130, 120, 0, {}},
        {"a stack from its top", 2, stackIndex, -1, 3, 3, {3, 2, 1}},
        {"a queue from its head", 3, queueIndex, 1, 3, 2, {2, 3}},
        {"a priority queue: value and priority", 4, priorityIndex, -1, 1, 1, {7}},
        {"a missing list", 0, 77, -1, 0xFFFFFFFFu, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugBytes in = Ask(13, DebugBytes().U32(1).U32(c.kind).U32(uint32_t(c.index)).U32(uint32_t(c.start)).Bytes());
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU32(), c.kind);
        EXPECT_EQ(in.ReadS32(), c.index);
        EXPECT_EQ(in.ReadS32(), std::max(c.start, 0));
        EXPECT_EQ(in.ReadU32(), c.size);
        if (c.size == 0xFFFFFFFFu) continue;
        EXPECT_EQ(in.ReadU32(), c.count);
        const std::vector<double> values = ReadReals(in, uint32_t(c.values.size()));
        EXPECT_EQ(values, c.values);
        if (c.kind == 4) {
            EXPECT_EQ(in.ReadF64(), 0.5);
        }
    }
    const int32_t small = GridOf(20, 20), wide = GridOf(21, 20);
    struct GridCase {
        int32_t index, start;
        uint32_t width, columns;
        double firstCell;
    };
    for (const GridCase& g : {GridCase{small, -1, 20, 20, 0}, GridCase{wide, -1, 21, 0, 0}, GridCase{wide, 3, 21, 1, 3},
                              GridCase{wide, 21, 21, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "grid " << g.width << " from " << g.start);
        DebugBytes in = Ask(13, DebugBytes().U32(1).U32(5).U32(uint32_t(g.index)).U32(uint32_t(g.start)).Bytes());
        in.Skip(16);
        EXPECT_EQ(in.ReadU32(), g.width);
        EXPECT_EQ(in.ReadU32(), 20u);
        EXPECT_EQ(in.ReadU32(), g.columns);
        if (g.columns > 0) {
            EXPECT_EQ(ReadReals(in, 2), (std::vector<double>{g.firstCell, g.firstCell + g.width}));
        }
    }
    Ds_DestroyAll();
}

// Command 17 sets an element that exists and answers 1; anything else 0.
TEST_F(DebugServer, SetsADataStructureElement)
{
    const int32_t list = ListOf(3);
    const int32_t grid = GridOf(4, 3);
    auto* map = new CDS_Map();
    RValue key, one = MakeReal(1);
    RValue_SetString(&key, "fuel");
    CDS_Map_Add(map, &key, &one);
    RValue_Release(&key);
    const int32_t mapIndex = [&] {
        DsMutexGuard lock;
        return g_DsMaps.Store(map);
    }();
    auto set = [this](uint32_t kind, int32_t index, uint32_t x, uint32_t y, double value) {
        DebugBytes in = Ask(17, DebugBytes().U32(kind).U32(uint32_t(index)).U32(x).U32(y).U32(0).Raw(&value, 8).Bytes());
        return in.ReadU32();
    };
    struct Case {
        const char* what;
        uint32_t kind;
        int32_t index;
        uint32_t x, y;
        uint32_t answer;
        const RValue* cell;  // where the value lands, when it is set
    };
    const Case cases[] = {
        {"list element 1", 0, list, 1, 0, 1, CDS_List_Get(g_DsLists.Get(list), 1)},
        {"list element 3 of 3", 0, list, 3, 0, 0, nullptr},
        {"grid cell (2, 1)", 5, grid, 2, 1, 1, &g_DsGrids.Get(grid)->m_pCells[2 + 1 * 4]},
        {"grid cell (4, 0) outside", 5, grid, 4, 0, 0, nullptr},
        {"the map's first entry", 1, mapIndex, 0, 0, 1, &CDS_Map_FindFirst(map)->value},
        {"a missing stack", 2, 5, 0, 0, 0, nullptr},
        {"a kind that is none", 9, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(set(c.kind, c.index, c.x, c.y, 42.0), c.answer);
        if (c.cell != nullptr) {
            EXPECT_EQ(Real(const_cast<RValue*>(c.cell)), 42.0);
        }
    }
    // A text value: type 1.
    DebugBytes in = Ask(17, DebugBytes().U32(0).U32(uint32_t(list)).U32(0).U32(0).U32(1).Text("docked").Bytes());
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_STREQ(RValue_GetStringPtr(CDS_List_Get(g_DsLists.Get(list), 0)), "docked");
    Ds_DestroyAll();
}

// Arrays named by the reference the debugger was sent: 10 rows at most at a
// time; a reference that names no live array answers no rows.
TEST_F(DebugServer, PagesThroughAnArrayByItsReference)
{
    RValue array;
    RValue_SetReal(&array, 0);
    Array_CreateFromReals(array, 0, nullptr);
    for (int32_t row = 0; row < 12; ++row)
        for (int32_t column = 0; column <= row % 3; ++column) {
            RValue v = MakeReal(row * 10 + column);
            Array_SetElement(&array, &v, Array_PackIndex(row, column));
        }
    Variable_SetGlobal(100000, ARRAY_INDEX_NONE, &array);
    RValue_Release(&array);
    const uint64_t reference = reinterpret_cast<uintptr_t>(Variable_SlotCell(g_pGlobalObject, 0)->pRefArray);
    int32_t stale = 0;
    struct Case {
        uint64_t reference;
        int32_t first;
        uint32_t rows, firstSent, sent;
    };
    const Case cases[] = {
        {reference, -1, 12, 0, 0}, {reference, 5, 12, 5, 7}, {reference, 20, 12, 20, 0}, {reference, 0, 12, 0, 10},
        {reinterpret_cast<uintptr_t>(&stale), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.first);
        DebugBytes in = Ask(12, DebugBytes().U32(1).U64(c.reference).U32(uint32_t(c.first)).Bytes());
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadU64(), c.reference);
        EXPECT_EQ(in.ReadU32(), c.rows);
        EXPECT_EQ(in.ReadU32(), c.firstSent);
        EXPECT_EQ(in.ReadU32(), c.sent);
        if (c.sent == 0) continue;
        // Row 5 holds 50, 51, 52.
        const uint32_t length = in.ReadU32();
        EXPECT_EQ(length, uint32_t(c.firstSent % 3 + 1));
        EXPECT_EQ(ReadReals(in, 1), std::vector<double>{c.firstSent * 10.0});
    }
}

// An object named by its reference lists its properties by name; a
// reference that names no object answers 0.
TEST_F(DebugServer, ListsAnObjectsProperties)
{
    RValue three = MakeReal(3);
    Variable_SetGlobal(100000, ARRAY_INDEX_NONE, &three);
    const uint64_t global = reinterpret_cast<uintptr_t>(g_pGlobalObject);
    DebugBytes in = Ask(8, DebugBytes().U32(2).U64(global).U64(global + 8).Bytes());
    EXPECT_EQ(in.ReadU32(), 2u);
    EXPECT_EQ(in.ReadU64(), global);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_EQ(in.ReadText(), "score");
    EXPECT_EQ(ReadReals(in, 1), std::vector<double>{3.0});
    EXPECT_EQ(in.ReadU64(), global + 8);
    EXPECT_EQ(in.ReadU32(), 0u);
}

// Buffers a kilobyte page at a time: a page past the end sends the last one.
TEST_F(DebugServer, SendsABufferAPageAtATime)
{
    const int32_t index = Buffer_Create(2500, 0, 1);
    IBuffer* buffer = Buffer_FromIndex(index);
    for (int32_t i = 0; i < 2500; ++i) buffer->m_pData[i] = uint8_t(i % 251);
    struct Case {
        int32_t index;
        uint32_t page;
        uint32_t offset, length;
    };
    for (const Case& c : {Case{index, 0, 0, 1024}, Case{index, 2, 2048, 452}, Case{index, 9, 2048, 452},
                          Case{index + 1, 0, 0xFFFFFFFFu, 0}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.page);
        DebugBytes in = Ask(16, DebugBytes().U32(1).U32(uint32_t(c.index)).U32(c.page).Bytes());
        EXPECT_EQ(in.ReadU32(), 1u);
        EXPECT_EQ(in.ReadS32(), c.index);
        if (c.offset == 0xFFFFFFFFu) {
            EXPECT_EQ(in.ReadU32(), 0xFFFFFFFFu);
            continue;
        }
        EXPECT_EQ(in.ReadU32(), 2500u);
        in.Skip(12);  // kind, alignment, position
        EXPECT_EQ(in.ReadU32(), c.offset);
        EXPECT_EQ(in.ReadU32(), c.length);
        bool same = true;
        for (uint32_t i = 0; i < c.length; ++i) same = same && in.ReadU8() == uint8_t((c.offset + i) % 251);
        EXPECT_TRUE(same && in.Ok());
    }
    Buffer_FreeIndex(index);
}

// Textures and surfaces that do not exist answer -1 alone, and the rest of
// the reply goes on.
TEST_F(DebugServer, AnswersMissingTexturesInPlace)
{
    DebugBytes in = Ask(18, DebugBytes().U32(2).U32(999).U32(1).U32(999).U32(0).Bytes());
    EXPECT_EQ(in.ReadU32(), 2u);
    EXPECT_EQ(in.ReadS32(), -1);
    EXPECT_EQ(in.ReadS32(), -1);
    EXPECT_TRUE(in.Ok());
}

// Until a debugger logs in, the game announces itself to the debugger's
// address by a framed datagram "FGS:Ping"; the login switches it off.
TEST_F(DebugServer, AnnouncesTheGameUntilADebuggerLogsIn)
{
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
    socklen_t size = sizeof(at);
    getsockname(udp, reinterpret_cast<sockaddr*>(&at), &size);
    // The announcement is waited for; only a hang runs out the bound.
    timeval wait{time_t(std::chrono::seconds(kHangBound).count()), 0};
    setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    ASSERT_TRUE(Debug_StartKeepAlive("127.0.0.1", ntohs(at.sin_port)));
    std::vector<uint8_t> datagram(64);
    StartClient([&] {
        const ssize_t n = recv(udp, datagram.data(), datagram.size(), 0);
        datagram.resize(n > 0 ? size_t(n) : 0);
    });
    ServeToEnd();
    close(udp);
    ASSERT_EQ(datagram.size(), 20u);
    DebugBytes in(datagram);
    EXPECT_EQ(in.ReadU32(), 0xdeadc0deu);
    EXPECT_EQ(in.ReadU32(), 12u);
    in.Skip(4);
    EXPECT_EQ(std::string(datagram.begin() + 12, datagram.end()), "FGS:Ping");
    EXPECT_TRUE(Debug_KeepAliveOn());
    StartClient([this] {
        DebugClient client;
        EXPECT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
    });
    ServeUntil([] { return Debug_IsConnected(); });
    EXPECT_FALSE(Debug_KeepAliveOn());
    ServeToEnd();
}

// While a modal dialog holds the main thread, a thread of the debugger's
// answers the requests that would otherwise wait for the dialog to close.
TEST_F(DebugServer, AnswersWhileAModalDialogHoldsTheMainThread)
{
    std::atomic<bool> answered{false};
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        while (stage.load() < 1) Platform_Sleep(1);
        std::vector<uint8_t> reply;
        answered = client.Send(15) && client.Receive(reply) && reply.size() == 16;
    });
    ServeUntil([] { return Debug_IsConnected(); });
    g_ModalDialogHooks = {Debug_StartPollThread, Debug_StopPollThread};
    {
        ModalDialogScope dialog;
        stage = 1;
        // The main thread does not serve here: only the poll thread can answer.
        for (int i = 0; i < kServeLimit && !m_done; ++i) Platform_Sleep(1);
    }
    g_ModalDialogHooks = {};
    ServeToEnd();
    EXPECT_TRUE(answered.load());
}

// Input of the test's own: the left button and the pointer in the room.
class PointerInput : public IEventInput {
public:
    bool MouseButtonDown(int32_t button) override { return button == 1 && down; }
    int32_t MouseRoomX() override { return x; }
    int32_t MouseRoomY() override { return y; }
    bool down = false;
    int32_t x = 0, y = 0;
};

// While paused, a new press of the left button picks the live instance
// under the pointer; holding the button picks nothing new.
TEST_F(DebugServer, PicksTheInstanceUnderThePointerWhilePaused)
{
    SpriteDouble sprites;
    sprites.Add(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
    CInstance* beacon = World_AddAt(100002, 0, 100, 100);
    beacon->sprite_index = 0;
    beacon->mask_index = -1;
    beacon->bbox_dirty = 1;
    PointerInput input;
    Event_SetInput(&input);
    auto hovered = [this] { return Ask(15, {}).ReadS32(); };
    struct Case {
        const char* what;
        bool down;
        int32_t x, y;
        int32_t hovered;
    };
    const Case cases[] = {
        {"the button up", false, 105, 105, -1},
        {"pressed over the beacon", true, 105, 105, 100002},
        {"held while the pointer moves off", true, 300, 300, 100002},
        {"pressed again over nothing", false, 300, 300, 100002},
        {"... and down", true, 300, 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.down = c.down;
        input.x = c.x;
        input.y = c.y;
        Debug_SetPaused(true);
        Debug_Update();
        EXPECT_EQ(hovered(), c.hovered);
    }
    Event_SetInput(nullptr);
}

// A game that waits for the debugger under the object model is held, serving
// requests, until a debugger has connected and sent its breakpoints.
TEST_F(DebugServer, HoldsAWaitingGameUntilTheBreakpointsCome)
{
    Debug_SetWaiting();
    EXPECT_TRUE(Debug_IsWaiting());
    EXPECT_TRUE(Debug_IsPaused());
    std::atomic<bool> sent{false};
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        // Connected, the game is still held: a request is answered meanwhile.
        std::vector<uint8_t> reply;
        EXPECT_TRUE(client.Send(15) && client.Receive(reply));
        sent = true;
        ASSERT_TRUE(client.Send(9, DebugBytes().U32(0).Bytes()));
        // Should the game never let go, quitting ends its wait.
        for (int i = 0; i < kServeLimit && stage.load() == 0; ++i) Platform_Sleep(1);
        if (stage.load() == 0) client.Send(20);
    });
    Debug_AwaitBreakpoints();
    stage = 1;
    EXPECT_TRUE(sent.load());
    EXPECT_TRUE(Debug_ServerRunning());
    ServeToEnd();
}

} // namespace

// A runtime error while a debugger is connected pauses the game in place of
// its box; the paused state carries the error's text once, beside the pool
// sizes, the render state and the surfaces, each only when asked for.
TEST_F(DebugServer, AnErrorPausesTheGameAndThePausedStateCarriesItsText)
{
    ListOf(3);
    ListOf(4);
    GridOf(2, 2);
    Draw_SetColour(0x123456);  // red 0x56, blue in the high byte
    Draw_SetAlpha(1.0f);
    constexpr uint32_t kRenderState = 1 << 1, kSurfaces = 1 << 2;
    std::vector<DebugState> states(3);
    StartClient([&] {
        DebugClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.Error();
        std::vector<uint8_t> reply;
        ASSERT_TRUE(client.Send(11, DebugBytes().U32(0).Bytes()) && client.Receive(reply));
        ASSERT_TRUE(DebugReadState(reply, g_NewerRuntimeModel, states[0])) << "running: no paused fields";
        stage = 1;
        while (!states[1].paused) {
            ASSERT_TRUE(client.Send(11, DebugBytes().U32(kRenderState | kSurfaces).Bytes()) && client.Receive(reply));
            ASSERT_TRUE(DebugReadState(reply, g_NewerRuntimeModel, states[1] = {}));
        }
        ASSERT_TRUE(client.Send(11, DebugBytes().U32(0).Bytes()) && client.Receive(reply));
        ASSERT_TRUE(DebugReadState(reply, g_NewerRuntimeModel, states[2]));
        client.Resume();
    });
    ServeUntil([this] { return stage.load() == 1; });
    EXPECT_FALSE(ErrorBox_Show("Variable not set before reading it.", false));
    ServeToEnd();
    Draw_ResetColour();

    EXPECT_FALSE(states[0].paused);
    EXPECT_EQ(states[0].dsCounts[0], uint32_t(g_DsLists.Count()));
    EXPECT_TRUE(states[0].renderState.empty());
    const DebugState& paused = states[1];
    EXPECT_NE(paused.pendingError.find("Variable not set before reading it."), std::string::npos) << paused.pendingError;
    const uint32_t expected[6] = {uint32_t(g_DsLists.Count()),      uint32_t(g_DsStacks.Count()),
                                  uint32_t(g_DsMaps.Count()),       uint32_t(g_DsQueues.Count()),
                                  uint32_t(g_DsPriorities.Count()), uint32_t(g_DsGrids.Count())};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), paused.dsCounts));
    EXPECT_GE(paused.dsCounts[0], 2u);
    EXPECT_GE(paused.dsCounts[5], 1u);
    ASSERT_EQ(paused.renderState.size(), 38u);
    EXPECT_EQ(paused.renderState[35], 0xFF563412u) << "the draw colour as ARGB with the draw alpha";
    EXPECT_EQ(paused.renderState[36], 255u);
    EXPECT_EQ(paused.textureSlots, GR_Texture_Count());
    EXPECT_TRUE(states[2].pendingError.empty()) << "the error's text goes once";
    EXPECT_TRUE(states[2].renderState.empty());
    Ds_DestroyAll();
}
