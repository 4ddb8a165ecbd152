// What the models' draw events lay down in a frame: the object's own sprite
// where the model draws itself, the hull, and the flame frames of the firing
// thrusters, read back from what the null device was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <new>
#include <vector>

#include "code/Code_Main.h"
#include "game/ShipGame.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/null/GR_NullDevice.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"

using namespace ship_game;

namespace {

// Allocations through operator new while counting is on (this program only).
bool s_countNews = false;
int s_news = 0;

} // namespace

// Never inlined: a heap checker that takes the place of new and delete (a
// plain valgrind run) sees every call of both, where an inlined delete would
// free what its new gave.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    if (s_countNews) ++s_news;
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
// The no-throw form takes its blocks from malloc as well: whoever allocates
// with it (a window's GL driver, std::stable_sort's buffer) frees through the
// delete below.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (s_countNews) ++s_news;
    return std::malloc(size != 0 ? size : 1);
}
// The replacement new above takes its blocks from malloc, so free is the match
// here; the compiler's pairing check does not know the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
__attribute__((noinline)) void operator delete(void* block) noexcept
{
    std::free(block);
}
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// How many quads sampled each texel of the page: texel 0 is any other
// sprite, texel 1 + f frame f of the thrusters sprite. Quads that draw a
// render target (the application surface into the window) are no sprites.
std::map<int, int> TexelsDrawn(const CNullDevice& device)
{
    std::map<int, int> counts;
    for (const CNullDevice::DrawRecord& draw : device.draws) {
        const auto texture = device.textures.find(draw.texture0);
        if (texture != device.textures.end() && texture->second.renderTarget) continue;
        const size_t n = draw.vertices.size() / sizeof(Vert);
        std::vector<Vert> vertices(n);
        std::memcpy(vertices.data(), draw.vertices.data(), n * sizeof(Vert));
        for (size_t q = 0; q + 6 <= vertices.size(); q += 6) {
            float u = vertices[q].u;
            for (size_t k = 1; k < 6; ++k) u = std::min(u, vertices[q + k].u);
            ++counts[int(std::lround(u * kPageTexels))];
        }
    }
    return counts;
}

} // namespace

class ShipDraw : public ShipGame {};

TEST_F(ShipDraw, TheHullAndTheFlamesOfTheFiringThrustersAreDrawn)
{
    struct Case {
        const char* ship;
        double commands[4];
        std::map<int, int> texels;
    } cases[] = {
        // obj_ship3 draws itself, then the hull; command 0 above 0 and command
        // 1 below 0 both ask for frame 1, which is drawn twice.
        {"3", {0, 0, 0, 0}, {{0, 1}, {1, 1}}},
        {"3", {1, -1, 0, 0}, {{0, 1}, {1, 1}, {2, 2}}},
        {"3", {0, 0, 1, 1}, {{0, 1}, {1, 1}, {4, 1}, {5, 1}}},
        // obj_ship7 shows only its thrusters sprite.
        {"7", {-1, 0, 0, 0}, {{1, 1}, {4, 1}}},
        {"15", {1, 0, 0, 0}, {{1, 1}, {5, 1}}},
    };
    for (const Case& c : cases) {
        std::map<int, int> texels;
        g_AtCreate = [&] { RValue_SetString(Access_Global(gv::ship), c.ship); };
        g_AtStep = [&](int32_t step) {
            CNullDevice& device = dynamic_cast<CNullDevice&>(*GR_Device());
            if (step == 2) {
                for (int32_t t = 0; t < 4; ++t) Access_SetItemReal(Access_Global(gv::thrust), t, c.commands[t]);
                device.draws.clear();
            }
            if (step == 3) {
                texels = TexelsDrawn(device);
                End();
            }
        };
        ASSERT_EQ(Run({{kSpawner, 512, 512}}), 0) << errors.Take();
        EXPECT_EQ(texels, c.texels) << "ship " << c.ship << " commands " << c.commands[0] << " "
                                    << c.commands[1] << " " << c.commands[2] << " " << c.commands[3];
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
}

// Ships step and draw in every frame: neither allocates.
TEST_F(ShipDraw, AShipsStepAndDrawAllocateNothing)
{
    for (const char* ship : {"3", "8", "15"}) {
        int news = -1;
        g_AtCreate = [&] { RValue_SetString(Access_Global(gv::ship), ship); };
        g_AtStep = [&](int32_t step) {
            if (step == 2)
                for (int32_t t = 0; t < 4; ++t) Access_SetItemReal(Access_Global(gv::thrust), t, 1);
            if (step == 4) {
                CInstance* model = First(kShipObject);
                if (model != nullptr) {
                    const CObject* object = Object_Get(model->object_index);
                    const CompiledEventFn stepHandler =
                        Code_CompiledEvent(CObject_GetEvent(object, EVENT_STEP, 0)->m_pCode);
                    const CompiledEventFn drawHandler =
                        Code_CompiledEvent(CObject_GetEvent(object, EVENT_DRAW, 0)->m_pCode);
                    s_news = 0;
                    s_countNews = true;
                    stepHandler(model, model);
                    drawHandler(model, model);
                    s_countNews = false;
                    news = s_news;
                }
                End();
            }
        };
        ASSERT_EQ(Run({{kSpawner, 512, 512}}), 0) << errors.Take();
        EXPECT_EQ(news, 0) << "ship " << ship;
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
}
