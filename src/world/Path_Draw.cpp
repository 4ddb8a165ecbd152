#include "world/Path_Draw.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Draw_State.h"
#include "foundation/RValue.h"
#include "gpu/GR_Batch.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"

namespace {

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// draw_path(path, x, y, absolute): x and y are read only for a path moved to them.
void F_DrawPath(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPath* path = Path_Data(VVGetInt32(args, 0));
    if (path == nullptr) {
        Error_ReportRuntime("Trying to drawn non-existing path.", false);
        return;
    }
    const bool absolute = VVGetBool(args, 3);
    if (absolute)
        CPath_Draw(path, 0.0f, 0.0f, true);
    else
        CPath_Draw(path, VVGetFloat(args, 1), VVGetFloat(args, 2), false);
}

} // namespace

void CPath_Draw(const CPath* path, float x, float y, bool absolute)
{
    if (path == nullptr) return;
    // One vertex every four pixels of length, halves to even; a longer path
    // spreads the most segments over its length, so any path draws in bounded
    // time and memory (and a length that is no number draws nothing).
    const double wanted = std::nearbyint(double(path->length) / 4.0);
    if (!(wanted >= 1.0)) return;
    const int32_t steps = int32_t(std::min(wanted, double(kPathDrawMaxSegments)));
    const int32_t count = path->closed ? steps + 1 : steps;
    float dx = 0.0f, dy = 0.0f;
    if (!absolute) {
        float startX = 0.0f, startY = 0.0f, speed = 0.0f;
        CPath_GetPosition(path, 0.0f, startX, startY, speed);
        dx = x - startX;
        dy = y - startY;
    }
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    TextureRecord* white = hooks.whiteTexture != nullptr ? hooks.whiteTexture() : nullptr;
    auto* v = static_cast<Vertex16*>(GR_AllocVerts(kGR_LineStrip, white, kGR_Vertex16, count));
    const float z = GR_GetDepth();
    for (int32_t i = 0; i < count; ++i) {
        float px = 0.0f, py = 0.0f, speed = 0.0f;
        CPath_GetPosition(path, float(i) / float(count), px, py, speed);
        v[i] = {px + dx, py + dy, z, g_DrawState.colour};
    }
}

void Function_PathDraw_Register()
{
    Function_Bind("draw_path", F_DrawPath);
}
