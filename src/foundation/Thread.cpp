/*
 * Starts, runs and joins native threads on behalf of a Thread record. Thread_Start fills the
 * record and creates the thread, Thread_EntryPoint runs the body on it, and Thread_Wait joins it.
 * The record must stay in place until that join, as the new thread works through a pointer to it.
 * A non-null m_hThread means a join is still due.
 */
#include "foundation/Thread.h"

#include "foundation/Shell_Services.h"

Thread::Thread() : m_termMutex("TermMutex") {}

Thread::~Thread()
{
    if (m_hThread != nullptr) {
        // Set before the join, which would otherwise never return for a body that runs until it is
        // told to stop.
        m_stop = true;
        Thread_Wait(*this);
    }
}

bool Thread_Start(Thread& thread, ThreadBody body, void* argument, int priority)
{
    // This only waits and does not set m_stop, so an earlier body that polls the flag must already
    // have been told to stop.
    if (thread.m_hThread != nullptr) Thread_Wait(thread);

    thread.m_body = body;
    thread.m_pArgument = argument;
    thread.m_running = true;

    // The new thread takes the lock before its body runs, so the body always
    // sees its handle stored and its priority applied.
    MutexGuard startGate(thread.m_termMutex);
    int error = 0;
    thread.m_hThread = Platform_ThreadCreate(Thread_EntryPoint, &thread, &error);
    // The handle stays null after a failure, so a later wait or the destructor has nothing to
    // join.
    if (thread.m_hThread == nullptr) {
        thread.m_lastError = error;
        thread.m_running = false;
        return false;
    }
    switch (priority) {
    case 0:
        Platform_ThreadSetPriority(thread.m_hThread, PlatformThreadPriority::BelowNormal);
        break;
    case 1:
        Platform_ThreadSetPriority(thread.m_hThread, PlatformThreadPriority::Normal);
        break;
    case 2:
        Platform_ThreadSetPriority(thread.m_hThread, PlatformThreadPriority::TimeCritical);
        break;
    default:
        break;
    }
    return true;
}

uint32_t Thread_EntryPoint(void* raw)
{
    auto* thread = static_cast<Thread*>(raw);
    // Comes before the body so that Shell_IsMainThread answers false there and Win32_PumpMessages
    // returns at once.
    Thread_SetTlsValue(g_MainThreadSlot, 0);
    thread->m_termMutex.Lock();
    thread->m_termMutex.Unlock();

    uint32_t result = thread->m_body != nullptr ? thread->m_body(thread) : 0;
    // Falls while the native thread is still finishing, so a false flag does not replace
    // Thread_Wait.
    thread->m_running = false;
    return result;
}

void Thread_Wait(Thread& thread)
{
    if (thread.m_hThread == nullptr) return;
    Platform_ThreadJoin(thread.m_hThread);
    // Makes a second wait do nothing and leaves the record ready for another start.
    thread.m_hThread = nullptr;
}

bool Thread_SetTlsValue(PlatformTlsSlot slot, uintptr_t value)
{
    return Platform_TlsSetValue(slot, value);
}
