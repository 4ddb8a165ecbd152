/*
 * Hands the lower layers function pointers into the world, so they can reach instances, objects
 * and rooms through calls they were given. World_InstallHooks wires everything in one pass; the
 * helpers above it run later, when a sprite changes or a skeleton is drawn. Those callbacks read
 * Run_Room and g_RoomDraw at call time, so they follow room changes without being installed again.
 */
#include "world/World_Hooks.h"

#include <cstdint>

#include "code/Code_Constant.h"
#include "code/Code_Instances.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Sprite_Facts.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Instance_Skeleton.h"
#include "world/Instance_Targets.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"
#include "world/Variable_Instance.h"
#include "world/With_Iterator.h"
#include "world/World_Services.h"

namespace {

// The builtin variables' registrars, in registration order: the instance
// builtins', then the global builtins' (the platform services' last).
constexpr BuiltinVariableRegistrar kInstanceRegistrars[] = {Variable_RegisterInstanceBuiltins};
constexpr BuiltinVariableRegistrar kGlobalRegistrars[] = {Variable_RegisterGlobalBuiltins,
                                                          Variable_RegisterPlatformBuiltins};

// Marks the boxes of the running room's instances that show the sprite for
// recomputation and tells the collision tree they moved.
void InvalidateSpriteInstances(int32_t sprite)
{
    if (Run_Room == nullptr) return;
    // Deactivated instances are walked too, or one activated later would come back with the box of
    // the old sprite.
    for (RoomInstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactivated})
        for (CInstance* instance = list->GetFirst(); instance != nullptr; instance = instance->room_list_next)
            if (instance->sprite_index == sprite) {
                instance->bbox_dirty = 1;
                Collision_MarkMoved(instance);
            }
}

// Writes the instance even when the answer is null, so a caller must judge by the returned
// pointer.
CSkeletonInstance* DrawingSkeleton(const CSprite* sprite, CInstance*& instance)
{
    instance = g_RoomDraw.drawingInstance;
    // An instance showing sprite 5 may draw sprite 8 as well; the data pointers then differ, and
    // sprite 8 does not get that instance's skeleton.
    if (instance == nullptr || Sprite_Data(instance->sprite_index) != sprite) return nullptr;
    return Skeleton_InstanceState(instance);
}

} // namespace

void World_InstallHooks()
{
    CodeInstanceHooks instances;
    InstanceTargets_Fill(instances);
    instances.withInit = WithIterator_Init;
    instances.withNext = WithIterator_Next;
    instances.objectName = Object_GetName;
    instances.objectIndexOf = [](const CInstance* instance) { return instance->object_index; };
    // Comes after the last assignment, so the interpreter receives a complete table.
    Code_InstallInstances(instances);
    Variable_InstallRegistrars(kInstanceRegistrars, kGlobalRegistrars);
    g_ConstantServices.spriteFind = Sprite_Find;
    g_ConstantServices.objectFind = Object_FindByName;
    g_ConstantServices.roomFind = Room_Find;

    WorldSprite_SetChangedHook(InvalidateSpriteInstances);

    SkeletonWorldHooks skeletons;
    skeletons.performEvent = [](CInstance* instance, int32_t subtype) {
        // The instance is both self and other, as no second instance takes part.
        World_PerformEvent(instance, instance, EVENT_OTHER, subtype);
    };
    skeletons.drawingState = DrawingSkeleton;
    // Answers 0 between rooms, so it cannot be used as a divisor unchecked.
    skeletons.roomSpeed = [] { return Run_Room != nullptr ? Run_Room->m_Speed : 0; };
    Skeleton_InstallWorldHooks(skeletons);
}
