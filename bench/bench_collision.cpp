// The collision pass among many moving instances, with the tree broad phase
// and with the all-pairs walk of the object pairs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "world/Collision_Main.h"
#include "world/Event_Class.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kObjA = 0, kObjB = 1, kSprite = 0;

// Half the instances of each object, 16 x 16 boxes scattered over a room of
// 2000 x 2000; object A has a collision handler for B.
struct World {
    std::vector<CInstance*> instances;

    World(int count, bool tree)
    {
        g_CollisionTreeInUse = tree;
        SpriteFacts facts;
        facts.width = facts.height = 16;
        facts.bbox_right = facts.bbox_bottom = 15;
        WorldSprite_Set(kSprite, facts);
        Object_Init();
        for (int i = 0; i < 2; ++i) Object_Get(Object_Add())->sprite_index = kSprite;
        CEvent** slot = CObject_EventSlot(Object_Get(kObjA), EVENT_COLLISION, kObjB);
        *slot = new CEvent;
        (*slot)->SetCode(0);
        Run_Room = Room_Construct();
        Collision_Init();
        Object_RebuildCollisionPairs();
        Collision_ResetTree();
        std::mt19937 random(5);
        for (int i = 0; i < count; ++i) {
            auto* instance = new CInstance(float(random() % 2000), float(random() % 2000), 100001 + i, i % 2, true);
            instance->sprite_index = kSprite;
            Run_Room->m_Active.Append(instance);
            Collision_AddInstance(instance);
            instances.push_back(instance);
        }
    }
    ~World()
    {
        Collision_Free();
        Object_FreeEventLists();
        World_SetMovedHook(nullptr);
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        WorldSprite_Clear();
        g_CollisionTreeInUse = false;
    }

    // Every instance takes one step to the right and back.
    void Step(int frame)
    {
        float dx = (frame & 1) != 0 ? 1.0f : -1.0f;
        for (CInstance* instance : instances) Instance_SetPosition(instance, instance->x + dx, instance->y);
    }
};

void BM_CollisionPass(benchmark::State& state, bool tree)
{
    World world(int(state.range(0)), tree);
    int frame = 0;
    for (auto _ : state) {
        world.Step(frame++);
        Collision_ProcessEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CollisionPassWithTree(benchmark::State& state)
{
    BM_CollisionPass(state, true);
}
void BM_CollisionPassWithoutTree(benchmark::State& state)
{
    BM_CollisionPass(state, false);
}
BENCHMARK(BM_CollisionPassWithTree)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_CollisionPassWithoutTree)->Arg(64)->Arg(512)->Arg(2048);

}  // namespace
