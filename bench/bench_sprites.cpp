// Many sprites per frame through the entry drawing and the vertex batch, on
// the null device (recording every draw) and on an offscreen GL context when
// one can be made. Reports sprites per second. Also one 8 x 8 sprite tiled
// over a 320 x 240 view at a small scale, a frame each: the time of a frame
// as the scale shrinks to the tile bound and past it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawingScene.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "foundation/Error_Report.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"

namespace {

// A device in place as the run's device, a 256 x 256 page and a 16 x 16
// sprite of four frames on it.
class SpriteScene {
public:
    explicit SpriteScene(std::unique_ptr<IGRDevice> device) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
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
    bool Ready() const { return m_ready; }

    void Frame(int count)
    {
        Device()->BeginFrame();
        for (int i = 0; i < count; ++i) {
            float x = float((i * 37) % 1024), y = float((i * 53) % 768);
            CSprite_DrawExt(&m_sprite, i, x, y, 1.0f, 1.0f, float(i % 360), 0xFFFFFF, 1.0f);
        }
        m_device.EndFrame();
    }
    IGRDevice* Device() const { return m_device.Get(); }

private:
    DrawingDevice m_device;
    TPE m_entries[4] = {};
    CSprite m_sprite;
    bool m_ready = false;
};

void BM_SpritesNullDevice(benchmark::State& state)
{
    SpriteScene scene(GR_CreateNullDevice());
    TimeFrames(state, scene, "the null device could not be made", "sprites");
}
BENCHMARK(BM_SpritesNullDevice)->Arg(1000)->Arg(10000);

void BM_SpritesOffscreenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SpriteScene scene(GR_CreateGLDevice());
    TimeFrames(state, scene, "no GL context can be made here", "sprites");
}
BENCHMARK(BM_SpritesOffscreenGL)->Arg(1000)->Arg(10000);

// An 8 x 8 sprite tiled over a 320 x 240 view at a scale of 1 / the
// benchmark's argument, a frame each (draw_sprite_tiled_ext(spr, 0, 0, 0, s,
// s, c_white, 1)). Reports the frames refused by the tile bound with the
// game's fatal error (counted, not shown).
class TiledScene {
public:
    explicit TiledScene(std::unique_ptr<IGRDevice> device) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
        std::vector<uint32_t> pixels(8 * 8, 0xFFFFFFFF);
        const int page = GR_Texture_CreateFromData(8, 8, pixels.data(), pixels.size() * 4);
        m_entry = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
        m_sprite.width = m_sprite.height = 8;
        m_sprite.frameCount = 1;
        m_sprite.hasEntryList = true;
        m_sprite.entries = {&m_entry};
        CSprite_ComputeCullRadius(&m_sprite);
        GR_SetViewArea(0, 0, 320, 240, 0);
        ErrorReportHooks hooks;
        hooks.fatal = [](const char*) { ++s_refused; };
        Error_InstallReport(hooks);
        m_ready = true;
    }
    ~TiledScene() { Error_InstallReport(ErrorReportHooks{}); }
    bool Ready() const { return m_ready; }

    void Frame(int inverseScale)
    {
        Device()->BeginFrame();
        const float scale = 1.0f / float(inverseScale);
        CSprite_DrawTiled(&m_sprite, 0, 0, 0, scale, scale, true, true, 0, 0, 320, 240, 0xFFFFFF, 1.0f);
        m_device.EndFrame();
    }
    IGRDevice* Device() const { return m_device.Get(); }

    static inline int64_t s_refused = 0;

private:
    DrawingDevice m_device;
    TPE m_entry = {};
    CSprite m_sprite;
    bool m_ready = false;
};

void TimeTiledFrames(benchmark::State& state, std::unique_ptr<IGRDevice> device, const char* unready)
{
    TiledScene scene(std::move(device));
    if (!scene.Ready()) {
        state.SkipWithError(unready);
        return;
    }
    auto* null = dynamic_cast<CNullDevice*>(scene.Device());
    TiledScene::s_refused = 0;
    for (auto _ : state) {
        scene.Frame(int(state.range(0)));
        if (null != nullptr) {
            null->draws.clear();
            null->log.clear();
        }
    }
    state.counters["refused"] = double(TiledScene::s_refused) / double(state.iterations());
}

void BM_TiledSpriteNullDevice(benchmark::State& state)
{
    TimeTiledFrames(state, GR_CreateNullDevice(), "the null device could not be made");
}
// Scales 1, 0.01, 1/118 (4708 x 3528 tiles: the most of any 1/n within the
// bound; 1/119 is past it) and 0.0001.
BENCHMARK(BM_TiledSpriteNullDevice)->Arg(1)->Arg(100)->Arg(118)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TiledSpriteOffscreenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TimeTiledFrames(state, GR_CreateGLDevice(), "no GL context can be made here");
}
BENCHMARK(BM_TiledSpriteOffscreenGL)->Arg(1)->Arg(100)->Arg(118)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
