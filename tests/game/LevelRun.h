// A level of the embedded game run whole (headless): the game start sets its
// globals in the game's first frame; at its end the room is entered as a
// level of zone 1 with the ship, after the test's own globals (or, without a
// room, the test's start enters the level itself); the watch sees the end of
// every frame from the room's first on, and ends the run by answering false.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "game/EmbeddedRun.h"
#include "game/ShipLevel.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"

namespace level_run {

struct Plan {
    const char* ship = "3";
    const char* room = nullptr;        // null: `beforeRoom` enters the level
    int32_t frameLimit = 400;          // frames the run may take at most
    std::function<void()> beforeRoom;  // the globals, before the room is entered
    std::function<bool(int32_t frame)> watch;
    bool window = false;  // in a window of its own, where the mouse pass runs
    const char* gameFile = nullptr;  // another game file than the embedded one
};

inline Plan g_Plan;
inline int32_t g_Frame = 0;

inline void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = g_Frame++;
    if (frame == 0) {
        if (g_Plan.room != nullptr) ship_game::StartFlight(g_Plan.ship, g_Plan.room);
        if (g_Plan.beforeRoom) g_Plan.beforeRoom();
        return;
    }
    if (frame > g_Plan.frameLimit || !g_Plan.watch(frame - 1)) g_PendingRoomChange = kRoomChangeEndGame;
}

// The run's exit code.
inline int Run(const TempFolder& folder, Plan plan)
{
    g_Plan = std::move(plan);
    g_Frame = 0;
    const bool window = g_Plan.window;
    const int exitCode =
        window ? RunEmbeddedInWindow(EndFrame, folder) : RunEmbedded(EndFrame, folder, false, false, g_Plan.gameFile);
    g_Plan = Plan{};
    return exitCode;
}

} // namespace level_run
