// 2,000 boxes falling onto a floor and piling up, run for 300 frames of one
// library step each (update speed 60 at 60 frames per second). The runner's
// world does all a room does: instances follow their bodies, contacts are
// recorded by fixture pair in our own filter's categories and delivered as
// collision events to compiled handlers. Beside it the library steps the same
// bodies on its own, as a thin binding over it would (bench/peer/ holds the
// same scene as a script for one); the runner should keep up with it.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "code/Code_Link.h"
#include "code/Game_LinkRecord.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Main.h"
#include "world/Event_Class.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

// The scene, in metres: a grid of 50 by 40 boxes of 1 m, 1.2 m apart, over a
// floor 80 m wide.
constexpr int32_t kColumns = 50, kRows = 40;
constexpr float kScale = 0.1f;  // metres per pixel
constexpr float kBoxHalf = 0.5f, kSpacing = 1.2f;
constexpr float kFloorX = 30.0f, kFloorY = 55.0f, kFloorHalfWidth = 40.0f, kFloorHalfHeight = 1.0f;
constexpr int32_t kSpeed = 60, kIterations = 10;
constexpr int32_t kFramesPerRun = 300;

float BoxX(int32_t i)
{
    return float(i % kColumns) * kSpacing;
}
float BoxY(int32_t i)
{
    return float(i / kColumns) * kSpacing;
}

int64_t s_hits = 0;

void fsl_hit(CInstance*, CInstance*)
{
    ++s_hits;
}

LinkCodeEntry s_codeTable[] = {{"fsl_hit", {fsl_hit}}};

void GiveCollision(int32_t object, int32_t other)
{
    CEvent*& slot = *CObject_EventSlot(Object_Get(object), EVENT_COLLISION, other);
    slot = new CEvent();
    slot->SetCode(0);
}

// A room with a world: crates meet crates and the floor, each with a handler.
class RunnerScene {
public:
    RunnerScene()
    {
        m_record.codeCount = 1;
        m_record.codeTable = s_codeTable;
        m_record.callStackHead = &m_head;
        Code_SetLinkRecord(&m_record);
        Object_Init();
        const int32_t crate = Object_Add(), floor = Object_Add();
        GiveCollision(crate, crate);
        GiveCollision(crate, floor);
        GiveCollision(floor, crate);
        Object_LinkParents();
        Object_RebuildEventLists();
        Event_InstallPerformer();
        Physics_Install();
        Run_Room = Room_Construct();
        Run_Room->m_Speed = kSpeed;
        Run_Room->m_pPhysicsWorld = PhysicsWorld_Create(kScale, kSpeed);
        Run_Room->m_pPhysicsWorld->iterations = kIterations;

        Place(floor, kFloorX, kFloorY, kFloorHalfWidth, kFloorHalfHeight, 0.0f, 100000);
        for (int32_t i = 0; i < kColumns * kRows; ++i)
            Place(crate, BoxX(i), BoxY(i), kBoxHalf, kBoxHalf, 1.0f, 100001 + i);
    }
    ~RunnerScene()
    {
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        World_SetPhysics(nullptr);
        Code_SetLinkRecord(nullptr);
    }
    RunnerScene(const RunnerScene&) = delete;
    RunnerScene& operator=(const RunnerScene&) = delete;

    static void Frame() { PhysicsWorld_Update(Run_Room->m_pPhysicsWorld, kSpeed, false); }

private:
    static void Place(int32_t object, float x, float y, float halfWidth, float halfHeight,
                      float density, int32_t id)
    {
        auto* instance = new CInstance(x / kScale, y / kScale, id, object, true);
        Run_Room->m_Active.Append(instance);
        InstanceMap_Insert(instance);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetBoxShape(fixture, halfWidth, halfHeight);
        fixture->definition.density = density;
        PhysicsFixture_Bind(Run_Room->m_pPhysicsWorld, fixture, instance, 0.0f, 0.0f);
        PhysicsFixture_Delete(fixture->id);
    }

    CallFrame* m_head = nullptr;
    GameLinkRecord m_record{};
};

// The same bodies in a library world of their own.
class LibraryScene {
public:
    LibraryScene() : m_world(b2Vec2(0.0f, 10.0f))
    {
        Place(b2_staticBody, kFloorX, kFloorY, kFloorHalfWidth, kFloorHalfHeight, 0.0f);
        for (int32_t i = 0; i < kColumns * kRows; ++i)
            Place(b2_dynamicBody, BoxX(i), BoxY(i), kBoxHalf, kBoxHalf, 1.0f);
    }
    void Frame() { m_world.Step(1.0f / float(kSpeed), kIterations, kIterations); }

private:
    void Place(b2BodyType type, float x, float y, float halfWidth, float halfHeight, float density)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(x, y);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        m_world.CreateBody(&definition)->CreateFixture(&box, density);
    }

    b2World m_world;
};

template <typename Scene>
void RunScene(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kFramesPerRun; ++frame) scene->Frame();
        frames += kFramesPerRun;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["steps_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_Boxes_Runner(benchmark::State& state)
{
    s_hits = 0;
    RunScene<RunnerScene>(state);
    if (s_hits == 0) state.SkipWithError("no collision event was delivered");
}
BENCHMARK(BM_Boxes_Runner)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Boxes_Library(benchmark::State& state)
{
    RunScene<LibraryScene>(state);
}
BENCHMARK(BM_Boxes_Library)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
