// What the loaded game says of itself: its header (the GEN8 chunk) and its
// options (the OPTN chunk with options.ini and the command line applied).
// The shell's readers fill both before any other chunk is read; the loaders
// and the runtime below the shell only read them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Info flags of the header (the whole word is also read by the window and the
// device start).
enum : uint32_t {
    kInfoFullScreen = 0x00000001,       // cleared by "-inawindow"
    kInfoKeepAspect = 0x00000010,
    kInfoShowCursor = 0x00000020,
    kInfoSizeable = 0x00000040,
    kInfoSteam = 0x00001000,
    kInfoRoamingSaves = 0x00002000,
    kInfoBorderless = 0x00004000,
    kInfoObjectModel = 0x00008000,
    kInfoBuiltinSplash = 0x00010000,
};

// The format-variant numbers of the header tags.
constexpr int32_t kFormatVariantGEN8 = 800;
constexpr int32_t kFormatVariantGEN7 = 700;  // "GEN7" and "GENL"

// The display name of a header older than version 10, which has none.
constexpr const char* kDefaultDisplayName = "Made with Forgeloom: Dozodi";

struct GameDataHeader {
    const uint8_t* pHeader = nullptr;  // the GEN8 body inside the game data
    size_t headerSize = 0;
    int32_t version = 0;               // the format version
    uint8_t debugOff = 0;              // 0: debugging aids on
    std::string gameName;
    std::string configName;
    std::string projectName;           // 8 and later: the save prefix
    std::string displayName = kDefaultDisplayName;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    int32_t gameId = 0;
    int32_t windowWidth = 0;           // 8 and later; also the application surface's size
    int32_t windowHeight = 0;
    uint32_t infoFlags = 0;
    bool newerRuntimeModel = false;    // the model word is 2 or more
    bool version15OrLater = false;
    uint64_t featureMask = ~uint64_t(0);  // 12 and later; all ones before
    uint32_t steamAppId = 0;           // 13 and later
    bool steam = false;                // info bit 0x1000, "-steam", or a launched game
    int32_t formatVariant = kFormatVariantGEN8;
    uint8_t identifier[16] = {};       // 8 and later, for the usage report
    // The rooms in play order, the first being the first room. The room list
    // takes it from here.
    std::vector<int32_t> roomOrder;

    // From the pre-pass. STRG: the data offset of each string record (a length
    // word, the text and a NUL; 0 none), by string index.
    std::vector<uint32_t> stringRecords;
    // VARI: its body inside the game data and the body's size in words.
    const uint8_t* pVariables = nullptr;
    size_t variableWords = 0;
};
extern GameDataHeader g_GameDataHeader;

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
