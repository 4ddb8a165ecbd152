// The room builtins that change a template, the stored tile records behind
// room_tile_add, and what a room does through the physics, camera and event
// seams over its life.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

namespace {

// Stands in for the background lookup, so tile tests need no background data. Ids 0 to 3 exist;
// the refusal test uses 4 and -1, the nearest ids outside that range.
bool FirstFourBackgrounds(int32_t background)
{
    return background >= 0 && background < 4;
}

// The index counts 32-bit words, not bytes: word 11 starts at byte 44 of the record. The caller
// must keep the whole word inside the record, since nothing here checks it.
uint32_t Word(const RoomTileRecord& record, size_t word)
{
    uint32_t value = 0;
    std::memcpy(&value, &record[word * 4], 4);  // little-endian host
    return value;
}

// Template 0 in the room list (and a running copy of it as the running room);
// the room builtins registered; backgrounds 0 to 3 exist.
class RoomBuiltins : public testing::Test {
protected:
    // Saves the process-wide counters and the model flag before changing them, so TearDown can put
    // them back for other tests. Template 0 must be in its slot before the running copy is taken,
    // because the copy is made from that slot.
    void SetUp() override
    {
        m_savedLastTile = Tile_GetLastId();
        m_savedLastInstance = Instance_GetLastId();
        m_savedNewer = g_NewerRuntimeModel;
        g_NewerRuntimeModel = false;
        // A known last id makes the expected tile ids exact: the first tile added gets 5001.
        Tile_SetLastId(5000);
        Tile_SetBackgroundExists(FirstFourBackgrounds);
        Builtins_RegisterAll();
        Room_SetSlot(0, Room_Construct(), "rm_zero");
        Run_Room = Room_TakeRunningCopy(0);
    }
    // The rooms go while the model flag is still as the test left it, because the flag decides
    // what destroying a room does. A test that turns on the newer model must therefore unhook its
    // own local cameras or event performer before it ends.
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Function_Free();
        Tile_SetBackgroundExists(nullptr);
        Tile_SetLastId(m_savedLastTile);
        Instance_SetLastId(m_savedLastInstance);
        g_NewerRuntimeModel = m_savedNewer;
    }

    // The routine registered under the name, null when none is.
    TRoutine Routine(const char* name)
    {
        int id = -1;
        // An EXPECT rather than an ASSERT, because an ASSERT cannot be used in a function that
        // returns a value. The failure is recorded and the caller gets null.
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        TRoutine routine = nullptr;
        if (id >= 0) Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        return routine;
    }

    // Runs a builtin with real arguments and with null for self and other. The answer -999 means
    // either that the routine is missing or that its result is not a real, so it differs from the
    // -1 that builtins return for a refusal.
    double Call(const char* name, const std::vector<double>& args)
    {
        TRoutine routine = Routine(name);
        if (routine == nullptr) return -999.0;
        // Keeps at least one element so there is a value to point at even without arguments; the
        // count passed on is still the true one.
        std::vector<RValue> values(args.empty() ? 1 : args.size());
        for (size_t i = 0; i < args.size(); ++i) RValue_SetReal(&values[i], args[i]);
        RValue result{};
        RValue_SetUndefined(&result);
        routine(result, nullptr, nullptr, int(args.size()), values.data());
        return result.kind == VALUE_REAL ? result.val : -999.0;
    }

    // Looks the template up in slot 0 on each call; this is never the running copy in Run_Room.
    CRoom* Template() { return Room_Get(0); }

    int32_t m_savedLastTile = 0;
    int32_t m_savedLastInstance = 0;
    bool m_savedNewer = false;
};

TEST_F(RoomBuiltins, SettersChangeTheTemplateNotTheRunningCopy)
{
    // After the room and slot come visible, foreground, background, x, y, the two tiling flags,
    // the two speeds and alpha. The tiling flags differ, 0 and 1, so swapping them would show.
    Call("room_set_background", {0, 2, 1, 1, 3, 10, 20, 0, 1, 1.5, -2, 0.25});
    Call("room_set_view", {0, 1, 1, 5, 6, 320, 240, 7, 8, 800, 600, 16, 24, 4, 5, 3});
    Call("room_set_view_enabled", {0, 1});
    Call("room_set_background_color", {0, 0x123456, 0});

    const RoomBackground& b = Template()->m_Backgrounds[2];
    EXPECT_TRUE(b.visible && b.foreground);
    EXPECT_EQ(b.index, 3);
    EXPECT_FLOAT_EQ(b.x, 10.0f);
    EXPECT_FALSE(b.tileH);
    EXPECT_TRUE(b.tileV);
    EXPECT_FLOAT_EQ(b.speedV, -2.0f);
    EXPECT_FLOAT_EQ(b.alpha, 0.25f);
    const RoomView& v = Template()->m_Views[1];
    EXPECT_TRUE(v.visible);
    EXPECT_FLOAT_EQ(v.viewW, 320.0f);
    EXPECT_EQ(v.portH, 600);
    EXPECT_EQ(v.borderV, 24);
    EXPECT_EQ(v.speedH, 4);
    EXPECT_EQ(v.objectFollowing, 3);
    EXPECT_TRUE(Template()->m_ViewsEnabled);
    EXPECT_EQ(Template()->m_Colour, 0x123456);

    // The running copy has its own backgrounds, views and colour, so it still holds what it was
    // given in SetUp.
    EXPECT_FALSE(Run_Room->m_Backgrounds[2].visible);
    EXPECT_FALSE(Run_Room->m_Views[1].visible);
    EXPECT_FALSE(Run_Room->m_ViewsEnabled);
    EXPECT_EQ(Run_Room->m_Colour, 0xC0C0C0);

    // The next start from the template shows them.
    CRoom* next = Room_TakeRunningCopy(0);
    EXPECT_EQ(next->m_Backgrounds[2].index, 3);
    EXPECT_EQ(next->m_Views[1].portW, 800);
    EXPECT_TRUE(next->m_ViewsEnabled);
    Room_Destroy(next);
}

// A caption argument without text: reported when it is no string, and the
// room is left without a caption.
TEST_F(RoomBuiltins, CaptionWithoutTextLeavesTheRoomWithoutCaption)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // The kind says string, but the payload is all zero bits, so there is no string record behind
    // it. The builtin must handle this without following a null pointer, and it counts as a
    // string, so nothing is reported.
    const RValue stringWithoutRecord = {{0.0}, 0, VALUE_STRING};
    struct Case {
        const char* what;
        RValue caption;
        bool reported;
    } cases[] = {{"undefined", undefined, true}, {"string without record", stringWithoutRecord, false}};
    ErrorCapture errors;
    for (const Case& c : cases) {
        // Set again for each case, so an empty caption afterwards shows that the builtin cleared
        // it and not that an earlier case did.
        Template()->m_Caption = "Orbit";
        RValue args[2] = {{}, c.caption};
        RValue_SetReal(&args[0], 0);
        RValue result = undefined;
        Routine("room_set_caption")(result, nullptr, nullptr, 2, args);
        EXPECT_EQ(Template()->m_Caption, "") << c.what;
        // Take also empties the capture, so the second case is not judged by the first one's
        // message.
        EXPECT_EQ(errors.Take().find("expecting a String") != std::string::npos, c.reported) << c.what;
    }
}

// The code text is kept with the template and copied with it; nothing runs.
TEST_F(RoomBuiltins, SetCodeKeepsTheTextWithTheRoom)
{
    RValue args[2];
    RValue_SetReal(&args[0], 0);
    RValue_SetString(&args[1], "score += 1;");
    RValue result;
    RValue_SetUndefined(&result);
    Routine("room_set_code")(result, nullptr, nullptr, 2, args);
    RValue_SetReal(&args[0], 9);
    Routine("room_set_code")(result, nullptr, nullptr, 2, args);  // missing room: nothing
    // The argument is released before the text is checked, so the template must hold its own copy
    // of the characters.
    RValue_Release(&args[1]);
    EXPECT_EQ(Template()->m_CodeText, "score += 1;");
    // The builtin writes no result: the undefined value put in beforehand is still there after
    // both calls.
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
    CRoom* copy = Room_Construct();
    Room_CopyFrom(copy, Template(), true, true);
    EXPECT_EQ(copy->m_CodeText, "score += 1;");
    Room_Destroy(copy);
}

// Each case has one thing wrong: slot 8 is just past the last, slot -1 just before the first, and
// rooms 7, -1, 3 and 9 do not exist.
TEST_F(RoomBuiltins, MissingRoomOrSlotChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"room_set_background", {0, 8, 1, 1, 3, 10, 20, 0, 0, 1, 1, 0.5}},
        {"room_set_background", {0, -1, 1, 1, 3, 10, 20, 0, 0, 1, 1, 0.5}},
        {"room_set_background", {7, 0, 1, 1, 3, 10, 20, 0, 0, 1, 1, 0.5}},
        {"room_set_view", {0, 8, 1, 5, 6, 320, 240, 7, 8, 800, 600, 16, 24, 4, 5, 3}},
        {"room_set_view", {-1, 0, 1, 5, 6, 320, 240, 7, 8, 800, 600, 16, 24, 4, 5, 3}},
        {"room_set_view_enabled", {3, 1}},
        {"room_tile_clear", {9}},
    };
    for (const Case& c : cases) {
        Call(c.name, c.args);
        // Looks at all eight slots after each call, so a write that lands in a neighbouring slot
        // is caught too. The template is not reset between cases because none of them may change
        // it.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Template()->m_Backgrounds[i].index, -1) << c.name << " slot " << i;
            EXPECT_FALSE(Template()->m_Views[i].visible) << c.name << " slot " << i;
        }
        EXPECT_FALSE(Template()->m_ViewsEnabled) << c.name;
    }
}

TEST_F(RoomBuiltins, TileAddStoresRecordsWithIdsAfterTheLastOne)
{
    // SetUp left the last id at 5000, and both add builtins draw from that one counter, hence 5001
    // here and 5002 next.
    EXPECT_EQ(Call("room_tile_add", {0, 1, 2, 3, 16, 8, 100, 200, 50}), 5001.0);
    EXPECT_EQ(Call("room_tile_add_ext", {0, 2, 0, 0, 32, 32, -5, 6, -10, 2, 0.5, 0.5}), 5002.0);
    ASSERT_EQ(Template()->m_TileRecords.size(), 2u);
    // Adding to the template reaches neither the stored records nor the live tiles of the room
    // already running.
    EXPECT_EQ(Run_Room->m_TileRecords.size(), 0u);
    EXPECT_EQ(Run_Room->m_Tiles.count, 0);

    // Converted as the data's records are when the room next starts.
    CRoom* next = Room_TakeRunningCopy(0);
    ASSERT_EQ(next->m_Tiles.count, 2);
    const RoomTile& plain = next->m_Tiles.tiles[0];
    EXPECT_EQ(plain.id, 5001);
    EXPECT_EQ(plain.background, 1);
    EXPECT_EQ(plain.left, 2);
    EXPECT_EQ(plain.top, 3);
    EXPECT_EQ(plain.width, 16);
    EXPECT_EQ(plain.height, 8);
    EXPECT_FLOAT_EQ(plain.x, 100.0f);
    EXPECT_FLOAT_EQ(plain.y, 200.0f);
    EXPECT_FLOAT_EQ(plain.depth, 50.0f);
    // The plain builtin takes no scale, blend or alpha, so the tile comes out unscaled, white and
    // opaque.
    EXPECT_FLOAT_EQ(plain.xscale, 1.0f);
    EXPECT_EQ(plain.blend, 0xFFFFFF);
    EXPECT_FLOAT_EQ(plain.alpha, 1.0f);
    const RoomTile& ext = next->m_Tiles.tiles[1];
    EXPECT_EQ(ext.id, 5002);
    EXPECT_FLOAT_EQ(ext.x, -5.0f);
    EXPECT_FLOAT_EQ(ext.depth, -10.0f);
    EXPECT_FLOAT_EQ(ext.xscale, 2.0f);
    EXPECT_FLOAT_EQ(ext.yscale, 0.5f);
    // Alpha is kept as one byte: 0.5 × 255 = 127.5 is cut to 127, so the tile reads back 127/255,
    // about 0.498, and not 0.5.
    EXPECT_NEAR(ext.alpha, 127.0 / 255.0, 1e-6);
    Room_Destroy(next);

    // room_tile_clear empties the template's records; the running tiles stay.
    Room_Destroy(Run_Room);
    // A fresh running copy is needed here, since the one from SetUp was made before the tiles were
    // added and has none to keep.
    Run_Room = Room_TakeRunningCopy(0);
    Call("room_tile_clear", {0});
    EXPECT_TRUE(Template()->m_TileRecords.empty());
    EXPECT_EQ(Run_Room->m_Tiles.count, 2);
    // Clearing does not hand ids back: the counter goes on from 5002.
    EXPECT_EQ(Call("room_tile_add", {0, 0, 0, 0, 1, 1, 0, 0, 0}), 5003.0);
}

TEST_F(RoomBuiltins, TileAddExtPutsClampedAlphaInTheTopByte)
{
    struct Case {
        double alpha;
        uint32_t colour;
    } cases[] = {{1.5, 0xFFFFFFFF}, {0.5, 0x7FFFFFFF}, {-1.0, 0x00FFFFFF}, {0.0, 0x00FFFFFF}};
    for (const Case& c : cases) {
        Call("room_tile_add_ext", {0, 0, 0, 0, 8, 8, 0, 0, 0, 1, 1, c.alpha});
        // The records pile up over the cases, so the newest is the last one; its word 11 holds
        // alpha and colour.
        EXPECT_EQ(Word(Template()->m_TileRecords.back(), 11), c.colour) << "alpha " << c.alpha;
    }
}

// An alpha given as a text is read as the same real: a real that is infinite
// or not a number reads as 0, and so does a text that reads as one ("Infinity",
// or one that is no number at all, such as a long run of letters).
TEST_F(RoomBuiltins, TileAddExtReadsAnAlphaTextAsTheSameReal)
{
    struct Case {
        std::string alpha;
        uint32_t colour;
    } const cases[] = {
        {"0.5", 0x7FFFFFFF},
        {"Infinity", 0x00FFFFFF},
        {"-1e999", 0x00FFFFFF},
        {"NaN", 0x00FFFFFF},
        {std::string(100000, 'w'), 0x00FFFFFF},
    };
    TRoutine routine = Routine("room_tile_add_ext");
    // The routine is called directly below, so a missing one has to end the test here.
    ASSERT_NE(routine, nullptr);
    for (const Case& c : cases) {
        std::vector<RValue> values(12);
        // Arguments 4 and 5 are the tile's width and height, 9 and 10 its scales; the rest are 0.
        // Argument 11, the alpha, is filled in as text below.
        for (size_t i = 0; i < 11; ++i) RValue_SetReal(&values[i], i == 4 || i == 5 ? 8.0 : i >= 9 ? 1.0 : 0.0);
        RValue_SetString(&values[11], c.alpha.c_str());
        RValue result{};
        RValue_SetUndefined(&result);
        routine(result, nullptr, nullptr, int(values.size()), values.data());
        // The text argument owns a string that has to be released; the reals go through the same
        // loop.
        for (RValue& value : values) RValue_Release(&value);
        // An infinite text made opaque or the undefined conversion: stop at the first.
        ASSERT_EQ(Word(Template()->m_TileRecords.back(), 11), c.colour) << "alpha '" << c.alpha.substr(0, 12) << "'";
    }
}

// A missing background is reported as an error, while a missing room only answers -1. The last
// case uses background 0, which exists, so the room alone is at fault.
TEST_F(RoomBuiltins, TileAddRefusesAMissingBackgroundOrRoom)
{
    ErrorCapture errors;
    struct Case {
        const char* name;
        std::vector<double> args;
        bool reported;
    } cases[] = {
        {"room_tile_add", {0, 4, 0, 0, 8, 8, 0, 0, 0}, true},
        {"room_tile_add_ext", {0, -1, 0, 0, 8, 8, 0, 0, 0, 1, 1, 1}, true},
        {"room_tile_add", {5, 0, 0, 0, 8, 8, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.name;
        const std::string text = errors.Take();
        EXPECT_EQ(text.find("Background does not exist.") != std::string::npos, c.reported) << c.name << ": " << text;
    }
    EXPECT_TRUE(Template()->m_TileRecords.empty());
    // A refused tile uses up no id.
    EXPECT_EQ(Tile_GetLastId(), 5000);
}

TEST_F(RoomBuiltins, ViewBuiltinFollowsTheRuntimeModel)
{
    int id = -1;
    EXPECT_TRUE(Function_Find("room_set_view", &id));
    EXPECT_FALSE(Function_Find("room_set_viewport", &id));

    g_NewerRuntimeModel = true;
    // Registering again for the newer model replaces the table: room_set_view is gone and
    // room_set_viewport can be found.
    Builtins_RegisterAll(true);
    EXPECT_FALSE(Function_Find("room_set_view", &id));
    Call("room_set_viewport", {0, 3, 1, 10, 20, 300, 200});
    const RoomView& v = Template()->m_Views[3];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.portX, 10);
    EXPECT_EQ(v.portY, 20);
    EXPECT_EQ(v.portW, 300);
    EXPECT_EQ(v.portH, 200);
    // 640 is the width the view already had; the 300 passed above went to the port only.
    EXPECT_FLOAT_EQ(v.viewW, 640.0f);  // the view's own area is left alone

    // Ports and cameras read back; a missing room or slot answers zeros or -1.
    RValue port = Builtin_Call("room_get_viewport", {Builtin_Real(0), Builtin_Real(3)});
    ASSERT_EQ(RValue_Kind(&port), VALUE_ARRAY);
    std::vector<double> values;
    // The numbers are copied out first, because releasing the value gives up the array they are
    // read from.
    for (int32_t i = 0; i < port.pRefArray->rows[0].length; ++i)
        values.push_back(port.pRefArray->rows[0].elements[i].val);
    RValue_Release(&port);
    EXPECT_EQ(values, (std::vector<double>{1, 10, 20, 300, 200}));
    RValue missing = Builtin_Call("room_get_viewport", {Builtin_Real(0), Builtin_Real(8)});
    ASSERT_EQ(RValue_Kind(&missing), VALUE_ARRAY);
    // A slot out of range still gives an array, so a script can index the answer without checking
    // its kind.
    EXPECT_EQ(missing.pRefArray->rows[0].elements[0].val, 0.0);
    RValue_Release(&missing);
    Call("room_set_camera", {0, 3, 12});
    // Slot 9 does not exist, so 13 is dropped and view 3 keeps camera 12.
    Call("room_set_camera", {0, 9, 13});
    EXPECT_EQ(v.cameraId, 12);
    EXPECT_EQ(Call("room_get_camera", {0, 3}), 12.0);
    EXPECT_EQ(Call("room_get_camera", {77, 3}), -1.0);
}

// A physics layer that hands out numbered worlds and keeps a log.
struct FakeWorld {
    int number;
    float scale;
    int32_t speed;
    float gravityX = 0.0f, gravityY = 0.0f;
};

// Rooms see a world only as an opaque pointer, which here is really a FakeWorld. The live count
// rises in Keep, which both creating and copying go through, and falls in DestroyWorld, so it
// shows how many worlds are still owned by some room.
class WorldCounter : public IWorldPhysics {
public:
    bool RoomHasWorld(CRoom* room) override { return room != nullptr && room->m_pPhysicsWorld != nullptr; }
    void CreateBody(CRoom*, CInstance*) override {}
    void DestroyBody(CInstance*) override {}
    CPhysicsWorld* CreateWorld(float scale, int32_t speed) override
    {
        return Keep(new FakeWorld{++made, scale, speed});
    }
    void SetGravity(CPhysicsWorld* world, float x, float y) override
    {
        Fake(world)->gravityX = x;
        Fake(world)->gravityY = y;
    }
    CPhysicsWorld* CopyWorld(const CPhysicsWorld* world) override
    {
        ++copied;
        auto* copy = new FakeWorld(*reinterpret_cast<const FakeWorld*>(world));
        // The copy keeps scale, speed and gravity but gets a number of its own.
        copy->number = ++made;
        return Keep(copy);
    }
    void DestroyWorld(CPhysicsWorld* world) override
    {
        ++destroyed;
        delete Fake(world);
        --live;
    }
    static FakeWorld* Fake(const CPhysicsWorld* world)
    {
        // Valid only for pointers that came from Keep, as it casts back to the type they were made
        // with.
        return reinterpret_cast<FakeWorld*>(const_cast<CPhysicsWorld*>(world));
    }

    int made = 0, copied = 0, destroyed = 0, live = 0;

private:
    CPhysicsWorld* Keep(FakeWorld* world)
    {
        ++live;
        return reinterpret_cast<CPhysicsWorld*>(world);
    }
};

class RoomWorlds : public RoomBuiltins {
protected:
    // The physics layer is installed after the base has made its rooms, so template 0 and its
    // running copy start without a world.
    void SetUp() override
    {
        RoomBuiltins::SetUp();
        World_SetPhysics(&m_physics);
    }
    // The base goes first because destroying the rooms hands their worlds back through the physics
    // layer. With the layer unhooked earlier, those worlds would never be counted as destroyed and
    // the check on live would fail.
    void TearDown() override
    {
        RoomBuiltins::TearDown();
        World_SetPhysics(nullptr);
        EXPECT_EQ(m_physics.live, 0) << "a physics world outlived its room";
    }
    WorldCounter m_physics;
};

TEST_F(RoomWorlds, PhysicsWorldIsMadeCopiedAndDestroyedWithItsRoom)
{
    CRoom* physical = Room_Construct();
    physical->m_PhysicsWorld = true;
    physical->m_Speed = 60;
    physical->m_PhysicsPixToMeters = 0.05f;
    physical->m_PhysicsGravityX = -2;
    physical->m_PhysicsGravityY = 9;
    // Speed, scale and gravity must be set before this call, which passes them on to the new
    // world.
    Room_CreatePhysicsWorld(physical);
    ASSERT_NE(physical->m_pPhysicsWorld, nullptr);
    const FakeWorld* world = WorldCounter::Fake(physical->m_pPhysicsWorld);
    EXPECT_FLOAT_EQ(world->scale, 0.05f);
    EXPECT_EQ(world->speed, 60);
    EXPECT_FLOAT_EQ(world->gravityX, -2.0f);
    EXPECT_FLOAT_EQ(world->gravityY, 9.0f);
    // The slot owns the room from here on; Room_FreeAll in TearDown destroys it along with its
    // world.
    Room_SetSlot(1, physical, "rm_physical");

    CRoom* running = Room_TakeRunningCopy(1);
    ASSERT_NE(running->m_pPhysicsWorld, nullptr);
    EXPECT_NE(running->m_pPhysicsWorld, physical->m_pPhysicsWorld);
    EXPECT_EQ(m_physics.copied, 1);
    EXPECT_EQ(m_physics.live, 2);

    // Copying over a room that has a world replaces it.
    Room_CopyFrom(running, physical, true, false);
    // One world was made for the copy and the old one destroyed, so the count stays at 2: the
    // template's and the running room's.
    EXPECT_EQ(m_physics.live, 2);
    Room_Destroy(running);
    // Only the running room's world went; the template still has its own.
    EXPECT_EQ(m_physics.live, 1);

    // A room without the flag gets none.
    Room_CreatePhysicsWorld(Template());
    EXPECT_EQ(Template()->m_pPhysicsWorld, nullptr);
}

// Cameras handed out by number; copies remember their source.
class CameraLog : public IWorldCameras {
public:
    int32_t MakeFromView(const RoomView&) override { return next++; }
    int32_t Copy(int32_t camera) override
    {
        copiedFrom.push_back(camera);
        return next++;
    }
    void Destroy(int32_t camera) override { destroyed.push_back(camera); }

    // Starts at 10 so that new cameras cannot be confused with the source cameras 3 and 4.
    int32_t next = 10;
    std::vector<int32_t> copiedFrom, destroyed;
};

TEST_F(RoomBuiltins, NewerModelCopiesAndDestroysViewCameras)
{
    CameraLog cameras;
    World_SetCameras(&cameras);
    g_NewerRuntimeModel = true;
    Template()->m_Views[0].cameraId = 3;
    Template()->m_Views[5].cameraId = 4;

    CRoom* copy = Room_Construct();
    Room_CopyFrom(copy, Template(), false, true);
    // Only the two views that have a camera are copied, in slot order, which is why slot 0 gets 10
    // and slot 5 gets 11.
    EXPECT_EQ(cameras.copiedFrom, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(copy->m_Views[0].cameraId, 10);
    EXPECT_EQ(copy->m_Views[5].cameraId, 11);
    EXPECT_EQ(copy->m_Views[1].cameraId, -1);
    Room_Destroy(copy);
    // The room destroys the cameras made for it and leaves the template's 3 and 4 alone.
    EXPECT_EQ(cameras.destroyed, (std::vector<int32_t>{10, 11}));

    // Without a camera manager a copy's views have none.
    World_SetCameras(nullptr);
    copy = Room_Construct();
    Room_CopyFrom(copy, Template(), false, true);
    EXPECT_EQ(copy->m_Views[0].cameraId, -1);
    Room_Destroy(copy);
    // These ids were written in by hand and belong to no camera, so they are cleared before
    // TearDown destroys the template with the newer model still on.
    Template()->m_Views[0].cameraId = Template()->m_Views[5].cameraId = -1;
}

struct Performed {
    int32_t self, other, type, subtype;
    // Lets whole lists of events be compared with EXPECT_EQ, order included.
    bool operator==(const Performed&) const = default;
};
// Outlives each test and is filled by a plain function, so it must be cleared before every step
// that is measured.
std::vector<Performed> s_performed;

void RecordEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    // Stores ids rather than pointers, because the instances may be deleted before the list is
    // compared.
    s_performed.push_back({self->id, other != nullptr ? other->id : -1, type, subtype});
}

// Four instances that differ in one flag each: none, persistent, marked and deactivated. Each step
// below must reach exactly one of them.
TEST_F(RoomBuiltins, CleanUpReachesTheInstancesItShould)
{
    World_SetEventPerformer(RecordEvent);
    CRoom* room = Room_Construct();
    CInstance* plain = Room_CreateInstance(room, 0.0f, 0.0f, -1);
    CInstance* kept = Room_CreateInstance(room, 0.0f, 0.0f, -1);
    CInstance* gone = Room_CreateInstance(room, 0.0f, 0.0f, -1);
    CInstance* asleep = Room_CreateInstance(room, 0.0f, 0.0f, -1);
    kept->persistent = 1;
    gone->marked = 1;
    asleep->deactivated = 1;

    s_performed.clear();
    Room_CleanUpPersistentInstances(room);
    // The persistent instance gets the event with itself as other, and nobody else gets one.
    EXPECT_EQ(s_performed, (std::vector<Performed>{{kept->id, kept->id, EVENT_CLEANUP, 0}}));

    // A room that goes in the newer model cleans up its live, non-persistent instances.
    s_performed.clear();
    g_NewerRuntimeModel = true;
    // Saved now, because destroying the room deletes the instance.
    const int32_t plainId = plain->id;
    CRoom* const running = Run_Room;
    Room_Destroy(room);
    EXPECT_EQ(s_performed, (std::vector<Performed>{{plainId, plainId, EVENT_CLEANUP, 0}}));
    // Destroying a different room must leave the running room in place.
    EXPECT_EQ(Run_Room, running);
    // Unhooked here because TearDown destroys rooms with the newer model still on, which would
    // perform clean-up events again.
    World_SetEventPerformer(nullptr);
}

TEST_F(RoomBuiltins, ScrollMovesEverySlotBySpeed)
{
    CRoom* room = Template();
    room->m_Backgrounds[0].speedH = 2.5f;
    room->m_Backgrounds[7].speedV = -3.0f;  // not visible: still scrolls
    room->m_Backgrounds[7].y = 1.0f;
    // Two steps: slot 0 moves from 0 to 2 × 2.5 = 5, and slot 7 from 1 to 1 - 2 × 3 = -5. Slot 3
    // has no speed and stays at 0.
    Room_ScrollBackgrounds(room);
    Room_ScrollBackgrounds(room);
    EXPECT_FLOAT_EQ(room->m_Backgrounds[0].x, 5.0f);
    EXPECT_FLOAT_EQ(room->m_Backgrounds[7].y, -5.0f);
    EXPECT_FLOAT_EQ(room->m_Backgrounds[3].x, 0.0f);
    // 30 is the speed a newly constructed room has; scrolling does not touch it.
    EXPECT_EQ(Room_GetSpeed(room), 30);
}

} // namespace
