// The runner's command line: its tokens, kept whole as the game's parameter
// list, and the switches they set. Switches whose subsystem exists set that
// subsystem's own flag; the rest land in g_RunnerSwitches, which the later
// subsystems read. "options.ini" writes some of the same switches (see
// Option_Main.h). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Vertex-buffer methods of the batching code.
enum : int32_t {
    kVertexBufferSingle = 0,   // one dynamic vertex buffer
    kVertexBufferMultiple = 1, // "-multivb"
    kVertexBufferNone = 2,     // "-novb"
};

struct RunnerSwitches {
    // Reset at every parse.
    bool debug = false;            // "-debug", options.ini "Debug"
    bool extensionTrace = false;   // "-ext": no call enters a library (g_DllCallsOff)
    bool recordInput = false;      // "-record"
    bool playbackInput = false;    // "-playback"
    bool noAudio = false;          // "-noaudio"
    bool inAWindow = false;        // "-inawindow": full-screen bits cleared

    // Kept once given.
    bool scriptTrace = false;      // "-trace", options.ini "Trace": each script call logged
    bool steam = false;            // "-steam"
    bool softwareVertices = false; // "-software"
    bool intelWorkarounds = false; // "-intel"
    bool networkDebug = false;     // "-networkdebug"
    bool vanillaGFX = false;       // "-vanillaGFX": no automatic device workarounds
    bool compressTextures = false; // "-compresstextures"
    bool noDirectInput = false;    // "-nodirectinput"
    // "-debugger PORT": the remote debugger listens there (-1: no debugger);
    // "-debuggeraddress ADDRESS" lets it listen on another address than this machine's own.
    int32_t debuggerPort = -1;
    std::string debuggerAddress = "127.0.0.1";
    // "-debuggerwait": the game starts paused and enters its first room once
    // the debugger resumes it.
    bool debuggerWait = false;
    // "-debuggerping HOST PORT": until a debugger connects, a datagram twice a
    // second there tells it the game is up (-1: none).
    std::string debuggerPingHost;
    int32_t debuggerPingPort = -1;
    // Switches that make options.ini leave its own value alone.
    bool sleepMarginGiven = false;        // "-sleepmargin"
    bool vertexBufferMethodGiven = false; // "-multivb", "-novb"
    bool manualVSyncGiven = false;        // "-manualvsync"

    // Shared with options.ini.
    bool manualVSync = false; // "-manualvsync", "AlternateSyncMethod"
    int32_t vertexBufferMethod = kVertexBufferSingle;
    bool createTexturesOnDemand = false; // "CreateTexturesOnDemand"
    // "OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait",
    // "OrientPortraitFlipped"; no display orientation applies on this platform.
    bool orientations[4] = {false, false, false, false};

    // The game file of this pass. The entry sets it (or clears it) before the
    // parse when a "data.fgd" lies beside the executable; "-game" replaces it.
    // While it is set "-debug" is ignored.
    std::string gameFile;
    std::string exitGame;        // "-exit": the game to run when this one ends
    std::string directory;       // "-dir": kept, read by nothing
    std::string inputFile;       // "-record" / "-playback" file
    std::string profileDumpFile; // "-profiledump" file and interval in seconds
    int32_t profileDumpInterval = 0;
    std::string launchArgs; // "fgplayer:" token: ziz_player_launch_args
};
extern RunnerSwitches g_RunnerSwitches;

// Takes the token that starts at or after the position: blanks and control
// characters (codes 1 to 32) are skipped, then characters are copied up to the
// end or an unquoted blank; a double quote toggles quoting and is not copied.
// The token is left in Run_CommandToken() and appended to the parameter list.
// Answers the position after the token; when only blanks remained, nothing is
// taken and the answer is the end of the text.
size_t Run_SplitCommandToken(size_t position, const char* commandLine);
const std::string& Run_CommandToken();

// Resets the per-pass switches (and sets the code-execution flag); with a
// command line, empties the parameter list and takes every token of it in
// turn, acting on the switches. Tokens of any length and number are kept whole.
// A switch whose values the line lacks is reported on the debug console and
// does nothing, except "-game", which still drops the game file known before.
void Run_ParseCommandLine(const char* commandLine);

// "-debug" and options.ini "Debug": the debug flag, and the debug overlay shown.
void Run_SetDebugMode();

// The command-line text of a process started with argv: the arguments joined
// by blanks, each one holding a blank or a control character (or empty)
// wrapped in double quotes. A double quote inside an argument cannot be
// carried through the text form and is dropped. Splitting the text gives back
// one token per argument.
std::string Run_JoinArguments(int argc, const char* const* argv);
// Run_ParseCommandLine of the joined text.
void Run_ParseCommandLineArgs(int argc, const char* const* argv);

// The parameter list: every token of the last command line, the executable
// first (parameter_count, parameter_string).
int32_t Run_GetParameterCount();
// The parameter's text; null out of range.
const char* Run_GetParameter(int32_t index);
// The loader's fill of parameter 1 with the game-file path while it is empty
// (the list grows to two entries when it is shorter).
void Run_SetGameParameter(const char* gameFilePath);
