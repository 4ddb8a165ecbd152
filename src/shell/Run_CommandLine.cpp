/*
 * Cuts a command line into tokens and acts on those that match an entry of a switch table. One
 * splitter serves both the public token call and the parse, and it leaves its result in a shared
 * token and appends it to the parameter list. The parse therefore records switches, their values
 * and unknown words alike, in line order. A process started with argv goes through the same path,
 * its arguments first joined into one quoted text. Later switches act on what earlier ones stored,
 * so their order on the line can matter.
 */
#include "shell/Run_CommandLine.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "data/IniFile.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "foundation/VM_Context.h"
#include "services/DLL_Main.h"

RunnerSwitches g_RunnerSwitches;

namespace {

// The last token split off, overwritten by each SplitToken call; a caller that needs it longer
// must copy it.
std::string s_token;
// Run_GetParameter hands out pointers into these strings, so clearing or growing the list can
// leave such a pointer dangling.
std::vector<std::string> s_parameters;

// True for codes 1 to 32. A zero byte and the bytes from 128 up, as in UTF-8 text, count as
// ordinary characters.
bool IsBlank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

size_t SkipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() && IsBlank(text[position]))
        ++position;
    return position;
}

// The token at or after the position into s_token; false, with the position
// at the end, when only blanks remain.
bool SplitToken(std::string_view text, size_t& position)
{
    // Cleared before the search for a token, so a failed split leaves an empty token rather than
    // the previous one.
    s_token.clear();
    position = SkipBlanks(text, position);
    if (position >= text.size()) return false;
    bool quoted = false;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        // Quotes may open and close inside a token: a"b c"d gives the single token ab cd. A quote
        // that is never closed runs to the end of the text.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // The position stays on the blank that ended the token; the next call skips it.
        if (!quoted && IsBlank(c)) break;
        s_token.push_back(c);
    }
    // A pair of quotes with nothing between them also arrives here, so an empty token is recorded
    // and counts as a token taken.
    s_parameters.push_back(s_token);
    return true;
}

// The rest of a launch token after its scheme, without one final "/".
std::string LaunchArguments(const std::string& token)
{
    constexpr std::string_view kLong = "fgplayer://";
    constexpr std::string_view kShort = "fgplayer:";
    std::string rest = token.compare(0, kLong.size(), kLong) == 0 ? token.substr(kLong.size())
                                                                  : token.substr(kShort.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    return rest;
}

// One switch: its name, how many value tokens follow it, and what it does
// with them. Compared in table order, exactly.
struct Switch {
    const char* name;
    // Must not exceed kMaxSwitchValues, the size of the array the parse fills.
    int valueCount;
    // Called only once all the values have been read; the array belongs to the parse and is gone
    // afterwards, so anything kept must be copied.
    void (*apply)(const std::string* values);
    // When the line ends before the values: null does nothing.
    void (*missing)() = nullptr;
};

// Matching is case-sensitive and on the whole token. The order of the entries matters only if two
// share a name, when the first wins.
const Switch kSwitches[] = {
    {"-debug", 0,
     [](const std::string*) {
         // Not for a game file already known: a "data.fgd" beside the
         // executable or an earlier "-game".
         if (g_RunnerSwitches.gameFile.empty()) Run_SetDebugMode();
     }},
    {"-trace", 0, [](const std::string*) { g_RunnerSwitches.scriptTrace = true; }},
    {"-vmtrace", 0, [](const std::string*) { VM_TraceFlag = true; }},
    {"-ext", 0, [](const std::string*) { g_RunnerSwitches.extensionTrace = g_DllCallsOff = true; }},
    {"-noerrors", 0, [](const std::string*) { g_ErrorDialogEnabled = false; }},
    {"-oldexec", 0, [](const std::string*) { g_CodeExecutionFlag = false; }},
    {"-noaudio", 0, [](const std::string*) { g_RunnerSwitches.noAudio = true; }},
    {"-inawindow", 0, [](const std::string*) { g_RunnerSwitches.inAWindow = true; }},
    // Without its file the switch still replaces a game file known before it,
    // so the player is asked rather than another game run unasked.
    {"-game", 1, [](const std::string* v) { g_RunnerSwitches.gameFile = v[0]; },
     [] { g_RunnerSwitches.gameFile.clear(); }},
    {"-exit", 1, [](const std::string* v) { g_RunnerSwitches.exitGame = v[0]; }},
    {"-dir", 1, [](const std::string* v) { g_RunnerSwitches.directory = v[0]; }},
    {"-record", 1,
     [](const std::string* v) {
         g_RunnerSwitches.recordInput = true;
         // Recording and playback share this one file name, so the later switch on the line
         // decides it.
         g_RunnerSwitches.inputFile = v[0];
     }},
    {"-steam", 0, [](const std::string*) { g_RunnerSwitches.steam = true; }},
    {"-software", 0, [](const std::string*) { g_RunnerSwitches.softwareVertices = true; }},
    {"-intel", 0, [](const std::string*) { g_RunnerSwitches.intelWorkarounds = true; }},
    {"-audiodebug", 0,
     [](const std::string*) { g_DebugOverlayFlags |= kDebugOverlayAudio; }},
    {"-networkdebug", 0, [](const std::string*) { g_RunnerSwitches.networkDebug = true; }},
    {"-debugger", 1, [](const std::string* v) { g_RunnerSwitches.debuggerPort = Ini_TextToInt(v[0].c_str()); }},
    {"-debuggeraddress", 1, [](const std::string* v) { g_RunnerSwitches.debuggerAddress = v[0]; }},
    {"-debuggerwait", 0, [](const std::string*) { g_RunnerSwitches.debuggerWait = true; }},
    {"-debuggerping", 2,
     [](const std::string* v) {
         g_RunnerSwitches.debuggerPingHost = v[0];
         g_RunnerSwitches.debuggerPingPort = Ini_TextToInt(v[1].c_str());
     }},
    {"-vanillaGFX", 0, [](const std::string*) { g_RunnerSwitches.vanillaGFX = true; }},
    {"-playback", 1,
     [](const std::string* v) {
         g_RunnerSwitches.playbackInput = true;
         g_RunnerSwitches.inputFile = v[0];
     }},
    {"-output", 1, [](const std::string* v) { Console_SetOutputFile(v[0].c_str()); }},
    {"-debugoutput", 1, [](const std::string* v) { Console_SetDebugOutputFile(v[0].c_str()); }},
    {"-headless", 0, [](const std::string*) { g_Headless = true; }},
    {"-profiledump", 2,
     [](const std::string* v) {
         g_RunnerSwitches.profileDumpFile = v[0];
         g_RunnerSwitches.profileDumpInterval = Ini_TextToInt(v[1].c_str());
     }},
    {"-sleepmargin", 1,
     [](const std::string* v) {
         // The margin goes straight to the timing code; only the fact that it was given is kept
         // here, for the options read later.
         Timing_SetSleepMargin(Ini_TextToInt(v[0].c_str()));
         g_RunnerSwitches.sleepMarginGiven = true;
     }},
    {"-multivb", 0,
     [](const std::string*) {
         // "-multivb" and "-novb" write the same field, so the last one on the line wins.
         g_RunnerSwitches.vertexBufferMethod = kVertexBufferMultiple;
         g_RunnerSwitches.vertexBufferMethodGiven = true;
     }},
    {"-novb", 0,
     [](const std::string*) {
         g_RunnerSwitches.vertexBufferMethod = kVertexBufferNone;
         g_RunnerSwitches.vertexBufferMethodGiven = true;
     }},
    {"-compresstextures", 0, [](const std::string*) { g_RunnerSwitches.compressTextures = true; }},
    {"-manualvsync", 0,
     [](const std::string*) {
         g_RunnerSwitches.manualVSync = true;
         g_RunnerSwitches.manualVSyncGiven = true;
     }},
    {"-nodirectinput", 0, [](const std::string*) { g_RunnerSwitches.noDirectInput = true; }},
};

// The largest valueCount in kSwitches; raise it together with any entry that takes more.
constexpr int kMaxSwitchValues = 2;

} // namespace

size_t Run_SplitCommandToken(size_t position, const char* commandLine)
{
    if (commandLine == nullptr) {
        s_token.clear();
        return position;
    }
    std::string_view text(commandLine);
    // Without this a position past the end would be returned unchanged instead of as the end of
    // the text.
    if (position > text.size()) position = text.size();
    SplitToken(text, position);
    return position;
}

const std::string& Run_CommandToken()
{
    return s_token;
}

void Run_ParseCommandLine(const char* commandLine)
{
    RunnerSwitches& s = g_RunnerSwitches;
    // These resets come before the null test, so a null command line still returns them to their
    // defaults while the parameter list stays as it was.
    s.debug = false;
    s.extensionTrace = g_DllCallsOff = false;
    s.recordInput = false;
    s.playbackInput = false;
    s.noAudio = false;
    s.inAWindow = false;
    g_DebugOverlayFlags = 0;
    g_CodeExecutionFlag = true;
    if (commandLine == nullptr) return;
    // Splits made earlier through Run_SplitCommandToken have added to this list too; emptying it
    // makes index 0 the first token of this line.
    s_parameters.clear();

    const std::string_view text(commandLine);
    size_t position = 0;
    while (SplitToken(text, position)) {
        // A copy, because reading the switch's values below overwrites s_token.
        const std::string token = s_token;
        const Switch* found = nullptr;
        for (const Switch& sw : kSwitches)
            if (token == sw.name) {
                found = &sw;
                break;
            }
        if (found == nullptr) {
            // Any other unmatched token, such as the executable's path, is passed over here but is
            // already in the parameter list.
            if (token.compare(0, 9, "fgplayer:") == 0) s.launchArgs = LaunchArguments(token);
            continue;
        }
        std::string values[kMaxSwitchValues];
        int taken = 0;
        // Values are taken whatever they look like: in "-game -debug" the file name becomes
        // "-debug" and the debug switch is not acted on.
        while (taken < found->valueCount && SplitToken(text, position))
            values[taken++] = s_token;
        if (taken == found->valueCount) {
            found->apply(values);
            continue;
        }
        // For example, "-debuggerping host" at the end of the line reports 2 values needed and 1
        // found, and the host is not stored.
        g_pDebugConsole->Output("Command line: %s needs %d value(s), the line ends after %d\n",
                                found->name, found->valueCount, taken);
        if (found->missing != nullptr) found->missing();
    }
}

// Quotes each argument only where the splitter needs it: the arguments run, a b and an empty one
// become run "a b" "". A null entry is skipped and yields no token.
std::string Run_JoinArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        std::string argument;
        bool needsQuotes = false;
        for (const char* p = argv[i]; *p != '\0'; ++p) {
            if (*p == '"') continue;
            if (IsBlank(*p)) needsQuotes = true;
            argument.push_back(*p);
        }
        // Unquoted, an empty argument would vanish between the blanks and shift the index of every
        // parameter after it.
        if (argument.empty()) needsQuotes = true;
        if (!line.empty()) line.push_back(' ');
        if (needsQuotes) line.push_back('"');
        line += argument;
        if (needsQuotes) line.push_back('"');
    }
    return line;
}

void Run_ParseCommandLineArgs(int argc, const char* const* argv)
{
    // The joined text is a temporary that lives until this call returns, which is enough because
    // the parse copies each token.
    Run_ParseCommandLine(Run_JoinArguments(argc, argv).c_str());
}

void Run_SetDebugMode()
{
    g_RunnerSwitches.debug = true;
    g_DebugOverlayFlags = kDebugOverlayShown;
}

int32_t Run_GetParameterCount()
{
    return int32_t(s_parameters.size());
}

const char* Run_GetParameter(int32_t index)
{
    // The sign is tested first, as a negative index cast to size_t would become a huge value.
    if (index < 0 || size_t(index) >= s_parameters.size()) return nullptr;
    return s_parameters[size_t(index)].c_str();
}

void Run_SetGameParameter(const char* gameFilePath)
{
    if (gameFilePath == nullptr) return;
    // On an empty list this also creates entry 0 as an empty string, so that the path still lands
    // at index 1.
    if (s_parameters.size() < 2) s_parameters.resize(2);
    // Whatever the command line put second is kept, even when it is a switch rather than a path.
    if (s_parameters[1].empty()) s_parameters[1] = gameFilePath;
}
