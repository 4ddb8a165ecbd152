// The surface, screen-save and pixel-read builtins: argument checks and
// messages over the surface map and target stack of GR_Surface.h.
#include <algorithm>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Save_Area.h"
#include "draw/Colour.h"
#include "draw/Draw_Args.h"
#include "draw/Draw_State.h"
#include "draw/Function_Surface.h"
#include "draw/GR_TPE.h"
#include "draw/Image_File.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::I;
using draw_args::kWhite;

// Backs the script builtins that create, resize, target, draw, copy, save and sample surfaces.
// Function_Surface_Register binds each script name to a function that reads its arguments by index
// through BuiltinArgs and passes them to the surface, texture or readback code. Drawing goes
// through TextureOf, which turns a surface id into a texture id, or into -1 once the missing
// surface is reported. Saving reads a block of pixels back and hands it to WritePNG. The one piece
// of state kept here is s_hooks, and a null hook makes the function that would use it fall back to
// the back buffer size, a room of size 0 or the untransformed position.
constexpr int32_t kResizeLimit = 8192;
// Pi / 180 in single precision. Scripts give angles in degrees and the texture drawing takes
// radians, so 90 becomes about 1.5708.
constexpr float kDegreesToRadiansSurface = 0.01745329238474369f;
const char* const kNoSuchSurface = "Trying to use non-existing surface.";

// Starts with null in all four pointers through the struct's member defaults, so the builtins also
// work before Surface_SetBuiltinHooks has run.
SurfaceBuiltinHooks s_hooks;

// The texture of an existing surface; -1 (after the report) for an unknown one.
int32_t TextureOf(int32_t surface)
{
    // The check comes before the texture lookup so that the script gets a message, and callers
    // need just one test: a result below 0 means reported already, draw nothing.
    if (!Surface_Exists(surface)) {
        Error_ReportRuntime(kNoSuchSurface, false);
        return -1;
    }
    return Surface_GetTexture(surface);
}

// A block read back (blue first) written as an RGBA PNG below the save area.
void WritePNG(const char* name, std::vector<uint32_t>& block, int width, int height, bool opaque)
{
    std::string path;
    // A null name, or one the save area does not resolve, ends the save here without a message.
    if (name == nullptr || !SaveArea_ResolveWrite(name, &path)) return;
    // The pixels are changed in place, four bytes each, so after this call the caller's block no
    // longer holds the colours as they were read.
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    Pixels_SwapRedBlue(bytes, width, height);
    // Screen saves ask for this and surface saves do not: a surface's alpha is part of its picture
    // and goes into the file as read.
    if (opaque) Pixels_SetOpaque(bytes, width, height);
    // A failed write shows up in the debug console alone; the builtin's result is the same as for
    // a written file.
    if (!Image_WritePNG(path, bytes, width, height))
        g_pDebugConsole->Output("Cannot write the image file '%s'\n", path.c_str());
}

// Gives edges, not a size: callers subtract left from right and top from bottom to get the width
// and height.
void AppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    if (s_hooks.appSurfaceRect != nullptr) {
        s_hooks.appSurfaceRect(left, top, right, bottom);
        return;
    }
    left = top = 0;
    right = g_GRDevice.backBufferWidth;
    bottom = g_GRDevice.backBufferHeight;
}

// The area screen_save_part cuts its rectangle to, and also the target size it hands to the
// readback.
void ClientSize(int32_t& width, int32_t& height)
{
    if (s_hooks.clientSize != nullptr) {
        s_hooks.clientSize(width, height);
        return;
    }
    width = g_GRDevice.backBufferWidth;
    height = g_GRDevice.backBufferHeight;
}

// A part of an area `width` × `height` cut at the area's edges: a corner
// before the area moves in and the size shrinks with it. Summed wide, so that
// any corner and size cut without leaving the integer range. False when
// nothing of the part lies in the area.
bool CutToArea(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t width, int32_t height)
{
    // With x -10, w 50 and a width of 30, left becomes 0 and right is the smaller of 40 and 30, so
    // the part ends up as x 0, w 30. A corner and a size of 2000000000 each sum to 4000000000,
    // which 32 bits would not hold.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, height);
    // Catches a part wholly outside (x 40, w 20 in a width of 30 gives left 40, right 30) as well
    // as a zero or negative size. The four references are still unchanged on this path.
    if (right <= left || bottom <= top) return false;
    x = int32_t(left);
    y = int32_t(top);
    // Both edges now lie between 0 and the area's size, so the differences fit in 32 bits again.
    w = int32_t(right - left);
    h = int32_t(bottom - top);
    return true;
}

// The rectangle is in pixels of the render target, whose full size the caller passes as targetW
// and targetH. An empty block from the readback means no file is written.
void SaveScreenRect(const char* name, int x, int y, int w, int h, int targetW, int targetH)
{
    std::vector<uint32_t> block = GR_ReadRenderTarget(targetW, targetH, x, y, w, h);
    if (block.empty()) return;
    WritePNG(name, block, w, h, true);
}

// ---- management ----

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t w = I(args, 0), h = I(args, 1);
    // surface_create and surface_create_special share this function, and the argument count alone
    // tells them apart: a third argument is taken as the format.
    const bool special = argc >= 3;
    const int32_t format = special ? I(args, 2) : 0;
    // Set ahead of the checks so that each early return below leaves -1, not a surface id.
    RValue_SetReal(&result, -1.0);
    // A size no texture can have is the game's error, not an allocation.
    if (w == 0 || h == 0) {
        // Zero is tested first to get a message of its own; the other sizes that cannot be used
        // fall to Surface_SizeValid.
        Error_ReportRuntime("Can't create a surface with either a width or height of 0", false);
        return;
    }
    if (!Surface_SizeValid(w, h)) {
        Error_ReportRuntime("Invalid surface dimensions", false);
        return;
    }
    RValue_SetReal(&result, double(special ? Surface_CreateSpecial(w, h, -1, format) : Surface_Create(w, h, -1)));
}

void F_SurfaceCreateExt(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Reads no arguments: whatever the script passes, the call reports and gives the same -1 as a
    // refused surface_create.
    Error_ReportRuntime("surface_create_ext() not supported", false);
    RValue_SetReal(&result, -1.0);
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t surface = I(args, 0), w = I(args, 1), h = I(args, 2);
    // Each side must be 1 to 8192. This runs before the surface is looked up, so a bad size on an
    // unknown id is reported as a bad size. The error paths return without writing result.
    if (w < 1 || h < 1 || w > kResizeLimit || h > kResizeLimit) {
        Error_ReportRuntime("Invalid surface dimensions", false);
        return;
    }
    // The application surface is not resized on the spot: the wanted size is only noted, and the 1
    // returned means the request was taken, not that the surface has changed yet.
    if (surface == g_ApplicationSurface && Surface_Exists(surface)) {
        // Room drawing applies it when the next frame starts.
        g_ApplicationSurfacePendingWidth = w;
        // A second request before the pending one is applied overwrites this pair, so the last
        // size asked for wins.
        g_ApplicationSurfacePendingHeight = h;
        g_ApplicationSurfaceResizePending = true;
        RValue_SetReal(&result, 1.0);
        return;
    }
    if (!Surface_Exists(surface)) {
        Error_ReportRuntime("Surface does not exist", false);
        return;
    }
    // Here 1 means that the resize has really taken place; a failed one leaves result unwritten.
    if (Surface_Resize(surface, w, h)) RValue_SetReal(&result, 1.0);
}

void F_SurfaceFree(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // No existence check or report here, and the script gets 0 whether or not the id named a
    // surface.
    Surface_Free(I(args, 0), false);
    RValue_SetReal(&result, 0.0);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetBool(&result, Surface_Exists(I(args, 0)));
}

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Unlike the drawing builtins this reports nothing for an unknown id; the script gets whatever
    // Surface_GetWidth answers, and the height builtin works the same way.
    RValue_SetReal(&result, double(Surface_GetWidth(I(args, 0))));
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, double(Surface_GetHeight(I(args, 0))));
}

void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Handed out, the texture may be drawn with or into later.
    result.ptr = reinterpret_cast<void*>(intptr_t(Surface_GetTextureForWrite(I(args, 0))));
    // The texture id itself is stored as the pointer's value, so id 5 becomes the address 5. It
    // must never be dereferenced; the texture builtins turn it back into an id with
    // Draw_TextureFromHandle.
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The plain form is fixed to target 0, while the ext form takes the target index first and the
    // surface second.
    RValue_SetBool(&result, Surface_SetTarget(0, I(args, 0)));
}

void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetBool(&result, Surface_SetTarget(I(args, 0), I(args, 1)));
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Goes back from the target set last, so a script needs one reset for each set that returned
    // true.
    RValue_SetBool(&result, Surface_ResetTarget());
}

void F_SurfaceDepthDisable(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The script speaks of disabling and the surface code stores enabling, hence the negation.
    // F_SurfaceGetDepthDisable turns it round again, so after a true here it returns 1.
    Surface_SetDepthEnabled(!VVGetBool(args, 0));
    RValue_SetReal(&result, 0.0);
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Surface_DepthEnabled() ? 0.0 : 1.0);
}

// ---- drawing ----

void F_DrawSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t texture = TextureOf(I(args, 0));
    // A missing surface has been reported by TextureOf by now; the draw is skipped and the script
    // goes on with 0.
    if (texture >= 0) GR_Texture_Draw(texture, F(args, 1), F(args, 2));
    RValue_SetReal(&result, 0.0);
}

void F_DrawSurfaceExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t texture = TextureOf(I(args, 0));
    // Arguments 1 and 2 are the position, 3 and 4 the scale, 5 the angle in degrees, 6 the colour
    // and 7 the alpha.
    if (texture >= 0)
        GR_Texture_DrawExt(texture, 0.0f, 0.0f, F(args, 1), F(args, 2), F(args, 3), F(args, 4),
                           F(args, 5) * kDegreesToRadiansSurface, C(args, 6), F(args, 7));
    RValue_SetReal(&result, 0.0);
}

// Turns a wanted size into a scale, since the texture drawing takes factors: a surface 320 wide
// asked for at 640 is drawn with an x scale of 2. The colour and alpha come from the caller
// because the plain builtin has no arguments for them.
void Stretched(const BuiltinArgs& args, uint32_t colour, float alpha)
{
    const int32_t surface = I(args, 0);
    const int32_t texture = TextureOf(surface);
    const float w = F(args, 3), h = F(args, 4);
    // A zero or negative size draws nothing, so stretching cannot mirror a surface. The texture
    // was looked up first, so a missing surface is still reported when the size is bad too.
    if (texture < 0 || w <= 0.0f || h <= 0.0f) return;
    const SurfaceRecord* record = Surface_Get(surface);
    // Keeps the divisions below from meeting a zero width or height.
    if (record == nullptr || record->width <= 0 || record->height <= 0) return;
    GR_Texture_DrawExt(texture, 0.0f, 0.0f, F(args, 1), F(args, 2), w / float(record->width),
                       h / float(record->height), 0.0f, colour, alpha);
}

void F_DrawSurfaceStretched(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // With no colour or alpha in the arguments, the surface is drawn in white with the current
    // draw alpha.
    Stretched(BuiltinArgs(argc, argv), kWhite, Draw_GetAlpha());
    RValue_SetReal(&result, 0.0);
}

void F_DrawSurfaceStretchedExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Stretched(args, C(args, 5), F(args, 6));
    RValue_SetReal(&result, 0.0);
}

// Both part builtins keep the surface, source rectangle and position in arguments 0 to 6, so those
// are read here; the scale, colour and alpha differ and are passed in.
void Part(const BuiltinArgs& args, float xscale, float yscale, uint32_t colour, float alpha)
{
    const int32_t texture = TextureOf(I(args, 0));
    if (texture < 0) return;
    GR_Texture_DrawPart(texture, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), xscale,
                        yscale, 0.0f, colour, alpha);
}

void F_DrawSurfacePart(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    Part(BuiltinArgs(argc, argv), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
    RValue_SetReal(&result, 0.0);
}

void F_DrawSurfacePartExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Part(args, F(args, 7), F(args, 8), C(args, 9), F(args, 10));
    RValue_SetReal(&result, 0.0);
}

void F_DrawSurfaceGeneral(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t texture = TextureOf(I(args, 0));
    // Arguments 1 to 8 go straight through, 9 is the angle in degrees, 10 to 13 are four separate
    // colours and 14 is one alpha for the whole draw.
    if (texture >= 0)
        GR_Texture_DrawGeneral(texture, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                               F(args, 7), F(args, 8), F(args, 9) * kDegreesToRadiansSurface, C(args, 10),
                               C(args, 11), C(args, 12), C(args, 13), F(args, 14));
    RValue_SetReal(&result, 0.0);
}

void Tiled(const BuiltinArgs& args, float xscale, float yscale, uint32_t colour, float alpha)
{
    const int32_t texture = TextureOf(I(args, 0));
    if (texture < 0) return;
    int32_t roomW = 0, roomH = 0;
    // The tiling is given the room's size as its area; without the hook both values stay 0.
    if (s_hooks.roomSize != nullptr) s_hooks.roomSize(roomW, roomH);
    GR_Texture_DrawTiled(texture, 0.0f, 0.0f, F(args, 1), F(args, 2), xscale, yscale, true, true, 0.0f, 0.0f,
                         float(roomW), float(roomH), colour, alpha);
}

void F_DrawSurfaceTiled(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    Tiled(BuiltinArgs(argc, argv), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
    RValue_SetReal(&result, 0.0);
}

void F_DrawSurfaceTiledExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The tiled forms take no source rectangle, so the scale follows the position directly at
    // arguments 3 and 4.
    Tiled(args, F(args, 3), F(args, 4), C(args, 5), F(args, 6));
    RValue_SetReal(&result, 0.0);
}

// ---- copying ----

void Copy(int32_t dest, int x, int y, int32_t source, int sx, int sy, int sw, int sh, bool whole)
{
    // Both ids are checked before the target or the state is touched, so the error return has
    // nothing to undo.
    if (!Surface_Exists(dest) || !Surface_Exists(source)) {
        Error_ReportRuntime(kNoSuchSurface, false);
        return;
    }
    // For a whole copy the source rectangle passed in is ignored and replaced by the full surface,
    // which is why F_SurfaceCopy can pass zeros.
    if (whole) {
        sx = sy = 0;
        sw = Surface_GetWidth(source);
        sh = Surface_GetHeight(source);
    }
    TextureRecord* to = GR_Texture_Get(Surface_GetTextureForWrite(dest));
    TextureRecord* from = GR_Texture_Get(Surface_GetTexture(source));
    // The destination is the render target during the copy. The state push and pop sit inside the
    // target change and are undone in reverse order.
    const bool set = Surface_SetTarget(0, dest);
    GR_State_Push();
    GR_CopyTextureRect(to, x, y, from, sx, sy, sw, sh);
    GR_State_Pop();
    // Reset only when the set above succeeded; otherwise this would take off a target that the
    // game itself had set.
    if (set) Surface_ResetTarget();
}

void F_SurfaceCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Copy(I(args, 0), I(args, 1), I(args, 2), I(args, 3), 0, 0, 0, 0, true);
    RValue_SetReal(&result, 0.0);
}

void F_SurfaceCopyPart(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The order is destination, x, y, source, then the source rectangle; the source id sits at
    // argument 3, not 1.
    Copy(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6), I(args, 7), false);
    RValue_SetReal(&result, 0.0);
}

// ---- saving ----

void SaveSurface(int32_t surface, const char* name, int x, int y, int w, int h)
{
    // surface_save comes here unchecked, so the test is needed even though surface_save_part has
    // made it already.
    if (!Surface_Exists(surface)) {
        Error_ReportRuntime(kNoSuchSurface, false);
        return;
    }
    std::vector<uint32_t> block = GR_ReadTexture(GR_Texture_Get(Surface_GetTexture(surface)), x, y, w, h);
    if (block.empty()) return;
    WritePNG(name, block, w, h, false);
}

void F_SurfaceSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t surface = I(args, 0);
    // The size is asked for before the surface is known to exist; for an unknown id the report
    // comes from SaveSurface, which returns before using these numbers.
    SaveSurface(surface, VVGetString(args, 1), 0, 0, Surface_GetWidth(surface), Surface_GetHeight(surface));
    RValue_SetReal(&result, 0.0);
}

// The part is cut at the surface's edges, as a screen's part is at the
// window's: a part far larger than the surface saves what the surface holds
// of it, not a block of nothing as large as asked.
void F_SurfaceSavePart(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t surface = I(args, 0);
    int32_t x = I(args, 2), y = I(args, 3), w = I(args, 4), h = I(args, 5);
    RValue_SetReal(&result, 0.0);
    if (!Surface_Exists(surface)) {
        Error_ReportRuntime(kNoSuchSurface, false);
        return;
    }
    // The file takes the cut size: x 80 and w 50 on a surface 100 wide give an image 20 wide. A
    // part wholly outside writes no file and no message.
    if (CutToArea(x, y, w, h, Surface_GetWidth(surface), Surface_GetHeight(surface)))
        SaveSurface(surface, VVGetString(args, 1), x, y, w, h);
}

void F_ScreenSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t left, top, right, bottom;
    AppSurfaceRect(left, top, right, bottom);
    // The rectangle's right and bottom edges also serve as the target size. Without the hook left
    // and top are 0, so this covers the whole back buffer.
    SaveScreenRect(VVGetString(args, 0), left, top, right - left, bottom - top, right, bottom);
    RValue_SetReal(&result, 0.0);
}

void F_ScreenSavePart(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t x = I(args, 1), y = I(args, 2), w = I(args, 3), h = I(args, 4);
    int32_t clientW, clientH;
    ClientSize(clientW, clientH);
    if (CutToArea(x, y, w, h, clientW, clientH)) SaveScreenRect(VVGetString(args, 0), x, y, w, h, clientW, clientH);
    RValue_SetReal(&result, 0.0);
}

// ---- reading pixels ----

double ScreenPixel(const BuiltinArgs& args)
{
    float x = F(args, 0), y = F(args, 1);
    // The truncated position is the fallback pixel, 12.9 giving 12; an installed hook gets the
    // untruncated position and may replace both values.
    int32_t px = Real_TruncToInt32(x), py = Real_TruncToInt32(y);
    if (s_hooks.roomToPixel != nullptr) s_hooks.roomToPixel(x, y, px, py);
    return double(GR_GetPixel(px, py));
}

void F_DrawGetPixel(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The mask keeps the three colour bytes, so 0xFF0000FF comes back as 0x0000FF;
    // draw_getpixel_ext returns the value with its top byte.
    RValue_SetReal(&result, double(uint32_t(ScreenPixel(BuiltinArgs(argc, argv))) & 0xFFFFFFu));
}

void F_DrawGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, ScreenPixel(BuiltinArgs(argc, argv)));
}

// False (after the report) for an unknown surface; otherwise the pixel as an
// engine colour with its alpha on top, 0 when it cannot be read.
bool SurfacePixel(const BuiltinArgs& args, uint32_t& pixel)
{
    const int32_t surface = I(args, 0);
    if (!Surface_Exists(surface)) {
        Error_ReportRuntime(kNoSuchSurface, false);
        return false;
    }
    // Each call reads back a block of one pixel, so a script that samples many pixels pays for a
    // readback every time.
    const std::vector<uint32_t> block =
        GR_ReadTexture(GR_Texture_Get(Surface_GetTexture(surface)), I(args, 1), I(args, 2), 1, 1);
    // The block comes back blue first and scripts expect red in the low byte, so 0xFF112233
    // becomes 0xFF332211; the alpha stays on top.
    pixel = block.empty() ? 0 : Colour_SwapRedBlue(block[0]);
    return true;
}

void F_SurfaceGetPixel(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    uint32_t pixel;
    // pixel has no value until SurfacePixel returns true, so it must not be read otherwise; for an
    // unknown surface result is not written.
    if (SurfacePixel(BuiltinArgs(argc, argv), pixel)) RValue_SetReal(&result, double(pixel & 0xFFFFFFu));
}

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    uint32_t pixel;
    // All 32 bits are kept, and a double holds any such value exactly.
    if (SurfacePixel(BuiltinArgs(argc, argv), pixel)) RValue_SetReal(&result, double(pixel));
}

} // namespace

void Surface_SetBuiltinHooks(const SurfaceBuiltinHooks& hooks)
{
    // The struct is copied, so the caller's own may go away afterwards. All four hooks are
    // replaced together: a member left null switches that one back to its fallback.
    s_hooks = hooks;
}

bool Surface_SetTargetDirect(int32_t surface)
{
    // Does the same as the surface_set_target builtin, target 0 included, without packing the id
    // into script values.
    return Surface_SetTarget(0, surface);
}

void Function_Surface_Register()
{
    Function_Bind("surface_create", F_SurfaceCreate);
    Function_Bind("surface_create_ext", F_SurfaceCreateExt);
    // Bound to the same function as surface_create, which picks the kind of surface by its
    // argument count.
    Function_Bind("surface_create_special", F_SurfaceCreate);
    Function_Bind("surface_resize", F_SurfaceResize);
    Function_Bind("surface_free", F_SurfaceFree);
    Function_Bind("surface_exists", F_SurfaceExists);
    Function_Bind("surface_get_width", F_SurfaceGetWidth);
    Function_Bind("surface_get_height", F_SurfaceGetHeight);
    Function_Bind("surface_get_texture", F_SurfaceGetTexture);
    Function_Bind("surface_set_target", F_SurfaceSetTarget);
    Function_Bind("surface_set_target_ext", F_SurfaceSetTargetExt);
    Function_Bind("surface_reset_target", F_SurfaceResetTarget);
    Function_Bind("surface_depth_disable", F_SurfaceDepthDisable);
    Function_Bind("surface_get_depth_disable", F_SurfaceGetDepthDisable);
    Function_Bind("draw_surface", F_DrawSurface);
    Function_Bind("draw_surface_ext", F_DrawSurfaceExt);
    Function_Bind("draw_surface_stretched", F_DrawSurfaceStretched);
    Function_Bind("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt);
    Function_Bind("draw_surface_part", F_DrawSurfacePart);
    Function_Bind("draw_surface_part_ext", F_DrawSurfacePartExt);
    Function_Bind("draw_surface_general", F_DrawSurfaceGeneral);
    Function_Bind("draw_surface_tiled", F_DrawSurfaceTiled);
    Function_Bind("draw_surface_tiled_ext", F_DrawSurfaceTiledExt);
    Function_Bind("surface_save", F_SurfaceSave);
    Function_Bind("surface_save_part", F_SurfaceSavePart);
    Function_Bind("surface_getpixel", F_SurfaceGetPixel);
    Function_Bind("surface_getpixel_ext", F_SurfaceGetPixelExt);
    Function_Bind("surface_copy", F_SurfaceCopy);
    Function_Bind("surface_copy_part", F_SurfaceCopyPart);
    Function_Bind("screen_save", F_ScreenSave);
    Function_Bind("screen_save_part", F_ScreenSavePart);
    Function_Bind("draw_getpixel", F_DrawGetPixel);
    Function_Bind("draw_getpixel_ext", F_DrawGetPixelExt);
}
