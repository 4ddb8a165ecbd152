/*
 * Owns the game's sprites in a list of slots, where a sprite's index is its slot's position.
 * Sprites come from the game data chunk, from picture files, from downloads or as copies of one
 * another. A change usually ends the same way: Bind ties the sprite to its slot, then
 * Sprite_Changed copies its facts to the world's table and calls the world's hook, in that order.
 * Deleting empties a slot without removing it, so the other indexes keep their meaning. The name
 * map's keys point into the slots, so a name has to leave the map before its text changes or goes.
 */
#include "draw/Sprite_Main.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "code/GameData_Info.h"
#include "data/LoadSave.h"
#include "draw/Draw_Web.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Facts.h"
#include "draw/Vector_Data.h"
#include "draw/Sprite_Runtime.h"
#include "foundation/ByteReader.h"
#include "foundation/CHashMap.h"
#include "foundation/Console.h"

namespace {

struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;  // null: an empty slot
    std::string name;
};
// A deque: appending keeps the slots, and so the name texts the sprites and
// the name map point at, where they are.
std::deque<SpriteSlot> s_sprites;
// Name to index. Keys are the slots' texts and are compared as texts, not
// only by their hashes, so two names that share a hash stay apart. Made on
// first use: the memory manager it allocates from is up by then.
CHashMap<const char*, int32_t>& NameMap()
{
    static auto* map = new CHashMap<const char*, int32_t>(64);
    return *map;
}

// A slot emptied by a deletion and filled again has no name to find it by.
void MapName(int32_t index)
{
    const std::string& name = s_sprites[size_t(index)].name;
    if (!name.empty()) NameMap().Insert(name.c_str(), index);
}

// Removes the name only when the map leads to this very slot. If another slot is mapped under the
// same text, that one stays findable.
void UnmapName(int32_t index)
{
    const char* name = s_sprites[size_t(index)].name.c_str();
    const int32_t* mapped = NameMap().Find(name);
    if (mapped != nullptr && *mapped == index) NameMap().Remove(name);
}

// The slot's sprite points at its slot.
void Bind(int32_t index)
{
    // The sprite is written to without a null test, so callers put one into the slot first. They
    // bind after loading or assigning, so the index and name end up as those of the slot whatever
    // that step wrote.
    SpriteSlot& slot = s_sprites[size_t(index)];
    slot.sprite->index = index;
    slot.sprite->name = slot.name.c_str();
}

// Adds a slot with a fresh sprite named after its index, such as "__newsprite12" when 12 slots
// exist. The name is not mapped yet: callers do that, and file loads wait until the load has
// succeeded.
int32_t AppendSlot()
{
    const auto index = int32_t(s_sprites.size());
    char name[32];
    std::snprintf(name, sizeof(name), "__newsprite%d", index);
    s_sprites.push_back(SpriteSlot{std::make_unique<CSprite>(), name});
    Bind(index);
    return index;
}

// Only the slot just appended is given back.
void GiveBackSlot(int32_t index)
{
    // Removing a slot from the middle would shift the indexes after it, so only the last one may
    // go.
    if (index != int32_t(s_sprites.size()) - 1) return;
    // Comes before the pop, since a mapped key would point at the text that the pop destroys.
    UnmapName(index);
    s_sprites.pop_back();
    WorldSprite_Remove(index);
}

// Where a picture file is read from: the save area's copy, else the read
// path's; empty when neither exists.
std::string FindPicture(const char* name)
{
    if (name == nullptr) return {};
    return LoadSave_FindToRead(name);
}

bool LoadInto(CSprite* sprite, const std::string& path, int32_t frames, bool precise, bool transparent, bool smooth,
              bool preload, int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    SpriteLoadRecord record;
    record.path = path;
    record.frames = frames;
    record.precise = precise;
    record.transparent = transparent;
    record.smooth = smooth;
    record.preload = preload;
    record.xorigin = xorigin;
    record.yorigin = yorigin;
    record.keepAlpha = keepAlpha;
    return CSprite_LoadFromFile(sprite, record);
}

// A ".vvs" name, in any case, is a vector file.
bool IsVectorFile(const char* name)
{
    // The length test keeps the start of the last four characters inside the text. The name is not
    // null here, because AddFromFile has already returned when FindPicture gave an empty path.
    const size_t n = std::strlen(name);
    return n >= 4 && strncasecmp(name + n - 4, ".vvs", 4) == 0;
}

// What a download into a sprite decodes with once it has arrived.
struct SpriteWebRecord {
    int32_t index;
    SpriteLoadRecord load;
};

void FreeWebRecord(void* userData)
{
    delete static_cast<SpriteWebRecord*>(userData);
}

// The event map in every case; the picture only from a usable answer while
// the slot still holds a sprite.
int32_t OnWebLoaded(const DrawWebDownload& download, void* userData, int32_t* mapId)
{
    const auto* record = static_cast<const SpriteWebRecord*>(userData);
    const int32_t index = record->index;
    *mapId = Draw_WebEventMap(download, index);
    // The index is looked up afresh, as the slot may have been emptied or removed since the
    // download began. The event is still reported, with the map already made.
    if (!Draw_WebDownloadUsable(download) || Sprite_Data(index) == nullptr) return kAsyncEventImageLoaded;
    const SpriteLoadRecord& load = record->load;
    DecodedImage image;
    if (Image_Decode(download.data, download.size, image))
        CSprite_LoadFromPixels(s_sprites[size_t(index)].sprite.get(), image.pixels.data(), image.width, image.height,
                               load.frames, load.precise, load.transparent, load.smooth, load.xorigin, load.yorigin,
                               load.keepAlpha);
    else
        g_pDebugConsole->Output("Failed to decode data in Sprite_Add %s\n", download.url);
    // Also reached when decoding failed; the sprite then keeps what it held, and its facts are
    // published again.
    Bind(index);
    Sprite_Changed(index);
    return kAsyncEventImageLoaded;
}

// Starts the download of a web address into the slot; the slot stays
// without frames until it arrives.
void StartWebLoad(int32_t index, const char* url, int32_t frames, bool precise, bool transparent, bool smooth,
                  bool preload, int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    auto* record = new SpriteWebRecord{index, {}};
    record->load = SpriteLoadRecord{url, frames, precise, transparent, smooth, preload, xorigin, yorigin, keepAlpha};
    // Once the service accepts, the record is its to release through FreeWebRecord. When it
    // refuses or is not installed, the record is deleted here, so a service that returns false
    // must not have released it already.
    if (g_DrawWebServices.get == nullptr || !g_DrawWebServices.get(url, &OnWebLoaded, &FreeWebRecord, record))
        delete record;
}

int32_t AddFromFile(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                    int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    // A web address gets its index at once, even if the download cannot start. The slot's facts
    // are not published here; OnWebLoaded does that when the picture arrives.
    if (Draw_IsWebAddress(name)) {
        const int32_t index = AppendSlot();
        MapName(index);
        StartWebLoad(index, name, frames, precise, transparent, smooth, preload, xorigin, yorigin, keepAlpha);
        return index;
    }
    const std::string path = FindPicture(name);
    // Checked before a slot is appended, so a missing file uses up no index.
    if (path.empty()) return -1;
    const int32_t index = AppendSlot();
    CSprite* sprite = s_sprites[size_t(index)].sprite.get();
    const bool loaded = IsVectorFile(name) ? CSprite_LoadVectorFile(sprite, path, xorigin, yorigin)
                                           : LoadInto(sprite, path, frames, precise, transparent, smooth, preload,
                                                      xorigin, yorigin, keepAlpha);
    if (!loaded) {
        // After a failed load the next sprite added gets this same index again.
        GiveBackSlot(index);
        return -1;
    }
    Bind(index);
    MapName(index);
    Sprite_Changed(index);
    return index;
}

bool ReplaceFromFile(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                     bool preload, int32_t xorigin, int32_t yorigin, bool keepAlpha)
{
    // The slot must exist but may be empty: replacing a deleted sprite fills its slot again.
    if (index < 0 || size_t(index) >= s_sprites.size()) return false;
    if (Draw_IsWebAddress(name)) {
        // OnWebLoaded ignores a slot without a sprite, so an empty one needs its sprite before the
        // download starts.
        if (s_sprites[size_t(index)].sprite == nullptr) s_sprites[size_t(index)].sprite = std::make_unique<CSprite>();
        StartWebLoad(index, name, frames, precise, transparent, smooth, preload, xorigin, yorigin, keepAlpha);
        return true;
    }
    const std::string path = FindPicture(name);
    if (path.empty()) return false;
    SpriteSlot& slot = s_sprites[size_t(index)];
    if (slot.sprite == nullptr) slot.sprite = std::make_unique<CSprite>();
    const bool loaded =
        LoadInto(slot.sprite.get(), path, frames, precise, transparent, smooth, preload, xorigin, yorigin, keepAlpha);
    // Runs whether or not the load succeeded, so that the published facts match what the sprite
    // holds now. The result still tells the caller about a failure.
    Bind(index);
    MapName(index);
    Sprite_Changed(index);
    return loaded;
}

}  // namespace

bool Sprite_Load(ByteReader& chunk)
{
    Sprite_FreeAll();
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no sprite count");
    // The offset table takes 4 bytes a sprite, so 3 sprites need 12. Testing this before the
    // resize keeps a damaged count from allocating a huge list.
    if (!chunk.require(count, 4)) return chunk.fail("%u sprites do not fit the chunk", count);
    const bool newerFormat = g_GameDataHeader.newerRuntimeModel;
    // All slots are made before the loop, so the index is the place in the offset table and the
    // name texts stay put once mapped.
    s_sprites.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!chunk.u32(offset)) return chunk.fail("sprite %u offset", i);
        // Offset 0 marks a gap that keeps its index: offsets 200, 0, 300 give sprites 0 and 2 with
        // slot 1 empty.
        if (offset == 0) continue;

        auto sprite = std::make_unique<CSprite>();
        if (!CSprite_LoadFromChunk(sprite.get(), chunk, offset, newerFormat)) {
            Sprite_FreeAll();
            return chunk.fail("sprite %u at %u cannot be read", i, offset);
        }
        uint32_t nameAt;
        const char* name = nullptr;
        // The record's first four bytes hold the position of its name, read here through a window
        // of its own.
        ByteReader head = chunk.Window(offset, 4, "SPRT");
        if (!head.u32(nameAt) || !chunk.textAt(nameAt, name)) {
            Sprite_FreeAll();
            return chunk.fail("sprite %u name at %u lies outside the data", i, nameAt);
        }
        SpriteSlot& slot = s_sprites[i];
        // The text is copied into the slot first, since both the sprite's name and the map's key
        // point at that copy. Bind cannot be used yet because the slot receives the sprite only
        // further down.
        slot.name = name != nullptr ? name : "";
        sprite->name = slot.name.c_str();
        sprite->index = int32_t(i);
        MapName(int32_t(i));
        // An unknown kind is reported but kept, so its index and name still work. CSprite_DrawExt
        // draws nothing for it, as BitmapFrame accepts bitmaps only.
        if (sprite->kind != kSpriteKindBitmap && sprite->kind != kSpriteKindVector && sprite->kind != kSpriteKindSkeletal)
            g_pDebugConsole->Output("SPRT: sprite %s is of an unsupported kind (%d)\n", sprite->name, sprite->kind);
        slot.sprite = std::move(sprite);
        // Only the facts are stored while loading; the world's changed hook is not called.
        Sprite_PublishFacts(int32_t(i));
    }
    return true;
}

// Counts slots, empty ones included, so it is the upper bound for a loop over indexes and does not
// drop when a sprite is deleted.
int32_t Sprite_Number()
{
    return int32_t(s_sprites.size());
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

// Null for an index out of range and for an empty slot alike. The slot keeps ownership, so the
// pointer must not outlive a deletion or Sprite_FreeAll.
CSprite* Sprite_Data(int32_t index)
{
    if (index < 0 || size_t(index) >= s_sprites.size()) return nullptr;
    return s_sprites[size_t(index)].sprite.get();
}

const char* Sprite_Name(int32_t index)
{
    return Sprite_Exists(index) ? s_sprites[size_t(index)].name.c_str() : nullptr;
}

const char* Sprite_GetName(int32_t index)
{
    const char* name = Sprite_Name(index);
    return name != nullptr ? name : "<undefined>";
}

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t* index = NameMap().Find(name);
    return index != nullptr ? *index : -1;
}

void Sprite_FreeAll()
{
    s_sprites.clear();
    // Clearing the slots destroyed the texts the keys pointed at, so the map is set up anew before
    // a name is looked up again.
    NameMap().Init(64);
    WorldSprite_Clear();
}

int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorigin, int32_t yorigin)
{
    // The last argument is keepAlpha, the opposite of transparent here. The alpha variants pass
    // true for both, with smooth off.
    return AddFromFile(name, frames, precise, transparent, smooth, preload, xorigin, yorigin, !transparent);
}

int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin,
                        int32_t yorigin)
{
    return AddFromFile(name, frames, precise, true, false, preload, xorigin, yorigin, true);
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorigin, int32_t yorigin)
{
    return ReplaceFromFile(index, name, frames, precise, transparent, smooth, preload, xorigin, yorigin, !transparent);
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload,
                         int32_t xorigin, int32_t yorigin)
{
    return ReplaceFromFile(index, name, frames, precise, true, false, preload, xorigin, yorigin, true);
}

int32_t Sprite_Duplicate(int32_t index)
{
    const CSprite* source = Sprite_Data(index);
    if (source == nullptr) return -1;
    const int32_t copy = AppendSlot();
    MapName(copy);
    CSprite* sprite = s_sprites[size_t(copy)].sprite.get();
    CSprite_Assign(sprite, s_sprites[size_t(index)].sprite.get());
    // Such a copy draws from entries it does not own and holds no images. When the read-back
    // works, textures and entries of its own are built; when it fails, the copy keeps the entries
    // it was assigned.
    if (sprite->images.empty() && sprite->hasEntryList && !sprite->entriesOwned) {
        // A copy of the list, as the original is cleared before the scales are needed.
        const std::vector<TPE*> remembered = sprite->entries;
        if (CSprite_ReadBackFrames(sprite)) {
            sprite->entries.clear();
            sprite->hasEntryList = false;
            CSprite_InitTextures(sprite);
            CSprite_BuildEntries(sprite);
            // The copy draws at the size the game data's entries drew at.
            for (size_t i = 0; i < sprite->ownedEntries.size() && i < remembered.size(); ++i) {
                if (remembered[i] == nullptr) continue;
                const int32_t k = GR_TPE_Scale(*remembered[i]);
                TPE& entry = sprite->ownedEntries[i];
                // An entry 32 wide whose remembered entry has a scale of 2 becomes 64 wide, and ow
                // takes the same 64.
                entry.CropWidth = int16_t(entry.CropWidth * k);
                entry.CropHeight = int16_t(entry.CropHeight * k);
                entry.ow = entry.CropWidth;
                entry.oh = entry.CropHeight;
            }
        }
    }
    Bind(copy);
    Sprite_Changed(copy);
    return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    // The source must hold a sprite, while the destination only has to be an existing slot and
    // gets a sprite if it is empty.
    if (source < 0 || size_t(source) >= s_sprites.size() || destination < 0 ||
        size_t(destination) >= s_sprites.size() || s_sprites[size_t(source)].sprite == nullptr)
        return false;
    // Assigning a sprite to itself succeeds at once, so CSprite_Assign is not called with the same
    // sprite on both sides.
    if (destination == source) return true;
    SpriteSlot& slot = s_sprites[size_t(destination)];
    if (slot.sprite == nullptr) slot.sprite = std::make_unique<CSprite>();
    CSprite_Assign(slot.sprite.get(), s_sprites[size_t(source)].sprite.get());
    Bind(destination);
    Sprite_Changed(destination);
    return true;
}

int32_t Sprite_AddEmpty()
{
    const int32_t index = AppendSlot();
    MapName(index);
    Sprite_Changed(index);
    return index;
}

bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index)) return false;
    // Goes first, because the lookup needs the name that is cleared below.
    UnmapName(index);
    SpriteSlot& slot = s_sprites[size_t(index)];
    slot.sprite.reset();
    slot.name.clear();
    // The facts go before the hook runs, so whoever it tells already finds the sprite missing.
    // Sprite_Changed cannot be used here, since it returns when the slot has no sprite.
    WorldSprite_Remove(index);
    WorldSprite_Changed(index);
    return true;
}

void Sprite_Changed(int32_t index)
{
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    // Published before the hook is called: instances that recompute their boxes would otherwise
    // read the old facts.
    Sprite_PublishFacts(index);
    WorldSprite_Changed(index);
}

// Builds the facts from nothing and replaces the whole slot, so no old value survives. Byte masks
// are copied, so a later change to the sprite's masks reaches the world only when this runs again.
void Sprite_PublishFacts(int32_t index)
{
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    SpriteFacts facts;
    facts.frame_count = sprite->kind == kSpriteKindSkeletal ? 1 : sprite->frameCount;
    facts.width = sprite->width;
    facts.height = sprite->height;
    facts.xorigin = sprite->xorigin;
    facts.yorigin = sprite->yorigin;
    facts.bbox_left = sprite->bboxLeft;
    facts.bbox_top = sprite->bboxTop;
    facts.bbox_right = sprite->bboxRight;
    facts.bbox_bottom = sprite->bboxBottom;
    facts.sprite_kind = sprite->kind;
    // Stored masks stay packed in the game data, which both sides read.
    if (sprite->precise && CSprite_UsesStoredMasks(sprite)) {
        facts.packed_masks = sprite->storedMasks;
        facts.packed_mask_count = sprite->storedMaskCount;
    } else if (sprite->precise) {
        facts.masks = sprite->masks;
    }
    // A precise sprite without masks never fails a test: its box decides. A
    // skeleton's bounding boxes are its mask.
    if (sprite->precise && (SpriteFacts_HasMasks(facts) || sprite->kind == kSpriteKindSkeletal))
        facts.collision_kind = kSpriteCollisionPrecise;
    else if (sprite->rotatedBox)
        facts.collision_kind = kSpriteCollisionRotatedRect;
    WorldSprite_Set(index, std::move(facts));
}

void Sprite_DrawExt(int32_t index, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha)
{
    CSprite* sprite = Sprite_Data(index);
    // Only a missing sprite is reported. One that has no frames yet, such as a download still
    // under way, is passed on and dropped silently by the frame count test in CSprite_DrawExt.
    if (sprite == nullptr) {
        g_pDebugConsole->Output("Trying to draw non-existing sprite.\n");
        return;
    }
    CSprite_DrawExt(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}
