// The wrapper through which the runtime starts its worker threads (audio
// output, streaming, loaders, the debugger's keep-alive). The owner keeps the
// Thread record, stops the body by setting the stop flag and joins it with
// Thread_Wait; a record destroyed while its thread was never waited for stops
// and joins it itself, so no native thread outlives its record.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/Mutex.h"
#include "platform/Platform_Thread.h"

struct Thread;

// The thread's work; its result becomes the thread's exit code.
using ThreadBody = uint32_t (*)(Thread* thread);

struct Thread {
    Thread(); // clears everything and makes the "TermMutex" lock
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    PlatformThread* m_hThread = nullptr;
    int m_lastError = 0;                // the system's code when the start failed
    std::atomic<bool> m_stop{false};    // set by the owner, polled by the body
    std::atomic<bool> m_running{false}; // set when started, cleared when the body returns
    uint8_t m_further = 0;
    void* m_pArgument = nullptr;
    ThreadBody m_body = nullptr;
    Mutex m_termMutex;
};

// Starts body(thread) on a new thread with the argument stored in the record.
// Priority: 0 below normal, 1 normal, 2 time critical, any other value keeps
// the default. A record whose earlier thread was never waited for joins it
// first. False, with the system's code in m_lastError, when the thread could
// not be made.
bool Thread_Start(Thread& thread, ThreadBody body, void* argument, int priority);

// The native entry of every Thread: marks the thread as not the main thread,
// runs the body, clears the running flag and answers the body's result.
uint32_t Thread_EntryPoint(void* thread);

// Waits without limit for the thread to end and releases its native handle.
// Does nothing for a record without a thread.
void Thread_Wait(Thread& thread);

// Stores a value in a thread-local slot of the calling thread.
bool Thread_SetTlsValue(PlatformTlsSlot slot, uintptr_t value);
