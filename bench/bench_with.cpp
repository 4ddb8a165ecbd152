// A with-statement of the compiled code over a room of instances of one
// object: over the object, and over all instances.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/With_Iterator.h"

namespace {

// Times walks over the instances in a room by counting the visits. The fixture fills the global
// Run_Room with instances of object 0 and must outlive the timed loop, since the iterator gets no
// room passed in. Both benchmarks share one loop and differ in target alone, so they expect the
// same count.
class WithWorld {
public:
    explicit WithWorld(int32_t count)
    {
        Object_Init();
        Object_Add();
        Object_LinkParents();
        Run_Room = Room_Construct();
        for (int32_t i = 0; i < count; ++i) Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0);
    }
    ~WithWorld()
    {
        // The room goes before the object table, the reverse of the order they were set up in.
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    WithWorld(const WithWorld&) = delete;
    WithWorld& operator=(const WithWorld&) = delete;
};

void BM_With(benchmark::State& state, int32_t target)
{
    const int32_t count = int32_t(state.range(0));
    WithWorld world(count);
    int64_t visits = 0;
    for (auto _ : state) {
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        WithIterator iterator;
        if (WithIterator_Init(&iterator, &self, &other, target) > 0) {
            // Counts before advancing, because a positive Init has already selected the first
            // instance.
            do ++visits;
            while (WithIterator_Next(&iterator, &self));
        }
        WithIterator_End(&iterator, &self, &other);
    }
    // With 1000 instances, 5 iterations must give 5000 visits.
    if (visits != state.iterations() * count) state.SkipWithError("not every instance was visited");
    state.SetItemsProcessed(visits);
}

void BM_WithObject(benchmark::State& state)
{
    BM_With(state, 0);
}
void BM_WithAll(benchmark::State& state)
{
    BM_With(state, kWithTargetAll);
}
BENCHMARK(BM_WithObject)->Arg(1000);
BENCHMARK(BM_WithAll)->Arg(1000);

}  // namespace
