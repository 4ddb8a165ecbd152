// What the foundation needs of the application shell: the message pump that
// waits keep alive, the headless flag, and the main-thread mark. The shell
// installs its pump at start-up; until then pumping does nothing.
#pragma once

#include <cstdint>

#include "platform/Platform_Thread.h"

using ShellPumpHook = void (*)();
void Shell_SetMessagePump(ShellPumpHook pump);  // null: pumping does nothing

// Takes every pending window message; only on the main thread, any other
// thread returns at once.
void Win32_PumpMessages();

// "-headless": standard output and the runtime's message boxes are silenced.
extern bool g_Headless;

// The game data's runtime model is 2 or more (GEN8 model word); off for this game.
extern bool g_NewerRuntimeModel;

// The debug overlay's flag word: "-debug" and show_debug_overlay show the
// overlay, "-audiodebug" adds the audio view to it; the hidden menu and its
// switches are opened by tap sequences on the window.
enum : int32_t {
    kDebugOverlayMenu = 0x01,
    kDebugOverlayShown = 0x02,
    kDebugOverlaySwitches = 0x08,
    kDebugOverlayAudio = 0x10,
    kDebugOverlaySyncGroup = 0x20,
};
extern int32_t g_DebugOverlayFlags;

// The object-model flag (GEN8 info flags bit 15): garbage collection, owner
// context stack, accessor properties on instances; off for this game.
extern bool g_ObjectModelFlag;

// The game data's format version (byte 1 of the GEN8 header's first word);
// above 14 selects the scoped variable layout. 16 for this game.
extern int g_GameDataVersion;

// Counts the changes that end the straight calls of an event walk or move the
// instances it walks (a room change set or dropped, the objects' handlers
// changed, an instance added to or taken off an object's instance list): a
// walk calls the handler it found straight, and keeps its place in the list,
// while the count stays where it was when it last looked.
extern uint64_t g_EventWalkEpoch;

// The room change the frame loop acts on at the end of the frame: a room
// index, or one of these codes. Every write moves g_EventWalkEpoch on.
constexpr int kRoomChangeNone = -1;
constexpr int kRoomChangeEndGame = -100;
constexpr int kRoomChangeRestart = -200;
constexpr int kRoomChangeErrorEnd = -400;
class PendingRoomChange {
public:
    constexpr explicit PendingRoomChange(int room) : m_room(room) {}
    PendingRoomChange(const PendingRoomChange&) = delete;
    PendingRoomChange& operator=(const PendingRoomChange&) = delete;
    PendingRoomChange& operator=(int room)
    {
        m_room = room;
        ++g_EventWalkEpoch;
        return *this;
    }
    operator int() const { return m_room; }

private:
    int m_room;
};
extern PendingRoomChange g_PendingRoomChange;

// Set while the game runs; a quit message clears it.
extern bool g_GameRunning;
// Posts the quit message to the main loop.
void Win32_PostQuit();

// The thread-local slot that holds 1 on the main thread and 0 on threads
// started through Thread. Allocated by Shell_MarkMainThread at start-up.
extern PlatformTlsSlot g_MainThreadSlot;
void Shell_MarkMainThread();
bool Shell_IsMainThread();
