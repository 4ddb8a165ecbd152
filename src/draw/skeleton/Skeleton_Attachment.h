// Attachments of an instance's skeleton state by name: those of the data's
// skins, and region attachments made at run time from sprite frames, each on
// a one-page atlas of its own over the frame's texture. The state owns what
// it made; the textures stay the sprite's. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CSprite;
class CSkeletonInstance;

// Shows the attachment of that name on the slot: unless createdOnly, from the
// current skin, then every skin of the data in order; then the first made at
// run time with the name. An empty name clears the slot. False, changing
// nothing, for an unknown slot or name.
bool CSkeletonInstance_SetAttachment(CSkeletonInstance* s, const std::string& slot, const std::string& name,
                                     bool createdOnly);
// Whether a skin has the name for the slot, or an attachment made at run time
// has it (those serve every slot).
bool CSkeletonInstance_FindAttachment(const CSkeletonInstance* s, const std::string& slot, const std::string& name);
// A region attachment of that name made from the sprite's frame (wrapped by
// its frame count): the frame's rectangle on its texture, placed on the bone
// at (origin - the frame's offset in the untrimmed image), scaled and turned.
// A sprite without texture-page entries makes nothing and says so on the
// output console.
void CSkeletonInstance_CreateAttachmentFromSprite(CSkeletonInstance* s, const std::string& name,
                                                  const CSprite* sprite, int32_t frame, float xorigin, float yorigin,
                                                  float xscale, float yscale, float rotation);
