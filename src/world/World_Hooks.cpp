#include "world/World_Hooks.h"

#include <cstdint>

#include "draw/Sprite_Facts.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

// Marks the boxes of the running room's instances that show the sprite for
// recomputation and tells the collision tree they moved.
void InvalidateSpriteInstances(int32_t sprite)
{
    if (Run_Room == nullptr) return;
    for (RoomInstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactivated})
        for (CInstance* instance = list->GetFirst(); instance != nullptr; instance = instance->room_list_next)
            if (instance->sprite_index == sprite) {
                instance->bbox_dirty = 1;
                Collision_MarkMoved(instance);
            }
}

} // namespace

void World_InstallHooks()
{
    WorldSprite_SetChangedHook(InvalidateSpriteInstances);
}
