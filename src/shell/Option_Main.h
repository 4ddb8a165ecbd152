// The runner's options beyond the command line: "options.ini" beside the game
// file, and the game data's OPTN chunk with its option constants. Applied in
// that order after the command line; a switch given on the command line keeps
// options.ini from changing its value, and the game data's "@@SleepMargin"
// prevails over both. Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class IniFile;

// The OPTN options. Those that no part of the runner reads are kept under the
// name of their place in the flag-word layout (bit n of the flag word, or the
// 32-bit value at byte n).
struct GameOptions {
    bool fullScreen = false; // cleared by "-inawindow"
    bool flagBit1 = false;
    bool newAudioSystem = false; // the audio engine that reads SOND, AGRP, AUDO
    bool flagBit3 = false;
    bool showCursor = true;
    uint32_t valueAt16 = 100;
    bool flagBit5 = false;
    bool flagBit6 = false;
    uint32_t windowColour = 0xFFFFFF; // behind the game image
    bool setDisplayMode = false;
    uint32_t colourDepthCode = 0; // 1: 16 bits, 2: 32 bits
    uint32_t resolutionCode = 0;  // 1 to 6
    uint32_t frequencyCode = 0;   // 1 to 5
    bool flagBit8 = false;
    uint32_t valueAt36 = 0;
    bool altEnterTogglesFullScreen = true;
    bool flagBit10 = true;
    bool flagBit11 = true;
    bool flagBit12 = true;
    bool flagBit13 = true;
    bool flagBit14 = true;
    uint32_t valueAt40 = 0;
    bool freezeOnLostFocus = false;
    bool flagBit16 = true;
    uint32_t dataOffsetAt52 = 0; // an offset into the game data
    bool flagBit17 = false;
    uint32_t valueAt56 = 255; // a flag: any value but 0 sets it
    bool flagBit18 = true;
    bool flagBit20 = false;
    bool allErrorsFatal = false; // mirrored in g_AllErrorsFatal
    bool flagBit22 = false;
    bool flagBit23 = false; // read from game-data format version 5
    bool flagBit24 = false;
    bool flagBit25 = false;
    // The collision broad phase and its exact bounding boxes; the newer
    // runtime model switches both on.
    bool collisionTree = false;
    bool exactBoundingBoxes = false;

    // From the option constants.
    uint32_t drawColour = 0xFF000000; // "@@DrawColour": the draw colour at game start
    int32_t versionMajor = 0;         // "VersionMajor"
    int32_t versionMinor = 0;         // "VersionMinor"
};
extern GameOptions g_GameOptions;

// What the options need of modules that install themselves later; a null
// member does nothing.
struct OptionServices {
    // The drawing state's current colour, set with the game's "@@DrawColour".
    void (*setDrawColour)(uint32_t colour) = nullptr;
};
extern OptionServices g_OptionServices;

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
