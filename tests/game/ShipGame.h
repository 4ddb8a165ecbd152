// The ship tests' fixture: a whole headless run of the small level of
// ShipLevel.h, with the clock stepped on every read, error reports collected
// and the process state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Save_Area.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "game/ShipLevel.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"

namespace ship_game {

class ShipGame : public testing::Test {
protected:
    void SetUp() override
    {
        m_headless = g_Headless;
        g_AtCreate = nullptr;
        g_AtStep = nullptr;
        clock.SetStep(1000);
        Runner_SetLinkRecordInit(FillRecord);
        SaveArea_SetFolder(folder.Join("save"));
    }
    void TearDown() override
    {
        g_AtCreate = nullptr;
        g_AtStep = nullptr;
        Runner_SetLinkRecordInit(nullptr);
        SaveArea_SetFolder("");
        g_RunServices = RunServices{};
        g_Headless = m_headless;
    }
    // The whole run of a level with the instances after the pilot; its exit code.
    int Run(const std::vector<Placed>& placed, int32_t roomWidth = 4096, int32_t roomHeight = 2048,
            int32_t roomSpeed = 60)
    {
        const std::string file = folder.Write("level.fgd", GameData(placed, roomWidth, roomHeight, roomSpeed));
        return Run_MainWith({"orbit-courier", "-headless", "-noaudio", "-game", file});
    }

    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ErrorCapture errors;
    TempFolder folder{"ship_game"};

private:
    bool m_headless = false;
};

} // namespace ship_game
