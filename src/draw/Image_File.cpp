/*
 * Reads PNG, JPEG and GIF data into 32-bit pixels and writes PNG files. PNG reading runs through a
 * DecodedPNG holder: NewHolder makes it, ReadPNGWith drives libpng, and FreeHolder releases it.
 * PNG_Decode parks its holder in s_pDecoded until PNG_FreeDecoded, whereas Image_Decode,
 * PNG_DecodeBands and the size readers free theirs before returning. A libpng error leaves by
 * longjmp, so each function that lets libpng read or write image data sets its own jump target and
 * must still be running when the error comes.
 */
#include "draw/Image_File.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/Save_Area.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "gpu/GR_Texture.h"

// Applied only where a caller asks for downscaling; 1 or less leaves images at full size.
int32_t g_TextureGlobalScale = 1;

namespace {

// The decoded-image holder. Plain data only: libpng's errors jump back over
// the functions that fill it, so nothing here may need a destructor.
struct DecodedPNG {
    bool failed;
    const uint8_t* data;
    size_t size;
    // The next byte to hand to libpng; never beyond size.
    size_t cursor;
    ImageSource source;
    int32_t width;
    int32_t height;
    png_structp png;
    png_infop info;
    png_infop endInfo;
    // Stays null when the image is decoded into a caller's vector, so FreeHolder does not touch
    // that memory.
    uint8_t* pixels;      // memory manager
    png_bytep* rows;      // memory manager
};

// The single image that PNG_Decode keeps. While it is set, PNG_Decode and PNG_GetSize answer from
// it whatever data they are given, and Image_Decode refuses PNG files.
DecodedPNG* s_pDecoded = nullptr;

// libpng's complaints go to the debug console; an error jumps back to the
// setjmp of the read or write in progress.
void PNG_ErrorCallback(png_structp png, png_const_charp message)
{
    g_pDebugConsole->Output("libpng: %s\n", message);
    // libpng requires that an error handler does not return; the jump also skips the rest of
    // whichever callback raised the error.
    png_longjmp(png, 1);
}

// Returns normally, so decoding or writing carries on after a warning.
void PNG_WarningCallback(png_structp, png_const_charp message)
{
    g_pDebugConsole->Output("libpng warning: %s\n", message);
}

// Reading past the end of the block is an error, not more zeros.
void PNG_ReadCallback(png_structp png, png_bytep out, png_size_t count)
{
    auto* holder = static_cast<DecodedPNG*>(png_get_io_ptr(png));
    // Compared with what remains rather than by adding to the cursor, so a huge count cannot wrap.
    // With a size of 100 and the cursor at 90, a request for 20 bytes stops here, and png_error
    // does not come back to the copy.
    if (count > holder->size - holder->cursor) png_error(png, "the data ends inside the image");
    std::memcpy(out, holder->data + holder->cursor, count);
    holder->cursor += count;
}

// Can be called twice: ReadPNGWith calls it on failure and FreeHolder again later, when the
// cleared png pointer makes it do nothing.
void FreeLibraryState(DecodedPNG* holder)
{
    if (holder->png != nullptr) png_destroy_read_struct(&holder->png, &holder->info, &holder->endInfo);
    holder->png = nullptr;
    holder->info = nullptr;
    holder->endInfo = nullptr;
}

// Frees the holder at whatever stage the reading stopped, as it starts out zeroed and its pointers
// are filled in one by one.
void FreeHolder(DecodedPNG* holder)
{
    FreeLibraryState(holder);
    Mem_Free(holder->rows);
    Mem_Free(holder->pixels);
    Mem_Free(holder);
}

// Sets libpng up to hand every image over as 8-bit blue, green, red, alpha.
void ChooseTransformations(png_structp png, png_infop info)
{
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // Asked before anything is set up, because transparency may sit in a separate tRNS chunk that
    // the colour type does not show.
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // From here each kind of image is widened towards four 8-bit channels: 16-bit samples lose
    // their low byte, small greys and palette indices are expanded, and grey is copied to all
    // three colours. An 8-bit grey of 0x40 ends up as the bytes 40 40 40 FF.
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    // Only for images without any alpha, to which it adds an opaque fourth byte. Without it the
    // rows would be three bytes per pixel and fail the row size checks.
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // With blue first in memory, a little-endian machine reads each pixel as 0xAARRGGBB; opaque
    // red is stored as 00 00 FF FF and read as 0xFFFF0000.
    png_set_bgr(png);
    png_set_interlace_handling(png);
}

// Whether the zlib stream's Adler-32 may go unchecked: only on a page of the
// game's own data that the packer wrote, which it marks with an empty private
// chunk "ocPK" right after the header. Skipping the check saves a tenth of the
// start-up, and each chunk's CRC still guards the bytes. The mark alone never
// decides (any file may carry it), and a mark whose own CRC is wrong is no mark.
bool MaySkipStreamCheck(const DecodedPNG* holder)
{
    if (holder->source != ImageSource::GamePage) return false;
    // This comes to 33: signature, chunk length, chunk type, the 13 header bytes and their CRC.
    // The test for "IHDR" at byte 12 confirms that the header chunk comes first.
    constexpr size_t kMarkAt = 8 + 4 + 4 + 13 + 4;  // after the signature and the header chunk
    // A chunk length of 0 followed by the type. With its 4-byte CRC the mark needs a file of at
    // least 45 bytes.
    static const uint8_t kMark[] = {0, 0, 0, 0, 'o', 'c', 'P', 'K'};
    if (holder->size < kMarkAt + sizeof(kMark) + 4 || std::memcmp(holder->data + 12, "IHDR", 4) != 0 ||
        std::memcmp(holder->data + kMarkAt, kMark, sizeof(kMark)) != 0)
        return false;
    const uint8_t* stored = holder->data + kMarkAt + sizeof(kMark);
    const uint32_t crc =
        uint32_t(stored[0]) << 24 | uint32_t(stored[1]) << 16 | uint32_t(stored[2]) << 8 | stored[3];
    // A PNG chunk's CRC covers its type and data but not its length, so here it runs over the four
    // letters alone.
    return crc == uint32_t(crc32(0, kMark + 4, 4));
}

// Reads the header (and with pixels, the whole image) of the holder's data:
// into the holder's own block, or straight into `into` when one is given.
bool ReadPNGStages(DecodedPNG* holder, bool pixels, std::vector<uint32_t>* into = nullptr)
{
    if (holder->size < 8 || png_sig_cmp(holder->data, 0, 8) != 0) {
        g_pDebugConsole->Output("Not a PNG\n");
        return false;
    }
    holder->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, holder, PNG_ErrorCallback,
                                         PNG_WarningCallback);
    if (holder->png == nullptr) return false;
    // Both info structures are stored in the holder as soon as they exist, so that a failure at
    // any later point can still release them.
    holder->info = png_create_info_struct(holder->png);
    holder->endInfo = png_create_info_struct(holder->png);
    if (holder->info == nullptr || holder->endInfo == nullptr) return false;
    // Errors in the calls below land here, but only until this function returns. After a
    // header-only read the target is stale, which is why ReadBands sets a new one.
    if (setjmp(png_jmpbuf(holder->png))) return false;

    // The signature has already been compared, so reading starts behind it, and libpng is told
    // below that those 8 bytes are gone.
    holder->cursor = 8;
    if (MaySkipStreamCheck(holder)) png_set_option(holder->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_read_fn(holder->png, holder, PNG_ReadCallback);
    png_set_sig_bytes(holder->png, 8);
    png_read_info(holder->png, holder->info);
    ChooseTransformations(holder->png, holder->info);
    holder->width = int32_t(png_get_image_width(holder->png, holder->info));
    holder->height = int32_t(png_get_image_height(holder->png, holder->info));
    // Brings the info up to date with the chosen transformations; the row size read next is then
    // that of the converted pixels. It has to follow ChooseTransformations and precede any row.
    png_read_update_info(holder->png, holder->info);
    if (!pixels) return true;

    const size_t rowBytes = png_get_rowbytes(holder->png, holder->info);
    // The pixel block is addressed as 32-bit words, so a row must be exactly four bytes per pixel.
    if (rowBytes != size_t(holder->width) * 4) png_error(holder->png, "unexpected row size");
    // Checked before the block is allocated, as the size comes straight from the file's header.
    if (int64_t(holder->width) * holder->height > kImageMaxPixels)
        png_error(holder->png, "the image is too large");
    uint8_t* block;
    if (into != nullptr) {
        // The vector belongs to the caller, outside the functions that an error jumps over, so it
        // survives the jump and the caller can empty it.
        into->resize(size_t(holder->width) * size_t(holder->height));
        block = reinterpret_cast<uint8_t*>(into->data());
    } else {
        block = holder->pixels = static_cast<uint8_t*>(Mem_Alloc(rowBytes * size_t(holder->height)));
    }
    holder->rows = static_cast<png_bytep*>(Mem_Alloc(sizeof(png_bytep) * size_t(holder->height)));
    // png_read_image takes one pointer per row. At a width of 100, row 3 starts at byte 1200.
    for (int32_t y = 0; y < holder->height; ++y) holder->rows[y] = block + size_t(y) * rowBytes;
    png_read_image(holder->png, holder->rows);
    return true;
}

bool ReadPNGWith(DecodedPNG* holder, bool pixels, std::vector<uint32_t>* into = nullptr)
{
    if (ReadPNGStages(holder, pixels, into)) return true;
    g_pDebugConsole->Output("ReadPNG :: a PNG error occured\n");
    // Only libpng's part goes; the pixels, the row table and the holder remain until the caller
    // passes it to FreeHolder.
    FreeLibraryState(holder);
    holder->failed = true;
    return false;
}

// The rows after the header, a band at a time. The jump target is set here,
// where libpng reads the rows, and nothing with a destructor lives between.
TextureBands ReadBands(DecodedPNG* holder, int32_t bandRows, TextureBandSink sink, void* context)
{
    const size_t rowBytes = png_get_rowbytes(holder->png, holder->info);
    if (rowBytes != size_t(holder->width) * 4) return TextureBands::NotBands;
    // One band's worth of memory, used again for each band, so the sink must be done with the
    // pixels when it returns. Both blocks hang on the holder, where FreeHolder finds them even
    // after a jump.
    holder->pixels = static_cast<uint8_t*>(Mem_Alloc(rowBytes * size_t(bandRows)));
    holder->rows = static_cast<png_bytep*>(Mem_Alloc(sizeof(png_bytep) * size_t(bandRows)));
    for (int32_t y = 0; y < bandRows; ++y) holder->rows[y] = holder->pixels + size_t(y) * rowBytes;
    // An error may come after some bands were delivered; Failed then means that the sink has
    // received only part of the image.
    if (setjmp(png_jmpbuf(holder->png))) {
        g_pDebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return TextureBands::Failed;
    }
    for (int32_t first = 0; first < holder->height; first += bandRows) {
        // The last band may be shorter: 100 rows in bands of 64 arrive as 64 starting at row 0 and
        // 36 starting at row 64.
        const int32_t rows = std::min(bandRows, holder->height - first);
        png_read_rows(holder->png, holder->rows, nullptr, png_uint_32(rows));
        if (!sink(context, first, rows, reinterpret_cast<const uint32_t*>(holder->pixels)))
            return TextureBands::Failed;
    }
    return TextureBands::Read;
}

DecodedPNG* NewHolder(const void* data, size_t size, ImageSource source = ImageSource::File)
{
    // The zero fill matters: FreeLibraryState tells from a null png that libpng was never started.
    auto* holder = static_cast<DecodedPNG*>(MEMORY_ALLOC_CLEAR(sizeof(DecodedPNG)));
    // The data is borrowed, not copied, so it must stay in place while the holder is being read.
    holder->data = static_cast<const uint8_t*>(data);
    // Null data counts as empty, which makes the signature test fail before any byte is touched.
    holder->size = data == nullptr ? 0 : size;
    holder->source = source;
    return holder;
}

// Never below 1, so callers may divide by it.
int32_t ScaleFactor(bool downscale)
{
    return downscale && g_TextureGlobalScale > 1 ? g_TextureGlobalScale : 1;
}

bool ReadPNG(DecodedPNG* holder)
{
    return ReadPNGWith(holder, true);
}

// The size in the data's header; -1 × -1 when it cannot be read.
bool ReadSizeOf(const void* data, size_t size, int32_t* width, int32_t* height)
{
    DecodedPNG* holder = NewHolder(data, size);
    const bool read = ReadPNGWith(holder, false);
    *width = read ? holder->width : -1;
    *height = read ? holder->height : -1;
    FreeHolder(holder);
    return read;
}

} // namespace

uint32_t* PNG_Decode(const void* data, size_t size, int32_t* width, int32_t* height,
                     bool downscale)
{
    // With an image already held, the data is not looked at; call PNG_FreeDecoded before decoding
    // another.
    if (s_pDecoded == nullptr) {
        DecodedPNG* holder = NewHolder(data, size);
        if (!ReadPNG(holder)) {
            FreeHolder(holder);
            *width = -1;
            *height = -1;
            return nullptr;
        }
        // Halves the image once for each halving of the factor, stopping when a side would drop
        // below 1. At a factor of 4, 100 x 60 becomes 50 x 30 and then 25 x 15; a factor of 3
        // halves once.
        for (int32_t factor = ScaleFactor(downscale);
             factor > 1 && holder->width >= 2 && holder->height >= 2; factor /= 2) {
            auto* pixels = reinterpret_cast<uint32_t*>(holder->pixels);
            // Source and target are the same block. This works because each target pixel lies no
            // further on than the source pixels still to be read.
            Image_BoxDownscale(holder->width / 2, holder->height / 2, pixels, holder->width,
                               holder->height, pixels);
            holder->width /= 2;
            holder->height /= 2;
        }
        s_pDecoded = holder;
    }
    *width = s_pDecoded->width;
    *height = s_pDecoded->height;
    // The pixels still belong to the holder; the pointer is good until PNG_FreeDecoded.
    return reinterpret_cast<uint32_t*>(s_pDecoded->pixels);
}

void PNG_FreeDecoded()
{
    if (s_pDecoded == nullptr) return;
    FreeHolder(s_pDecoded);
    s_pDecoded = nullptr;
}

bool PNG_GetSize(const void* data, size_t size, int32_t* width, int32_t* height, bool downscale)
{
    const int32_t factor = ScaleFactor(downscale);
    if (s_pDecoded != nullptr) {
        // The held image stays with whoever decoded it.
        *width = s_pDecoded->width / factor;
        *height = s_pDecoded->height / factor;
        return true;
    }
    const bool read = ReadSizeOf(data, size, width, height);
    // A failed read keeps its -1 x -1; dividing it by 2 would turn both into 0.
    if (read) {
        *width /= factor;
        *height /= factor;
    }
    return read;
}

bool PNG_ReadSize(const void* data, size_t size, int32_t* width, int32_t* height)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Tested here first so that other kinds of file are turned away without a console message and
    // with width and height left alone. Texture_DecodeImage depends on this when it tries every
    // picture file here.
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
    return ReadSizeOf(data, size, width, height);
}

// Averages a 2 x 2 block of source pixels for each target pixel, whatever the ratio between the
// sizes. Target and source may share memory as long as the target is no larger in either
// direction.
void Image_BoxDownscale(int32_t destWidth, int32_t destHeight, uint32_t* dest,
                        int32_t sourceWidth, int32_t sourceHeight, const uint32_t* source)
{
    if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    // Steps in 16.16 fixed point. From 5 columns to 2 the step is 163840, or 2.5, so target column
    // 1 starts at source column 2 and averages it with column 3.
    const int64_t stepX = int64_t(sourceWidth) * 65536 / destWidth;
    const int64_t stepY = int64_t(sourceHeight) * 65536 / destHeight;
    for (int32_t i = 0; i < destHeight; ++i) {
        const int64_t y0 = (i * stepY) >> 16;
        // On the last row the block uses the same row twice instead of reading past the image;
        // columns do likewise.
        const int64_t y1 = y0 + 1 < sourceHeight ? y0 + 1 : y0;
        for (int32_t j = 0; j < destWidth; ++j) {
            const int64_t x0 = (j * stepX) >> 16;
            const int64_t x1 = x0 + 1 < sourceWidth ? x0 + 1 : x0;
            const uint32_t block[4] = {source[y0 * sourceWidth + x0], source[y0 * sourceWidth + x1],
                                       source[y1 * sourceWidth + x0], source[y1 * sourceWidth + x1]};
            uint32_t out = 0;
            // Each channel is summed by itself so that no carry reaches its neighbour. The average
            // is cut, not rounded: 10, 11, 11 and 11 give 10.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t p : block) sum += (p >> shift) & 0xFF;
                out |= (sum / 4) << shift;
            }
            dest[int64_t(i) * destWidth + j] = out;
        }
    }
}

// NotBands means that nothing was delivered and the caller may read the image whole; Failed means
// that the data is broken or the sink refused a band.
TextureBands PNG_DecodeBands(const void* data, size_t size, int32_t width, int32_t height, int32_t bandRows,
                             TextureBandSink sink, void* context, ImageSource source)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0 || bandRows <= 0 || sink == nullptr)
        return TextureBands::NotBands;
    DecodedPNG* holder = NewHolder(data, size, source);
    TextureBands result = TextureBands::Failed;
    // Reads just the header and leaves libpng standing before the first row, where ReadBands goes
    // on.
    if (ReadPNGWith(holder, false)) {
        const bool sameSize = holder->width == width && holder->height == height;
        // An interlaced image has its full rows only after the last pass, so it cannot be handed
        // over from top to bottom. A size other than the expected one is also left to the
        // whole-image path.
        result = sameSize && png_get_interlace_type(holder->png, holder->info) == PNG_INTERLACE_NONE
                     ? ReadBands(holder, bandRows, sink, context)
                     : TextureBands::NotBands;
    }
    FreeHolder(holder);
    return result;
}

// Chooses the decoder by the leading bytes, not by any file name. The source matters only for PNG,
// where it decides whether the stream check may be skipped.
bool Image_Decode(const void* data, size_t size, DecodedImage& out, ImageSource source)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t width = 0, height = 0;
    uint32_t* pixels = nullptr;
    if (bytes != nullptr && size >= 8 && png_sig_cmp(bytes, 0, 8) == 0) {
        // The holder may be occupied by an image someone else still uses.
        if (s_pDecoded != nullptr) {
            g_pDebugConsole->Output("Image_Decode: a PNG image is still held\n");
            return false;
        }
        // Decoded straight into the result: a large page is never held twice.
        DecodedPNG* holder = NewHolder(data, size, source);
        const bool read = ReadPNGWith(holder, true, &out.pixels);
        if (read) {
            out.width = holder->width;
            out.height = holder->height;
        } else {
            // An error part-way leaves the vector at full size with only some rows filled.
            out.pixels.clear();
        }
        FreeHolder(holder);
        return read;
    }
    if (bytes != nullptr && size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        pixels = JPEG_Decode(data, size, &width, &height);
    } else if (bytes != nullptr && size >= 6 && std::memcmp(bytes, "GIF8", 4) == 0) {
        // The four letters cover both GIF87a and GIF89a.
        pixels = GIF_Decode(data, size, &width, &height);
    } else {
        g_pDebugConsole->Output("Image_Decode: not a PNG, JPEG or GIF image\n");
        return false;
    }
    if (pixels == nullptr) return false;
    // These decoders return a block of the memory manager, so the pixels are copied out and the
    // block is freed; for that moment the image exists twice.
    out.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    out.width = width;
    out.height = height;
    Mem_Free(pixels);
    return true;
}

namespace {

// Where a write failed, for its message.
enum class WriteStage { InitIO, Header, Bytes, End };

const char* WriteStageMessage(WriteStage stage)
{
    switch (stage) {
    case WriteStage::InitIO: return "[write_png_file] Error during init_io\n";
    case WriteStage::Header: return "[write_png_file] Error during writing header\n";
    case WriteStage::Bytes: return "[write_png_file] Error during writing bytes\n";
    case WriteStage::End: return "[write_png_file] Error during end of write\n";
    }
    // Reached only for a value outside the enum.
    return "";
}

void PNG_WriteCallback(png_structp png, png_bytep data, png_size_t count)
{
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    // A short write, such as on a full disk, becomes a libpng error and jumps to the setjmp in
    // WriteRowsTo.
    if (std::fwrite(data, 1, count, file) != count) png_error(png, "the file cannot be written");
}

// Nothing to do here: closing the file flushes it, and Image_WritePNG checks the result.
void PNG_FlushCallback(png_structp) {}

// The stage lives outside the function whose locals a longjmp may clobber.
bool WriteRowsTo(png_structp png, png_infop info, FILE* file, png_bytep* rows, int32_t width,
                 int32_t height, volatile WriteStage& stage)
{
    // Reports the stage that was set last, so each stage must be set before its calls. The row
    // table and libpng's structures belong to WriteRows, which is still running and releases them
    // after the jump.
    if (setjmp(png_jmpbuf(png))) {
        g_pDebugConsole->Output("%s", WriteStageMessage(stage));
        return false;
    }
    stage = WriteStage::InitIO;
    png_set_write_fn(png, file, PNG_WriteCallback, PNG_FlushCallback);
    stage = WriteStage::Header;
    // The rows are taken as red, green, blue, alpha with no swap, unlike the blue-first bytes that
    // PNG decoding gives; such pixels need their red and blue exchanged before they come here.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = WriteStage::Bytes;
    png_write_image(png, rows);
    stage = WriteStage::End;
    png_write_end(png, nullptr);
    return true;
}

bool WriteRows(FILE* file, const uint8_t* rgba, int32_t width, int32_t height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNG_ErrorCallback,
                                              PNG_WarningCallback);
    if (png == nullptr) {
        g_pDebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        g_pDebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The table points into the caller's pixels without copying them. libpng's type asks for
    // non-const rows, hence the cast, though writing only reads them.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4);
    volatile WriteStage stage = WriteStage::InitIO;
    const bool written = WriteRowsTo(png, info, file, rows.data(), width, height, stage);
    png_destroy_write_struct(&png, &info);
    return written;
}

} // namespace

bool Image_WritePNG(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height)
{
    if (rgba == nullptr || width <= 0 || height <= 0) return false;
    // Opening empties a file that already exists under this path.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = WriteRows(file, rgba, width, height);
    // Closed whether or not the writing worked. Buffered bytes may reach the disk only now, so a
    // failed close counts as a failed write, and the incomplete file is removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::remove(path.c_str());
    return written && closed;
}

// The name goes through the save area first, and nothing is written unless that yields a path.
bool write_png_file(const char* name, const uint8_t* rgba, int32_t width, int32_t height)
{
    std::string path;
    if (name == nullptr || !SaveArea_ResolveWrite(name, &path)) return false;
    return Image_WritePNG(path, rgba, width, height);
}
