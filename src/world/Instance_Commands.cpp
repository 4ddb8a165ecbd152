#include "world/Instance_Commands.h"

#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kEventCreate = 0;
constexpr int32_t kEventDestroy = 1;
constexpr int32_t kEventCleanUp = 12;
constexpr int32_t kEventPreCreate = 14;
constexpr int32_t kFirstInstanceId = 100000;

void ReportMissingObject(const char* text, int32_t objectIndex)
{
    Error_ReportRuntime(Command_Message(text, objectIndex).c_str(), false);
}

void PerformCreateEvents(CInstance* instance)
{
    World_PerformEvent(instance, instance, kEventPreCreate, 0);
    World_PerformEvent(instance, instance, kEventCreate, 0);
}

template <typename Visit>
void ForEachLiveInstance(int32_t target, Visit visit)
{
    if (target == kTargetAll) {
        if (Run_Room == nullptr) return;
        for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;
             instance = instance->room_list_next)
            if (Instance_IsLive(instance)) visit(instance);
        return;
    }
    if (target < 0 || target >= kFirstInstanceId) return;
    CObject* object = Object_Get(target);
    if (object == nullptr) return;
    for (auto* node = object->descendant_instances.GetFirst(); node != nullptr; node = node->m_pNext)
        if (Instance_IsLive(node->m_pValue)) visit(node->m_pValue);
}

// The instance whose squared distance to the point wins by `better`; the
// first one found wins ties.
template <typename Better>
CInstance* Instance_FindByDistance(float x, float y, int32_t target, Better better)
{
    CInstance* found = nullptr;
    double foundDistance = 0.0;
    ForEachLiveInstance(target, [&](CInstance* instance) {
        const double dx = double(instance->x) - x;
        const double dy = double(instance->y) - y;
        const double distance = dx * dx + dy * dy;
        if (found == nullptr || better(distance, foundDistance)) {
            found = instance;
            foundDistance = distance;
        }
    });
    return found;
}

// A room change request for a room that must exist.
void RequestRoom(int32_t room)
{
    if (!Room_Exists(room)) {
        Error_Fatal("%s", Command_Message("Unexisting room number: ", room).c_str());
        g_PendingRoomChange = kRoomChangeErrorEnd;
        return;
    }
    g_PendingRoomChange = room;
}

// A step through the room order; stepping off its end is fatal.
void RequestNeighbourRoom(bool atEdge, const char* edgeMessage, int32_t neighbour)
{
    if (atEdge) {
        Error_Fatal("%s", edgeMessage);
        g_PendingRoomChange = kRoomChangeErrorEnd;
        return;
    }
    RequestRoom(neighbour);
}

}  // namespace

std::string Command_Message(const char* text, int32_t number)
{
    return std::string(text) + std::to_string(number);
}

CInstance* Instance_CreateWithEvents(int32_t objectIndex, float x, float y)
{
    if (Object_Get(objectIndex) == nullptr) {
        ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
        return nullptr;
    }
    if (Run_Room == nullptr) return nullptr;
    CInstance* instance = Room_CreateInstance(Run_Room, x, y, objectIndex);
    PerformCreateEvents(instance);
    instance->create_done = 1;
    return instance;
}

void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents)
{
    if (Object_Get(objectIndex) == nullptr) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (instance->object_index == objectIndex) return;
    if (performEvents && !instance->destroy_done) {
        World_PerformEvent(instance, instance, kEventDestroy, 0);
        World_PerformEvent(instance, instance, kEventCleanUp, 0);
    }
    Instance_ChangeObjectIndex(instance, objectIndex);
    if (performEvents) PerformCreateEvents(instance);
}

int32_t Instance_Number(int32_t target)
{
    if (target >= kFirstInstanceId) {
        const CInstance* instance = Instance_FindById(target);
        return instance != nullptr && Instance_IsLive(instance) ? 1 : 0;
    }
    int32_t count = 0;
    ForEachLiveInstance(target, [&](CInstance*) { ++count; });
    if (target >= 0 && Object_Get(target) != nullptr && ObjectChangeList != nullptr) {
        // Still in their old object's lists until the change is applied.
        for (int i = 0; i < ObjectChangeList->GetCount(); ++i) {
            const CInstance* instance = ObjectChangeList->Get(i);
            if (instance != nullptr && instance->object_index == target && Instance_IsLive(instance)) ++count;
        }
    }
    return count;
}

CInstance* Instance_NearestTo(float x, float y, int32_t target)
{
    return Instance_FindByDistance(x, y, target, [](double a, double b) { return a < b; });
}

CInstance* Instance_FurthestFrom(float x, float y, int32_t target)
{
    return Instance_FindByDistance(x, y, target, [](double a, double b) { return a > b; });
}

void Room_RequestGoto(int32_t room)
{
    RequestRoom(room);
}

void Room_RequestPrevious(int32_t currentRoom)
{
    RequestNeighbourRoom(currentRoom == Room_First(), "Moving to previous room before the first room.",
                         Room_PreviousInOrder(currentRoom));
}

void Room_RequestNext(int32_t currentRoom)
{
    RequestNeighbourRoom(currentRoom == Room_Last(), "Moving to next room after the last room.",
                         Room_NextInOrder(currentRoom));
}

void Room_RequestRestart(int32_t currentRoom)
{
    RequestRoom(currentRoom);
}

void Game_RequestEnd()
{
    g_PendingRoomChange = kRoomChangeEndGame;
}

void Game_RequestRestart()
{
    g_PendingRoomChange = kRoomChangeRestart;
}

void Move_Snap(CInstance* instance, float hsnap, float vsnap)
{
    float x = instance->x;
    float y = instance->y;
    if (hsnap > 0.0f) x = std::round(x / hsnap) * hsnap;
    if (vsnap > 0.0f) y = std::round(y / vsnap) * vsnap;
    Instance_SetPosition(instance, x, y);
}

void Move_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    if (Run_Room == nullptr) return;
    const SpriteFacts* sprite = WorldSprite_Get(instance->sprite_index);
    const float widthMargin = sprite != nullptr ? float(sprite->width) * instance->image_xscale : 0.0f;
    const float heightMargin = sprite != nullptr ? float(sprite->height) * instance->image_yscale : 0.0f;
    const float roomWidth = float(Run_Room->m_Width);
    const float roomHeight = float(Run_Room->m_Height);
    float x = instance->x;
    float y = instance->y;
    if (horizontal) {
        if (instance->hspeed < 0.0f && x < 0.0f) x = roomWidth + x + widthMargin;
        else if (instance->hspeed > 0.0f && x >= roomWidth) x = x - roomWidth - widthMargin;
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && y < 0.0f) y = roomHeight + y + heightMargin;
        else if (instance->vspeed > 0.0f && y >= roomHeight) y = y - roomHeight - heightMargin;
    }
    Instance_SetPosition(instance, x, y);
}

void Move_TowardsPoint(CInstance* instance, float x, float y, float speed)
{
    Instance_SetHSpeed(instance, x - instance->x);
    Instance_SetVSpeed(instance, y - instance->y);
    Instance_SetSpeed(instance, speed);
}

namespace {

constexpr double kNoone = -4.0;

void SetInstanceResult(RValue& result, const CInstance* instance)
{
    RValue_SetReal(&result, instance != nullptr ? double(instance->id) : kNoone);
}

void F_InstanceCreate(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    SetInstanceResult(result, Instance_CreateWithEvents(VVGetInt32(args, 2), x, y));
}

void F_InstanceChange(RValue&, CInstance* self, CInstance*, int, RValue* args)
{
    const int32_t objectIndex = VVGetInt32(args, 0);
    const bool performEvents = VVGetInt32(args, 1) != 0;
    if (self != nullptr) Instance_ChangeObject(self, objectIndex, performEvents);
}

void F_InstanceNumber(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    RValue_SetReal(&result, double(Instance_Number(VVGetInt32(args, 0))));
}

void F_InstanceNearest(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    SetInstanceResult(result, Instance_NearestTo(x, y, VVGetInt32(args, 2)));
}

void F_InstanceFurthest(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    SetInstanceResult(result, Instance_FurthestFrom(x, y, VVGetInt32(args, 2)));
}

void F_RoomGoto(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    Room_RequestGoto(VVGetInt32(args, 0));
}

void F_GameEnd(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Game_RequestEnd();
}

void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Game_RequestRestart();
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int, RValue* args)
{
    const float hsnap = VVGetFloat(args, 0);
    const float vsnap = VVGetFloat(args, 1);
    if (self != nullptr) Move_Snap(self, hsnap, vsnap);
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int, RValue* args)
{
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const float speed = VVGetFloat(args, 2);
    if (self != nullptr) Move_TowardsPoint(self, x, y, speed);
}

}  // namespace

void Function_Instance_Register()
{
    Function_Add("instance_create", F_InstanceCreate, 3, 0);
    Function_Add("instance_change", F_InstanceChange, 2, 0);
    Function_Add("instance_number", F_InstanceNumber, 1, 0);
    Function_Add("instance_nearest", F_InstanceNearest, 3, 0);
    Function_Add("instance_furthest", F_InstanceFurthest, 3, 0);
    Function_Add("room_goto", F_RoomGoto, 1, 0);
    Function_Add("game_end", F_GameEnd, 0, 0);
    Function_Add("game_restart", F_GameRestart, 0, 0);
    Function_Add("move_snap", F_MoveSnap, 2, 0);
    Function_Add("move_towards_point", F_MoveTowardsPoint, 3, 0);
}
