// Room layers drawn as a room draws them: a 256 x 256 tile map on each of four
// layers, every layer scrolled each frame, through a 1024 x 768 view; on the
// null device and on an offscreen GL context when one can be made. Reports
// frames per second (the items of the run).
//
//   bench_layers [benchmark flags]    the frames on both devices
//   bench_layers --write-game FILE    writes the same scene as a game (the
//                                     layers scroll by their own speeds) and
//                                     ends, for timing the whole runner
//                                     beside the peer of bench/peer/layers
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DrawingScene.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Texture.h"
#include "support/FormWriter.h"
#include "world/Layer_Draw.h"
#include "world/Layer_Main.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"

namespace {

// The scene, shared with the peer (bench/peer/layers/main.lua): layer i
// (depth 100 i) scrolls left by i + 1 pixels a frame; its cell c shows tile
// 1 + (7 c + i) mod 255 of a 256 x 256 set of 16 x 16 tiles.
constexpr int kMapSize = 256;
constexpr int kLayers = 4;
constexpr int kTile = 16;
constexpr int kSetSize = 256;
constexpr int kViewWidth = 1024, kViewHeight = 768;

uint32_t Cell(size_t c, int layer)
{
    return uint32_t(1 + (c * 7 + size_t(layer)) % 255);
}

// The tile set's pixels (red, green, blue, alpha): a gradient, red across and
// green down.
std::vector<uint8_t> SetPixels()
{
    std::vector<uint8_t> pixels(size_t(kSetSize) * kSetSize * 4);
    for (int y = 0; y < kSetSize; ++y)
        for (int x = 0; x < kSetSize; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSetSize + size_t(x)) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 128, p[3] = 255;
        }
    return pixels;
}

// A 256 x 256 tile set of 16 x 16 tiles on one page, and a room of four
// layers, each with a full tile map of it.
class LayerScene {
public:
    explicit LayerScene(std::unique_ptr<IGRDevice> device) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
        const std::vector<uint8_t> pixels = SetPixels();
        const int page = GR_Texture_CreateFromData(kSetSize, kSetSize, pixels.data(), pixels.size());
        m_entry = {0, 0, 256, 256, 0, 0, 256, 256, 256, 256, int16_t(page)};
        Background_DeleteAll();
        m_tileset = Background_AddEmpty();
        CBackground* set = Background_Get(m_tileset);
        set->width = set->height = 256;
        set->entry = &m_entry;
        set->tileWidth = set->tileHeight = kTile;
        set->tileColumns = kSetSize / kTile;
        set->tileCount = set->tileColumns * set->tileColumns;
        LayerPools_Init();
        m_room = Room_Construct();
        for (int i = 0; i < kLayers; ++i) {
            CLayer* layer = Room_CreateLayer(m_room, 100 * i, nullptr);
            auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
            map->tileset = m_tileset;
            map->width = map->height = kMapSize;
            map->cells.resize(size_t(kMapSize) * kMapSize);
            for (size_t c = 0; c < map->cells.size(); ++c) map->cells[c] = Cell(c, i);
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
        const RoomDrawRect view{0.0f, 0.0f, float(kViewWidth), float(kViewHeight)};
        for (int f = 0; f < count; ++f) {
            Device()->BeginFrame();
            int speed = 1;
            for (CLayer* layer = m_room->m_Layers.first; layer != nullptr; layer = layer->next, ++speed) {
                layer->xoffset -= float(speed);
                if (layer->xoffset < -2048.0f) layer->xoffset = 0.0f;
            }
            Layer_DrawRoom(m_room, view, [](CInstance*) {});
            m_device.EndFrame();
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

// The scene as a newer-model game: one room the size of the view whose four
// tile-map layers scroll by their horizontal speeds, at a room speed far
// above any frame rate reached, so that the frame wait never paces the loop.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    FormGen8 header;
    header.width = kViewWidth;
    header.height = kViewHeight;
    header.roomOrder = {0};
    header.runtimeModel = 2;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    form.AddTXTR({{0, 0, Form_RawImage(kSetSize, kSetSize, 0, SetPixels())}}, true);
    std::vector<FormLabel> entries;
    const int16_t size = kSetSize;
    form.AddTPAG({{0, 0, size, size, 0, 0, size, size, size, size, 0}}, &entries);
    FormBackground set;
    set.name = "ts_layers";
    set.entry = entries[0];
    set.tileSet = true;
    set.tileWidth = set.tileHeight = kTile;
    set.columns = kSetSize / kTile;
    for (uint32_t t = 0; t < set.columns * set.columns; ++t) set.tileIds.push_back(t);
    form.AddBGND({set});
    FormRoom room;
    room.name = "rm_layers";
    room.width = kViewWidth;
    room.height = kViewHeight;
    room.speed = 100000;
    room.layerFormat = 2;
    for (int i = 0; i < kLayers; ++i) {
        FormLayer layer;
        layer.name = "Tiles" + std::to_string(i);
        layer.id = i + 1;
        layer.type = 4;
        layer.depth = 100 * i;
        layer.hspeed = -float(i + 1);
        layer.words = {0, kMapSize, kMapSize};
        for (size_t c = 0; c < size_t(kMapSize) * kMapSize; ++c) layer.words.push_back(Cell(c, i));
        room.layers.push_back(layer);
    }
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-game") == 0) {
        const std::vector<uint8_t> bytes = GameData();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "bench_layers: could not write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
