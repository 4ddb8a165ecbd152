// A headless run of the embedded game's beginner level rm_1_5 for the display
// tests: the globals a level start leaves, the ship held where it starts (the
// display's camera then stands still), and the test's hook called after each
// frame from the first in which the ship and the display exist, with that
// frame's number; the hook ends the run by returning false.
#pragma once

#include <functional>

#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/ShipLevel.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "shell/Window_Main.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"

namespace hud_run {

// The view of the frame: corner and size of view 0.
struct View {
    double x, y, w, h;
};

inline View CurrentView()
{
    CInstance* gui = ship_game::First(Obj::obj_gui);
    return {Access_Builtin(gui, bv::view_xview), Access_Builtin(gui, bv::view_yview),
            Access_Builtin(gui, bv::view_wview), Access_Builtin(gui, bv::view_hview)};
}

inline std::function<bool(int32_t frame)> g_Hook;
// Called before the frame is presented, while the back buffer holds it.
inline std::function<void(int32_t frame)> g_BeforePresent;
inline int32_t g_Frame = 0, g_LevelFrame = -1;
inline double g_ShipX = 0, g_ShipY = 0;
inline const char* g_Mode = "Normal";
inline double g_Zone = 1;

inline void Frame(bool present)
{
    if (g_BeforePresent && g_LevelFrame >= 0) g_BeforePresent(g_LevelFrame);
    GR_D3D_EndFrame(present);
    ++g_Frame;
    if (g_Frame > 600) g_PendingRoomChange = kRoomChangeEndGame;
    if (g_Frame == 1) {
        // The game start asks a desktop for the full screen; the pictures are
        // taken in the test's own window size.
        Window_SetFullscreen(false);
        ship_game::DefaultGlobals();
        Access_SetGlobalReal(gv::zone, g_Zone);
        Access_SetGlobalReal(gv::level, 5);
        RValue_SetString(Access_Global(gv::game_mode), g_Mode);
        RValue_SetString(Access_Global(gv::normal_stars_file), "alpha_stars3");
        RValue_SetString(Access_Global(gv::normal_times_file), "alpha_times3");
        RValue_SetString(Access_Global(gv::sandbox_file), "alpha_sandbox3");
        const double counts[] = {4, 4, 4, 5, 3};
        for (int32_t zone = 0; zone < 5; ++zone) Access_SetItemReal(Access_Global(gv::levelcount), zone, counts[zone]);
        // The level tables, as the level select fills them before a level starts.
        GameTemp result;
        fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
        Access_SetGlobalReal(gv::timer, 0);
        Room_RequestGoto(Room_Find("rm_1_5"));
        return;
    }
    CInstance* ship = ship_game::First(Obj::obj_ship);
    if (ship == nullptr || ship_game::First(Obj::obj_gui) == nullptr) return;
    if (g_LevelFrame < 0) {
        g_LevelFrame = 0;
        g_ShipX = Access_Builtin(ship, bv::phy_position_x);
        g_ShipY = Access_Builtin(ship, bv::phy_position_y);
        // The level's moving poles are no part of these tests.
        Instance_DestroyInstances(nullptr, nullptr, Obj::obj_pole, false);
    }
    Access_SetBuiltin(ship, bv::phy_position_x, g_ShipX);
    Access_SetBuiltin(ship, bv::phy_position_y, g_ShipY);
    for (int32_t v : {bv::phy_speed_x, bv::phy_speed_y, bv::phy_angular_velocity, bv::phy_rotation})
        Access_SetBuiltin(ship, v, 0);
    if (!g_Hook(g_LevelFrame++)) g_PendingRoomChange = kRoomChangeEndGame;
}

inline void Start(std::function<bool(int32_t)> hook, const char* mode, double zone)
{
    g_Hook = std::move(hook);
    g_Frame = 0;
    g_LevelFrame = -1;
    g_Mode = mode;
    g_Zone = zone;
}

// The whole run, headless; its exit code.
inline int Run(const TempFolder& folder, std::function<bool(int32_t)> hook, const char* mode = "Normal",
               double zone = 1)
{
    Start(std::move(hook), mode, zone);
    const int code = RunEmbedded(Frame, folder);
    g_Hook = nullptr;
    return code;
}

} // namespace hud_run
