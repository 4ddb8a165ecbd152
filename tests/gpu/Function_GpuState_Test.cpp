// The GPU state builtins of the older runtime model on the null device:
// alpha blending through the state cache, and the flushes drawing what is
// batched.
#include <gtest/gtest.h>

#include <cstring>

#include "NullDeviceScope.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "support/BuiltinCall.h"

namespace {

TEST(GpuStateBuiltins, AlphaBlendingAndFlushes)
{
    NullDeviceScope device;
    BuiltinRegistryScope builtins;
    GR_State_Init();
    for (const char* name : {"draw_enable_alphablend", "Tavi_EnableAlphaBlend"}) {
        CallBuiltinReal(name, {MakeReal(0)});
        EXPECT_EQ(GR_RenderState_Get(kGR_RS_AlphaBlend), 0u) << name;
        CallBuiltinReal(name, {MakeReal(1)});
        EXPECT_EQ(GR_RenderState_Get(kGR_RS_AlphaBlend), 1u) << name;
    }

    for (const char* name : {"draw_flush", "draw_texture_flush"}) {
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, 64, 64);
        device->draws.clear();
        void* vertices = GR_AllocVerts(kGR_TriangleList, nullptr, 16, 3);
        ASSERT_NE(vertices, nullptr);
        std::memset(vertices, 0, 3 * 16);
        EXPECT_TRUE(device->draws.empty());
        EXPECT_EQ(CallBuiltinReal(name, {}), 0.0);
        EXPECT_EQ(device->draws.size(), 1u) << name;
        GR_D3D_EndFrame(false);
    }
}

} // namespace
