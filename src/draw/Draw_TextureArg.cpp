/*
 * Resolves a numeric texture argument to a texture record or null, trying small values as texture
 * ids and larger ones as page entry handles.
 */
#include "draw/Draw_TextureArg.h"

#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Texture.h"

TextureRecord* Draw_TextureOfHandle(int64_t handle)
{
    if (handle >= 0 && handle <= kDrawMaxTextureId && GR_Texture_Exists(int32_t(handle)))
        return GR_Texture_Get(int32_t(handle));
    const DrawTextureHooks& hooks = Draw_GetTextureHooks();
    // An id that names no texture ends here instead of being tried as a handle.
    if (handle <= kDrawMaxTextureId || hooks.entryFromHandle == nullptr) return nullptr;
    const TPE* entry = hooks.entryFromHandle(handle);
    return entry != nullptr && GR_Texture_Exists(entry->tp) ? GR_Texture_Get(entry->tp) : nullptr;
}
