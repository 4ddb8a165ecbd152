// JPEG decoding through libjpeg from a block in memory. The library's errors
// come back here through a jump and fail the decode; they never end the
// process.
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "draw/Image_File.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Texture.h"

namespace {

struct JpegErrorManager {
    jpeg_error_mgr standard;  // first, so the library's pointer is ours too
    jmp_buf jump;
};

void JPEG_OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    g_pDebugConsole->Output("JPEG: %s\n", text);
}

[[noreturn]] void JPEG_ErrorExit(j_common_ptr info)
{
    JPEG_OutputMessage(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// The end-of-image marker handed out once the block is used up, so a file cut
// short ends where its bytes end (the library warns and fills the rest).
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void JPEG_InitSource(j_decompress_ptr) {}
void JPEG_TermSource(j_decompress_ptr) {}

boolean JPEG_FillInputBuffer(j_decompress_ptr info)
{
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

void JPEG_SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        JPEG_FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

// 0xAARRGGBB from one decoded pixel of the given component count.
uint32_t PixelFrom(const JSAMPLE* p, int components)
{
    switch (components) {
    case 1: return 0xFF000000u + uint32_t(p[0]) * 0x010101u;
    case 3: return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    case 4: return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    default: return 0;
    }
}

// The decode itself; everything it allocates is reachable from the caller's
// locals, so a jump out of the library leaves nothing behind.
bool Decode(jpeg_decompress_struct& info, JpegErrorManager& errors, jpeg_source_mgr& source,
            const void* data, size_t size, uint32_t*& pixels, JSAMPLE*& line, int32_t& width,
            int32_t& height)
{
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    source.init_source = JPEG_InitSource;
    source.fill_input_buffer = JPEG_FillInputBuffer;
    source.skip_input_data = JPEG_SkipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = JPEG_TermSource;
    source.next_input_byte = static_cast<const JOCTET*>(data);
    source.bytes_in_buffer = size;
    info.src = &source;

    int header;
    // The end marker handed out at the end of the block makes a block of
    // tables only come back as such once more; it holds no image.
    while ((header = jpeg_read_header(&info, FALSE)) == JPEG_HEADER_TABLES_ONLY) {
        if (source.next_input_byte == kEndOfImage + sizeof(kEndOfImage) ||
            source.next_input_byte == kEndOfImage) {
            g_pDebugConsole->Output("JPEG: no image in the data\n");
            return false;
        }
    }
    if (header != JPEG_HEADER_OK) return false;
    // The size is judged from the header: the start of a multi-scan image
    // allocates buffers for every pixel at once.
    if (int64_t(info.image_width) * info.image_height > kImageMaxPixels) {
        g_pDebugConsole->Output("JPEG: the image is too large (%u x %u)\n", info.image_width, info.image_height);
        return false;
    }
    jpeg_start_decompress(&info);
    width = int32_t(info.output_width);
    height = int32_t(info.output_height);
    const int components = info.output_components;
    const size_t count = size_t(width) * size_t(height);
    // Every row is written below before the decode succeeds.
    pixels = static_cast<uint32_t*>(Mem_Alloc(count * 4));
    line = static_cast<JSAMPLE*>(Mem_Alloc(size_t(width) * size_t(components)));
    while (info.output_scanline < info.output_height) {
        uint32_t* row = pixels + size_t(info.output_scanline) * size_t(width);
        JSAMPROW rows[1] = {line};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        for (int32_t x = 0; x < width; ++x) row[x] = PixelFrom(line + x * components, components);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

uint32_t* JPEG_Decode(const void* data, size_t size, int32_t* width, int32_t* height)
{
    if (data == nullptr || size == 0) return nullptr;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = JPEG_ErrorExit;
    errors.standard.output_message = JPEG_OutputMessage;
    jpeg_source_mgr source{};
    uint32_t* pixels = nullptr;
    JSAMPLE* line = nullptr;
    int32_t w = 0, h = 0;
    const bool decoded = Decode(info, errors, source, data, size, pixels, line, w, h);
    jpeg_destroy_decompress(&info);
    Mem_Free(line);
    if (!decoded) {
        Mem_Free(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}
