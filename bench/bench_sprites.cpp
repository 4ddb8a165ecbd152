// Many sprites per frame through the entry drawing and the vertex batch, on
// the null device (recording every draw) and on an offscreen GL context when
// one can be made. Reports sprites per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/Matrix44.h"
#include "gpu/null/GR_NullDevice.h"

namespace {

// A device in place as the run's device, a 256 x 256 page and a 16 x 16
// sprite of four frames on it.
class SpriteScene {
public:
    explicit SpriteScene(std::unique_ptr<IGRDevice> device) : m_device(device.get())
    {
        GRDeviceConfig config;
        config.width = 1024;
        config.height = 768;
        if (!device->Create(config)) return;
        g_GRDevice.device = std::move(device);
        GR_State_Init();
        GR_SetViewArea(0, 0, 1024, 768, 0);
        const Matrix44 identity = Matrix44::Identity();
        GR_SetMatrix(kGR_World, identity.m);
        std::vector<uint32_t> pixels(256 * 256, 0xFFFFFFFF);
        int page = GR_Texture_CreateFromData(256, 256, pixels.data(), pixels.size() * 4);
        for (int16_t i = 0; i < 4; ++i) m_entries[i] = {int16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
        m_sprite.width = m_sprite.height = 16;
        m_sprite.xorigin = m_sprite.yorigin = 8;
        m_sprite.frameCount = 4;
        m_sprite.hasEntryList = true;
        m_sprite.entries = {&m_entries[0], &m_entries[1], &m_entries[2], &m_entries[3]};
        CSprite_ComputeCullRadius(&m_sprite);
        m_ready = true;
    }
    ~SpriteScene()
    {
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        if (m_ready) {
            g_GRDevice.device->Destroy();
            g_GRDevice.device.reset();
        }
    }
    bool Ready() const { return m_ready; }

    void Frame(int count)
    {
        m_device->BeginFrame();
        for (int i = 0; i < count; ++i) {
            float x = float((i * 37) % 1024), y = float((i * 53) % 768);
            CSprite_DrawExt(&m_sprite, i, x, y, 1.0f, 1.0f, float(i % 360), 0xFFFFFF, 1.0f);
        }
        GR_FlushBatch();
        GR_Batch_EndFrame();
        m_device->EndFrame();
    }
    IGRDevice* Device() const { return m_device; }

private:
    IGRDevice* m_device;
    TPE m_entries[4] = {};
    CSprite m_sprite;
    bool m_ready = false;
};

void BM_SpritesNullDevice(benchmark::State& state)
{
    SpriteScene scene(GR_CreateNullDevice());
    if (!scene.Ready()) {
        state.SkipWithError("the null device could not be made");
        return;
    }
    auto* null = static_cast<CNullDevice*>(scene.Device());
    const int count = int(state.range(0));
    for (auto _ : state) {
        scene.Frame(count);
        // The null device keeps every draw; a frame's record is dropped here.
        null->draws.clear();
        null->log.clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetLabel("sprites");
}
BENCHMARK(BM_SpritesNullDevice)->Arg(1000)->Arg(10000);

void BM_SpritesOffscreenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SpriteScene scene(GR_CreateGLDevice());
    if (!scene.Ready()) {
        state.SkipWithError("no GL context can be made here");
        return;
    }
    const int count = int(state.range(0));
    for (auto _ : state) scene.Frame(count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetLabel("sprites");
}
BENCHMARK(BM_SpritesOffscreenGL)->Arg(1000)->Arg(10000);

}  // namespace
