// What the frame loop and the room switch call in subsystems that install
// themselves later: the device frame, drawing, input, sound, physics,
// networking, the debugger and its overlay, particles and the profiler. Each
// member is null until its owner sets it; a null member does nothing (a query
// answers the neutral value noted beside it). Main thread only.
#pragma once

#include <cstdint>

class CRoom;

struct RunFrameServices {
    // Profiler frame and the memory manager's frame number.
    void (*beginProfilerFrame)() = nullptr;
    void (*endProfilerFrame)() = nullptr;
    void (*advanceMemoryFrame)() = nullptr;
    // Microseconds the profiler spent on itself this frame (null: 0).
    int64_t (*profilerOverhead)() = nullptr;
    // The memory report hook, given its title.
    void (*memoryReport)(const char* title) = nullptr;

    // Debug overlay timeline markers.
    void (*beginMarker)(uint32_t colour, const char* name) = nullptr;
    void (*endMarker)() = nullptr;

    void (*soundTick)() = nullptr;

    // The main loop's copy of the pending touch points, before every frame.
    void (*copyTouchPoints)() = nullptr;

    // Resize countdown: re-apply the requested client size, or restore the device.
    void (*reapplyWindowSize)() = nullptr;
    void (*restoreDevice)() = nullptr;
    void (*startFrame)() = nullptr;
    void (*endFrame)(bool present) = nullptr;
    void (*drawVirtualButtons)() = nullptr;
    void (*drawRoom)() = nullptr;

    // A gamepad-discovered event for every connected gamepad (restart).
    void (*postGamepadsDiscovered)() = nullptr;
    // The remote debugger's per-frame work.
    void (*debuggerUpdate)() = nullptr;

    void (*collectGarbage)() = nullptr;
    void (*applyRenderStates)() = nullptr;
    // A game load asked for by game code.
    void (*carryOutGameLoad)() = nullptr;
    void (*ioUpdate)() = nullptr;
    void (*serviceTick)() = nullptr;
    // The main window is the active one (null: yes).
    bool (*mainWindowActive)() = nullptr;
    void (*moveLayers)() = nullptr;
    // Network sockets and servers, and the store callbacks.
    void (*pollNetwork)() = nullptr;
    void (*updateParticles)() = nullptr;
    // Once per process, after the first drawn step.
    void (*sendUsageReport)() = nullptr;
    // Steps the room's physics world when it has one; true when it did.
    bool (*stepPhysicsWorld)(CRoom* room, int32_t speed, bool anyPath) = nullptr;

    // Room switching.
    void (*clearInput)() = nullptr;
    void (*clearEffectParticles)() = nullptr;
    void (*clearVirtualButtonPresses)() = nullptr;
    // The room's layers and views are set up as it starts.
    void (*startRoomLayersAndViews)(CRoom* room) = nullptr;
    // What the room's views set up goes as it ends.
    void (*endRoomViews)() = nullptr;
};

extern RunFrameServices g_RunFrameServices;

// Back to the table with every member null.
void RunFrameServices_Reset();
