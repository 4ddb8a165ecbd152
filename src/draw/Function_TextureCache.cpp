// The texture prefetch and flush builtins of sprites and backgrounds, the
// cache-size builtins (taken and ignored: textures are made whole) and the
// sprite playback-speed builtins. Missing assets and unusable arguments are
// written to the debug console, not reported as errors.
#include <cstdio>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Texture.h"

namespace {

using TextureAction = void (*)(TextureRecord* record);

// Prefetches or flushes the texture a frame's handle names: a texture id, or
// a texture-page entry whose page names it; -1 and empty records are skipped.
void ApplyToHandle(int64_t handle, TextureAction action)
{
    if (handle == -1) return;
    const int32_t texture = Draw_TextureFromHandle(handle);
    if (texture < 0 || texture >= GR_Texture_Count()) return;
    if (TextureRecord* record = GR_Texture_Get(texture)) action(record);
}

// One asset kind's texture walk and its console texts.
enum class Outcome { kDone, kMissing, kVector };
struct AssetKind {
    const char* missing;  // "Sprite id %d not found" / "Background id %d not found"
    Outcome (*apply)(int32_t index, TextureAction action);
};

Outcome ApplyToSprite(int32_t index, TextureAction action)
{
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return Outcome::kMissing;
    if (sprite->kind == kSpriteKindVector) return Outcome::kVector;
    for (int32_t frame = 0; frame < sprite->frameCount; ++frame)
        ApplyToHandle(CSprite_GetTexture(sprite, frame), action);
    return Outcome::kDone;
}

Outcome ApplyToBackground(int32_t index, TextureAction action)
{
    const CBackground* background = Background_Get(index);
    if (background == nullptr) return Outcome::kMissing;
    ApplyToHandle(CBackground_GetTexture(background), action);
    return Outcome::kDone;
}

const AssetKind kSprites{"Sprite id %d not found", ApplyToSprite};
const AssetKind kBackgrounds{"Background id %d not found", ApplyToBackground};

// One asset: 0, or -1 for a vector sprite.
double ApplyOne(const char* builtin, const AssetKind& kind, int32_t index, TextureAction action)
{
    switch (kind.apply(index, action)) {
    case Outcome::kMissing: {
        char what[64];
        std::snprintf(what, sizeof(what), kind.missing, index);
        g_pDebugConsole->Output("%s: %s\n", builtin, what);
        return 0.0;
    }
    case Outcome::kVector:
        g_pDebugConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", builtin, index);
        return -1.0;
    case Outcome::kDone:
        break;
    }
    return 0.0;
}

void Flush(TextureRecord* record)
{
    Texture_Flush(record);
}

void Prefetch(TextureRecord* record)
{
    Texture_Prefetch(record);
}

// sprite_prefetch(ind), sprite_flush(ind), background_prefetch(ind),
// background_flush(ind): a flush submits the pending batch first, which may
// still draw with the textures.
template <const char* Name, const AssetKind& Kind, TextureAction Action>
void F_One(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    if (Action == Flush) GR_FlushBatch();
    RValue_SetReal(&result, ApplyOne(Name, Kind, index, Action));
}

// The _multi forms: an array of one row of indices. Entries that are not
// numbers or name no asset are skipped; a vector sprite ends the call.
template <const char* Name, const AssetKind& Kind, TextureAction Action>
void F_Multi(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    if (argc < 1 || RValue_Kind(&argv[0]) != VALUE_ARRAY) {
        g_pDebugConsole->Output("%s: parameter should be array of sprite indices\n", Name);
        return;
    }
    const RefArray* array = argv[0].pRefArray;
    if (array == nullptr || array->rowCount != 1) {
        g_pDebugConsole->Output("%s: array parameter invalid\n", Name);
        return;
    }
    if (Action == Flush) GR_FlushBatch();
    const RefArrayRow& row = array->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const RValue& entry = row.elements[i];
        if (RValue_Kind(&entry) != VALUE_REAL) {
            g_pDebugConsole->Output("%s: array entry %d has wrong type\n", Name, i);
            continue;
        }
        RValue number = entry;  // a real: a plain copy
        const int32_t index = VVGetInt32(BuiltinArgs(1, &number), 0);
        if (ApplyOne(Name, Kind, index, Action) < 0.0) return;
    }
    RValue_SetReal(&result, 0.0);
}

constexpr char kSpritePrefetch[] = "sprite_prefetch";
constexpr char kSpriteFlush[] = "sprite_flush";
constexpr char kBackgroundPrefetch[] = "background_prefetch";
constexpr char kBackgroundFlush[] = "background_flush";
constexpr char kSpritePrefetchMulti[] = "sprite_prefetch_multi";
constexpr char kSpriteFlushMulti[] = "sprite_flush_multi";
constexpr char kBackgroundPrefetchMulti[] = "background_prefetch_multi";
constexpr char kBackgroundFlushMulti[] = "background_flush_multi";

// sprite_set_cache_size, sprite_set_cache_size_ext, font_set_cache_size,
// sprite_get_tpe: 0, nothing else.
void F_Ignored(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0.0);
}

CSprite* SpeedSprite(int32_t index)
{
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) g_pDebugConsole->Output("Sprite id %d not found\n", index);
    return sprite;
}

// sprite_set_speed(ind, speed, type)
void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSprite* sprite = SpeedSprite(VVGetInt32(args, 0));
    if (sprite == nullptr) return;
    sprite->playbackSpeed = VVGetFloat(args, 1);
    sprite->playbackSpeedType = VVGetInt32(args, 2);
}

// sprite_get_speed_type(ind), sprite_get_speed(ind): -1 for a missing sprite.
void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSprite* sprite = SpeedSprite(VVGetInt32(args, 0));
    RValue_SetReal(&result, sprite != nullptr ? double(sprite->playbackSpeedType) : -1.0);
}

void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSprite* sprite = SpeedSprite(VVGetInt32(args, 0));
    RValue_SetReal(&result, sprite != nullptr ? double(sprite->playbackSpeed) : -1.0);
}

} // namespace

// Binds the texture-cache and playback-speed builtins of the "Resource.." table.
void Function_TextureCache_Register()
{
    Function_Bind("sprite_prefetch", F_One<kSpritePrefetch, kSprites, Prefetch>);
    Function_Bind("sprite_flush", F_One<kSpriteFlush, kSprites, Flush>);
    Function_Bind("background_prefetch", F_One<kBackgroundPrefetch, kBackgrounds, Prefetch>);
    Function_Bind("background_flush", F_One<kBackgroundFlush, kBackgrounds, Flush>);
    Function_Bind("sprite_prefetch_multi", F_Multi<kSpritePrefetchMulti, kSprites, Prefetch>);
    Function_Bind("sprite_flush_multi", F_Multi<kSpriteFlushMulti, kSprites, Flush>);
    Function_Bind("background_prefetch_multi", F_Multi<kBackgroundPrefetchMulti, kBackgrounds, Prefetch>);
    Function_Bind("background_flush_multi", F_Multi<kBackgroundFlushMulti, kBackgrounds, Flush>);
    Function_Bind("sprite_set_cache_size", F_Ignored);
    Function_Bind("sprite_set_cache_size_ext", F_Ignored);
    Function_Bind("font_set_cache_size", F_Ignored);
    Function_Bind("sprite_get_tpe", F_Ignored);
    if (Function_NameApplies(kBuiltinNewerModel)) {
        Function_Bind("sprite_set_speed", F_SpriteSetSpeed);
        Function_Bind("sprite_get_speed_type", F_SpriteGetSpeedType);
        Function_Bind("sprite_get_speed", F_SpriteGetSpeed);
    }
}
