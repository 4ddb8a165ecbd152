#include "draw/Texture_Pages.h"

#include <algorithm>
#include <cstring>

#include "code/GameData_Info.h"
#include "draw/GR_TPE.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

struct PageState {
    const uint8_t* pageEntries = nullptr;  // the TPAG body
    size_t pageEntriesSize = 0;
    std::vector<int> pageIds;
    bool pagesRead = false;  // this game's TXTR has been read
    std::vector<EmbeddedImage> embedded;
    // The entries' addresses, sorted: what a texture handle may name.
    std::vector<uintptr_t> entryAddresses;
};
PageState s_pages;

// Replaces the page number of every texture-page entry by its page's texture
// id. The entries lie in the loader's private copy of the game data, read
// afresh for every load, so each is patched once.
bool PatchPageEntries(const ByteReader& data)
{
    s_pages.entryAddresses.clear();
    const uint8_t* base = data.block();
    if (s_pages.pageEntries == nullptr || s_pages.pageEntries < base ||
        s_pages.pageEntries + s_pages.pageEntriesSize > base + data.blockSize())
        return true;
    ByteReader tpag = data.Window(size_t(s_pages.pageEntries - base), s_pages.pageEntriesSize, "TPAG");
    uint32_t count;
    if (!tpag.u32(count) || !tpag.require(count, 4)) return tpag.fail("entry count");
    const int pages = int(s_pages.pageIds.size());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        bool ok = true;
        if (!tpag.u32(offset)) return tpag.fail("entry %u offset", i);
        TPE* entry = GR_TPE_AtOffset(tpag, offset, ok);
        if (!ok) return tpag.fail("entry %u", i);
        if (entry == nullptr) continue;
        s_pages.entryAddresses.push_back(reinterpret_cast<uintptr_t>(entry));
        if (entry->tp < 0 || entry->tp >= pages) {
            g_pDebugConsole->Output("what!!!!\n");
            continue;
        }
        entry->tp = int16_t(uint16_t(s_pages.pageIds[size_t(entry->tp)] & 0xFFFF));
    }
    std::sort(s_pages.entryAddresses.begin(), s_pages.entryAddresses.end());
    return true;
}

}  // namespace

// ---- the TXTR chunk ----

void Texture_SetPageEntryChunk(const uint8_t* body, size_t size)
{
    s_pages.pageEntries = body;
    s_pages.pageEntriesSize = size;
    // Entries of data read before are no longer there to be named.
    s_pages.entryAddresses.clear();
    if (body == nullptr) s_pages.pagesRead = false;
}

bool Texture_LoadPageEntries(const ByteReader& chunk)
{
    Texture_SetPageEntryChunk(chunk.block() + chunk.blockOffset() - chunk.position(), chunk.windowSize());
    // Pages read first wait for their entries: those are patched now.
    return !s_pages.pagesRead || PatchPageEntries(chunk);
}

const std::vector<int>& Texture_PageIds()
{
    return s_pages.pageIds;
}

bool Texture_LoadTXTR(ByteReader& body)
{
    const bool newerLayout = g_GameDataHeader.newerRuntimeModel;
    const size_t entrySize = newerLayout ? 12 : 8;
    uint32_t count;
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("texture count");
    s_pages.pageIds.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!body.u32(offset)) return body.fail("texture %u offset", i);
        ByteReader entry = body.Window(offset, entrySize, "TXTR");
        uint32_t flags = 0, mips = 0, imageOffset = 0;
        if (!entry.ok() || !entry.u32(flags) || (newerLayout && !entry.u32(mips)) || !entry.u32(imageOffset))
            return body.fail("texture %u entry", i);
        const uint8_t* image = nullptr;
        size_t size = 0;
        if (imageOffset != 0) {
            // The image may run to the end of the data; what it may read is what
            // remains there, never the chunk's size.
            if (imageOffset >= body.blockSize()) return body.fail("texture %u image offset", i);
            size = body.blockSize() - imageOffset;
            if (!body.spanAt(imageOffset, size, image)) return body.fail("texture %u image", i);
        }
        // The pages come from the game's own data: the PNG reader may trust
        // what the packer wrote there.
        const int id = GR_Texture_CreateFromImage(image, size, flags & 1, ImageSource::GamePage);
        if (newerLayout && mips != 0) {
            if (TextureRecord* record = GR_Texture_Get(id)) {
                record->mipLevels = int32_t(mips);
                record->flags |= kTexture_MipsFromData;
            }
        }
        s_pages.pageIds.push_back(id);
    }
    s_pages.pagesRead = true;
    return PatchPageEntries(body);
}

TPE* Texture_FindPageEntry(int64_t handle)
{
    const auto address = uintptr_t(handle);
    const auto& all = s_pages.entryAddresses;
    const auto at = std::lower_bound(all.begin(), all.end(), address);
    return at != all.end() && *at == address ? reinterpret_cast<TPE*>(address) : nullptr;
}

// ---- the EMBI chunk ----

bool EmbeddedImage_Load(ByteReader& body)
{
    s_pages.embedded.clear();
    uint32_t version, count;
    if (!body.u32(version)) return body.fail("version");
    if (version != 1) return true;
    if (!body.u32(count) || !body.require(count, 8)) return body.fail("image count");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameOffset, entryOffset;
        EmbeddedImage image;
        bool ok = true;
        if (!body.u32(nameOffset) || !body.u32(entryOffset)) return body.fail("image %u", i);
        if (!body.textAt(nameOffset, image.name)) return body.fail("image %u name", i);
        image.entry = GR_TPE_AtOffset(body, entryOffset, ok);
        if (!ok) return body.fail("image %u entry", i);
        s_pages.embedded.push_back(image);
    }
    return true;
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool byPart)
{
    if (name == nullptr) return nullptr;
    for (const EmbeddedImage& image : s_pages.embedded) {
        if (image.name == nullptr) continue;
        if (byPart ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

void EmbeddedImage_Clear()
{
    s_pages.embedded.clear();
}
