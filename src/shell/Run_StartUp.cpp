/*
 * Brings one pass of a game from early initialisation to its first room, and ends the game and its
 * devices again. Run_InitSubsystems installs the hooks and clears the state that Run_StartUp
 * relies on; Run_StartUp then loads the game, makes the window and graphics, and hands over to
 * Run_PrepareGame, Run_Start and Run_StartGame in turn. A start-up step that fails returns early
 * and undoes nothing here, as the shutdown does the freeing. The argument vector and a request to
 * run another game are also kept here, for working out the next pass.
 */
#include "shell/Run_StartUp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "builtins/Function_Date.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "data/LoadSave.h"
#include "data/Save_Area.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Game_State.h"
#include "foundation/Hashing.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "foundation/Utf8.h"
#include "foundation/VVObjectBase.h"
#include "platform/Platform_Process.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_Install.h"
#include "shell/Run_Main.h"
#include "shell/Run_Room.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "world/Collision_Main.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"

bool g_QuitRequested = false;
bool g_RestartRequested = false;
bool g_FirstPass = true;
int64_t g_GameStartWallTime = 0;

namespace {

bool s_startFailureReported = false;

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;
constexpr int32_t kCirclePrecision = 24;

std::vector<std::string> s_arguments;
OtherGameRequest s_otherGame;
// Tells whether a request is pending; the paths in s_otherGame are not looked at for that. A
// second request before the first is taken replaces it.
bool s_otherGameRequested = false;
std::string s_tempDirectory;

void Trace(const char* text)
{
    g_pTraceConsole->Output("%s", text);
}

}  // namespace

std::vector<std::string>& Run_Arguments()
{
    return s_arguments;
}

void Run_RequestOtherGame(const OtherGameRequest& request)
{
    s_otherGame = request;
    s_otherGameRequested = true;
}

bool Run_OtherGameRequested()
{
    return s_otherGameRequested;
}

OtherGameRequest Run_TakeOtherGameRequest()
{
    OtherGameRequest request = std::move(s_otherGame);
    // A moved-from string has no guaranteed content, so the stored request is put back to empty
    // explicitly.
    s_otherGame = OtherGameRequest{};
    s_otherGameRequested = false;
    return request;
}

void Run_FindTempDirectory()
{
    s_tempDirectory = Platform_GetTempFolder();
}

const std::string& Run_GetTempDirectory()
{
    // Covers a caller that comes before Run_InitSubsystems has looked the folder up.
    if (s_tempDirectory.empty()) Run_FindTempDirectory();
    return s_tempDirectory;
}

// The global builtin variables read these shell facts through hooks, so the
// world library does not depend on the shell.
static void Run_ConnectGlobalVariables()
{
    g_GlobalVariableServices.dateNow = Date_Now;
    g_GlobalVariableServices.framesPerSecond = [] { return static_cast<int32_t>(g_Fps); };
    g_GlobalVariableServices.gameFilePath = [] { return Runner_GameFilePath().c_str(); };
    g_GlobalVariableServices.exePath = Win32_GetExePath;
    g_GlobalVariableServices.savePrefix = [] { return Win32_GetSavePrefix().c_str(); };
    // Files the game writes go below the same prefix that game_save_id shows;
    // names it reads come from the game file's folder.
    SaveArea_SetPrefixSource(Win32_GetSavePrefix);
    // Both folders are the game file's own, so a relative name is looked up the same way whichever
    // of the two is asked.
    g_LoadSaveServices.gameFolder = Runner_GameFolder;
    g_LoadSaveServices.workingFolder = Runner_GameFolder;
}

bool Run_InitSubsystems()
{
    // Must come before the first Run_CallService: a hook still null at its call is passed over
    // silently and counts as success.
    Run_InstallServices();
    Run_CallService(g_RunServices.registerBuiltinImages);
    Timing_Init();
    Crc32_BuildTable();
    Run_CallService(g_RunServices.initControls);
    Run_FindTempDirectory();
    Run_CallService(g_RunServices.setCirclePrecision, kCirclePrecision);
    Constant_RegisterBuiltins();
    Run_CallService(g_RunServices.resetWindowState);
    Run_CallService(g_RunServices.freeParticles);
    // Clears a quit request left from the pass before, and the running flag that Run_Start tests
    // to decide whether the game has to be started.
    Run_ResetGameState();
    Run_ConnectGlobalVariables();
    Variable_Init();
    Run_CallService(g_RunServices.clearPaths);
    Run_CallService(g_RunServices.resetHighscores);
    Run_ClearPendingLists();
    Run_CallService(g_RunServices.registerCameraBuiltins);
    // Instances perform their events through the world's performer, and the
    // collision tree must know every moving instance before the first room.
    Event_InstallPerformer();
    Collision_Init();
    Win32_PumpMessages();
    return true;
}

void Run_ReportStartFailure(const std::string& reason)
{
    // The reason can name what the game file holds: no control byte of it reaches the terminal.
    std::fprintf(stderr, "%s\n", Text_EscapeControls(reason, true).c_str());
    s_startFailureReported = true;
}

bool Run_StartFailureReported()
{
    return s_startFailureReported;
}

void Run_StartUp()
{
    s_startFailureReported = false;
    Trace("Create Error Form\n");
    ErrorForm_Create();
    g_pTraceConsole->Output("%s runner %d.%d\n", kRunnerBanner, kVersionMajor, kVersionMinor);
    Shell_MarkMainThread();
    Run_CallService(g_RunServices.createVirtualButtons);

    // From here on an early return is the only sign of failure: g_GameRunning is still clear from
    // Run_ResetGameState.
    if (!RunnerLoadGame()) return;
    g_GameStartWallTime = int64_t(std::time(nullptr));

    Trace("Get Resolution\n");
    // Drops a failure recorded by an earlier read, so that the reason reported below can only come
    // from these headers.
    ByteReader::ForgetLastFailure();
    if (!GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize())) {
        Dialog_ShowMessage("The game data is damaged and cannot be read: see the debug output.");
        // The reader may have recorded no reason; the line then ends in "its header" instead of
        // stopping after the colon.
        const std::string why = ByteReader::LastFailure();
        Run_ReportStartFailure("The game data is damaged and cannot be read (" + Runner_GameFilePath() +
                               "): " + (why.empty() ? std::string("its header") : why));
        return;
    }
    Trace("Create Window\n");
    // Run headless with a null hook, this answers true and the start goes on without a window. The
    // size comes from the headers, so they must be read first.
    if (!Run_CallService(g_RunServices.createMainWindow, g_GameDataHeader.windowWidth,
                         g_GameDataHeader.windowHeight))
        return;
    Trace("Init Graphics\n");
    if (!Run_CallService(g_RunServices.initGraphics)) return;
    Trace("IO Init\n");
    Run_CallService(g_RunServices.startInput);
    Trace("Process Messages\n");
    Win32_PumpMessages();
    Trace("Splash!\n");
    Run_ShowSplash();
    Trace("Start Frame\n");
    Run_CallService(g_RunServices.beginDeviceFrame);
    Trace("Part Create Textures\n");
    Run_CallService(g_RunServices.createParticleTextures);
    Trace("Debug Init Remote Interface\n");
    Run_CallService(g_RunServices.startDebugger);
    Trace("VM Init\n");
    Run_CallService(g_RunServices.resetDebuggerState);
    Trace("Create Score Form\n");
    Trace("Create Load Form\n");
    Trace("Do The Work\n");
    Run_PrepareGame();
}

bool Run_PrepareGame()
{
    // Seeded with whole seconds: two starts within the same second get the same rand() sequence.
    std::srand(unsigned(std::time(nullptr)));
    if (!LoadGameData()) {
        g_pDebugConsole->Output("Failed to load the game\n");
        return false;
    }
    Variable_ResetGlobalFlags();
    Trace("PrepareGame()\n");
    if (!PrepareGame()) return false;
    // Without a room there is nothing to run, and no frame would ever end it.
    if (Room_First() < 0) {
        g_pDebugConsole->Output("The game has no room to start in.\n");
        return false;
    }
    Trace("Run_Start\n");
    Run_Start();
    return true;
}

void Run_Start()
{
    // The flag is set before Run_StartGame, so code run by the extensions or the first room
    // already sees a running game.
    if (!g_GameRunning) {
        g_GameRunning = true;
        Run_StartGame();
    }
    g_GameRunning = true;
    g_PausedByDebugger = false;
    Run_EnterMainLoop();
    // Without a dump file the hook gets null, not an empty string. Run_ReportIdleSwitches tests
    // the opposite of this condition.
    if (g_GameDataHeader.debugOff == 0)
        Run_CallService(g_RunServices.initProfiler,
                        g_RunnerSwitches.profileDumpFile.empty()
                            ? nullptr
                            : g_RunnerSwitches.profileDumpFile.c_str(),
                        g_RunnerSwitches.profileDumpInterval);
    Run_ReportIdleSwitches();
    // The hook is tested by hand because Run_CallService answers true for a null hook, which here
    // would pause the game for a debugger that does not exist.
    if (g_RunServices.debuggerWaiting != nullptr && g_RunServices.debuggerWaiting()) {
        g_PausedByDebugger = true;
        g_pOutputConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Run_ReportIdleSwitches()
{
    if (!g_RunnerSwitches.profileDumpFile.empty() && g_GameDataHeader.debugOff != 0)
        std::fprintf(stderr, "-profiledump has no effect for this game: its data turns the profiler off, so no "
                             "report is written.\n");
}

void Run_StartGame()
{
    if (g_NewerRuntimeModel) Run_CallService(g_RunServices.setDrawColour, g_GameOptions.drawColour);
    Object_RebuildEventLists();
    // These start values go in before the extensions and the first room run, so that whatever
    // those set is kept.
    g_Score = 0;
    g_Lives = -1;
    g_CursorSprite = -1;
    g_StepCounter = 0;
    g_TransitionKind = 0;
    if (!Run_CallService(g_RunServices.runExtensionInits)) return;
    Run_CallService(g_RunServices.setWindowCursor, g_GameOptions.showCursor ? 0 : -1);
    Run_CallService(g_RunServices.applyTextureInterpolation);
    // One empty slot for each room. The guard matters because a negative count cast to size_t
    // would become an enormous size.
    KeptRooms.assign(size_t(Room_Count() > 0 ? Room_Count() : 0), nullptr);
    Run_FreeCarriedInstances();

    const bool waiting = g_RunServices.debuggerWaiting != nullptr && g_RunServices.debuggerWaiting();
    // While a debugger is awaited no room is entered; Run_Start asks the same question afterwards
    // and sets the pause flag.
    if (!waiting) Run_EnterFirstRoom();
    MemoryManager_DumpTotal();
}

void Run_EnterFirstRoom()
{
    // On the way through Run_PrepareGame this is 0 or more, as a game with a negative Room_First
    // is refused there.
    g_PendingRoomChange = Room_First();
    Run_StartRoom(g_PendingRoomChange, true);
    // The first room's creation code may already have asked for another.
    if (g_PendingRoomChange >= 0) SwitchRoom(g_PendingRoomChange);
}

void Run_ShowSplash()
{
    if (g_Headless) return;
    Run_CallService(g_RunServices.showSplash);
}

void Run_EndGame()
{
    // The current room ends first, while Run_Room still points to it and the kept rooms still
    // exist.
    Run_EndRoom(true);
    // Taken by reference, so each slot itself is nulled once its room is destroyed. Slots that
    // never held a room are passed to Room_Destroy too.
    for (CRoom*& room : KeptRooms) {
        Room_Destroy(room);
        room = nullptr;
    }
    KeptRooms.clear();
    Run_Room = nullptr;
    // The rooms are gone by this point even when an extension answers false; the cursor, the
    // sounds, the drawing state and the collision tree are then left as they were.
    if (!Run_CallService(g_RunServices.runExtensionFinals)) return;
    Run_CallService(g_RunServices.setWindowCursor, 0);
    if (!g_RunnerSwitches.noAudio) Run_CallService(g_RunServices.stopAllSounds);
    Run_CallService(g_RunServices.resetDrawingDefaults);
    Run_CallService(g_RunServices.resetGpuState);
    Collision_ResetTree();
    Run_CallService(g_RunServices.collectGarbage);
}

void Run_StopDevices()
{
    Run_CallService(g_RunServices.endInput);
    Run_CallService(g_RunServices.quitSoundHardware);
    // Written only when a dump file was named on the command line.
    if (!g_RunnerSwitches.profileDumpFile.empty()) Run_CallService(g_RunServices.dumpProfiler);
}

void Run_ResetGameState()
{
    g_GameRunning = false;
    g_PausedByDebugger = false;
    g_QuitRequested = false;
    // The step counter and the draw flag are set after this call, so their values here are the
    // ones that hold.
    GameState_Reset();
    g_StepCounter = 0;
    g_DrawEnabled = true;
}
