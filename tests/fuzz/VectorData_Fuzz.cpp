// Fuzz target of the vector sprite reader over arbitrary bytes (a ".vvs"
// file's content): a block is read whole or refused, and a block that was
// read is drawn (every frame, with and without the edge fringe, and each
// shape through a draw_shape sequence that clips) into the null device, and
// its shapes answer point tests, without reading outside what it holds or
// overflowing on its colour and placement words.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Vector_Data.h"
#include "draw/Vector_Draw.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/null/GR_NullDevice.h"

namespace {

constexpr int kScreen = 256;

// The null device as the run's device, holding no pixels, for every input.
CNullDevice& Device()
{
    static CNullDevice* device = [] {
        auto made = std::make_unique<CNullDevice>();
        made->keepPixels = false;
        GRDeviceConfig config;
        config.width = config.height = kScreen;
        made->Create(config);
        CNullDevice* kept = made.get();
        g_GRDevice.device = std::move(made);
        g_GRDevice.backBufferWidth = g_GRDevice.backBufferHeight = kScreen;
        GR_State_Init();
        GR_SetViewport(0, 0, kScreen, kScreen);
        GR_D3D_SetViewProjection(0.0f, 0.0f, float(kScreen), float(kScreen), 0.0f);
        return kept;
    }();
    return *device;
}

void DrawAll(CSprite& sprite)
{
    const VectorData& data = *sprite.vector;
    for (bool fringe : {false, true}) {
        g_DrawState.vectorAntialias = fringe;
        for (size_t f = 0; f < data.frames.size(); ++f)
            CSprite_DrawVector(&sprite, int32_t(f), 1.0f, 1.0f, 16.0f, 16.0f, 1.5f, 0.5f, 30.0f, 0x80C0FF, 0.75f);
    }
    g_DrawState.vectorAntialias = false;
    // Every other shape clips the ones after it.
    CSprite_DrawShape(&sprite, -1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1.0f);
    int32_t depth = 1;
    for (const VectorItem& item : data.items) {
        CSprite_DrawShape(&sprite, item.id, depth, depth % 2 == 0 ? depth + 2 : 0, 8.0f, 8.0f, 1.0f, 1.0f, 0.0f,
                          0xFFFFFF, 0x102030, 1.0f);
        ++depth;
    }
    CSprite_DrawShape(&sprite, -2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1.0f);
    GR_FlushBatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    CNullDevice& device = Device();

    CSprite sprite;
    ByteReader r(data, size, "vector");
    if (!CSprite_LoadVector(&sprite, r, 0, 0)) return 0;
    DrawAll(sprite);
    for (const VectorItem& item : sprite.vector->items)
        CSprite_CollideShape(&sprite, item.id, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    device.draws.clear();
    device.log.clear();
    return 0;
}
