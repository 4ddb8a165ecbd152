/*
 * Puts attachments into skeleton slots by name and builds new ones from sprite frames. A created
 * attachment is stored in the instance together with a one-region atlas of its own, and a slot
 * refers to it by plain pointer, so it has to stay in the created list while a slot uses it.
 * Setting and finding can draw on both the skeleton's own attachments and the created ones.
 */
#include "draw/skeleton/Skeleton_Attachment.h"

#include <memory>

#include "draw/Sprite_Class.h"
#include "draw/skeleton/Skeleton_Atlas.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/Console.h"
#include "gpu/GR_Texture.h"

namespace {

const SkAttachment* FindCreated(const CSkeletonInstance* s, const std::string& name)
{
    for (const SkAttachmentPtr& a : s->created)
        if (a->name == name) return a.get();
    return nullptr;
}

// The frame's texture-page entry and its texture, or null for a sprite that
// has none to give.
const TPE* FrameEntry(const CSprite* sprite, int32_t frame, const GR_TextureEntry*& texture)
{
    if (!sprite->hasEntryList || sprite->entries.empty() || sprite->frameCount < 1) return nullptr;
    // Wraps negative frames, so -1 with 4 frames gives 3. The entry list may be shorter than
    // frameCount, hence the check that follows.
    const size_t index = size_t((frame % sprite->frameCount + sprite->frameCount) % sprite->frameCount);
    const TPE* entry = index < sprite->entries.size() ? sprite->entries[index] : nullptr;
    texture = entry != nullptr ? GR_Texture_GetEntry(entry->tp) : nullptr;
    return texture != nullptr && texture->record != nullptr ? entry : nullptr;
}

}  // namespace

bool CSkeletonInstance_SetAttachment(CSkeletonInstance* s, const std::string& slot, const std::string& name,
                                     bool createdOnly)
{
    const int32_t index = SkSkeletonData_FindSlot(*s->sprite->data, slot);
    if (index < 0) return false;
    // An empty name goes to the skeleton even with createdOnly. Otherwise the skeleton's own
    // attachments are tried first and the created ones after.
    if (name.empty() || !createdOnly) {
        if (SkSkeleton_SetAttachment(s->skeleton, slot, name)) return true;
    }
    const SkAttachment* made = FindCreated(s, name);
    if (made == nullptr) return false;
    s->skeleton.slots[size_t(index)].attachment = made;
    return true;
}

bool CSkeletonInstance_FindAttachment(const CSkeletonInstance* s, const std::string& slot, const std::string& name)
{
    // Created attachments are tied to no slot, so a match here counts before the slot is even
    // looked up. The search after it covers all skins of the data.
    if (FindCreated(s, name) != nullptr) return true;
    const SkSkeletonData& data = *s->sprite->data;
    const int32_t index = SkSkeletonData_FindSlot(data, slot);
    if (index < 0) return false;
    for (const SkSkin& skin : data.skins)
        if (SkSkin_Find(&skin, index, name) != nullptr) return true;
    return false;
}

void CSkeletonInstance_CreateAttachmentFromSprite(CSkeletonInstance* s, const std::string& name,
                                                  const CSprite* sprite, int32_t frame, float xorigin, float yorigin,
                                                  float xscale, float yscale, float rotation)
{
    const char* spriteName = sprite->name != nullptr ? sprite->name : "";
    const GR_TextureEntry* texture = nullptr;
    const TPE* e = FrameEntry(sprite, frame, texture);
    if (e == nullptr) {
        g_pOutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // The frame's rectangle is the whole region of an atlas of its own; the
    // texture stays the sprite's.
    auto atlas = std::make_shared<SkAtlas>();
    // Keeps ~SkAtlas from freeing a texture page that belongs to the sprite.
    atlas->ownsTextures = false;
    atlas->pages.push_back({spriteName, texture->record->width, texture->record->height, int32_t(e->tp)});
    SkAtlasRegion region;
    region.name = name;
    region.width = region.originalWidth = e->w;
    region.height = region.originalHeight = e->h;
    region.u = float(e->x) * texture->scaleU;
    region.v = float(e->y) * texture->scaleV;
    region.u2 = float(e->x + e->w) * texture->scaleU;
    region.v2 = float(e->y + e->h) * texture->scaleV;
    atlas->regions.push_back(region);

    auto a = std::make_shared<SkAttachment>();
    a->name = name;
    a->type = kSkRegion;
    // Taken after the region is in the vector, which does not grow again; moving the shared
    // pointer below leaves the atlas itself in place.
    a->region = &atlas->regions[0];
    a->texture = int32_t(e->tp);
    a->width = float(e->w);
    a->height = float(e->h);
    // The origin is counted from the full frame, the entry from its own offset: xorigin 16 with
    // XOffset 4 gives x = 12.
    a->x = xorigin - float(e->XOffset);
    a->y = yorigin - float(e->YOffset);
    a->scaleX = xscale;
    a->scaleY = yscale;
    a->rotation = rotation;
    SkRegionAttachment_UpdateOffsets(*a);
    s->created.push_back(std::move(a));
    // Kept along with the attachment, whose region pointer leads into this atlas.
    s->createdAtlases.push_back(std::move(atlas));
}
