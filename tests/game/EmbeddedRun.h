// A headless run of the embedded game, whole, through the runner's main:
// the test's hook runs after every frame (it sets globals, goes to rooms,
// looks at instances and ends the run).
#pragma once

#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "foundation/Shell_Services.h"
#include "game/Game_Link.h"
#include "shell/Run_FrameServices.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"

// The run's exit code; saves go to a folder of `folder`. Without `audio` the
// run is silent ("-noaudio"); with it, it plays through the output driver
// that SDL_AUDIODRIVER names. A game file, when given, is run in place of the
// embedded game ("-game").
inline int RunEmbedded(void (*endFrame)(bool), const TempFolder& folder, bool window = false, bool audio = false,
                       const char* gameFile = nullptr)
{
    SaveArea_SetFolder(folder.Join("save"));
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.endFrame = endFrame;
    std::vector<std::string> switches = {"orbit-courier"};
    if (!window) switches.push_back("-headless");
    if (!audio) switches.push_back("-noaudio");
    if (gameFile != nullptr) switches.insert(switches.end(), {"-game", gameFile});
    const int exitCode = Run_MainWith(switches);
    g_RunFrameServices = RunFrameServices{};
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    return exitCode;
}

// The same run in a window of its own (the offscreen video driver in tests):
// the GL device draws the frames, and the mouse pass runs.
inline int RunEmbeddedInWindow(void (*endFrame)(bool), const TempFolder& folder)
{
    const bool headless = g_Headless;
    g_Headless = false;
    const int exitCode = RunEmbedded(endFrame, folder, true);
    g_Headless = headless;
    Window_ResetForTests();
    return exitCode;
}

// A real value of an ini file the run left in the save area of `folder`; -1
// when it is missing.
inline double StoredReal(const TempFolder& folder, const char* file, const char* section, const char* key)
{
    SaveArea_SetFolder(folder.Join("save"));
    Ini_Open(file);
    const double value = Ini_ReadReal(section, key, -1);
    Ini_Close();
    SaveArea_SetFolder("");
    return value;
}
