/*
 * Checks object definitions and their events from two sides. One fixture writes definitions into a
 * chunk, sometimes spoils its bytes, and reads it back with Object_Load. The other builds objects
 * in memory, binds handlers to code indices, and checks handler lookup, event lists, collision
 * pairs, instance walks and deletion. Handlers are recognised by their code index, with -1
 * standing for none. Event lists are a snapshot, so the tests call Object_RebuildEventLists after
 * changing handlers or parents and before reading them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/VM_Mode.h"
#include "foundation/ByteReader.h"
#include "shell/GameData_Header.h"
#include "shell/Option_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Object_Main.h"

namespace {

// Loads an OBJT chunk built from the objects through the chunk reader.
class ObjectLoad : public testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are changed by tests: LoadFinished overwrites the version on every load,
        // and WithoutCodeHandlersCountAsAbsent clears the compiled flag.
        m_savedVersion = g_GameDataHeader.version;
        m_savedCompiled = g_CompiledCode;
    }
    void TearDown() override
    {
        // Event lists refer to objects, so they are released before the objects are.
        Object_FreeEventLists();
        Object_Free();
        g_GameDataHeader.version = m_savedVersion;
        g_CompiledCode = m_savedCompiled;
    }

    // The version argument shapes only the bytes written. The reader goes by m_version, so a test
    // that wants another format has to set both, as EntriesByFormatVersion does.
    bool Load(const std::vector<FormObject>& objects, uint8_t version = 16)
    {
        FormWriter form;
        FormChunk& chunk = form.AddOBJT(objects, version);
        return LoadFinished(form, chunk, nullptr);
    }
    // Finishes the form, lets `spoil` change the bytes, and reads the chunk.
    template <typename Spoil>
    bool LoadSpoiled(const std::vector<FormObject>& objects, Spoil spoil)
    {
        FormWriter form;
        FormChunk& chunk = form.AddOBJT(objects);
        return LoadFinished(form, chunk, spoil);
    }
    // Load passes nullptr, which makes Spoil std::nullptr_t; the constexpr branch then drops the
    // call, which would not compile for that type.
    template <typename Spoil>
    bool LoadFinished(FormWriter& form, FormChunk& chunk, Spoil spoil)
    {
        const uint32_t body = form.DataOffset(chunk.At(0));
        const size_t size = chunk.data.size();
        m_data = form.Finish();
        if constexpr (!std::is_same_v<Spoil, std::nullptr_t>) spoil(form, chunk, m_data);
        g_GameDataHeader.version = m_version;
        // The reader is made over the whole form and then narrowed to the chunk body. The bytes
        // live in m_data, a member, so they outlast this call.
        ByteReader reader = ByteReader(m_data.data(), m_data.size(), "OBJT").Window(body, size, "OBJT");
        const bool loaded = Object_Load(reader);
        // Copied out because the reader ends with this call and the tests look at the message
        // afterwards.
        m_errors = reader.error();
        return loaded;
    }

    int32_t m_savedVersion = 0;
    bool m_savedCompiled = true;
    uint8_t m_version = 16;
    std::vector<uint8_t> m_data;
    std::string m_errors;
};

FormObjectEvent Handler(int32_t subtype, int32_t code)
{
    // Two actions per event, with codes such as 4 and 104. Only the first is expected to be bound,
    // so finding 104 would mean the wrong action was taken.
    return {subtype, {code, code + 100}};
}

// The ship and its child the player, with an empty slot between them.
std::vector<FormObject> ShipAndPlayer()
{
    // The single numeric fields all differ from one another, so a value read from a neighbouring
    // field's place fails a check.
    FormObject ship;
    ship.name = "obj_ship";
    ship.sprite = 3;
    ship.solid = true;
    ship.persistent = true;
    ship.visible = false;
    ship.depth = -5;
    ship.mask = 7;
    ship.physicsEnabled = true;
    ship.sensor = true;
    ship.shape = 2;
    ship.density = 0.75f;
    ship.group = -2;
    ship.friction = 0.7f;
    ship.awake = false;
    ship.kinematic = true;
    ship.points = {{1.0f, 2.0f}, {3.0f, -4.0f}};
    ship.events[EVENT_CREATE] = {Handler(0, 4)};
    // Subtype 2 is written before 0 on purpose: handlers must land by subtype, not by position.
    // The slots grow to three and number 1 stays empty.
    ship.events[EVENT_STEP] = {Handler(2, 5), Handler(0, 6)};
    FormObject gap;
    // The gap still takes up index 1, which puts the player at index 2.
    gap.empty = true;
    FormObject player;
    player.name = "obj_player";
    // The top bit is expected to end up in g_GameDataMarker and the rest, 2, in sprite_index.
    player.sprite = 0x80000002u;  // carries the marker
    player.parent = 0;
    player.events[EVENT_KEYBOARD] = {Handler(200, 9)};
    return {ship, gap, player};
}

// The result -1 covers three cases: no handler, a handler without code, and a code index that is
// itself -1.
int32_t CodeOf(int32_t object, int32_t type, int32_t subtype)
{
    CEvent* handler = CObject_GetEvent(Object_Get(object), type, subtype);
    return handler != nullptr && handler->m_pCode != nullptr ? handler->m_pCode->m_codeIndex : -1;
}

// Copies the listed object indices; a count of 0 gives an empty vector.
std::vector<int32_t> Listed(int32_t type, int32_t subtype)
{
    const EventObjectListEntry& list = EventObjectList[type][subtype];
    return std::vector<int32_t>(list.objects, list.objects + list.count);
}

} // namespace

TEST_F(ObjectLoad, EntriesByFormatVersion)
{
    // The same ship is written each time and the expectations follow the version. Version 5 yields
    // no physics at all. Version 8 yields physics, but friction, awake and kinematic come out as
    // 0.2, true and false instead of the ship's 0.7, false and true. Version 16 yields all of them
    // as given.
    struct Case {
        uint8_t version;
        bool physics;
        float friction;
        bool awake, kinematic;
    } cases[] = {
        {5, false, 0.0f, false, false},
        {8, true, 0.2f, true, false},
        {16, true, 0.7f, false, true},
    };
    for (const Case& c : cases) {
        m_version = c.version;
        // Cleared in every round, so the marker check below proves that this load set it, not an
        // earlier one.
        g_GameDataMarker = 0;
        ASSERT_TRUE(Load(ShipAndPlayer(), c.version)) << int(c.version) << ": " << m_errors;
        EXPECT_EQ(ObjectCount, 3);
        EXPECT_FALSE(Object_Exists(1)) << "an offset of 0 leaves the index without a definition";
        const CObject* ship = Object_Get(0);
        const CObject* player = Object_Get(2);
        ASSERT_NE(ship, nullptr);
        ASSERT_NE(player, nullptr);
        EXPECT_STREQ(ship->name, "obj_ship");
        // ShipAndPlayer sets nothing for OBJECT_COLLISIONS_ON, yet both objects must have it. The
        // ship lacks OBJECT_VISIBLE because its visible field is false.
        EXPECT_EQ(ship->flags, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_COLLISIONS_ON);
        EXPECT_EQ(player->flags, OBJECT_VISIBLE | OBJECT_COLLISIONS_ON);
        EXPECT_EQ(ship->sprite_index, 3);
        EXPECT_EQ(player->sprite_index, 2);
        EXPECT_EQ(g_GameDataMarker, 0x80000000u);
        EXPECT_EQ(ship->depth, -5);
        EXPECT_EQ(ship->mask_index, 7);
        // The ship is given no parent, which reads back as -100 with a null pointer, while the
        // player's parent index 0 is resolved to the ship itself.
        EXPECT_EQ(ship->parent_index, -100);
        EXPECT_EQ(ship->parent, nullptr);
        EXPECT_EQ(player->parent, ship);

        EXPECT_EQ(bool(ship->physics_enabled), c.physics) << int(c.version);
        // The ship was given two points, but in version 5 none may be counted, so physics_points
        // is read only under the check below.
        EXPECT_EQ(ship->physics_point_count, c.physics ? 2 : 0) << int(c.version);
        EXPECT_FLOAT_EQ(ship->physics_friction, c.friction) << int(c.version);
        EXPECT_EQ(bool(ship->physics_awake), c.awake) << int(c.version);
        EXPECT_EQ(bool(ship->physics_kinematic), c.kinematic) << int(c.version);
        if (c.physics) {
            EXPECT_TRUE(ship->physics_sensor);
            EXPECT_EQ(ship->physics_shape, 2);
            EXPECT_EQ(ship->physics_group, -2);
            EXPECT_FLOAT_EQ(ship->physics_density, 0.75f);
            EXPECT_FLOAT_EQ(ship->physics_points[1].x, 3.0f);
            EXPECT_FLOAT_EQ(ship->physics_points[1].y, -4.0f);
        }

        // The first action's code, in the slot of the subtype.
        EXPECT_EQ(CodeOf(0, EVENT_CREATE, 0), 4) << int(c.version);
        EXPECT_EQ(CodeOf(0, EVENT_STEP, 2), 5);
        EXPECT_EQ(CodeOf(0, EVENT_STEP, 0), 6);
        EXPECT_EQ(CodeOf(0, EVENT_STEP, 1), -1) << "a slot grown over stays empty";
        // Two handlers but three slots: the count is the highest subtype plus one.
        EXPECT_EQ(ship->events[EVENT_STEP].count, 3);
        EXPECT_EQ(CodeOf(2, EVENT_KEYBOARD, 200), 9);
    }
}

TEST_F(ObjectLoad, WithoutCodeHandlersCountAsAbsent)
{
    // With the flag off and the code chunk cleared, loading still succeeds and fills the slots,
    // but the handlers have no code. Lookup must then answer as if they were not there.
    g_CompiledCode = false;
    Code_ClearChunk();
    ASSERT_TRUE(Load(ShipAndPlayer())) << m_errors;
    EXPECT_EQ(CObject_GetEvent(Object_Get(0), EVENT_CREATE, 0), nullptr);
    EXPECT_NE(Object_Get(0)->events[EVENT_CREATE].events[0], nullptr) << "the slot holds a handler";
    // The search starts at the player and goes on to its parent, the ship, whose create handler
    // has no code and must be passed over too.
    EXPECT_EQ(Event_FindHandler(2, EVENT_CREATE, 0, nullptr), nullptr);
}

TEST_F(ObjectLoad, MoreThanFifteenEventTypesAreIgnoredWithAWarning)
{
    std::vector<FormObject> objects = ShipAndPlayer();
    // Types 0 to 14 are kept. Index 14 is the last one inside the limit and must load as
    // EVENT_PRECREATE; index 17 lies beyond it.
    objects[0].events.resize(20);
    objects[0].events[14] = {Handler(0, 11)};
    objects[0].events[17] = {Handler(0, 12)};
    ScopedConsoleCapture debug(g_pDebugConsole);
    ASSERT_TRUE(Load(objects)) << m_errors;
    EXPECT_NE(debug.Text().find("OBJT: object 0 has 20 event types"), std::string::npos) << debug.Text();
    EXPECT_EQ(CodeOf(0, EVENT_PRECREATE, 0), 11);
    EXPECT_EQ(CodeOf(2, EVENT_KEYBOARD, 200), 9) << "later entries still load";
}

TEST_F(ObjectLoad, BadDataIsRefusedNamingTheEntry)
{
    // Each case spoils one word of the finished data: at a body offset of the
    // chunk, or with fromEntry at an offset into the first object's entry.
    struct Case {
        const char* name;
        // In the body, offset 0 holds the object count and 4 the first entry offset. Within the
        // ship's entry the point count is at 32 + 32 = 64. The event type count is at 32 + 48 + 16
        // = 96, where 16 is the size of the ship's two points of two floats each, and the first
        // list offset follows at 100. Changing the ship's points moves the last two.
        size_t at;
        uint32_t value;
        bool fromEntry;
        const char* message;
    } cases[] = {
        {"object count", 0, 1000, false, "1000 objects do not fit"},
        {"entry offset", 4, 0xFFFFFF00, false, "object 0 (entry at"},
        {"point count", 32 + 32, 0x40000000, true, "physics points do not fit"},
        {"event type count", 32 + 48 + 16, 0x10000000, true, "event types do not fit"},
        {"event list offset", 32 + 48 + 16 + 4, 0xFFFFFFF0, true, "event list of type 0 lies outside"},
    };
    for (const Case& c : cases) {
        bool loaded = LoadSpoiled(ShipAndPlayer(), [&](FormWriter& form, FormChunk& chunk, std::vector<uint8_t>& data) {
            size_t at = form.DataOffset(chunk.At(c.at));
            if (c.fromEntry) {
                // The word at body offset 4 tells where the first object's entry starts, counted
                // from the start of the whole form's data.
                const size_t table = form.DataOffset(chunk.At(4));
                // Puts the word together with its lowest byte first: 40 01 00 00 in hex gives
                // 0x140. The last byte is widened before the shift, because as an int a value of
                // 0x80 or more would be shifted into the sign bit.
                at = data[table] | data[table + 1] << 8 | data[table + 2] << 16 | size_t(data[table + 3]) << 24;
                at += c.at;
            }
            Form_Patch32(data, at, c.value);
        });
        EXPECT_FALSE(loaded) << c.name;
        // The message has to name the chunk as well as the fault, so that a failed load can be
        // traced to its place.
        EXPECT_NE(m_errors.find("OBJT"), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_NE(m_errors.find(c.message), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_FALSE(Object_Exists(0)) << c.name << ": a refused chunk leaves an empty table";
    }
}

TEST_F(ObjectLoad, BadEventRecordsAreRefused)
{
    // One subtype lies just below the valid range. The other is the largest signed 32-bit value,
    // for which a slot count of subtype plus one would no longer fit.
    struct Case {
        const char* name;
        FormObjectEvent event;
        const char* message;
    } cases[] = {
        {"negative subtype", {-1, {3}}, "bad subtype"},
        {"huge subtype", {0x7FFFFFFF, {3}}, "bad subtype"},
    };
    for (const Case& c : cases) {
        std::vector<FormObject> objects = ShipAndPlayer();
        // The bad record goes into the last object, so the message must name index 2 even though
        // the ship before it is well formed.
        objects[2].events[EVENT_OTHER] = {c.event};
        EXPECT_FALSE(Load(objects)) << c.name;
        EXPECT_NE(m_errors.find("object 2"), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_NE(m_errors.find(c.message), std::string::npos) << c.name << ": " << m_errors;
    }
}

namespace {

// Definitions built in the test: handlers are bound to code indices directly.
class ObjectEvents : public testing::Test {
protected:
    void TearDown() override
    {
        // Also called by DeletingAnObjectWaitsForItsInstances at the end of each round, so it can
        // run again with nothing built in between; Run_Room is nulled so that no pointer to the
        // destroyed room remains.
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    static CEvent* Give(int32_t object, int32_t type, int32_t subtype, int32_t code)
    {
        return World_GiveEvent(object, type, subtype, code);
    }
    // Gives the code index and, through owner, the object that supplied the handler; both are -1
    // when nothing is found. It reads m_pCode unchecked, relying on Event_FindHandler to skip
    // handlers without code.
    static int32_t Found(int32_t object, int32_t type, int32_t subtype, int32_t* owner = nullptr)
    {
        int32_t found = -1;
        CEvent* handler = Event_FindHandler(object, type, subtype, &found);
        if (owner != nullptr) *owner = handler != nullptr ? found : -1;
        return handler != nullptr ? handler->m_pCode->m_codeIndex : -1;
    }
};

} // namespace

TEST_F(ObjectEvents, HandlersAreFoundAlongTheParentChain)
{
    // base <- ship <- player; rock alone.
    World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_player", 1}, {"obj_rock", -100}});
    Give(0, EVENT_CREATE, 0, 10);
    Give(1, EVENT_STEP, 0, 11);
    Give(1, EVENT_CREATE, 0, -1);  // a slot without code does not hide the parent's
    Give(2, EVENT_STEP, 0, 12);
    // The owner shows how far the search went: create for object 2 passes the empty slot of object
    // 1 and ends at object 0 with code 10. Subtype 300 and object 9 do not exist and simply find
    // nothing.
    struct Case { int32_t object, type, subtype, code, owner; } cases[] = {
        {2, EVENT_CREATE, 0, 10, 0},
        {1, EVENT_CREATE, 0, 10, 0},
        {2, EVENT_STEP, 0, 12, 2},
        {1, EVENT_STEP, 0, 11, 1},
        {0, EVENT_STEP, 0, -1, -1},
        {3, EVENT_CREATE, 0, -1, -1},
        {2, EVENT_STEP, 300, -1, -1},
        {9, EVENT_CREATE, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Neither an object index nor the -1 for none, so a value left unwritten would show.
        int32_t owner = -2;
        EXPECT_EQ(Found(c.object, c.type, c.subtype, &owner), c.code) << c.object << " " << c.type;
        EXPECT_EQ(owner, c.owner) << c.object << " " << c.type;
    }
    EXPECT_TRUE(Object_HasEvent(Object_Get(2), EVENT_CREATE, 0));
    EXPECT_FALSE(Object_HasEvent(Object_Get(3), EVENT_CREATE, 0));
    EXPECT_TRUE(Object_IsAncestor(Object_Get(2), 0));
    EXPECT_FALSE(Object_IsAncestor(Object_Get(2), 2)) << "an object is not its own ancestor";

    ErrorCapture errors;
    // Types run from 0 to 14, so 15 is the first invalid one, just as -1 is the first invalid
    // subtype below 0. Both must raise an error and still return no handler.
    EXPECT_EQ(Found(2, 15, 0), -1);
    EXPECT_NE(errors.Take().find("Invalid event argument"), std::string::npos);
    EXPECT_EQ(Found(2, EVENT_CREATE, -1), -1);
    EXPECT_NE(errors.Take().find("Invalid event argument"), std::string::npos);
}

TEST_F(ObjectEvents, CollisionHandlersWidenToTheOtherObjectsAncestors)
{
    // P <- Q (the other side); AP <- A (the colliding side).
    World_Build({{"P", -100}, {"Q", 0}, {"AP", -100}, {"A", 2}});
    // The indices are P 0, Q 1, AP 2 and A 3, and the subtype is the other object's index. For A
    // meeting Q the search tries A and AP with subtype 1, then both again with subtype 0. Each
    // handler added here comes earlier in that order than the one before, so the answer goes from
    // 20 to 21 to 22.
    Give(3, EVENT_COLLISION, 0, 20);  // A with P
    EXPECT_EQ(Found(3, EVENT_COLLISION, 1), 20) << "a handler for the parent fires for the child";
    Give(2, EVENT_COLLISION, 1, 21);  // AP with Q
    EXPECT_EQ(Found(3, EVENT_COLLISION, 1), 21) << "A's whole chain is tried for Q first";
    Give(3, EVENT_COLLISION, 1, 22);  // A with Q
    EXPECT_EQ(Found(3, EVENT_COLLISION, 1), 22);
    EXPECT_FALSE(Object_HasEvent(Object_Get(3), EVENT_COLLISION, 2)) << "no widening in HasEvent";
}

TEST_F(ObjectEvents, EventObjectListsHoldOwnAndInheritedHandlers)
{
    World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_rock", -100}, {"obj_player", 1}});
    Give(0, EVENT_STEP, 2, 1);
    Give(2, EVENT_STEP, 2, 2);
    Give(1, EVENT_ALARM, 12, 3);
    Give(3, EVENT_KEYPRESS, 200, 4);
    Give(3, EVENT_MOUSE, 200, 5);
    Give(2, EVENT_CLEANUP, 0, 6);
    // Deleted after it was given its handlers, so the rebuild has to leave index 2 out of the step
    // and cleanup lists.
    Object_Delete(2);
    Give(1, EVENT_DRAW, 64, 7);
    Object_RebuildEventLists();
    // The step handler of object 0 is inherited by 1 and, through 1, by 3. The lists are expected
    // in rising index order, although obj_player comes after obj_rock here.
    struct Case { int32_t type, subtype; std::vector<int32_t> objects; } cases[] = {
        {EVENT_STEP, 2, {0, 1, 3}},
        {EVENT_ALARM, 12, {1, 3}},
        {EVENT_DRAW, 64, {1, 3}},
        {EVENT_KEYPRESS, 200, {3}},  // keys are listed up to 255
        {EVENT_MOUSE, 200, {}},      // other types stop at 128
        {EVENT_CLEANUP, 0, {}},
        {EVENT_STEP, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listed(c.type, c.subtype), c.objects) << c.type << "/" << c.subtype;

    // After a parent change the lists follow it once rebuilt.
    Object_Get(3)->parent_index = -100;
    // A direct write to the index does not touch the pointer, so the test cuts both.
    Object_Get(3)->parent = nullptr;
    Object_RebuildEventLists();
    EXPECT_EQ(Listed(EVENT_STEP, 2), (std::vector<int32_t>{0, 1}));
}

TEST_F(ObjectEvents, CollisionPairs)
{
    World_Build({{"a", -100}, {"b", -100}, {"c", -100}, {"d", -100}});
    // Objects 0 and 1 handle each other, which must make one pair, not two. Object 3 handles 2
    // without an answer, which makes the second.
    Give(0, EVENT_COLLISION, 1, 1);
    Give(1, EVENT_COLLISION, 0, 2);
    Give(3, EVENT_COLLISION, 2, 3);
    const int32_t savedVersion = g_GameDataHeader.version;
    const uint64_t savedFeatures = g_GameDataHeader.featureMask;
    const bool savedTree = g_GameOptions.collisionTree;
    g_GameDataHeader.version = 16;
    g_GameDataHeader.featureMask = 0;
    // With the tree off both pairs are listed, and with it on there are none. Physics on object 2
    // alone brings both back, including the pair of 0 and 1 that has no physics of its own.
    struct Case { bool tree, physics; int32_t pairs; } cases[] = {
        {false, false, 2}, {true, false, 0}, {true, true, 2},
    };
    for (const Case& c : cases) {
        g_GameOptions.collisionTree = c.tree;
        Object_Get(2)->physics_enabled = c.physics;
        Object_RebuildEventLists();
        ASSERT_EQ(CollisionEventPairCount, c.pairs) << c.tree << c.physics;
        if (c.pairs != 0) {
            // When both sides have a handler, the lower index comes first.
            EXPECT_EQ(CollisionEventPairs[0].a, 0);
            EXPECT_EQ(CollisionEventPairs[0].b, 1);
            EXPECT_EQ(CollisionEventPairs[1].a, 3) << "only the higher index has the handler";
            EXPECT_EQ(CollisionEventPairs[1].b, 2);
            EXPECT_EQ(CollisionEventPairs[1].objectB, Object_Get(2));
        }
        // Expected in every round, even the one without pairs, and also on object 2, which has no
        // handler and is only the target of object 3's.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(Object_Get(i)->flags & COLLISION_INVOLVED) << i;
    }
    g_GameDataHeader.version = savedVersion;
    g_GameDataHeader.featureMask = savedFeatures;
    g_GameOptions.collisionTree = savedTree;
}

TEST_F(ObjectEvents, ParentCyclesEndEveryWalk)
{
    // a <- b <- c <- a: data the game never has, but object_set_parent could be misused.
    World_Build({{"a", 2}, {"b", 0}, {"c", 1}, {"d", -100}});
    // The only create handler sits outside the ring, so a search from inside it can end only by
    // noticing the cycle.
    Give(3, EVENT_CREATE, 0, 1);
    EXPECT_EQ(Found(2, EVENT_CREATE, 0), -1);
    EXPECT_EQ(Found(2, EVENT_COLLISION, 0), -1);
    // From a the walk goes to c, then b, then back to a. Index 3 is never met, while index 1 is
    // found at the second step.
    EXPECT_FALSE(Object_IsAncestor(Object_Get(0), 3));
    EXPECT_TRUE(Object_IsAncestor(Object_Get(0), 1));
    Object_RebuildEventLists();
    EXPECT_EQ(Listed(EVENT_CREATE, 0), (std::vector<int32_t>{3}));

    // Every object of the cycle lists the instance once, and loses it again.
    CInstance* instance = World_AddToRoom(100001, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Object_Get(i)->descendant_instances.GetCount(), 1) << i;
    EXPECT_EQ(Object_Get(3)->descendant_instances.GetCount(), 0);
    Object_RemoveInstance(Object_Get(0), instance);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Object_Get(i)->descendant_instances.GetCount(), 0) << i;
    // Entered again so that the instance is back in its lists when TearDown destroys the room.
    Object_AddInstance(Object_Get(0), instance);
}

TEST_F(ObjectEvents, PreparingTracesEveryObjectAndLinksParents)
{
    World_Build({{"obj_base", -100}, {"obj_ship", 0}});
    Object_Add();
    // Leaves a hole at index 1. The trace still says 3 objects, because the hole is counted, but
    // only indices 0 and 2 get a line.
    Object_Delete(1);
    // Only the index is set; Object_Prepare has to fill in the parent pointer, as the last check
    // shows.
    Object_Get(2)->parent_index = 0;
    ScopedConsoleCapture trace(g_pTraceConsole);
    EXPECT_TRUE(Object_Prepare());
    EXPECT_EQ(trace.Text(), "Preparing 3 objects:\n\tObjects 0: obj_base\n\tObjects 2: __newobject2\n");
    EXPECT_EQ(Object_Get(2)->parent, Object_Get(0));
}

TEST_F(ObjectEvents, TargetsIterateTheirInstances)
{
    World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_rock", -100}});
    CInstance* base = World_AddToRoom(100001, 0);
    CInstance* ship = World_AddToRoom(100002, 1);
    CInstance* rock = World_AddToRoom(100003, 2);
    // InstanceIterator_Next gives the current instance without moving on, and
    // InstanceIterator_Step advances. That is why Next can be called both in the condition and in
    // the body of one round.
    auto walk = [&](int32_t target) {
        std::vector<CInstance*> seen;
        InstanceIterator it;
        for (InstanceIterator_Init(it, target, ship, rock, false); InstanceIterator_Next(it) != nullptr;
             InstanceIterator_Step(it))
            seen.push_back(InstanceIterator_Next(it));
        return seen;
    };
    // Target -1 is the first instance passed to the iterator, here ship, and -2 the second, rock;
    // -3 means all. A value such as 100003 is an instance id, and a small one an object index that
    // takes in descendants. An unknown id or object gives an empty walk.
    struct Case { int32_t target; std::vector<CInstance*> expected; } cases[] = {
        {-1, {ship}}, {-2, {rock}}, {100003, {rock}}, {100009, {}},
        {-3, {base, ship, rock}}, {0, {base, ship}}, {1, {ship}}, {7, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.target), c.expected) << c.target;

    // The rock is still listed under object 2; only the change list and its new object_index say
    // that it now counts as an obj_ship. A walk over object 1 has to look there too.
    ObjectChangeList->Add(rock);
    rock->object_index = 1;
    EXPECT_EQ(walk(1), (std::vector<CInstance*>{ship, rock})) << "pending object changes come last";
    ObjectChangeList->Clear();
    // Put back by hand, since the index was written directly and must agree with the object the
    // rock is listed under.
    rock->object_index = 2;
}

TEST_F(ObjectEvents, DeletingAnObjectLeavesNoDanglingParent)
{
    World_Build({{"obj_base", -100}, {"obj_ship", 0}});
    Object_Delete(0);
    EXPECT_FALSE(Object_Exists(0));
    EXPECT_EQ(Object_Get(1)->parent, nullptr);
    EXPECT_EQ(ObjectCount, 2) << "indices are not reused";
    Object_Delete(0);  // nothing when absent
    // The freed index 0 is not handed out again; the new object goes to the end.
    EXPECT_EQ(Object_Add(), 2);
}

// An instance that is not destroyed keeps its object: the deletion is refused.
// A destroyed one may still be listed (its walk, the end of the frame's
// removal), and one changed to another object is listed under the old one
// until the change is applied: the deleted object's record outlives the call
// until no instance refers to it.
TEST_F(ObjectEvents, DeletingAnObjectWaitsForItsInstances)
{
    // The last field is the result expected from Object_Delete. It is false as long as an unmarked
    // instance, active or deactivated, still belongs to the object.
    struct Case {
        const char* state;
        bool marked, deactivated, changed, deleted;
    } const cases[] = {
        {"live", false, false, false, false},
        {"deactivated", false, true, false, false},
        {"destroyed", true, false, false, true},
        {"changed to another object", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        World_Build({{"obj_base", -100}, {"obj_ship", 0}});
        CInstance* ship = World_AddToRoom(100001, 1);
        const CObject* record = Object_Get(1);
        if (c.deactivated) Instance_SetDeactivated(ship, true);
        if (c.changed) Instance_ChangeObjectIndex(ship, 0);
        ship->marked = c.marked;
        EXPECT_EQ(Object_Delete(1), c.deleted);
        EXPECT_EQ(Object_Exists(1), !c.deleted);
        // Must not free the record yet, since the instance still points to it in every case.
        Object_FreeDeleted();
        // After a change of object the old one is held in pending_old_object; otherwise object
        // itself still points to the record.
        const CObject* kept = c.changed ? ship->pending_old_object : ship->object;
        ASSERT_EQ(kept, record);
        EXPECT_STREQ(kept->name, "obj_ship") << "the record is kept while the instance refers to it";
        // Applying the change gives up the instance's hold on the old object before the instance
        // is deleted.
        if (c.changed) Instance_ApplyObjectChange(ship);
        Room_DeleteInstance(Run_Room, ship);
        // No instance refers to the record now, so a deleted one can be freed here; record must
        // not be read after this call.
        Object_FreeDeleted();
        // The next round builds its world anew, so this one is taken down first.
        TearDown();
    }
}
