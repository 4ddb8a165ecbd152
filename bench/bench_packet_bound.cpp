// The figures of the bound of all clients' packets under attack, in
// wall-clock time as players meet them. Attackers log in with the public
// login and keep the bound full: each connection holds all but the last byte
// of a packet, sends that byte before the packet deadline and starts the
// next, and connects again whenever the server ends it. Beside them, on
// servers polled once a 60 Hz frame: a player on 127.0.0.9 that sends an
// 8 KiB packet every 50 ms and a 1 MiB packet every second, a raw server's
// client on 127.0.0.10 that sends 10 KiB at once every 100 ms, and a debugger
// on 127.0.0.11 that sends a 6 KiB request every 200 ms (PACKET_BOUND_REQUEST
// in the environment gives another size, in bytes). The counters say
// what got through, how many connections the players lost, the most the
// packets held and the peak memory. Each run is one play; run one variant a
// process for its peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStatus.h"
#include "debugger/Debug_Main.h"
#include "platform/Platform_Socket.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr auto kPlay = std::chrono::seconds(20);
constexpr int32_t kMiB = 1 << 20;

uint32_t Address(const char* text)
{
    uint32_t address = 0;
    Sock_ParseDottedQuad(text, &address);
    return address;
}

int ConnectFrom(uint32_t from, int32_t port)
{
    const int handle = Sock_OpenTcp();
    if (handle < 0) return -1;
    Sock_SetNonBlocking(handle, true);
    if (Sock_Bind(handle, from, 0) != 0 || Sock_Connect(handle, Address("127.0.0.1"), port) < 0) {
        Sock_Close(handle);
        return -1;
    }
    return handle;
}

// Sends everything within the time; false when the connection ended or stalled.
bool SendAll(int handle, const uint8_t* bytes, int64_t size, Clock::duration within = std::chrono::seconds(3))
{
    const Clock::time_point end = Clock::now() + within;
    int64_t sent = 0;
    while (sent < size && Clock::now() < end) {
        const int32_t r = Sock_Send(handle, bytes + sent, int32_t(std::min<int64_t>(size - sent, 1 << 20)));
        if (r > 0) sent += r;
        else if (Sock_LastError() != kSockErrWouldBlock) return false;
        else Sock_Wait(handle, false, true, 10);
    }
    return sent == size;
}

bool ReadExactly(int handle, uint8_t* into, int32_t size, Clock::duration within = std::chrono::seconds(3))
{
    const Clock::time_point end = Clock::now() + within;
    int32_t got = 0;
    while (got < size && Clock::now() < end) {
        if ((Sock_Wait(handle, true, false, 10) & (kSockReadable | kSockHungUp)) == 0) continue;
        const int32_t r = Sock_Receive(handle, into + got, size - got);
        if (r == 0) return false;
        if (r > 0) got += r;
        else if (Sock_LastError() != kSockErrWouldBlock) return false;
    }
    return got == size;
}

// True while the server has not ended the connection (it sends nothing).
bool StillOpen(int handle)
{
    uint8_t byte = 0;
    return Sock_Receive(handle, &byte, 1) < 0 && Sock_LastError() == kSockErrWouldBlock;
}

// A client of the framed login from `from`; -1 when it did not log in.
int LogIn(uint32_t from, int32_t port)
{
    const int handle = ConnectFrom(from, port);
    if (handle < 0) return -1;
    uint8_t greeting[kNetGreetingSize];
    uint8_t answer[kClientAnswerSize];
    uint8_t reply[kServerReplySize];
    Net_WriteClientAnswer(answer);
    if (!ReadExactly(handle, greeting, kNetGreetingSize) ||
        std::memcmp(greeting, kNetGreeting, size_t(kNetGreetingSize)) != 0 ||
        !SendAll(handle, answer, kClientAnswerSize) || !ReadExactly(handle, reply, kServerReplySize) ||
        !Net_IsServerReply(reply, kServerReplySize)) {
        Sock_Close(handle);
        return -1;
    }
    return handle;
}

const std::vector<uint8_t>& Zeros()
{
    static const std::vector<uint8_t> zeros(16 * kMiB, 0);
    return zeros;
}

// One connection of an attacker: holds all but the last byte of a frame of
// `total` bytes, which makes the server's buffer hold total - 4096 in the bound.
struct Holder {
    uint32_t from = 0;
    int64_t total = 0;
    int handle = -1;
    int stage = 0;  // -1 connecting, 0 greeting, 1 reply, 2 sending, 3 holding
    int32_t got = 0;
    int64_t sent = 0;
    Clock::time_point heldSince;
    // When the connection was made.
    Clock::time_point connected;
};

// Moves one holder on without waiting; false when the server ended it.
bool Step(Holder& h, int32_t port, Clock::duration hold)
{
    if (h.handle < 0) {
        h.handle = ConnectFrom(h.from, port);
        h.stage = -1;
        h.got = 0;
        h.connected = Clock::now();
        return h.handle >= 0;
    }
    // Many connections at once overflow the server's queue, and the system
    // may drop one that its client takes for made: it is made again.
    if (h.stage < 2 && Clock::now() - h.connected > std::chrono::seconds(3)) return false;
    // A connection the server's system has not taken yet (its queue was
    // full) is tried again by the system: it is waited for, not dropped.
    if (h.stage == -1) {
        if ((Sock_Wait(h.handle, false, true, 0) & (kSockWritable | kSockHungUp)) == 0) return true;
        if (Sock_PendingError(h.handle) != 0) return false;
        h.stage = 0;
        return true;
    }
    uint8_t in[kNetGreetingSize];
    if (h.stage == 0 || h.stage == 1) {
        const int32_t want = (h.stage == 0 ? kNetGreetingSize : kServerReplySize) - h.got;
        const int32_t r = Sock_Receive(h.handle, in, want);
        if (r == 0 || (r < 0 && Sock_LastError() != kSockErrWouldBlock)) return false;
        if (r > 0) h.got += r;
        if (h.stage == 0 && h.got == kNetGreetingSize) {
            uint8_t answer[kClientAnswerSize];
            Net_WriteClientAnswer(answer);
            if (Sock_Send(h.handle, answer, kClientAnswerSize) != kClientAnswerSize) return false;
            h.stage = 1;
            h.got = 0;
        } else if (h.stage == 1 && h.got == kServerReplySize) {
            h.stage = 2;
            h.sent = 0;
        }
        return true;
    }
    if (h.stage == 3) {
        if (!StillOpen(h.handle)) return false;
        if (Clock::now() - h.heldSince < hold) return true;
        // The last byte, and the next packet begins.
        const uint8_t last = 0;
        if (Sock_Send(h.handle, &last, 1) != 1) return false;
        h.stage = 2;
        h.sent = 0;
        return true;
    }
    if (!StillOpen(h.handle)) return false;
    while (h.sent < h.total - 1) {
        int32_t r = 0;
        if (h.sent < int64_t(kFrameHeaderSize)) {
            uint8_t header[kFrameHeaderSize];
            Net_WriteFrameHeader(header, uint32_t(h.total - kFrameHeaderSize));
            r = Sock_Send(h.handle, header + h.sent, int32_t(kFrameHeaderSize - h.sent));
        } else {
            r = Sock_Send(h.handle, Zeros().data(), int32_t(std::min<int64_t>(h.total - 1 - h.sent, 1 << 20)));
        }
        if (r > 0) {
            h.sent += r;
            continue;
        }
        if (Sock_LastError() != kSockErrWouldBlock) return false;
        return true;
    }
    h.stage = 3;
    h.heldSince = Clock::now();
    return true;
}

// The attack's connections: (address, bytes held in the bound) each.
std::vector<Holder> Attack(int variant)
{
    const int64_t bound = g_NetPacketBound;
    std::vector<Holder> holders;
    auto add = [&](const char* from, int64_t held) {
        Holder h;
        h.from = Address(from);
        h.total = held + kClientReceiveSize;
        holders.push_back(h);
    };
    char from[32];
    switch (variant) {
    case 0:
    case 1:
        // Four hold most of a 16 MiB packet each, a fifth the rest to the byte.
        for (int i = 0; i < 4; ++i) add("127.0.0.2", 16 * kMiB - kClientReceiveSize);
        add("127.0.0.2", bound - 4 * int64_t(16 * kMiB - kClientReceiveSize));
        break;
    case 2:
        // A hundred connections of one address, a hundredth each.
        for (int i = 0; i < 100; ++i) add("127.0.0.2", i < 99 ? bound / 100 : bound - 99 * (bound / 100));
        break;
    case 3:
        // 63 addresses, a 63rd each.
        for (int i = 0; i < 63; ++i) {
            std::snprintf(from, sizeof(from), "127.0.1.%d", 2 + i);
            add(from, i < 62 ? bound / 63 : bound - 62 * (bound / 63));
        }
        break;
    case 4:
        // 64 addresses holding just under 1 MiB each, a 65th the rest.
        for (int i = 0; i < 64; ++i) {
            std::snprintf(from, sizeof(from), "127.0.1.%d", 2 + i);
            add(from, kMiB - 4096);
        }
        add("127.0.1.200", bound - 64 * int64_t(kMiB - 4096));
        break;
    default:
        // 1,000 addresses holding a thousandth each.
        for (int i = 0; i < 1000; ++i) {
            std::snprintf(from, sizeof(from), "127.1.%d.%d", i / 250, 2 + i % 250);
            add(from, i < 999 ? bound / 1000 : bound - 999 * (bound / 1000));
        }
        break;
    }
    return holders;
}

struct Tally {
    std::atomic<int> eightSent{0}, oneSent{0}, requests{0}, answered{0};
    std::atomic<int64_t> rawSent{0};
    std::atomic<int> playerLost{0}, rawLost{0}, debuggerLost{0};
    // Counted on the main thread, in the events.
    int eightDelivered = 0, oneDelivered = 0;
    int64_t rawDelivered = 0;
};
Tally* s_tally = nullptr;

void Count(int32_t, const NetEventField* fields, int32_t count)
{
    if (fields[0].number != double(kNetEventData)) return;
    double size = 0;
    const char* ip = "";
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "size") == 0) size = fields[i].number;
        if (std::strcmp(fields[i].key, "ip") == 0 && fields[i].text != nullptr) ip = fields[i].text;
    }
    if (std::strcmp(ip, "127.0.0.9") == 0 && size == 8192) ++s_tally->eightDelivered;
    if (std::strcmp(ip, "127.0.0.9") == 0 && size == kMiB) ++s_tally->oneDelivered;
    if (std::strcmp(ip, "127.0.0.10") == 0) s_tally->rawDelivered += int64_t(size);
}

std::vector<uint8_t> Frame(int32_t payload)
{
    std::vector<uint8_t> frame(size_t(payload) + kFrameHeaderSize, 'p');
    Net_WriteFrameHeader(frame.data(), uint32_t(payload));
    return frame;
}

void Player(int32_t port, const std::atomic<bool>& stop, Tally& tally)
{
    const std::vector<uint8_t> eight = Frame(8192), one = Frame(kMiB);
    int handle = -1;
    for (int n = 0; !stop; ++n) {
        if (handle < 0) handle = LogIn(Address("127.0.0.9"), port);
        if (handle < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const bool big = n % 20 == 19;
        const bool sent = SendAll(handle, big ? one.data() : eight.data(), int64_t(big ? one.size() : eight.size()));
        ++(big ? tally.oneSent : tally.eightSent);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!sent || !StillOpen(handle)) {
            ++tally.playerLost;
            Sock_Close(handle);
            handle = -1;
        }
    }
    Sock_Close(handle);
}

void RawClient(int32_t port, const std::atomic<bool>& stop, Tally& tally)
{
    const std::vector<uint8_t> chunk(10 * 1024, 'w');
    int handle = -1;
    while (!stop) {
        if (handle < 0) {
            handle = ConnectFrom(Address("127.0.0.10"), port);
            if (handle >= 0 && (Sock_Wait(handle, false, true, 3000) & kSockWritable) == 0) {
                Sock_Close(handle);
                handle = -1;
            }
        }
        if (handle < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const bool sent = SendAll(handle, chunk.data(), int64_t(chunk.size()));
        if (sent) tally.rawSent += int64_t(chunk.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!sent || !StillOpen(handle)) {
            ++tally.rawLost;
            Sock_Close(handle);
            handle = -1;
        }
    }
    Sock_Close(handle);
}

void Debugger(int32_t port, const std::atomic<bool>& stop, Tally& tally)
{
    // Command 7 for instances that do not exist: 1,530 make 6 KiB.
    const char* given = std::getenv("PACKET_BOUND_REQUEST");
    const uint32_t count = given != nullptr ? uint32_t(std::max(std::atol(given) - 20, 0L) / 4) : 1530;
    std::vector<uint8_t> request(16 + 4 + 4 * size_t(count));
    Net_WriteWord(request.data(), kDebugMagic);
    Net_WriteWord(request.data() + 4, kDebugHeaderWord);
    Net_WriteWord(request.data() + 8, uint32_t(request.size()));
    Net_WriteWord(request.data() + 12, 7);
    Net_WriteWord(request.data() + 16, count);
    for (uint32_t i = 0; i < count; ++i) Net_WriteWord(request.data() + 20 + 4 * i, 999);
    std::vector<uint8_t> reply(1 << 16);
    int handle = -1;
    while (!stop) {
        if (handle < 0) handle = LogIn(Address("127.0.0.11"), port);
        if (handle < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ++tally.requests;
        uint8_t head[8];
        bool ok = SendAll(handle, request.data(), int64_t(request.size())) && ReadExactly(handle, head, 8);
        const uint32_t length = ok ? Net_ReadWord(head + 4) : 0;
        ok = ok && length >= 8 && length - 8 <= uint32_t(64 * kMiB);
        if (ok && length - 8 > reply.size()) reply.resize(length - 8);
        ok = ok && ReadExactly(handle, reply.data(), int32_t(length - 8));
        if (ok) ++tally.answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!ok || !StillOpen(handle)) {
            ++tally.debuggerLost;
            Sock_Close(handle);
            handle = -1;
        }
    }
    Sock_Close(handle);
}

// Variants: 0 five connections of one address that hold their packets 10 s;
// 1 the same, completing and starting a packet every 0.2 s; 2 a hundred
// connections of one address; 3 63 addresses holding a 63rd each; 4 65
// addresses, 64 of them holding just under 1 MiB; 5 1,000 addresses holding
// a thousandth each.
void BM_PacketBoundUnderAttack(benchmark::State& state)
{
    const int variant = int(state.range(0));
    const Clock::duration hold = variant == 1 ? Clock::duration(std::chrono::milliseconds(200))
                                              : Clock::duration(std::chrono::seconds(10));
    Network_Register();
    Network_SetServerAddress("127.0.0.1");
    Tally tally;
    s_tally = &tally;
    g_NetworkServices.deliver = &Count;
    const int32_t game = Network_CreateServer(kSocketTCP, 0, kServerMaxClients, false);
    const int32_t raw = Network_CreateServer(kSocketTCP, 0, 4, true);
    const int32_t gamePort = Network_Slot(game)->server->m_pListen->m_port;
    const int32_t rawPort = Network_Slot(raw)->server->m_pListen->m_port;
    if (!Debug_StartServer("127.0.0.1", 0)) {
        state.SkipWithError("no debugger server");
        return;
    }
    const int32_t debugPort = Debug_ServerPort();
    int64_t mostHeld = 0;
    std::atomic<int> reconnects{0};
    for (auto _ : state) {
        std::atomic<bool> stop{false}, playing{false};
        std::thread attack([&] {
            std::vector<Holder> holders = Attack(variant);
            while (!stop) {
                for (Holder& h : holders) {
                    if (!Step(h, gamePort, hold)) {
                        if (h.handle >= 0) ++reconnects;
                        Sock_Close(h.handle);
                        h.handle = -1;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (Holder& h : holders) Sock_Close(h.handle);
        });
        std::vector<std::thread> players;
        const Clock::time_point start = Clock::now();
        Clock::time_point playStart{};
        while (!playing || Clock::now() - playStart < kPlay) {
            const Clock::time_point look = Clock::now();
            Network_PollAll();
            Debug_Update();
            const int64_t held = Network_PacketBytesHeld();
            mostHeld = std::max(mostHeld, held);
            // The players come once the attack holds the bound (or after 25 s).
            if (!playing && (held > g_NetPacketBound - 64 * 1024 || look - start > std::chrono::seconds(25))) {
                playing = true;
                playStart = look;
                state.counters["held_at_start_MiB"] = double(held) / kMiB;
                players.emplace_back(Player, gamePort, std::cref(stop), std::ref(tally));
                players.emplace_back(RawClient, rawPort, std::cref(stop), std::ref(tally));
                players.emplace_back(Debugger, debugPort, std::cref(stop), std::ref(tally));
            }
            std::this_thread::sleep_until(look + kFrame);
        }
        stop = true;
        // The players' last sends are read before they go.
        for (int i = 0; i < 30; ++i) {
            Network_PollAll();
            Debug_Update();
            std::this_thread::sleep_for(kFrame);
        }
        for (std::thread& player : players) player.join();
        attack.join();
    }
    state.counters["8k_sent"] = tally.eightSent.load();
    state.counters["8k_through"] = tally.eightDelivered;
    state.counters["1m_sent"] = tally.oneSent.load();
    state.counters["1m_through"] = tally.oneDelivered;
    state.counters["raw_KiB_sent"] = double(tally.rawSent.load()) / 1024;
    state.counters["raw_KiB_through"] = double(tally.rawDelivered) / 1024;
    state.counters["debug_asked"] = tally.requests.load();
    state.counters["debug_answered"] = tally.answered.load();
    state.counters["player_lost"] = tally.playerLost.load();
    state.counters["raw_lost"] = tally.rawLost.load();
    state.counters["debugger_lost"] = tally.debuggerLost.load();
    state.counters["attacker_reconnects"] = reconnects.load();
    state.counters["most_held_MiB"] = double(mostHeld) / kMiB;
    state.counters["peak_MiB"] = double(StatusKiB("VmHWM:")) / 1024;
    Debug_StopServer();
    Network_DestroyAll();
    g_NetworkServices.deliver = nullptr;
    s_tally = nullptr;
}
BENCHMARK(BM_PacketBoundUnderAttack)
    ->ArgName("variant")
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
