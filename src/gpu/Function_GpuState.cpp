// The GPU state builtins of every runtime model: alpha blending switched on
// and off, and the two flushes. Values live in the state cache.
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

// draw_enable_alphablend(enable)
void F_DrawEnableAlphaBlend(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    GR_RenderState_Set(kGR_RS_AlphaBlend, uint32_t(VVGetInt32(args, 0)));
    RValue_SetReal(&result, 0.0);
}

// draw_texture_flush(): what is batched is drawn, then every device texture
// that can be made again from its image is released.
void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    GR_FlushBatch();
    Texture_FlushAll();
    RValue_SetReal(&result, 0.0);
}

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    GR_FlushBatch();
    RValue_SetReal(&result, 0.0);
}

} // namespace

void Function_GpuState_Register()
{
    Function_Bind("Tavi_EnableAlphaBlend", F_DrawEnableAlphaBlend);
    Function_Bind("draw_enable_alphablend", F_DrawEnableAlphaBlend);
    Function_Bind("draw_texture_flush", F_DrawTextureFlush);
    Function_Bind("draw_flush", F_DrawFlush);
}
