// Fuzz target of the vector sprite reader over arbitrary bytes (a ".vvs"
// file's content): a block is read whole or refused, and the shapes of a
// block that was read answer point tests without reading outside them.
#include <cstddef>
#include <cstdint>

#include "draw/Sprite_Class.h"
#include "draw/Vector_Data.h"
#include "draw/Vector_Draw.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;

    CSprite sprite;
    ByteReader r(data, size, "vector");
    if (!CSprite_LoadVector(&sprite, r, 0, 0)) return 0;
    for (const VectorItem& item : sprite.vector->items)
        CSprite_CollideShape(&sprite, item.id, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    return 0;
}
