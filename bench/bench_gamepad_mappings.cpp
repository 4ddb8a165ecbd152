// Reading a controller-mapping file of many lines, as a player's
// gamecontrollerdb.txt may hold: the time should grow with the lines, not
// with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/Gamepad_Class.h"

namespace {

std::string MappingBlock(int64_t lines)
{
    std::string block;
    for (int64_t i = 0; i < lines; ++i)
        block += "03000000" + std::to_string(100000 + i) + "0000,Pad " + std::to_string(i) +
                 ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,dpup:h0.1,platform:Linux,\n";
    return block;
}

void BM_ParseMappingBlock(benchmark::State& state)
{
    const std::string block = MappingBlock(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GamepadMapping_ParseBlock(block.data(), block.size()));
        state.PauseTiming();
        GamepadMapping_Clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseMappingBlock)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
