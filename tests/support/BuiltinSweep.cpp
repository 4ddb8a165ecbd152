/*
 * Builds a small two-room game as an in-memory data file, runs it headless, and calls one chosen
 * builtin per cycle from inside that game's own step code. The class methods and the game's step
 * functions talk through the file-wide s_game: Cycle leaves a pending call there, the keeper's
 * step makes it, and Cycle then plays a room change, a save and a load, and goes home. Open must
 * have succeeded once before the table of argument values holds anything, because the table
 * includes ids that the opening creates. The Sweep_ functions at the end turn a builtin's argument
 * count and that table into a list of calls, their arguments and their printed descriptions.
 */
#include "support/BuiltinSweep.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include <unistd.h>

#include "code/Code_Function.h"
#include "code/Game_LinkRecord.h"
#include "foundation/Game_State.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "shell/Run_Main.h"
#include "support/FormWriter.h"
#include "support/SaveGamePlay.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Room_Main.h"

namespace {

// These are positions in the list GameData passes to AddOBJT, so both must change together.
// kObjects, 4, is the first index that names no object.
enum : int32_t { kKeeper, kShip, kRock, kSolid, kObjects };
// Positions in the list passed to AddROOM; kRooms, 2, is the first index past the last room.
enum : int32_t { kDock, kOrbit, kRooms };
// The dock's three placed ships take the next ids, 100002 to 100004, and the orbit's ship takes
// 100005.
constexpr int32_t kKeeperId = 100001;
constexpr int32_t kWidth = 320, kHeight = 240;
// Ships made by the opening: with the placed ones, more than the 16 that a
// walk of the active order reads ahead.
constexpr int kShipsMade = 18;
// Turns of the main loop that only a hang would need: the opening takes one.
constexpr int kOpeningTurns = 20;

// ---- Calling builtins ---------------------------------------------------------

RValue ValueOf(const SweepValue& value)
{
    RValue v;
    if (value.text) {
        // The length is passed along with the letters, so the string's size does not depend on
        // finding a terminator.
        v.pRefString = RefString_CreateN(value.letters.data(), int32_t(value.letters.size()));
        v.flags = 0;
        v.kind = VALUE_STRING;
    } else {
        RValue_SetReal(&v, value.real);
    }
    return v;
}

SweepValue Real(double d, std::string label = {})
{
    SweepValue v;
    v.real = d;
    // The default label comes from std::to_string, so 5 reads "5.000000"; the table passes its own
    // shorter labels.
    v.label = label.empty() ? std::to_string(d) : std::move(label);
    return v;
}

SweepValue Text(std::string letters, std::string label = {})
{
    SweepValue v;
    v.text = true;
    // The label must be made before the next line moves the letters away, or it would quote an
    // emptied string.
    v.label = label.empty() ? "'" + letters + "'" : std::move(label);
    v.letters = std::move(letters);
    return v;
}

// The builtin of the index called with the values as compiled code calls it;
// its answer as a real (-1 for one that is not a number).
double CallIndex(int index, const std::vector<SweepValue>& values, CInstance* self, CInstance* other)
{
    // The RValues are built anew for each call and handed over by move, so the same SweepValues
    // can be used again for a later call.
    std::vector<RValue> args;
    for (const SweepValue& value : values) args.push_back(ValueOf(value));
    return SaveGamePlay_Call(index, std::move(args), self, other);
}

double Call(const char* name, const std::vector<SweepValue>& values, CInstance* self = nullptr)
{
    // The name is looked up on every call, and self serves as other too.
    return CallIndex(SaveGamePlay_Builtin(name), values, self, self);
}

// Lets the opening write plain numbers in braces. A list that holds a text, or a call that needs a
// self, has to spell out Real and Text and takes the other overload. Braces refuse a narrowing
// conversion, so a computed int needs a double() around it.
double Call(const char* name, std::initializer_list<double> reals)
{
    std::vector<SweepValue> values;
    for (double d : reals) values.push_back(Real(d));
    return Call(name, values);
}

// ---- What the game holds ------------------------------------------------------

// The ids of each kind the opening leaves held, and one of the kind that
// nothing holds (made and freed, or one past the game's last).
struct HeldIds {
    // Both arrays are indexed by Kind. There are 29 kinds, so 32 slots are enough; going past 32
    // kinds means enlarging both.
    double held[32] = {};
    double gone[32] = {};
};

// The kinds, with the builtin-name prefixes whose first argument names one.
struct IdKind {
    const char* name;
    // A null ends the list early. A row that fills all three places has no null, so a reader must
    // also stop at the array's end.
    const char* prefixes[3];
};
// The order must match the rows of kIdKinds, since a Kind is used directly as a row number there
// and as a slot in HeldIds. New kinds go before kKinds in both places.
enum Kind : int {
    kInstance, kObject, kSprite, kBackground, kSound, kPath, kScript, kFont, kTimeLine, kRoom, kLayer,
    kLayerSprite, kTilemap, kTile, kList, kMap, kGrid, kStack, kQueue, kPriority, kBuffer, kSurface, kCamera,
    kParticleSystem, kParticleType, kEmitter, kVertexFormat, kVertexBuffer, kPlanningGrid, kKinds
};
// Prefixes may overlap, as "layer_" and "layer_sprite_" do, because the lookup takes the longest.
// The emitter row has none: the part_emitter_ builtins take the system first, and Ordinary
// supplies the emitter as their second argument.
const IdKind kIdKinds[kKinds] = {
    {"instance", {"instance_", nullptr}},
    {"object", {"object_", nullptr}},
    {"sprite", {"sprite_", "skeleton_", nullptr}},
    {"background", {"background_", nullptr}},
    {"sound", {"audio_", "sound_", nullptr}},
    {"path", {"path_", "mp_linear_path", "mp_potential_path"}},
    {"script", {"script_", nullptr}},
    {"font", {"font_", nullptr}},
    {"time line", {"timeline_", nullptr}},
    {"room", {"room_", nullptr}},
    {"layer", {"layer_", nullptr}},
    {"layer sprite", {"layer_sprite_", nullptr}},
    {"tile map", {"tilemap_", "layer_tilemap_", nullptr}},
    {"tile", {"tile_", "layer_tile_", nullptr}},
    {"ds_list", {"ds_list_", nullptr}},
    {"ds_map", {"ds_map_", nullptr}},
    {"ds_grid", {"ds_grid_", nullptr}},
    {"ds_stack", {"ds_stack_", nullptr}},
    {"ds_queue", {"ds_queue_", nullptr}},
    {"ds_priority", {"ds_priority_", nullptr}},
    {"buffer", {"buffer_", nullptr}},
    {"surface", {"surface_", nullptr}},
    {"camera", {"camera_", nullptr}},
    {"particle system", {"part_system_", "part_emitter_", "part_particles_"}},
    {"particle type", {"part_type_", nullptr}},
    {"emitter", {nullptr}},
    {"vertex format", {"vertex_format_", nullptr}},
    {"vertex buffer", {"vertex_", nullptr}},
    {"motion-planning grid", {"mp_grid_", nullptr}},
};

bool EndsWith(const std::string& name, const char* end)
{
    const size_t length = std::strlen(end);
    // The size test comes first, because the subtraction would wrap round for a name shorter than
    // the ending.
    return name.size() >= length && name.compare(name.size() - length, length, end) == 0;
}

// The kind a builtin's first argument names, from its name (the longest
// prefix that fits), or -1. A layer's elements are made, found and asked
// after on their layer.
int KindOfFirstArgument(const std::string& name)
{
    // This has to come before the prefix search, which would give "layer_sprite_create" the kind
    // layer sprite although its first argument is a layer.
    if (name.compare(0, 6, "layer_") == 0 &&
        (EndsWith(name, "_create") || EndsWith(name, "_get_id") || EndsWith(name, "_exists")))
        return kLayer;
    // For example "vertex_format_end" fits "vertex_" with 7 letters and "vertex_format_" with 14,
    // so it gets the vertex format whichever row comes first. Only a strictly longer prefix
    // replaces the best so far.
    int best = -1;
    size_t bestLength = 0;
    for (int k = 0; k < kKinds; ++k)
        for (const char* prefix : kIdKinds[k].prefixes) {
            if (prefix == nullptr) break;
            const size_t length = std::strlen(prefix);
            if (length > bestLength && name.compare(0, length, prefix) == 0) {
                best = k;
                bestLength = length;
            }
        }
    return best;
}

// ---- The game's own code ----------------------------------------------------

// The call the keeper makes in its step, and whether it made it.
struct PendingCall {
    // An index below 0 means no call is waiting.
    int index = -1;
    // Borrowed from the caller of Cycle, which clears the whole record before going on to the room
    // change.
    const std::vector<SweepValue>* args = nullptr;
    bool made = false;
};

// The step functions are plain functions that receive only instances, so what they share with
// BuiltinSweepGame has to live in one file-wide object. That allows one sweep game at a time in a
// process.
struct GameState {
    bool opening = false;  // the opening runs in the keeper's next step
    bool opened = false;
    HeldIds ids;
    PendingCall pending;
    void (*phase)(SweepPhase) = nullptr;
};
GameState s_game;

void Phase(SweepPhase phase)
{
    if (s_game.phase != nullptr) s_game.phase(phase);
}

// Made, then freed: an id of the kind that nothing holds any more.
double MadeAndFreed(const char* make, const std::vector<SweepValue>& args, const char* free)
{
    // Open makes the held thing of a kind before calling this for the same kind. The other way
    // round, the freed id could be handed out again and then be both held and unheld.
    const double id = Call(make, args);
    Call(free, {Real(id)});
    return id;
}

// In the dock: ships past the 16 a walk reads ahead, a rock and a solid, and
// something of every kind an id names; a second of each dynamic kind freed
// so that its id names nothing.
void Open()
{
    HeldIds& ids = s_game.ids;
    CInstance* keeper = Instance_FindById(kKeeperId);
    // The last ship, i = 17, stands at 220, 116, so the whole row lies inside the 320 by 240 room.
    for (int i = 0; i < kShipsMade; ++i)
        Call("instance_create_depth", {double(16 + 12 * i), double(48 + 4 * i), 0, double(kShip)});
    Call("instance_create_depth", {80, 120, 0, double(kRock)});
    Call("instance_create_depth", {140, 140, 0, double(kSolid)});
    // This ship is the one the swept builtin later gets as self.
    ids.held[kInstance] = Call("instance_create_depth", {60, 60, 0, double(kShip)});
    ids.gone[kInstance] = MadeAndFreed("instance_create_depth", {Real(1), Real(1), Real(0), Real(kRock)},
                                       "instance_destroy");
    // Objects, assets and rooms come from the data file, so nothing is made here: the held id is
    // an index in the file and the unheld one is the first index past the end.
    ids.held[kObject] = kShip;
    ids.gone[kObject] = kObjects;
    ids.held[kSprite] = 0;
    ids.gone[kSprite] = 2;
    ids.held[kBackground] = 0;
    ids.gone[kBackground] = 2;
    ids.held[kSound] = 1;
    ids.gone[kSound] = 2;
    ids.held[kPath] = Call("path_add", {});
    Call("path_add_point", {ids.held[kPath], 10, 10, 100});
    Call("path_add_point", {ids.held[kPath], 90, 40, 100});
    ids.gone[kPath] = MadeAndFreed("path_add", {}, "path_delete");
    ids.held[kScript] = 0;
    ids.gone[kScript] = 2;
    ids.held[kFont] = 0;
    ids.gone[kFont] = 2;
    ids.held[kTimeLine] = 0;
    ids.gone[kTimeLine] = 2;
    ids.held[kRoom] = kOrbit;
    ids.gone[kRoom] = kRooms;
    // The layer comes first because the layer sprite and the tile map below are created on it.
    ids.held[kLayer] = Call("layer_create", {Real(-10), Text("Sweep")});
    ids.gone[kLayer] = MadeAndFreed("layer_create", {Real(-20)}, "layer_destroy");
    ids.held[kLayerSprite] = Call("layer_sprite_create", {ids.held[kLayer], 16, 16, 0});
    ids.gone[kLayerSprite] =
        MadeAndFreed("layer_sprite_create", {Real(ids.held[kLayer]), Real(4), Real(4), Real(0)},
                     "layer_sprite_destroy");
    ids.held[kTilemap] = Call("layer_tilemap_create", {ids.held[kLayer], 0, 0, 0, 4, 4});
    Call("tilemap_set", {ids.held[kTilemap], 1, 1, 1});
    ids.gone[kTilemap] = MadeAndFreed(
        "layer_tilemap_create", {Real(ids.held[kLayer]), Real(0), Real(0), Real(0), Real(2), Real(2)},
        "layer_tilemap_destroy");
    ids.held[kTile] = Call("tile_add", {0, 0, 0, 8, 8, 32, 32, 1000});
    ids.gone[kTile] = MadeAndFreed("tile_add", {Real(0), Real(0), Real(0), Real(8), Real(8), Real(4), Real(4),
                                                Real(1000)},
                                   "tile_delete");
    // Three of each structure, the last freed: ids 0 and 1 held, 2 not.
    const std::pair<int, const char*> structures[] = {{kList, "ds_list"},   {kMap, "ds_map"},
                                                      {kStack, "ds_stack"}, {kQueue, "ds_queue"},
                                                      {kPriority, "ds_priority"}};
    // The second structure made is the one recorded as held.
    for (const auto& [kind, stem] : structures) {
        const std::string create = std::string(stem) + "_create", destroy = std::string(stem) + "_destroy";
        Call(create.c_str(), {});
        ids.held[kind] = Call(create.c_str(), {});
        ids.gone[kind] = MadeAndFreed(create.c_str(), {}, destroy.c_str());
    }
    // Each structure gets an element, so that a builtin which reads or removes one has something
    // to work on.
    Call("ds_list_add", {ids.held[kList], 3, 4});
    Call("ds_map_add", {Real(ids.held[kMap]), Text("key"), Real(5)});
    Call("ds_stack_push", {ids.held[kStack], 6});
    Call("ds_queue_enqueue", {ids.held[kQueue], 7});
    Call("ds_priority_add", {ids.held[kPriority], 8, 1});
    // Grids follow the same pattern of three, but need a width and a height and so cannot share
    // the loop above.
    Call("ds_grid_create", {2, 2});
    ids.held[kGrid] = Call("ds_grid_create", {4, 3});
    ids.gone[kGrid] = MadeAndFreed("ds_grid_create", {Real(2), Real(2)}, "ds_grid_destroy");
    Call("buffer_create", {64, 1, 1});
    ids.held[kBuffer] = Call("buffer_create", {64, 1, 1});
    Call("buffer_write", {ids.held[kBuffer], 5, 9});
    ids.gone[kBuffer] = MadeAndFreed("buffer_create", {Real(16), Real(0), Real(1)}, "buffer_delete");
    ids.held[kSurface] = Call("surface_create", {16, 16});
    ids.gone[kSurface] = MadeAndFreed("surface_create", {Real(8), Real(8)}, "surface_free");
    ids.held[kCamera] = Call("camera_create", {});
    ids.gone[kCamera] = MadeAndFreed("camera_create", {}, "camera_destroy");
    ids.held[kParticleSystem] = Call("part_system_create", {});
    ids.held[kParticleType] = Call("part_type_create", {});
    ids.held[kEmitter] = Call("part_emitter_create", {ids.held[kParticleSystem]});
    Call("part_emitter_region", {ids.held[kParticleSystem], ids.held[kEmitter], 0, 32, 0, 32, 0, 0});
    Call("part_emitter_stream", {ids.held[kParticleSystem], ids.held[kEmitter], ids.held[kParticleType], 2});
    ids.gone[kParticleSystem] = MadeAndFreed("part_system_create", {}, "part_system_destroy");
    ids.gone[kParticleType] = MadeAndFreed("part_type_create", {}, "part_type_destroy");
    // No second emitter is made and freed; the number after the held one stands for an id that
    // nothing holds. The vertex format below is handled the same way.
    ids.gone[kEmitter] = ids.held[kEmitter] + 1;
    // The format is described between begin and end, and only the end call answers with its id.
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_colour", {});
    ids.held[kVertexFormat] = Call("vertex_format_end", {});
    ids.gone[kVertexFormat] = ids.held[kVertexFormat] + 1;
    ids.held[kVertexBuffer] = Call("vertex_create_buffer", {});
    // The vertex is written in the order the format declared, position and then colour, between
    // begin and end.
    Call("vertex_begin", {ids.held[kVertexBuffer], ids.held[kVertexFormat]});
    Call("vertex_position", {ids.held[kVertexBuffer], 1, 2});
    Call("vertex_colour", {ids.held[kVertexBuffer], 255, 1});
    Call("vertex_end", {ids.held[kVertexBuffer]});
    ids.gone[kVertexBuffer] = MadeAndFreed("vertex_create_buffer", {}, "vertex_delete_buffer");
    ids.held[kPlanningGrid] = Call("mp_grid_create", {0, 0, 10, 10, 32, 32});
    ids.gone[kPlanningGrid] = MadeAndFreed("mp_grid_create", {Real(0), Real(0), Real(2), Real(2), Real(32), Real(32)},
                                           "mp_grid_destroy");
    Call("audio_play_sound", {ids.held[kSound], 1, 1});
    // path_start sets the calling instance moving, so unlike the calls above it needs a self.
    if (keeper != nullptr) Call("path_start", {Real(ids.held[kPath]), Real(1), Real(1), Real(0)});
}

void fsl_keeper_Step(CInstance* self, CInstance*)
{
    if (s_game.opening) {
        // Cleared before the opening runs, so that it runs once. The opened flag is set only after
        // Open has come back, and the class's Open turns the main loop until it sees that flag.
        s_game.opening = false;
        Open();
        s_game.opened = true;
        return;
    }
    PendingCall& pending = s_game.pending;
    // The keeper steps in every later frame too, including those of the room changes; this makes
    // each pending call happen once.
    if (pending.index < 0 || pending.made) return;
    // The call is made as a ship's code makes it: the ship is self, the
    // keeper other.
    CInstance* ship = Instance_FindById(int32_t(s_game.ids.held[kInstance]));
    // Set before the call, so that a builtin which runs the keeper's step again from within does
    // not make the same call a second time.
    pending.made = true;
    Phase(SweepPhase::kCall);
    // If an earlier call removed the ship, the keeper stands in as self.
    CallIndex(pending.index, *pending.args, ship != nullptr ? ship : self, self);
    Phase(SweepPhase::kPlay);
}

// Does nothing itself; the code table uses it both for the ships' step and for the time lines'
// moments.
void fsl_ship_Step(CInstance*, CInstance*) {}

RValue* fsl_Script_scr_sweep(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    // The result goes back just as the caller prepared it.
    return result;
}

// The names and their order match code.entries in GameData. The scripts there refer to positions 2
// and 4 and the time lines to position 3, so an entry inserted in the middle shifts those numbers.
LinkCodeEntry s_codeTable[] = {
    {"fsl_keeper_Step", {fsl_keeper_Step}},
    {"fsl_ship_Step", {fsl_ship_Step}},
    {"fsl_Script_scr_sweep", {.script = fsl_Script_scr_sweep}, nullptr, LinkCodeKind::Script},
    {"fsl_moment", {fsl_ship_Step}},
    {"fsl_Script_scr_other", {.script = fsl_Script_scr_sweep}, nullptr, LinkCodeKind::Script},
};

void FillRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(s_codeTable));
    // The record keeps a pointer to the table, which is static and so outlives every run.
    record->codeTable = s_codeTable;
    record->globalCount = 2;
    record->instanceCount = 2;
}

std::vector<uint8_t> GameData()
{
    FormWriter form;
    // kKeeperId + 4 is the highest instance id placed in either room, the orbit's ship; placing
    // more instances means raising it.
    SaveGamePlay_Header(form, kWidth, kHeight, kKeeperId + 4);
    // Two of every asset, so that the ordinary argument 1 names one too.
    form.AddTXTR({{0, 0, Form_RawImage(16, 8, 0, std::vector<uint8_t>(16 * 8 * 4, 0xFF))}}, true);
    // AddTPAG fills in one label per picture, which the sprites, backgrounds and font below refer
    // to, so it has to run before them.
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}, {0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0}}, &entries);
    FormSprite block, pair;
    block.name = "spr_block";
    block.width = block.height = 8;
    // The right and bottom edges are inclusive: a sprite 8 wide ends at 7, and the pair, 16 wide,
    // at 15.
    block.right = block.bottom = 7;
    block.frames = {entries[0]};
    pair.name = "spr_pair";
    pair.width = 16;
    pair.height = 8;
    pair.right = 15;
    pair.bottom = 7;
    pair.xorigin = 8;
    pair.frames = {entries[1], entries[0]};
    form.AddSPRT({block, pair});
    FormBackground tiles, wide;
    tiles.name = "bg_tiles";
    tiles.tileSet = true;
    tiles.tileWidth = tiles.tileHeight = 8;
    tiles.columns = 2;
    tiles.tileIds = {0, 1};
    tiles.entry = entries[1];
    // Copied only once all the shared fields are set. Both sets divide the same 16-pixel picture:
    // two columns of 8 for the first, one column of 16 for this one.
    wide = tiles;
    wide.name = "bg_wide";
    wide.tileWidth = 16;
    wide.columns = 1;
    wide.tileIds = {0};
    form.AddBGND({tiles, wide});
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_keeper_Step", 0}, {"fsl_ship_Step", 0}, {"fsl_Script_scr_sweep", 0}, {"fsl_moment", 0},
                    {"fsl_Script_scr_other", 0}};
    form.AddCODE(code);
    form.AddSCPT({{"scr_sweep", 2}, {"scr_other", 4}});
    auto [keeper, ship, rock] = SaveGamePlay_Objects();
    // As a child of the ship object, the rock is also reached by builtins that act on all ships.
    rock.parent = kShip;
    FormObject solid;
    solid.name = "obj_solid";
    solid.sprite = 0;
    solid.solid = true;
    // The order here is what gives kKeeper, kShip, kRock and kSolid their meaning.
    form.AddOBJT({keeper, ship, rock, solid});
    form.AddPATH({{"path_sweep", false, 0, 0, 4, {{0, 0, 100}, {64, 32, 100}, {128, 0, 50}}},
                  {"path_loop", false, 1, 1, 4, {{0, 0, 100}, {32, 32, 100}, {0, 64, 100}}}});
    // Each moment pairs a step with a code entry; 3 is the position of fsl_moment.
    form.AddTMLN({{"tl_sweep", false, {{0, {3}}, {4, {3}}}}, {"tl_other", false, {{1, {3}}}}});
    FormFont font, bare;
    font.name = "fnt_sweep";
    font.entry = entries[0];
    font.glyphs = {{'a', 0, 0, 4, 4, 4, 0, {}}, {'w', 4, 0, 4, 4, 4, 0, {{'a', -1}}}};
    // This font gets no glyphs and no picture, so the game also holds an empty one.
    bare.name = "fnt_bare";
    form.AddFONT({font, bare});
    FormSound quiet, empty;
    quiet.name = "snd_none";
    empty.name = "snd_quiet";
    form.AddSOND({quiet, empty});
    form.AddAGRP({"audiogroup_default"});
    form.AddAUDO({});

    auto [dock, orbit, instances, back] = SaveGamePlay_Rooms(kWidth, kHeight, kShip);
    FormLayer map;
    map.name = "Map";
    map.id = 3;
    map.type = 4;
    map.depth = 50;
    map.words = {0, 3, 2, 1, 0, 1, 0, 1, 0};
    FormLayer assets;
    assets.name = "Assets";
    assets.id = 4;
    assets.type = 3;
    assets.depth = 40;
    assets.tiles = {{16, 16, 0, 0, 0, 8, 8, 900, 10000001, 0x3F800000u, 0x3F800000u, 0xFFFFFFFFu}};
    FormLayerSprite decoration;
    decoration.name = "deco";
    decoration.x = decoration.y = 24;
    assets.sprites = {decoration};
    std::vector<uint32_t> placedIds = {uint32_t(kKeeperId)};
    FormRoomInstance placed;
    placed.object = kKeeper;
    placed.id = kKeeperId;
    dock.instances = {placed};
    // Ships 100002, 100003 and 100004 stand at x 20, 40 and 60. Each id goes into the room's
    // instances and into placedIds, from which the instance layer is written.
    for (int i = 1; i <= 3; ++i) {
        placed.object = kShip;
        placed.id = kKeeperId + i;
        placed.x = 20 * i;
        placed.y = 200;
        dock.instances.push_back(placed);
        placedIds.push_back(uint32_t(placed.id));
    }
    // The layer's words are a count followed by the ids: 4, then 100001 to 100004. The count has
    // to agree with the number of ids after it.
    instances.words = {uint32_t(placedIds.size())};
    instances.words.insert(instances.words.end(), placedIds.begin(), placedIds.end());
    dock.layers = {instances, back, map, assets};
    // Only the object and id are set again, so the orbit's ship keeps 60, 200 from the loop's last
    // pass.
    placed.object = kShip;
    placed.id = kKeeperId + 4;
    orbit.instances = {placed};
    // The dock already has its own copy of this layer, so the words can be replaced for the orbit.
    instances.words = {1, uint32_t(placed.id)};
    orbit.layers = {instances, back};
    form.AddROOM({dock, orbit});
    form.AddSTRG();
    return form.Finish();
}

// The table: the fixed values, then an id of each kind held and not held,
// each number once (an id equal to a value before it is that value).
std::vector<SweepValue> MakeTable(const HeldIds& ids)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The numbers sit around the limits of integer conversion: -2^31 is the last value that fits a
    // signed 32-bit integer, while 2^31 and -2^31-1 are just outside. 3e9 still fits an unsigned
    // one, and 1e20 is beyond 64 bits.
    std::vector<SweepValue> table = {
        Real(0, "0"),         Real(-1, "-1"),           Real(1, "1"),          Real(2147483648.0, "2^31"),
        Real(-2147483648.0, "-2^31"), Real(2147483649.0, "2^31+1"), Real(-2147483649.0, "-2^31-1"),
        Real(3e9, "3e9"),     Real(-3e9, "-3e9"),       Real(1e20, "1e20"),    Real(-1e20, "-1e20"),
        Real(inf, "inf"),     Real(-inf, "-inf"),       Real(std::nan(""), "nan"),
        Text("", "the empty text"), Text(std::string(100000, 'w'), "a 100,000-letter text"),
    };
    // NaN is left out because it compares false with everything, which would break the ordering a
    // std::set relies on.
    std::set<double> numbers;
    for (const SweepValue& value : table)
        if (!value.text && !std::isnan(value.real)) numbers.insert(value.real);
    auto add = [&](double id, const std::string& label) {
        // The held sprite, id 0, adds nothing because 0 is already a fixed value. A create call
        // that answered -1 is dropped in the same way. When kinds share a number, the label names
        // only the first.
        if (!numbers.insert(id).second) return;
        table.push_back(Real(id, label + " " + std::to_string(int64_t(id))));
    };
    for (int k = 0; k < kKinds; ++k) add(ids.held[k], std::string("held ") + kIdKinds[k].name);
    for (int k = 0; k < kKinds; ++k) add(ids.gone[k], std::string("unheld ") + kIdKinds[k].name);
    return table;
}

} // namespace

// ---- The run ----------------------------------------------------------------

BuiltinSweepGame::BuiltinSweepGame(const std::string& folder)
{
    // A file of the process's own: sweeps run side by side in one folder.
    const std::string file = folder + "/sweep_" + std::to_string(getpid()) + ".fgd";
    // This only prepares the run; the game starts in Open.
    m_run = std::make_unique<HeadlessGameRun>(file, GameData(), FillRecord);
}

BuiltinSweepGame::~BuiltinSweepGame()
{
    // The run goes first, while the state its step functions read is still in place. The reset
    // then drops the phase callback along with everything else.
    m_run.reset();
    s_game = GameState{};
}

bool BuiltinSweepGame::Open()
{
    // A running game is ended before its shared state is wiped, and the opening flag is set before
    // Start, so that the keeper's first step finds it.
    if (m_run->Running()) m_run->End();
    s_game = GameState{};
    s_game.phase = m_phase;
    s_game.opening = true;
    m_run->Start();
    // Stops as soon as the keeper has finished the opening or the game has ended, whichever is
    // first.
    for (int turn = 0; turn < kOpeningTurns && !s_game.opened && g_GameRunning; ++turn) Run_TurnMainLoop();
    if (!s_game.opened || !g_GameRunning) return false;
    // Built once and kept over restarts, because a SweepCall names its value by position in this
    // table. The ids in it are those of the first opening.
    if (m_table.empty()) m_table = MakeTable(s_game.ids);
    return true;
}

int BuiltinSweepGame::BuiltinCount() const
{
    return Function_Count();
}

std::string BuiltinSweepGame::BuiltinName(int index) const
{
    const char* name = nullptr;
    Function_GetInfo(index, &name, nullptr, nullptr, nullptr);
    // The name stays null when the registry supplies none, and is then reported as an empty text.
    return name != nullptr ? name : "";
}

int BuiltinSweepGame::BuiltinArguments(int index) const
{
    int count = 0;
    Function_GetInfo(index, nullptr, nullptr, &count, nullptr);
    return count;
}

std::vector<int> BuiltinSweepGame::Counts(int declared)
{
    // A builtin that declares 3 arguments is swept with 3 only; one that declares -1 is swept with
    // 0 and with 4.
    if (declared >= 0) return {declared};
    return {0, kAnyCountSwept};
}

SweepValue BuiltinSweepGame::Ordinary(int index, int position) const
{
    // The ids are read from the current opening and not from the table, so they are right after a
    // restart too. The kind comes from the builtin's name alone.
    const std::string name = BuiltinName(index);
    const int kind = KindOfFirstArgument(name);
    // The emitter functions name the system first and the emitter second.
    if (position == 1 && name.compare(0, 13, "part_emitter_") == 0) return Real(s_game.ids.held[kEmitter], "the held emitter");
    if (position == 0 && kind >= 0)
        return Real(s_game.ids.held[kind], std::string("the held ") + kIdKinds[kind].name);
    // The prefix has no underscore, so the builtin "string" itself gets a text as well.
    if (position == 0 && name.compare(0, 6, "string") == 0) return Text("ab", "'ab'");
    return Real(1, "1");
}

SweepOutcome BuiltinSweepGame::Cycle(int index, const std::vector<SweepValue>& args)
{
    SweepOutcome outcome;
    // Taken again on each cycle, since OnPhase may have been called after the game was opened.
    s_game.phase = m_phase;
    if (!m_run->Running() || !g_GameRunning) {
        // The outcome goes back with every flag false, so the caller can tell that the builtin was
        // not called.
        if (!Open()) return outcome;
    }
    // The keeper makes the call in its step; the rest of the frame plays.
    s_game.pending = PendingCall{index, &args, false};
    // The frame starts as play. The keeper's step switches to the call phase just around the
    // builtin and back, so a bound on the call does not cover the rest of the frame.
    Phase(SweepPhase::kPlay);
    Run_TurnMainLoop();
    if (!s_game.pending.made) {
        // No keeper stepped (a call before this one destroyed or deactivated
        // it): the call is made between frames.
        s_game.pending.made = true;
        Phase(SweepPhase::kCall);
        CInstance* ship = Instance_FindById(int32_t(s_game.ids.held[kInstance]));
        // Here self and other are both the ship, and both are null if the ship is gone as well.
        CallIndex(index, args, ship, ship);
        Phase(SweepPhase::kPlay);
        if (g_GameRunning) Run_TurnMainLoop();
    }
    outcome.called = true;
    // Cleared before more frames are played, since the arguments belong to the caller and no later
    // step may use them.
    s_game.pending = PendingCall{};
    outcome.ended = !g_GameRunning;
    if (outcome.ended) {
        Phase(SweepPhase::kIdle);
        return outcome;
    }
    // The other room, a save there and its load, and home again.
    const int32_t home = g_CurrentRoomIndex;
    // Goes to whichever room the game is not in; from any room other than the orbit that is the
    // orbit. The change needs the turn that follows to take effect.
    Call("room_goto", {double(home == kOrbit ? kDock : kOrbit)});
    Run_TurnMainLoop();
    // The assignment is intended: it records whether the game ended and tests it at once.
    if ((outcome.ended = !g_GameRunning)) {
        Phase(SweepPhase::kIdle);
        return outcome;
    }
    // A game that cannot be saved (a room of it has a physics world) would
    // refuse with a fatal error: it writes no save, and none is taken back.
    if ((outcome.saved = Game_CanSave())) outcome.loadTaken = LoadDirectly(SaveOfGame());
    // A builtin may have left the game in a room it added, say index 2; that is outside the two
    // known rooms, so the cycle finishes in the dock.
    Call("room_goto", {double(home >= 0 && home < kRooms ? home : kDock)});
    Run_TurnMainLoop();
    // Read once more, because the load or the way home can also end the game; saved and loadTaken
    // keep what was reached by then.
    outcome.ended = !g_GameRunning;
    Phase(SweepPhase::kIdle);
    return outcome;
}

const char* BuiltinSweepGame::Excluded(const std::string& name)
{
    // What leaves the process for the world outside it, or waits as asked.
    static const struct {
        const char* name;
        // True matches every name that begins with the text, false only the exact name:
        // "network_connect" also covers longer names that start with it, while "sleep" covers
        // itself alone.
        bool prefix;
        const char* why;
    } kLeftOut[] = {
        {"http_", true, "sends a request to the host its text names"},
        {"network_connect", true, "connects to the host its text names"},
        {"network_send_udp", true, "sends to the host its text names"},
        {"network_send_broadcast", false, "sends to every host of the network"},
        {"network_resolve", false, "asks the name service for the host its text names"},
        {"network_create_server", true, "listens on a port of the machine, which other runs share"},
        {"url_open", true, "starts the desktop's browser"},
        {"execute_program", false, "starts the program its text names"},
        {"execute_shell", false, "starts the program its text names"},
        {"external_define", true, "loads the library its text names"},
        {"external_call", true, "calls into a library with the signature its definition gave"},
        {"sleep", false, "waits the time asked for, up to 24 days of the wall clock, by design"},
    };
    for (const auto& left : kLeftOut)
        if (left.prefix ? name.compare(0, std::strlen(left.name), left.name) == 0 : name == left.name) return left.why;
    return nullptr;
}

std::vector<SweepCall> Sweep_CallsOf(const BuiltinSweepGame& game, int index)
{
    std::vector<SweepCall> calls;
    // The table has to be filled by then; with an empty one, only the calls with ordinary values
    // come out.
    const int values = int(game.Table().size());
    for (int count : BuiltinSweepGame::Counts(game.BuiltinArguments(index))) {
        // Each argument count gives one ordinary call plus one per argument and table value. With
        // 3 arguments and a table of 40 values that is 1 + 3 * 40 = 121 calls.
        calls.push_back({index, count, -1, 0});
        for (int position = 0; position < count; ++position)
            for (int value = 0; value < values; ++value) calls.push_back({index, count, position, value});
    }
    return calls;
}

std::vector<SweepValue> Sweep_Arguments(const BuiltinSweepGame& game, const SweepCall& call)
{
    std::vector<SweepValue> args;
    // Only one argument at a time takes a table value; the others keep the builtin on its normal
    // path. Position -1 equals no real position, so that call is ordinary throughout.
    for (int position = 0; position < call.count; ++position)
        args.push_back(position == call.position ? game.Table()[size_t(call.value)]
                                                 : game.Ordinary(call.index, position));
    return args;
}

std::string Sweep_Describe(const BuiltinSweepGame& game, const SweepCall& call)
{
    std::string text = game.BuiltinName(call.index) + "(";
    if (call.position < 0) text += std::to_string(call.count) + " ordinary arguments";
    else
        text += "argument " + std::to_string(call.position) + " = " + game.Table()[size_t(call.value)].label +
                " of " + std::to_string(call.count);
    return text + ")";
}
