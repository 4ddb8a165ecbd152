/*
 * Keeps the table of backgrounds, in which the index is the handle callers hold. Background_Load
 * fills it from the game data, and later additions go at the end. Deleting empties a slot without
 * removing it, so the other indices keep their meaning. Pictures come from a file at once or from
 * a web address later; in the second case the index is given out first and the image follows when
 * the download arrives.
 */
#include "draw/Background_Main.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "code/GameData_Info.h"
#include "data/LoadSave.h"
#include "draw/Background_Class.h"
#include "draw/Draw_Web.h"
#include "foundation/ByteReader.h"

namespace {

struct BackgroundSlot {
    std::unique_ptr<CBackground> background;  // null: an empty slot
    std::string name;
};
// Appending to a deque does not move its elements, so names handed out by Background_GetName
// survive additions. The backgrounds are held by pointer and stay in place as well.
std::deque<BackgroundSlot> s_backgrounds;

// New slots go at the end and emptied ones are not reused. The name is made from the index: the
// slot added to a table of 12 is called __newbackground12. The longest such name fits well within
// the 40 bytes.
int32_t AppendSlot()
{
    const auto index = int32_t(s_backgrounds.size());
    char name[40];
    std::snprintf(name, sizeof(name), "__newbackground%d", index);
    s_backgrounds.push_back(BackgroundSlot{std::make_unique<CBackground>(), name});
    return index;
}

bool ReadTileSet(CBackground* background, ByteReader& r)
{
    uint32_t v[8];
    // Eight words are read although only seven are stored; the last has to be passed over for the
    // 64-bit frame length to be read from its right place.
    for (uint32_t& word : v)
        if (!r.u32(word)) return r.fail("tile set cut short");
    uint64_t frameLength;
    if (!r.u64(frameLength)) return r.fail("tile frame length");
    background->tileWidth = int32_t(v[0]);
    background->tileHeight = int32_t(v[1]);
    background->borderX = int32_t(v[2]);
    background->borderY = int32_t(v[3]);
    background->tileColumns = int32_t(v[4]);
    background->framesPerTile = int32_t(v[5]);
    background->tileCount = int32_t(v[6]);
    background->frameLength = int64_t(frameLength);
    // The product is formed in 64 bits. In 32 bits, 65536 tiles of 65536 frames would wrap to 0
    // and pass the check.
    if (!r.require(uint64_t(v[6]) * v[5], 4)) return r.fail("%u tiles of %u frames do not fit the data", v[6], v[5]);
    // The frame table is not copied: it is used where it lies, right after the fields just read,
    // so the game data must outlive the background.
    background->tileFrames = r.block() + r.blockOffset();
    return true;
}

bool ReadEntry(CBackground* background, ByteReader& chunk, uint32_t offset, const char*& name)
{
    // A second reader walks the entry, so the chunk's own position stays in the offset table for
    // the next background.
    ByteReader r = chunk.From(offset, "BGND");
    uint32_t nameAt, transparent, smooth, preload, entryAt;
    if (!r.ok() || !r.u32(nameAt) || !r.u32(transparent) || !r.u32(smooth) || !r.u32(preload) || !r.u32(entryAt))
        return chunk.fail("entry at %u is cut short", offset);
    if (!chunk.textAt(nameAt, name)) return chunk.fail("name at %u lies outside the data", nameAt);
    bool ok = true;
    // A null entry alone is no error, as a background may have no image; ok tells that case from a
    // bad offset.
    TPE* entry = GR_TPE_AtOffset(chunk, entryAt, ok);
    if (!ok) return chunk.fail("page entry at %u lies outside the data", entryAt);
    background->transparent = transparent != 0;
    background->smooth = smooth != 0;
    background->preload = preload != 0;
    background->entry = entry;
    if (entry != nullptr) {
        background->width = entry->ow;
        background->height = entry->oh;
    }
    if (!g_GameDataHeader.newerRuntimeModel) return true;
    uint32_t version;
    if (!r.u32(version)) return chunk.fail("entry at %u has no tile-set version", offset);
    // Versions below 2 are accepted without tile-set fields, which leaves the geometry at zero.
    return version < 2 || ReadTileSet(background, r);
}

const std::string& SlotName(int32_t index)
{
    return s_backgrounds[size_t(index)].name;
}

bool ValidIndex(int32_t index)
{
    return index >= 0 && size_t(index) < s_backgrounds.size();
}

// Where a picture file is read from: the save area's copy, else the read
// path's; empty when neither exists or there is no name. Found once a load:
// each look opens the file.
std::string FindPicture(const char* name)
{
    return name != nullptr ? LoadSave_FindToRead(name) : std::string();
}

// What a download into a background decodes with once it has arrived.
struct BackgroundWebRecord {
    int32_t index;
    bool transparent, smooth, preload, keepAlpha;
};

// Handed over with the record, so that the web service can release it without knowing its type.
void FreeWebRecord(void* userData)
{
    delete static_cast<BackgroundWebRecord*>(userData);
}

// The event map in every case; the picture only from a usable answer while
// the slot still holds a background.
int32_t OnWebLoaded(const DrawWebDownload& download, void* userData, int32_t* mapId)
{
    const auto* record = static_cast<const BackgroundWebRecord*>(userData);
    *mapId = Draw_WebEventMap(download, record->index);
    // Looked up by index and not kept as a pointer, because the background may have been deleted
    // while the download ran. An emptied slot gives null and the picture is dropped.
    CBackground* background = Background_Get(record->index);
    if (Draw_WebDownloadUsable(download) && background != nullptr)
        CBackground_LoadFromMemory(background, download.url, download.data, download.size, record->transparent,
                                   record->smooth, record->preload, record->keepAlpha);
    return kAsyncEventImageLoaded;
}

// Ownership of the record passes to the web service only when it accepts the request. When there
// is no service or it declines, the record is deleted here, so a service that returns false must
// not have freed it.
void StartWebLoad(int32_t index, const char* url, bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    auto* record = new BackgroundWebRecord{index, transparent, smooth, preload, keepAlpha};
    if (g_DrawWebServices.get == nullptr || !g_DrawWebServices.get(url, &OnWebLoaded, &FreeWebRecord, record))
        delete record;
}

int32_t AddFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    if (Draw_IsWebAddress(name)) {
        // The slot is taken before the download starts, because the record needs its index. The
        // caller gets that index right away, with an empty background until the picture arrives.
        const int32_t index = AppendSlot();
        StartWebLoad(index, name, transparent, smooth, preload, keepAlpha);
        return index;
    }
    const std::string path = FindPicture(name);
    if (path.empty()) return -1;
    // A file the whole-file reader refuses (past its bound, no plain file)
    // answers as a missing one: read before a slot is taken. A file read
    // whole that is no picture keeps its empty slot.
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (data == nullptr) return -1;
    const int32_t index = AppendSlot();
    CBackground_LoadFromMemory(Background_Get(index), name, data.get(), size, transparent, smooth, preload, keepAlpha);
    return index;
}

// Works on any index inside the table, including a slot emptied by Background_Delete, which gets a
// fresh background. A file that is not found leaves the slot as it was. For a web address, true
// says only that the slot is valid, not that the download started or succeeded.
bool ReplaceFromFile(int32_t index, const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    if (!ValidIndex(index)) return false;
    if (Draw_IsWebAddress(name)) {
        BackgroundSlot& slot = s_backgrounds[size_t(index)];
        if (slot.background == nullptr) slot.background = std::make_unique<CBackground>();
        StartWebLoad(index, name, transparent, smooth, preload, keepAlpha);
        return true;
    }
    const std::string path = FindPicture(name);
    if (path.empty()) return false;
    BackgroundSlot& slot = s_backgrounds[size_t(index)];
    if (slot.background == nullptr) slot.background = std::make_unique<CBackground>();
    return CBackground_LoadFromFile(slot.background.get(), path.c_str(), name, transparent, smooth, preload,
                                    keepAlpha);
}

}  // namespace

void Background_DeleteAll()
{
    s_backgrounds.clear();
}

// Replaces the whole table. Slot i matches position i of the chunk's offset list, so the order of
// that list fixes the indices.
bool Background_Load(ByteReader& chunk)
{
    Background_DeleteAll();
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no background count");
    // Checked before the resize, so a nonsensical count is refused instead of allocating that many
    // slots.
    if (!chunk.require(count, 4)) return chunk.fail("%u backgrounds do not fit the chunk", count);
    s_backgrounds.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!chunk.u32(offset)) return chunk.fail("background %u offset", i);
        // An offset of zero marks an unused index; its slot stays empty so that later backgrounds
        // keep their numbers.
        if (offset == 0) continue;
        auto background = std::make_unique<CBackground>();
        const char* name = nullptr;
        if (!ReadEntry(background.get(), chunk, offset, name)) {
            // One unreadable entry fails the whole load, and the backgrounds read so far are
            // dropped with it.
            Background_DeleteAll();
            return chunk.fail("background %u at %u cannot be read", i, offset);
        }
        s_backgrounds[i].name = name != nullptr ? name : "";
        s_backgrounds[i].background = std::move(background);
    }
    return true;
}

// Backgrounds with a bitmap get a new texture and an entry over it, in that order. Those drawing
// from a shared page entry without a bitmap pass through unchanged.
void Background_InitTextures()
{
    for (BackgroundSlot& slot : s_backgrounds) {
        if (slot.background == nullptr) continue;
        CBackground_InitTexture(slot.background.get());
        CBackground_MakeEntry(slot.background.get());
    }
}

int32_t Background_Count()
{
    return int32_t(s_backgrounds.size());
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

// Null covers both an index outside the table and an emptied slot, so callers need a single check.
CBackground* Background_Get(int32_t index)
{
    return ValidIndex(index) ? s_backgrounds[size_t(index)].background.get() : nullptr;
}

// The text belongs to the slot and is valid until the slot is deleted or the table is cleared.
const char* Background_GetName(int32_t index)
{
    return Background_Exists(index) ? SlotName(index).c_str() : "<undefined>";
}

// Compares exactly, case included, and returns the lowest matching index; emptied slots are passed
// over.
int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_backgrounds.size(); ++i)
        if (s_backgrounds[i].background != nullptr && s_backgrounds[i].name == name) return int32_t(i);
    return -1;
}

int32_t Background_AddEmpty()
{
    return AppendSlot();
}

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload)
{
    // The last argument is keepAlpha: a picture asked to be transparent loses its own alpha and
    // gets the colour key, any other keeps the alpha it came with.
    return AddFromFile(name, transparent, smooth, preload, !transparent);
}

int32_t Background_AddAlpha(const char* name, bool preload)
{
    // Marked transparent, yet no colour key is applied, since keeping the alpha skips that step.
    return AddFromFile(name, true, false, preload, true);
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload)
{
    return ReplaceFromFile(index, name, transparent, smooth, preload, !transparent);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload)
{
    return ReplaceFromFile(index, name, true, false, preload, true);
}

// The copy is appended and its index returned. Assigning may leave it on the source's shared page
// entry, so the pixels are then read back to give it a bitmap of its own. That step does nothing
// when a bitmap was already copied, and if the page cannot be read the copy still counts and goes
// on using the shared entry.
int32_t Background_Duplicate(int32_t index)
{
    const CBackground* source = Background_Get(index);
    if (source == nullptr) return -1;
    const int32_t copy = AppendSlot();
    CBackground* background = Background_Get(copy);
    CBackground_Assign(background, Background_Get(index));
    CBackground_ReadBack(background);
    return copy;
}

// The destination may be an emptied slot, but must lie inside the table. Its name is left as it
// was.
bool Background_Assign(int32_t destination, int32_t source)
{
    if (!Background_Exists(source) || !ValidIndex(destination)) return false;
    // Assigning clears the destination first, so a background assigned to itself would lose its
    // image.
    if (destination == source) return true;
    BackgroundSlot& slot = s_backgrounds[size_t(destination)];
    if (slot.background == nullptr) slot.background = std::make_unique<CBackground>();
    CBackground_Assign(slot.background.get(), Background_Get(source));
    return true;
}

// A second delete of the same index returns false, as the slot no longer holds a background.
bool Background_Delete(int32_t index)
{
    if (!Background_Exists(index)) return false;
    s_backgrounds[size_t(index)].background.reset();
    s_backgrounds[size_t(index)].name.clear();
    return true;
}
