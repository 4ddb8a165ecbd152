// Many sprites per frame through the entry drawing and the vertex batch, on
// the null device (recording every draw) and on an offscreen GL context when
// one can be made. Reports sprites per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawingScene.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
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

}  // namespace
