#include "support/SaveGamePlay.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Target.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "draw/Texture_Pages.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/JS_Object.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Main.h"
#include "shell/Run_StartUp.h"
#include "shell/Runner_Form.h"
#include "support/FormWriter.h"
#include "support/ManualClock.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"

namespace {

enum : int32_t { kKeeper, kShip, kRock };
// The copy is made by the game itself at its start, in every run.
enum : int32_t { kDock, kOrbit, kDockCopy };
constexpr int32_t kGlobals = 2, kInstanceVariables = 2;
constexpr int32_t kKeeperId = 100001, kPlacedRockId = 100002;
// Ships before the keeper in the dock's order: a walk of the room reads
// sixteen instances ahead, so the persistent keeper that leaves the room,
// seventeenth of the eighteen it walks at its change, is read ahead from the
// walk's first step.
constexpr int32_t kShipsAhead = 16;
constexpr int32_t kWidth = 320, kHeight = 240;
// Turns of the main loop that only a hang would need: the opening takes two.
constexpr int kOpeningTurns = 50;

// ---- The game's own code ----------------------------------------------------

// How far the game's opening is, and where it puts the save it writes. Once
// it has saved, the game only plays.
struct Opening {
    int step = 0;
    bool done = false;
    std::vector<uint8_t>* written = nullptr;
};
Opening s_opening;

RValue Real(double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    return v;
}

RValue Text(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

double Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    return SaveGamePlay_Call(SaveGamePlay_Builtin(name), std::move(args), self, self);
}

void SetBuiltIn(const char* name, double value, CInstance* self = nullptr)
{
    const int id = Variable_BuiltInFind(name);
    if (id < 0) std::abort();
    RValue v = Real(value);
    Variable_BuiltInEntry(id).setter(self, ARRAY_INDEX_NONE, &v);
    RValue_Release(&v);
}

CInstance* Made(double id)
{
    return Instance_FindById(int32_t(id));
}

void SetSlot(CInstance* instance, int32_t slot, double value)
{
    if (instance != nullptr) RValue_SetReal(Game_SelfSlot(instance, slot), value);
}

// In the first room: ships ahead of the keeper, a ship with its variables,
// the placed rock deactivated (the copy's stays active), a layer made at run
// time with a sprite and a tile map, a tile, a camera, the cursor and the
// score; then to the copy of the room, leaving this one kept.
void OpenInDock()
{
    // Of one shape with the ship below, so that the saved room's instances
    // are a run of records whose fields the variants change a few at a time.
    for (int32_t i = 0; i < kShipsAhead; ++i) {
        CInstance* ahead = Made(Call("instance_create_depth", {Real(8.0 * i), Real(120), Real(-20), Real(kShip)}));
        SetSlot(ahead, 0, 100);
        SetSlot(ahead, 1, i);
    }
    RValue_SetReal(Game_GlobalSlot(0), 5);
    RValue_Release(Game_GlobalSlot(1));
    *Game_GlobalSlot(1) = Text("orbit");
    CInstance* ship = Made(Call("instance_create_depth", {Real(40), Real(40), Real(0), Real(kShip)}));
    SetSlot(ship, 0, 3);
    SetSlot(ship, 1, 7);
    if (ship != nullptr) SetBuiltIn("hspeed", 1, ship);
    Call("instance_deactivate_object", {Real(kRock)});
    const double layer = Call("layer_create", {Real(-10), Text("Run")});
    Call("layer_sprite_create", {Real(layer), Real(16), Real(16), Real(0)});
    const double map = Call("layer_tilemap_create", {Real(layer), Real(0), Real(0), Real(0), Real(2), Real(2)});
    Call("tilemap_set", {Real(map), Real(1), Real(1), Real(0)});
    Call("tile_add", {Real(0), Real(0), Real(0), Real(8), Real(8), Real(32), Real(32), Real(1000)});
    Call("camera_create", {});
    SetBuiltIn("cursor_sprite", 0);
    SetBuiltIn("score", 120);
    SetBuiltIn("lives", 3);
    SetBuiltIn("health", 75);
    Call("room_goto", {Real(kDockCopy)});
}

// In the copy of the first room, whose placed keeper and rock stand under
// ids of their own beside the keeper carried in: on to the second room,
// leaving the copy kept too.
void OpenInDockCopy()
{
    Call("room_goto", {Real(kOrbit)});
}

// In the second room: another ship, a layer, two tiles and a virtual key;
// then the way back to the first room is asked for and the game saved in the
// same step.
void OpenInOrbit()
{
    CInstance* ship = Made(Call("instance_create_depth", {Real(100), Real(60), Real(-5), Real(kShip)}));
    SetSlot(ship, 0, 9);
    const double layer = Call("layer_create", {Real(5), Text("Orbit")});
    Call("layer_sprite_create", {Real(layer), Real(24), Real(24), Real(0)});
    for (double x : {64.0, 72.0})
        Call("tile_add", {Real(0), Real(8), Real(0), Real(8), Real(8), Real(x), Real(64), Real(900)});
    // A room's end lets go of the virtual keys: this one is added in the room saved.
    Call("virtual_key_add", {Real(0), Real(0), Real(32), Real(32), Real(65)});
    Call("room_goto", {Real(kDock)});
    const int32_t buffer = Buffer_Create(1024, eBuffer_Grow, 1);
    Call("game_save_buffer", {Real(buffer)});
    const IBuffer* saved = Buffer_FromIndex(buffer);
    s_opening.written->assign(saved->m_pData, saved->m_pData + saved->m_usedSize);
    Buffer_FreeIndex(buffer);
    s_opening.done = true;
}

// Every run of the game makes the copy of the first room, at its start: a
// save holds it as any room of the game.
void fsl_keeper_Create(CInstance*, CInstance*)
{
    if (!Room_Exists(kDockCopy)) Call("room_duplicate", {Real(kDock)});
}

void fsl_keeper_Step(CInstance* self, CInstance*)
{
    // The copy's keeper plays, and leaves the opening to the first.
    if (s_opening.done || self->id != kKeeperId) {
        Game_AddInPlace(Game_GlobalSlot(0), 1);
        return;
    }
    if (++s_opening.step == 1) OpenInDock();
    else if (s_opening.step == 2) OpenInDockCopy();
    else if (s_opening.step == 3) OpenInOrbit();
}

void fsl_ship_Step(CInstance* self, CInstance*)
{
    Game_AddInPlace(Game_SelfSlot(self, 0), -1);
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_keeper_Step", {fsl_keeper_Step}},
    {"fsl_ship_Step", {fsl_ship_Step}},
    {"fsl_keeper_Create", {fsl_keeper_Create}},
};

void FillRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(s_codeTable));
    record->codeTable = s_codeTable;
    record->globalCount = kGlobals;
    record->instanceCount = kInstanceVariables;
}

std::vector<uint8_t> GameData()
{
    FormWriter form;
    SaveGamePlay_Header(form, kWidth, kHeight, kPlacedRockId);
    FormBackground tiles;
    tiles.name = "bg_tiles";
    tiles.tileSet = true;
    tiles.tileWidth = tiles.tileHeight = 8;
    tiles.columns = 2;
    tiles.tileIds = {0, 1};
    Form_AddBlockAndSheet(form, std::vector<uint8_t>(16 * 8 * 4, 0xFF), tiles);
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_keeper_Step", 0}, {"fsl_ship_Step", 0}, {"fsl_keeper_Create", 0}};
    form.AddCODE(code);
    auto [keeper, ship, rock] = SaveGamePlay_Objects();
    keeper.events[0] = {{0, {2}}};
    form.AddOBJT({keeper, ship, rock});

    auto [dock, orbit, instances, back] = SaveGamePlay_Rooms(kWidth, kHeight, kShip);
    FormRoomInstance placed, placedRock;
    placed.object = kKeeper;
    placed.id = kKeeperId;
    placedRock.object = kRock;
    placedRock.id = kPlacedRockId;
    placedRock.x = placedRock.y = 200;
    dock.instances = {placed, placedRock};
    instances.words = {2, uint32_t(kKeeperId), uint32_t(kPlacedRockId)};
    dock.layers = {instances, back};
    instances.words = {0};
    orbit.layers = {instances};
    form.AddROOM({dock, orbit});
    form.AddSTRG();
    return form.Finish();
}

// ---- Watching the game ------------------------------------------------------

// What the game must hold after every frame: each instance and layer of the
// running room is the one its id finds, and every instance id is one.
std::string Problem()
{
    CRoom* room = Run_Room;
    if (!g_GameRunning || room == nullptr) return {};
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next) {
            if (in->id < kInstanceIdBase) return "instance id " + std::to_string(in->id) + " is not an instance id";
            if (Instance_FindById(in->id) != in)
                return "instance " + std::to_string(in->id) + " is not the instance its id finds";
        }
    for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        if (Room_FindLayerById(room, layer->id) != layer)
            return "layer " + std::to_string(layer->id) + " is not the layer its id finds";
    return {};
}

// Where the game stands after a frame: in a room it has, and keeping only
// rooms it has. A room change to an index it has no room for would run an
// empty room, and the next save would write a slot for every index below
// it; a kept room of no room is one that no room change reaches.
std::string RoomProblem()
{
    if (!g_GameRunning || Run_Room == nullptr) return {};
    if (!Room_Exists(g_CurrentRoomIndex))
        return "the game runs room " + std::to_string(g_CurrentRoomIndex) + ", which room_exists denies";
    for (size_t slot = 0; slot < KeptRooms.size(); ++slot)
        if (KeptRooms[slot] != nullptr && !Room_Exists(int32_t(slot)))
            return "the game keeps room " + std::to_string(slot) + ", which room_exists denies";
    return {};
}

// Cells of a tile map read back: past them only the last is.
constexpr int64_t kCellsReadBack = 64;

// What game code reads back of the running room after a load: each tile by
// its id, each tile map's size, cells and frame, each view's camera. A tile
// that its own id does not find is a problem.
std::string ReadBack()
{
    CRoom* room = Run_Room;
    if (!g_GameRunning || room == nullptr) return {};
    for (int32_t i = 0; i < room->m_Tiles.count; ++i) {
        const RoomTile tile = room->m_Tiles.tiles[i];
        const std::string named = "tile " + std::to_string(tile.id);
        if (Call("tile_exists", {Real(tile.id)}) != 1.0) return named + " is not found by its id";
        // Its id finds this tile: another of the same id stands elsewhere.
        const double x = Call("tile_get_x", {Real(tile.id)}), y = Call("tile_get_y", {Real(tile.id)});
        if ((x != double(tile.x) && tile.x == tile.x) || (y != double(tile.y) && tile.y == tile.y))
            return named + " is not the tile its id finds";
        for (const char* name : {"tile_get_depth", "tile_get_width", "tile_get_background"}) Call(name, {Real(tile.id)});
    }
    for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next) {
        const double map = Call("layer_tilemap_get_id", {Real(layer->id)});
        if (map < 0) continue;
        for (const char* name : {"tilemap_get_x", "tilemap_get_y", "tilemap_get_tileset", "tilemap_get_frame"})
            Call(name, {Real(map)});
        const int64_t width = int64_t(Call("tilemap_get_width", {Real(map)}));
        const int64_t height = int64_t(Call("tilemap_get_height", {Real(map)}));
        const int64_t cells = std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0);
        for (int64_t cell = 0; cell < std::min(cells, kCellsReadBack); ++cell)
            Call("tilemap_get", {Real(map), Real(double(cell % width)), Real(double(cell / width))});
        for (int64_t x : {width - 1, width, int64_t(-1)})
            Call("tilemap_get", {Real(map), Real(double(x)), Real(double(height - 1))});
    }
    for (int32_t view = 0; view < 8; ++view) {
        const double camera = Call("view_get_camera", {Real(view)});
        for (const char* name : {"camera_get_view_x", "camera_get_view_y", "camera_get_view_width",
                                 "camera_get_view_height", "camera_get_view_angle", "camera_get_view_target"})
            Call(name, {Real(camera)});
    }
    return {};
}

// What game code does in the step of its load, before the frame's end acts
// on the saved room change: an instance and a tile made in the room as
// loaded, where the save's last ones stand. A counter left below an id the
// load holds shows as two things of one id.
void MakeInTheStepOfTheLoad()
{
    Call("instance_create_depth", {Real(24), Real(24), Real(0), Real(kShip)});
    Call("tile_add", {Real(0), Real(0), Real(0), Real(8), Real(8), Real(40), Real(40), Real(700)});
}

// What a game does after a load, a frame (`turn`, false when the play has
// to end) between its steps: the deactivated activated; an instance, tile,
// layer with a sprite and a tile map and a camera made, an instance
// destroyed; the layer and camera destroyed; every kept room visited, and
// back.
template <typename Turn> bool PlayOn(Turn& turn)
{
    Call("instance_activate_all", {});
    Call("instance_create_depth", {Real(20), Real(20), Real(0), Real(kShip)});
    Call("tile_add", {Real(0), Real(0), Real(0), Real(8), Real(8), Real(48), Real(48), Real(800)});
    const double layer = Call("layer_create", {Real(7), Text("Played")});
    Call("layer_sprite_create", {Real(layer), Real(4), Real(4), Real(0)});
    const double map = Call("layer_tilemap_create", {Real(layer), Real(0), Real(0), Real(0), Real(2), Real(2)});
    Call("tilemap_set", {Real(map), Real(1), Real(1), Real(0)});
    const double camera = Call("camera_create", {});
    if (Run_Room != nullptr) {
        if (CInstance* last = Run_Room->m_Active.GetLast()) Call("instance_destroy", {Real(last->id)});
    }
    if (!turn()) return false;
    Call("layer_destroy", {Real(layer)});
    Call("camera_destroy", {Real(camera)});
    if (!turn()) return false;
    // Every kept room visited, and back: their instances, tiles and layers
    // run as the running room's. The slots are as many as the load held.
    const int32_t home = g_CurrentRoomIndex;
    std::vector<int32_t> kept;
    for (size_t slot = 0; slot < KeptRooms.size(); ++slot)
        if (KeptRooms[slot] != nullptr && int32_t(slot) != home) kept.push_back(int32_t(slot));
    kept.push_back(home);
    for (int32_t slot : kept) {
        Call("room_goto", {Real(slot)});
        if (!turn()) return false;
    }
    return turn();
}

class RecordingBuffer final : public Buffer_Standard {
public:
    using Buffer_Standard::Buffer_Standard;
    int32_t Read(int32_t type, RValue* value) override
    {
        SaveRead read{m_position, type, IBuffer_TypeSize(type)};
        // A text's bytes run to its end byte, which they hold.
        if (type == eBuffer_String) {
            const uint8_t* from = m_pData + m_position;
            const void* end = std::memchr(from, 0, size_t(std::max(m_usedSize - m_position, 0)));
            read.width = end != nullptr ? int32_t(static_cast<const uint8_t*>(end) - from) + 1 : 0;
        }
        reads.push_back(read);
        return Buffer_Standard::Read(type, value);
    }
    std::vector<SaveRead> reads;
};

} // namespace

std::vector<uint8_t> SaveOfGame()
{
    Buffer_Standard buffer(1024, eBuffer_Grow, 1);
    Game_SaveToBuffer(&buffer);
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
}

bool LoadDirectly(const std::vector<uint8_t>& bytes)
{
    Buffer_Standard buffer(std::max<int32_t>(int32_t(bytes.size()), 1), eBuffer_Fixed, 1);
    if (!bytes.empty()) std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
    buffer.m_usedSize = int32_t(bytes.size());
    return Game_LoadFromBuffer(&buffer);
}

std::vector<uint8_t> SaveOfGameHoldingStructs()
{
    const std::vector<uint8_t> asItStands = SaveOfGame();
    const auto newStruct = [] {
        RValue object;
        JS_SetObjectValue(&object, JS_NewPlainObject());
        return object;
    };
    RValue object = newStruct();
    RValue_Assign(Game_GlobalSlot(0), &object);
    RValue_Release(&object);
    // [1, struct, [struct]]
    const double one = 1;
    RValue holder, inner;
    RValue_SetUndefined(&holder);
    RValue_SetUndefined(&inner);
    Array_CreateFromReals(holder, 1, &one);
    object = newStruct();
    RValue_SetIndexed(&holder, &object, 1);
    RValue_SetIndexed(&inner, &object, 0);
    RValue_SetIndexed(&holder, &inner, 2);
    RValue_Assign(Game_GlobalSlot(1), &holder);
    RValue_Release(&inner);
    RValue_Release(&holder);
    RValue_Release(&object);
    const std::vector<uint8_t> holding = SaveOfGame();
    LoadDirectly(asItStands);
    return holding;
}

// ---- The run ----------------------------------------------------------------

struct HeadlessGameRun::Held {
    ManualClock clock;
    DummyConsole quiet;
    tagIConsole* consoles[3] = {};
    bool headless = false, newerModel = false, newerModelData = false;
    bool errorFlag = false, fatalShown = false, errorOccurred = false;
    RunnerSwitches switches;
};

HeadlessGameRun::HeadlessGameRun(std::string file, const std::vector<uint8_t>& game,
                                 void (*fillRecord)(GameLinkRecord*))
    : m_file(std::move(file)), m_fillRecord(fillRecord)
{
    std::ofstream(m_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(game.data()), std::streamsize(game.size()));
    m_held = std::make_unique<Held>();
    Held& held = *m_held;
    held.clock.SetStep(1000);  // frame waits end without wall time
    held.consoles[0] = g_pDebugConsole;
    held.consoles[1] = g_pOutputConsole;
    held.consoles[2] = g_pTraceConsole;
    g_pDebugConsole = g_pOutputConsole = g_pTraceConsole = &held.quiet;
    held.headless = g_Headless;
    held.newerModel = g_NewerRuntimeModel;
    held.newerModelData = g_GameDataHeader.newerRuntimeModel;
    held.switches = g_RunnerSwitches;
    held.errorFlag = g_ErrorFlag;
    held.fatalShown = g_FatalErrorShown;
    held.errorOccurred = g_ErrorOccurred;
}

HeadlessGameRun::~HeadlessGameRun()
{
    if (m_running) End();
    const Held& held = *m_held;
    g_pDebugConsole = held.consoles[0];
    g_pOutputConsole = held.consoles[1];
    g_pTraceConsole = held.consoles[2];
    g_Headless = held.headless;
    // The game's data set the newer model for the process.
    g_NewerRuntimeModel = held.newerModel;
    g_GameDataHeader.newerRuntimeModel = held.newerModelData;
    g_RunnerSwitches = held.switches;
    g_ErrorExitCode = 0;
    // A fatal error of a save of another game drops every report after
    // it: a run after this one must say its own errors.
    g_ErrorFlag = held.errorFlag;
    g_FatalErrorShown = held.fatalShown;
    g_ErrorOccurred = held.errorOccurred;
}

void HeadlessGameRun::Start()
{
    if (m_running) End();
    Runner_SetLinkRecordInit(m_fillRecord);
    Run_Arguments() = {"orbit-courier", "-headless", "-game", m_file};
    g_FirstPass = true;
    g_ErrorFlag = g_FatalErrorShown = g_ErrorOccurred = false;
    Run_BeginPass();
    m_running = true;
}

void HeadlessGameRun::End()
{
    Run_EndPass();
    // The runner lets go of the game's texture pages at the next game's
    // load; a test that reads pages without one must not find these.
    Texture_SetPageEntryChunk(nullptr, 0);
    Runner_SetLinkRecordInit(nullptr);
    g_ErrorExitCode = 0;
    m_running = false;
}

// ---- What the builtin sweep's game shares -----------------------------------

int SaveGamePlay_Builtin(const char* name)
{
    int id = -1;
    if (!Function_Find(name, &id)) {
        std::fprintf(stderr, "the small game calls %s, which is not a builtin\n", name);
        std::abort();
    }
    return id;
}

double SaveGamePlay_Call(int index, std::vector<RValue> args, CInstance* self, CInstance* other)
{
    RValue result;
    RValue_SetUndefined(&result);
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    Code_CallBuiltinByIndex(self, other, result, int(args.size()), index, pointers.data());
    for (RValue& a : args) RValue_Release(&a);
    const uint32_t kind = RValue_Kind(&result);
    const double value = kind == VALUE_REAL || kind == VALUE_BOOL ? result.val : -1.0;
    RValue_Release(&result);
    return value;
}

namespace {

std::vector<uint32_t> ViewWords(int32_t x, int32_t y, int32_t w, int32_t h, int32_t following)
{
    return {1u, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h), uint32_t(x), uint32_t(y), uint32_t(w),
            uint32_t(h), 32u, 32u, uint32_t(-1), uint32_t(-1), uint32_t(following)};
}

} // namespace

void SaveGamePlay_Header(FormWriter& form, int32_t width, int32_t height, int32_t lastInstanceId)
{
    FormGen8 header;
    header.width = width;
    header.height = height;
    header.roomOrder = {0, 1};
    header.runtimeModel = 2;
    header.lastInstanceId = lastInstanceId;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
}

SmallGameObjects SaveGamePlay_Objects()
{
    SmallGameObjects objects;
    objects.keeper.name = "obj_keeper";
    objects.keeper.persistent = true;
    objects.keeper.events[3] = {{0, {0}}};
    objects.ship.name = "obj_ship";
    objects.ship.sprite = 0;
    objects.ship.events[3] = {{0, {1}}};
    objects.rock.name = "obj_rock";
    objects.rock.sprite = 0;
    return objects;
}

SmallGameRooms SaveGamePlay_Rooms(int32_t width, int32_t height, int32_t shipObject)
{
    SmallGameRooms rooms;
    FormLayer& instances = rooms.instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    FormLayer& back = rooms.back;
    back.name = "Back";
    back.id = 2;
    back.type = 1;
    back.depth = 100;
    back.words = {1, 0, 0, 0, 0, 0, 0xFF402010u, 0, 0, 0};
    FormRoom& dock = rooms.dock;
    FormRoom& orbit = rooms.orbit;
    dock.name = "rm_dock";
    dock.persistent = true;
    dock.flags = 1;  // views on
    dock.layerFormat = 2;
    dock.width = orbit.width = width;
    dock.height = orbit.height = height;
    // Each view record makes a camera: the rooms hold only the views they use.
    dock.views = {ViewWords(0, 0, width, height, -1),
                  ViewWords(width / 2, 0, width / 2, height / 2, shipObject)};
    orbit.name = "rm_orbit";
    orbit.flags = 1;
    orbit.layerFormat = 2;
    orbit.views = {ViewWords(0, 0, width, height, shipObject)};
    return rooms;
}

// ---- The saved-game play ----------------------------------------------------

struct SaveGamePlay::Run {
    Run(std::string file, const std::vector<uint8_t>& game) : game(std::move(file), game, FillRecord) {}
    // Starts the game again when it has ended.
    void Keep()
    {
        if (game.Running() && g_GameRunning) return;
        game.Start();
        before.clear();
    }

    HeadlessGameRun game;
    // The running game's save as it stands between loads; empty when unknown.
    std::vector<uint8_t> before;
    // The save written after the last load taken and played.
    std::vector<uint8_t> next;
};

SaveGamePlay::SaveGamePlay(const std::string& folder)
{
    m_run = std::make_unique<Run>(folder + "/saves.fgd", GameData());
    s_opening = Opening{};
    s_opening.written = &m_written;
    m_run->game.Start();
    for (int turn = 0; turn < kOpeningTurns && !s_opening.done && g_GameRunning; ++turn) Run_TurnMainLoop();
}

SaveGamePlay::~SaveGamePlay()
{
    m_run.reset();
    s_opening = Opening{};
}

std::vector<SaveRead> SaveGamePlay::Reads()
{
    m_run->Keep();
    m_run->before.clear();
    RecordingBuffer buffer(int32_t(m_written.size()), eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, m_written.data(), m_written.size());
    buffer.m_usedSize = int32_t(m_written.size());
    if (!Game_LoadFromBuffer(&buffer)) return {};
    return buffer.reads;
}

std::string SaveGamePlay::IdCounters()
{
    m_run->Keep();
    m_run->before.clear();
    if (!LoadDirectly(m_written)) return "the game's own save was refused";
    const double layer = Call("layer_create", {Real(0)});
    Call("layer_destroy", {Real(layer)});
    return "camera " + std::to_string(CCameraManager_NextId()) + ", instance " +
           std::to_string(Instance_GetLastId()) + ", tile " + std::to_string(Tile_GetLastId()) + ", layer " +
           std::to_string(int64_t(layer));
}

SavePlayOutcome SaveGamePlay::LoadAndPlay(const std::vector<uint8_t>& bytes, bool inShort)
{
    SavePlayOutcome outcome = Play(bytes, inShort);
    // A game found wrong is not played further: the next load goes to a new
    // run, so that what went wrong (a room far past the game's, whose save
    // would write a slot for every index below it) holds up nothing after it.
    if (!outcome.problem.empty() && m_run->game.Running()) {
        m_run->game.End();
        m_run->before.clear();
    }
    return outcome;
}

SavePlayOutcome SaveGamePlay::Play(const std::vector<uint8_t>& bytes, bool inShort)
{
    SavePlayOutcome outcome;
    Run& run = *m_run;
    run.Keep();
    if (run.before.empty()) run.before = SaveOfGame();
    const int32_t cameraCounter = CCameraManager_NextId();
    const int32_t pending = g_PendingRoomChange;
    outcome.loaded = LoadDirectly(bytes);
    if (!outcome.loaded) {
        // The running game as it was: its save the same bytes, and the
        // counters a save does not hold where they were. A save of another
        // game's globals is a fatal error, which ends the game at the end of
        // the frame and changes nothing else.
        const bool fatal = g_PendingRoomChange == kRoomChangeErrorEnd && pending != kRoomChangeErrorEnd;
        g_PendingRoomChange = pending;
        if (SaveOfGame() != run.before) outcome.problem = "a refused load changed the running game";
        else if (CCameraManager_NextId() != cameraCounter)
            outcome.problem = "a refused load moved the camera id counter";
        if (fatal) {
            g_PendingRoomChange = kRoomChangeErrorEnd;
            Run_TurnMainLoop();
            outcome.ended = !g_GameRunning;
        }
        return outcome;
    }
    run.before.clear();

    // Playing on as a game does; the game may end at any point (a saved end
    // of the game). Each step ends the play at the first problem.
    auto check = [&](std::string problem) {
        if (outcome.problem.empty()) outcome.problem = std::move(problem);
        return outcome.problem.empty();
    };
    auto turn = [&] {
        Run_TurnMainLoop();
        outcome.ended = !g_GameRunning;
        if (!check(Problem()) || !check(RoomProblem())) return false;
        return !outcome.ended && check(ReadBack());
    };
    if (!check(Problem()) || !check(ReadBack())) return outcome;
    MakeInTheStepOfTheLoad();
    if (!check(Problem()) || !check(ReadBack())) return outcome;
    if (!turn()) return outcome;  // the saved room change at the frame's end
    if (!inShort && !PlayOn(turn)) return outcome;
    run.before = SaveOfGame();
    run.next = run.before;
    if (run.before.size() > 4 * bytes.size() + 65536) {
        check("the next save holds " + std::to_string(run.before.size()) + " bytes after a load of " +
              std::to_string(bytes.size()));
        return outcome;
    }
    // The game's own next save is taken, and plays on.
    if (!LoadDirectly(run.next)) {
        check("the game's next save is refused");
        return outcome;
    }
    outcome.reloaded = true;
    if (!check(Problem()) || !turn()) return outcome;
    run.before = SaveOfGame();
    return outcome;
}

const std::vector<uint8_t>& SaveGamePlay::Next() const
{
    return m_run->next;
}

// ---- Variants -----------------------------------------------------------------

namespace {

bool IsInteger(int32_t type)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_U64:
    case eBuffer_Bool:
        return true;
    default:
        return false;
    }
}

// The longest record a run of records is looked for in, in reads.
constexpr size_t kLongestRecord = 600;

// Outside a run of records, the same field of the record before is the
// nearest earlier read of the type whose reads before it, or after it, have
// the types of its own for kShape reads: an instance of one room against
// one of another, a view against the view before it.
constexpr size_t kShape = 24;

int32_t ShapeBefore(const std::vector<SaveRead>& reads, size_t at)
{
    auto sameTypes = [&](size_t a, size_t b, int step) {
        for (size_t k = 1; k <= kShape; ++k) {
            const int64_t i = int64_t(a) + step * int64_t(k), j = int64_t(b) + step * int64_t(k);
            if (i < 0 || j < 0 || i >= int64_t(reads.size()) || j >= int64_t(reads.size())) return false;
            if (reads[size_t(i)].type != reads[size_t(j)].type) return false;
        }
        return true;
    };
    const size_t stop = at > kLongestRecord ? at - kLongestRecord : 0;
    for (size_t j = at; j-- > stop;)
        if (reads[j].type == reads[at].type && (sameTypes(j, at, -1) || sameTypes(j, at, 1))) return int32_t(j);
    return -1;
}

// Does the count at `at` (of `records`) stand before that many records of
// `period` reads each of one shape?
bool RepeatsAfter(const std::vector<SaveRead>& reads, size_t at, size_t period, size_t records)
{
    for (size_t k = 1; k < records; ++k)
        for (size_t j = 0; j < period; ++j)
            if (reads[at + 1 + k * period + j].type != reads[at + 1 + j].type) return false;
    return true;
}

const char* TypeName(int32_t type)
{
    switch (type) {
    case eBuffer_U8: return "u8";
    case eBuffer_S8: return "s8";
    case eBuffer_U16: return "u16";
    case eBuffer_S16: return "s16";
    case eBuffer_U32: return "u32";
    case eBuffer_S32: return "s32";
    case eBuffer_U64: return "u64";
    case eBuffer_Bool: return "bool";
    case eBuffer_F32: return "f32";
    case eBuffer_F64: return "f64";
    default: return "text";
    }
}

// The read's bytes as a label's number.
std::string Shown(const std::vector<uint8_t>& bytes, const SaveRead& read)
{
    if (read.type == eBuffer_String) return std::to_string(read.width - 1) + " bytes";
    uint64_t raw = 0;
    std::memcpy(&raw, &bytes[size_t(read.offset)], size_t(read.width));
    char text[64];
    if (read.type == eBuffer_F32) {
        float f;
        std::memcpy(&f, &raw, 4);
        std::snprintf(text, sizeof(text), "%g", double(f));
    } else if (read.type == eBuffer_F64) {
        double d;
        std::memcpy(&d, &raw, 8);
        std::snprintf(text, sizeof(text), "%g", d);
    } else {
        const int shift = 64 - 8 * read.width;
        const bool isSigned = read.type == eBuffer_S8 || read.type == eBuffer_S16 || read.type == eBuffer_S32;
        if (isSigned) std::snprintf(text, sizeof(text), "%lld", (long long)(int64_t(raw << shift) >> shift));
        else std::snprintf(text, sizeof(text), "%llu", (unsigned long long)raw);
    }
    return text;
}

template <typename T> std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The value as it is, one less and one more.
template <typename T> std::vector<std::vector<uint8_t>> Around(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return {BytesOf<T>(T(value - T(1))), BytesOf<T>(T(value + T(1)))};
}

// The ends of the type, -1 and 0 (and the last two ids for 32-bit
// integers), as the bytes of the item.
std::vector<std::vector<uint8_t>> Extremes(int32_t type)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool: return {BytesOf<uint8_t>(0), BytesOf<uint8_t>(UINT8_MAX)};
    case eBuffer_S8: return {BytesOf<int8_t>(INT8_MIN), BytesOf<int8_t>(INT8_MAX), BytesOf<int8_t>(-1), BytesOf<int8_t>(0)};
    case eBuffer_U16: return {BytesOf<uint16_t>(0), BytesOf<uint16_t>(UINT16_MAX)};
    case eBuffer_S16:
        return {BytesOf<int16_t>(INT16_MIN), BytesOf<int16_t>(INT16_MAX), BytesOf<int16_t>(-1), BytesOf<int16_t>(0)};
    case eBuffer_U32:
        return {BytesOf<uint32_t>(0), BytesOf<uint32_t>(UINT32_MAX), BytesOf<uint32_t>(INT32_MAX - 1),
                BytesOf<uint32_t>(INT32_MAX)};
    case eBuffer_S32:
        return {BytesOf<int32_t>(INT32_MIN), BytesOf<int32_t>(INT32_MAX), BytesOf<int32_t>(INT32_MAX - 1),
                BytesOf<int32_t>(-1), BytesOf<int32_t>(0)};
    case eBuffer_U64: return {BytesOf<uint64_t>(0), BytesOf<uint64_t>(UINT64_MAX)};
    case eBuffer_F32: return {BytesOf<float>(-FLT_MAX), BytesOf<float>(FLT_MAX), BytesOf<float>(-1), BytesOf<float>(0)};
    case eBuffer_F64:
        return {BytesOf<double>(-DBL_MAX), BytesOf<double>(DBL_MAX), BytesOf<double>(-1), BytesOf<double>(0)};
    default: return {};
    }
}

// Records past the first two of a long run whose same field is changed in
// one variant.
constexpr uint32_t kGroupedRecords = 32;

enum : uint8_t { kTo, kGrouped, kTextCut, kTextLonger, kTextBroken, kTextUnended, kOneRecordMore, kFirstRecordGone,
                 kLastRecordGone };
constexpr uint8_t kTextChanges[] = {kTextCut, kTextLonger, kTextBroken, kTextUnended};
constexpr uint8_t kRecordChanges[] = {kOneRecordMore, kFirstRecordGone, kLastRecordGone};

} // namespace

SaveVariantSet::SaveVariantSet(const std::vector<uint8_t>& save, const std::vector<SaveRead>& reads)
    : m_save(save), m_reads(reads), m_before(reads.size(), -1), m_periodOf(reads.size(), 0)
{
    // Counts with their records: the longest record shape that repeats as
    // often as the count says. A count inside a record of a run found before
    // it counts records inside that record, and stands in every record of
    // the run with the same value (records of one shape hold as many records
    // each): a small coordinate, id or layer in a run of instances is no count.
    auto valueAt = [&](size_t at) {
        int32_t n = 0;
        std::memcpy(&n, &save[size_t(reads[at].offset)], 4);
        return n;
    };
    for (size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].type != eBuffer_S32) continue;
        const int32_t n = valueAt(i);
        if (n < 2) continue;
        size_t end = reads.size();
        bool same = true;
        for (const RecordRun& run : m_runs) {
            const size_t first = run.count + 1;
            if (i < first || i >= first + size_t(run.records) * run.period) continue;
            const size_t field = (i - first) % run.period;
            end = std::min(end, i - field + run.period);
            for (uint32_t k = 0; k < run.records && same; ++k) same = valueAt(first + k * run.period + field) == n;
        }
        if (!same || size_t(n) >= end - i) continue;
        const size_t longest = std::min(kLongestRecord, (end - i - 1) / size_t(n));
        for (size_t period = longest; period >= 1; --period)
            if (RepeatsAfter(reads, i, period, size_t(n))) {
                m_runs.push_back({uint32_t(i), uint32_t(period), uint32_t(n)});
                break;
            }
    }
    // Where each read stands in the innermost run holding it: past the
    // first record its field before is the same field one record back.
    std::vector<uint32_t> place(reads.size(), 0), length(reads.size(), 0);
    for (const RecordRun& run : m_runs)
        for (uint32_t k = 0; k < run.records; ++k)
            for (uint32_t j = 0; j < run.period; ++j) {
                const size_t at = run.count + 1 + size_t(k) * run.period + j;
                if (k > 0) m_before[at] = int32_t(at - run.period);
                place[at] = k;
                length[at] = run.records;
                m_periodOf[at] = run.period;
            }
    for (size_t i = 0; i < reads.size(); ++i)
        if (length[i] == 0 && IsInteger(reads[i].type)) m_before[i] = ShapeBefore(reads, i);
    for (size_t i = 0; i < reads.size(); ++i) {
        const SaveRead& read = reads[i];
        if (read.width <= 0 || size_t(read.offset) + size_t(read.width) > save.size()) continue;
        if (read.type == eBuffer_String) {
            for (uint8_t how : kTextChanges) m_changes.push_back({uint32_t(i), how, 0});
            continue;
        }
        const std::vector<std::vector<uint8_t>> values = Values(i);
        std::vector<uint8_t> kept;
        for (size_t v = 0; v < values.size(); ++v)
            if (!std::equal(values[v].begin(), values[v].end(), save.begin() + read.offset)) kept.push_back(uint8_t(v));
        if (kept.empty()) continue;
        const bool whole = length[i] <= 3 || place[i] < 2 || place[i] + 1 == length[i];
        if (whole) {
            for (uint8_t v : kept) m_changes.push_back({uint32_t(i), kTo, v});
            continue;
        }
        // The same field of kGroupedRecords records in a row changed at once.
        const Member member{uint32_t(i), kept[place[i] % kept.size()]};
        const size_t key = size_t(i) - size_t(place[i] - 2) * m_periodOf[i];
        const uint32_t group = (place[i] - 2) / kGroupedRecords;
        auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const Group& g) { return g.key == key && g.index == group; });
        if (found == m_groups.end()) {
            m_groups.push_back({key, group, {}});
            m_changes.push_back({uint32_t(m_groups.size() - 1), kGrouped, 0, true});
            found = m_groups.end() - 1;
        }
        found->members.push_back(member);
    }
    for (size_t r = 0; r < m_runs.size(); ++r)
        for (uint8_t how : kRecordChanges) m_changes.push_back({uint32_t(r), how, 0});
}

std::vector<std::vector<uint8_t>> SaveVariantSet::Values(size_t at) const
{
    const SaveRead& read = m_reads[at];
    std::vector<std::vector<uint8_t>> values = Extremes(read.type);
    const uint8_t* bytes = &m_save[size_t(read.offset)];
    std::vector<std::vector<uint8_t>> around;
    switch (read.type) {
    case eBuffer_S32: around = Around<int32_t>(bytes); break;
    case eBuffer_U32: around = Around<uint32_t>(bytes); break;
    default: break;
    }
    values.insert(values.end(), around.begin(), around.end());
    if (IsInteger(read.type) && m_before[at] >= 0) {
        const auto from = m_save.begin() + m_reads[size_t(m_before[at])].offset;
        values.emplace_back(from, from + read.width);
    }
    return values;
}

int32_t SaveVariantSet::RecordStart(const RecordRun& run, uint32_t record) const
{
    const size_t at = run.count + 1 + size_t(record) * run.period;
    return at < m_reads.size() ? m_reads[at].offset : int32_t(m_save.size());
}

SaveVariant SaveVariantSet::Make(size_t index) const
{
    const Change& change = m_changes[index];
    SaveVariant variant;
    variant.repeat = change.repeat;
    if (change.how >= kOneRecordMore) {
        const RecordRun& run = m_runs[change.read];
        const SaveRead& count = m_reads[run.count];
        variant.single = false;
        variant.bytes = m_save;
        const int32_t first = RecordStart(run, 0), second = RecordStart(run, 1);
        const int32_t last = RecordStart(run, run.records - 1), end = RecordStart(run, run.records);
        int32_t records = int32_t(run.records);
        auto put = [&](int32_t n) { std::memcpy(&variant.bytes[size_t(count.offset)], &n, 4); };
        const std::string what = "count " + std::to_string(run.count) + " (of " + std::to_string(run.records) +
                                 " records of " + std::to_string(run.period) + " values)";
        if (change.how == kOneRecordMore) {
            put(records + 1);
            variant.bytes.insert(variant.bytes.begin() + end, m_save.begin() + last, m_save.begin() + end);
            variant.label = what + " with a copy of its last record after it";
        } else if (change.how == kFirstRecordGone) {
            put(records - 1);
            variant.bytes.erase(variant.bytes.begin() + first, variant.bytes.begin() + second);
            variant.label = what + " without its first record";
        } else {
            put(records - 1);
            variant.bytes.erase(variant.bytes.begin() + last, variant.bytes.begin() + end);
            variant.label = what + " without its last record";
        }
        return variant;
    }
    if (change.how == kGrouped) {
        const Group& group = m_groups[change.read];
        variant.single = false;
        variant.bytes = m_save;
        for (const Member& member : group.members) {
            const SaveRead& read = m_reads[member.read];
            const std::vector<uint8_t> value = Values(member.read)[member.pick];
            std::copy(value.begin(), value.end(), variant.bytes.begin() + read.offset);
        }
        variant.label = "values " + std::to_string(group.members.front().read) + " to " +
                        std::to_string(group.members.back().read) + ", one field of " +
                        std::to_string(group.members.size()) + " records, each changed";
        return variant;
    }
    const SaveRead& read = m_reads[change.read];
    const std::string what = "value " + std::to_string(change.read) + " (" + TypeName(read.type) + " at byte " +
                             std::to_string(read.offset) + ", " + Shown(m_save, read) + ")";
    variant.bytes = m_save;
    if (change.how == kTo) {
        const std::vector<uint8_t> value = Values(change.read)[change.pick];
        std::copy(value.begin(), value.end(), variant.bytes.begin() + read.offset);
        variant.label = what + " to " + Shown(variant.bytes, read);
        return variant;
    }
    // Texts: the bytes between the text's start and its end (its last byte).
    variant.single = false;
    const auto start = variant.bytes.begin() + read.offset;
    const auto ending = start + (read.width - 1);
    switch (change.how) {
    case kTextCut:
        variant.bytes.erase(start + (read.width - 1) / 2, ending);
        variant.label = what + " cut to its first half";
        break;
    case kTextLonger:
        variant.bytes.insert(ending, 100000, uint8_t('w'));
        variant.label = what + " 100,000 letters longer";
        break;
    case kTextBroken: {
        // A lead byte without its follower, a follower alone and a byte UTF-8 never has.
        const uint8_t broken[] = {0xC3, 0x28, 0x80, 0xFF};
        variant.bytes.insert(start, std::begin(broken), std::end(broken));
        variant.label = what + " broken as UTF-8";
        break;
    }
    default:
        variant.bytes.erase(ending);
        variant.label = what + " without its end";
        break;
    }
    return variant;
}
