// The end of a pass: the ordered freeing of everything the run made, the
// command line of the next pass and the per-run globals.
#include <cstdio>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "data/Ini_Main.h"
#include "foundation/Console.h"
#include "foundation/GC_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "shell/Async_Queue.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Main.h"
#include "shell/Run_Room.h"
#include "shell/Run_Services.h"
#include "shell/Run_StartUp.h"
#include "shell/Runner_Form.h"
#include "world/Collision_Main.h"
#include "world/Event_Lists.h"
#include "world/Instance_Main.h"
#include "world/MotionPlanning.h"
#include "world/Object_Main.h"
#include "world/Path_Main.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Main.h"

namespace {

// The release of every live object at shutdown: nothing is disposed then,
// since the objects a "dispose" would reach may already be gone. Instances
// are left to their own lists (the rooms, the id table, the instances carried
// to the next room), whose steps below delete them.
void FreeEveryObject()
{
    g_GCDisposalEnabled = false;
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VVObjectBase* object = g_ObjectTable.entries[i];
        if (object == nullptr || object->m_objectKind == OBJECT_KIND_INSTANCE) continue;
        // Forgotten as it goes, so that the end of the run does not free it again.
        if (object == g_pGlobalObject) g_pGlobalObject = nullptr;
        VVObjectBase_Free(object);
    }
    GC_ForgetBuiltinObjects();
    g_GCDisposalEnabled = true;
}

}  // namespace

void Run_Shutdown()
{
    Run_CallService(g_RunServices.freeGestures);
    // A game without the object model still makes script objects when its
    // code calls the builtins that make them (an array, an error a throw
    // makes): they are freed with the others.
    FreeEveryObject();
    Run_CallService(g_RunServices.freeDataStructures);
    VVObjectBase_FreePool();
    Run_CallService(g_RunServices.freeMakerServices);
    Run_CallService(g_RunServices.stopDebugger);
    Run_CallService(g_RunServices.closeNetworkSlots);
    Run_CallService(g_RunServices.freeExternalLibraries);
    Run_CallService(g_RunServices.shutdownSteam);
    Run_CallService(g_RunServices.shutdownPlatformServices);
    Run_CallService(g_RunServices.saveHighscores);
    Constant_Free();
    Function_Free();
    Run_CallService(g_RunServices.freeMotionGrids);
    Room_FreeAll();
    Path_FreeAll();
    MPGrid_DestroyAll();
    TimeLine_FreeAll();
    Instance_DeleteAll();
    Run_FreeCarriedInstances();
    Collision_Free();
    Object_ClearAllInstanceLists();
    Object_Free();
    Run_CallService(g_RunServices.freeParticles);
    Run_CallService(g_RunServices.freeSprites);
    Run_CallService(g_RunServices.freeVertexFormats);
    Run_CallService(g_RunServices.reportDisplayStats);
    Run_CallService(g_RunServices.freeBackgrounds);
    Run_CallService(g_RunServices.freeTextures);
    Script_Free();
    Variable_BuiltInFree();
    Run_CallService(g_RunServices.freeFonts);
    Object_FreeEventLists();
    // An ini file the game left open holds what it wrote: it is written, not lost.
    Ini_CloseAtEnd();
    Run_CallService(g_RunServices.closeOpenFiles);
    Async_Free();
    Run_CallService(g_RunServices.freeTimeLines);
    Runner_FreeGameData();
    Run_CallService(g_RunServices.freeSounds);
    Run_CallService(g_RunServices.stopProfiler);
    Run_CallService(g_RunServices.shutdownGraphics);
    Run_CallService(g_RunServices.destroyMainWindow);
    Run_CallService(g_RunServices.freeBuffers);
}

namespace {

std::vector<std::string> GameArguments(const std::string& game, const std::string& exitGame)
{
    std::vector<std::string> arguments{Win32_GetExePath(), "-game", game};
    if (!exitGame.empty()) {
        arguments.push_back("-exit");
        arguments.push_back(exitGame);
    }
    return arguments;
}

}  // namespace

void Run_SetRestartArguments()
{
    if (Run_OtherGameRequested()) {
        // Each path stays one argument whatever it holds, so a path with quotes
        // or blanks neither splits nor adds switches.
        const OtherGameRequest request = Run_TakeOtherGameRequest();
        Run_Arguments() = GameArguments(request.gamePath, request.returnPath);
        std::printf("-game \"%s\"%s%s%s\n", request.gamePath.c_str(),
                    request.returnPath.empty() ? "" : " -exit \"",
                    request.returnPath.c_str(), request.returnPath.empty() ? "" : "\"");
        g_LaunchedGame = true;
        g_RestartRequested = true;
        Win32_SetSavePrefix(request.saveFolder);
        return;
    }
    if (!g_RunnerSwitches.exitGame.empty()) {
        Run_Arguments() = GameArguments(g_RunnerSwitches.exitGame, std::string());
        g_LaunchedGame = false;
        // The other game's errors do not follow the player back.
        g_ErrorFlag = false;
        g_FatalErrorShown = false;
        g_ErrorOccurred = false;
        g_ErrorExitCode = 0;
        g_RestartRequested = true;
        g_RunnerSwitches.exitGame.clear();
        Win32_SetSavePrefix(std::string());
        g_GameDataHeader.projectName.clear();
    }
}

void Run_FreeGlobals()
{
    GameState_Free();
    g_RunnerSwitches.gameFile.clear();
    Win32_FreeWorkingDirectory();
    g_ApplicationSurfaceWidth = -1;
    g_ApplicationSurfaceHeight = -1;
    g_ApplicationSurfacePendingWidth = -1;
    g_ApplicationSurfacePendingHeight = -1;
    g_GameId = 0;
    g_ApplicationSurface = kNoSurface;
    g_ApplicationSurfaceDrawn = true;
    g_ApplicationSurfaceResizePending = false;
    if (g_pGlobalObject != nullptr) {
        VVObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
    }
    VVObjectBase_FreePool();
}
