// A game loaded the way the runner loads it at start: the compiled game's link
// record, the header, then every chunk, with the names resolved. The data is
// the embedded game's unless a test names a file. Everything the load made is
// freed when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "code/Code_Link.h"
#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "draw/Sprite_Main.h"
#include "foundation/VVObjectBase.h"
#include "game/Game_Link.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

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
        Runner_FreeGameData();
        Runner_SetLinkRecordInit(nullptr);
        if (g_pGlobalObject != nullptr) {
            ObjectTable_Remove(g_pGlobalObject);
            delete g_pGlobalObject;
            g_pGlobalObject = nullptr;
        }
        Script_Clear();
        Object_Free();
        Room_FreeAll();
        Sprite_FreeAll();
        Option_SetDefaults();
        Variable_FreeNameStorage();
        Variable_BuiltInFree();
        g_RunnerSwitches.gameFile.clear();
    }

    ScopedConsoleCapture debug{g_pDebugConsole};
    GameLinkRecord* record = nullptr;
};

class EmbeddedGame : public LoadedGame {
protected:
    void SetUp() override { ASSERT_TRUE(Load()) << debug.Text(); }
};
