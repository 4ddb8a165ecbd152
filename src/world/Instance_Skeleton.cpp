/*
 * Keeps an instance's skeleton state in step with its sprite and measures the instance's box from
 * it. Skeleton_InstanceBox first gets the state, which may create, replace or delete the object in
 * instance->skeleton, then poses it at the placement read from the instance. A state pointer kept
 * from an earlier call is therefore invalid once the sprite's skeleton has changed.
 */
#include "world/Instance_Skeleton.h"

#include <cmath>
#include <cstdint>

#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"

CSkeletonInstance* Skeleton_InstanceState(CInstance* instance)
{
    if (instance == nullptr) return nullptr;
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr || sprite->kind != kSpriteKindSkeletal || sprite->skeleton == nullptr) {
        CSkeletonInstance_Delete(instance->skeleton);
        instance->skeleton = nullptr;
        return nullptr;
    }
    // A state belongs to the skeleton it was built from, so a different one means starting afresh.
    if (instance->skeleton != nullptr && instance->skeleton->sprite != sprite->skeleton) {
        CSkeletonInstance_Delete(instance->skeleton);
        instance->skeleton = nullptr;
    }
    if (instance->skeleton == nullptr) instance->skeleton = new CSkeletonInstance(sprite->skeleton);
    return instance->skeleton;
}

SkeletonPlacement Skeleton_InstancePlacement(const CInstance* instance)
{
    // Flooring first takes an image_index of -0.5 to -1, where truncation alone would give 0.
    return {Real_TruncToInt32(std::floor(instance->image_index)), instance->x, instance->y, instance->image_xscale,
            instance->image_yscale, instance->image_angle};
}

bool Skeleton_InstanceBox(CInstance* instance, SpriteRect& box)
{
    // The state goes when the instance's sprite is no longer its skeleton's.
    CSkeletonInstance* s = Skeleton_InstanceState(instance);
    SkeletonCurrentScope current(instance);
    return s != nullptr && CSkeletonInstance_GetBoundingBox(s, Skeleton_InstancePlacement(instance), box);
}
