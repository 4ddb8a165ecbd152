#include "shell/Runner_Form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/Game_LinkRecord.h"
#include "code/Script_Main.h"
#include "code/VM_Mode.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Image.h"
#include "data/IniFile.h"
#include "data/LoadSave.h"
#include "draw/Background_Main.h"
#include "draw/Camera_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "world/Particle_Draw.h"
#include "draw/Sprite_Main.h"
#include "draw/Texture_Pages.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_Texture.h"
#include "services/Extension_Main.h"
#include "shell/Dialog_File.h"
#include "shell/Language_Manager.h"
#include "shell/IO_VirtualButtons.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Main.h"
#include "shell/Run_StartUp.h"
#include "world/Object_Main.h"
#include "world/Path_Main.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Main.h"

namespace {

constexpr uint32_t kTagGEN8 = GameData_Tag("GEN8");
constexpr uint32_t kTagGEN7 = GameData_Tag("GEN7");
constexpr uint32_t kTagGENL = GameData_Tag("GENL");

struct MemoryBlockFree {
    void operator()(uint8_t* block) const { MemoryManager_Free(block); }
};
using MemoryBlock = std::unique_ptr<uint8_t, MemoryBlockFree>;

// What this run loaded.
struct LoadedGame {
    std::string gameFilePath;
    std::string gameFolder;
    MemoryBlock data;  // the private copy
    size_t dataSize = 0;
    std::unique_ptr<GameLinkRecord> linkRecord;
    // The data run is the one embedded beside the compiled code.
    bool embeddedData = false;
    std::unique_ptr<IniFile> ini;
    std::string iniPath;
};
LoadedGame s_game;
GameLinkRecordInit s_linkRecordInit = nullptr;

// The debug-information file and the tables kept from it.
struct DebugInfo {
    MemoryBlock block;
    size_t size = 0;
    size_t lineTables = 0;   // DBGI: count, then a file offset per code entry
    size_t sourceTables = 0; // SCPT: count, then a file offset per code entry
    size_t instances = 0;    // INST: count, then a file offset per instance
    bool hasLineTables = false;
    bool hasSourceTables = false;
    bool hasInstances = false;
};
DebugInfo s_debug;

// The chunk readers by tag. Every tag of the game data is here, those whose
// module does not exist yet without a reader; STRG and VARI were read by the
// pre-pass and the rest of the "nothing" tags carry nothing the runner uses.
struct ChunkReaderEntry {
    uint32_t tag;
    GameDataChunkReader reader;
};

bool ReadNothing(ByteReader&)
{
    return true;
}
bool ReadCode(ByteReader& body)
{
    if (!Code_SetChunk(body)) return false;
    return g_CompiledCode || Code_FixupAll(body);
}
bool ReadFunctions(ByteReader& body)
{
    return g_CompiledCode || FUNC_Load(body);
}
bool ReadOptions(ByteReader& body)
{
    if (!Option_IsKnownLayout(body)) {
        g_pTraceConsole->Output("OPTN: unknown layout, the option defaults stay\n");
        return true;
    }
    return Option_Load(body);
}
bool ReadLanguages(ByteReader& body)
{
    return Language_Load(body);
}
// The sounds belong to the audio engine when the options select it; the
// legacy sound system does not exist, so its game data leaves them unread.
bool ReadSounds(ByteReader& body)
{
    return g_GameOptions.newAudioSystem ? Audio_Load(body) : Sound_Init(body);
}
bool ReadAudioGroups(ByteReader& body)
{
    return !g_GameOptions.newAudioSystem || AudioGroup_Load(body);
}
bool ReadAudioBlocks(ByteReader& body)
{
    return g_GameOptions.newAudioSystem ? Audio_WAVs(body, body.block(), body.blockSize(), 0)
                                        : Wave_Init(body, body.block(), body.blockSize());
}

std::vector<ChunkReaderEntry>& ChunkReaders()
{
    static std::vector<ChunkReaderEntry> readers = {
        {GameData_Tag("OPTN"), ReadOptions},
        {GameData_Tag("LANG"), ReadLanguages},
        {GameData_Tag("EXTN"), Extension_Load},
        {GameData_Tag("SOND"), ReadSounds},
        {GameData_Tag("AGRP"), ReadAudioGroups},
        {GameData_Tag("SPRT"), Sprite_Load},
        {GameData_Tag("BGND"), Background_Load},
        {GameData_Tag("PATH"), Path_Load},
        {GameData_Tag("SCPT"), Script_Load},
        {GameData_Tag("GLOB"), GlobalInit_Load},
        {GameData_Tag("SHDR"), Shader_LoadChunk},
        {GameData_Tag("FONT"), Font_Load},
        {GameData_Tag("TMLN"), TimeLine_Load},
        {GameData_Tag("OBJT"), Object_Load},
        {GameData_Tag("ROOM"), Room_Load},
        {GameData_Tag("TPAG"), GR_TPE_LoadTPAG},
        {GameData_Tag("TXTR"), Texture_LoadTXTR},
        {GameData_Tag("AUDO"), ReadAudioBlocks},
        {GameData_Tag("EMBI"), Particle_LoadEmbeddedImages},
        {GameData_Tag("CODE"), ReadCode},
        {GameData_Tag("FUNC"), ReadFunctions},
        {GameData_Tag("STRG"), ReadNothing},
        {GameData_Tag("VARI"), ReadNothing},
        {GameData_Tag("DAFL"), ReadNothing},
        {GameData_Tag("HELP"), ReadNothing},
        {GameData_Tag("RASP"), ReadNothing},
        {GameData_Tag("PSPS"), ReadNothing},
        {GameData_Tag("STAT"), ReadNothing},
    };
    return readers;
}

ChunkReaderEntry* FindReaderEntry(uint32_t tag)
{
    for (ChunkReaderEntry& entry : ChunkReaders())
        if (entry.tag == tag) return &entry;
    return nullptr;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file in a memory-manager block, read as every file of the game is
// (a file larger than a buffer holds is refused); null when it cannot be
// read or is empty.
MemoryBlock ReadWholeFile(const std::string& path, size_t& size)
{
    LoadSaveBlock block = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (block == nullptr || size == 0) {
        size = 0;
        return nullptr;
    }
    return MemoryBlock(block.release());
}

// The folder of a path with its separator; empty when the path has none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The options the game carries (the embedded game's; none for a game file),
// with options.ini beside the game file over them.
void LoadOptionsIni(const std::string& gamePath, std::string_view carried)
{
    size_t slash = gamePath.find_last_of('/');
    if (slash == std::string::npos) slash = gamePath.find_last_of('\\');
    s_game.iniPath = slash == std::string::npos ? std::string("options.ini")
                                                : gamePath.substr(0, slash) + "/options.ini";
    g_pTraceConsole->Output("Checking if INIFile exists at %s\n", s_game.iniPath.c_str());
    const bool beside = FileExists(s_game.iniPath);
    if (beside) g_pTraceConsole->Output("INIFile %s Exists, loading....\n", s_game.iniPath.c_str());
    // The runner's own file, read where it stands; it is never written.
    s_game.ini = Options_Gather(carried, beside ? s_game.iniPath : std::string());
    if (s_game.ini == nullptr) return;
    Options_ReadIni(*s_game.ini);
    IO_ReadVirtualButtonsIni(*s_game.ini);
}

// The debug information sits beside the game file under its name with the
// extension ".vvdebug". Only a "." in the file's own name starts an
// extension: one in a folder name does not.
void LoadDebugInfoBeside(const std::string& gamePath)
{
    const size_t dot = gamePath.find_last_of('.');
    const size_t slash = gamePath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    const std::string path = gamePath.substr(0, dot) + ".vvdebug";
    if (!FileExists(path)) return;
    size_t size = 0;
    MemoryBlock block = ReadWholeFile(path, size);
    if (block == nullptr) return;
    // The loader keeps the block; DebugInfo_Load drops it again when it does
    // not hold together.
    s_debug.block = std::move(block);
    s_debug.size = size;
    DebugInfo_Load(s_debug.block.get(), size);
}

// The variable-name tables and the global object from the link record, made
// once per run before the first chunk is read.
void MakeVariableTables()
{
    static int32_t s_globalCount = 0;
    static int32_t s_instanceCount = 0;
    if (g_pGlobalObject != nullptr) return;

    // Bytecode's VARI chunk made the name tables already, with its counts.
    int32_t variGlobals = -1, variInstances = -1;
    VARI_GetCounts(&variGlobals, &variInstances);
    if (!g_CompiledCode && variGlobals >= 0) {
        g_pGlobalObject = VVObjectBase_Alloc(std::max(variGlobals, variInstances), VALUE_UNSET, false);
        return;
    }

    GameLinkRecord* record = Code_LinkRecord();
    if (record != nullptr) {
        if (record->globalCount > 0) s_globalCount = record->globalCount;
        if (record->instanceCount > 0) s_instanceCount = record->instanceCount;
    }
    Variable_InitNameTables(s_globalCount, s_instanceCount);
    if (record != nullptr && record->variableNames != nullptr) {
        int32_t position = 0;
        for (LinkNameEntry** entry = record->variableNames; *entry != nullptr; ++entry, ++position) {
            const char* name = (*entry)->name;
            if (name == nullptr) continue;
            if (position < s_instanceCount)
                Variable_RegisterName(name, kVariableScopeInstance, position);
            if (position < s_globalCount) Variable_RegisterName(name, kVariableScopeGlobal, position);
            if ((*entry)->id == -1) (*entry)->id = Variable_BuiltInFind(name);
        }
    }
    // The global object's slot n is global variable n; every slot starts unset.
    g_pGlobalObject =
        VVObjectBase_Alloc(std::max(s_globalCount, s_instanceCount), VALUE_UNSET, false);
}

bool DispatchChunk(const uint8_t* data, size_t size, const GameDataChunk& chunk, bool& unknown)
{
    ByteReader body =
        ByteReader(data, size, chunk.name).Window(chunk.bodyOffset, chunk.bodySize, chunk.name);
    switch (chunk.tag) {
    case kTagGEN7:
    case kTagGENL:
        g_GameDataHeader.formatVariant = kFormatVariantGEN7;
        return GameData_ReadGEN8(body);
    case kTagGEN8:
        return GameData_ReadGEN8(body);
    default:
        break;
    }
    const ChunkReaderEntry* entry = FindReaderEntry(chunk.tag);
    if (entry == nullptr) {
        g_pDebugConsole->Output("unknown Chunk %s:%d\n", chunk.name, int32_t(chunk.tag));
        unknown = true;
        return true;
    }
    if (entry->reader == nullptr) {
        g_pTraceConsole->Output("Chunk %s has no reader in this build: skipped\n", chunk.name);
        return true;
    }
    return entry->reader(body);
}

// The compiled code was made with its own game data. A game whose CODE
// entries are not the code table, or that binds a code index past the table
// or to a function of the other kind, would call functions through the wrong
// type or silently run nothing: it is refused before any of its code runs.
bool CodeBelongsToTheExecutable()
{
    const CodeBindingRefusals refused = Code_TakeBindingRefusals();
    std::string why = Code_ChunkMismatch(Code_LinkRecord());
    int32_t more = refused.count;
    if (why.empty() && refused.count > 0) {
        why = refused.first;
        --more;
    }
    if (why.empty()) return true;
    if (more > 0) why += "; " + std::to_string(more) + " more code bindings do not match";
    g_pOutputConsole->Output("The game data does not belong to this executable: %s\n", why.c_str());
    Run_ReportStartFailure("The game data does not belong to this executable (" +
                           s_game.gameFilePath + "): " + why);
    return false;
}

// A game whose data a reader refused does not start: the reason the debug
// console has goes to standard error as well, where a headless run's caller
// looks. `chunk` names the chunk when the reader said nothing more.
bool RefuseUnreadable(const std::string& chunk)
{
    std::string why = ByteReader::LastFailure();
    if (why.empty()) why = chunk.empty() ? std::string("it does not hold together") : "chunk " + chunk;
    Run_ReportStartFailure("The game data is damaged and cannot be read (" + s_game.gameFilePath +
                           "): " + why);
    return false;
}

// A chunk as a refusal names it: its letters, which show a byte that is no
// printable letter as '?', its tag's bytes in hex and its data offset.
std::string ChunkDescription(const GameDataChunk& chunk)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s (tag bytes %02X %02X %02X %02X) at %zu", chunk.name, chunk.tag & 0xFFu,
                  (chunk.tag >> 8) & 0xFFu, (chunk.tag >> 16) & 0xFFu, chunk.tag >> 24, chunk.start);
    return text;
}

// The preparation steps of modules that do not exist yet: nothing to prepare.
bool PrepareNothing()
{
    return true;
}

bool PrepareSounds()
{
    Audio_SetNoAudio(g_RunnerSwitches.noAudio);
    Audio_SetNewSystem(g_GameOptions.newAudioSystem);
    return Sound_Prepare();
}

struct PrepareStep {
    const char* trace;    // null: the step announces itself
    bool (*run)();
    const char* failure;  // null: the step cannot fail
};

const PrepareStep kPrepareSteps[] = {
    {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
    {nullptr, Code_Constant_Prepare, "Failed to define the constants."},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", PrepareNothing, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", PrepareNothing, nullptr},
    {"Sound_Prepare() \n", PrepareSounds, "Failed to prepare the sounds."},
};

// A debug table: its count word fits the file and the entries fit the chunk.
bool KeepDebugTable(ByteReader body, size_t& table, bool& present)
{
    uint32_t count = 0;
    if (!body.u32(count)) return body.fail("no count");
    if (!body.require(count, 4)) return body.fail("%u entries do not fit the chunk", count);
    table = body.blockOffset() - 4;
    present = true;
    return true;
}

// A word of the debug-information file; false when it lies outside the file.
bool DebugWordAt(uint64_t offset, uint32_t& value)
{
    ByteReader r(s_debug.block.get(), s_debug.size, "debug information");
    return offset <= s_debug.size && r.seek(size_t(offset)) && r.u32(value);
}

// Entry `index` of a debug table, a file offset; 0 when outside the table.
uint32_t DebugTableEntry(size_t table, int32_t index)
{
    uint32_t count = 0, offset = 0;
    if (index < 0 || !DebugWordAt(table, count) || uint32_t(index) >= count) return 0;
    return DebugWordAt(table + 4 + uint64_t(index) * 4, offset) ? offset : 0;
}

} // namespace

void GameData_SetChunkReader(uint32_t tag, GameDataChunkReader reader)
{
    if (ChunkReaderEntry* entry = FindReaderEntry(tag))
        entry->reader = reader;
    else
        ChunkReaders().push_back({tag, reader});
}

GameDataChunkReader GameData_GetChunkReader(uint32_t tag)
{
    const ChunkReaderEntry* entry = FindReaderEntry(tag);
    return entry != nullptr ? entry->reader : nullptr;
}

void Runner_SetLinkRecordInit(GameLinkRecordInit init)
{
    s_linkRecordInit = init;
}

bool RunnerLoadGame()
{
    g_pTraceConsole->Output("RunnerLoadGame: %s\n", g_RunnerSwitches.gameFile.c_str());
    Runner_FreeGameData();

    s_game.linkRecord = std::make_unique<GameLinkRecord>();
    GameLinkRecord* record = s_game.linkRecord.get();
    if (s_linkRecordInit != nullptr) s_linkRecordInit(record);
    Code_SetLinkRecord(record);
    const bool embedded = record->gameData != nullptr && record->gameDataSize > 0;

    // A game file given by "-game", or "data.fgd" beside the executable,
    // replaces the embedded data.
    std::string& path = s_game.gameFilePath;
    bool readFile = true;
    bool pickerShown = false;
    if (!g_RunnerSwitches.gameFile.empty()) {
        path = g_RunnerSwitches.gameFile;
        g_pTraceConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    } else if (embedded) {
        path = Win32_GetExePath();
        readFile = false;
    } else if (std::optional<std::string> picked = Win32_AskGameFile(&pickerShown)) {
        // No game anywhere: the player may pick one (never in a headless run).
        path = *picked;
    }

    if (!path.empty()) {
        s_game.gameFolder = FolderOf(path);
        const std::string rule(73, '#');
        g_pTraceConsole->Output("%s\n####!!!!$$$$$$ pwd - %s\n%s\n", rule.c_str(),
                                FolderOf(path).c_str(), rule.c_str());
        g_pTraceConsole->Output("ZIZ Game launching. Game file: %s\n", path.c_str());
        std::string_view carried;
        if (!readFile && record->gameOptions != nullptr)
            carried = std::string_view(record->gameOptions, record->gameOptionsSize);
        LoadOptionsIni(path, carried);
        LoadDebugInfoBeside(path);
        g_pTraceConsole->Output("Reading File %s\n", path.c_str());
    }

    s_game.embeddedData = !readFile;
    if (!readFile) {
        // The private copy: fix-ups made while loading stay out of the embedded image.
        s_game.dataSize = record->gameDataSize;
        s_game.data.reset(static_cast<uint8_t*>(MEMORY_ALLOC(s_game.dataSize)));
        std::memcpy(s_game.data.get(), record->gameData, s_game.dataSize);
    } else if (!path.empty()) {
        s_game.data = ReadWholeFile(path, s_game.dataSize);
        if (s_game.data != nullptr)
            g_pTraceConsole->Output("Loaded File %s(%zu)\n", path.c_str(), s_game.dataSize);
        else
            g_pOutputConsole->Output("FAILED to load File %s\n", path.c_str());
    }

    if (GameData_BeginsWithFORM(s_game.data.get(), s_game.dataSize))
        g_pTraceConsole->Output("IFF wad found\n");
    if (s_game.data == nullptr) {
        if (path.empty())
            g_pDebugConsole->Output("No game data: none is embedded, there is no data.fgd beside "
                                    "the executable and no -game FILE was given.\n");
        char message[4200];
        std::snprintf(message, sizeof(message), "Unable to find game!!: %s", path.c_str());
        // The player who closed the picker without a file knows; a box would
        // only say it again.
        if (!(pickerShown && path.empty())) Dialog_ShowMessage(message);
        g_pDebugConsole->Output("%s\n", message);
        // Boxes are not shown in every mode; standard error always says why.
        Run_ReportStartFailure(path.empty() ? std::string("No game data: none is embedded, there is no data.fgd "
                                                          "beside the executable and no -game FILE was given.")
                                            : "The game data cannot be read: " + path);
        if (g_LaunchedGame) g_PendingRoomChange = kRoomChangeEndGame;
        return false;
    }
    Run_SetGameParameter(path.c_str());
    GameData_SetBlock(s_game.data.get(), s_game.dataSize);
    return true;
}

uint8_t* Runner_GameData()
{
    return s_game.data.get();
}

size_t Runner_GameDataSize()
{
    return s_game.dataSize;
}

const std::string& Runner_GameFilePath()
{
    return s_game.gameFilePath;
}

const std::string& Runner_GameFolder()
{
    return s_game.gameFolder;
}

const IniFile* Runner_IniFile()
{
    return s_game.ini.get();
}

bool LoadGameData()
{
    g_pTraceConsole->Output("LoadGameData()\n");
    return GameData_ProcessChunks(s_game.data.get(), s_game.dataSize);
}

bool GameData_ProcessChunks(const uint8_t* data, size_t size)
{
    g_pTraceConsole->Output("initialise everything!\n");
    Script_Clear();
    Extension_Reset();
    Background_DeleteAll();
    Font_Reset();
    // The entries of a game read before lay in a copy that is gone; a TXTR
    // read ahead of this game's TPAG must not patch through them.
    Texture_SetPageEntryChunk(nullptr, 0);
    Object_Init();
    Path_Init();
    TimeLine_Init();
    g_GameDataHeader.roomOrder.clear();
    Option_SetDefaults();
    // The newer runtime model draws a room without views through a default
    // camera, made before the rooms make theirs.
    if (g_NewerRuntimeModel) {
        CCameraManager_Reset();
        const CCamera* camera = CCameraManager_CreateCamera();
        g_DefaultCamera = camera != nullptr ? camera->id : -1;
    }

    MakeVariableTables();

    if (data == nullptr) return false;
    // Nothing is read from a container that does not hold together.
    ByteReader::ForgetLastFailure();
    if (!GameData_CheckContainer(data, size, "game data")) return RefuseUnreadable("");

    Code_TakeBindingRefusals();  // those of an earlier game are not this one's
    bool unknown = false;
    std::string firstUnknown, failed;
    const bool read = GameData_WalkChunks(data, size, "game data", [&](const GameDataChunk& chunk) {
        g_pTraceConsole->Output("Process Chunk: %s   %d\n", chunk.name, int(chunk.bodySize));
        if (chunk.bodySize == 0) return true;
        MemoryManager_PushTag(chunk.name);
        const bool wasUnknown = unknown;
        const bool ok = DispatchChunk(data, size, chunk, unknown);
        MemoryManager_PopTag();
        if (unknown && !wasUnknown) firstUnknown = ChunkDescription(chunk);
        if (!ok) failed = chunk.name;
        return ok;
    });
    if (!read) return RefuseUnreadable(failed);
    if (!CodeBelongsToTheExecutable()) return false;

    // The compiled code was made for the embedded data: a name it needs that
    // nothing provides stops that game. Another game file (a test scene, a
    // benchmark) need not carry the compiled game's extensions; the names are
    // still reported, and a call that reaches a missing one stops with an error.
    if (!Code_ResolveLinkNames(Code_LinkRecord()) && s_game.embeddedData) return false;
    if (unknown) {
        ByteReader::ForgetLastFailure();
        return RefuseUnreadable(firstUnknown + ", a chunk this runner does not know");
    }
    return true;
}

bool DebugInfo_Load(const uint8_t* data, size_t size)
{
    s_debug.hasLineTables = s_debug.hasSourceTables = s_debug.hasInstances = false;
    if (data == nullptr) return false;
    if (data != s_debug.block.get()) {
        // A block of the caller's: the tables refer to a copy the loader owns.
        s_debug.block.reset(static_cast<uint8_t*>(MEMORY_ALLOC(size)));
        std::memcpy(s_debug.block.get(), data, size);
        s_debug.size = size;
        data = s_debug.block.get();
    }
    DebugInfo tables;
    const bool read = GameData_WalkChunks(data, size, "debug information", [&](const GameDataChunk& chunk) {
        g_pTraceConsole->Output("Process Chunk: %s   %d\n", chunk.name, int(chunk.bodySize));
        if (chunk.bodySize == 0) return true;
        ByteReader body =
            ByteReader(data, size, chunk.name).Window(chunk.bodyOffset, chunk.bodySize, chunk.name);
        if (chunk.tag == GameData_Tag("DBGI"))
            return KeepDebugTable(body, tables.lineTables, tables.hasLineTables);
        if (chunk.tag == GameData_Tag("SCPT"))
            return KeepDebugTable(body, tables.sourceTables, tables.hasSourceTables);
        if (chunk.tag == GameData_Tag("INST"))
            return KeepDebugTable(body, tables.instances, tables.hasInstances);
        return true;
    });
    if (!read) {
        g_pDebugConsole->Output("The debug information is ignored.\n");
        s_debug = DebugInfo{};
        return false;
    }
    tables.block = std::move(s_debug.block);
    tables.size = s_debug.size;
    s_debug = std::move(tables);
    return true;
}

bool DebugInfo_Present()
{
    return s_debug.block != nullptr;
}

const char* DebugInfo_GetSource(int32_t codeIndex)
{
    if (!s_debug.hasSourceTables) return nullptr;
    const uint32_t recordOffset = DebugTableEntry(s_debug.sourceTables, codeIndex);
    if (recordOffset == 0) return nullptr;
    uint32_t textOffset = 0;
    const char* text = nullptr;
    const ByteReader file(s_debug.block.get(), s_debug.size, "debug information");
    if (!DebugWordAt(recordOffset, textOffset) || !file.textAt(textOffset, text)) return nullptr;
    return text;
}

bool DebugInfo_GetLineTable(int32_t codeIndex, const uint8_t** words, uint32_t* count)
{
    if (!s_debug.hasLineTables) return false;
    const uint32_t offset = DebugTableEntry(s_debug.lineTables, codeIndex);
    if (offset == 0) return false;
    uint32_t wordCount = 0;
    const uint8_t* span = nullptr;
    const ByteReader file(s_debug.block.get(), s_debug.size, "debug information");
    if (!DebugWordAt(offset, wordCount) ||
        !file.spanAt(uint64_t(offset) + 4, uint64_t(wordCount) * 4, span))
        return false;
    if (words != nullptr) *words = span;
    if (count != nullptr) *count = wordCount;
    return true;
}

int32_t DebugInfo_InstanceCount()
{
    if (!s_debug.hasInstances) return 0;
    uint32_t count = 0;
    if (!DebugWordAt(s_debug.instances, count)) return 0;
    return int32_t(std::min<uint32_t>(count, INT32_MAX));
}

uint32_t DebugInfo_InstanceRecord(int32_t index)
{
    return s_debug.hasInstances ? DebugTableEntry(s_debug.instances, index) : 0;
}

bool PrepareGame()
{
    for (const PrepareStep& step : kPrepareSteps) {
        if (step.trace != nullptr) g_pTraceConsole->Output("%s", step.trace);
        if (!step.run() && step.failure != nullptr) {
            Dialog_ShowMessage(step.failure);
            g_pDebugConsole->Output("%s\n", step.failure);
            return false;
        }
    }
    g_pTraceConsole->Output("InitGraphics() \n");
    g_pTraceConsole->Output("Finished PrepareGame() \n");
    return true;
}

void Runner_FreeGameData()
{
    GameData_SetBlock(nullptr, 0);
    Language_Clear();
    Code_ClearChunk();
    GameData_ClearHeader();
    if (s_game.linkRecord != nullptr && Code_LinkRecord() == s_game.linkRecord.get())
        Code_SetLinkRecord(nullptr);
    s_game = LoadedGame{};
    s_debug = DebugInfo{};
}
