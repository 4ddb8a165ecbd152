// A whole run of a small game in a real window on the offscreen video driver,
// as a player starts it: the fixture writes the game file, hands the runner
// the test's compiled code, steps the clock on every read so frame waits end
// without wall time, and puts the process state back afterwards (the window
// size the graphics device remembers included, so that the next run of the
// program opens at its own game's size, not at this small game's). Skipped
// where no GL context can be made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "data/Save_Area.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_D3D.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"

// The link record filler that hands the runner a code table of the test's.
template <auto& Table>
void GameRun_FillRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(Table));
    record->codeTable = Table;
}

// The whole width × height render target into frame, which is filled with a
// marker first so that a failed read shows; false without a device or when
// the read fails. Watchers call it from a step event.
inline bool GameRun_ReadFrame(int width, int height, std::vector<uint32_t>& frame)
{
    frame.assign(size_t(width) * size_t(height), 0xDEADBEEF);
    IGRDevice* device = GR_Device();
    return device != nullptr && device->ReadRenderTarget(0, 0, width, height, frame.data(), width * 4);
}

class GameRunGL : public testing::Test {
protected:
    // Skips the test without a GL context; otherwise writes the game file and
    // installs the link record filler. Called from the test's SetUp.
    void Start(int width, int height, const std::vector<uint8_t>& game, GameLinkRecordInit fill)
    {
        m_headless = g_Headless;
        m_windowedWidth = g_GRDevice.windowedWidth;
        m_windowedHeight = g_GRDevice.windowedHeight;
        {
            GLDeviceScope probe(width, height);
            if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        }
        m_started = true;
        g_Headless = false;
        clock.SetStep(1000);
        Runner_SetLinkRecordInit(fill);
        SaveArea_SetFolder(folder.Join("save"));
        gameFile = folder.Write("game.fgd", game);
    }
    void TearDown() override
    {
        if (!m_started) return;
        Runner_SetLinkRecordInit(nullptr);
        SaveArea_SetFolder("");
        g_RunServices = RunServices{};
        g_Headless = m_headless;
        Window_ResetForTests();
        g_GRDevice.windowedWidth = m_windowedWidth;
        g_GRDevice.windowedHeight = m_windowedHeight;
    }
    // The runner's whole run over the game file; its exit code.
    int Run()
    {
        return Run_MainWith({"orbit-courier", "-game", gameFile});
    }

    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder folder{"game_run_gl"};
    std::string gameFile;

private:
    bool m_headless = false;
    bool m_started = false;
    int m_windowedWidth = 0, m_windowedHeight = 0;
};
