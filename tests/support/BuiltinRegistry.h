// Fills the builtin registry as start-up does: every category's names, then
// every module's routines, for a game of this kind (older runtime model) or
// of the newer one.
#pragma once

#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "foundation/Shell_Services.h"

inline void Builtins_RegisterAll(bool newerModel = false)
{
    const bool savedHeader = g_GameDataHeader.newerRuntimeModel;
    const bool savedFlag = g_NewerRuntimeModel;
    g_GameDataHeader.newerRuntimeModel = newerModel;
    g_NewerRuntimeModel = newerModel;
    Function_Free();
    InitFSLFunctions();
    g_GameDataHeader.newerRuntimeModel = savedHeader;
    g_NewerRuntimeModel = savedFlag;
}
