#include "foundation/Shell_Services.h"

bool g_Headless = false;
bool g_NewerRuntimeModel = false;
bool g_ObjectModelFlag = false;
int32_t g_DebugOverlayFlags = 0;
int g_GameDataVersion = 16;
uint64_t g_EventWalkEpoch = 1;
PendingRoomChange g_PendingRoomChange(kRoomChangeNone);
bool g_GameRunning = false;
PlatformTlsSlot g_MainThreadSlot = kPlatformTlsInvalid;

namespace {
ShellPumpHook s_pump = nullptr;
}

void Shell_SetMessagePump(ShellPumpHook pump)
{
    s_pump = pump;
}

void Win32_PumpMessages()
{
    if (s_pump == nullptr || !Shell_IsMainThread()) return;
    s_pump();
}

void Shell_MarkMainThread()
{
    if (g_MainThreadSlot == kPlatformTlsInvalid) g_MainThreadSlot = Platform_TlsAlloc();
    Platform_TlsSetValue(g_MainThreadSlot, 1);
}

bool Shell_IsMainThread()
{
    // Before start-up has marked a thread there is only the one that runs main.
    if (g_MainThreadSlot == kPlatformTlsInvalid) return true;
    return Platform_TlsGetValue(g_MainThreadSlot) == 1;
}

void Win32_PostQuit()
{
    // The window layer's quit message arrives with the main window; until then
    // the quit is the running flag falling.
    g_GameRunning = false;
}
