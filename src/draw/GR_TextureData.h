// Reading the image blocks that textures are made from: "RAW " pixel blocks
// (32-bit R, G, B, A or 16-bit pages), uncompressed DDS files (the built-in
// images) and the picture files of the image decoder (PNG, JPEG, GIF). The
// pixels come out converted, owned by the caller; the block is only read.
// The texture records read every image block through this decoder, which the
// start-up installs (Texture_SetDecoder).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpu/GR_Texture.h"

// False, with a line on the debug console, for a block that cannot be read:
// an unknown raw pixel format, a raw page larger than the bytes that remain
// after its head, or a file the decoders refuse. With headOnly only the size,
// format and kind are read (a PNG's pixels are not decoded, so a file whose
// head is sound may still fail when decoded). The source is handed on to the
// picture decoders (see Image_Decode).
bool Texture_DecodeImage(const uint8_t* data, size_t size, TextureImage& out, bool headOnly,
                         ImageSource source);

// The band reader the start-up installs beside it (Texture_SetBandDecoder):
// PNG files in bands; every other block is read whole (NotBands).
TextureBands Texture_DecodeImageBands(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                      int32_t bandRows, TextureBandSink sink, void* context,
                                      ImageSource source);
