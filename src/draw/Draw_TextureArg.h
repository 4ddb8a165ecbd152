// The texture a builtin's texture argument names: -1 none, a texture id, or
// the handle of a texture-page entry, whose page is meant.
#pragma once

#include <cstdint>

struct TextureRecord;

TextureRecord* Draw_TextureOfHandle(int64_t handle);
