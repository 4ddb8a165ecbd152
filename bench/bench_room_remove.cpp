// Removing the dead instances of a room: every other one of a room full of
// instances of one object has been destroyed.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

void BM_RemoveHalfTheInstances(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    Object_Init();
    Object_Add();
    Object_LinkParents();
    for (auto _ : state) {
        state.PauseTiming();
        Run_Room = Room_Construct();
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance = Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0);
            instance->marked = i % 2;
        }
        g_DestroyedInstanceCount = count / 2;
        state.ResumeTiming();
        Room_RemoveDeadInstances(Run_Room);
        state.PauseTiming();
        if (Run_Room->m_Active.GetCount() != count - count / 2) state.SkipWithError("the dead were not removed");
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        state.ResumeTiming();
    }
    Object_Free();
    state.SetItemsProcessed(state.iterations() * (count / 2));
}
BENCHMARK(BM_RemoveHalfTheInstances)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
