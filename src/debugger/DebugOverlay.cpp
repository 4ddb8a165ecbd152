/*
 * Times the nested phases of a frame with markers and draws them, with the frame rate, over the
 * frame. One static record holds the markers and a stack of the open ones. The first marker after
 * a draw starts a new frame, whose marker 0 covers the whole of it. The draw closes what is still
 * open, works out the rates, lets the menu take its input and only then reads the flags that
 * choose what appears. A scope object sets up pixel coordinates for the drawing and restores the
 * earlier state afterwards.
 */
#include "debugger/DebugOverlay.h"

#include <climits>

#include "audio/Audio_DebugOverlay.h"
#include "debugger/DebugOverlay_Menu.h"
#include "debugger/DebugOverlay_Text.h"
#include "debugger/Debug_Main.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

namespace {

// An engine colour with red in the low byte: DebugOverlay_VertexColour turns 0xff000080 into
// 0xff800000, a dark red.
constexpr uint32_t kTotalColour = 0xff000080;
// Reads the same with red and blue swapped, so the ticks can use it as a vertex colour without
// conversion.
constexpr uint32_t kWhite = 0xffffffff;
constexpr float kBarTop = 10.0f, kBarBottom = 20.0f, kTickTop = 8.0f;
constexpr uint32_t kBlack = 0xff000000;
constexpr float kBarDepth = 0.5f, kTickDepth = 0.4f;
// Everything the overlay draws but the timeline.
constexpr int32_t kDrawnFlags = kDebugOverlayMenu | kDebugOverlayShown | kDebugOverlayAudio | kDebugOverlaySyncGroup;

// Both times come from Timing_Time. The end equals the start until the marker is closed, so an
// open marker has zero length rather than a stale end.
struct Marker {
    int64_t start;
    int64_t end;
    uint32_t colour;
    const char* name;
};

struct Overlay {
    // True from DebugOverlay_BeginFrame to DebugOverlay_Draw; a marker opened or a draw made while
    // it is false starts a frame.
    bool begun = false;
    int64_t frameStart = 0;
    Marker markers[kOverlayMaxMarkers];
    int32_t count = 0;
    // Open markers by index; -1 for one that was not kept (the frame was full).
    int32_t open[kOverlayMaxDepth];
    int32_t depth = 0;
    int32_t overflowDepth = 0;  // openings past the deepest level, still to close
    // Both rates are set by DebugOverlay_Draw and hold until the next draw.
    float achievable = 0.0f;
    int32_t frameRate = 0;
};
Overlay s_overlay;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// Two triangles sharing the diagonal from top left to bottom right. Writes six vertices, which the
// caller must have reserved.
void Quad(Vertex16* v, float x1, float y1, float x2, float y2, float z, uint32_t colour)
{
    v[0] = {x1, y1, z, colour};
    v[1] = {x2, y1, z, colour};
    v[2] = {x2, y2, z, colour};
    v[3] = {x2, y2, z, colour};
    v[4] = {x1, y2, z, colour};
    v[5] = {x1, y1, z, colour};
}

void DrawTimeline(int width)
{
    // Pixels per microsecond. In a window 1280 wide, 16667 microseconds come to about 320 pixels,
    // one quarter, so the ticks stand roughly 1/60 of a second apart.
    const float scale = float(width) / kOverlayTimelineSpan;
    if (s_overlay.count > 0) {
        auto* v = static_cast<Vertex16*>(GR_AllocVerts(kGR_TriangleList, nullptr, kGR_Vertex16, 6 * s_overlay.count));
        // Markers are stored in the order they were opened, so a nested bar is drawn after its
        // parent and lies over it; the depth test is off.
        for (int32_t i = 0; i < s_overlay.count; ++i) {
            const Marker& m = s_overlay.markers[i];
            Quad(v + 6 * i, float(m.start - s_overlay.frameStart) * scale, kBarTop,
                 float(m.end - s_overlay.frameStart) * scale, kBarBottom, kBarDepth, DebugOverlay_VertexColour(m.colour));
        }
    }
    auto* ticks = static_cast<Vertex16*>(GR_AllocVerts(kGR_LineList, nullptr, kGR_Vertex16, 10));
    // Whole pixels: a width of 1366 gives 341, which puts the last tick at 1364.
    const int quarter = width / 4;
    for (int i = 0; i < 5; ++i) {
        const float x = float(i * quarter);
        ticks[2 * i] = {x, kTickTop, kTickDepth, kWhite};
        ticks[2 * i + 1] = {x, kBarBottom, kTickDepth, kWhite};
    }
}

// Window pixels with (0, 0) at the top left, for the time of the drawing, with
// blending on and depth test, culling, fog and lighting off.
class WindowPixels {
public:
    WindowPixels(int width, int height)
    {
        // Vertices queued before the overlay must go out under the state they were queued for, so
        // the flush comes before any change.
        GR_FlushBatch();
        GR_State_Push();
        for (int state : {kGR_RS_ZTest, kGR_RS_CullMode, kGR_RS_Fog, kGR_RS_Lighting}) GR_RenderState_Set(state, 0);
        GR_RenderState_Set(kGR_RS_AlphaBlend, 1);
        GR_GetMatrix(kGR_View, m_view);
        GR_GetMatrix(kGR_Projection, m_projection);
        GR_GetViewport(m_viewport);
        GR_SetViewport(0, 0, width, height);
        GR_D3D_SetViewProjection(0.0f, 0.0f, float(width), float(height), 0.0f);
    }
    ~WindowPixels()
    {
        // Draws the overlay's queued vertices while its own viewport, matrices and render states
        // still hold; restoring first would draw them with the wrong ones.
        GR_FlushBatch();
        GR_SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        GR_SetMatrix(kGR_View, m_view);
        // The projection read back already has its half-pixel shift.
        GR_SetHalfPixelCorrection(false);
        GR_SetMatrix(kGR_Projection, m_projection);
        GR_SetHalfPixelCorrection(true);
        GR_State_Pop();
    }
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

private:
    float m_view[16];
    float m_projection[16];
    int m_viewport[4];
};

} // namespace

void DebugOverlay_BeginFrame()
{
    s_overlay.depth = 0;
    s_overlay.overflowDepth = 0;
    // Set before the marker below is opened: DebugOverlay_BeginMarker calls back here while this
    // is false and would recurse without end.
    s_overlay.begun = true;
    s_overlay.frameStart = Timing_Time();
    s_overlay.count = 0;
    Texture_ResetChangeCount();
    GR_Batch_ResetDrawCalls();
    // With the count just cleared this becomes marker 0, which DebugOverlay_Draw relies on for the
    // frame's total.
    DebugOverlay_BeginMarker(kTotalColour, "Total");
}

void DebugOverlay_BeginMarker(uint32_t colour, const char* name)
{
    if (!s_overlay.begun) DebugOverlay_BeginFrame();
    // Too deep to keep, but counted, so that the matching DebugOverlay_EndMarker does not close an
    // outer marker instead.
    if (s_overlay.depth >= kOverlayMaxDepth) {
        ++s_overlay.overflowDepth;
        return;
    }
    int32_t index = -1;
    if (s_overlay.count < kOverlayMaxMarkers) {
        index = s_overlay.count++;
        const int64_t now = Timing_Time();
        s_overlay.markers[index] = {now, now, colour, name};
    }
    // Pushed even when the index is -1, so that openings and closings stay paired once the frame
    // is full.
    s_overlay.open[s_overlay.depth++] = index;
}

void DebugOverlay_EndMarker()
{
    // The openings past the deepest level are the innermost, so they are the first to close.
    if (s_overlay.overflowDepth > 0) {
        --s_overlay.overflowDepth;
        return;
    }
    if (s_overlay.depth == 0) return;
    const int32_t index = s_overlay.open[--s_overlay.depth];
    if (index >= 0) s_overlay.markers[index].end = Timing_Time();
}

void DebugOverlay_Draw(int width, int height)
{
    // Makes sure marker 0 exists even if no marker was opened since the last draw.
    if (!s_overlay.begun) DebugOverlay_BeginFrame();
    const int64_t now = Timing_Time();
    // All markers still open, normally "Total" among them, get one common end time.
    for (int32_t d = 0; d < s_overlay.depth; ++d)
        if (s_overlay.open[d] >= 0) s_overlay.markers[s_overlay.open[d]].end = now;
    s_overlay.depth = 0;
    s_overlay.overflowDepth = 0;
    const int64_t total = s_overlay.markers[0].end - s_overlay.markers[0].start;
    // The rate shown counts the present time, the achievable one does not: a total of 8000 and a
    // present of 8667 microseconds give 1000000 / 16667 = 59 fps and 125 achievable.
    const int64_t shown = total + GR_GetPresentTime();
    s_overlay.frameRate = int32_t(1000000 / (shown > 0 ? shown : 1));
    s_overlay.achievable = 1000000.0f / float(total > 0 ? total : 1);
    s_overlay.begun = false;
    // Runs before the flags are read and before the early return: a tap takes effect in this
    // frame, and the opening taps work while nothing is shown.
    DebugOverlay_HandleInput(width, height);
    const int32_t flags = g_DebugOverlayFlags;
    if ((flags & kDrawnFlags) == 0 || width <= 0 || height <= 0) return;
    // Read before the overlay draws, so that its own texture swaps and draw calls are not in the
    // figures.
    const int swaps = Texture_ChangeCount(), drawCalls = GR_Batch_DrawCalls();
    // Lives to the end of the function, so the state is also restored by the early return below.
    WindowPixels pixels(width, height);
    if ((flags & kDebugOverlayShown) != 0) {
        if (!Debug_IsPaused()) DrawTimeline(width);
        DebugOverlay_DrawTextOutlined(0.0f, 0.0f, kBlack, kWhite, "%dfps\t\t(%d)(%d)", s_overlay.frameRate, swaps,
                                      drawCalls);
    }
    if ((flags & kDebugOverlayMenu) != 0) DebugOverlay_DrawMenu(width);
    if ((flags & (kDebugOverlayAudio | kDebugOverlaySyncGroup)) == 0) return;
    // The audio views hand in vertex colours (ARGB); the overlay's routines
    // take engine colours, the same colours with red and blue swapped.
    AudioOverlayDraw draw;
    draw.text = [](float x, float y, uint32_t outline, uint32_t colour, const char* text) {
        // The text goes through "%s" so that a percent sign in it is not taken as a format. An
        // outline of 0 means plain text.
        if (outline == 0) DebugOverlay_DrawTextf(x, y, DebugOverlay_VertexColour(colour), "%s", text);
        else DebugOverlay_DrawTextOutlined(x, y, DebugOverlay_VertexColour(outline), DebugOverlay_VertexColour(colour), "%s", text);
    };
    draw.rect = [](float x1, float y1, float x2, float y2, uint32_t colour) {
        DebugOverlay_DrawRect(x1, y1, x2 - x1, y2 - y1, DebugOverlay_VertexColour(colour));
    };
    draw.textWidth = [](const char* text) { return DebugOverlay_TextWidth(text, INT32_MAX); };
    draw.lineHeight = DebugOverlay_LineHeight();
    if ((flags & kDebugOverlayAudio) != 0) Audio_DrawDebugOverlay(draw);
    if ((flags & kDebugOverlaySyncGroup) != 0) Audio_DrawSyncGroupDebug(draw);
}

float DebugOverlay_AchievableRate()
{
    return s_overlay.achievable;
}

int32_t DebugOverlay_MarkerCount()
{
    return s_overlay.count;
}

void DebugOverlay_MarkerSpan(int32_t index, int64_t* start, int64_t* end)
{
    // The index must lie in 0 to DebugOverlay_MarkerCount() - 1. Times are given relative to the
    // frame's start.
    const Marker& m = s_overlay.markers[index];
    *start = m.start - s_overlay.frameStart;
    *end = m.end - s_overlay.frameStart;
}
