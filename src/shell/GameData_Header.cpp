#include "shell/GameData_Header.h"

#include <cstring>

#include "builtins/JS_Globals.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/VM_Mode.h"
#include "code/vm/VM_Image.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Shell_Services.h"
#include "shell/GameData_Container.h"
#include "shell/Run_CommandLine.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Tile_Main.h"

namespace {

constexpr uint32_t kTagGEN8 = GameData_Tag("GEN8");
constexpr uint32_t kTagGEN7 = GameData_Tag("GEN7");
constexpr uint32_t kTagGENL = GameData_Tag("GENL");
constexpr uint32_t kTagCODE = GameData_Tag("CODE");
constexpr uint32_t kTagSTRG = GameData_Tag("STRG");
constexpr uint32_t kTagVARI = GameData_Tag("VARI");

// The message-box caption from before a header named the game; it comes back
// when the header is forgotten.
const char* s_pRunnerCaption = nullptr;

// What one header holds, read whole before any of it is used.
struct ParsedHeader {
    uint8_t debugOff = 0;
    int32_t version = 0;
    const char* gameName = nullptr;
    const char* configName = nullptr;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    int32_t gameId = 0;
    const char* projectName = nullptr;
    uint32_t runtimeModel = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t infoFlags = 0;
    uint8_t identifier[16] = {};
    const char* displayName = nullptr;
    bool hasDisplayName = false;
    uint64_t featureMask = ~uint64_t(0);
    uint32_t steamAppId = 0;
    std::vector<int32_t> roomOrder;
};

// A text field: the data offset of a string's text (0 none), which must end
// inside the data.
bool ReadText(ByteReader& r, size_t at, const char* field, const char*& text)
{
    uint32_t offset = 0;
    if (!r.seek(at) || !r.u32(offset)) return r.fail("no %s field", field);
    if (!r.textAt(offset, text))
        return r.fail("%s offset %u lies outside the data", field, offset);
    return true;
}

bool ReadWord(ByteReader& r, size_t at, const char* field, uint32_t& value)
{
    if (!r.seek(at) || !r.u32(value)) return r.fail("no %s field", field);
    return true;
}

bool ParseHeader(ByteReader r, ParsedHeader& out)
{
    uint8_t version = 0;
    if (!r.u8(out.debugOff) || !r.u8(version)) return r.fail("no format version");
    out.version = version;
    // Every field the version has lies before the room order.
    const size_t orderAt = GameData_RoomOrderOffset(out.version);
    if (r.windowSize() < orderAt + 4)
        return r.fail("a version %d header needs %zu bytes, the chunk has %zu", out.version,
                      orderAt + 4, r.windowSize());

    uint32_t word = 0;
    if (!ReadText(r, 4, "game name", out.gameName)) return false;
    if (!ReadText(r, 8, "configuration name", out.configName)) return false;
    if (!ReadWord(r, 12, "last instance id", word)) return false;
    out.lastInstanceId = int32_t(word);
    if (!ReadWord(r, 16, "last tile id", word)) return false;
    out.lastTileId = int32_t(word);
    if (!ReadWord(r, 20, "game id", word)) return false;
    out.gameId = int32_t(word);

    if (out.version >= 8) {
        if (!ReadText(r, 40, "project name", out.projectName)) return false;
        if (!ReadWord(r, 44, "runtime model", out.runtimeModel)) return false;
        if (!ReadWord(r, 60, "window width", word)) return false;
        out.width = int32_t(word);
        if (!ReadWord(r, 64, "window height", word)) return false;
        out.height = int32_t(word);
        if (!ReadWord(r, 68, "info flags", out.infoFlags)) return false;
        if (!r.seek(76) || !r.bytes(out.identifier, sizeof(out.identifier)))
            return r.fail("no identifier bytes");
    }
    if (out.version >= 10) {
        if (!ReadText(r, 100, "display name", out.displayName)) return false;
        out.hasDisplayName = true;
    }
    if (out.version >= 12 && (!r.seek(112) || !r.u64(out.featureMask)))
        return r.fail("no feature mask");
    if (out.version >= 13 && !ReadWord(r, 120, "Steam application id", out.steamAppId))
        return false;

    uint32_t count = 0;
    if (!r.seek(orderAt) || !r.u32(count)) return r.fail("no room-order count");
    if (!r.require(count, 4))
        return r.fail("%u rooms in the room order do not fit the chunk", count);
    out.roomOrder.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.s32(out.roomOrder[i])) return r.fail("room order entry %u", i);
    }
    return true;
}

// The full-screen bit goes with "-inawindow".
uint32_t InfoFlagsForRun(uint32_t flags)
{
    return g_RunnerSwitches.inAWindow ? flags & ~kInfoFullScreen : flags;
}

std::string Copy(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// What both readings of the header keep: where it is, the format version,
// the game id, and from version 8 the window size and the info flags.
void KeepCommonFields(const ByteReader& body, const ParsedHeader& parsed)
{
    GameDataHeader& h = g_GameDataHeader;
    h.pHeader = body.block() + body.blockOffset();
    h.headerSize = body.windowSize();
    h.version = parsed.version;
    g_GameDataVersion = parsed.version;
    h.gameId = parsed.gameId;
    if (parsed.version >= 8) {
        h.windowWidth = parsed.width;
        h.windowHeight = parsed.height;
        h.infoFlags = InfoFlagsForRun(parsed.infoFlags);
    }
}

// The pre-pass's part of the header.
bool ReadHeaderPrePass(ByteReader& body)
{
    g_pTraceConsole->Output("Get Header Information\n");
    ParsedHeader parsed;
    if (!ParseHeader(body, parsed)) return false;

    KeepCommonFields(body, parsed);
    GameDataHeader& h = g_GameDataHeader;
    h.debugOff = parsed.debugOff;
    h.gameName = Copy(parsed.gameName);
    h.configName = Copy(parsed.configName);
    h.projectName = Copy(parsed.projectName);
    h.steam = (parsed.infoFlags & kInfoSteam) != 0 || g_LaunchedGame || g_RunnerSwitches.steam;
    h.displayName = parsed.hasDisplayName ? Copy(parsed.displayName) : kDefaultDisplayName;
    // The message boxes carry the game's display name from now on.
    if (s_pRunnerCaption == nullptr) s_pRunnerCaption = g_DisplayName;
    g_DisplayName = h.displayName.c_str();
    h.featureMask = parsed.featureMask;
    h.steamAppId = parsed.steamAppId;
    // A header without info flags (before version 8) leaves the object model off.
    g_ObjectModelFlag = (parsed.infoFlags & kInfoObjectModel) != 0;
    h.version15OrLater = parsed.version >= 15;
    h.formatVariant = kFormatVariantGEN8;
    g_pTraceConsole->Output("InitFSLFunctions\n");
    h.newerRuntimeModel = parsed.runtimeModel >= 2;
    g_NewerRuntimeModel = h.newerRuntimeModel;
    InitFSLFunctions();
    return true;
}

bool ReadStringTable(ByteReader& body)
{
    g_pTraceConsole->Output("ID_STRG\n");
    ByteReader r = body;
    uint32_t count = 0;
    if (!r.u32(count)) return r.fail("no string count");
    if (!r.require(count, 4)) return r.fail("%u strings do not fit the chunk", count);
    // Each record: a length word, the text and its NUL, all inside the data.
    const ByteReader data(r.block(), r.blockSize(), "STRG");
    std::vector<uint32_t> records(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        r.u32(offset);
        if (offset != 0) {
            ByteReader record = data;
            uint32_t length = 0;
            const uint8_t* text = nullptr;
            if (!record.seek(offset) || !record.u32(length) ||
                !record.spanAt(uint64_t(offset) + 4, uint64_t(length) + 1, text) || text[length] != 0)
                return r.fail("string %u record at %u does not fit the data", i, offset);
        }
        records[i] = offset;
    }
    g_GameDataHeader.stringRecords = std::move(records);
    return true;
}

bool ReadPrePassChunk(const uint8_t* data, size_t size, const GameDataChunk& chunk)
{
    if (chunk.bodySize == 0) return true;
    ByteReader body = ByteReader(data, size, chunk.name).Window(chunk.bodyOffset, chunk.bodySize,
                                                                 chunk.name);
    switch (chunk.tag) {
    case kTagGEN8:
    case kTagGEN7:
    case kTagGENL:
        return ReadHeaderPrePass(body);
    case kTagCODE:
        g_pTraceConsole->Output("Code_Load()\n");
        return Code_SetChunk(body);
    case kTagSTRG:
        return ReadStringTable(body);
    case kTagVARI:
        g_pTraceConsole->Output("VARI_Load()\n");
        g_GameDataHeader.pVariables = data + chunk.bodyOffset;
        g_GameDataHeader.variableWords = chunk.bodySize / 4;
        // Bytecode names its variables here; compiled code through its link record.
        return g_CompiledCode || VARI_Load(body);
    default:
        return true;
    }
}

} // namespace

size_t GameData_RoomOrderOffset(int32_t version)
{
    if (version < 8) return 36;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

bool GameData_ReadHeaders(const uint8_t* data, size_t size)
{
    GameData_ClearHeader();
    Code_ClearChunk();
    GameData_SetBlock(data, size);
    // The whole container first: a chunk is read only from data that holds together.
    if (!GameData_CheckContainer(data, size, "game data")) return false;
    return GameData_WalkChunks(data, size, "game data", [&](const GameDataChunk& chunk) {
        return ReadPrePassChunk(data, size, chunk);
    });
}

bool GameData_ReadGEN8(ByteReader& body)
{
    ParsedHeader parsed;
    if (!ParseHeader(body, parsed)) return false;

    KeepCommonFields(body, parsed);
    GameDataHeader& h = g_GameDataHeader;
    h.lastInstanceId = parsed.lastInstanceId;
    h.lastTileId = parsed.lastTileId;
    Instance_SetLastId(parsed.lastInstanceId);
    Tile_SetLastId(parsed.lastTileId);
    Layer_RestartIds();
    if (parsed.version >= 8) std::memcpy(h.identifier, parsed.identifier, sizeof(h.identifier));
    h.roomOrder = std::move(parsed.roomOrder);
    // Game data that switches the object model on gets its built-in objects
    // once the header is in; a game read again keeps the set it has (the
    // objects go at shutdown, with the global object they fill).
    if ((parsed.infoFlags & kInfoObjectModel) != 0 && !JS_GlobalsBuilt()) JS_InitGlobals();
    return true;
}

int32_t GameData_StringCount()
{
    return int32_t(g_GameDataHeader.stringRecords.size());
}

uint32_t GameData_StringRecord(int32_t index)
{
    if (index < 0 || size_t(index) >= g_GameDataHeader.stringRecords.size()) return 0;
    return g_GameDataHeader.stringRecords[size_t(index)];
}

void GameData_ClearHeader()
{
    if (s_pRunnerCaption != nullptr) g_DisplayName = s_pRunnerCaption;
    s_pRunnerCaption = nullptr;
    g_GameDataHeader = GameDataHeader{};
    VARI_Forget();
}
