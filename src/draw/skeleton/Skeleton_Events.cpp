/*
 * Passes skeleton events and queries to the rest of the program through function pointers kept in
 * s_world, so each wrapper first tests its hook and otherwise does nothing or returns null or 0.
 */
#include "draw/skeleton/Skeleton_Events.h"

#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "draw/skeleton/Skeleton_Data.h"

CInstance* Skeleton_CurrentInstance = nullptr;

namespace {

int32_t s_eventData = -1;
SkeletonWorldHooks s_world;

}  // namespace

int32_t Skeleton_EventDataMap()
{
    return s_eventData;
}

void Skeleton_DeliverEvent(int32_t track, const SkEventKey& event)
{
    CInstance* instance = Skeleton_CurrentInstance;
    if (instance == nullptr) return;
    const int32_t map = DsMap_CreateIndex();
    DsMap_AddString(map, "name", event.name.c_str());
    DsMap_AddReal(map, "track", track);
    DsMap_AddReal(map, "integer", event.intValue);
    DsMap_AddReal(map, "float", event.floatValue);
    DsMap_AddString(map, "string", event.stringValue.c_str());
    // An event performed from within another keeps the outer one's map after it.
    const int32_t saved = s_eventData;
    s_eventData = map;
    if (s_world.performEvent != nullptr) s_world.performEvent(instance, kSkeletonAnimationEvent);
    s_eventData = saved;
    // The map lasts only as long as the event, so game code must copy out the values it wants
    // later.
    DsMap_DestroyIndex(map);
}

void Skeleton_AnimationUpdate(CInstance* instance)
{
    if (instance != nullptr && s_world.performEvent != nullptr)
        s_world.performEvent(instance, kSkeletonAnimationUpdateEvent);
}

void Skeleton_InstallWorldHooks(const SkeletonWorldHooks& hooks)
{
    // Replaces the whole set, so a hook left null in the new one is switched off.
    s_world = hooks;
}

CSkeletonInstance* Skeleton_DrawingState(const CSprite* sprite, CInstance*& instance)
{
    // Cleared first, so the caller gets null even when no hook is installed.
    instance = nullptr;
    return s_world.drawingState != nullptr ? s_world.drawingState(sprite, instance) : nullptr;
}

int32_t Skeleton_RoomSpeed()
{
    return s_world.roomSpeed != nullptr ? s_world.roomSpeed() : 0;
}
