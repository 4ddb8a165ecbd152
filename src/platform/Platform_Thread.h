// Native threads, their priorities and thread-local slots. A thread made here
// must be joined once with Platform_ThreadJoin, which also releases it.
#pragma once
#include <cstdint>

struct PlatformThread;  // opaque native thread

enum class PlatformThreadPriority : int {
    BelowNormal = 0,
    Normal = 1,
    TimeCritical = 2,
};

using PlatformThreadEntry = uint32_t (*)(void* argument);

// Starts a thread running entry(argument). On failure answers null and stores
// the system's error code in *error.
PlatformThread* Platform_ThreadCreate(PlatformThreadEntry entry, void* argument, int* error);

// The next `count` creations fail with EAGAIN, as when the system has no
// thread to give: for tests of what callers do then.
void Platform_ThreadRefuseForTests(int count);

// Asks for a scheduling priority. The system may refuse a raise (time-critical
// needs a real-time policy); the thread then keeps running at normal priority.
// Either way the requested priority is what Platform_ThreadPriority reports.
void Platform_ThreadSetPriority(PlatformThread* thread, PlatformThreadPriority priority);
PlatformThreadPriority Platform_ThreadPriority(const PlatformThread* thread);

// The priority asked for the calling thread, Normal for threads not made here.
PlatformThreadPriority Platform_CurrentThreadPriority();

// Waits for the thread to end, releases it and answers its exit code.
uint32_t Platform_ThreadJoin(PlatformThread* thread);

// Thread-local slots holding one pointer-sized value each, 0 until set.
using PlatformTlsSlot = uint32_t;
constexpr PlatformTlsSlot kPlatformTlsInvalid = 0xFFFFFFFFu;
PlatformTlsSlot Platform_TlsAlloc();
bool Platform_TlsSetValue(PlatformTlsSlot slot, uintptr_t value);
uintptr_t Platform_TlsGetValue(PlatformTlsSlot slot);
void Platform_TlsFree(PlatformTlsSlot slot);
