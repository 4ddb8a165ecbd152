/*
 * Keeps template rooms in numbered slots and makes the running copies that are played from them.
 * Room_TakeRunningCopy hands out a kept copy or builds a new one from the template's stored
 * records, and Room_LeaveRunningCopy keeps a persistent copy for a later return or destroys it.
 * Edits to a template change its records and show in copies built afterwards. An instance is known
 * to several structures at once (room lists, walk order, id map, layers, object lists, collision),
 * so it has to leave them before its memory is freed. Instances of the current and kept rooms are
 * also reported to the garbage collector.
 */
#include "world/Room_Main.h"

#include "world/Layer_Copy.h"
#include "world/Layer_Main.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "code/Code_Main.h"
#include "foundation/GC_Main.h"
#include "foundation/Shell_Services.h"
#include "world/Collision_Main.h"
#include "world/Gui_Settings.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"
#include "world/World_Services.h"

// Room_Destroy points this at the dying room during its teardown, then restores it, or clears it
// if that room was the current one.
CRoom* Run_Room = nullptr;
// Indexed like the template slots, with null where no copy waits. It grows on demand, so it can be
// shorter than the slot list and its size must be checked first.
std::vector<CRoom*> KeptRooms;

namespace {

// The comparison is strict: 250 destroyed instances are taken out singly, 251 cause a rebuild.
constexpr int32_t kTreeRebuildAfter = 250;

// This list, s_Names and s_Named run in parallel and are resized together in Room_SetSlot. s_Named
// tells a room without a name from one whose name is empty.
std::vector<CRoom*> s_Rooms;
std::vector<std::string> s_Names;
std::vector<bool> s_Named;
// Holds room indices, not rooms. Rooms added while the game runs get a slot but no place here.
std::vector<int32_t> s_Order;
// A copy being given ids of its own, before it takes its slot: the ids it
// has taken are held already.
const CRoom* s_Numbering = nullptr;

bool InRange(int32_t index)
{
    return index >= 0 && size_t(index) < s_Rooms.size();
}

// Takes the head until the list is empty, so no link of a freed instance is followed. The list is
// told to keep the object when unlinking it, because it is deleted here after leaving the other
// structures.
void ClearList(RoomInstanceList& list, bool leavePending)
{
    while (CInstance* instance = list.GetFirst()) {
        InstanceMap_Remove(instance);
        list.Delete(instance, kDisposeKeep);
        if (leavePending) Instance_RemoveFromPendingLists(instance);
        delete instance;
    }
}

// The blend of a stored record is red-green-blue; instances keep blue-green-red.
int32_t SwapRedBlue(uint32_t colour)
{
    // 0xFF112233 becomes 0x332211: the outer bytes change places, green stays, and the top byte is
    // dropped because BuildFromRecords reads it separately as alpha.
    return int32_t(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

// Toward zero; a value outside int32 (or NaN) gives 0 rather than undefined behaviour.
int32_t TruncateToInt(float value)
{
    return value > -2147483648.0f && value < 2147483648.0f ? int32_t(value) : 0;
}

// Can be called repeatedly: a null world returns at once, and the pointer is cleared even when no
// physics service is present.
void DestroyPhysicsWorld(CRoom* room)
{
    if (room->m_pPhysicsWorld == nullptr) return;
    if (IWorldPhysics* physics = World_GetPhysics()) physics->DestroyWorld(room->m_pPhysicsWorld);
    room->m_pPhysicsWorld = nullptr;
}

// Writes the low byte first whatever the host's byte order, so 0x01020304 is stored as 04 03 02
// 01.
void PutWord(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

void PutFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutWord(at, bits);
}

// Turns the stored records of source into live instances and tiles of target. The target's layers
// and physics world must be in place already, since instances are attached to both. Instances take
// the ids in their records, which is why NumberedCopy gives a duplicated template new ones.
void BuildFromRecords(CRoom* target, const CRoom* source)
{
    target->m_CreatedIds.clear();
    target->m_CreatedIds.reserve(source->m_InstanceRecords.size());
    for (const RoomInstanceRecord& record : source->m_InstanceRecords) {
        // A record without an object makes no instance, and its id is not listed among the created
        // ones.
        if (record.objectIndex < 0) continue;
        auto* instance = new CInstance(float(record.x), float(record.y), record.id, record.objectIndex, true);
        instance->creation_code = Code_GetByIndex(record.creationCode);
        instance->precreate_code = Code_GetByIndex(record.preCreateCode);
        Instance_SetImageXScale(instance, record.xscale);
        Instance_SetImageYScale(instance, record.yscale);
        Instance_SetImageAngle(instance, record.rotation);
        instance->image_blend = SwapRedBlue(record.colour);
        // The top byte is the opacity: 0xFF gives 1.0 and 0x80 gives 128 / 255, about 0.5.
        instance->image_alpha = float(record.colour >> 24) / 255.0f;
        Instance_CreatePhysicsBody(instance, target);
        // An instance element of the room's layers stands for it: it joins
        // that layer and takes its depth.
        auto standing = target->m_Layers.instances.find(record.id);
        if (standing != target->m_Layers.instances.end() && standing->second->layer != nullptr)
            Layer_AddInstanceToLayer(target, standing->second->layer, instance);
        // Follows the layer step because that step can change the depth, and the list is ordered
        // by depth.
        InstanceList_InsertByDepth(target->m_Active, instance);
        InstanceMap_Insert(instance);
        Collision_AddInstance(instance);
        target->m_CreatedIds.push_back(record.id);
    }
    // These pointers lead into the source's records, so they hold only while that list is
    // unchanged; they are used at once and not kept.
    std::vector<const uint8_t*> tiles;
    for (const RoomTileRecord& record : source->m_TileRecords) tiles.push_back(record.data());
    Room_BuildTilesFromRecords(&target->m_Tiles, tiles.data(), int32_t(tiles.size()));
}

// Copies keep the ids of their sources. The active list is ordered by depth, while the deactivated
// one takes its members at the end, as Room_ApplyActivationChanges does too.
void CopyInstances(RoomInstanceList& into, const RoomInstanceList& from, bool active)
{
    for (CInstance* source = from.GetFirst(); source != nullptr; source = source->room_list_next) {
        auto* copy = new CInstance(0.0f, 0.0f, source->id, source->object_index, active);
        Instance_CopyFrom(copy, source, false);
        if (active) InstanceList_InsertByDepth(into, copy);
        else into.Append(copy);
        InstanceMap_Insert(copy);
    }
}

} // namespace

// Covers templates, kept copies, the current room and a copy still being numbered. The current
// room is passed over among the kept ones because it gets its own visit below.
void Room_ForEachHeld(const std::function<void(const CRoom*)>& visit)
{
    for (int32_t index = 0; index < Room_Count(); ++index)
        if (const CRoom* room = Room_Get(index)) visit(room);
    for (const CRoom* kept : KeptRooms)
        if (kept != nullptr && kept != Run_Room) visit(kept);
    if (Run_Room != nullptr) visit(Run_Room);
    if (s_Numbering != nullptr) visit(s_Numbering);
}

CRoom* Room_Construct()
{
    return new CRoom();
}

// Returns the room to its defaults but leaves the object usable. Instances go before the physics
// world, since their bodies were created for that world.
void Room_Clear(CRoom* room)
{
    Room_DestroyLayers(room);
    Room_ClearActiveInstances(room);
    Room_ClearDeactivatedInstances(room);
    room->m_pCode = nullptr;
    room->m_CodeText.clear();
    room->m_Caption.clear();
    room->m_Speed = 30;
    room->m_Width = 640;
    room->m_Height = 480;
    room->m_Persistent = false;
    room->m_Colour = 0xC0C0C0;
    room->m_ShowColour = true;
    for (RoomBackground& background : room->m_Backgrounds) background = RoomBackground{};
    for (RoomView& view : room->m_Views) {
        // Has to precede the reset on the next line, which overwrites the id and would leave the
        // camera with no owner.
        if (g_NewerRuntimeModel) World_DestroyCamera(view.cameraId);
        view = RoomView{};
    }
    room->m_ViewsEnabled = room->m_ClearViewBackground = room->m_ClearDisplayBuffer = false;
    room->m_PhysicsWorld = false;
    DestroyPhysicsWorld(room);
    room->m_CreatedIds.clear();
    room->m_InstanceRecords.clear();
    room->m_TileRecords.clear();
    Room_FreeTiles(&room->m_Tiles);
}

// Accepts null. In the newer model, active instances get a clean-up event before anything is taken
// apart, so their code still finds the whole room; marked, deactivated and persistent ones are
// passed over.
void Room_Destroy(CRoom* room)
{
    if (room == nullptr) return;
    // What runs while the room goes (clean-up events, the instances' own
    // teardown) sees it as the current room.
    CRoom* const current = Run_Room;
    Run_Room = room;
    if (g_NewerRuntimeModel) {
        CInstance* instance = room->m_Active.GetFirst();
        while (instance != nullptr) {
            CInstance* next = instance->room_list_next;
            if (!instance->marked && !instance->deactivated && !instance->persistent)
                World_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
            instance = next;
        }
    }
    Room_Clear(room);
    // If the destroyed room was current, restoring the saved pointer would leave it dangling, so
    // it becomes null.
    Run_Room = current == room ? nullptr : current;
    delete room;
}

int32_t Room_GetSpeed(const CRoom* room)
{
    return room->m_Speed;
}

// One call is one step of movement: x of 10 with speedH of -2 becomes 8. Hidden backgrounds move
// too, and positions are not wrapped here.
void Room_ScrollBackgrounds(CRoom* room)
{
    for (RoomBackground& background : room->m_Backgrounds) {
        background.x += background.speedH;
        background.y += background.speedV;
    }
}

// Covers the persistent instances that Room_Destroy passes over. It runs their event and neither
// unlinks nor frees them.
void Room_CleanUpPersistentInstances(CRoom* room)
{
    CInstance* instance = room->m_Active.GetFirst();
    while (instance != nullptr) {
        CInstance* next = instance->room_list_next;
        if (instance->persistent) World_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
        instance = next;
    }
}

// The old world goes first in every case, so calling this with m_PhysicsWorld off leaves the room
// without one. Speed, scale and gravity are read here, and later changes to those fields do not
// reach the world by themselves.
void Room_CreatePhysicsWorld(CRoom* room)
{
    DestroyPhysicsWorld(room);
    IWorldPhysics* physics = World_GetPhysics();
    if (!room->m_PhysicsWorld || physics == nullptr) return;
    room->m_pPhysicsWorld = physics->CreateWorld(room->m_PhysicsPixToMeters, Room_GetSpeed(room));
    if (room->m_pPhysicsWorld != nullptr)
        physics->SetGravity(room->m_pPhysicsWorld, float(room->m_PhysicsGravityX), float(room->m_PhysicsGravityY));
}

// The recorded walk order names only instances the room still holds: an
// instance that leaves the room's lists between two removals of the dead is
// taken out of it, or a walk reading ahead would reach it after it was freed.
// A deactivated instance stays in the order, so emptying either list empties it.
void Room_ClearActiveInstances(CRoom* room)
{
    room->m_ActiveOrder.clear();
    ClearList(room->m_Active, true);
}

void Room_ClearDeactivatedInstances(CRoom* room)
{
    room->m_ActiveOrder.clear();
    ClearList(room->m_Deactivated, false);
}

// Takes the instance out of the walk order and whichever list holds it, and does nothing for one
// the room does not hold. Layer, id map and memory are left to the caller.
void Room_UnlinkInstance(CRoom* room, CInstance* instance)
{
    std::erase(room->m_ActiveOrder, instance);
    if (room->m_Deactivated.Holds(instance)) room->m_Deactivated.Delete(instance, kDisposeKeep);
    if (room->m_Active.Holds(instance)) room->m_Active.Delete(instance, kDisposeKeep);
}

// Removes at once, without marking the instance or running an event from here. The delete comes
// last because the steps before it still need the instance.
void Room_DeleteInstance(CRoom* room, CInstance* instance)
{
    Layer_RemoveInstance(room, instance);
    InstanceMap_Remove(instance);
    Room_UnlinkInstance(room, instance);
    delete instance;
}

// Splits the active list into dead and surviving instances in one walk. The survivors become the
// new walk order; the dead are unlinked from the room, then from the object lists, and are freed
// only at the end.
void Room_RemoveDeadInstances(CRoom* room)
{
    // Past this many removals one rebuild is cheaper than taking each out of
    // the tree. Only the tree is rebuilt: the instances queued to be checked
    // (resting overlaps among them) stay queued.
    const bool rebuild = g_CollisionTreeInUse && g_DestroyedInstanceCount > kTreeRebuildAfter;
    // Dropped before any instance is freed and rebuilt after the last one is gone, so the new tree
    // cannot hold a dead instance.
    if (rebuild) Collision_DeleteTree();
    // One walk of the active list takes them out, one walk of each object
    // list that holds them follows: no search of a list per instance.
    std::vector<CInstance*> dead;
    // The order is remade every step: the list it replaces lends its storage.
    static std::vector<CInstance*> s_spareOrder;
    std::vector<CInstance*> order = std::move(s_spareOrder);
    order.clear();
    order.reserve(size_t(room->m_Active.GetCount()));
    RoomWalkAhead ahead(room, false, true);
    CInstance* instance = room->m_Active.GetFirst();
    while (instance != nullptr) {
        ahead.Step();
        // Read before the removal below, which changes the links of this instance.
        CInstance* next = instance->room_list_next;
        if (instance->marked) {
            // Its layer element goes with it: drawing the layer follows the element to the instance.
            Layer_RemoveInstance(room, instance);
            InstanceMap_Remove(instance);
            room->m_Active.Delete(instance, kDisposeKeep);
            // Not freed yet, because the object lists still point to it until
            // Object_RemoveDeletedInstances has run.
            dead.push_back(instance);
        } else {
            order.push_back(instance);
        }
        instance = next;
    }
    // After the swap, order holds the previous list. Its storage goes to the spare for the next
    // call, which clears the old pointers before using it.
    room->m_ActiveOrder.swap(order);
    s_spareOrder = std::move(order);
    Object_RemoveDeletedInstances(dead);
    for (CInstance* gone : dead) delete gone;
    if (rebuild) Collision_RebuildTree();
    g_DestroyedInstanceCount = 0;
}

// Counts from 0 along the depth-ordered list and gives null outside it. Each call walks from the
// head, so fetching every instance this way takes quadratic time.
CInstance* Room_GetActiveInstance(const CRoom* room, int32_t n)
{
    if (room == nullptr || n < 0 || n >= room->m_Active.GetCount()) return nullptr;
    CInstance* instance = room->m_Active.GetFirst();
    for (int32_t i = 0; i < n; ++i) instance = instance->room_list_next;
    return instance;
}

// Code elsewhere may set the deactivated flag at any moment; the lists follow it here. An instance
// brought back by the first pass has its flag off, so the second leaves it alone. Object lists are
// updated alongside and hold active instances.
void Room_ApplyActivationChanges(CRoom* room)
{
    CInstance* instance = room->m_Deactivated.GetFirst();
    while (instance != nullptr) {
        // Saved first because moving the instance rewrites its link, and the walk would otherwise
        // carry on in the other list.
        CInstance* next = instance->room_list_next;
        if (!instance->deactivated) {
            room->m_Deactivated.Delete(instance, kDisposeKeep);
            InstanceList_InsertByDepth(room->m_Active, instance);
            if (CObject* definition = Object_Get(instance->object_index)) Object_AddInstance(definition, instance);
        }
        instance = next;
    }
    instance = room->m_Active.GetFirst();
    while (instance != nullptr) {
        CInstance* next = instance->room_list_next;
        if (instance->deactivated) {
            room->m_Active.Delete(instance, kDisposeKeep);
            room->m_Deactivated.Append(instance);
            if (CObject* definition = Object_Get(instance->object_index)) Object_RemoveInstance(definition, instance);
        }
        instance = next;
    }
}

// With clearFirst and no source this just empties the target. With fromRecords, instances are also
// built from the stored records, as a running copy needs; without it the records are merely
// copied. Live instances of the source are copied in both cases.
void Room_CopyFrom(CRoom* target, const CRoom* source, bool clearFirst, bool fromRecords)
{
    if (clearFirst) Room_Clear(target);
    if (source == nullptr) return;
    target->m_Caption = source->m_Caption;
    target->m_CodeText = source->m_CodeText;
    target->m_Speed = source->m_Speed;
    target->m_Width = source->m_Width;
    target->m_Height = source->m_Height;
    target->m_Persistent = source->m_Persistent;
    target->m_Colour = source->m_Colour;
    target->m_ShowColour = source->m_ShowColour;
    target->m_pCode = source->m_pCode;
    target->m_PhysicsWorld = source->m_PhysicsWorld;
    target->m_PhysicsGravityX = source->m_PhysicsGravityX;
    target->m_PhysicsGravityY = source->m_PhysicsGravityY;
    target->m_PhysicsPixToMeters = source->m_PhysicsPixToMeters;
    for (int i = 0; i < 8; ++i) {
        target->m_Backgrounds[i] = source->m_Backgrounds[i];
        // Assigning the view would overwrite the target's camera id with the source's. The old id
        // is saved so that camera can be destroyed, and the view then gets a camera of its own;
        // sharing one would let either room destroy the other's.
        const int32_t camera = target->m_Views[i].cameraId;
        target->m_Views[i] = source->m_Views[i];
        target->m_Views[i].cameraId = camera;
        if (g_NewerRuntimeModel) {
            World_DestroyCamera(camera);
            target->m_Views[i].cameraId = World_CopyCamera(source->m_Views[i].cameraId);
        }
    }
    target->m_ViewsEnabled = source->m_ViewsEnabled;
    target->m_ClearViewBackground = source->m_ClearViewBackground;
    target->m_ClearDisplayBuffer = source->m_ClearDisplayBuffer;
    DestroyPhysicsWorld(target);
    if (source->m_pPhysicsWorld != nullptr)
        if (IWorldPhysics* physics = World_GetPhysics())
            target->m_pPhysicsWorld = physics->CopyWorld(source->m_pPhysicsWorld);
    // Must come before BuildFromRecords, which looks up each record's layer element in the target.
    Room_CopyLayers(target, source);
    target->m_InstanceRecords = source->m_InstanceRecords;
    target->m_TileRecords = source->m_TileRecords;
    if (fromRecords) BuildFromRecords(target, source);
    CopyInstances(target->m_Active, source->m_Active, true);
    CopyInstances(target->m_Deactivated, source->m_Deactivated, false);
}

// A kept copy wins over a fresh one, so a persistent room comes back as it was left. Ownership
// passes to the caller, and Run_Room is not set here.
CRoom* Room_TakeRunningCopy(int32_t index)
{
    const CRoom* source = Room_Get(index);
    if (source == nullptr) return nullptr;
    if (size_t(index) < KeptRooms.size() && KeptRooms[size_t(index)] != nullptr) {
        CRoom* kept = KeptRooms[size_t(index)];
        // Cleared so that the room has one owner; otherwise Room_FreeAll could destroy it while
        // the caller still uses it.
        KeptRooms[size_t(index)] = nullptr;
        return kept;
    }
    CRoom* room = Room_Construct();
    Room_CopyFrom(room, source, false, true);
    return room;
}

// Takes ownership of the room. The copy's own persistent flag decides, not the template's, so a
// change made while it ran counts.
void Room_LeaveRunningCopy(CRoom* room, int32_t index)
{
    if (room == nullptr) return;
    if (!room->m_Persistent || index < 0) {
        Room_Destroy(room);
        return;
    }
    // Leaving room 5 with three entries present grows the list to six, the new ones null.
    if (size_t(index) >= KeptRooms.size()) KeptRooms.resize(size_t(index) + 1, nullptr);
    // An older copy under this index is replaced, unless it is the very room being left. An empty
    // place passes null, which Room_Destroy accepts.
    if (KeptRooms[size_t(index)] != room) Room_Destroy(KeptRooms[size_t(index)]);
    KeptRooms[size_t(index)] = room;
    if (Run_Room == room) Run_Room = nullptr;
}

namespace {

// A new instance with the next id, its depth given or its object's; on the
// layer when one is given. None once the ids are spent.
CInstance* CreateInstance(CRoom* room, float x, float y, int32_t objectIndex, const float* depth,
                          const WorldLayer* layer)
{
    int32_t id;
    // The id is taken before anything is allocated, so running out leaves nothing to undo.
    if (!Instance_TakeNextId(id)) return nullptr;
    auto* instance = new CInstance(x, y, id, objectIndex, true);
    // Set before the insertion below, which sorts by depth.
    if (depth != nullptr) instance->depth = *depth;
    Instance_CreatePhysicsBody(instance, room);
    InstanceList_InsertByDepth(room->m_Active, instance);
    InstanceMap_Insert(instance);
    if (layer == nullptr) Layer_AddInstance(room, instance);
    else if (World_GetLayers() != nullptr) World_GetLayers()->AddInstance(room, *layer, instance);
    Collision_AddInstance(instance);
    return instance;
}

} // namespace

CInstance* Room_CreateInstance(CRoom* room, float x, float y, int32_t objectIndex)
{
    return CreateInstance(room, x, y, objectIndex, nullptr, nullptr);
}

CInstance* Room_CreateInstanceAtDepth(CRoom* room, float x, float y, int32_t depth,
                                      int32_t objectIndex)
{
    // Passed by pointer so that 0 remains a real depth and null can mean the object's own.
    const float asFloat = float(depth);
    return CreateInstance(room, x, y, objectIndex, &asFloat, nullptr);
}

CInstance* Room_CreateInstanceOnLayer(CRoom* room, float x, float y, const WorldLayer* layer,
                                      int32_t objectIndex)
{
    // Refused here because CreateInstance takes a null layer to mean that none was asked for.
    if (layer == nullptr) return nullptr;
    const float depth = float(layer->depth);
    return CreateInstance(room, x, y, objectIndex, &depth, layer);
}

// Adds to the stored records, so the instance appears in copies built later and not in one already
// running. Positions are whole numbers: 12.9 is stored as 12. The result is the new id, or -1 when
// ids are spent.
int32_t Room_AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex)
{
    int32_t id;
    if (!Instance_TakeNextId(id)) return -1;
    RoomInstanceRecord record;
    record.x = TruncateToInt(x);
    record.y = TruncateToInt(y);
    record.objectIndex = objectIndex;
    record.id = id;
    room->m_InstanceRecords.push_back(record);
    return record.id;
}

int32_t Room_AddTile(CRoom* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                     int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour)
{
    int32_t id;
    if (!Tile_TakeNextId(id)) return -1;
    RoomTileRecord record{};
    // Nine words fill bytes 0 to 35, which puts the id, the ninth, at byte 32, where NumberedCopy
    // replaces it. The scales and colour follow at 36, 40 and 44.
    const int32_t words[] = {x, y, background, left, top, width, height, depth, id};
    for (size_t i = 0; i < std::size(words); ++i) PutWord(&record[i * 4], uint32_t(words[i]));
    PutFloat(&record[36], xscale);
    PutFloat(&record[40], yscale);
    PutWord(&record[44], colour);
    room->m_TileRecords.push_back(record);
    return id;
}

void Room_ClearTileRecords(CRoom* room)
{
    room->m_TileRecords.clear();
}

void Room_Init()
{
    Room_FreeAll();
    GUI_ResetSettings();
}

// The current pointer is cleared first, so each Room_Destroy below restores it to null. Kept
// entries are nulled one at a time because clean-up events run in between and may lead to code
// that visits the list.
void Room_FreeAll()
{
    Run_Room = nullptr;
    for (CRoom*& room : KeptRooms) {
        Room_Destroy(room);
        room = nullptr;
    }
    KeptRooms.clear();
    for (CRoom* room : s_Rooms) Room_Destroy(room);
    s_Rooms.clear();
    s_Names.clear();
    s_Named.clear();
    s_Order.clear();
}

// The slot takes ownership of the room and copies the name. A null room empties the slot, and the
// previous room is destroyed unless it is the same one.
void Room_SetSlot(int32_t index, CRoom* room, const char* name)
{
    if (index < 0) return;
    if (size_t(index) >= s_Rooms.size()) {
        s_Rooms.resize(size_t(index) + 1, nullptr);
        s_Names.resize(size_t(index) + 1);
        s_Named.resize(size_t(index) + 1, false);
    }
    if (s_Rooms[size_t(index)] != room) Room_Destroy(s_Rooms[size_t(index)]);
    s_Rooms[size_t(index)] = room;
    s_Named[size_t(index)] = name != nullptr;
    s_Names[size_t(index)] = name != nullptr ? name : "";
    if (room != nullptr) room->m_Name = s_Names[size_t(index)];
}

void Room_LoadOrder(const std::vector<int32_t>& order)
{
    s_Order = order;
}

// Counts slots, empty ones included, so it is the next free index and not the number of existing
// rooms.
int32_t Room_Count()
{
    return int32_t(s_Rooms.size());
}

CRoom* Room_Get(int32_t index)
{
    return InRange(index) ? s_Rooms[size_t(index)] : nullptr;
}

bool Room_Exists(int32_t index)
{
    return Room_Get(index) != nullptr;
}

// The pointer leads into the stored name and stays good only until that slot is renamed or the
// slot list grows or is emptied.
const char* Room_GetName(int32_t index)
{
    if (!Room_Exists(index) || !s_Named[size_t(index)]) return "<undefined>";
    return s_Names[size_t(index)].c_str();
}

// Names need not be unique: the lowest matching index wins. Case matters, and empty or unnamed
// slots are passed over.
int32_t Room_Find(const char* name)
{
    for (size_t i = 0; i < s_Rooms.size(); ++i)
        if (s_Rooms[i] != nullptr && s_Named[i] && s_Names[i] == name) return int32_t(i);
    return -1;
}

int32_t Room_First()
{
    return s_Order.empty() ? -1 : s_Order.front();
}

int32_t Room_Last()
{
    return s_Order.empty() ? -1 : s_Order.back();
}

int32_t Room_PreviousInOrder(int32_t index)
{
    if (s_Order.size() < 2) return -1;
    // Starting at place 1 keeps p - 1 inside the list. With the order 4, 7, 9 and index 7, p stops
    // at 1 and the result is 4.
    size_t p = 1;
    while (p < s_Order.size() - 1 && s_Order[p] != index) ++p;
    return s_Order[p - 1];
}

int32_t Room_NextInOrder(int32_t index)
{
    if (s_Order.size() < 2) return -1;
    // Searches backwards from the last place that has a successor, so p + 1 stays inside. With the
    // order 4, 7, 9 and index 7 the result is 9.
    size_t p = s_Order.size() - 2;
    while (p > 0 && s_Order[p] != index) --p;
    return s_Order[p + 1];
}

namespace {

// Appending leaves the indices of existing rooms unchanged. With 12 slots in use the new room gets
// index 12 and the name __newroom12.
int32_t InsertNewRoom(CRoom* room)
{
    const int32_t index = Room_Count();
    char name[128];
    std::snprintf(name, sizeof(name), "__newroom%d", index);
    Room_SetSlot(index, room, name);
    return index;
}

} // namespace

int32_t Room_Add()
{
    return InsertNewRoom(Room_Construct());
}

namespace {

// A copy of a template whose stored records take ids of their own, as the
// records of each room of the game data have: the source and its copy
// started side by side (a persistent room kept while its copy runs) would
// otherwise hold two instances of one id. The layer element that stands for
// an instance follows its record. Null once the ids are spent.
CRoom* NumberedCopy(const CRoom* source)
{
    CRoom* room = Room_Construct();
    // No instances are built from the records yet, since those still carry the source's ids.
    Room_CopyFrom(room, source, false, false);
    // The room has no slot yet, so this is how Room_ForEachHeld finds the ids it has already been
    // given.
    s_Numbering = room;
    bool numbered = true;
    RoomLayers& layers = room->m_Layers;
    for (RoomInstanceRecord& record : room->m_InstanceRecords) {
        int32_t id;
        if (!(numbered = Instance_TakeNextId(id))) break;
        // Looked up under the old id, so this has to happen before the record receives its new
        // one. The element is then stored again under the new key.
        auto standing = layers.instances.find(record.id);
        if (standing != layers.instances.end()) {
            CLayerInstanceElement* element = standing->second;
            layers.instances.erase(standing);
            element->instanceId = id;
            layers.instances[id] = element;
        }
        record.id = id;
    }
    for (RoomTileRecord& record : room->m_TileRecords) {
        int32_t id;
        // If the instance ids ran out above, this stops at the first tile without asking for
        // another id.
        if (!numbered || !(numbered = Tile_TakeNextId(id))) break;
        PutWord(&record[32], uint32_t(id));
    }
    // Cleared on both ways out, before the room is handed over or destroyed, so no visit can reach
    // a stale pointer.
    s_Numbering = nullptr;
    if (numbered) return room;
    Room_Destroy(room);
    return nullptr;
}

} // namespace

// Gives -1 for an empty or unknown slot, and also when the ids run out.
int32_t Room_Duplicate(int32_t index)
{
    const CRoom* source = Room_Get(index);
    if (source == nullptr) return -1;
    CRoom* room = NumberedCopy(source);
    return room != nullptr ? InsertNewRoom(room) : -1;
}

bool Room_Assign(int32_t target, int32_t source)
{
    CRoom* from = Room_Get(source);
    // Assigning an existing room to itself succeeds without doing anything; a missing source or
    // target gives false.
    if (from == nullptr || !Room_Exists(target) || target == source) return from != nullptr && target == source;
    CRoom* room = NumberedCopy(from);
    if (room == nullptr) return false;
    // The replaced template is destroyed here rather than left behind.
    const std::string name = s_Names[size_t(target)];
    // The slot keeps its own name, not the source's. It is passed from a local copy because
    // Room_SetSlot writes to the stored string. A kept running copy of the target is not touched.
    Room_SetSlot(target, room, s_Named[size_t(target)] ? name.c_str() : nullptr);
    return true;
}

namespace {

// Null stands for no current room or an empty kept place. Deactivated instances are marked as
// well, since they can be brought back with everything they refer to.
void MarkInstancesOf(CRoom* room, uint32_t* markSet, int bitCount)
{
    if (room == nullptr) return;
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (CInstance* instance = list->GetFirst(); instance != nullptr; instance = instance->room_list_next)
            VVObjectBase_Mark(instance, markSet, bitCount);
}

// The instances of the running room and of every kept room (they wait for a
// return with all they hold) are roots of the script-object collector.
void MarkRoomInstances(uint32_t* markSet, int bitCount)
{
    MarkInstancesOf(Run_Room, markSet, bitCount);
    for (CRoom* kept : KeptRooms) MarkInstancesOf(kept, markSet, bitCount);
}

// The comma expression registers the marker during static initialisation and then yields true; the
// constant exists to make that call happen.
const bool s_roomInstancesAreRoots = (GC_AddRootMarker(MarkRoomInstances), true);

} // namespace
