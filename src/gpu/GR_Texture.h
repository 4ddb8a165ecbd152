// Textures: the texture table (drawing code holds texture ids, indices into
// it) and the texture records behind it, one per device texture. A record made
// from pixels keeps a memory copy of them beside its device texture; a record
// made from an image block (the game data's texture pages, the built-in
// images) keeps only the block, decoded through the decoder installed at
// start-up whenever its device texture is made, so that once the device has
// the pixels they are held nowhere else. The blocks are never written. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpu/GR_Device.h"

// Format codes of a record.
constexpr int32_t kTextureFormatDefault = 0;
constexpr int32_t kTextureFormatDXT5 = 5;
constexpr int32_t kTextureFormatARGB8 = 6;    // 32-bit
constexpr int32_t kTextureFormatARGB4 = 11;   // 16-bit
constexpr int32_t kTextureFormatTarget1 = 12;
constexpr int32_t kTextureFormatTarget2 = 13;

// Images with more pixels than this are refused as corrupt before anything is
// allocated for them, by the texture records and by the picture decoders.
constexpr int64_t kImageMaxPixels = int64_t(1) << 26;

// Record flags.
constexpr uint32_t kTexture_PendingDraw = 0x1;      // a render target drawn into, not yet resolved
constexpr uint32_t kTexture_MipsFromData = 0x10;
constexpr uint32_t kTexture_RenderTarget = 0x4;     // creation flag: a render target
constexpr uint32_t kTexture_NoDepth = 0x8;          // creation flag: a render target without depth
constexpr uint32_t kTexture_DefaultPool = 0x10000;
constexpr uint32_t kTexture_ManagedPool = 0x20000;

// Where an image block comes from. The game's own texture pages, which the
// texture-page loader reads from the game data, may be read without checks
// that the packer's pages are known to pass (the PNG reader says which);
// every other block keeps every check, whatever its bytes claim.
enum class ImageSource : uint8_t { File, GamePage };

struct TextureRecord {
    int32_t format = kTextureFormatARGB8;
    int32_t width = 0;  // the device texture's size
    int32_t height = 0;
    int32_t mipLevels = 1;
    uint32_t flags = 0;
    GRTexture texture = 0;   // the device texture (owned); 0 none
    bool renderTarget = false;
    bool depth = true;  // a render target's depth-stencil buffer
    // The memory copy: width × height pixels, alpha in the top byte and blue
    // in the low byte, rows top-down. Empty for render targets and for
    // records made from an image block.
    std::vector<uint32_t> pixels;
    // The encoded image or raw block it was made from (not owned): what its
    // device texture is made from, at once or at its first use, and again
    // after a flush. Cleared when the block turns out to be unreadable.
    const uint8_t* imageData = nullptr;
    size_t imageSize = 0;
    ImageSource imageSource = ImageSource::File;
    TextureRecord* next = nullptr;
};

struct GR_TextureEntry {
    TextureRecord* record = nullptr;
    uint16_t imageWidth = 0;  // the picture inside the texture
    uint16_t imageHeight = 0;
    float scaleU = 1.0f;  // 1 / texture width
    float scaleV = 1.0f;  // 1 / texture height
    bool valid = false;
};

// What a creation from data reports of the image.
struct TextureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;  // 32 or 16
    int32_t mipLevels = 0;
    int32_t format = 0;
};

// What reading an image block gives.
struct TextureImage {
    std::vector<uint32_t> pixels;  // alpha in the top byte, blue in the low byte
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = kTextureFormatARGB8;  // kTextureFormatARGB4 for a 16-bit source
    bool raw = false;                      // a "RAW " block
};

// Reads an image block into pixels, or with headOnly only its size, format
// and kind (leaving the pixels empty, without decoding them where the format
// allows); false for a block it cannot read. The picture decoders live
// outside the device, so the start-up installs the reader; until one is
// installed every image block counts as unreadable.
using TextureDecoder = bool (*)(const uint8_t* data, size_t size, TextureImage& out, bool headOnly,
                                ImageSource source);
void Texture_SetDecoder(TextureDecoder decoder);

// Reads an image block of width × height a band of at most bandRows rows at a
// time, handing each band on (its first row, its row count and the pixels,
// rows top-down without padding) before the next is decoded, so that the
// whole image is never held: a large page goes to the device that way.
// NotBands, with nothing handed on, for a block this reader does not take in
// bands or of another size (read it whole instead); Failed when the block
// turns out unreadable or the sink answers false.
enum class TextureBands { Read, NotBands, Failed };
using TextureBandSink = bool (*)(void* context, int32_t firstRow, int32_t rows, const uint32_t* pixels);
using TextureBandDecoder = TextureBands (*)(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                            int32_t bandRows, TextureBandSink sink, void* context,
                                            ImageSource source);
void Texture_SetBandDecoder(TextureBandDecoder decoder);

// Texture table. Every creation answers the new id, or -1.
// Raw 32-bit pixels (B, G, R, A bytes) when size is width × height × 4, else
// an image block (PNG or "RAW "); the entry's image size is width × height.
int GR_Texture_CreateFromData(int width, int height, const void* data, size_t size);
// An image block (TXTR pages): image size and scales from the image.
int GR_Texture_CreateFromImage(const void* data, size_t size, uint32_t flags, ImageSource source);
// Every pixel white with the alpha of its byte.
int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha);
// kind 1 and 2 give the format codes 12 and 13 (targets of 16-bit and of
// 32-bit floats), others 6 (8 bits a channel); depth false leaves a render
// target without a depth-stencil buffer.
int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool special, int kind, bool depth);
int GR_Texture_AddRecord(TextureRecord* record, int width, int height);
bool GR_Texture_Exists(int id);
// Whether the id names a texture there is something to draw with: a live slot
// whose record has a device texture or what one is made from. A texture page
// whose image could not be read keeps its slot with neither, and draws nothing.
bool GR_Texture_HasImage(int id);
TextureRecord* GR_Texture_Get(int id);
const GR_TextureEntry* GR_Texture_GetEntry(int id);
int GR_Texture_Count();
void GR_Texture_Free(int id);
// The part of the texture the image covers (0..1); 1 for an invalid id.
float GR_Texture_GetWidth(int id);
float GR_Texture_GetHeight(int id);
// Makes the device texture now rather than at its first use; nothing for an
// invalid id. The device keeps no resource priorities, so setting one does
// nothing.
void GR_Texture_Preload(int id);
void GR_Texture_SetPriority(int id, int priority);
// Forgets the table (not the records): at graphics initialisation.
void GR_Texture_ResetTable();
// Frees every valid slot's record, then the table: at shutdown.
void GR_Texture_FreeAll();
void Texture_FlushAll();

// Records made without a device texture, which is made on first use and
// may be released by a flush; sizes stay as the images have them, and an
// image block is only decoded when its device texture is made.
void Texture_SetOnDemand(bool on);
bool Texture_OnDemand();
// "-compresstextures": records made from encoded images take the DXT5 format
// code. The device keeps every texture as 32-bit pixels; only the code says
// the texture was asked to be compressed.
void Texture_SetCompressed(bool on);
bool Texture_Compressed();

// Records.
int Texture_MaxSize();
// The check of an image size that game code gives (a background made, a
// sprite or background taken from the screen or a surface): neither side past
// Texture_MaxSize nor more than kImageMaxPixels pixels, else false with the
// size line naming the builtin (Size_AllowedArea).
bool Texture_SizeAllowed(const char* builtin, int64_t width, int64_t height);
TextureRecord* Texture_CreateRecord(int width, int height, uint32_t flags, int32_t format);
// Raw 32-bit pixels (B, G, R, A) copied into a new record.
TextureRecord* Texture_CreateFromPixels(const uint32_t* pixels, int width, int height, TextureInfo* info);
// A "RAW " block or an encoded image (PNG); null when the decoder cannot
// read it (in the textures-on-demand mode: its head).
TextureRecord* Texture_CreateFromData(const void* data, size_t size, TextureInfo* info, int32_t format,
                                      ImageSource source);
// Copies w × h pixels (pitch w × 4) into the memory copy and on to the device.
bool Texture_Upload(TextureRecord* record, int level, int width, int height, const uint32_t* pixels);
// Sends a rectangle of the memory copy to the device texture.
bool Texture_UpdateRect(TextureRecord* record, int x, int y, int width, int height);
// Makes the device texture of a record that has none.
bool SetupD3DTexture(TextureRecord* record);
// Stages 0..7; other stages and a missing device do nothing.
void Texture_SetStage(int stage, TextureRecord* record);
// sprite_prefetch and background_prefetch: the device texture made now.
void Texture_Prefetch(TextureRecord* record);
void Texture_Flush(TextureRecord* record);
void Texture_Free(TextureRecord* record);
// Texture changes on a stage since the last reset (the debug overlay's count).
int Texture_ChangeCount();
void Texture_ResetChangeCount();
