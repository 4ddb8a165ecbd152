// A headless run of the embedded game, whole, with a hook after every frame
// that drives it; its save area in a temporary folder.
#pragma once

#include "data/Save_Area.h"
#include "game/Game_Link.h"
#include "shell/Run_FrameServices.h"
#include "shell/Runner_Form.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"

// The exit code of the run.
inline int RunEmbedded(void (*endFrame)(bool), const TempFolder& folder)
{
    SaveArea_SetFolder(folder.Join("save"));
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.endFrame = endFrame;
    const int exitCode = Run_MainWith({"orbit-courier", "-headless", "-noaudio"});
    g_RunFrameServices = RunFrameServices{};
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    return exitCode;
}
