// Sprites for tests: fills the world's sprite table for the life of the
// double and empties it again. Masks are drawn as rows of text, '#' set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "world/World_Services.h"

class SpriteDouble {
public:
    SpriteDouble() { WorldSprite_Clear(); }
    ~SpriteDouble() { WorldSprite_Clear(); }
    SpriteDouble(const SpriteDouble&) = delete;
    SpriteDouble& operator=(const SpriteDouble&) = delete;

    // A rectangle-collision sprite of the size with its box and origin.
    static SpriteFacts Box(int32_t width, int32_t height, int32_t xorigin, int32_t yorigin, int32_t left,
                           int32_t top, int32_t right, int32_t bottom, int32_t frames = 1)
    {
        SpriteFacts facts;
        facts.frame_count = frames;
        facts.width = width;
        facts.height = height;
        facts.xorigin = xorigin;
        facts.yorigin = yorigin;
        facts.bbox_left = left;
        facts.bbox_top = top;
        facts.bbox_right = right;
        facts.bbox_bottom = bottom;
        return facts;
    }

    // A precise sprite from mask rows, one frame per list; its box is the
    // extent of the set pixels.
    static SpriteFacts Precise(int32_t xorigin, int32_t yorigin,
                               std::initializer_list<std::vector<std::string>> frames)
    {
        SpriteFacts facts;
        facts.collision_kind = kSpriteCollisionPrecise;
        facts.frame_count = int32_t(frames.size());
        facts.xorigin = xorigin;
        facts.yorigin = yorigin;
        facts.bbox_left = facts.bbox_top = 1 << 30;
        facts.bbox_right = facts.bbox_bottom = -1;
        for (const std::vector<std::string>& rows : frames) {
            facts.height = int32_t(rows.size());
            facts.width = rows.empty() ? 0 : int32_t(rows[0].size());
            std::vector<uint8_t> mask;
            for (int32_t y = 0; y < facts.height; ++y) {
                for (int32_t x = 0; x < facts.width; ++x) {
                    bool set = x < int32_t(rows[size_t(y)].size()) && rows[size_t(y)][size_t(x)] == '#';
                    mask.push_back(set ? 1 : 0);
                    if (!set) continue;
                    facts.bbox_left = x < facts.bbox_left ? x : facts.bbox_left;
                    facts.bbox_top = y < facts.bbox_top ? y : facts.bbox_top;
                    facts.bbox_right = x > facts.bbox_right ? x : facts.bbox_right;
                    facts.bbox_bottom = y > facts.bbox_bottom ? y : facts.bbox_bottom;
                }
            }
            facts.masks.push_back(mask);
        }
        return facts;
    }

    void Add(int32_t sprite, const SpriteFacts& facts) { WorldSprite_Set(sprite, facts); }
};
