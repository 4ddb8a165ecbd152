/*
 * Runs small bodies on real threads to check the Thread record's start, wait, stop and restart,
 * and the Mutex's locking. Each body finds its data through the record's m_pArgument and leaves
 * its results in a struct or counter that the test owns. The test reads plain fields only after
 * Thread_Wait, when the body has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Mutex.h"
#include "foundation/Shell_Services.h"
#include "foundation/Thread.h"

namespace {

// The argument and the main-thread flag start with values the test rejects, so a body that never
// ran cannot pass.
struct Observed {
    void* argument = nullptr;
    PlatformThreadPriority priority = PlatformThreadPriority::Normal;
    bool onMainThread = true;
};

uint32_t ObserveBody(Thread* thread)
{
    auto* seen = static_cast<Observed*>(thread->m_pArgument);
    seen->argument = thread->m_pArgument;
    seen->priority = Platform_CurrentThreadPriority();
    seen->onMainThread = Shell_IsMainThread();
    return 7;
}

// Atomic because the test and the body use the same Hold while both are running.
struct Hold {
    std::atomic<bool> release{false};
    std::atomic<bool> stopped{false};
};

// Runs until the owner lets it go or asks it to stop.
uint32_t HeldBody(Thread* thread)
{
    auto* hold = static_cast<Hold*>(thread->m_pArgument);
    while (!hold->release && !thread->m_stop)
        std::this_thread::yield();
    // Tells the two ways out of the loop apart: it stays false when release alone ended the wait.
    hold->stopped = bool(thread->m_stop);
    return 0;
}

TEST(Thread, BodyRunsWithItsArgumentPriorityAndNoMainThreadMark)
{
    // Marked here so that the false seen in the body comes from being on another thread, not from
    // a missing mark.
    Shell_MarkMainThread();
    struct Case {
        int priority;
        PlatformThreadPriority expected;
    } cases[] = {
        {0, PlatformThreadPriority::BelowNormal},
        {1, PlatformThreadPriority::Normal},
        {2, PlatformThreadPriority::TimeCritical},
        {7, PlatformThreadPriority::Normal}, // any other value keeps the default
    };
    for (const Case& c : cases) {
        Observed seen;
        Thread thread;
        ASSERT_TRUE(Thread_Start(thread, ObserveBody, &seen, c.priority));
        Thread_Wait(thread);
        EXPECT_EQ(seen.argument, &seen) << "priority " << c.priority;
        EXPECT_EQ(seen.priority, c.expected) << "priority " << c.priority;
        EXPECT_FALSE(seen.onMainThread) << "priority " << c.priority;
        EXPECT_FALSE(thread.m_running) << "priority " << c.priority;
        EXPECT_EQ(thread.m_hThread, nullptr);
    }
    EXPECT_TRUE(Shell_IsMainThread());
}

TEST(Thread, RunningFlagFollowsTheBody)
{
    Hold hold;
    Thread thread;
    EXPECT_FALSE(thread.m_running);
    ASSERT_TRUE(Thread_Start(thread, HeldBody, &hold, 1));
    // No race here: the body cannot finish until release is set below, so the flag must already be
    // true when Thread_Start returns.
    EXPECT_TRUE(thread.m_running);
    hold.release = true;
    Thread_Wait(thread);
    EXPECT_FALSE(thread.m_running);
}

TEST(Thread, RecordNeverLeavesItsThreadBehind)
{
    // Destroyed while its body still runs: the record stops and joins it.
    Hold hold;
    {
        // The inner scope destroys the record while hold is still alive. Release is never set, so
        // only the record's own stop request can end the body.
        Thread thread;
        ASSERT_TRUE(Thread_Start(thread, HeldBody, &hold, 1));
    }
    EXPECT_TRUE(hold.stopped);

    // Started again without a wait in between: the first run is joined.
    static std::atomic<int> runs;
    runs = 0;
    Thread thread;
    // The plus turns the captureless lambda into a plain function pointer, which is why runs has
    // to be static.
    auto countRun = +[](Thread*) -> uint32_t { return uint32_t(++runs); };
    ASSERT_TRUE(Thread_Start(thread, countRun, nullptr, 1));
    ASSERT_TRUE(Thread_Start(thread, countRun, nullptr, 1));
    Thread_Wait(thread);
    EXPECT_EQ(runs, 2);
}

TEST(Mutex, ReentrantOnOneThreadAndFreedByMatchingUnlocks)
{
    Mutex mutex("DsMutex");
    EXPECT_TRUE(mutex.Lock());
    // A mutex that was not reentrant would block here for good, as this thread already holds it.
    EXPECT_TRUE(mutex.Lock());
    mutex.Unlock();
    mutex.Unlock();

    // Another thread can now take it; a lock left held would hang here.
    Thread other;
    auto lockOnce = +[](Thread* t) -> uint32_t {
        auto* m = static_cast<Mutex*>(t->m_pArgument);
        m->Lock();
        m->Unlock();
        return 0;
    };
    ASSERT_TRUE(Thread_Start(other, lockOnce, &mutex, 1));
    Thread_Wait(other);
}

TEST(Mutex, ExcludesOtherThreads)
{
    struct Shared {
        Mutex mutex{"DsMutex"};
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        // Deliberately not atomic: only the mutex protects it, so lost updates would leave the
        // total below 80000. The atomic inside count catches an overlap directly, since a second
        // thread entering would raise it to 2.
        int counter = 0;
    } shared;
    auto work = +[](Thread* t) -> uint32_t {
        auto* s = static_cast<Shared*>(t->m_pArgument);
        for (int i = 0; i < 20000; ++i) {
            MutexGuard guard(s->mutex);
            if (++s->inside != 1) s->overlapped = true;
            ++s->counter;
            --s->inside;
        }
        return 0;
    };
    // Declared after shared and so destroyed before it: if a start fails and the test returns
    // early, the workers already running are joined while their data still exists.
    Thread workers[4];
    for (Thread& worker : workers)
        ASSERT_TRUE(Thread_Start(worker, work, &shared, 1));
    for (Thread& worker : workers)
        Thread_Wait(worker);
    EXPECT_FALSE(shared.overlapped);
    EXPECT_EQ(shared.counter, 4 * 20000);
}

} // namespace
