// The debugger's tests: a room with one ship (instance 100001) and a
// debugger server on 127.0.0.1, and a debugger client's part run on a thread
// of its own while the test's thread plays the game and polls the debugger.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "debugger/Debug_Main.h"
#include "foundation/Timing.h"
#include "platform/Platform_Clock.h"
#include "services/Network_Admission.h"
#include "support/WorldBuilder.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

// Game time that passes only as the game's side naps, a millisecond a nap
// (the nap itself a real one): every bound the server keeps (a login's answer,
// a stalled reader, a summary once a second) is counted in its polls, so a
// client thread that a loaded machine runs late is never late on it. Other
// threads read it without moving it, and their naps are real ones only.
class NapClock final : public IPlatformClock {
public:
    NapClock()
    {
        Platform_SetClock(this);
        Timing_Init();
    }
    ~NapClock() override
    {
        Platform_SetClock(nullptr);
        Timing_Init();
    }
    NapClock(const NapClock&) = delete;
    NapClock& operator=(const NapClock&) = delete;

    bool QueryCounter(int64_t& value) override
    {
        value = m_ahead.load() * kFrequency / 1000;
        return true;
    }
    int64_t CounterFrequency() override { return kFrequency; }
    uint32_t TickCount() override { return uint32_t(m_ahead.load()); }
    void TimerWait(int64_t ms) override
    {
        Platform_SystemClock().TimerWait(ms);
        if (Owned()) m_ahead += ms;
    }
    void Sleep(uint32_t ms) override
    {
        Platform_SystemClock().Sleep(ms);
        if (Owned()) m_ahead += ms;
    }

private:
    static constexpr int64_t kFrequency = 1000000;
    bool Owned() const { return std::this_thread::get_id() == m_owner; }
    const std::thread::id m_owner = std::this_thread::get_id();
    std::atomic<int64_t> m_ahead{0};  // milliseconds
};

class DebugClientThread {
public:
    // Polls of 1 ms: a stuck test fails instead of hanging.
    static constexpr int kServeLimit = 20000;

    ~DebugClientThread() { Join(); }

    void Start(std::function<void()> part)
    {
        done = false;
        m_thread = std::thread([this, part] {
            part();
            done = true;
        });
    }
    // The game's side: polls the debugger once a frame until the condition
    // holds.
    static void ServeUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < kServeLimit && !condition(); ++i) {
            Debug_Update();
            Platform_Sleep(1);
        }
    }
    // ... until the client has finished.
    void ServeToEnd()
    {
        ServeUntil([this] { return done.load(); });
        Join();
    }
    void Join()
    {
        if (m_thread.joinable()) m_thread.join();
    }

    std::atomic<bool> done{false};

private:
    std::thread m_thread;
};

class DebugServerFixture : public testing::Test {
protected:
    static constexpr int kServeLimit = DebugClientThread::kServeLimit;

    void SetUp() override
    {
        m_clock.emplace();
        // What an address weighs is kept for the whole run, on the clock of
        // the test that weighed it: every test starts with no address known
        // and leaves none behind.
        Admission_Forget();
        // The clients that give way among equals are picked by chance: the
        // same ones on every run.
        Admission_Seed(1);
        World_Build({{"obj_ship", -100}});
        ship = World_AddToRoom(100001, 0);
        ASSERT_TRUE(Debug_StartServer("127.0.0.1", 0));
        port = Debug_ServerPort();
    }
    void TearDown() override
    {
        m_client.Join();
        Debug_StopServer();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Admission_Forget();
        m_clock.reset();
    }
    void StartClient(std::function<void()> part) { m_client.Start(std::move(part)); }
    static void ServeUntil(const std::function<bool()>& condition) { DebugClientThread::ServeUntil(condition); }
    void ServeToEnd() { m_client.ServeToEnd(); }

    CInstance* ship = nullptr;
    int port = -1;
    DebugClientThread m_client;
    std::atomic<bool>& m_done = m_client.done;
    std::optional<NapClock> m_clock;
};
