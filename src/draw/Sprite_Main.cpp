#include "draw/Sprite_Main.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code/GameData_Info.h"
#include "draw/Sprite_Class.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "world/World_Services.h"

namespace {

struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;  // null: an empty slot
    std::string name;
};
std::vector<SpriteSlot> s_sprites;

}  // namespace

bool Sprite_Load(ByteReader& chunk)
{
    Sprite_FreeAll();
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no sprite count");
    if (!chunk.require(count, 4)) return chunk.fail("%u sprites do not fit the chunk", count);
    const bool newerFormat = g_GameDataHeader.newerRuntimeModel;
    s_sprites.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!chunk.u32(offset)) return chunk.fail("sprite %u offset", i);
        if (offset == 0) continue;

        auto sprite = std::make_unique<CSprite>();
        if (!CSprite_LoadFromChunk(sprite.get(), chunk, offset, newerFormat)) {
            Sprite_FreeAll();
            return chunk.fail("sprite %u at %u cannot be read", i, offset);
        }
        uint32_t nameAt;
        const char* name = nullptr;
        ByteReader head = chunk.Window(offset, 4, "SPRT");
        if (!head.u32(nameAt) || !chunk.textAt(nameAt, name)) {
            Sprite_FreeAll();
            return chunk.fail("sprite %u name at %u lies outside the data", i, nameAt);
        }
        SpriteSlot& slot = s_sprites[i];
        slot.name = name != nullptr ? name : "";
        sprite->name = slot.name.c_str();
        sprite->index = int32_t(i);
        if (sprite->kind != kSpriteKindBitmap)
            g_pDebugConsole->Output("SPRT: sprite %s is of an unsupported kind (%d)\n", sprite->name, sprite->kind);
        slot.sprite = std::move(sprite);
        Sprite_PublishFacts(int32_t(i));
    }
    return true;
}

int32_t Sprite_Number()
{
    return int32_t(s_sprites.size());
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

CSprite* Sprite_Data(int32_t index)
{
    if (index < 0 || size_t(index) >= s_sprites.size()) return nullptr;
    return s_sprites[size_t(index)].sprite.get();
}

const char* Sprite_Name(int32_t index)
{
    return Sprite_Exists(index) ? s_sprites[size_t(index)].name.c_str() : nullptr;
}

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_sprites.size(); ++i)
        if (s_sprites[i].sprite != nullptr && s_sprites[i].name == name) return int32_t(i);
    return -1;
}

void Sprite_FreeAll()
{
    s_sprites.clear();
    WorldSprite_Clear();
}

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
    if (sprite->precise) {
        CSprite_UnpackMasks(sprite);
        facts.masks = sprite->masks;
    }
    // A precise sprite without masks never fails a test: its box decides.
    if (sprite->precise && !facts.masks.empty())
        facts.collision_kind = kSpriteCollisionPrecise;
    else if (sprite->rotatedBox)
        facts.collision_kind = kSpriteCollisionRotatedRect;
    WorldSprite_Set(index, facts);
}

void Sprite_DrawExt(int32_t index, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha)
{
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        g_pDebugConsole->Output("Trying to draw non-existing sprite.\n");
        return;
    }
    CSprite_DrawExt(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}
