// Precise sprite-against-sprite tests of two 64 x 64 ring masks whose boxes
// overlap wholly (the worst case: no solid pixel meets, so every pixel of the
// overlap is read), unscaled, scaled and turned. Reports tests per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/Sprite_Class.h"
#include "draw/Sprite_Collision.h"

namespace {

constexpr int32_t kSize = 64;

// A ring: the border solid at the given inset from the frame's edge.
std::unique_ptr<CSprite> Ring(int32_t inset)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->width = sprite->height = kSize;
    sprite->frameCount = 1;
    std::vector<uint8_t> mask(size_t(kSize) * kSize, 0);
    for (int32_t i = inset; i < kSize - inset; ++i) {
        mask[size_t(inset) * kSize + size_t(i)] = mask[size_t(kSize - 1 - inset) * kSize + size_t(i)] = 1;
        mask[size_t(i) * kSize + size_t(inset)] = mask[size_t(i) * kSize + size_t(kSize - 1 - inset)] = 1;
    }
    sprite->masks = {mask};
    sprite->masksUnpacked = true;
    return sprite;
}

void Precise(benchmark::State& state, float scale, float angle)
{
    auto outer = Ring(0), inner = Ring(8);
    SpritePlacement p;
    p.box = {0, 0, kSize - 1, kSize - 1};
    p.xscale = p.yscale = scale;
    p.angle = angle;
    SpritePlacement q = p;
    q.xscale = q.yscale = 1.0f;
    q.angle = 0.0f;
    for (auto _ : state) benchmark::DoNotOptimize(CSprite_CollideSprite(outer.get(), p, inner.get(), q));
    state.SetItemsProcessed(state.iterations());
}

void BM_PreciseUnscaled(benchmark::State& state)
{
    Precise(state, 1.0f, 0.0f);
}
void BM_PreciseScaled(benchmark::State& state)
{
    Precise(state, 1.0001f, 0.0f);
}
void BM_PreciseTurned(benchmark::State& state)
{
    Precise(state, 1.0f, 0.0001f);
}

}  // namespace

BENCHMARK(BM_PreciseUnscaled);
BENCHMARK(BM_PreciseScaled);
BENCHMARK(BM_PreciseTurned);
