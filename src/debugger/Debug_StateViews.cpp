#include "debugger/Debug_StateViews.h"

#include <vector>

#include "data/Ds_Tables.h"
#include "draw/Draw_State.h"
#include "foundation/Game_State.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

namespace {

// The render states the reply carries are 1 to this.
constexpr int kRenderStatesSent = 35;
// The states, then colour, alpha and the 3D flag.
constexpr uint32_t kRenderStateWords = kRenderStatesSent + 3;

// Empty without one: the reply's text is empty then too.
std::string s_pendingError;

} // namespace

void Debug_WriteDsCounts(DebugReply& reply)
{
    reply.U32(uint32_t(g_DsLists.Count()));
    reply.U32(uint32_t(g_DsStacks.Count()));
    reply.U32(uint32_t(g_DsMaps.Count()));
    reply.U32(uint32_t(g_DsQueues.Count()));
    reply.U32(uint32_t(g_DsPriorities.Count()));
    reply.U32(uint32_t(g_DsGrids.Count()));
}

void Debug_WriteRenderState(DebugReply& reply, bool enabled)
{
    if (!enabled) {
        reply.U32(0);
        return;
    }
    reply.U32(kRenderStateWords);
    for (int state = 1; state <= kRenderStatesSent; ++state) reply.U32(GR_RenderState_Get(state));
    // The engine keeps blue in the high byte; the debugger reads red there.
    const uint32_t colour = Draw_GetColour();
    const uint32_t alpha = colour >> 24;
    reply.U32((colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu));
    reply.U32(alpha);
    reply.U32(GR_Get3DMode() ? 1 : 0);
}

void Debug_WriteSurfaces(DebugReply& reply, bool enabled)
{
    if (!enabled) {
        reply.U32(0);
        return;
    }
    const int32_t slots = GR_Texture_Count();
    reply.S32(slots);
    if (slots < 1) return;
    reply.S32(g_ApplicationSurface);
    const std::vector<int32_t> ids = Surface_Ids();
    reply.U32(uint32_t(ids.size()));
    for (const int32_t id : ids) reply.U32(uint32_t(id));
}

void Debug_SetPendingError(const std::string& text)
{
    s_pendingError = text;
}

void Debug_ForgetPendingError()
{
    s_pendingError.clear();
}

void Debug_WritePendingError(DebugReply& reply)
{
    reply.Text(s_pendingError.c_str());
    Debug_ForgetPendingError();
}
