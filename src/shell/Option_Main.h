// The runner's options beyond the command line: "options.ini" beside the game
// file over the options the embedded game carries, and the game data's OPTN
// chunk with its option constants. Applied in that order after the command
// line; a switch given on the command line keeps options.ini from changing
// its value, and the game data's "@@SleepMargin" prevails over both. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "code/GameData_Info.h"

class ByteReader;
class IniFile;

// What the options need of modules that install themselves later; a null
// member does nothing.
struct OptionServices {
    // The drawing state's current colour, set with the game's "@@DrawColour".
    void (*setDrawColour)(uint32_t colour) = nullptr;
    // The colour behind the game image, set as the options are read.
    void (*setWindowColour)(uint32_t colour) = nullptr;
};
extern OptionServices g_OptionServices;

// The options of a game: `carried`, the text the embedded game carries in
// options.ini's form (empty for a game file), with the keys of the options.ini
// at `iniPath` (empty: none) over it key by key, so that a key the file
// leaves out keeps the carried value. Null when there is neither.
std::unique_ptr<IniFile> Options_Gather(std::string_view carried, const std::string& iniPath);

// options.ini: the section "Windows" (Options_ReadWindowsIni), then the
// orientation keys, "Debug" and "Trace" of the section "DEFAULT".
void Options_ReadIni(const IniFile& ini);
// "CreateTexturesOnDemand", "VertexBufferMethod", "AlternateSyncMethod" and
// "SleepMargin" of the section "Windows"; the last three only when their
// command-line switch was not given.
void Options_ReadWindowsIni(const IniFile& ini);

// Before every chunk dispatch: every OPTN option takes its default and the
// kept option constants are dropped.
void Option_SetDefaults();

// Reads an OPTN body (a window over the game data; offsets count from the
// data's start). A first word below 0 selects the flag-word layout, whose
// second word must be 2; otherwise every option is one 32-bit value. Bad data
// (a short body, an unknown layout, a constant outside the data) is reported
// and answers false with nothing applied.
bool Option_Load(const ByteReader& body);
// False for a flag-word layout whose version word is not 2: such a chunk is
// ignored whole and the defaults stay, without failing the load.
bool Option_IsKnownLayout(const ByteReader& body);

// fsl_release_mode: with the checks on the data-structure and vertex builtins
// run their checked forms.
void Run_SetChecksEnabled(bool on);
extern bool g_RuntimeChecksEnabled;
