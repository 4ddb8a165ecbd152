// Frees what a test's game load made: the runner's copy of the data, the link
// record's init, the global object, scripts, objects, rooms, sprites,
// backgrounds, options and the variable tables.
#pragma once

#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "draw/Background_Main.h"
#include "draw/Sprite_Main.h"
#include "foundation/VVObjectBase.h"
#include "shell/Option_Main.h"
#include "shell/Runner_Form.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

inline void Test_FreeLoadedGame()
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
    // Their page entries lay in the data freed above.
    Background_DeleteAll();
    Option_SetDefaults();
    Variable_FreeNameStorage();
    Variable_BuiltInFree();
}
