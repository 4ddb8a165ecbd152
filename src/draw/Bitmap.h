// In-memory pictures. TBitmap is a plain pixel buffer with a pixel format and a
// BMP-style header, handed between decoders, assets and files through IBitmap;
// a decoder hands its result over as an IBitmapLoader. CBitmap32 is the
// working image of sprites and backgrounds: 32-bit pixels 0xAARRGGBB (bytes
// blue, green, red, alpha in memory), rows top-down, no padding, with the
// operations that make sprites from pictures and the texture made of one.
// Each object owns its pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ByteReader;

// Pixel formats of a TBitmap; rows are never padded.
constexpr int32_t kBitmapFormat1Bit = 1;   // stride width / 8
constexpr int32_t kBitmapFormat4Bit = 2;   // stride width / 2
constexpr int32_t kBitmapFormat8Bit = 3;   // stride width
constexpr int32_t kBitmapFormat15Bit = 4;  // stride width × 2
constexpr int32_t kBitmapFormat16Bit = 5;  // stride width × 2
constexpr int32_t kBitmapFormat24Bit = 6;  // stride width × 3
constexpr int32_t kBitmapFormat32Bit = 7;  // stride width × 4

// The header in front of a TBitmap's rows: a BMP file without its two
// signature bytes. Offsets of its little-endian fields:
constexpr size_t kBitmapHeaderSize = 52;
constexpr size_t kBitmapHeaderPixelOffset = 8;
constexpr size_t kBitmapHeaderWidth = 16;
constexpr size_t kBitmapHeaderHeight = 20;
constexpr size_t kBitmapHeaderBitCount = 26;

class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Reads a BMP image when the reader's next two bytes are "BM"; otherwise,
    // or when the image is cut short or compressed, nothing changes.
    virtual void LoadFromStream(ByteReader& stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetPixelFormat(int32_t format) = 0;
    virtual int32_t GetPixelFormat() const = 0;
    // The pixel base, with the address of a row and the stride; the first use
    // allocates a zeroed block for the current size and format.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* stride) = 0;
    virtual void Unlock(uint8_t* pixels) = 0;
    virtual void FreeData() = 0;
    virtual uint32_t GetTag() const = 0;
    // Takes a block from the memory manager (header, then 32-bit rows) as its
    // data; the bitmap owns and frees it.
    virtual void Attach(uint8_t* block, size_t size) = 0;
};

class TBitmap : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void LoadFromStream(ByteReader& stream) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetPixelFormat(int32_t format) override;
    int32_t GetPixelFormat() const override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* stride) override;
    void Unlock(uint8_t*) override {}
    // Frees its data and becomes a copy of the other's size and block.
    void Assign(const TBitmap& other);
    void FreeData() override;
    uint32_t GetTag() const override { return m_tag; }
    void Attach(uint8_t* block, size_t size) override;

    int32_t GetStride() const { return m_stride; }
    bool HasData() const { return m_pData != nullptr; }
    int32_t ChangeCount() const { return m_changes; }

private:
    void Changed() { ++m_changes; }
    void ComputeStride();

    uint8_t* m_pData = nullptr;  // memory manager
    uint32_t m_tag = 0;
    uint8_t* m_pPixels = nullptr;  // inside m_pData
    size_t m_blockSize = 0;
    int32_t m_format = kBitmapFormat32Bit;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

std::unique_ptr<TBitmap> TBitmap_Create();

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsMultiImage() const = 0;
    virtual int32_t GetImageCount() const = 0;
    // A new bitmap on a copy of the image's block; null past the count.
    virtual std::unique_ptr<TBitmap> GetBitmap(int32_t index) const = 0;
};

// A decoded picture: one image of 32-bit pixels behind a 52-byte header.
class BitmapLoader : public IBitmapLoader {
public:
    BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height);
    bool IsMultiImage() const override { return false; }
    int32_t GetImageCount() const override { return 1; }
    std::unique_ptr<TBitmap> GetBitmap(int32_t index) const override;

private:
    std::vector<uint8_t> m_block;
};

std::unique_ptr<BitmapLoader> BitmapLoader_Create(const uint32_t* pixels, int32_t width,
                                                  int32_t height);

// The image kinds of the gradient constructor.
constexpr int32_t kGradientHorizontal = 0;
constexpr int32_t kGradientVertical = 1;
constexpr int32_t kGradientRectangle = 2;
constexpr int32_t kGradientEllipse = 3;
constexpr int32_t kGradientDoubleHorizontal = 4;
constexpr int32_t kGradientDoubleVertical = 5;

// Colours given to these constructors are engine colours (red in the low
// byte). An operation on an invalid bitmap changes nothing.
class CBitmap32 {
public:
    CBitmap32() = default;
    virtual ~CBitmap32() = default;
    CBitmap32(const CBitmap32& other) = default;
    CBitmap32& operator=(const CBitmap32& other) = default;
    // The sub-rectangle; invalid unless it lies inside a valid source.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    // Every pixel the colour, opaque; sizes raised to at least 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // From a 24- or 32-bit bitmap: opaque, or with its alpha kept (32-bit only)
    // when keepAlpha; then the colour key when transparent, and edge fading
    // as well when also smooth. Other formats give an invalid bitmap.
    CBitmap32(IBitmap& bitmap, bool transparent, bool smooth, bool keepAlpha = false);
    // A two-colour gradient of a kind above; other kinds are black.
    CBitmap32(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);

    bool valid = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width × height
};

struct BitmapData {
    size_t byteSize;
    const uint32_t* pixels;
};

struct BitmapBounds {
    int32_t left, top, right, bottom;
};

int32_t CBitmap32_GetWidth(const CBitmap32* bitmap);
int32_t CBitmap32_GetHeight(const CBitmap32* bitmap);
BitmapData CBitmap32_GetData(const CBitmap32* bitmap);
void CBitmap32_CopyFrom(CBitmap32* bitmap, const CBitmap32& other);
// A new 32-bit TBitmap holding the pixels as bytes red, green, blue, alpha
// (the order PNG files store); null for an invalid bitmap.
std::unique_ptr<TBitmap> CBitmap32_ToTBitmap(const CBitmap32* bitmap);
// A texture of the texture table holding the pixels (GR_Texture_CreateFromData);
// its id, or -1 for no bitmap.
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
// Pixels of the bottom-left pixel's colour become transparent, then BleedEdges.
void CBitmap32_ApplyColourKey(CBitmap32* bitmap);
// Every transparent pixel takes 32 of alpha from each neighbour that has it.
void CBitmap32_FadeEdges(CBitmap32* bitmap);
// Transparent pixels take the colour of an opaque neighbour, keeping alpha 0.
void CBitmap32_BleedEdges(CBitmap32* bitmap);
// Alpha becomes at most the other's brightness where both have pixels.
void CBitmap32_SetAlphaFrom(CBitmap32* bitmap, const CBitmap32& other);
// Nearest-neighbour resize.
void CBitmap32_Resize(CBitmap32* bitmap, int32_t width, int32_t height);
// The smallest and largest x and y of pixels with alpha; {w-1, h-1, 0, 0} for a
// fully transparent bitmap, all zero for an invalid one.
BitmapBounds CBitmap32_GetOpaqueBounds(const CBitmap32* bitmap);
// Engine colours mixed per byte, rounded half to even.
uint32_t CBitmap32_MixColour(uint32_t colour1, uint32_t colour2, double t);
