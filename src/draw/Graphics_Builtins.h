// The registrars of the graphics builtins built here, and what they share
// with compiled game code and with room drawing.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;
struct TPE;

void Function_Sprite_Register();
void Function_Texture_Register();
void Function_BackgroundDraw_Register();

// The value of a texture handle (the pointer kind).
void Texture_SetHandle(RValue& result, int64_t handle);
// The count (8, or 4 for fonts) texture coordinates of an entry as an array:
// [left, top, right, bottom] on its page, its offset in the full image and
// the share of the full size it covers; the whole texture without an entry.
void Texture_EntryUVs(RValue& result, const TPE* entry, int32_t count);

// The frame a sprite builtin draws: a negative frame is the self instance's
// image index rounded down (0 without one).
int32_t Sprite_ResolveSelfFrame(const CInstance* self, int32_t frame);

// draw_self: the instance's sprite with its frame, place, scales, angle,
// blend colour and alpha; the instance is the one being drawn meanwhile.
// A missing sprite is reported.
void Instance_DrawSelf(CInstance* instance);

// The texture-page entry a texture handle names: one of the game data's
// entries or the default font's; null for a texture id or any other value.
TPE* Draw_EntryFromHandle(int64_t handle);
// The texture id a handle names: its entry's page, or the id itself; -1 for
// any other value.
int32_t Draw_TextureFromHandle(int64_t handle);
