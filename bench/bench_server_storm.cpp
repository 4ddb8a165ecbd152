// The figures of the servers under pressure, in wall-clock time as a player
// meets them. The player tries every half second from an address of its own,
// answers its greeting 5 to 50 ms after it came (or as long after it as a
// row asks, as a player across a slow network does), and keeps each login
// half a second; a try fails when it is refused, let go before its reply, or
// ended after its login. Against it: a storm of connections that never answer
// (100 a second, or as fast as they go, from one address or from 100, 1,000
// or 20,000 in turn), on game servers of 1, 2, 4 and 1,014 places polled once
// a 60 Hz frame and on the remote debugger's server, with the time a look
// takes; connections from one address or many that log in late and leave at
// once, with the bytes the consoles write meanwhile, and the same bytes when
// each logs in and then announces a packet over the limit, or sends a
// debugger bytes that are no request; connections that keep the door full,
// connections of one address that log in and leave at 5 to 1,000 a second,
// and the ordinary players of a busy server; how soon players whose
// addresses hung up once get in under a storm from many addresses, against
// players whose addresses never failed, and how soon one gets in whose
// address hung up or left logins at once just before; and how much memory 32
// logged-in clients that each hold most of a 16 MiB packet take, with the
// bound of all clients' packets and without it. With nobody else at the
// door: a player whose answer comes 0.55 s to 3 s after its greeting, or
// anywhere from 0.4 to 0.6 s, and one 0.3 s away from a game whose client
// connect time-out is 240 ms. And the game's own connect, blocking or not,
// to a full server in another process: how soon it hears it is refused.
// Each run is one play; the counters are the figures, with the machine's
// load average beside them.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ProcessStatus.h"
#include "debugger/Debug_Main.h"
#include "foundation/Console.h"
#include "foundation/Timing.h"
#include "platform/Platform_Socket.h"
#include "services/Network_Admission.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTries = 20;
constexpr auto kFrame = std::chrono::milliseconds(16);

uint32_t Address(const char* text)
{
    uint32_t address = 0;
    Sock_ParseDottedQuad(text, &address);
    return address;
}

// A non-blocking connection from `from` to 127.0.0.1:port under way; -1 when none.
int ConnectFrom(const char* from, int32_t port)
{
    const int handle = Sock_OpenTcp();
    if (handle < 0) return -1;
    Sock_SetNonBlocking(handle, true);
    if (Sock_Bind(handle, Address(from), 0) != 0 || Sock_Connect(handle, Address("127.0.0.1"), port) < 0) {
        Sock_Close(handle);
        return -1;
    }
    return handle;
}

// Reads exactly `size` bytes within the time; false when they did not come.
bool ReadExactly(int handle, uint8_t* into, int32_t size, Clock::duration within)
{
    const Clock::time_point end = Clock::now() + within;
    int32_t got = 0;
    while (got < size && Clock::now() < end) {
        if ((Sock_Wait(handle, true, false, 10) & (kSockReadable | kSockHungUp)) == 0) continue;
        const int32_t r = Sock_Receive(handle, into + got, size - got);
        if (r == 0) return false;
        if (r > 0) got += r;
    }
    return got == size;
}

// The n-th of a storm's addresses: 127.0.1.2, 127.0.1.3, ... 127.0.1.251,
// 127.0.2.2, ...
void StormAddress(int n, char* from, size_t size)
{
    std::snprintf(from, size, "127.%d.%d.%d", n / 62500, 1 + n / 250 % 250, 2 + n % 250);
}

// Connections that never answer, one every `gap` (as fast as they go for 0,
// with at most 4,000 open), from 127.0.0.2 or from as many addresses as asked
// in turn (StormAddress); each is let go by its end when the server ends it,
// or `hangUp` after it opened when that is given.
void Storm(int32_t port, std::chrono::microseconds gap, int addresses, const std::atomic<bool>& stop,
           std::atomic<int>& opened, std::chrono::milliseconds hangUp = std::chrono::milliseconds(0))
{
    constexpr size_t kMostOpen = 4000;
    struct Open {
        int handle;
        Clock::time_point at;
    };
    std::vector<Open> open;
    Clock::time_point next = Clock::now();
    for (int n = 0; !stop;) {
        if (Clock::now() >= next && open.size() < kMostOpen) {
            char from[32];
            if (addresses == 1) std::snprintf(from, sizeof(from), "127.0.0.2");
            else StormAddress(n++ % addresses, from, sizeof(from));
            const int handle = ConnectFrom(from, port);
            if (handle >= 0) {
                open.push_back({handle, Clock::now()});
                ++opened;
            }
            // A storm that falls behind does not make up for it in a burst.
            next = std::max(next + gap, Clock::now() - std::chrono::milliseconds(5));
        }
        for (size_t i = 0; i < open.size();) {
            uint8_t bytes[64];
            int32_t r = 0;
            while ((r = Sock_Receive(open[i].handle, bytes, sizeof(bytes))) > 0) {
            }
            const bool due = hangUp.count() > 0 && Clock::now() - open[i].at >= hangUp;
            if (r < 0 && Sock_LastError() == kSockErrWouldBlock && !due) {
                ++i;
                continue;
            }
            Sock_Close(open[i].handle);
            open[i] = open.back();
            open.pop_back();
        }
        if (gap.count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const Open& o : open) Sock_Close(o.handle);
}

// One minute's load average of the machine, to be read beside the figures
// (others may share it).
double LoadAverage()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = -1;
        std::fclose(file);
    }
    return load;
}

// What became of a player's tries: logged in and kept the connection,
// refused at once (no greeting), greeted and let go before the reply, or
// logged in and then ended by the server within the half second it stays.
struct Tally {
    std::atomic<int> tries{0}, logins{0}, refused{0}, letGo{0}, endedAfterLogin{0};
    // How long after the tries began the first login came, and the last try
    // that failed began (-1: none).
    Clock::time_point start = Clock::now();
    std::atomic<int64_t> firstLoginMs{-1}, lastFailureMs{-1};

    void LoggedIn()
    {
        if (logins++ == 0)
            firstLoginMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
    void Failed(Clock::time_point tryStart)
    {
        lastFailureMs = std::chrono::duration_cast<std::chrono::milliseconds>(tryStart - start).count();
    }
    void Report(benchmark::State& state) const
    {
        state.counters["first_login_s"] = double(firstLoginMs.load()) / 1000;
        state.counters["last_failure_s"] = double(lastFailureMs.load()) / 1000;
        state.counters["tries"] = tries.load();
        state.counters["logins"] = logins.load();
        state.counters["refused"] = refused.load();
        state.counters["let_go"] = letGo.load();
        state.counters["ended_after_login"] = endedAfterLogin.load();
    }
};

// One real client from 127.0.0.9 (or `from`): answers its greeting `answerMs`
// after it came (5 to 50 ms when negative), then must get the reply within
// `replyWait` of its answer and keep its connection for half a second.
bool RealClientLogsIn(int32_t port, int attempt, const char* from, Tally* tally, int answerMs = -1,
                      Clock::duration replyWait = std::chrono::seconds(3))
{
    const int handle = ConnectFrom(from, port);
    if (handle < 0) return false;
    uint8_t greeting[kNetGreetingSize];
    bool ok = ReadExactly(handle, greeting, kNetGreetingSize, std::chrono::seconds(3)) &&
              std::memcmp(greeting, kNetGreeting, size_t(kNetGreetingSize)) == 0;
    if (!ok && tally != nullptr) ++tally->refused;
    if (ok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(answerMs >= 0 ? answerMs : 5 + (attempt * 7) % 46));
        uint8_t answer[kClientAnswerSize];
        Net_WriteClientAnswer(answer);
        uint8_t reply[kServerReplySize];
        ok = Sock_Send(handle, answer, kClientAnswerSize) == kClientAnswerSize &&
             ReadExactly(handle, reply, kServerReplySize, replyWait) && Net_IsServerReply(reply, kServerReplySize);
        if (!ok && tally != nullptr) ++tally->letGo;
    }
    if (ok) {
        // Kept: nothing comes and the connection stays open.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        uint8_t byte = 0;
        ok = Sock_Receive(handle, &byte, 1) < 0 && Sock_LastError() == kSockErrWouldBlock;
        if (!ok && tally != nullptr) ++tally->endedAfterLogin;
    }
    Sock_Close(handle);
    return ok;
}

// The player: tries every half second (or as soon as the last try is over,
// when it took longer), `tries` times, answering and waiting as
// RealClientLogsIn does; with a spread, each answer comes anywhere within it
// of `answerMs`, drawn from a fixed seed so that every run meets the same
// delays.
void PlayerTries(int32_t port, int tries, const char* from, Tally& tally, int answerMs = -1, int spreadMs = 0,
                 Clock::duration replyWait = std::chrono::seconds(3))
{
    std::mt19937 delays(20261217);
    std::uniform_int_distribution<int> within(-spreadMs, spreadMs);
    for (int i = 0; i < tries; ++i) {
        const Clock::time_point start = Clock::now();
        ++tally.tries;
        const int answer = spreadMs > 0 && answerMs >= 0 ? answerMs + within(delays) : answerMs;
        if (RealClientLogsIn(port, i, from, &tally, answer, replyWait)) tally.LoggedIn();
        else tally.Failed(start);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
    }
}

constexpr char kPlayer[] = "127.0.0.9";

// The server of that many places (0: the remote debugger's, of 4 places);
// its port, or -1.
int32_t StartServer(int32_t places)
{
    Network_Register();
    Network_SetServerAddress("127.0.0.1");
    if (places == 0) return Debug_StartServer("127.0.0.1", 0) ? Debug_ServerPort() : -1;
    const int32_t server = Network_CreateServer(kSocketTCP, 0, places, false);
    return server < 0 ? -1 : Network_Slot(server)->server->m_pListen->m_port;
}

void StopServer(int32_t places)
{
    if (places == 0) Debug_StopServer();
    Network_DestroyAll();
}

// How long the server's looks took, in microseconds.
struct LookTimes {
    double total = 0;
    double longest = 0;
    int64_t count = 0;
    double Mean() const { return total / double(std::max<int64_t>(count, 1)); }
};

// Looks at the server once a 60 Hz frame until `done`; the seconds it took.
// The looks' times go to `times` when given.
double ServeUntil(int32_t places, const std::atomic<bool>& done, LookTimes* times = nullptr)
{
    const Clock::time_point start = Clock::now();
    while (!done) {
        const Clock::time_point look = Clock::now();
        if (places == 0) Debug_Update();
        else Network_PollAll();
        if (times != nullptr) {
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - look).count();
            times->total += us;
            times->longest = std::max(times->longest, us);
            ++times->count;
        }
        std::this_thread::sleep_until(look + kFrame);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Arguments: the places (0: the remote debugger's server), the gap between
// the storm's connections in microseconds, its addresses, the player's
// tries, whether the player logged in (and left half a second later) once
// before the storm, and how long after its greeting the player answers in
// ms (-1: 5 to 50).
void BM_LoginsUnderAStorm(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const std::chrono::microseconds gap(state.range(1));
    const int addresses = int(state.range(2));
    const int tries = int(state.range(3));
    const bool before = state.range(4) != 0;
    const int answerMs = int(state.range(5));
    Network_Register();
    Network_SetServerAddress("127.0.0.1");
    int32_t port = 0;
    if (places == 0) {
        if (!Debug_StartServer("127.0.0.1", 0)) {
            state.SkipWithError("no debugger server");
            return;
        }
        port = Debug_ServerPort();
    } else {
        const int32_t server = Network_CreateServer(kSocketTCP, 0, places, false);
        port = Network_Slot(server)->server->m_pListen->m_port;
    }
    Tally tally;
    int storming = 0;
    LookTimes looks;
    for (auto _ : state) {
        std::atomic<bool> stop{false}, done{false}, storm{!before};
        std::atomic<int> opened{0};
        std::thread stormer([&] {
            while (!storm) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Storm(port, gap, addresses, stop, opened);
        });
        Clock::time_point stormStart = Clock::now();
        std::thread real([&] {
            if (before) {
                RealClientLogsIn(port, 0, kPlayer, nullptr);
                stormStart = Clock::now();
                storm = true;
            }
            // The storm first fills the places.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tally.start = Clock::now();
            PlayerTries(port, tries, kPlayer, tally, answerMs);
            done = true;
        });
        ServeUntil(places, done, &looks);
        const double seconds = std::chrono::duration<double>(Clock::now() - stormStart).count();
        stop = true;
        real.join();
        stormer.join();
        storming = int(opened / seconds);
    }
    tally.Report(state);
    state.counters["storm_per_s"] = storming;
    state.counters["look_us"] = looks.Mean();
    state.counters["longest_look_us"] = looks.longest;
    // What the player's address weighs at the end, against its own
    // connections unfaded.
    state.counters["player_weight"] = Admission_Weight(Address(kPlayer), Timing_Time());
    state.counters["player_connections_weight"] = double(tally.tries) * kConnectionWeight;
    state.counters["load1"] = LoadAverage();
    if (places == 0) Debug_StopServer();
    Network_DestroyAll();
}
BENCHMARK(BM_LoginsUnderAStorm)
    ->ArgNames({"places", "gap_us", "addresses", "tries", "in_before", "answer_ms"})
    ->Args({1, 10000, 1, 20, 0, -1})
    ->Args({2, 10000, 1, 20, 0, -1})
    ->Args({4, 10000, 1, 20, 0, -1})
    ->Args({0, 10000, 1, 20, 0, -1})
    ->Args({1014, 10000, 1, 20, 0, -1})
    ->Args({1, 0, 1, 20, 0, -1})
    ->Args({4, 0, 1, 20, 0, -1})
    ->Args({0, 0, 1, 20, 0, -1})
    // Held connections at 100 a second from many addresses in turn.
    ->Args({4, 10000, 100, 100, 0, -1})
    ->Args({4, 10000, 1000, 100, 0, -1})
    ->Args({4, 10000, 20000, 100, 1, -1})
    ->Args({1, 10000, 100, 100, 0, -1})
    ->Args({1, 10000, 1000, 100, 0, -1})
    ->Args({1, 10000, 20000, 100, 1, -1})
    ->Args({2, 10000, 100, 100, 0, -1})
    ->Args({2, 10000, 1000, 100, 0, -1})
    ->Args({2, 10000, 20000, 100, 1, -1})
    ->Args({0, 10000, 100, 100, 0, -1})
    ->Args({0, 10000, 1000, 100, 0, -1})
    ->Args({0, 10000, 20000, 100, 1, -1})
    // The same for a player whose answer comes 0.15, 0.3 or 0.5 s after its greeting.
    ->Args({4, 10000, 1000, 40, 0, 150})
    ->Args({4, 10000, 1000, 40, 0, 300})
    ->Args({4, 10000, 1000, 40, 0, 500})
    ->Args({4, 10000, 100, 40, 0, 150})
    ->Args({4, 10000, 100, 40, 0, 300})
    ->Args({1, 10000, 1000, 40, 0, 300})
    ->Args({0, 10000, 1000, 40, 0, 300})
    ->Args({4, 10000, 20000, 40, 1, 300})
    // 100 a second from fresh addresses on 1 place and the debugger.
    ->Args({1, 10000, 20000, 40, 0, 300})
    ->Args({0, 10000, 20000, 40, 0, 300})
    // 1,000 a second from 1,000 addresses, and from fresh ones.
    ->Args({4, 1000, 1000, 40, 0, 150})
    ->Args({1, 1000, 1000, 40, 0, 300})
    ->Args({0, 1000, 1000, 40, 0, 150})
    ->Args({4, 1000, 200000, 40, 0, 150})
    ->Args({1, 1000, 200000, 40, 0, 300})
    ->Args({0, 1000, 200000, 40, 0, 150})
    // As fast as they go from 1,000 addresses.
    ->Args({4, 0, 1000, 20, 0, -1})
    ->Args({0, 0, 1000, 20, 0, 150})
    // Players farther than the answer bound: 100 a second from 1,000
    // addresses and from fresh ones, and 30 a second.
    ->Args({4, 10000, 1000, 40, 0, 700})
    ->Args({4, 10000, 1000, 30, 0, 1000})
    ->Args({4, 10000, 1000, 20, 0, 2000})
    ->Args({4, 10000, 20000, 40, 0, 700})
    ->Args({4, 10000, 20000, 30, 0, 1000})
    ->Args({4, 10000, 20000, 20, 0, 2000})
    ->Args({0, 10000, 1000, 30, 0, 1000})
    ->Args({4, 33333, 1000, 12, 0, 3000})
    // 150 a second from fresh addresses and from 1,000: every newcomer
    // finds the door full, and none there need be stale.
    ->Args({4, 6667, 20000, 40, 0, 450})
    ->Args({4, 6667, 20000, 40, 0, 550})
    ->Args({4, 6667, 20000, 40, 0, 700})
    ->Args({4, 6667, 1000, 40, 0, 700})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: the places (0: the remote debugger's server), how long after
// its greeting the player answers in ms, how far either side of that each
// answer may fall (drawn from a fixed seed), the player's tries, and the
// game's client connect time-out in ms that the server's process has set
// (0: left as it is; a game started with `-records` sets 240). Nobody else
// comes: whatever bound the player meets here, it meets alone.
void BM_LoginsOnAnIdleServer(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const int answerMs = int(state.range(1));
    const int spreadMs = int(state.range(2));
    const int tries = int(state.range(3));
    const int32_t connectTimeout = int32_t(state.range(4));
    const int32_t timeoutWas = g_NetConnectTimeout;
    if (connectTimeout > 0) g_NetConnectTimeout = connectTimeout;
    const int32_t port = StartServer(places);
    if (port < 0) {
        g_NetConnectTimeout = timeoutWas;
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> done{false};
        Tally tally;
        std::thread real([&] {
            PlayerTries(port, tries, kPlayer, tally, answerMs, spreadMs);
            done = true;
        });
        ServeUntil(places, done);
        real.join();
        tally.Report(state);
        state.counters["load1"] = LoadAverage();
    }
    StopServer(places);
    g_NetConnectTimeout = timeoutWas;
}
BENCHMARK(BM_LoginsOnAnIdleServer)
    ->ArgNames({"places", "answer_ms", "spread_ms", "tries", "connect_timeout_ms"})
    ->Args({4, 550, 0, 12, 0})
    ->Args({1, 550, 0, 12, 0})
    ->Args({0, 550, 0, 12, 0})
    ->Args({4, 1000, 0, 10, 0})
    ->Args({1, 1000, 0, 10, 0})
    ->Args({0, 1000, 0, 10, 0})
    ->Args({4, 3000, 0, 6, 0})
    ->Args({1, 3000, 0, 6, 0})
    ->Args({0, 3000, 0, 6, 0})
    ->Args({4, 500, 100, 24, 0})
    // A game that sets 240 ms, as one started with `-records` does: its
    // debugger, and a server of its own.
    ->Args({0, 300, 0, 12, 240})
    ->Args({4, 300, 0, 12, 240})
    ->Args({0, 300, 0, 12, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The result of the game's non-blocking connect, and when it came.
struct ConnectResult {
    bool came = false;
    bool succeeded = false;
    Clock::time_point when;
};
ConnectResult s_connectResult;

void NoteConnectResult(int32_t, const NetEventField* fields, int32_t count)
{
    if (count < 4 || fields[0].number != double(kNetEventConnectResult)) return;
    s_connectResult.came = true;
    s_connectResult.succeeded = fields[3].number != 0;
    s_connectResult.when = Clock::now();
}

// A game server of `places` places in a process of its own, looked at once a
// 60 Hz frame as another game's would be, until `Stop`.
class ServerProcess {
public:
    explicit ServerProcess(int32_t places)
    {
        int portPipe[2], stopPipe[2];
        if (pipe(portPipe) != 0) return;
        if (pipe(stopPipe) != 0) {
            close(portPipe[0]);
            close(portPipe[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(portPipe[0]);
            close(stopPipe[1]);
            const int32_t port = StartServer(places);
            if (write(portPipe[1], &port, sizeof(port)) != sizeof(port)) _exit(1);
            // Until the parent closes its end.
            for (pollfd stop{stopPipe[0], POLLIN, 0}; ::poll(&stop, 1, 0) == 0;) {
                const Clock::time_point look = Clock::now();
                Network_PollAll();
                std::this_thread::sleep_until(look + kFrame);
            }
            StopServer(places);
            _exit(0);
        }
        close(portPipe[1]);
        close(stopPipe[0]);
        m_stop = stopPipe[1];
        if (m_pid < 0 || read(portPipe[0], &m_port, sizeof(m_port)) != sizeof(m_port)) m_port = -1;
        close(portPipe[0]);
    }
    ~ServerProcess()
    {
        if (m_stop >= 0) close(m_stop);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    int32_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_stop = -1;
    int32_t m_port = -1;
};

// A client of the i-th seat's address logged in on the server: its
// connection, or -1.
int Seat(int32_t port, int32_t i)
{
    char from[32];
    std::snprintf(from, sizeof(from), "127.0.3.%d", 10 + i);
    const int handle = ConnectFrom(from, port);
    uint8_t greeting[kNetGreetingSize];
    uint8_t answer[kClientAnswerSize];
    uint8_t reply[kServerReplySize];
    Net_WriteClientAnswer(answer);
    if (handle < 0 || !ReadExactly(handle, greeting, kNetGreetingSize, std::chrono::seconds(3)) ||
        Sock_Send(handle, answer, kClientAnswerSize) != kClientAnswerSize ||
        !ReadExactly(handle, reply, kServerReplySize, std::chrono::seconds(3)) ||
        !Net_IsServerReply(reply, kServerReplySize)) {
        Sock_Close(handle);
        return -1;
    }
    return handle;
}

// How the places of a full server stand: held by clients that stay; turning
// over (before each try one of the clients leaves and another of its address
// takes its place, so that a place came free just before); or held by
// clients that stay whose addresses weigh a unit each (256 more connections
// of each, every one refused at once, as a client that keeps trying makes
// it).
enum Seats : int { kSteady = 0, kTurning = 1, kHeavy = 2 };

// Arguments: the places of a game server in another process, each held by a
// client that has logged in, whether the game's connect blocks, its tries,
// and how the places stand (Seats). The figures are what the connect answered and how long
// after the call its end came: the blocking call's return, the non-blocking
// one's failed event (the game looks once a 60 Hz frame); and whether the
// logged-in clients were ended meanwhile (those that left by themselves
// aside).
void BM_ConnectsToAFullServer(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const bool blocking = state.range(1) != 0;
    const int tries = int(state.range(2));
    const Seats seats = Seats(state.range(3));
    const bool turning = seats == kTurning;
    const ServerProcess server(places);
    if (server.Port() < 0) {
        state.SkipWithError("no server");
        return;
    }
    const int32_t port = server.Port();
    std::vector<int> seated;
    for (int32_t i = 0; i < places; ++i) {
        seated.push_back(Seat(port, i));
        if (seated.back() < 0) {
            for (int h : seated) Sock_Close(h);
            state.SkipWithError("a place could not be filled");
            return;
        }
    }
    for (int32_t i = 0; seats == kHeavy && i < places; ++i) {
        char from[32];
        std::snprintf(from, sizeof(from), "127.0.3.%d", 10 + i);
        for (int k = 0; k < int(1 / kConnectionWeight); ++k) {
            const int handle = ConnectFrom(from, port);
            uint8_t bye[kNetRefusalSize];
            ReadExactly(handle, bye, kNetRefusalSize, std::chrono::seconds(3));
            Sock_Close(handle);
        }
    }
    Network_Register();
    const bool nonBlockingWas = g_NetNonBlockingConnect;
    g_NetworkServices.deliver = &NoteConnectResult;
    for (auto _ : state) {
        int failed = 0, succeeded = 0, unanswered = 0;
        double total = 0, longest = 0;
        for (int i = 0; i < tries; ++i) {
            if (turning) {
                Sock_Close(seated[0]);
                // The server sees it go.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                seated[0] = Seat(port, 0);
            }
            g_NetNonBlockingConnect = !blocking;
            s_connectResult = ConnectResult();
            const int32_t id = Network_CreateSocket(kSocketTCP);
            const Clock::time_point start = Clock::now();
            int r = Network_SocketOf(id)->ConnectAndLogin("127.0.0.1", port);
            Clock::time_point end = Clock::now();
            if (!blocking && r == 0) {
                while (!s_connectResult.came && Clock::now() - start < std::chrono::seconds(10)) {
                    const Clock::time_point look = Clock::now();
                    Network_PollAll();
                    std::this_thread::sleep_until(look + kFrame);
                }
                end = s_connectResult.when;
                r = !s_connectResult.came ? 1 : s_connectResult.succeeded ? 0 : -1;
            }
            if (r < 0) ++failed;
            else if (r == 0) ++succeeded;
            else ++unanswered;
            const double seconds = std::chrono::duration<double>(end - start).count();
            total += seconds;
            longest = std::max(longest, seconds);
            Network_DestroySocket(id);
            // The server sees it go before the next.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        int ended = 0;
        for (int handle : seated) {
            uint8_t byte = 0;
            if (!(Sock_Receive(handle, &byte, 1) < 0 && Sock_LastError() == kSockErrWouldBlock)) ++ended;
        }
        state.counters["tries"] = tries;
        state.counters["failed"] = failed;
        state.counters["logged_in"] = succeeded;
        state.counters["no_answer"] = unanswered;
        state.counters["mean_s"] = total / tries;
        state.counters["longest_s"] = longest;
        state.counters["ended_after_login"] = ended;
        state.counters["load1"] = LoadAverage();
    }
    g_NetworkServices.deliver = nullptr;
    g_NetNonBlockingConnect = nonBlockingWas;
    Network_DestroyAll();
    for (int handle : seated) Sock_Close(handle);
}
BENCHMARK(BM_ConnectsToAFullServer)
    ->ArgNames({"places", "blocking", "tries", "seats"})
    ->Args({4, 1, 5, kSteady})
    ->Args({4, 0, 5, kSteady})
    ->Args({1, 1, 5, kSteady})
    ->Args({1, 0, 5, kSteady})
    ->Args({4, 1, 5, kTurning})
    ->Args({1, 1, 5, kTurning})
    ->Args({4, 1, 5, kHeavy})
    ->Args({1, 1, 5, kHeavy})
    ->Args({1, 0, 5, kHeavy})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Counts what a console is given, in place of it for its lifetime.
class CountingConsole : public tagIConsole {
public:
    explicit CountingConsole(tagIConsole*& global) : m_global(global), m_was(global) { global = this; }
    ~CountingConsole() override { m_global = m_was; }
    void Output(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (n > 0) bytes += n;
    }
    std::atomic<int64_t> bytes{0};

private:
    tagIConsole*& m_global;
    tagIConsole* m_was;
};

// What a connection of LogInAndLeave does once logged in: leaves at once,
// announces a packet over the limit, or sends sixteen bytes that are no
// debugger request; after either of the last two it waits for the server to
// end it.
enum Then : int { kLeave = 0, kOverTheLimit = 1, kNoRequest = 2 };

// Connections from `addresses` addresses (127.0.0.2, or StormAddress in turn),
// `connections` of them at a time: each answers its greeting `answer` after
// it came (never, when negative), does `then` `stay` after the server's reply
// came and connects again once it has left. A refusal ends a connection like
// a reply. Given a gap, one comes every gap instead (at most `connections`
// open), and one that has left is not replaced. `opened` counts them all.
void LogInAndLeave(int32_t port, int connections, std::chrono::milliseconds answer, int addresses, Then then,
                   const std::atomic<bool>& stop, std::atomic<int>& logins, std::chrono::milliseconds stay,
                   std::chrono::microseconds gap, std::atomic<int>& opened)
{
    const bool atARate = gap.count() > 0;
    struct Connection {
        int handle = -1;
        int32_t got = 0;
        uint8_t bytes[kNetGreetingSize + kServerReplySize];
        Clock::time_point greeted;
        Clock::time_point replied;
        bool answered = false;
        bool sent = false;  // what it does once logged in
    };
    std::vector<Connection> open(atARate ? 0 : static_cast<size_t>(connections));
    int made = 0;
    auto connect = [&](Connection& c) {
        char from[32] = "127.0.0.2";
        if (addresses > 1) StormAddress(made % addresses, from, sizeof(from));
        ++made;
        ++opened;
        Sock_Close(c.handle);
        c = Connection();
        c.handle = ConnectFrom(from, port);
    };
    // One that has left comes again at once, or at a rate is gone.
    auto leave = [&](Connection& c) {
        if (!atARate) return connect(c);
        Sock_Close(c.handle);
        c.handle = -1;
    };
    for (Connection& c : open) connect(c);
    Clock::time_point next = Clock::now();
    while (!stop) {
        const Clock::time_point now = Clock::now();
        while (atARate && now >= next && open.size() < size_t(connections)) {
            open.emplace_back();
            connect(open.back());
            // One that falls behind does not make up for it in a burst.
            next = std::max(next + gap, now - std::chrono::milliseconds(5));
        }
        for (Connection& c : open) {
            if (c.handle < 0) {
                if (!atARate) connect(c);
                continue;
            }
            const int32_t room = int32_t(sizeof(c.bytes)) - c.got;
            const int32_t r = room > 0 ? Sock_Receive(c.handle, c.bytes + c.got, room) : -1;
            if (r == 0 || (r < 0 && Sock_LastError() != kSockErrWouldBlock && room > 0)) {
                leave(c);
                continue;
            }
            if (r > 0) {
                if (c.got < kNetGreetingSize && c.got + r >= kNetGreetingSize) c.greeted = now;
                if (c.got + r == int32_t(sizeof(c.bytes))) c.replied = now;
                c.got += r;
                if (std::memcmp(c.bytes, kNetGreeting, size_t(std::min(c.got, kNetGreetingSize))) != 0) {
                    leave(c);
                    continue;
                }
            }
            if (c.got >= kNetGreetingSize && !c.answered && answer.count() >= 0 && now - c.greeted >= answer) {
                uint8_t bytes[kClientAnswerSize];
                Net_WriteClientAnswer(bytes);
                c.answered = true;
                if (Sock_Send(c.handle, bytes, kClientAnswerSize) != kClientAnswerSize) leave(c);
                continue;
            }
            if (c.got < int32_t(sizeof(c.bytes)) || now - c.replied < stay) continue;
            if (then == kLeave) {
                ++logins;
                leave(c);
            } else if (!c.sent) {
                ++logins;
                c.sent = true;
                uint8_t bytes[16] = {};
                if (then == kOverTheLimit) Net_WriteFrameHeader(bytes, uint32_t(kDefaultPacketLimit));
                const int32_t size = then == kOverTheLimit ? int32_t(kFrameHeaderSize) : 16;
                if (Sock_Send(c.handle, bytes, size) != size) leave(c);
            } else {
                uint8_t byte = 0;
                const int32_t gone = Sock_Receive(c.handle, &byte, 1);
                if (gone == 0 || (gone < 0 && Sock_LastError() != kSockErrWouldBlock)) leave(c);
            }
        }
        if (atARate)
            open.erase(std::remove_if(open.begin(), open.end(), [](const Connection& c) { return c.handle < 0; }),
                       open.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (Connection& c : open) Sock_Close(c.handle);
}

// Arguments: the places (0: the remote debugger's server) and the storm's
// addresses, each of which connects once, as fast as they go, and never
// answers. The player tries every half second meanwhile. What the server
// remembers of the addresses stays bounded: the figures are the process's
// memory as it grew and at its peak (run alone), and the looks' times.
void BM_AStormOfFreshAddresses(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const int addresses = int(state.range(1));
    const int32_t port = StartServer(places);
    if (port < 0) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        const int64_t before = StatusKiB("VmRSS:");
        std::atomic<bool> done{false};
        std::atomic<int> opened{0};
        Tally tally;
        std::thread stormer([&] { Storm(port, std::chrono::microseconds(0), addresses, done, opened); });
        std::thread real([&] {
            while (opened < addresses) {
                const Clock::time_point start = Clock::now();
                ++tally.tries;
                if (RealClientLogsIn(port, tally.tries, kPlayer, &tally)) ++tally.logins;
                std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
            }
            done = true;
        });
        LookTimes looks;
        const double seconds = ServeUntil(places, done, &looks);
        real.join();
        stormer.join();
        tally.Report(state);
        state.counters["storm_per_s"] = double(opened) / seconds;
        state.counters["look_us"] = looks.Mean();
        state.counters["longest_look_us"] = looks.longest;
        state.counters["rss_grew_MiB"] = double(StatusKiB("VmRSS:") - before) / 1024;
        state.counters["peak_MiB"] = double(StatusKiB("VmHWM:")) / 1024;
        state.counters["load1"] = LoadAverage();
    }
    StopServer(places);
}
BENCHMARK(BM_AStormOfFreshAddresses)
    ->ArgNames({"places", "addresses"})
    ->Args({4, 1000000})
    ->Args({0, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The player's tries (0: none, the attack alone for ten seconds) beside
// `connections` of LogInAndLeave at a time, or one every gap when given; the
// consoles' bytes are per minute. The player begins 0.3 s after the attack,
// or once that many of the attack's logins have left, when more; it waits
// `replyWait` after its answer for the server's reply.
void PlayerBesideLogins(benchmark::State& state, int32_t places, int connections, std::chrono::milliseconds answer,
                        int addresses, Then then, std::chrono::milliseconds stay, int tries, int playerAnswerMs,
                        std::chrono::microseconds gap = std::chrono::microseconds(0), int loginsBefore = 0,
                        Clock::duration replyWait = std::chrono::seconds(3))
{
    CountingConsole debug(g_pDebugConsole), output(g_pOutputConsole);
    const int32_t port = StartServer(places);
    if (port < 0) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> stop{false}, done{false};
        std::atomic<int> churn{0}, opened{0};
        Tally tally;
        const Clock::time_point began = Clock::now();
        std::thread attacker(LogInAndLeave, port, connections, answer, addresses, then, std::cref(stop),
                             std::ref(churn), stay, gap, std::ref(opened));
        std::thread real([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            while (churn < loginsBefore && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.counters["began_s"] = std::chrono::duration<double>(Clock::now() - began).count();
            tally.start = Clock::now();
            PlayerTries(port, tries, kPlayer, tally, playerAnswerMs, 0, replyWait);
            if (tries == 0) std::this_thread::sleep_for(std::chrono::seconds(10));
            done = true;
        });
        const int64_t debugBefore = debug.bytes, outputBefore = output.bytes;
        LookTimes looks;
        const double seconds = ServeUntil(places, done, &looks);
        stop = true;
        real.join();
        attacker.join();
        tally.Report(state);
        state.counters["churn_per_s"] = double(churn) / seconds;
        state.counters["connections_per_s"] = double(opened) / seconds;
        state.counters["longest_look_us"] = looks.longest;
        state.counters["player_weight"] = Admission_Weight(Address(kPlayer), Timing_Time());
        state.counters["player_connections_weight"] = double(tally.tries) * kConnectionWeight;
        state.counters["debug_KB_per_min"] = double(debug.bytes - debugBefore) / seconds * 60 / 1000;
        state.counters["output_KB_per_min"] = double(output.bytes - outputBefore) / seconds * 60 / 1000;
        state.counters["load1"] = LoadAverage();
    }
    StopServer(places);
}

// Arguments: the places (0: the remote debugger's server), how long after
// its greeting each connection of the one address answers in ms, the
// addresses it comes from, the player's tries (0: none, the churn alone for
// ten seconds), and what each connection does once logged in (Then). One
// connection a place (4 on the debugger's).
void BM_LoginsBesideConnectionsThatLogInAndLeave(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    PlayerBesideLogins(state, places, places == 0 ? 4 : places, std::chrono::milliseconds(state.range(1)),
                       int(state.range(2)), Then(state.range(4)), std::chrono::milliseconds(0), int(state.range(3)),
                       -1);
}
BENCHMARK(BM_LoginsBesideConnectionsThatLogInAndLeave)
    ->ArgNames({"places", "answer_ms", "addresses", "tries", "then"})
    ->Args({1, 90, 1, 100, kLeave})
    ->Args({2, 90, 1, 100, kLeave})
    ->Args({4, 90, 1, 100, kLeave})
    ->Args({0, 90, 1, 100, kLeave})
    ->Args({1, 90, 100, 100, kLeave})
    ->Args({2, 90, 100, 100, kLeave})
    ->Args({4, 90, 100, 100, kLeave})
    ->Args({0, 90, 100, 100, kLeave})
    ->Args({1, 90, 1000, 100, kLeave})
    ->Args({4, 90, 1000, 100, kLeave})
    ->Args({0, 90, 1000, 100, kLeave})
    ->Args({1, 50, 1, 40, kLeave})
    ->Args({0, 50, 1, 40, kLeave})
    ->Args({4, 90, 16, 40, kLeave})
    // The churn alone, for the consoles' bytes.
    ->Args({4, 0, 1, 0, kLeave})
    ->Args({32, 0, 1, 0, kLeave})
    ->Args({0, 0, 1, 0, kLeave})
    ->Args({4, 0, 1, 0, kOverTheLimit})
    ->Args({32, 0, 1, 0, kOverTheLimit})
    ->Args({0, 0, 1, 0, kNoRequest})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: the places (0: the remote debugger's server), the attack's
// connections at a time, its addresses, how long after its greeting each
// answers in ms (-1: never), how long each stays once logged in in ms, the
// player's tries, and how long after its greeting the player answers in ms
// (-1: 5 to 50). Whenever one of them is refused or ended, or has stayed its
// time, it connects again at once: they keep the door full. A few of them
// that answer after 20 ms and stay two seconds are no attack but the
// ordinary players of a busy server.
void BM_LoginsBesideConnectionsThatFillTheDoor(benchmark::State& state)
{
    PlayerBesideLogins(state, int32_t(state.range(0)), int(state.range(1)), std::chrono::milliseconds(state.range(3)),
                       int(state.range(2)), kLeave, std::chrono::milliseconds(state.range(4)), int(state.range(5)),
                       int(state.range(6)));
}
BENCHMARK(BM_LoginsBesideConnectionsThatFillTheDoor)
    ->ArgNames({"places", "connections", "addresses", "answer_ms", "stay_ms", "tries", "player_answer_ms"})
    ->Args({4, 200, 1, 0, 150, 20, -1})
    ->Args({1, 200, 1, 0, 150, 20, -1})
    ->Args({0, 200, 1, 0, 150, 20, -1})
    ->Args({4, 200, 1, -1, 0, 20, -1})
    ->Args({4, 200, 100, 0, 150, 20, -1})
    ->Args({4, 500, 1, -1, 0, 20, -1})
    ->Args({4, 500, 1000, -1, 0, 20, -1})
    ->Args({0, 500, 1000, -1, 0, 20, -1})
    ->Args({4, 500, 1, 0, 1000000, 20, -1})
    ->Args({0, 500, 1, 0, 1000000, 20, -1})
    ->Args({4, 500, 1000, 0, 1000000, 20, -1})
    // 70 at a time from one address, each answering at once and staying
    // 0.15 s, beside players 5 to 50 ms, 0.12, 0.15 and 0.3 s away.
    ->Args({4, 70, 1, 0, 150, 40, -1})
    ->Args({4, 70, 1, 0, 150, 40, 120})
    ->Args({4, 70, 1, 0, 150, 40, 150})
    ->Args({1, 70, 1, 0, 150, 40, 150})
    ->Args({1, 70, 1, 0, 150, 40, 300})
    ->Args({0, 70, 1, 0, 150, 40, 300})
    // The same from 1,000 addresses, 200 at a time.
    ->Args({4, 200, 1000, 0, 150, 40, -1})
    ->Args({2, 200, 1000, 0, 150, 40, -1})
    ->Args({1, 200, 1000, 0, 150, 40, -1})
    ->Args({0, 200, 1000, 0, 150, 40, -1})
    // One address answering at once, about 1,000, 100 and 5 a second, beside
    // a player 0.55 s or 1 s away.
    ->Args({4, 500, 1, 0, 150, 20, 550})
    ->Args({4, 500, 1, 0, 150, 20, 1000})
    ->Args({1, 500, 1, 0, 150, 20, 550})
    ->Args({1, 500, 1, 0, 150, 20, 1000})
    ->Args({0, 500, 1, 0, 150, 20, 550})
    ->Args({0, 500, 1, 0, 150, 20, 1000})
    ->Args({4, 16, 1, 0, 150, 20, 550})
    ->Args({4, 16, 1, 0, 150, 20, 1000})
    ->Args({1, 16, 1, 0, 150, 20, 550})
    ->Args({1, 16, 1, 0, 150, 20, 1000})
    ->Args({0, 16, 1, 0, 150, 20, 550})
    ->Args({0, 16, 1, 0, 150, 20, 1000})
    ->Args({4, 5, 1, 0, 1000, 20, 550})
    ->Args({4, 5, 1, 0, 1000, 20, 1000})
    ->Args({1, 5, 1, 0, 1000, 20, 550})
    ->Args({1, 5, 1, 0, 1000, 20, 1000})
    ->Args({0, 5, 1, 0, 1000, 20, 550})
    ->Args({0, 5, 1, 0, 1000, 20, 1000})
    // A busy server: six players 20 ms away, each staying two seconds; on
    // the debugger's, two debuggers.
    ->Args({4, 6, 6, 20, 2000, 40, -1})
    ->Args({4, 6, 6, 20, 2000, 40, 120})
    ->Args({4, 6, 6, 20, 2000, 40, 150})
    ->Args({4, 6, 6, 20, 2000, 40, 300})
    ->Args({4, 6, 6, 20, 2000, 40, 500})
    ->Args({4, 6, 6, 20, 2000, 40, 550})
    ->Args({4, 6, 6, 20, 2000, 40, 1000})
    ->Args({0, 2, 2, 20, 2000, 40, -1})
    ->Args({0, 2, 2, 20, 2000, 40, 550})
    ->Args({0, 2, 2, 20, 2000, 40, 1000})
    // Logins at once that leave at once: 16 at a time from 16 addresses on
    // 1 place and the debugger, and 70 at a time from fresh addresses beside
    // a player 0.3 s away.
    ->Args({1, 16, 16, 0, 0, 20, -1})
    ->Args({0, 16, 16, 0, 0, 20, -1})
    ->Args({1, 70, 1000000, 0, 0, 30, 300})
    ->Args({4, 70, 1000000, 0, 0, 30, 300})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: the places (0: the remote debugger's server), connections a
// second from 127.0.0.2, how long each stays once logged in in ms, the
// player's tries, and how long after its greeting the player answers in ms.
// Each connection answers its greeting at once and leaves once it has stayed
// its time; one that is refused or let go is not replaced. The player begins
// once the connections' logins have turned over once, as many of them left
// as there are places (the debugger's one seat): before that every place is
// held and none has come free, and a full server refuses at once. `began_s`
// is when that was.
void BM_LoginsBesideOneAddressAtARate(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    PlayerBesideLogins(state, places, 4000, std::chrono::milliseconds(0), 1, kLeave,
                       std::chrono::milliseconds(state.range(2)), int(state.range(3)), int(state.range(4)),
                       std::chrono::microseconds(1000000 / state.range(1)), std::max(places, 1));
}
BENCHMARK(BM_LoginsBesideOneAddressAtARate)
    ->ArgNames({"places", "per_s", "stay_ms", "tries", "player_answer_ms"})
    ->ArgsProduct({{4, 1, 0}, {1000, 100}, {150}, {20}, {550, 1000}})
    ->ArgsProduct({{4, 1, 0}, {5}, {1000}, {20}, {550, 1000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: the places, connections a second from fresh addresses (0:
// none), regular players (each of an address of its own, 20 ms away, coming
// again as soon as each login or refusal is over), how long each login stays
// in ms, the player's tries, and how long after its greeting the player
// answers in ms (-1: 5 to 50). The connections of fresh addresses answer at
// once. Where they come faster than the places serve, the line grows longer
// than the login bound: every candidate stands in it as the player does, one
// of its address, so arrival decides. Where the regulars keep their logins a
// little longer than the login bound, the places stand still before they
// turn. The player begins once twice as many logins have left as there are
// places (before the first have left, a full server refuses every newcomer,
// and the first place to come free then goes to whoever comes next), and
// waits for the server's reply as long as the game's own client would: the
// login bound.
void BM_APlayerWhereLoginsTurnOver(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const int64_t perSecond = state.range(1);
    const int regulars = int(state.range(2));
    const std::chrono::milliseconds stay(state.range(3));
    const int tries = int(state.range(4));
    const int playerAnswerMs = int(state.range(5));
    const auto replyWait = std::chrono::microseconds(kLoginBoundMicros) + std::chrono::milliseconds(500);
    if (perSecond > 0)
        PlayerBesideLogins(state, places, 4000, std::chrono::milliseconds(0), 1000000, kLeave, stay, tries,
                           playerAnswerMs, std::chrono::microseconds(1000000 / perSecond), 2 * places, replyWait);
    else
        PlayerBesideLogins(state, places, regulars, std::chrono::milliseconds(20), regulars, kLeave, stay, tries,
                           playerAnswerMs, std::chrono::microseconds(0), 2 * places, replyWait);
}
BENCHMARK(BM_APlayerWhereLoginsTurnOver)
    ->ArgNames({"places", "per_s", "regulars", "stay_ms", "tries", "player_answer_ms"})
    // A line of fresh addresses, 10 a second, each keeping its login 4 s.
    ->Args({1, 10, 0, 4000, 26, -1})
    // Four regular players taking turns on one place, keeping 2 s or 4 s.
    ->Args({1, 0, 4, 2000, 13, -1})
    ->Args({1, 0, 4, 4000, 13, -1})
    // Six regular players keeping 5.5 s or 6 s on 4 places.
    ->Args({4, 0, 6, 5500, 24, -1})
    ->Args({4, 0, 6, 5500, 24, 550})
    ->Args({4, 0, 6, 5500, 24, 1000})
    ->Args({4, 0, 6, 6000, 24, -1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Arguments: the places, the storm's addresses, the gap between its
// connections in microseconds, and whether each player's address had a
// connection that hung up after its greeting just before the storm began.
// Eight players, each of an address of its own, try every 50 ms until they
// have logged in, for at most 30 s; the figures are how many got in, how
// long it took them and their tries.
void BM_PlayersUnderAStormFromManyAddresses(benchmark::State& state)
{
    constexpr int kPlayers = 8;
    const int32_t places = int32_t(state.range(0));
    const int addresses = int(state.range(1));
    const std::chrono::microseconds gap(state.range(2));
    const bool hungUp = state.range(3) != 0;
    CountingConsole debug(g_pDebugConsole), output(g_pOutputConsole);
    const int32_t port = StartServer(places);
    if (port < 0) {
        state.SkipWithError("no server");
        return;
    }
    char from[kPlayers][32];
    // Out of the storm's addresses.
    for (int i = 0; i < kPlayers; ++i) std::snprintf(from[i], sizeof(from[i]), "127.200.%d.%d", hungUp ? 4 : 3, 10 + i);
    for (auto _ : state) {
        for (int i = 0; hungUp && i < kPlayers; ++i) {
            const int handle = ConnectFrom(from[i], port);
            std::atomic<bool> over{false};
            std::thread hangUp([&] {
                uint8_t greeting[kNetGreetingSize];
                ReadExactly(handle, greeting, kNetGreetingSize, std::chrono::seconds(3));
                Sock_Close(handle);
                // The server sees it go.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                over = true;
            });
            ServeUntil(places, over);
            hangUp.join();
        }
        std::atomic<bool> stop{false};
        std::atomic<int> opened{0}, in{0}, tries{0}, playing{kPlayers};
        std::mutex took;
        double seconds = 0, longest = 0;
        Tally tally;
        std::thread storm(Storm, port, gap, addresses, std::cref(stop), std::ref(opened),
                          std::chrono::milliseconds(0));
        std::vector<std::thread> players;
        for (int i = 0; i < kPlayers; ++i) {
            players.emplace_back([&, i] {
                // The storm first fills the places.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const Clock::time_point start = Clock::now();
                for (int attempt = 0; Clock::now() - start < std::chrono::seconds(30); ++attempt) {
                    ++tries;
                    if (RealClientLogsIn(port, attempt, from[i], &tally)) {
                        const double these = std::chrono::duration<double>(Clock::now() - start).count();
                        const std::lock_guard<std::mutex> lock(took);
                        ++in;
                        seconds += these;
                        longest = std::max(longest, these);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                --playing;
            });
        }
        std::atomic<bool> done{false};
        std::thread watch([&] {
            while (playing > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            done = true;
        });
        const double served = ServeUntil(places, done);
        stop = true;
        for (std::thread& player : players) player.join();
        watch.join();
        storm.join();
        state.counters["players_in"] = in.load();
        state.counters["mean_s_to_get_in"] = in > 0 ? seconds / in : 0;
        state.counters["longest_s"] = longest;
        state.counters["tries"] = tries.load();
        state.counters["storm_per_s"] = double(opened) / served;
        state.counters["refused"] = tally.refused.load();
        state.counters["let_go"] = tally.letGo.load();
        state.counters["ended_after_login"] = tally.endedAfterLogin.load();
        state.counters["load1"] = LoadAverage();
    }
    StopServer(places);
}
BENCHMARK(BM_PlayersUnderAStormFromManyAddresses)
    ->ArgNames({"places", "addresses", "gap_us", "hung_up_once"})
    ->Args({1, 20000, 1000, 0})
    ->Args({1, 20000, 1000, 1})
    ->Args({4, 20000, 1000, 0})
    ->Args({4, 20000, 1000, 1})
    ->Args({4, 20000, 0, 0})
    ->Args({4, 20000, 0, 1})
    ->Args({4, 200, 10000, 0})
    ->Args({4, 200, 10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What the player's address did just before a storm: nothing, two tries
// that hung up a quarter of a second after their greeting, three logins
// left at once (three one-command debugger calls), one try whose answer came
// 0.6 s after its greeting (kept half a second when it logged in), one login
// left at once, or 256 connections (players behind one router, a script of
// one-shot debugger commands), so that it weighs a unit.
enum History : int {
    kClean = 0,
    kHungUpTwice = 1,
    kLeftAtOnceThrice = 2,
    kStalledOnce = 3,
    kLeftAtOnceOnce = 4,
    kWeighsAUnit = 5
};

void PlayHistory(int32_t port, History history)
{
    for (int i = 0; history == kHungUpTwice && i < 2; ++i) {
        const int handle = ConnectFrom(kPlayer, port);
        uint8_t greeting[kNetGreetingSize];
        ReadExactly(handle, greeting, kNetGreetingSize, std::chrono::seconds(3));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        Sock_Close(handle);
    }
    if (history == kStalledOnce) RealClientLogsIn(port, 0, kPlayer, nullptr, 600);
    // What so many connections weigh, noted as the server notes each.
    for (int i = 0; history == kWeighsAUnit && i < int(1 / kConnectionWeight); ++i)
        Admission_NoteConnection(Address(kPlayer), Timing_Time());
    const int leftAtOnce = history == kLeftAtOnceThrice ? 3 : history == kLeftAtOnceOnce ? 1 : 0;
    for (int i = 0; i < leftAtOnce; ++i) {
        const int handle = ConnectFrom(kPlayer, port);
        uint8_t greeting[kNetGreetingSize];
        uint8_t answer[kClientAnswerSize];
        uint8_t reply[kServerReplySize];
        Net_WriteClientAnswer(answer);
        if (ReadExactly(handle, greeting, kNetGreetingSize, std::chrono::seconds(3)) &&
            Sock_Send(handle, answer, kClientAnswerSize) == kClientAnswerSize)
            ReadExactly(handle, reply, kServerReplySize, std::chrono::seconds(3));
        Sock_Close(handle);
    }
    // The server sees the last go.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Arguments: the places (0: the remote debugger's server), what the player's
// address did just before (History), the player's tries, the gap between
// the storm's connections in microseconds, and how long after it opened
// each hangs up in ms (0: held until the server ends it). The storm comes
// from 20,000 addresses in turn; the figures say how soon the player first
// got in, and how often.
void BM_LoginsAfterTheAddressFailed(benchmark::State& state)
{
    const int32_t places = int32_t(state.range(0));
    const History history = History(state.range(1));
    const int tries = int(state.range(2));
    const std::chrono::microseconds gap(state.range(3));
    const std::chrono::milliseconds hangUp(state.range(4));
    const int32_t port = StartServer(places);
    if (port < 0) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> over{false};
        std::thread before([&] {
            PlayHistory(port, history);
            over = true;
        });
        ServeUntil(places, over);
        before.join();
        // What the history came to: its connections alone.
        state.counters["weight_at_start"] = Admission_Weight(Address(kPlayer), Timing_Time());
        std::atomic<bool> stop{false}, done{false};
        std::atomic<int> opened{0};
        Tally tally;
        std::thread stormer([&] { Storm(port, gap, 20000, stop, opened, hangUp); });
        std::thread real([&] {
            tally.start = Clock::now();
            PlayerTries(port, tries, kPlayer, tally);
            done = true;
        });
        const double seconds = ServeUntil(places, done);
        stop = true;
        real.join();
        stormer.join();
        tally.Report(state);
        state.counters["storm_per_s"] = double(opened) / seconds;
        state.counters["load1"] = LoadAverage();
    }
    StopServer(places);
}
BENCHMARK(BM_LoginsAfterTheAddressFailed)
    ->ArgNames({"places", "history", "tries", "gap_us", "hang_up_ms"})
    ->Args({4, kClean, 60, 10000, 0})
    ->Args({4, kHungUpTwice, 60, 10000, 0})
    ->Args({4, kLeftAtOnceThrice, 60, 10000, 0})
    ->Args({2, kHungUpTwice, 60, 10000, 0})
    ->Args({2, kLeftAtOnceThrice, 60, 10000, 0})
    ->Args({1, kHungUpTwice, 60, 10000, 0})
    ->Args({1, kLeftAtOnceThrice, 60, 10000, 0})
    ->Args({0, kHungUpTwice, 60, 10000, 0})
    ->Args({0, kLeftAtOnceThrice, 60, 10000, 0})
    // A try whose answer came late, or a login left at once, just before.
    ->Args({4, kStalledOnce, 60, 10000, 0})
    ->Args({4, kLeftAtOnceOnce, 60, 10000, 0})
    ->Args({0, kStalledOnce, 60, 10000, 0})
    ->Args({0, kLeftAtOnceOnce, 60, 10000, 0})
    // 150 a second, each hanging up 0.49 s after it came, after a login
    // left at once.
    ->Args({4, kLeftAtOnceOnce, 60, 6667, 490})
    ->Args({1, kLeftAtOnceOnce, 60, 6667, 490})
    ->Args({0, kLeftAtOnceOnce, 60, 6667, 490})
    // ... and after its address came to weigh a unit.
    ->Args({4, kWeighsAUnit, 120, 6667, 490})
    ->Args({1, kWeighsAUnit, 120, 6667, 490})
    ->Args({0, kWeighsAUnit, 120, 6667, 490})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int s_disconnects = 0;

void CountDisconnects(int32_t, const NetEventField* fields, int32_t)
{
    if (fields[0].number == double(kNetEventDisconnect)) ++s_disconnects;
}

// bounded 0: the bound of all clients' packets is off.
void BM_ClientsHoldingBigPackets(benchmark::State& state)
{
    constexpr int kClients = 32;
    constexpr int64_t kAnnounced = kDefaultPacketLimit - kFrameHeaderSize;
    constexpr int64_t kSent = 15 << 20;
    const bool bounded = state.range(0) != 0;
    Network_Register();
    Network_SetServerAddress("127.0.0.1");
    g_NetworkServices.deliver = &CountDisconnects;
    g_NetPacketBound = bounded ? kNetPacketBoundBytes : std::numeric_limits<int64_t>::max();
    const int32_t server = Network_CreateServer(kSocketTCP, 0, kClients, false);
    const int32_t port = Network_Slot(server)->server->m_pListen->m_port;
    for (auto _ : state) {
        s_disconnects = 0;
        const int64_t before = StatusKiB("VmRSS:");
        std::vector<int> clients;
        std::vector<int64_t> left;
        for (int i = 0; i < kClients; ++i) {
            const int handle = ConnectFrom("127.0.0.1", port);
            uint8_t greeting[kNetGreetingSize];
            while (Sock_Pending(handle) < kNetGreetingSize) Network_PollAll();
            Sock_Receive(handle, greeting, kNetGreetingSize);
            uint8_t answer[kClientAnswerSize];
            Net_WriteClientAnswer(answer);
            Sock_Send(handle, answer, kClientAnswerSize);
            uint8_t reply[kServerReplySize];
            while (Sock_Pending(handle) < kServerReplySize) Network_PollAll();
            Sock_Receive(handle, reply, kServerReplySize);
            uint8_t header[kFrameHeaderSize];
            Net_WriteFrameHeader(header, uint32_t(kAnnounced));
            Sock_Send(handle, header, kFrameHeaderSize);
            clients.push_back(handle);
            left.push_back(kSent);
        }
        // Every client sends most of its packet, as fast as the server reads.
        const std::vector<uint8_t> chunk(256 * 1024, 'p');
        for (bool sending = true; sending;) {
            sending = false;
            for (int i = 0; i < kClients; ++i) {
                if (left[size_t(i)] == 0) continue;
                const int32_t r =
                    Sock_Send(clients[size_t(i)], chunk.data(), int32_t(std::min<int64_t>(left[size_t(i)], chunk.size())));
                if (r > 0) left[size_t(i)] -= r;
                else if (Sock_LastError() != kSockErrWouldBlock) left[size_t(i)] = 0;
                sending = sending || left[size_t(i)] > 0;
            }
            Network_PollAll();
        }
        for (int i = 0; i < 20; ++i) Network_PollAll();
        state.counters["rss_before_MiB"] = double(before) / 1024;
        state.counters["rss_holding_MiB"] = double(StatusKiB("VmRSS:")) / 1024;
        state.counters["peak_MiB"] = double(StatusKiB("VmHWM:")) / 1024;
        state.counters["held_MiB"] = double(Network_PacketBytesHeld()) / (1 << 20);
        state.counters["clients_ended"] = s_disconnects;
        for (int handle : clients) Sock_Close(handle);
    }
    Network_DestroyAll();
    g_NetworkServices.deliver = nullptr;
    g_NetPacketBound = kNetPacketBoundBytes;
}
BENCHMARK(BM_ClientsHoldingBigPackets)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
