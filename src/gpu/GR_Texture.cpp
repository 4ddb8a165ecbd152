#include "gpu/GR_Texture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/Console.h"
#include "foundation/Size_Bound.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"

namespace {

constexpr int kUnknownMaxSize = 8192;
// The result code reported when the device refuses a texture.
constexpr uint32_t kResultInvalidCall = 0x8876086C;
// The decoded pixels held at once while an image goes to the device in bands.
constexpr int64_t kBandBytes = int64_t(1) << 20;

struct TextureState {
    std::vector<std::unique_ptr<GR_TextureEntry>> table;
    TextureRecord* records = nullptr;  // newest first
    bool onDemand = false;
    bool compressed = false;
    int changes = 0;
    const TextureRecord* lastSet[kGRStageCount] = {};
    TextureDecoder decoder = nullptr;
    TextureBandDecoder bandDecoder = nullptr;
};
TextureState s_tex;

int NextPowerOfTwo(int value, int limit)
{
    int side = 1;
    while (side < value && side < limit) side *= 2;
    return std::min(side, limit);
}

void Link(TextureRecord* record)
{
    record->next = s_tex.records;
    s_tex.records = record;
}

void Unlink(TextureRecord* record)
{
    for (TextureRecord** at = &s_tex.records; *at != nullptr; at = &(*at)->next) {
        if (*at == record) {
            *at = record->next;
            record->next = nullptr;
            return;
        }
    }
}

void ReleaseDeviceTexture(TextureRecord* record)
{
    if (record->texture == 0) return;
    if (IGRDevice* device = GR_Device()) device->DestroyTexture(record->texture);
    record->texture = 0;
    for (const TextureRecord*& last : s_tex.lastSet)
        if (last == record) last = nullptr;
}

// Render targets are made empty; other records from their memory copy or
// their image block.
bool CanHaveDeviceTexture(const TextureRecord* record)
{
    return record->texture != 0 || record->renderTarget || !record->pixels.empty() || record->imageData != nullptr;
}

// The first free slot, or a new one at the end.
int AllocSlot()
{
    for (size_t i = 0; i < s_tex.table.size(); ++i)
        if (!s_tex.table[i]->valid) return int(i);
    s_tex.table.push_back(std::make_unique<GR_TextureEntry>());
    return int(s_tex.table.size() - 1);
}

int FillSlot(TextureRecord* record, int imageWidth, int imageHeight, float scaleU, float scaleV)
{
    const int id = AllocSlot();
    GR_TextureEntry& entry = *s_tex.table[size_t(id)];
    entry.record = record;
    entry.imageWidth = uint16_t(imageWidth);
    entry.imageHeight = uint16_t(imageHeight);
    entry.scaleU = scaleU;
    entry.scaleV = scaleV;
    entry.valid = true;
    return id;
}

float ScaleOf(int side)
{
    return side > 0 ? 1.0f / float(side) : 1.0f;
}

int FillSlotFromRecord(TextureRecord* record, int imageWidth, int imageHeight)
{
    return FillSlot(record, imageWidth, imageHeight, ScaleOf(record ? record->width : 0),
                    ScaleOf(record ? record->height : 0));
}

// Copies width × height pixels into the top left of a block of the record's
// size, clipped to it; the block's other pixels are left as they are.
void CopyInto(uint32_t* block, const TextureRecord* record, int width, int height, const uint32_t* pixels)
{
    const int rows = std::min(height, record->height);
    const int columns = std::min(width, record->width);
    for (int y = 0; y < rows; ++y)
        std::memcpy(&block[size_t(y) * record->width], pixels + size_t(y) * width, size_t(columns) * 4);
}

void CopyIntoMemory(TextureRecord* record, int width, int height, const uint32_t* pixels)
{
    CopyInto(record->pixels.data(), record, width, height, pixels);
}

// The device side of a record: the image's own size in the textures-on-demand
// mode and for render targets, else each side rounded up to a power of two.
void SizeRecord(TextureRecord& record, int width, int height, bool renderTarget)
{
    record.width = width;
    record.height = height;
    if (!s_tex.onDemand && !renderTarget) {
        const int limit = Texture_MaxSize();
        record.width = NextPowerOfTwo(width, limit);
        record.height = NextPowerOfTwo(height, limit);
    }
}

bool SizeRefused(const TextureRecord& record, int width, int height)
{
    if (width > 0 && height > 0 && int64_t(record.width) * record.height <= kImageMaxPixels) return false;
    g_pDebugConsole->Output("CreateTexture failed - %08x\n", kResultInvalidCall);
    return true;
}

// A new record of the image's size without a memory copy or a device texture,
// on the record list.
TextureRecord* NewRecord(int width, int height, bool renderTarget, int32_t format)
{
    auto record = std::make_unique<TextureRecord>();
    SizeRecord(*record, width, height, renderTarget);
    if (SizeRefused(*record, width, height)) return nullptr;
    record->format = format;
    record->renderTarget = renderTarget;
    record->flags = renderTarget ? kTexture_DefaultPool : kTexture_ManagedPool;
    Link(record.get());
    return record.release();
}

// A new record's device texture, made at once outside the textures-on-demand
// mode; a record that cannot have one is freed again.
TextureRecord* FinishRecord(TextureRecord* record)
{
    if (s_tex.onDemand || SetupD3DTexture(record)) return record;
    g_pDebugConsole->Output("CreateTexture failed - %08x\n", kResultInvalidCall);
    Unlink(record);
    delete record;
    return nullptr;
}

// A record of the decoded pixels, kept as its memory copy: on the device at
// once, or at the first use in the textures-on-demand mode.
TextureRecord* RecordFromPixels(const uint32_t* pixels, int width, int height, int32_t format)
{
    TextureRecord* record = NewRecord(width, height, false, format);
    if (record == nullptr) return nullptr;
    record->pixels.assign(size_t(record->width) * size_t(record->height), 0);
    CopyIntoMemory(record, width, height, pixels);
    return FinishRecord(record);
}

// The device texture of an image of the record's own size, filled a band of
// rows at a time as the image is decoded: a page never lies decoded whole in
// memory beside the device's copy. The texture is made at the first band;
// one left part-filled by a failure is destroyed. `refused` tells a device
// that would not take a band from a block that could not be read.
struct BandUpload {
    IGRDevice* device;
    int width, height;
    GRTexture texture = 0;
    bool refused = false;
};

bool UploadBand(void* context, int32_t firstRow, int32_t rows, const uint32_t* pixels)
{
    auto* upload = static_cast<BandUpload*>(context);
    if (upload->texture == 0) upload->texture = upload->device->CreateTextureToFill(upload->width, upload->height);
    upload->refused = upload->texture == 0 || !upload->device->UpdateTexture(upload->texture, 0, firstRow,
                                                                             upload->width, rows, pixels,
                                                                             upload->width * 4);
    return !upload->refused;
}

TextureBands TextureInBands(const TextureRecord* record, BandUpload& upload)
{
    if (s_tex.bandDecoder == nullptr) return TextureBands::NotBands;
    const int32_t bandRows = int32_t(std::max<int64_t>(1, kBandBytes / (int64_t(record->width) * 4)));
    const TextureBands read =
        s_tex.bandDecoder(record->imageData, record->imageSize, record->width, record->height, bandRows,
                          UploadBand, &upload, record->imageSource);
    if (read != TextureBands::Read && upload.texture != 0) {
        upload.device->DestroyTexture(upload.texture);
        upload.texture = 0;
    }
    return read;
}

// Nothing to make it from again: the record draws nothing from now on.
void ForgetImage(TextureRecord* record)
{
    record->imageData = nullptr;
    record->imageSize = 0;
}

// The device texture of a record made from its image block. The decoded
// pixels go to the device and are dropped; an image grown to the record's
// power-of-two size is padded with clear pixels.
GRTexture TextureFromImage(TextureRecord* record, IGRDevice* device)
{
    // A device that keeps no pixels gets none: decoding a large page only to
    // drop it is most of a headless run's first frames.
    const bool pixelsWanted = device->Caps().holdsPixels;
    if (pixelsWanted) {
        BandUpload upload{device, record->width, record->height};
        const TextureBands bands = TextureInBands(record, upload);
        if (bands == TextureBands::Read) return upload.texture;
        if (bands == TextureBands::Failed) {
            // A device that refused may take the page later; a block that
            // cannot be read is not read again.
            if (!upload.refused) ForgetImage(record);
            return 0;
        }
    }
    TextureImage image;
    if (s_tex.decoder == nullptr ||
        !s_tex.decoder(record->imageData, record->imageSize, image, !pixelsWanted,
                       record->imageSource)) {
        ForgetImage(record);
        return 0;
    }
    if (!pixelsWanted) return device->CreateTexture(record->width, record->height, false, nullptr);
    std::vector<uint32_t> padded;
    const uint32_t* pixels = image.pixels.data();
    if (image.width != record->width || image.height != record->height) {
        padded.assign(size_t(record->width) * size_t(record->height), 0);
        CopyInto(padded.data(), record, image.width, image.height, image.pixels.data());
        pixels = padded.data();
    }
    return device->CreateTexture(record->width, record->height, false, pixels);
}

}  // namespace

// ---- records ----

int Texture_MaxSize()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return kUnknownMaxSize;
    const int size = device->Caps().maxTextureSize;
    return size > 0 ? size : kUnknownMaxSize;
}

bool Texture_SizeAllowed(const char* builtin, int64_t width, int64_t height)
{
    return Size_AllowedArea(builtin, width, height, kImageMaxPixels, "pixels", Texture_MaxSize());
}

void Texture_SetDecoder(TextureDecoder decoder)
{
    s_tex.decoder = decoder;
}

void Texture_SetBandDecoder(TextureBandDecoder decoder)
{
    s_tex.bandDecoder = decoder;
}

void Texture_SetOnDemand(bool on)
{
    s_tex.onDemand = on;
}

bool Texture_OnDemand()
{
    return s_tex.onDemand;
}

void Texture_SetCompressed(bool on)
{
    s_tex.compressed = on;
}

bool Texture_Compressed()
{
    return s_tex.compressed;
}

TextureRecord* Texture_CreateRecord(int width, int height, uint32_t flags, int32_t format)
{
    const bool renderTarget = (flags & kTexture_RenderTarget) != 0;
    TextureRecord* record = NewRecord(width, height, renderTarget, format);
    if (record == nullptr) return nullptr;
    record->depth = (flags & kTexture_NoDepth) == 0;
    if (!renderTarget) record->pixels.assign(size_t(record->width) * size_t(record->height), 0);
    return FinishRecord(record);
}

TextureRecord* Texture_CreateFromPixels(const uint32_t* pixels, int width, int height, TextureInfo* info)
{
    TextureRecord* record = RecordFromPixels(pixels, width, height, kTextureFormatARGB8);
    if (record != nullptr && info != nullptr) *info = {width, height, 32, 1, kTextureFormatARGB8};
    return record;
}

TextureRecord* Texture_CreateFromData(const void* data, size_t size, TextureInfo* info, int32_t format,
                                      ImageSource source)
{
    if (data == nullptr || size == 0 || s_tex.decoder == nullptr) return nullptr;
    // The head is enough to size the record; the pixels are decoded when the
    // device texture is made, at once or on first use.
    TextureImage image;
    if (!s_tex.decoder(static_cast<const uint8_t*>(data), size, image, true, source)) return nullptr;
    int32_t code =
        image.raw ? image.format : (format == kTextureFormatDefault ? kTextureFormatARGB8 : format);
    if (s_tex.compressed && !image.raw) code = kTextureFormatDXT5;
    TextureRecord* record = NewRecord(image.width, image.height, false, code);
    if (record == nullptr) return nullptr;
    record->imageData = static_cast<const uint8_t*>(data);
    record->imageSize = size;
    record->imageSource = source;
    if (FinishRecord(record) == nullptr) return nullptr;
    if (info != nullptr) {
        *info = {image.width, image.height, image.format == kTextureFormatARGB4 ? 16 : 32, image.raw ? 0 : 1,
                 code};
    }
    return record;
}

bool Texture_Upload(TextureRecord* record, int level, int width, int height, const uint32_t* pixels)
{
    if (record == nullptr || record->pixels.empty() || pixels == nullptr || width <= 0 || height <= 0) return false;
    CopyIntoMemory(record, width, height, pixels);
    // The device keeps one level; the memory copy stands for every level.
    if (level != 0) return true;
    if (record->texture == 0) return s_tex.onDemand ? SetupD3DTexture(record) : false;
    return Texture_UpdateRect(record, 0, 0, record->width, record->height);
}

bool Texture_UpdateRect(TextureRecord* record, int x, int y, int width, int height)
{
    if (record == nullptr || record->pixels.empty()) return false;
    if (record->texture == 0) return true;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, record->width), bottom = std::min(y + height, record->height);
    if (right <= left || bottom <= top) return true;
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    GR_Batch_ForgetTexture(record);  // the open batch draws with the old pixels
    return device->UpdateTexture(record->texture, left, top, right - left, bottom - top,
                                 &record->pixels[size_t(top) * record->width + left], record->width * 4);
}

bool SetupD3DTexture(TextureRecord* record)
{
    if (record == nullptr) return false;
    if (record->texture != 0) return true;
    if (!CanHaveDeviceTexture(record)) return false;
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    if (record->renderTarget) {
        const GRTargetFormat format = record->format == kTextureFormatTarget1   ? GRTargetFormat::RGBA16F
                                      : record->format == kTextureFormatTarget2 ? GRTargetFormat::RGBA32F
                                                                                : GRTargetFormat::RGBA8;
        record->texture = device->CreateTarget(record->width, record->height, format, record->depth);
    } else if (!record->pixels.empty()) {
        record->texture = device->CreateTexture(record->width, record->height, false, record->pixels.data());
    } else {
        record->texture = TextureFromImage(record, device);
    }
    if (record->texture == 0) {
        g_pDebugConsole->Output("SetupD3DTexture failed - %08x\n", kResultInvalidCall);
        return false;
    }
    return true;
}

void Texture_SetStage(int stage, TextureRecord* record)
{
    IGRDevice* device = GR_Device();
    if (stage < 0 || stage >= kGRStageCount || device == nullptr) return;
    if (record == nullptr) {
        device->SetTexture(stage, 0);
        s_tex.lastSet[stage] = nullptr;
        return;
    }
    if (record->texture == 0) SetupD3DTexture(record);
    // The device draws straight into a render target's texture, so drawing
    // still pending needs no copy; it only stops being pending.
    record->flags &= ~kTexture_PendingDraw;
    device->SetTexture(stage, record->texture);
    if (s_tex.lastSet[stage] != record) ++s_tex.changes;
    s_tex.lastSet[stage] = record;
}

void Texture_Prefetch(TextureRecord* record)
{
    if (record != nullptr) SetupD3DTexture(record);
}

void Texture_Flush(TextureRecord* record)
{
    if (!s_tex.onDemand || record == nullptr) return;
    GR_Batch_ForgetTexture(record);
    // A render target keeps its texture: its pixels live nowhere else.
    if (!record->renderTarget) ReleaseDeviceTexture(record);
}

void Texture_Free(TextureRecord* record)
{
    if (record == nullptr) return;
    GR_Batch_ForgetTexture(record);
    ReleaseDeviceTexture(record);
    Unlink(record);
    delete record;
}

int Texture_ChangeCount()
{
    return s_tex.changes;
}

void Texture_ResetChangeCount()
{
    s_tex.changes = 0;
}

// ---- the table ----

int GR_Texture_CreateFromData(int width, int height, const void* data, size_t size)
{
    if (data == nullptr || width <= 0 || height <= 0) return -1;
    TextureRecord* record;
    if (uint64_t(size) == uint64_t(width) * uint64_t(height) * 4)
        record = RecordFromPixels(static_cast<const uint32_t*>(data), width, height, kTextureFormatARGB8);
    else
        record = Texture_CreateFromData(data, size, nullptr, kTextureFormatARGB8, ImageSource::File);
    if (record == nullptr) return -1;
    return FillSlotFromRecord(record, width, height);
}

int GR_Texture_CreateFromImage(const void* data, size_t size, uint32_t, ImageSource source)
{
    TextureInfo info;
    TextureRecord* record = Texture_CreateFromData(data, size, &info, kTextureFormatDefault, source);
    if (record == nullptr) {
        // An entry without an image keeps its id; drawing with it draws nothing.
        record = new TextureRecord;
        Link(record);
        return FillSlot(record, 0, 0, 1.0f, 1.0f);
    }
    return FillSlotFromRecord(record, info.width, info.height);
}

int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha)
{
    if (alpha == nullptr || width <= 0 || height <= 0 || int64_t(width) * height > kImageMaxPixels) return -1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
    TextureRecord* record = RecordFromPixels(pixels.data(), width, height, kTextureFormatARGB8);
    if (record == nullptr) return -1;
    return FillSlotFromRecord(record, width, height);
}

int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool, int kind, bool depth)
{
    const int32_t format = kind == 1 ? kTextureFormatTarget1 : kind == 2 ? kTextureFormatTarget2 : kTextureFormatARGB8;
    const uint32_t flags = (renderTarget ? kTexture_RenderTarget : 0) | (depth ? 0 : kTexture_NoDepth);
    TextureRecord* record = Texture_CreateRecord(width, height, flags, format);
    if (record == nullptr) return -1;
    return FillSlotFromRecord(record, width, height);
}

int GR_Texture_AddRecord(TextureRecord* record, int width, int height)
{
    return FillSlot(record, width, height, ScaleOf(width), ScaleOf(height));
}

bool GR_Texture_Exists(int id)
{
    return id >= 0 && size_t(id) < s_tex.table.size() && s_tex.table[size_t(id)]->valid;
}

bool GR_Texture_HasImage(int id)
{
    const TextureRecord* record = GR_Texture_Get(id);
    return record != nullptr && CanHaveDeviceTexture(record);
}

TextureRecord* GR_Texture_Get(int id)
{
    return GR_Texture_Exists(id) ? s_tex.table[size_t(id)]->record : nullptr;
}

const GR_TextureEntry* GR_Texture_GetEntry(int id)
{
    return GR_Texture_Exists(id) ? s_tex.table[size_t(id)].get() : nullptr;
}

int GR_Texture_Count()
{
    return int(s_tex.table.size());
}

void GR_Texture_Free(int id)
{
    if (!GR_Texture_Exists(id)) return;
    GR_TextureEntry& entry = *s_tex.table[size_t(id)];
    Texture_Free(entry.record);
    entry = GR_TextureEntry{};
}

float GR_Texture_GetWidth(int id)
{
    const GR_TextureEntry* entry = GR_Texture_GetEntry(id);
    return entry ? float(entry->imageWidth) * entry->scaleU : 1.0f;
}

float GR_Texture_GetHeight(int id)
{
    const GR_TextureEntry* entry = GR_Texture_GetEntry(id);
    return entry ? float(entry->imageHeight) * entry->scaleV : 1.0f;
}

void GR_Texture_Preload(int id)
{
    Texture_Prefetch(GR_Texture_Get(id));
}

void GR_Texture_SetPriority(int, int) {}

void GR_Texture_ResetTable()
{
    s_tex.table.clear();
}

void GR_Texture_FreeAll()
{
    for (auto& entry : s_tex.table)
        if (entry->valid) Texture_Free(entry->record);
    GR_Texture_ResetTable();
}

void Texture_FlushAll()
{
    for (TextureRecord* record = s_tex.records; record != nullptr; record = record->next) Texture_Flush(record);
}
