// A game loaded the way the runner loads it at start: the compiled game's link
// record, the header, then every chunk, with the names resolved. The data is
// the embedded game's unless a test names a file. Everything the load made is
// freed when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "code/Code_Link.h"
#include "code/Variable_BuiltIn.h"
#include "game/Game_Link.h"
#include "shell/Run_CommandLine.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "support/LoadedGame.h"

class LoadedGame : public testing::Test {
protected:
    // True when the whole load went through.
    bool Load(const std::string& gameFile = {})
    {
        Variable_Init();
        g_RunnerSwitches.gameFile = gameFile;
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        const bool loaded = RunnerLoadGame() &&
                            GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize()) &&
                            LoadGameData();
        record = Code_LinkRecord();
        return loaded;
    }
    void TearDown() override
    {
        Test_FreeLoadedGame();
        g_RunnerSwitches.gameFile.clear();
    }

    ScopedConsoleCapture debug{g_pDebugConsole};
    GameLinkRecord* record = nullptr;
};

class EmbeddedGame : public LoadedGame {
protected:
    void SetUp() override { ASSERT_TRUE(Load()) << debug.Text(); }
};
