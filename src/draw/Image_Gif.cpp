// GIF decoding through giflib from a block in memory: the first frame, placed
// on the logical screen.
#include <gif_lib.h>

#include <cstring>

#include "draw/Image_File.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Texture.h"

namespace {

struct GifCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Copies what remains of the request; a short count makes giflib fail the read.
int GIF_ReadCallback(GifFileType* gif, GifByteType* out, int count)
{
    auto* cursor = static_cast<GifCursor*>(gif->UserData);
    size_t n = count > 0 ? size_t(count) : 0;
    if (n > cursor->size - cursor->position) n = cursor->size - cursor->position;
    std::memcpy(out, cursor->data + cursor->position, n);
    cursor->position += n;
    return int(n);
}

// The transparent colour index of a frame, or -1: the last graphic-control
// block before it that has its transparency bit set.
int TransparentIndex(const SavedImage& image)
{
    int index = -1;
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 &&
            (block.Bytes[0] & 1) != 0)
            index = block.Bytes[3];
    }
    return index;
}

// The first frame's pixels on a screen of transparent black: only the part of
// the frame's rectangle that lies on the screen is drawn.
uint32_t* FrameOnScreen(const GifFileType* gif)
{
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& frame = image.ImageDesc;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || colours->Colors == nullptr) {
        g_pDebugConsole->Output("GIF: the image has no colour table\n");
        return nullptr;
    }
    const int transparent = TransparentIndex(image);
    const size_t count = size_t(gif->SWidth) * size_t(gif->SHeight);
    auto* pixels = static_cast<uint32_t*>(MEMORY_ALLOC_CLEAR(count * 4));
    for (int y = 0; y < frame.Height; ++y) {
        const int screenY = frame.Top + y;
        if (screenY < 0 || screenY >= gif->SHeight) continue;
        for (int x = 0; x < frame.Width; ++x) {
            const int screenX = frame.Left + x;
            if (screenX < 0 || screenX >= gif->SWidth) continue;
            const int index = image.RasterBits[size_t(y) * size_t(frame.Width) + size_t(x)];
            // An index past the table has no colour: it stays transparent black.
            if (index >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[index];
            const uint32_t alpha = index == transparent ? 0u : 0xFF000000u;
            pixels[size_t(screenY) * size_t(gif->SWidth) + size_t(screenX)] =
                alpha | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
    }
    return pixels;
}

} // namespace

uint32_t* GIF_Decode(const void* data, size_t size, int32_t* width, int32_t* height)
{
    if (data == nullptr) return nullptr;
    GifCursor cursor{static_cast<const uint8_t*>(data), size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, GIF_ReadCallback, &error);
    if (gif == nullptr) {
        g_pDebugConsole->Output("GIF: %s\n", GifErrorString(error));
        return nullptr;
    }
    uint32_t* pixels = nullptr;
    if (DGifSlurp(gif) != GIF_OK) {
        g_pDebugConsole->Output("GIF: %s\n", GifErrorString(gif->Error));
    } else if (gif->ImageCount < 1 || gif->SavedImages == nullptr) {
        g_pDebugConsole->Output("GIF: no image in the data\n");
    } else if (gif->SWidth <= 0 || gif->SHeight <= 0 ||
               int64_t(gif->SWidth) * gif->SHeight > kImageMaxPixels) {
        g_pDebugConsole->Output("GIF: bad screen size %d x %d\n", gif->SWidth, gif->SHeight);
    } else {
        pixels = FrameOnScreen(gif);
        *width = gif->SWidth;
        *height = gif->SHeight;
    }
    DGifCloseFile(gif, &error);
    return pixels;
}
