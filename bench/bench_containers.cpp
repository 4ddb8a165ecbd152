// Throughput of the runtime's two hash tables on integer keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/CHashMap.h"
#include "foundation/Hash.h"

namespace {

// Times filling and searching two hash tables with the same pseudo-random keys, which a fixed seed
// makes identical for a given count. The insert benchmarks build a new table in each iteration, so
// its construction and destruction are timed too. The find benchmarks fill one table beforehand
// and look up just the keys they inserted, so they measure hits and no misses.
std::vector<int32_t> Keys(int count)
{
    std::mt19937 random(99);
    std::vector<int32_t> keys(static_cast<size_t>(count));
    // The mask clears the sign bit, leaving keys from 0 to 2^31 - 1. Repeats are not filtered out:
    // among 65536 keys about one repeated pair is expected.
    for (int32_t& key : keys) key = int32_t(random() & 0x7FFFFFFF);
    return keys;
}

void BM_CHashMapInsert(benchmark::State& state)
{
    const std::vector<int32_t> keys = Keys(int(state.range(0)));
    for (auto _ : state) {
        CHashMap<int32_t, int32_t> map(8);
        for (int32_t key : keys) map.Insert(key, key);
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CHashMapInsert)->Arg(64)->Arg(4096)->Arg(65536);

void BM_CHashMapFind(benchmark::State& state)
{
    const std::vector<int32_t> keys = Keys(int(state.range(0)));
    CHashMap<int32_t, int32_t> map(8);
    for (int32_t key : keys) map.Insert(key, key);
    for (auto _ : state)
        for (int32_t key : keys) benchmark::DoNotOptimize(map.Find(key));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CHashMapFind)->Arg(64)->Arg(4096)->Arg(65536);

void BM_HashInsert(benchmark::State& state)
{
    const std::vector<int32_t> keys = Keys(int(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        Hash<int> hash(512);
        for (int32_t key : keys) hash.Insert(key, &value);
        benchmark::DoNotOptimize(hash.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashInsert)->Arg(64)->Arg(4096)->Arg(65536);

void BM_HashFind(benchmark::State& state)
{
    const std::vector<int32_t> keys = Keys(int(state.range(0)));
    // Every key is given the address of this one int. Declared before the table, it is destroyed
    // after it.
    int value = 0;
    Hash<int> hash(512);
    for (int32_t key : keys) hash.Insert(key, &value);
    for (auto _ : state)
        for (int32_t key : keys) benchmark::DoNotOptimize(hash.Find(key));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashFind)->Arg(64)->Arg(4096);

}  // namespace
