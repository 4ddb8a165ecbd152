#include "debugger/Debug_Main.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/GameData_Info.h"
#include "code/vm/VM_Exec.h"
#include "code/vm/VM_Lines.h"
#include "debugger/DebugOverlay.h"
#include "debugger/Debug_Internal.h"
#include "debugger/Debug_StateViews.h"
#include "debugger/Debug_Views.h"
#include "foundation/Console.h"
#include "foundation/Profiler.h"
#include "foundation/Shell_Services.h"
#include "foundation/Thread.h"
#include "foundation/Timing.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Socket.h"
#include "services/Network_ConnectionLog.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "world/Collision_Main.h"
#include "world/Event_Passes.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

// Requests, and their bytes, read and waiting for their answers before a
// client counts as a flood: they wait only while its earlier replies are
// unsent, so a client that reads its replies has few at a time.
constexpr size_t kMaxWaitingRequests = 256;
constexpr size_t kMaxWaitingRequestBytes = 4u << 20;
constexpr int32_t kMaxBreakpoints = 256;
constexpr int32_t kMaxTags = 4096;
// Replies a debugger may leave unread before the game answers nothing more
// until they drain; one that takes nothing of them for the stall time
// (microseconds) is let go.
constexpr size_t kMaxUnsentBytes = 8u << 20;
constexpr int64_t kReplyStallTime = 30000000;
constexpr int32_t kMaxRateSamples = 128;
constexpr int64_t kPollInterval = 500000;
constexpr int32_t kInstructionsPerPollCheck = 20000;
constexpr int64_t kPingInterval = 500000;
constexpr uint32_t kPollThreadNapMs = 16;
constexpr char kPingPayload[] = {'F', 'G', 'S', ':', 'P', 'i', 'n', 'g'};

enum : int32_t {
    kCmdGameStructure = 2,
    kCmdPause = 3,
    kCmdResume = 4,
    kCmdStep = 6,
    kCmdBreakpoints = 9,
    kCmdRestart = 14,
    kCmdHovered = 15,
    kCmdBatch = 19,
    kCmdQuit = 20,
    kCmdDebugInfo = 21,
};

struct Tag {
    uint16_t kind;
    std::string text;
};

struct DebuggerState {
    vvServer* server = nullptr;
    vvSocket* client = nullptr;  // the logged-in debugger, one at a time
    bool paused = false;
    bool quitRequested = false;
    bool waiting = false;         // the game waits for a debugger to resume it before its first room
    bool startReleased = false;   // ... and the debugger has: the first room is to be entered
    bool breakpointsReceived = false;
    bool leftButton = false;      // the left mouse button at the last pick
    // The keep-alive datagram to a debugger that has not connected yet.
    int32_t pingSocket = -1;
    bool pingOn = false;
    std::string pingHost;
    int32_t pingPort = 0;
    int64_t lastPing = 0;
    Thread* pollThread = nullptr;
    int32_t stepMode = -1;
    int32_t stepLine = -1;
    const CCode* stepCode = nullptr;
    int32_t stepDepth = 0;
    int32_t hovered = -1;
    int64_t lastPoll = 0;
    // The requests read, copied out of the socket's buffer and answered once
    // the reading is over, in the order they came; those that wait for
    // earlier replies to drain stay for later polls.
    std::deque<std::vector<uint8_t>> arrived;
    size_t arrivedBytes = 0;
    int32_t instructions = 0;
    std::vector<uint64_t> breakpoints;
    std::vector<Tag> tags;
    std::vector<uint8_t> output;  // replies the client's socket has not taken yet
    size_t outputSent = 0;
    int64_t lastTaken = 0;  // when the socket last took some of them
    std::vector<float> rates;  // the newer runtime model's samples
    float rateSum = 0.0f;      // the older model's running sum and count
    int32_t rateCount = 0;
    bool tagsOverflowed = false;
    DebugReply reply;
};
DebuggerState s_debug;
// Set while a request is being answered (by the main thread, or by the poll
// thread while a dialog holds the main thread): nothing is read from the
// debugger meanwhile, no pause can begin and no dialog opens, so no request
// is ever handled inside another.
std::atomic<bool> s_answering{false};

// The source line of an instruction; without a line table each instruction
// stands for a line of its own.
int32_t LineOf(const CCode* code, int32_t position)
{
    if (code == nullptr || code->m_lineTable.count == 0) return position;
    const uint8_t* entry = Code_FindLineEntry(&code->m_lineTable, position);
    const char* source = code->m_pVMSource != nullptr ? code->m_pVMSource : "";
    const int32_t line = Code_GetLineNumber(entry, source, nullptr);
    return line >= 0 ? line : position;
}

// Script calls in this run and every run it was called from.
int32_t CallDepth(const VMFrame* frame)
{
    int32_t depth = 0;
    for (; frame != nullptr; frame = frame->previous) depth += frame->scriptDepth + 1;
    return depth;
}

const CCode* CodeOf(const VMFrame* frame)
{
    return frame != nullptr && frame->run != nullptr ? frame->run->code : nullptr;
}

// Lets the client go: its socket is closed now and the server ends it (and
// tells the debugger it has gone) at its next look.
void LetGo(vvSocket* client)
{
    client->Close();
    client->m_peerGone = true;
}

// ... with a log line when its story is told line by line: under a flood of
// connections that log in and leave, most are only counted (the server sums
// them up on the debug console once a second).
void DropClient(vvSocket* client, const char* why)
{
    if (ConnectionLog_Line(client->m_acceptAddress, client->m_told))
        g_pOutputConsole->Output("Debugger client %s disconnected: %s\n", client->m_address, why);
    LetGo(client);
}

void BeginReply(uint32_t command)
{
    s_debug.reply.Clear();
    s_debug.reply.U32(kDebugReplyMagic);
    s_debug.reply.U32(0);
    s_debug.reply.U32(command);
}

void FinishReply()
{
    s_debug.reply.PatchU32(4, uint32_t(s_debug.reply.Size()));
}

void ClearStep()
{
    s_debug.stepMode = -1;
    s_debug.stepCode = nullptr;
    s_debug.stepLine = -1;
    s_debug.stepDepth = 0;
}

bool SetBreakpoints(DebugRequest& request)
{
    const uint32_t count = request.U32();
    s_debug.breakpointsReceived = true;
    for (uint32_t i = 0; i < count && request.Ok(); ++i) {
        const uint64_t address = request.U64();
        const uint32_t set = request.U32();
        if (!request.Ok()) break;
        if (set != 0) Debug_SetBreakpoint(address);
        else Debug_RemoveBreakpoint(address);
    }
    return request.Ok();
}

bool IsReadCommand(int32_t command)
{
    switch (command) {
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case kCmdHovered: case 16: case 17: case 18:
        return true;
    default:
        return false;
    }
}

// The commands that change the game or answer with a packet of their own.
// A reply is left in s_debug.reply with `answer` set; false when the request
// does not hold together.
bool Dispatch(int32_t command, DebugRequest& request, bool& answer)
{
    answer = false;
    switch (command) {
    case kCmdGameStructure:
        BeginReply(kCmdGameStructure);
        Debug_WriteGameStructure(s_debug.reply);
        FinishReply();
        answer = true;
        if (Debug_TellsOfRequest())
            g_pDebugConsole->Output("Debug_SendGameStructure: packet size %d\n", int(s_debug.reply.Size()));
        return true;
    case kCmdPause:
        Debug_SetPaused(true);
        return true;
    case kCmdResume:
        Debug_SetPaused(false);
        return true;
    case kCmdStep: {
        const uint32_t mode = request.U32();
        if (!request.Ok() || mode > 2) return false;
        Debug_SetStepMode(int32_t(mode));
        return true;
    }
    case kCmdBreakpoints:
        return SetBreakpoints(request);
    case kCmdQuit:
        Debug_Quit();
        return true;
    case kCmdRestart:
        Game_RequestRestart();
        return true;
    case kCmdDebugInfo:
        // No debug-information file is kept for the debugger: the packet says so.
        s_debug.reply.Clear();
        s_debug.reply.U32(kDebugReplyMagic);
        s_debug.reply.U32(12);
        s_debug.reply.U32(0);
        answer = true;
        return true;
    case kCmdBatch: {
        BeginReply(kCmdBatch);
        const int32_t count = request.S32();
        if (!request.Ok() || count < 0 || uint64_t(count) * 4 > request.Left()) return false;
        s_debug.reply.U32(uint32_t(count));
        for (int32_t i = 0; i < count && request.Ok() && !s_debug.reply.Full(); ++i) {
            const int32_t sub = request.S32();
            s_debug.reply.U32(uint32_t(sub));
            if (!Debug_ReadCommand(sub, s_debug.reply, request)) return false;
        }
        if (!request.Ok()) return false;
        FinishReply();
        answer = true;
        return true;
    }
    default:
        break;
    }
    if (IsReadCommand(command)) {
        BeginReply(uint32_t(command));
        if (!Debug_ReadCommand(command, s_debug.reply, request) || !request.Ok()) return false;
        FinishReply();
        answer = true;
        return true;
    }
    if (Debug_TellsOfRequest())
        g_pOutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", command);
    return false;
}

size_t Unsent()
{
    return s_debug.output.size() - s_debug.outputSent;
}

// Sends what the client's socket takes now, keeping the rest for later
// frames: the game never waits for a debugger to read.
void Flush(vvSocket* client)
{
    std::vector<uint8_t>& out = s_debug.output;
    while (s_debug.outputSent < out.size() && client->m_socket >= 0) {
        const size_t left = out.size() - s_debug.outputSent;
        const int32_t chunk = int32_t(std::min(left, size_t(1) << 20));
        const int32_t r = Sock_Send(client->m_socket, out.data() + s_debug.outputSent, chunk);
        if (r <= 0) break;
        s_debug.outputSent += size_t(r);
        s_debug.lastTaken = Timing_Time();
    }
    if (s_debug.outputSent == out.size()) {
        out.clear();
        s_debug.outputSent = 0;
        if (out.capacity() > kDebugReplyKept) std::vector<uint8_t>().swap(out);
    }
}

void Queue(vvSocket* client, const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t>& out = s_debug.output;
    // What went out already makes room for what comes.
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(s_debug.outputSent));
    s_debug.outputSent = 0;
    if (out.empty()) s_debug.lastTaken = Timing_Time();
    out.insert(out.end(), bytes, bytes + length);
    Flush(client);
}

void OnGone(vvSocket* client);

// The server turns a debugger away before its login while another holds the
// seat (the server's one place): the one seated keeps it, whoever comes.
void OnTurnedAway(vvSocket* client)
{
    if (ConnectionLog_Line(client->m_acceptAddress, client->m_told))
        g_pOutputConsole->Output("Debugger client %s turned away: another debugger is connected\n", client->m_address);
}

void OnLoggedIn(vvSocket* client)
{
    // One debugger drives the game at a time; the server logs in no other
    // while it is seated.
    if (s_debug.client != nullptr) {
        DropClient(client, "another debugger is connected");
        return;
    }
    s_debug.client = client;
    g_VMDebugging = true;
    DebuggerDestroyIPSocket();
    if (client->m_told) g_pOutputConsole->Output("Debugger connected\n");
}

// The bytes are the socket's own and may move at its next read: the request
// is copied out, to be answered once this poll has read all there is.
void OnRequest(vvSocket* client, const uint8_t* bytes, int32_t size)
{
    if (client != s_debug.client || client->m_peerGone) return;
    if (s_debug.arrived.size() >= kMaxWaitingRequests ||
        s_debug.arrivedBytes + size_t(size) > kMaxWaitingRequestBytes) {
        s_debug.arrived.clear();
        s_debug.arrivedBytes = 0;
        DropClient(client, "too many requests");
        return;
    }
    s_debug.arrived.emplace_back(bytes, bytes + size);
    s_debug.arrivedBytes += size_t(size);
}

// Answers the requests read, each whole before the next. While more than the
// limit of earlier replies is unsent the rest wait, read, for a later poll:
// a debugger that reads its replies at full speed gets every one of them.
void AnswerArrived()
{
    while (!s_debug.arrived.empty()) {
        vvSocket* client = s_debug.client;
        if (client == nullptr || client->m_peerGone) {
            s_debug.arrived.clear();
            s_debug.arrivedBytes = 0;
            return;
        }
        if (Unsent() > kMaxUnsentBytes) return;
        const std::vector<uint8_t> request = std::move(s_debug.arrived.front());
        s_debug.arrived.pop_front();
        s_debug.arrivedBytes -= request.size();
        const uint8_t* reply = nullptr;
        size_t length = 0;
        if (!Debug_AnswerRequest(request.data(), request.size(), &reply, &length)) {
            DropClient(client, "a request that cannot be answered");
            return;
        }
        if (reply != nullptr) Queue(client, reply, length);
        // Copied out: a large block goes back now, not at the next request.
        s_debug.reply.Clear();
    }
}

// A debugger whose unsent replies are over the limit and that has taken
// nothing of them for the stall time does not read: it is let go.
void DropStalledClient()
{
    vvSocket* client = s_debug.client;
    if (client == nullptr || client->m_peerGone || Unsent() <= kMaxUnsentBytes ||
        Timing_Time() - s_debug.lastTaken <= kReplyStallTime)
        return;
    DropClient(client, "too slow to take its replies");
}

void OnGone(vvSocket* client)
{
    if (client != s_debug.client) return;
    s_debug.client = nullptr;
    s_debug.arrived.clear();
    s_debug.arrivedBytes = 0;
    // What its replies held goes back now, not at the next debugger's.
    std::vector<uint8_t>().swap(s_debug.output);
    s_debug.outputSent = 0;
    s_debug.reply.Release();
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    ClearStep();
    g_VMDebugging = false;
    s_debug.tags.clear();
    Profiler_SetEnabled(false);
    if (client->m_told) g_pOutputConsole->Output("Debugger disconnected\n");
}

// One look at the server: the replies left over go out first, then the
// requests that arrived are read and answered. Nothing while a request is
// being answered: its reply goes out before anything more is read.
void Poll()
{
    if (s_answering.load()) return;
    s_debug.lastPoll = Timing_Time();
    if (s_debug.client != nullptr) Flush(s_debug.client);
    DropStalledClient();
    s_debug.server->Process();
    if (s_debug.server != nullptr) AnswerArrived();
}

// The keep-alive: a datagram twice a second to the debugger's address.
void PingIP()
{
    const int64_t now = Timing_Time();
    if (now - s_debug.lastPing <= kPingInterval) return;
    s_debug.lastPing = now;
    g_pOutputConsole->Output("PingIP %s Port:%d\n", s_debug.pingHost.c_str(), int(s_debug.pingPort));
    vvSocket* socket = Network_SocketOf(s_debug.pingSocket);
    if (socket == nullptr) return;
    const int32_t sent = socket->SendTo(s_debug.pingHost.c_str(), s_debug.pingPort,
                                        reinterpret_cast<const uint8_t*>(kPingPayload), int32_t(sizeof(kPingPayload)),
                                        true);
    g_pDebugConsole->Output("---sent= %d\n", int(sent));
}

// The poll thread's body: answers the debugger while a modal dialog holds
// the main thread, until its owner sets the stop flag.
uint32_t PollThreadMain(Thread* thread)
{
    for (;;) {
        if (s_debug.server != nullptr) Poll();
        thread->m_termMutex.Lock();
        const bool stop = thread->m_stop.load();
        thread->m_termMutex.Unlock();
        if (stop) return 0;
        Platform_Sleep(kPollThreadNapMs);
    }
}

// Before every instruction while a debugger is connected.
void BeforeInstruction(VMFrame* frame, int32_t position)
{
    if (++s_debug.instructions >= kInstructionsPerPollCheck) {
        s_debug.instructions = 0;
        if (Timing_Time() - s_debug.lastPoll > kPollInterval) Debug_Update();
    }
    if (s_debug.stepMode >= 0) {
        const CCode* code = CodeOf(frame);
        const int32_t line = LineOf(code, position);
        if (code != s_debug.stepCode || line != s_debug.stepLine) {
            const int32_t depth = CallDepth(frame);
            const bool stop = s_debug.stepMode == 0 || (s_debug.stepMode == 1 && depth <= s_debug.stepDepth) ||
                              (s_debug.stepMode == 2 && depth <= s_debug.stepDepth && code != s_debug.stepCode);
            if (stop) {
                ClearStep();
                Debug_PauseLoop();
                return;
            }
        }
    }
    if (!s_debug.breakpoints.empty() && frame->run != nullptr &&
        Debug_HasBreakpoint(reinterpret_cast<uintptr_t>(frame->run->bytes + position)))
        Debug_PauseLoop();
}

} // namespace

bool Debug_TellsOfRequest()
{
    const vvSocket* client = s_debug.client;
    return client == nullptr || ConnectionLog_Line(client->m_acceptAddress, client->m_told);
}

bool Debug_AnswerRequest(const uint8_t* bytes, size_t size, const uint8_t** reply, size_t* length)
{
    *reply = nullptr;
    *length = 0;
    // One request at a time: one asked for inside another is refused.
    if (s_answering.exchange(true)) return false;
    DebugRequest request(bytes, size);
    request.Skip(8);
    const uint32_t total = request.U32();
    const int32_t command = request.S32();
    bool answer = false;
    const bool ok = request.Ok() && total == size && Dispatch(command, request, answer);
    if (ok && answer && s_debug.reply.Full()) {
        // Refused whole, and said so: the head alone answers it.
        if (Debug_TellsOfRequest()) {
            g_pOutputConsole->Output("Debugger: the reply to command %d would pass %zu bytes: not sent\n",
                                     int(command), kDebugReplyLimit);
        }
        BeginReply(uint32_t(command));
        FinishReply();
    }
    if (ok && answer) {
        *reply = s_debug.reply.Data();
        *length = s_debug.reply.Size();
    }
    s_answering = false;
    return ok;
}

namespace {

// A runtime error while a debugger is connected pauses the game instead of
// showing its box; the debugger reads the error's text with the paused state.
int PauseOnError()
{
    Debug_SetPendingError(g_pErrorForm != nullptr ? g_pErrorForm->text : std::string());
    const int stepping = Debug_PauseLoop();
    Debug_ForgetPendingError();
    return stepping;
}

// The protocol has no login and the debugger runs any builtin: whoever
// reaches the port runs programs as this user. Beyond 127.0.0.0/8 that is
// worth a word where the person starting the game sees it.
void WarnIfReachable(const char* address, uint32_t bound)
{
    if (reinterpret_cast<const uint8_t*>(&bound)[0] == 127) return;  // the address as it goes on the wire
    std::fprintf(stderr,
                 "Warning: the debugger listens on %s, which other machines may reach. It has no login: anyone "
                 "who can reach it can run programs as this user.\n",
                 address);
}

} // namespace

bool Debug_StartServer(const char* address, int32_t port)
{
    if (s_debug.server != nullptr) return true;
    uint32_t bound = 0;
    if (!Sock_ParseDottedQuad(address, &bound)) {
        g_pOutputConsole->Output("Debugger: \"%s\" is no IPv4 address\n", address);
        return false;
    }
    auto* server = new vvServer(false);
    // One place: the seat of the one debugger that drives the game.
    if (server->Start(kSocketTCP, bound, port, 1, true) < 0) {
        g_pOutputConsole->Output("Debugger: cannot listen on %s:%d\n", address, int(port));
        delete server;
        return false;
    }
    s_debug.server = server;
    WarnIfReachable(address, bound);
    g_DebuggerServerHooks.loggedIn = OnLoggedIn;
    g_DebuggerServerHooks.request = OnRequest;
    g_DebuggerServerHooks.gone = OnGone;
    g_DebuggerServerHooks.turnedAway = OnTurnedAway;
    g_VMDebugHook = BeforeInstruction;
    g_ErrorServices.debugIsConnected = Debug_IsConnected;
    g_ErrorServices.debugPauseLoop = PauseOnError;
    Debug_OutputStart();
    g_pOutputConsole->Output("Debugger listening on %s:%d\n", address, int(server->m_pListen->m_port));
    return true;
}

void Debug_StopServer()
{
    if (s_debug.server == nullptr) return;
    Debug_StopPollThread();
    DebuggerDestroyIPSocket();
    vvServer* server = s_debug.server;
    for (vvSocket*& entry : server->m_master.entries) {
        if (entry == nullptr || entry == server->m_pListen) continue;
        if (entry == s_debug.client) OnGone(entry);
        entry->Close();
        delete entry;
        entry = nullptr;
    }
    delete server;
    s_debug = DebuggerState();
    Debug_OutputStop();
    Debug_ForgetGlobalNamesSent();
    Debug_ForgetWatchInstance();
    g_VMDebugging = false;
    g_VMDebugHook = nullptr;
    g_ErrorServices.debugIsConnected = nullptr;
    g_ErrorServices.debugPauseLoop = nullptr;
}

bool Debug_ServerRunning()
{
    return s_debug.server != nullptr;
}

int32_t Debug_ServerPort()
{
    return s_debug.server != nullptr ? s_debug.server->m_pListen->m_port : -1;
}

const vvServer* Debug_Server()
{
    return s_debug.server;
}

void Debug_Update()
{
    // Code a request runs (a watch) is no frame of the game.
    if (s_debug.server == nullptr || s_answering.load()) return;
    Poll();
    if (s_debug.waiting && !s_debug.paused) {
        // The debugger resumed a game that waited for it: the first room is entered now.
        s_debug.waiting = false;
        s_debug.startReleased = true;
    }
    if (s_debug.pingOn) PingIP();
    if (s_debug.paused) Debug_PickInstance();
    if (!s_debug.paused) {
        // One sample a frame of the rate the frame could have run at.
        const float rate = DebugOverlay_AchievableRate();
        if (g_NewerRuntimeModel) {
            if (s_debug.rates.size() < size_t(kMaxRateSamples)) s_debug.rates.push_back(rate);
        } else {
            s_debug.rateSum += rate;
            ++s_debug.rateCount;
        }
    }
    if (s_debug.client == nullptr && s_debug.quitRequested) {
        g_pOutputConsole->Output("Killing debug server\n");
        Debug_StopServer();
    }
}

bool Debug_IsConnected()
{
    return s_debug.client != nullptr;
}

bool Debug_IsPaused()
{
    return s_debug.paused;
}

void Debug_SetPaused(bool paused)
{
    Profiler_SetPaused(paused);
    s_debug.paused = paused;
    ClearStep();
}

void Debug_SetStepMode(int32_t mode)
{
    const VMFrame* frame = VM_CurrentFrame;
    if (frame != nullptr && frame->run != nullptr) {
        s_debug.stepCode = CodeOf(frame);
        s_debug.stepLine = LineOf(s_debug.stepCode, frame->executing);
        s_debug.stepDepth = CallDepth(frame);
    } else {
        s_debug.stepCode = nullptr;
        s_debug.stepLine = -1;
        s_debug.stepDepth = 0;
    }
    s_debug.paused = false;
    s_debug.stepMode = mode;
}

int Debug_PauseLoop()
{
    // Inside a request nothing could let the game go again.
    if (s_debug.server == nullptr || s_answering.load()) return 0;
    s_debug.paused = true;
    for (;;) {
        Debug_PickInstance();
        Poll();
        if (s_debug.server == nullptr) return 0;
        if (s_debug.stepMode >= 0) return 1;
        if (!s_debug.paused || s_debug.client == nullptr) return 0;
        // A short nap: the pause may last long and the machine is shared.
        Platform_Sleep(1);
    }
}

void Debug_Quit()
{
    s_debug.quitRequested = true;
    g_pOutputConsole->Output("Got Debugger quit command\n");
}

void Debug_AddTag(uint16_t kind, const char* format, ...)
{
    if (s_debug.client == nullptr || !g_NewerRuntimeModel || g_GameDataHeader.debugOff != 0) return;
    if (s_debug.tags.size() >= size_t(kMaxTags)) {
        if (!s_debug.tagsOverflowed)
            g_pOutputConsole->Output(
                "Tag name array exceeds max length of %i per frame (reduce calls to debug_event)\n", kMaxTags);
        s_debug.tagsOverflowed = true;
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_debug.tags.push_back({kind, text});
}

void Debug_DrainTags(DebugReply& reply)
{
    reply.U16(uint16_t(s_debug.tags.size()));
    for (const Tag& tag : s_debug.tags) {
        reply.U16(tag.kind);
        reply.Text(tag.text.c_str());
    }
    s_debug.tags.clear();
    s_debug.tagsOverflowed = false;
}

void Debug_DrainFrameRates(DebugReply& reply)
{
    if (g_NewerRuntimeModel) {
        reply.U32(uint32_t(s_debug.rates.size()));
        for (float rate : s_debug.rates) reply.F32(rate);
        s_debug.rates.clear();
        return;
    }
    reply.S32(s_debug.rateCount > 0 ? int32_t(s_debug.rateSum / float(s_debug.rateCount)) : 0);
    s_debug.rateSum = 0.0f;
    s_debug.rateCount = 0;
}

int32_t Debug_HoveredInstance()
{
    return s_debug.hovered;
}

void Debug_SetBreakpoint(uint64_t address)
{
    if (Debug_HasBreakpoint(address) || s_debug.breakpoints.size() >= size_t(kMaxBreakpoints)) return;
    s_debug.breakpoints.push_back(address);
}

void Debug_RemoveBreakpoint(uint64_t address)
{
    auto& list = s_debug.breakpoints;
    list.erase(std::remove(list.begin(), list.end(), address), list.end());
}

void Debug_ClearBreakpoints()
{
    s_debug.breakpoints.clear();
}

bool Debug_HasBreakpoint(uint64_t address)
{
    const auto& list = s_debug.breakpoints;
    return std::find(list.begin(), list.end(), address) != list.end();
}

size_t Debug_ReplyBytesHeld()
{
    return s_debug.reply.Capacity() + s_debug.output.capacity();
}

uint32_t Debug_MemoryFigure()
{
    size_t own = Debug_ReplyBytesHeld() + Debug_OutputBufferSize();
    if (s_debug.server != nullptr) own += s_debug.server->m_receive.capacity();
    const size_t heap = Debug_HeapUsed();
    return uint32_t(std::min<size_t>(heap > own ? heap - own : 0, UINT32_MAX));
}

void Debug_SetWaiting()
{
    if (s_debug.server == nullptr) return;
    s_debug.waiting = true;
    Debug_SetPaused(true);
}

bool Debug_IsWaiting()
{
    return s_debug.waiting;
}

bool Debug_TakeStartRelease()
{
    const bool released = s_debug.startReleased;
    s_debug.startReleased = false;
    return released;
}

bool Debug_StartKeepAlive(const char* host, int32_t port)
{
    if (s_debug.server == nullptr || s_debug.client != nullptr) return false;
    DebuggerDestroyIPSocket();
    const int32_t id = Network_CreateSocket(kSocketUDP);
    if (id < 0) return false;
    s_debug.pingSocket = id;
    s_debug.pingHost = host;
    s_debug.pingPort = port;
    s_debug.pingOn = true;
    s_debug.lastPing = 0;
    return true;
}

bool Debug_KeepAliveOn()
{
    return s_debug.pingOn;
}

void DebuggerDestroyIPSocket()
{
    if (s_debug.pingSocket >= 0) {
        g_pOutputConsole->Output("DebuggerDestroyIPSocket %d\n", int(s_debug.pingSocket));
        Network_DestroySocket(s_debug.pingSocket);
        s_debug.pingSocket = -1;
    }
    s_debug.pingOn = false;
}

void Debug_PickInstance()
{
    IEventInput& input = Event_Input();
    const bool down = input.MouseButtonDown(1);
    const bool pressed = down && !s_debug.leftButton;
    s_debug.leftButton = down;
    if (!pressed) return;
    s_debug.hovered = -1;
    if (Run_Room == nullptr) return;
    const float x = float(input.MouseRoomX()), y = float(input.MouseRoomY());
    for (CInstance* inst = Run_Room->m_Active.GetFirst(); inst != nullptr; inst = inst->room_list_next) {
        if (Instance_IsLive(inst) && Instance_CollisionPoint(inst, x, y, true)) {
            s_debug.hovered = inst->id;
            return;
        }
    }
}

bool Debug_StartPollThread()
{
    if (s_answering.load()) {
        g_ErrorFlag = true;
        return false;
    }
    if (s_debug.server == nullptr || s_debug.client == nullptr) return true;
    Profiler_SetPaused(true);
    if (s_debug.pollThread != nullptr) return true;
    s_debug.pollThread = new Thread();
    if (!Thread_Start(*s_debug.pollThread, PollThreadMain, nullptr, 1)) {
        g_pOutputConsole->Output("Debugger: the poll thread could not start\n");
        delete s_debug.pollThread;
        s_debug.pollThread = nullptr;
        Profiler_SetPaused(false);
    }
    return true;
}

void Debug_StopPollThread()
{
    Thread* thread = s_debug.pollThread;
    if (thread == nullptr) return;
    Profiler_SetPaused(false);
    thread->m_termMutex.Lock();
    thread->m_stop = true;
    thread->m_termMutex.Unlock();
    Thread_Wait(*thread);
    delete thread;
    s_debug.pollThread = nullptr;
}

void Debug_AwaitBreakpoints()
{
    if (!s_debug.waiting) return;
    while (s_debug.server != nullptr && !(s_debug.client != nullptr && s_debug.breakpointsReceived)) {
        Debug_Update();
        // A short nap: the wait may be long and the machine is shared.
        Platform_Sleep(1);
    }
}
