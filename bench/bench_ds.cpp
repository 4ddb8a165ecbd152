// Throughput of the ds_* containers on the paths the game uses most: map adds,
// finds and deletes by text and by number, and grid cell writes and reads
// through the builtins (checked and release mode) and the compiled game's
// cell accessor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Function_Data_Structures.h"
#include "foundation/RValue.h"

namespace {

std::vector<RValue> TextKeys(int count)
{
    std::vector<RValue> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) RValue_MakeString(&keys[size_t(i)], ("level_" + std::to_string(i)).c_str());
    return keys;
}

std::vector<RValue> RealKeys(int count)
{
    std::vector<RValue> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) RValue_SetReal(&keys[size_t(i)], double(i) * 0.5);
    return keys;
}

void Release(std::vector<RValue>& keys)
{
    for (RValue& key : keys) RValue_Release(&key);
}

// Adds every key, finds every key, deletes every key: three operations per key.
void MapCycle(benchmark::State& state, std::vector<RValue> keys)
{
    RValue value;
    RValue_SetReal(&value, 1.0);
    for (auto _ : state) {
        CDS_Map map;
        for (const RValue& key : keys) CDS_Map_Add(&map, &key, &value);
        for (const RValue& key : keys) benchmark::DoNotOptimize(CDS_Map_Find(&map, &key));
        for (const RValue& key : keys) CDS_Map_Delete(&map, &key);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()) * 3);
    Release(keys);
}

void BM_DsMapTextKeys(benchmark::State& state)
{
    MapCycle(state, TextKeys(int(state.range(0))));
}
BENCHMARK(BM_DsMapTextKeys)->Arg(64)->Arg(1024)->Arg(16384);

void BM_DsMapRealKeys(benchmark::State& state)
{
    MapCycle(state, RealKeys(int(state.range(0))));
}
BENCHMARK(BM_DsMapRealKeys)->Arg(64)->Arg(1024)->Arg(16384);

// The builtins behind ds_grid_set and ds_grid_get, called as compiled code
// calls them, over every cell of a 64 x 64 grid.
void GridBuiltins(benchmark::State& state, bool checked)
{
    Function_Free();
    InitFSLFunctions();
    DsGrid_SelectAccessors(checked);
    const int32_t grid = DsGrid_Create(64, 64);
    int setId = -1, getId = -1;
    Function_Find("ds_grid_set", &setId);
    Function_Find("ds_grid_get", &getId);
    RValue args[4], result;
    RValue_SetReal(&args[0], grid);
    RValue_SetUndefined(&result);
    RValue* pointers[4] = {&args[0], &args[1], &args[2], &args[3]};
    for (auto _ : state) {
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                RValue_SetReal(&args[1], x);
                RValue_SetReal(&args[2], y);
                RValue_SetReal(&args[3], x + y);
                Code_CallBuiltinByIndex(nullptr, nullptr, result, 4, setId, pointers);
                Code_CallBuiltinByIndex(nullptr, nullptr, result, 3, getId, pointers);
                benchmark::DoNotOptimize(result.val);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64 * 2);
    Ds_DestroyAll();
    DsGrid_SelectAccessors(true);
    Function_Free();
}

void BM_DsGridBuiltinsChecked(benchmark::State& state)
{
    GridBuiltins(state, true);
}
BENCHMARK(BM_DsGridBuiltinsChecked);

void BM_DsGridBuiltinsReleaseMode(benchmark::State& state)
{
    GridBuiltins(state, false);
}
BENCHMARK(BM_DsGridBuiltinsReleaseMode);

// The compiled game's reads: one accessor call per cell, no argument array.
void BM_DsGridCellReads(benchmark::State& state)
{
    const int32_t grid = DsGrid_Create(64, 64);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) sum += DsGrid_GetCellPtr(grid, x, y)->val;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
    Ds_DestroyAll();
}
BENCHMARK(BM_DsGridCellReads);

} // namespace
