// The GPU state builtins of the older runtime model on the null device:
// alpha blending through the state cache, and the flushes drawing what is
// batched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NullDeviceScope.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

// Calls GPU state functions by their script names and checks what they leave in the state cache.
// Results are seen by three routes: what the matching getter returns, direct reads of a render or
// sampler state, and a byte comparison of the whole wanted set. The first test registers its
// builtins through a scope object, while the fixture further down registers the newer set itself
// and initialises the cache before and after each of its tests, so no state carries over from one
// to the next.
constexpr int kSeparateAlphaBlendState = 33;

namespace {

TEST(GpuStateBuiltins, AlphaBlendingAndFlushes)
{
    NullDeviceScope device;
    BuiltinRegistryScope builtins;
    GR_State_Init();
    // Both names must reach the same state. The second name starts from the 1 left by the first,
    // so its call with 0 has to make a real change.
    for (const char* name : {"draw_enable_alphablend", "Tavi_EnableAlphaBlend"}) {
        CallBuiltinReal(name, {MakeReal(0)});
        EXPECT_EQ(GR_RenderState_Get(kGR_RS_AlphaBlend), 0u) << name;
        CallBuiltinReal(name, {MakeReal(1)});
        EXPECT_EQ(GR_RenderState_Get(kGR_RS_AlphaBlend), 1u) << name;
    }

    for (const char* name : {"draw_flush", "draw_texture_flush"}) {
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, 64, 64);
        // Cleared after the frame start and the viewport call, so that nothing recorded by those
        // counts towards the single draw expected below.
        device->draws.clear();
        void* vertices = GR_AllocVerts(kGR_TriangleList, nullptr, 16, 3);
        ASSERT_NE(vertices, nullptr);
        // The size is the vertex count times the 16-byte stride passed to GR_AllocVerts, and the
        // two must stay in step.
        std::memset(vertices, 0, 3 * 16);
        EXPECT_TRUE(device->draws.empty());
        EXPECT_EQ(CallBuiltinReal(name, {}), 0.0);
        // Counted before the frame ends, so a draw made by ending the frame cannot pass for one
        // made by the flush.
        EXPECT_EQ(device->draws.size(), 1u) << name;
        GR_D3D_EndFrame(false);
    }
}

} // namespace

namespace {

// Reads the first row only and takes each element as a real without checking its kind. A result
// that is no array, or has no rows, gives an empty list, so the caller's comparison fails instead
// of the test crashing.
std::vector<double> ArrayValues(const RValue& v)
{
    std::vector<double> out;
    if (RValue_Kind(&v) != VALUE_ARRAY || v.pRefArray == nullptr || v.pRefArray->rowCount < 1) return out;
    for (int32_t i = 0; i < v.pRefArray->rows[0].length; ++i) out.push_back(v.pRefArray->rows[0].elements[i].val);
    return out;
}

std::vector<double> CallForArray(const char* name, std::vector<RValue> args = {})
{
    RValue result = CallBuiltin(name, std::move(args));
    std::vector<double> values = ArrayValues(result);
    // The numbers are already copied out, so the returned list does not depend on the array after
    // its release.
    RValue_Release(&result);
    return values;
}

// The newer runtime model's registry over a fresh state cache.
class GpuStateNewer : public testing::Test {
protected:
    void SetUp() override
    {
        Builtins_RegisterAll(true);
        GR_State_Init();
    }
    void TearDown() override
    {
        // Frees the maps that tests obtain from gpu_get_state or build themselves, as the tests do
        // not destroy them.
        Ds_DestroyAll();
        Function_Free();
        GR_State_Init();
    }
    // As a member it exists before SetUp and outlasts TearDown, so both run with the null device
    // in place.
    NullDeviceScope m_device;
    ErrorCapture m_errors;
};

TEST_F(GpuStateNewer, SettersAndGettersRoundTrip)
{
    struct Case {
        const char* setter;
        std::vector<double> args;
        const char* getter;
        std::vector<double> getterArgs;
        double expected;
    } cases[] = {
        {"gpu_set_zfunc", {3}, "gpu_get_zfunc", {}, 3},
        {"gpu_set_cullmode", {2}, "gpu_get_cullmode", {}, 2},
        {"gpu_set_ztestenable", {1}, "gpu_get_ztestenable", {}, 1},
        {"gpu_set_zwriteenable", {0}, "gpu_get_zwriteenable", {}, 0},
        {"gpu_set_alphatestref", {40}, "gpu_get_alphatestref", {}, 40},
        {"gpu_set_alphatestenable", {1}, "gpu_get_alphatestenable", {}, 1},
        {"gpu_set_tex_mip_bias", {0.5}, "gpu_get_tex_mip_bias", {}, 0.5},
        {"gpu_set_tex_max_mip_ext", {3, 4}, "gpu_get_tex_max_mip_ext", {3}, 4},
        {"gpu_set_tex_mip_enable_ext", {9, 1}, "gpu_get_tex_mip_enable_ext", {9}, -1},  // no stage 9
        {"gpu_set_tex_max_aniso", {4}, "gpu_get_tex_max_aniso_ext", {7}, 4},
        {"gpu_set_texfilter_ext", {2, 0}, "gpu_get_tex_filter_ext", {2}, 0},
        {"gpu_set_tex_repeat", {1}, "gpu_get_texrepeat", {}, 1},
    };
    // The rows share one cache with no reset between them. A setter without a stage is also
    // checked through a staged getter: anisotropy 4 is read back at stage 7.
    for (const Case& c : cases) {
        CallForReal(c.setter, c.args);
        EXPECT_EQ(CallForReal(c.getter, c.getterArgs), c.expected) << c.setter;
    }
    // This covers the stage 9 row too: a stage out of range gives -1 from the getter and raises no
    // error.
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
    // Only stage 3 took the highest mip level.
    EXPECT_NE(CallForReal("gpu_get_tex_max_mip_ext", {2}), 4.0);
}

TEST_F(GpuStateNewer, BlendModesAndTheirNames)
{
    CallForReal("gpu_set_blendmode", {3});
    EXPECT_EQ(CallForReal("gpu_get_blendmode", {}), 3.0);
    // Mode 3 is stored as a pair of factors, here 1 and 4.
    EXPECT_EQ(CallForArray("gpu_get_blendmode_ext"), (std::vector<double>{1, 4}));
    CallBuiltin("gpu_set_blendmode_ext_sepalpha", {MakeRealArray({5, 6, 1, 1})});
    // Factors 5 and 6 with their own alpha pair match no simple mode, which the getter reports as
    // -1.
    EXPECT_EQ(CallForReal("gpu_get_blendmode", {}), -1.0);
    EXPECT_EQ(CallForArray("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 1, 1}));
    EXPECT_EQ(CallForReal("gpu_get_blendmode_srcalpha", {}), 1.0);
    CallForReal("gpu_set_blendmode_ext", {2, 2});
    // Setting a plain pair switches separate alpha off again, and the alpha getter then gives 2,
    // no longer the 1 set before.
    EXPECT_EQ(GR_RenderState_Get(kSeparateAlphaBlendState), 0u);
    EXPECT_EQ(CallForReal("gpu_get_blendmode_destalpha", {}), 2.0);
}

TEST_F(GpuStateNewer, FogAndColourWriteMask)
{
    CallForReal("gpu_set_fog", {1, 0x0000FF, 10, 200});
    // The colour's low byte moves to the third byte and the top byte is filled: 0x0000FF comes
    // back as 0xFFFF0000.
    EXPECT_EQ(CallForArray("gpu_get_fog"), (std::vector<double>{1, double(0xFFFF0000u), 10, 200}));
    CallForReal("gpu_set_fog", {0, 0xFFFFFF, 1, 2});
    // Switching fog off changes the flag alone; the colour and range passed with it are dropped
    // and the earlier ones stay.
    EXPECT_EQ(CallForArray("gpu_get_fog"), (std::vector<double>{0, double(0xFFFF0000u), 10, 200}));

    CallBuiltin("gpu_set_colourwriteenable", {MakeRealArray({1, 0, 1, 0})});
    // The first element is the lowest bit, so {1, 0, 1, 0} packs to 1 + 4 = 5.
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ColourWrite), 5u);
    EXPECT_EQ(CallForArray("gpu_get_colorwriteenable"), (std::vector<double>{1, 0, 1, 0}));
}

TEST_F(GpuStateNewer, WrongArgumentsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"gpu_set_zfunc", {}, "gpu_set_zfunc() - should be passed a single parameter"});
    cases.push_back({"gpu_set_fog", {MakeRealArray({1, 2, 3})}, "gpu_set_fog() - invalid array (must be 4 values)"});
    cases.push_back({"gpu_set_blendmode_ext", {MakeReal(1), MakeReal(2), MakeReal(3)},
                     "gpu_set_blendmode_ext() - should be passed two parameters"});
    // The message carries the other spelling of the name, so the expected text differs from the
    // function called.
    cases.push_back({"gpu_set_colorwriteenable", {MakeReal(1)},
                     "gpu_set_colourwriteenable() - invalid array (must be 4 values)"});
    cases.push_back({"gpu_get_tex_max_aniso", {MakeReal(0)}, "gpu_get_texmaxaniso() - shouldn't take any parameters"});
    cases.push_back({"gpu_set_state", {MakeReal(77)}, "gpu_set_state() - ds_map index is invalid"});
    const GR_StateSet before = g_StateCache.wanted;
    for (Case& c : cases) {
        CallBuiltin(c.name, std::move(c.args));
        EXPECT_NE(m_errors.Take().find(c.message), std::string::npos) << c.name;
    }
    // Anisotropy outside 1..16 is refused on the debug console only.
    CallForReal("gpu_set_tex_max_aniso", {0});
    EXPECT_TRUE(m_errors.Empty());
    // Comparing the whole set also catches a change to a state that none of the failed calls
    // names.
    EXPECT_EQ(std::memcmp(&before, &g_StateCache.wanted, sizeof(before)), 0);
}

TEST_F(GpuStateNewer, StateMapsRoundTripAndIgnoreUnknownKeys)
{
    const int32_t map = int32_t(CallForReal("gpu_get_state", {}));
    CDS_Map* dump = DsMap_FromIndex(map);
    ASSERT_NE(dump, nullptr);
    // Ten sampler entries for each of eight stages, plus 18 that belong to no stage: 98 keys.
    EXPECT_EQ(CDS_Map_Size(dump), 18 + 10 * 8);

    // Change states, then load the dump back: everything returns.
    const GR_StateSet before = g_StateCache.wanted;
    CallForReal("gpu_set_blendmode", {1});
    CallForReal("gpu_set_tex_mip_bias", {2.5});
    CallForReal("gpu_set_fog", {1, 0xFF, 5, 6});
    CallForReal("gpu_set_state", {double(map)});
    EXPECT_EQ(std::memcmp(&before, &g_StateCache.wanted, sizeof(before)), 0);

    // magfilter3 reaches stage 3 only; a stage past 7 and a key in another
    // case are ignored.
    const int32_t edits = DsMap_CreateWithPairs(3, "magfilter3", 0.0, nullptr, "magfilter9", 0.0, nullptr,
                                                "blendEnable", 0.0, nullptr);
    // The 3 given when building this map counts triples of key, number and string.
    CallForReal("gpu_set_state", {double(edits)});
    // The saved samplers lie flat, ten to a stage with the mag filter first, so stage 3 starts at
    // index 30.
    for (int stage = 0; stage < 8; ++stage)
        EXPECT_EQ(GR_SamplerState_Get(stage, kGR_SS_MagFilter), stage == 3 ? 0u : before.sampler[stage * 10])
            << stage;
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_AlphaBlend), before.render[kGR_RS_AlphaBlend]);

    // Push and pop keep a whole set.
    CallForReal("gpu_push_state", {});
    CallForReal("gpu_set_zfunc", {8});
    CallForReal("gpu_pop_state", {});
    // The snapshot from before the edits still applies, since the edited map held no key for the
    // depth function.
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ZFunc), before.render[kGR_RS_ZFunc]);
}

} // namespace
