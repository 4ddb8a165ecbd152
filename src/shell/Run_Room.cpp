#include "shell/Run_Room.h"

#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Variable_Global.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "world/Collision_Main.h"
#include "world/Event_Perform.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kOtherGameStart = 2;
constexpr int32_t kOtherGameEnd = 3;
constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
constexpr size_t kCarryInitialCapacity = 10;

// Copies of the persistent instances of the room that ended, outside every
// list and the id table until the next room places them.
std::vector<CInstance*> s_Carried;

void RemoveDead(CRoom* room)
{
    if (room != nullptr) Room_RemoveDeadInstances(room);
}

// Runs code with the instance as self and other; an error is reported by the
// run and does not stop the caller.
void RunCode(CInstance* self, CCode* code)
{
    RValue result{};
    Code_ExecuteAndReport(self, self, code, &result, 0);
    RValue_Release(&result);
    g_ErrorFlag = false;
}

void CarryOverPersistentInstances(CRoom* room)
{
    Run_FreeCarriedInstances();
    s_Carried.reserve(kCarryInitialCapacity);
    CInstance* instance = room->m_Active.GetFirst();
    while (instance != nullptr) {
        CInstance* next = instance->room_list_next;
        if (!instance->marked && instance->persistent) {
            auto* copy = new CInstance(instance->x, instance->y, instance->id, instance->object_index, false);
            Instance_CopyFrom(copy, instance, false);
            s_Carried.push_back(copy);
            // The copy carries the instance on; the original has no further use.
            Room_DeleteInstance(room, instance);
        }
        instance = next;
    }
}

// A kept room holds its instances out of play: out of their objects' lists
// and the id table, so nothing in the next room can reach them.
void PutAwayKeptInstances(CRoom* room)
{
    for (CInstance* instance = room->m_Active.GetFirst(); instance != nullptr; instance = instance->room_list_next) {
        if (CObject* definition = Object_Get(instance->object_index)) Object_RemoveInstance(definition, instance);
        InstanceMap_Remove(instance);
    }
    for (CInstance* instance = room->m_Deactivated.GetFirst(); instance != nullptr;
         instance = instance->room_list_next)
        InstanceMap_Remove(instance);
    Collision_ResetTree();
}

void BringBackKeptInstances(CRoom* room)
{
    for (CInstance* instance = room->m_Active.GetFirst(); instance != nullptr; instance = instance->room_list_next) {
        if (CObject* definition = Object_Get(instance->object_index)) Object_AddInstance(definition, instance);
        InstanceMap_Insert(instance);
    }
    for (CInstance* instance = room->m_Deactivated.GetFirst(); instance != nullptr;
         instance = instance->room_list_next)
        InstanceMap_Insert(instance);
    Collision_RebuildTree();
}

CInstance* FindActive(CRoom* room, int32_t id)
{
    for (CInstance* instance = room->m_Active.GetFirst(); instance != nullptr; instance = instance->room_list_next)
        if (instance->id == id) return instance;
    return nullptr;
}

// The carried instances enter the room; one whose id the room already holds
// (a stored instance of a persistent object) takes that instance's place.
// Neither runs its create events again.
void PlaceCarriedInstances(CRoom* room)
{
    for (CInstance* carried : s_Carried) {
        CInstance* stored = FindActive(room, carried->id);
        if (stored != nullptr) {
            if (CObject* definition = Object_Get(stored->object_index)) Object_RemoveInstance(definition, stored);
            const int32_t left = stored->bbox_left, top = stored->bbox_top;
            const int32_t right = stored->bbox_right, bottom = stored->bbox_bottom;
            Instance_CopyFrom(stored, carried, true);
            // The copy brings the carried box; the tree entry follows it now.
            Collision_UpdateTreeEntry(stored, left, top, right, bottom);
            // The twin's body was made where it was stored.
            Instance_RecreatePhysicsBody(stored, room);
            stored->carried_over = 1;
            // The carried depth may differ from the stored one's place in the room order.
            if (stored->depth != stored->sort_depth) {
                InstanceList_Remove(room->m_Active, stored);
                InstanceList_InsertByDepth(room->m_Active, stored);
            }
            delete carried;
            continue;
        }
        if (CObject* definition = Object_Get(carried->object_index)) Object_AddInstance(definition, carried);
        InstanceList_InsertByDepth(room->m_Active, carried);
        InstanceMap_Insert(carried);
        Collision_AddInstance(carried);
        Instance_CreatePhysicsBody(carried, room);
        carried->carried_over = 1;
    }
    s_Carried.clear();
    s_Carried.shrink_to_fit();
}

void CreateStoredInstances(CRoom* room)
{
    const std::vector<int32_t> ids = std::move(room->m_CreatedIds);
    room->m_CreatedIds.clear();
    for (int32_t id : ids) {
        CInstance* instance = Instance_FindById(id);
        // One that an earlier instance's events destroyed is not created.
        if (instance == nullptr || instance->marked) continue;
        if (instance->carried_over) {
            instance->carried_over = 0;
            continue;
        }
        World_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
        if (instance->precreate_code != nullptr) RunCode(instance, instance->precreate_code);
        World_PerformEvent(instance, instance, EVENT_CREATE, 0);
        if (instance->creation_code != nullptr) RunCode(instance, instance->creation_code);
        instance->create_done = 1;
    }
}

void RunRoomCreationCode(CRoom* room)
{
    if (g_ObjectModelFlag && g_pGlobalObject != nullptr) {
        RunCode(VVObjectBase_AsSelf(g_pGlobalObject), room->m_pCode);
    } else {
        auto* temporary = new CInstance(0.0f, 0.0f, 0, 0, false);
        RunCode(temporary, room->m_pCode);
        delete temporary;
    }
    // A headless run only checks that the game starts.
    if (g_Headless) Platform_Exit(0);
}

} // namespace

int32_t Run_CarriedInstanceCount()
{
    return int32_t(s_Carried.size());
}

CInstance* Run_CarriedInstance(int32_t index)
{
    return index >= 0 && size_t(index) < s_Carried.size() ? s_Carried[size_t(index)] : nullptr;
}

void Run_FreeCarriedInstances()
{
    for (CInstance* carried : s_Carried) delete carried;
    s_Carried.clear();
}

void SwitchRoom(int32_t index)
{
    Run_EndRoom(false);
    Run_StartRoom(index, false);
}

void Run_EndRoom(bool gameEnd)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;

    RemoveDead(room);
    // The room's last events run even though a change is pending.
    const int32_t pending = g_PendingRoomChange;
    g_PendingRoomChange = kRoomChangeNone;
    Event_PerformOnAll(EVENT_OTHER, kOtherRoomEnd);
    RemoveDead(Run_Room);
    if (gameEnd && Run_Room != nullptr) {
        Room_CleanUpPersistentInstances(Run_Room);
        Event_PerformOnAll(EVENT_OTHER, kOtherGameEnd);
        RemoveDead(Run_Room);
    }
    g_PendingRoomChange = pending;
    // What the last events queued belongs to this room: applied now, before
    // its instances are carried on or put away with a kept room, never to
    // the lists of the room that follows.
    Run_ApplyPendingChanges();

    Run_CallService(g_RunFrameServices.clearVirtualButtonPresses);
    CarryOverPersistentInstances(room);
    RemoveDead(room);

    if (room->m_Persistent) PutAwayKeptInstances(room);
    Run_CallService(g_RunFrameServices.endRoomViews);
    Room_ResetLayerRuntime(room);
    Room_LeaveRunningCopy(room, g_CurrentRoomIndex);
    Run_Room = nullptr;
    if (ActivationChangeList != nullptr) ActivationChangeList->Clear();
}

void Run_StartRoom(int32_t index, bool gameStart)
{
    g_PendingRoomChange = kRoomChangeNone;
    if (gameStart) Run_CallService(g_RunFrameServices.clearInput);
    Run_CallService(g_RunFrameServices.clearEffectParticles);

    const bool kept = index >= 0 && size_t(index) < KeptRooms.size() && KeptRooms[size_t(index)] != nullptr;
    CRoom* room = Room_TakeRunningCopy(index);
    // A room index without a template still runs, as an empty room.
    if (room == nullptr) room = Room_Construct();
    g_CurrentRoomIndex = index;
    Run_Room = room;

    if (kept) BringBackKeptInstances(room);
    if (CollisionTree == nullptr) Collision_RebuildTree();
    Run_CallService(g_RunFrameServices.startRoomLayersAndViews, room);

    PlaceCarriedInstances(room);
    if (!kept) CreateStoredInstances(room);
    RemoveDead(Run_Room);

    if (gameStart) {
        Event_PerformOnAll(EVENT_OTHER, kOtherGameStart);
        RemoveDead(Run_Room);
    }
    if (!kept && room->m_pCode != nullptr && Run_Room == room) RunRoomCreationCode(room);
    Event_PerformOnAll(EVENT_OTHER, kOtherRoomStart);
    RemoveDead(Run_Room);
    if (Run_Room == room) Room_PrepareLayers(room);
}
