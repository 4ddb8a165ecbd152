// The fixed sequences that bring a run of a game up and take it down: the
// early initialisation, the traced start-up steps, the preparation and start
// of the loaded game, the end of the game, the stop of the devices, the
// ordered shutdown, the command line of the next pass (running another game
// and coming back) and the per-run globals. Later steps read what earlier ones
// made, so the orders matter. Subsystems that are not built yet are reached
// through the hooks of Run_Services.h. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Early initialisation before the game data is read; always true.
bool Run_InitSubsystems();
// The start-up steps, each announced on the trace console; ends in
// Run_PrepareGame. A step that fails leaves the game unstarted (the running
// flag stays clear), and the caller goes straight on to the shutdown.
void Run_StartUp();
// Loads and prepares the game, then Run_Start; false when it cannot start.
bool Run_PrepareGame();
// Sets the running flag, starts the game when it was not running and enters
// the main loop.
void Run_Start();
// Says on standard error which command-line switches the game's data leaves
// without effect ("-profiledump" where the data turns the profiler off), so
// that a player does not wait for output that never comes.
void Run_ReportIdleSwitches();
// Starts the game in the first room of the room order (also the restart).
void Run_StartGame();
// The first room of the room order, entered at the start of a game (or once
// the debugger releases a game that waited for it).
void Run_EnterFirstRoom();
// The splash screen; nothing headless or when no splash is available.
void Run_ShowSplash();
// Ends the running game (also the restart).
void Run_EndGame();
// Stops input and the sound hardware.
void Run_StopDevices();
// Frees everything in its fixed order.
void Run_Shutdown();
// Works out the command line of the next pass; sets g_RestartRequested when
// there is one.
void Run_SetRestartArguments();
// Puts the game-state globals back to their start values.
void Run_ResetGameState();
// Frees the per-run globals so that the next pass makes them again.
void Run_FreeGlobals();

// Writes why the game cannot start as one line on standard error, in every
// mode, and remembers that the player was told, so that the end of the pass
// does not add a vaguer line after it. The mark lasts until the next pass.
void Run_ReportStartFailure(const std::string& reason);
bool Run_StartFailureReported();

// The running flag is g_GameRunning (Shell_Services.h).
extern bool g_QuitRequested;         // the pump took a quit message
extern bool g_RestartRequested;      // another pass follows this one
extern bool g_FirstPass;             // cleared at the end of every pass
extern int64_t g_GameStartWallTime;  // seconds since the epoch when the game was loaded

// The command line of the pass as an argument vector, the executable first.
// Running another game replaces it whole: each path is one argument, however
// it is spelled.
std::vector<std::string>& Run_Arguments();

// A game's request to run another game (its path, the save folder for it,
// this game's own save folder and the game to come back to, empty for none).
struct OtherGameRequest {
    std::string gamePath;
    std::string saveFolder;
    std::string currentSaveFolder;
    std::string returnPath;
};
// This game was run by another one: g_LaunchedGame (Code_Error.h); it
// survives into the next pass.
void Run_RequestOtherGame(const OtherGameRequest& request);
bool Run_OtherGameRequested();
// Answers the request and forgets it.
OtherGameRequest Run_TakeOtherGameRequest();

// The folder for temporary files: $TMPDIR, else "/tmp"; with a trailing "/".
// Found by Run_InitSubsystems (Run_FindTempDirectory) in every pass.
void Run_FindTempDirectory();
const std::string& Run_GetTempDirectory();

// The text that starts the banner line.
constexpr const char* kRunnerBanner = "Orbit Courier";
