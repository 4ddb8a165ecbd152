// The embedded game, loaded the way the runner loads it at start: the link
// record from the compiled game, the header, then every chunk, with the names
// resolved. Everything the load made is freed when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include "code/Code_Link.h"
#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "draw/Sprite_Main.h"
#include "foundation/VVObjectBase.h"
#include "game/Game_Link.h"
#include "shell/Option_Main.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

class EmbeddedGame : public testing::Test {
protected:
    void SetUp() override
    {
        Variable_Init();
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        ASSERT_TRUE(RunnerLoadGame() &&
                    GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize()) &&
                    LoadGameData())
            << debug.Text();
        record = Code_LinkRecord();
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
    }

    ScopedConsoleCapture debug{g_pDebugConsole};
    GameLinkRecord* record = nullptr;
};
