// The game data's header (the GEN8 chunk, also tagged GEN7 or GENL) and what
// the header pre-pass keeps of the CODE, STRG and VARI chunks for the
// interpreter. The pre-pass runs before the window exists and the GEN8 reader
// again during the chunk dispatch; both read through one parser that checks
// every field against the chunk and every text against the data. The state
// lives in g_GameDataHeader until Runner_FreeGameData. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteReader;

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

// The header pre-pass over the found data ("Get Resolution"): GEN8 (with the
// builtins registered by InitFSLFunctions once it is read), CODE, STRG and
// VARI; what an earlier pre-pass kept is forgotten first. Refuses, with a
// message naming the chunk and entry on the debug console, a container that
// does not hold together and a chunk whose fields or offsets do not fit the
// data.
bool GameData_ReadHeaders(const uint8_t* data, size_t size);

// The GEN8 reader of the chunk dispatch: the header pointer and version, the
// game id, the last instance and tile ids, the window size and info flags
// again, the identifier bytes and the room order. `body` is a window over the
// game data.
bool GameData_ReadGEN8(ByteReader& body);

// The body offset of the room-order count in a header of the format version.
size_t GameData_RoomOrderOffset(int32_t version);

// The STRG table: the number of strings, and the data offset of string
// record `index` (0 for none or an index outside the table).
int32_t GameData_StringCount();
uint32_t GameData_StringRecord(int32_t index);

// Forgets everything read from the header and the pre-pass chunks; the
// message boxes get back the caption they had before.
void GameData_ClearHeader();
