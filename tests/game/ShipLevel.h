// A small level for the ship tests and benchmarks, run whole through the
// runner: the solid hierarchy, the common ship, the models, the spawner, the
// crash object and the walls at the asset table's indices (Obj::, Spr::),
// with the game's own handlers; a pilot object placed first in the room sets
// the globals at its create event and runs the caller's step hook at the
// start of every step pass. Sprites are single-texel pictures with the sizes
// the code reads.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "code/Variable_Global.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/Ship_Models.h"
#include "shell/IO_Main.h"
#include "shell/Runner_Form.h"
#include "support/FormWriter.h"
#include "game/GameExtensions.h"
#include "builtins/Function_Game.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

// The game's handlers the level wires (the build's code table declares them).
#define SHIP_EVENT(name) void name(CInstance* self, CInstance* other)

// The spawner, the common ship and the crash object.
SHIP_EVENT(fsl_Object_obj_create_ship_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_Destroy_0);
SHIP_EVENT(fsl_Object_obj_ship_Other_5);
SHIP_EVENT(fsl_Object_obj_ship_Draw_0);
SHIP_EVENT(fsl_Object_obj_ship_KeyPress_32);
SHIP_EVENT(fsl_Object_obj_ship_KeyRelease_32);
SHIP_EVENT(fsl_Object_obj_ship_Step_0);
SHIP_EVENT(fsl_Object_obj_ship_Collision_18);
SHIP_EVENT(fsl_Object_obj_ship_Collision_57);
SHIP_EVENT(fsl_Object_obj_ship_Alarm_0);
SHIP_EVENT(fsl_Object_obj_ship_Alarm_1);
SHIP_EVENT(fsl_Object_obj_ship_crashed_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_crashed_Step_0);

// The models: create, step and draw of each.
#define SHIP_MODEL_EVENTS(model)                   \
    SHIP_EVENT(fsl_Object_##model##_Create_0);     \
    SHIP_EVENT(fsl_Object_##model##_Step_0);       \
    SHIP_EVENT(fsl_Object_##model##_Draw_0)
SHIP_MODEL_EVENTS(obj_ship_empty);
SHIP_MODEL_EVENTS(obj_ship1);
SHIP_MODEL_EVENTS(obj_ship2);
SHIP_MODEL_EVENTS(obj_ship3);
SHIP_MODEL_EVENTS(obj_ship4);
SHIP_MODEL_EVENTS(obj_ship5);
SHIP_MODEL_EVENTS(obj_ship6);
SHIP_MODEL_EVENTS(obj_ship7);
SHIP_MODEL_EVENTS(obj_ship8);
SHIP_MODEL_EVENTS(obj_ship9);
SHIP_MODEL_EVENTS(obj_ship12);
SHIP_MODEL_EVENTS(obj_ship13);
SHIP_MODEL_EVENTS(obj_ship15);
SHIP_MODEL_EVENTS(obj_ship16);
SHIP_MODEL_EVENTS(obj_ship21);
#undef SHIP_MODEL_EVENTS

// Walls and textured solids.
SHIP_EVENT(fsl_Object_obj_solid_texture_complex_Create_0);
SHIP_EVENT(fsl_Object_obj_solid_tex_Create_0);
SHIP_EVENT(fsl_Object_obj_solid_tex_Draw_0);
SHIP_EVENT(fsl_Object_obj_laserwall_left_Draw_0);
SHIP_EVENT(fsl_Object_obj_laserwall_right_Draw_0);

#undef SHIP_EVENT

namespace ship_game {

// What the test sees of the run.
inline std::function<void()> g_AtCreate;          // after the default globals
inline std::function<void(int32_t step)> g_AtStep;  // from step 0; end the run with End()
inline int32_t g_Step = 0;

inline void End()
{
    g_PendingRoomChange = kRoomChangeEndGame;
}

inline void SetText(RValue* target, const char* text)
{
    RValue_SetString(target, text);
}

// The globals the menus and the game start would have set (the game start's
// own values where it sets them: a player flies at its game speed).
inline void DefaultGlobals()
{
    SetText(Access_Global(gv::ship), "3");
    Access_SetGlobalReal(gv::zone, 0);
    Access_SetGlobalReal(gv::level, 1);
    Access_SetGlobalReal(gv::ironman_level, 2);
    Access_SetGlobalReal(gv::ironman_stars, 2);
    RValue* levels = Access_Global(gv::levelData);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 6; ++column) Access_SetCellReal(levels, row, column, 0);
    for (int32_t slot : {gv::grav, gv::grav_dir, gv::gun, gv::hits, gv::slow, gv::fric,
                             gv::alternate_key, gv::androidDebug, gv::die, gv::online, gv::temp,
                             gv::target_count, gv::targets_hit, gv::ball_count, gv::balls_collected,
                             gv::battery_count, gv::batteries_charged})
        Access_SetGlobalReal(slot, 0);
    Access_SetGlobalReal(gv::game_speed, 0.8);
    // The display and the camera as the game start leaves them: shown, at rest.
    for (int32_t slot : {gv::UIToggle, gv::zoom, gv::zoom_start}) Access_SetGlobalReal(slot, 1);
    Access_SetGlobalReal(gv::zoom_max, 1.35);
    for (int32_t slot : {gv::zoom_toggle, gv::pan_toggle, gv::control_mirror, gv::controls_vector})
        Access_SetGlobalReal(slot, 0);
    Access_SetGlobalReal(gv::master_volume, 1);
    Access_SetGlobalReal(gv::sound_effect_volume, 1);
    SetText(Access_Global(gv::sandbox_ship_file), "ships");
    const char* keys[] = {"Q", "W", "E", "A", "S", "D"};
    for (int32_t k = 0; k < 6; ++k)
        if (RValue* cell = Array_ElementForWrite(Access_Global(gv::keymap), Array_PackIndex(0, k))) SetText(cell, keys[k]);
}

// The flight that `bench_ship_level --fly` offers in the embedded game: over
// the globals the game start set, ship `ship`, then the game's testing room
// (or `room`) flown as level 1 of the beginner zone, with that zone's table,
// where a wall crashes the ship (the training zone only counts hits).
inline void StartFlight(const char* ship, const char* room = "rm_testing")
{
    Access_SetGlobalReal(gv::zone, 1);
    Access_SetGlobalReal(gv::level, 1);
    GameTemp table;
    fsl_Script_setLevelData(nullptr, nullptr, &table, 0, nullptr);
    RValue_SetString(Access_Global(gv::ship), ship);
    Room_RequestGoto(Room_Find(room));
}

// The flight `bench_ship_level --fly SHIP` offers when it names no room: the
// beginner zone's first level, entered as its level screen enters it (the
// zone's level table filled, the level's room from it), flown with `ship`. A
// play room: the display is laid out for its view.
inline void StartDefaultFlight(const char* ship)
{
    DefaultGlobals();
    Access_SetGlobalReal(gv::zone, 1);
    Access_SetGlobalReal(gv::level, 1);
    GameTemp result;
    fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
    RValue_SetString(Access_Global(gv::ship), ship);
    if (RValue* room = Access_Cell(Access_Global(gv::levelData), 1, 0)) Room_RequestGoto(Game_ToInt32(room));
}

inline void fsl_test_pilot_Create(CInstance*, CInstance*)
{
    g_Step = 0;
    DefaultGlobals();
    if (g_AtCreate) g_AtCreate();
}

inline void fsl_test_pilot_Step(CInstance*, CInstance*)
{
    if (g_AtStep) g_AtStep(g_Step);
    ++g_Step;
    // No test runs away: a run ends after a bounded number of steps.
    if (g_Step > 2000) End();
}

// The code table of the run: the test's pilot, then the game's handlers.
enum Code : int32_t {
    kPilotCreate, kPilotStep, kSpawnerCreate, kShipCreate, kShipDestroy, kShipRoomEnd, kShipDraw,
    kShipSpacePress, kShipSpaceRelease, kShipStep, kShipHitSolid, kShipHitBlock, kShipAlarm0, kShipAlarm1,
    kCrashCreate, kCrashStep, kSlopeCreate, kSquareCreate, kSquareDraw, kLaserLeftDraw, kLaserRightDraw,
    kModelFirst,  // then create, step and draw of each model, in object order
};

#define SHIP_GAME_MODEL(model)                                                              \
    {"fsl_Object_" #model "_Create_0", {fsl_Object_##model##_Create_0}},                   \
        {"fsl_Object_" #model "_Step_0", {fsl_Object_##model##_Step_0}},                   \
    {                                                                                       \
        "fsl_Object_" #model "_Draw_0", { fsl_Object_##model##_Draw_0 }                    \
    }

inline LinkCodeEntry g_CodeTable[] = {
    {"fsl_test_pilot_Create", {fsl_test_pilot_Create}},
    {"fsl_test_pilot_Step", {fsl_test_pilot_Step}},
    {"fsl_Object_obj_create_ship_Create_0", {fsl_Object_obj_create_ship_Create_0}},
    {"fsl_Object_obj_ship_Create_0", {fsl_Object_obj_ship_Create_0}},
    {"fsl_Object_obj_ship_Destroy_0", {fsl_Object_obj_ship_Destroy_0}},
    {"fsl_Object_obj_ship_Other_5", {fsl_Object_obj_ship_Other_5}},
    {"fsl_Object_obj_ship_Draw_0", {fsl_Object_obj_ship_Draw_0}},
    {"fsl_Object_obj_ship_KeyPress_32", {fsl_Object_obj_ship_KeyPress_32}},
    {"fsl_Object_obj_ship_KeyRelease_32", {fsl_Object_obj_ship_KeyRelease_32}},
    {"fsl_Object_obj_ship_Step_0", {fsl_Object_obj_ship_Step_0}},
    {"fsl_Object_obj_ship_Collision_18", {fsl_Object_obj_ship_Collision_18}},
    {"fsl_Object_obj_ship_Collision_57", {fsl_Object_obj_ship_Collision_57}},
    {"fsl_Object_obj_ship_Alarm_0", {fsl_Object_obj_ship_Alarm_0}},
    {"fsl_Object_obj_ship_Alarm_1", {fsl_Object_obj_ship_Alarm_1}},
    {"fsl_Object_obj_ship_crashed_Create_0", {fsl_Object_obj_ship_crashed_Create_0}},
    {"fsl_Object_obj_ship_crashed_Step_0", {fsl_Object_obj_ship_crashed_Step_0}},
    {"fsl_Object_obj_solid_texture_complex_Create_0", {fsl_Object_obj_solid_texture_complex_Create_0}},
    {"fsl_Object_obj_solid_tex_Create_0", {fsl_Object_obj_solid_tex_Create_0}},
    {"fsl_Object_obj_solid_tex_Draw_0", {fsl_Object_obj_solid_tex_Draw_0}},
    {"fsl_Object_obj_laserwall_left_Draw_0", {fsl_Object_obj_laserwall_left_Draw_0}},
    {"fsl_Object_obj_laserwall_right_Draw_0", {fsl_Object_obj_laserwall_right_Draw_0}},
    SHIP_GAME_MODEL(obj_ship_empty),
    SHIP_GAME_MODEL(obj_ship1),
    SHIP_GAME_MODEL(obj_ship2),
    SHIP_GAME_MODEL(obj_ship3),
    SHIP_GAME_MODEL(obj_ship4),
    SHIP_GAME_MODEL(obj_ship5),
    SHIP_GAME_MODEL(obj_ship6),
    SHIP_GAME_MODEL(obj_ship7),
    SHIP_GAME_MODEL(obj_ship8),
    SHIP_GAME_MODEL(obj_ship9),
    SHIP_GAME_MODEL(obj_ship12),
    SHIP_GAME_MODEL(obj_ship13),
    SHIP_GAME_MODEL(obj_ship15),
    SHIP_GAME_MODEL(obj_ship16),
    SHIP_GAME_MODEL(obj_ship21),
};
#undef SHIP_GAME_MODEL

// The game's own record (its slots and name tables) with the test's code
// table, reading the level from its file instead of the embedded data.
inline void FillRecord(GameLinkRecord* record)
{
    Game_InitLinkRecord(record);
    record->gameData = nullptr;
    record->gameDataSize = 0;
    record->codeCount = int32_t(std::size(g_CodeTable));
    record->codeTable = g_CodeTable;
}

// Object indices of the run: the asset table's. Events run in object order and
// the pilot's step must come first, so the pilot takes slot 0 and the spawner
// the slot of a menu button, whose index only its own events name.
constexpr int32_t kPilot = 0, kShipObject = Obj::obj_ship, kSpawner = Obj::spr_time_mode1,
                  kWall64 = Obj::obj_wall64, kWall512 = Obj::obj_wall512, kSlope = Obj::obj_45_1,
                  kLaserLeft = Obj::obj_laserwall_left, kPlayerBlock = Obj::obj_player_block, kGui = Obj::obj_gui,
                  kKeyGrid = Obj::obj_key_grid, kElectric = Obj::obj_electric, kObjectCount = Obj::kCount;

// The texels of the one texture page (see GameData).
constexpr int32_t kPageTexels = 8;

// Sprites by the asset table's index; a thrusters sprite has five frames.
constexpr int32_t kSprTut = Spr::spr_tut_controls, kSprMask = Spr::spr_mask, kSprWall64 = Spr::spr_wall64,
                  kSprWall512 = Spr::spr_wall512, kSprSlope = Spr::spr_wall_45_1,
                  kSprLaser = Spr::spr_laserwall_left, kSprBack = Spr::Back_spr, kSpriteCount = Spr::kCount;

// A placed instance: object and position.
struct Placed {
    int32_t object;
    int32_t x, y;
};

inline FormSprite BoxSprite(const char* name, int32_t width, int32_t height, int32_t xorigin, int32_t yorigin,
                            int32_t frames, FormLabel entry)
{
    FormSprite sprite;
    sprite.name = name;
    sprite.width = width;
    sprite.height = height;
    sprite.xorigin = xorigin;
    sprite.yorigin = yorigin;
    sprite.right = width - 1;
    sprite.bottom = height - 1;
    sprite.collisionKind = 1;
    sprite.frames.assign(size_t(frames), entry);
    return sprite;
}

inline std::vector<uint8_t> GameData(const std::vector<Placed>& placed, int32_t roomWidth = 4096,
                                     int32_t roomHeight = 2048, int32_t roomSpeed = 60)
{
    FormWriter form;
    FormGen8 header;
    header.width = 640;
    header.height = 480;
    header.roomOrder = {0};
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    form.AddEXTN(GameExtensionPackages());
    // One page of kPageTexels white texels: texel 0 for every sprite but the
    // thrusters sprites, whose frame f is texel 1 + f, so that a test can tell
    // drawn frames apart by where they sample the page.
    // The entries come before the page, as the loader patches them with the
    // page's texture when it reads the page.
    std::vector<FormPageEntry> texels;
    for (int16_t t = 0; t < kPageTexels; ++t) texels.push_back({t, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0});
    std::vector<FormLabel> entries;
    form.AddTPAG(texels, &entries);
    const std::vector<uint8_t> white(size_t(kPageTexels) * 4, 0xFF);
    form.AddTXTR({{0, 0, Form_RawImage(kPageTexels, 1, 0, white)}});
    const FormLabel pixel = entries[0];

    std::vector<FormSprite> sprites;
    for (int32_t i = 0; i < kSpriteCount; ++i)
        sprites.push_back(BoxSprite(("spr_filler_" + std::to_string(i)).c_str(), 1, 1, 0, 0, 1, pixel));
    sprites[kSprTut] = BoxSprite("spr_tut_controls", 192, 140, 0, 0, 1, pixel);
    sprites[kSprMask] = BoxSprite("spr_mask", 64, 64, 32, 32, 1, pixel);
    sprites[kSprWall64] = BoxSprite("spr_wall64", 64, 64, 0, 0, 1, pixel);
    sprites[kSprWall512] = BoxSprite("spr_wall512", 512, 512, 0, 0, 1, pixel);
    sprites[kSprSlope] = BoxSprite("spr_wall_45_1", 128, 128, 0, 0, 1, pixel);
    sprites[kSprLaser] = BoxSprite("spr_laserwall_left", 64, 256, 0, 0, 1, pixel);
    for (const ShipModel& model : Ship_Models()) {
        if (model.thrustersSprite == kSprTut) continue;
        const std::string name = "spr_thrusters_" + std::to_string(model.thrustersSprite);
        FormSprite& ship = sprites[size_t(model.thrustersSprite)] = BoxSprite(name.c_str(), 130, 130, 65, 65, 5, pixel);
        for (size_t f = 0; f < ship.frames.size(); ++f) ship.frames[f] = entries[1 + f];
    }
    sprites[kSprBack] = BoxSprite("Back_spr", 512, 512, 0, 0, 1, pixel);
    form.AddSPRT(sprites);

    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    for (const LinkCodeEntry& entry : g_CodeTable) code.entries.push_back({entry.name, 0});
    form.AddCODE(code);

    std::vector<FormObject> objects(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i) objects[size_t(i)].name = "obj_filler_" + std::to_string(i);
    auto define = [&](int32_t index, const char* name, int32_t parent, int32_t sprite = -1) -> FormObject& {
        FormObject& object = objects[size_t(index)];
        object.name = name;
        object.parent = parent;
        object.sprite = uint32_t(sprite);
        return object;
    };
    auto on = [&](int32_t index, int32_t type, int32_t subtype, int32_t codeIndex) {
        objects[size_t(index)].events[size_t(type)].push_back({subtype, {codeIndex}});
    };
    auto body = [](FormObject& object, float density, std::vector<std::pair<float, float>> points) {
        object.physicsEnabled = true;
        object.shape = 1;
        object.density = density;
        object.restitution = density > 0 ? 0.3f : 0.1f;
        object.friction = density > 0 ? 0.0f : 0.2f;
        object.linearDamping = density > 0 ? 0.0f : 0.1f;
        object.angularDamping = object.linearDamping;
        object.points = std::move(points);
    };

    define(kPilot, "obj_test_pilot", -100).visible = false;
    on(kPilot, EVENT_CREATE, 0, kPilotCreate);
    on(kPilot, EVENT_STEP, 0, kPilotStep);

    define(Obj::obj_ship_crashed, "obj_ship_crashed", -100).visible = false;
    on(Obj::obj_ship_crashed, EVENT_CREATE, 0, kCrashCreate);
    on(Obj::obj_ship_crashed, EVENT_STEP, 0, kCrashStep);

    define(kShipObject, "obj_ship", Obj::obj_solid);
    on(kShipObject, EVENT_CREATE, 0, kShipCreate);
    on(kShipObject, EVENT_DESTROY, 0, kShipDestroy);
    on(kShipObject, EVENT_ALARM, 0, kShipAlarm0);
    on(kShipObject, EVENT_ALARM, 1, kShipAlarm1);
    on(kShipObject, EVENT_STEP, 0, kShipStep);
    on(kShipObject, EVENT_COLLISION, Obj::obj_solid, kShipHitSolid);
    on(kShipObject, EVENT_COLLISION, Obj::obj_player_block, kShipHitBlock);
    on(kShipObject, EVENT_OTHER, 5, kShipRoomEnd);
    on(kShipObject, EVENT_DRAW, 0, kShipDraw);
    on(kShipObject, EVENT_KEYPRESS, 32, kShipSpacePress);
    on(kShipObject, EVENT_KEYRELEASE, 32, kShipSpaceRelease);

    for (int32_t m = 0; m < int32_t(Ship_Models().size()); ++m) {
        const int32_t index = Ship_Models()[size_t(m)].objectIndex;
        FormObject& model = define(index, Ship_Models()[size_t(m)].object, kShipObject, m == 0 ? -1 : kSprMask);
        body(model, 1.0f, {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}});
        on(index, EVENT_CREATE, 0, kModelFirst + 3 * m);
        on(index, EVENT_STEP, 0, kModelFirst + 3 * m + 1);
        on(index, EVENT_DRAW, 0, kModelFirst + 3 * m + 2);
    }

    define(Obj::obj_solid, "obj_solid", -100);
    define(Obj::obj_non_ship, "obj_non_ship", Obj::obj_solid);
    define(Obj::obj_obstacle, "obj_obstacle", Obj::obj_non_ship);
    define(Obj::obj_wall, "obj_wall", Obj::obj_non_ship);
    define(Obj::obj_solid_texture_complex, "obj_solid_texture_complex", Obj::obj_wall);
    on(Obj::obj_solid_texture_complex, EVENT_CREATE, 0, kSlopeCreate);
    define(Obj::obj_solid_tex, "obj_solid_tex", Obj::obj_wall);
    on(Obj::obj_solid_tex, EVENT_CREATE, 0, kSquareCreate);
    on(Obj::obj_solid_tex, EVENT_DRAW, 0, kSquareDraw);
    body(define(kWall512, "obj_wall512", Obj::obj_solid_tex, kSprWall512), 0, {{0, 0}, {512, 0}, {512, 512}, {0, 512}});
    body(define(kWall64, "obj_wall64", Obj::obj_solid_tex, kSprWall64), 0, {{0, 0}, {64, 0}, {64, 64}, {0, 64}});
    FormObject& slope = define(kSlope, "obj_45_1", Obj::obj_solid_texture_complex, kSprSlope);
    body(slope, 0, {{0, 0}, {128, 0}, {128, 128}});
    slope.shape = 2;
    body(define(kLaserLeft, "obj_laserwall_left", Obj::obj_wall, kSprLaser), 0, {{0, 0}, {64, 0}, {64, 256}, {0, 256}});
    on(kLaserLeft, EVENT_DRAW, 0, kLaserLeftDraw);
    body(define(kPlayerBlock, "obj_player_block", -100, kSprWall64), 0, {{0, 0}, {64, 0}, {64, 64}, {0, 64}});

    FormObject& spawner = define(kSpawner, "obj_create_ship", kShipObject, kSprMask);
    spawner.visible = false;
    body(spawner, 0.5f, {{32, 32}, {-32, 32}, {-32, -32}, {32, -32}});
    on(kSpawner, EVENT_CREATE, 0, kSpawnerCreate);

    define(Obj::obj_target, "obj_target", -100, kSprWall64);
    define(Obj::obj_battery, "obj_battery", -100);
    define(Obj::obj_gun, "obj_gun", -100, kSprWall64);
    body(define(Obj::obj_bullet, "obj_bullet", -100, kSprWall64), 0.5f, {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}});
    define(Obj::obj_game_over, "obj_game_over", -100);
    define(Obj::obj_win, "obj_win", -100);
    define(Obj::obj_control, "obj_control", -100);
    define(Obj::obj_star_loss, "obj_star_loss", -100);
    define(Obj::obj_inside_field, "obj_inside_field", -100);
    define(Obj::obj_gravityField, "obj_gravityField", -100, kSprWall512).visible = false;
    define(Obj::obj_laser_control, "obj_laser_control", -100);
    define(kGui, "obj_gui", -100);
    define(kKeyGrid, "obj_key_grid", -100);
    define(kElectric, "obj_electric", -100, kSprWall512);
    form.AddOBJT(objects);

    FormRoom room;
    room.name = "rm_test_level";
    room.width = roomWidth;
    room.height = roomHeight;
    room.speed = roomSpeed;
    room.physics = true;
    room.gravityX = 0;
    room.gravityY = 0;
    room.pixToMeters = 0.1f;
    int32_t id = 100001;
    room.instances.push_back({0, 0, kPilot, id++});
    for (const Placed& p : placed) room.instances.push_back({p.x, p.y, p.object, id++});
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

// The first live instance of the object or of a descendant; null when none.
inline CInstance* First(int32_t object)
{
    CInstance* found = nullptr;
    Instance_ForEachLive(nullptr, nullptr, object, [&](CInstance* instance) {
        found = instance;
        return false;
    });
    return found;
}

// The ship held still at (x, y): its place and speed set every frame.
inline void HoldShip(CInstance* ship, double x, double y)
{
    Access_SetBuiltin(ship, bv::phy_position_x, x);
    Access_SetBuiltin(ship, bv::phy_position_y, y);
    Access_SetBuiltin(ship, bv::phy_speed_x, 0);
    Access_SetBuiltin(ship, bv::phy_speed_y, 0);
}

// Every live instance of the object and of its descendants.
inline std::vector<CInstance*> All(int32_t object)
{
    std::vector<CInstance*> found;
    Instance_ForEachLive(nullptr, nullptr, object, [&](CInstance* instance) {
        found.push_back(instance);
        return true;
    });
    return found;
}

} // namespace ship_game
