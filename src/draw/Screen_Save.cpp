/*
 * Gets the screen's pixels through one installed hook and either writes them out as a PNG or
 * copies a rectangle of them into a 32-bit bitmap. Both ways share one check of the size and
 * buffer length, made before a pixel is touched. Until a hook is set, both calls return false.
 */
#include "draw/Screen_Save.h"

#include <string>

#include "code/Code_Error.h"
#include "data/Save_Area.h"
#include "draw/Bitmap.h"
#include "draw/Colour.h"
#include "draw/Image_File.h"
#include "foundation/Console.h"

namespace {

ScreenReadHook s_readHook = nullptr;

bool ReadScreen(ScreenPixels& screen)
{
    if (s_readHook == nullptr || !s_readHook(screen)) return false;
    // The hook's own answer is not enough: a size below 1 or a buffer shorter than width * height
    // * 4 bytes counts as no screen, so the callers can index pixels without further checks.
    return screen.width > 0 && screen.height > 0 &&
           screen.pixels.size() >= size_t(screen.width) * size_t(screen.height) * 4;
}

} // namespace

void Screen_SetReadHook(ScreenReadHook hook)
{
    s_readHook = hook;
}

bool Screen_SaveToFile(const char* name)
{
    if (name == nullptr || *name == '\0') {
        Error_ReportRuntime("Trying to save screen to empty image file name.", false);
        return false;
    }
    ScreenPixels screen;
    if (!ReadScreen(screen)) {
        g_pDebugConsole->Output("no screen to save\n");
        return false;
    }
    std::string path;
    if (!SaveArea_ResolveWrite(name, &path)) return false;
    if (screen.bgra) Pixels_SwapRedBlue(screen.pixels.data(), screen.width, screen.height);
    if (!Image_WritePNG(path, screen.pixels.data(), screen.width, screen.height)) {
        g_pDebugConsole->Output("Cannot write the image file '%s'\n", path.c_str());
        return false;
    }
    return true;
}

bool Screen_GrabBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CBitmap32& out)
{
    ScreenPixels screen;
    if (w < 1 || h < 1 || !ReadScreen(screen)) return false;
    out = CBitmap32(w, h, 0u);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
            // Summed in 64 bits, since x + col may pass the 32-bit range for a far rectangle.
            const int64_t sx = int64_t(x) + col, sy = int64_t(y) + row;
            uint32_t pixel = 0;
            if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height) {
                const uint8_t* p = &screen.pixels[(size_t(sy) * size_t(screen.width) + size_t(sx)) * 4];
                // The bitmap holds alpha in the top byte, then red, green and blue: opaque red is
                // 0xFFFF0000 for either byte order.
                const uint32_t red = screen.bgra ? p[2] : p[0], blue = screen.bgra ? p[0] : p[2];
                pixel = uint32_t(p[3]) << 24 | red << 16 | uint32_t(p[1]) << 8 | blue;
            }
            out.pixels[size_t(row) * size_t(w) + size_t(col)] = pixel;
        }
    return true;
}
