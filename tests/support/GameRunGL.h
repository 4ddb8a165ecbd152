// A whole run of a small game in a real window on the offscreen video driver,
// as a player starts it: the fixture writes the game file, hands the runner
// the test's compiled code, steps the clock on every read so frame waits end
// without wall time, and puts the process state back afterwards. Skipped
// where no GL context can be made. Form_AddBlockGameHead writes what such
// games begin with.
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

class GameRunGL : public testing::Test {
protected:
    // Skips the test without a GL context; otherwise writes the game file and
    // installs the link record filler. Called from the test's SetUp.
    void Start(int width, int height, const std::vector<uint8_t>& game, GameLinkRecordInit fill)
    {
        m_headless = g_Headless;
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
};

// The head of such a game: its header (a width × height window, room 0
// first), the default options, and a white size × size sprite "spr_block"
// on a raw page of its own (TXTR, TPAG and SPRT).
inline void Form_AddBlockGameHead(FormWriter& form, uint32_t width, uint32_t height, int16_t size)
{
    FormGen8 header;
    header.width = width;
    header.height = height;
    header.roomOrder = {0};
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    const std::vector<uint8_t> white(size_t(size) * size_t(size) * 4, 0xFF);
    form.AddTXTR({{0, 0, Form_RawImage(uint32_t(size), uint32_t(size), 0, white)}});
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, size, size, 0, 0, size, size, size, size, 0}}, &entries);
    FormSprite block;
    block.name = "spr_block";
    block.width = block.height = size;
    block.right = block.bottom = size - 1;
    block.frames = entries;
    form.AddSPRT({block});
}
