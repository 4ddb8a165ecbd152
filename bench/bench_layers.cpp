// Room layers drawn as a room draws them: a 256 x 256 tile map on each of four
// layers, every layer scrolled each frame, through a 1024 x 768 view; on the
// null device and on an offscreen GL context when one can be made. Reports
// frames per second (the items of the run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawingScene.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Texture.h"
#include "world/Layer_Draw.h"
#include "world/Layer_Main.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"

namespace {

constexpr int kMapSize = 256;
constexpr int kLayers = 4;

// A 256 x 256 tile set of 16 x 16 tiles on one page, and a room of four
// layers, each with a full tile map of it.
class LayerScene {
public:
    explicit LayerScene(std::unique_ptr<IGRDevice> device) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
        std::vector<uint32_t> pixels(256 * 256, 0xFF808080);
        const int page = GR_Texture_CreateFromData(256, 256, pixels.data(), pixels.size() * 4);
        m_entry = {0, 0, 256, 256, 0, 0, 256, 256, 256, 256, int16_t(page)};
        Background_DeleteAll();
        m_tileset = Background_AddEmpty();
        CBackground* set = Background_Get(m_tileset);
        set->width = set->height = 256;
        set->entry = &m_entry;
        set->tileWidth = set->tileHeight = 16;
        set->tileColumns = 16;
        set->tileCount = 256;
        LayerPools_Init();
        m_room = Room_Construct();
        for (int i = 0; i < kLayers; ++i) {
            CLayer* layer = Room_CreateLayer(m_room, 100 * i, nullptr);
            auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
            map->tileset = m_tileset;
            map->width = map->height = kMapSize;
            map->cells.resize(size_t(kMapSize) * kMapSize);
            for (size_t c = 0; c < map->cells.size(); ++c) map->cells[c] = uint32_t(1 + (c * 7 + size_t(i)) % 255);
            Layer_AddElement(m_room, layer, map, true);
        }
        m_ready = true;
    }
    ~LayerScene()
    {
        Room_Destroy(m_room);
        Background_DeleteAll();
    }
    bool Ready() const { return m_ready; }

    // `count` frames; each scrolls every layer a little, at its own speed.
    void Frame(int count)
    {
        const RoomDrawRect view{0.0f, 0.0f, 1024.0f, 768.0f};
        for (int f = 0; f < count; ++f) {
            Device()->BeginFrame();
            int speed = 1;
            for (CLayer* layer = m_room->m_Layers.first; layer != nullptr; layer = layer->next, ++speed) {
                layer->xoffset -= float(speed);
                if (layer->xoffset < -2048.0f) layer->xoffset = 0.0f;
            }
            Layer_DrawRoom(m_room, view, [](CInstance*) {});
            GR_FlushBatch();
            GR_Batch_EndFrame();
            Device()->EndFrame();
        }
    }
    IGRDevice* Device() const { return m_device.Get(); }

private:
    DrawingDevice m_device;
    TPE m_entry = {};
    int32_t m_tileset = -1;
    CRoom* m_room = nullptr;
    bool m_ready = false;
};

void BM_LayersNullDevice(benchmark::State& state)
{
    LayerScene scene(GR_CreateNullDevice());
    TimeFrames(state, scene, "the null device could not be made", "frames");
}
BENCHMARK(BM_LayersNullDevice)->Arg(1);

void BM_LayersOffscreenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LayerScene scene(GR_CreateGLDevice());
    TimeFrames(state, scene, "no GL context can be made here", "frames");
}
BENCHMARK(BM_LayersOffscreenGL)->Arg(1);

}  // namespace
