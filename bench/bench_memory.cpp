// Throughput of the runtime's allocator on the sizes the runtime makes most:
// small pool blocks, alone and in bursts, from one thread and under contention,
// against a tracked block and the process heap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "foundation/MemoryManager.h"

namespace {

void BM_PoolAllocFree(benchmark::State& state)
{
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* block = MEMORY_ALLOC(size);
        benchmark::DoNotOptimize(block);
        MemoryManager_Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolAllocFree)->Arg(8)->Arg(32)->Arg(256)->Arg(16384);
BENCHMARK(BM_PoolAllocFree)->Arg(32)->Threads(4);

// Many live blocks: frees search the page registry across several pages.
void BM_PoolBurst(benchmark::State& state)
{
    constexpr int kBlocks = 4096;
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (void*& block : blocks)
            block = MEMORY_ALLOC(24);
        for (void* block : blocks)
            MemoryManager_Free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_PoolBurst);

void BM_TrackedAllocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = MEMORY_ALLOC(1024);
        benchmark::DoNotOptimize(block);
        MemoryManager_Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackedAllocFree);

void BM_HeapMallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = std::malloc(32);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapMallocFree);

} // namespace
