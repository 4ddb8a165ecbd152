// A particle system of 100,000 live particles, updated and drawn once a
// frame: a stream of 1,000 a step over the view, each living 100 steps,
// moving, fading from one colour to another, drawn as the 16 x 16 disk shape.
// On the null device and on an offscreen GL context when one can be made;
// reports frames per second (the items of the run).
//
//   bench_particle_systems [benchmark flags]   the frames on both devices
//   bench_particle_systems --play              the scene on the GL context,
//                                              presented every frame until
//                                              ended, for timing beside the
//                                              peer of bench/peer/particles
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "DrawingScene.h"
#include "draw/GR_TextureData.h"
#include "world/Particle_Draw.h"
#include "world/Particle_Emitter.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/Random.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"

namespace {

// The scene, shared with the peer (bench/peer/particles/main.lua).
constexpr int kLife = 100;          // steps
constexpr int kPerStep = 1000;      // so 100,000 live once the first lives end
constexpr float kSize = 0.25f;      // of the 64 x 64 shape: 16 x 16
constexpr int kViewWidth = 1024, kViewHeight = 768;

class ParticleScene {
public:
    explicit ParticleScene(std::unique_ptr<IGRDevice> device) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
        Texture_SetDecoder(Texture_DecodeImage);
        Random_SetSeed(1);
        const int32_t type = ParticleType_Create();
        ParticleType_Shape(type, 1);
        ParticleType_Size(type, kSize, kSize, 0.0f, 0.0f);
        ParticleType_Life(type, kLife, kLife);
        ParticleType_Speed(type, 1.0f, 3.0f, 0.0f, 0.0f);
        ParticleType_Direction(type, 0.0f, 360.0f, 0.0f, 0.0f);
        ParticleType_Colour2(type, 0x40C0FF, 0xFF4020);
        ParticleType_Alpha2(type, 1.0f, 0.0f);
        m_system = ParticleSystem_Create(-1, true);
        const int32_t emitter = ParticleEmitter_Create(m_system);
        ParticleEmitter_Region(m_system, emitter, 0.0f, float(kViewWidth), 0.0f, float(kViewHeight),
                               kParticleRectangle, kParticleLinear);
        ParticleEmitter_Stream(m_system, emitter, type, kPerStep);
        // Full from the first measured frame.
        for (int i = 0; i < kLife; ++i) ParticleSystem_Update(m_system);
        m_ready = ParticleSystem_Count(m_system) == kLife * kPerStep;
    }
    ~ParticleScene()
    {
        Particle_Shutdown();
        Texture_SetDecoder(nullptr);
    }
    bool Ready() const { return m_ready; }

    // One frame: the step's update, then the drawing.
    void Frame(int)
    {
        Device()->BeginFrame();
        Device()->Clear(kGR_ClearColour, 0xFF000000u, 1.0f, 0);
        ParticleSystem_Update(m_system);
        ParticleSystem_Draw(m_system);
        m_device.EndFrame();
    }
    IGRDevice* Device() const { return m_device.Get(); }

private:
    DrawingDevice m_device;
    int32_t m_system = -1;
    bool m_ready = false;
};

void BM_ParticlesNullDevice(benchmark::State& state)
{
    ParticleScene scene(GR_CreateNullDevice());
    TimeFrames(state, scene, "the null device could not be made", "frames");
}
BENCHMARK(BM_ParticlesNullDevice)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ParticlesOffscreenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ParticleScene scene(GR_CreateGLDevice());
    TimeFrames(state, scene, "no GL context can be made here", "frames");
}
BENCHMARK(BM_ParticlesOffscreenGL)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Frames presented until the process is ended (by the swap counter).
int Play()
{
    ParticleScene scene(GR_CreateGLDevice());
    if (!scene.Ready()) return 1;
    for (;;) {
        scene.Frame(1);
        scene.Device()->Present();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--play") == 0) return Play();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
