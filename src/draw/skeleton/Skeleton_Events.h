// What a skeleton tells the instance it belongs to: the instance whose
// skeleton is being drawn or tested for collisions (set around those calls),
// the "Animation Update" event performed on it each time it is posed so game
// code can move bones, and the keyed events of its animations performed on it
// with event_data holding a ds_map of the event while it runs. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CSkeletonInstance;
class CSprite;
struct SkEventKey;

// Other-event subtypes of skeleton animations.
constexpr int32_t kSkeletonAnimationUpdateEvent = 58;
constexpr int32_t kSkeletonAnimationEvent = 59;

// The instance animation events go to; null outside drawing and collisions.
extern CInstance* Skeleton_CurrentInstance;

// Makes the instance current for its lifetime, restoring the one before.
class SkeletonCurrentScope {
public:
    explicit SkeletonCurrentScope(CInstance* instance) : m_saved(Skeleton_CurrentInstance)
    {
        Skeleton_CurrentInstance = instance;
    }
    ~SkeletonCurrentScope() { Skeleton_CurrentInstance = m_saved; }
    SkeletonCurrentScope(const SkeletonCurrentScope&) = delete;
    SkeletonCurrentScope& operator=(const SkeletonCurrentScope&) = delete;

private:
    CInstance* m_saved;
};

// The map of the animation event being performed; -1 outside one.
int32_t Skeleton_EventDataMap();
// Performs the animation event on the current instance, when there is one,
// with a map {"name", "track", "integer", "float", "string"} as event_data.
void Skeleton_DeliverEvent(int32_t track, const SkEventKey& event);
// Performs "Animation Update" on the instance.
void Skeleton_AnimationUpdate(CInstance* instance);

// What skeletons need of the world, installed at start-up. Until it is, no
// instance is being drawn, events go nowhere and no room sets the speed.
struct SkeletonWorldHooks {
    // Performs the other-event subtype on the instance, as both self and other.
    void (*performEvent)(CInstance* instance, int32_t subtype) = nullptr;
    // The instance being drawn (null outside instance drawing) and, when it
    // shows the sprite, its skeleton state (made on first use).
    CSkeletonInstance* (*drawingState)(const CSprite* sprite, CInstance*& instance) = nullptr;
    // The running room's speed; 0 without one.
    int32_t (*roomSpeed)() = nullptr;
};
void Skeleton_InstallWorldHooks(const SkeletonWorldHooks& hooks);
// Through the hooks.
CSkeletonInstance* Skeleton_DrawingState(const CSprite* sprite, CInstance*& instance);
int32_t Skeleton_RoomSpeed();
