// 10,000 particles falling into an open box, stepped by the runner's physics
// world (particles first, then the library's bodies), against the same scene
// as 10,000 small circle bodies stepped by the library on its own. Both sides
// run in the same process, timed by the same wall clock, for the same
// frames; the figure is the ratio of their steps per second (above 1 the
// particles are faster).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>

#include "physics/PhysicsWorld_Class.h"

namespace {

// The scene, in metres: a 100 by 100 grid, 0.35 m apart, of things 0.15 m in
// radius, in a box 37 m wide whose floor lies just below the grid: within
// the run everything lands and piles up.
constexpr int32_t kSide = 100;
constexpr float kSpacing = 0.35f, kRadius = 0.15f;
constexpr float kScale = 0.1f; // metres per pixel
constexpr int32_t kSpeed = 60, kIterations = 10;
constexpr int32_t kFrames = 60;

// The open box: a floor and two walls, static.
void BuildBox(b2World& world)
{
    struct Side {
        float x, y, halfWidth, halfHeight;
    } sides[] = {{17.5f, 36.0f, 19.5f, 0.5f}, {-1.5f, 20.0f, 0.5f, 16.0f}, {36.5f, 20.0f, 0.5f, 16.0f}};
    for (const Side& s : sides) {
        b2BodyDef definition;
        definition.position.Set(s.x, s.y);
        b2PolygonShape box;
        box.SetAsBox(s.halfWidth, s.halfHeight);
        world.CreateBody(&definition)->CreateFixture(&box, 0.0f);
    }
}

b2Vec2 GridPoint(int32_t i)
{
    return b2Vec2(0.5f + float(i % kSide) * kSpacing, float(i / kSide) * kSpacing);
}

template <typename Fn>
double StepsPerSecond(Fn&& frame)
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kFrames; ++i) frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return double(kFrames) / took.count();
}

double ParticleSide()
{
    CPhysicsWorld* world = PhysicsWorld_Create(kScale, kSpeed);
    world->iterations = kIterations;
    BuildBox(*world->world);
    world->particles->SetRadius(kRadius);
    for (int32_t i = 0; i < kSide * kSide; ++i) {
        const b2Vec2 p = GridPoint(i);
        PhysicsWorld_CreateParticle(world, 0, p.x / kScale, p.y / kScale, 0, 0, 0xFFFFFF, 1, 0);
    }
    const double rate = StepsPerSecond([world] { PhysicsWorld_Update(world, kSpeed, false); });
    PhysicsWorld_Destroy(world);
    return rate;
}

double BodySide()
{
    b2World world(b2Vec2(0.0f, 10.0f));
    BuildBox(world);
    b2CircleShape circle;
    circle.m_radius = kRadius;
    for (int32_t i = 0; i < kSide * kSide; ++i) {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = GridPoint(i);
        world.CreateBody(&definition)->CreateFixture(&circle, 1.0f);
    }
    return StepsPerSecond(
        [&world] { world.Step(1.0f / float(kSpeed), kIterations, kIterations); });
}

void BM_Particles_AgainstBodies(benchmark::State& state)
{
    double particles = 0.0, bodies = 0.0;
    for (auto _ : state) {
        particles = ParticleSide();
        bodies = BodySide();
    }
    state.counters["particle_steps_per_second"] = particles;
    state.counters["body_steps_per_second"] = bodies;
    state.counters["ratio"] = particles / bodies;
}
BENCHMARK(BM_Particles_AgainstBodies)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
