// Making a spring group of physics particles: a square of about 25,600
// particles (160 by 160 lattice points), and a water group of the same square
// beside it for what the lattice alone costs. A springy group pairs each
// particle with its lattice neighbours as it is made; the pairing should cost
// about as much as the lattice, not grow with the square of the count.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>

#include "physics/particles/ParticleSystem.h"

namespace {

void MakeGroup(benchmark::State& state, uint32_t flags)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    b2PolygonShape square;
    // 160 lattice steps of 0.375 metres a side.
    square.SetAsBox(29.9f, 29.9f);
    int64_t particles = 0, pairs = 0;
    for (auto _ : state) {
        CParticleSystem system(&world);
        system.SetRadius(0.25f);
        ParticleGroupDef def;
        def.flags = flags;
        def.shape = &square;
        const CParticleGroup* group = system.CreateGroup(def);
        particles = group != nullptr ? group->Count() : 0;
        pairs = int64_t(system.Pairs().size());
    }
    state.counters["particles"] = double(particles);
    state.counters["pairs"] = double(pairs);
}

void BM_SpringGroup(benchmark::State& state)
{
    MakeGroup(state, kParticleSpring);
}
BENCHMARK(BM_SpringGroup)->Unit(benchmark::kMillisecond);

void BM_WaterGroup(benchmark::State& state)
{
    MakeGroup(state, kParticleWater);
}
BENCHMARK(BM_WaterGroup)->Unit(benchmark::kMillisecond);

} // namespace
