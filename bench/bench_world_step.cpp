// The three step passes over a room full of instances whose object has a
// compiled handler for each step subtype; and whole steps of a room full of
// standing instances whose object has no events at all, where only the
// runner's own per-instance bookkeeping costs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "shell/Run_Frame.h"
#include "world/Event_Class.h"
#include "world/Event_Lists.h"
#include "world/Event_Passes.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

void fsl_step(CInstance* self, CInstance*)
{
    self->x += 1.0f;
}

// The handler with the walk the game's code table gives every event, and
// without it (called through a pointer by the general walk).
LinkCodeEntry s_codeTable[] = {{"fsl_step", {fsl_step}, Event_WalkCompiled<fsl_step>}};
LinkCodeEntry s_codeTableWithoutWalk[] = {{"fsl_step", {fsl_step}}};

// One object, with all three step handlers or with no events, and `count`
// instances of it in the running room showing a sprite of one frame.
class StepWorld {
public:
    explicit StepWorld(int32_t count, bool handlers = true, bool walk = true)
    {
        m_record.codeCount = 1;
        m_record.codeTable = walk ? s_codeTable : s_codeTableWithoutWalk;
        m_record.callStackHead = &m_head;
        Code_SetLinkRecord(&m_record);
        Object_Init();
        CObject* definition = Object_Get(Object_Add());
        for (int32_t subtype = 0; subtype < (handlers ? 3 : 0); ++subtype) {
            CEvent*& slot = *CObject_EventSlot(definition, EVENT_STEP, subtype);
            slot = new CEvent();
            slot->SetCode(0);
        }
        Object_LinkParents();
        SpriteFacts sprite;
        sprite.width = sprite.height = 16;
        sprite.bbox_right = sprite.bbox_bottom = 15;
        WorldSprite_Set(0, sprite);
        Run_Room = Room_Construct();
        for (int32_t i = 0; i < count; ++i) {
            auto* instance = new CInstance(100001 + i, 0);
            instance->sprite_index = 0;
            Run_Room->m_Active.Append(instance);
            InstanceMap_Insert(instance);
        }
        Object_RebuildEventLists();
        Event_InstallPerformer();
    }
    ~StepWorld()
    {
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        WorldSprite_Clear();
        Code_SetLinkRecord(nullptr);
    }
    // Whether the handlers ran: each step moves every instance one pixel.
    static bool Stepped() { return Run_Room->m_Active.GetFirst()->x > 0.0f; }
    StepWorld(const StepWorld&) = delete;
    StepWorld& operator=(const StepWorld&) = delete;

private:
    CallFrame* m_head = nullptr;
    GameLinkRecord m_record{};
};

void StepPasses(benchmark::State& state, bool walk)
{
    const int32_t count = int32_t(state.range(0));
    StepWorld world(count, true, walk);
    for (auto _ : state) {
        Event_StepPass(1);
        Event_StepPass(0);
        Event_StepPass(2);
    }
    if (!StepWorld::Stepped()) state.SkipWithError("the step handlers did not run");
    const int64_t steps = state.iterations() * int64_t(count) * 3;
    state.SetItemsProcessed(steps);
    state.counters["steps_per_second"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void BM_StepPasses(benchmark::State& state)
{
    StepPasses(state, true);
}
BENCHMARK(BM_StepPasses)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_StepPassesThroughPointer(benchmark::State& state)
{
    StepPasses(state, false);
}
BENCHMARK(BM_StepPassesThroughPointer)->Arg(10000);

void BM_StepWithoutEvents(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    StepWorld world(count, false);
    g_DrawEnabled = false;
    for (auto _ : state) Run_Step();
    g_DrawEnabled = true;
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_StepWithoutEvents)->Arg(100000);

}  // namespace
