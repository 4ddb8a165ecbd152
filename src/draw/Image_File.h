// Picture files held in memory decoded into 32-bit pixels (PNG, JPEG, GIF),
// and 32-bit pixels written out as PNG files.
//
// Decoded pixels are 32-bit values 0xAARRGGBB: in memory each pixel is the
// bytes blue, green, red, alpha (BGRA), width × height of them, rows top to
// bottom, no padding. Corrupt or truncated data is refused with a line on the
// debug console and a null / false result; decoding never ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/GR_Texture.h"

// The texture global scale (a power of two, default 1): PNG images decoded
// with the downscale flag are halved until reduced by this factor.
extern int32_t g_TextureGlobalScale;

// PNG. The decoded image lives in one process-wide holder: use the pixels,
// then call PNG_FreeDecoded before the next PNG is decoded. While the holder
// is occupied, PNG_Decode and PNG_GetSize answer from the held image.
// Failure: null with width and height -1. 16-bit channels are reduced to 8
// bits and grey depths below 8 expanded.
uint32_t* PNG_Decode(const void* data, size_t size, int32_t* width, int32_t* height,
                     bool downscale);
void PNG_FreeDecoded();
// The size from the header alone (divided by the texture global scale with the
// flag); false with -1 × -1 when the header cannot be read.
bool PNG_GetSize(const void* data, size_t size, int32_t* width, int32_t* height, bool downscale);
// The size from the data's own header, whatever image is held: false, quietly,
// for data that does not begin as a PNG file, and with -1 × -1 (and a line on
// the debug console) for a PNG whose header cannot be read.
bool PNG_ReadSize(const void* data, size_t size, int32_t* width, int32_t* height);

// A PNG of width × height decoded a band of rows at a time into the sink (the
// texture records' band reader, see TextureBandDecoder): NotBands for data
// that is not a PNG, is interlaced or has another size; Failed for a PNG that
// is corrupt or cut short (reported on the debug console) or when the sink
// answers false. The source as for Image_Decode.
TextureBands PNG_DecodeBands(const void* data, size_t size, int32_t width, int32_t height, int32_t bandRows,
                             TextureBandSink sink, void* context, ImageSource source);

// Averages 2 × 2 blocks of the source into the destination; the destination
// may be the source itself (written front to back).
void Image_BoxDownscale(int32_t destWidth, int32_t destHeight, uint32_t* dest,
                        int32_t sourceWidth, int32_t sourceHeight, const uint32_t* source);

// JPEG and GIF: the pixels belong to the caller (free them with Mem_Free);
// null on failure. A JPEG cut short decodes what its bytes hold (the rest of
// the image as the decoder fills it). A GIF's first frame is placed inside its
// rectangle on the logical screen; pixels outside it are transparent black.
uint32_t* JPEG_Decode(const void* data, size_t size, int32_t* width, int32_t* height);
uint32_t* GIF_Decode(const void* data, size_t size, int32_t* width, int32_t* height);

// Any of the three formats, told apart by the first bytes; the pixels are
// copied out (BGRA in memory, as above), so nothing stays held. False, with a
// line on the debug console, for unknown or corrupt data.
//
// Every PNG has its zlib stream's Adler-32 checked, except a page of the
// game's own data (source GamePage) that carries the packer's mark, an empty
// private chunk "ocPK" right after the header whose own CRC is sound: those
// pages skip it, which saves a tenth of the start-up, and each chunk's CRC
// still guards their bytes. A file from anywhere else is checked whatever
// marks it carries.
struct DecodedImage {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};
bool Image_Decode(const void* data, size_t size, DecodedImage& out,
                  ImageSource source = ImageSource::File);

// Writes width × height pixels given as the bytes red, green, blue, alpha, rows
// from the top, as an 8-bit RGBA PNG file at the name's place in the save
// area (missing folders are made); false when a step fails.
bool write_png_file(const char* name, const uint8_t* rgba, int32_t width, int32_t height);

// The same to a path as given; false when the file cannot be written.
bool Image_WritePNG(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height);
