// What the game gave the null device to draw, read back as quads: where a
// headless run drew a sprite (its panels, its signs) or a font's glyphs, in
// room pixels. The device keeps every draw until they are cleared.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Texture.h"
#include "gpu/null/GR_NullDevice.h"

namespace drawn_quads {

struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Every quad (six vertices) the null device was given since its draws were
// cleared, with the device texture it was drawn with, handed to `visit`.
template <typename Visit> void EachQuad(Visit visit)
{
    const CNullDevice& device = dynamic_cast<CNullDevice&>(*GR_Device());
    for (const CNullDevice::DrawRecord& draw : device.draws) {
        const size_t n = draw.vertices.size() / sizeof(Vert);
        std::vector<Vert> vertices(n);
        std::memcpy(vertices.data(), draw.vertices.data(), n * sizeof(Vert));
        for (size_t q = 0; q + 6 <= n; q += 6) visit(draw.texture0, &vertices[q]);
    }
}

inline void ClearDraws()
{
    dynamic_cast<CNullDevice&>(*GR_Device()).draws.clear();
}

// The smallest rectangle that holds a quad.
struct Rect {
    double left, top, right, bottom;
};

inline bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The quads drawn from any of the page entries since the draws were cleared:
// a quad is an entry's when its texture is the entry's page and the middle
// of its texture coordinates lies in the entry's part of the page.
inline std::vector<Rect> EntryQuads(const std::vector<const TPE*>& entries)
{
    struct Part {
        GRTexture texture;
        double u0, u1, v0, v1;
    };
    std::vector<Part> parts;
    for (const TPE* entry : entries) {
        const GR_TextureEntry* page = entry != nullptr ? GR_Texture_GetEntry(entry->tp) : nullptr;
        const TextureRecord* record = entry != nullptr ? GR_Texture_Get(entry->tp) : nullptr;
        if (page == nullptr || record == nullptr) continue;
        parts.push_back({record->texture, entry->x * page->scaleU, (entry->x + entry->w) * page->scaleU,
                         entry->y * page->scaleV, (entry->y + entry->h) * page->scaleV});
    }
    std::vector<Rect> quads;
    EachQuad([&](GRTexture texture, const Vert* quad) {
        double u = 0, v = 0;
        for (size_t k = 0; k < 6; ++k) {
            u += quad[k].u / 6.0;
            v += quad[k].v / 6.0;
        }
        bool ours = false;
        for (const Part& part : parts)
            ours = ours || (texture == part.texture && u >= part.u0 && u <= part.u1 && v >= part.v0 && v <= part.v1);
        if (!ours) return;
        Rect rect{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
        for (size_t k = 1; k < 6; ++k) {
            rect.left = std::min(rect.left, double(quad[k].x));
            rect.right = std::max(rect.right, double(quad[k].x));
            rect.top = std::min(rect.top, double(quad[k].y));
            rect.bottom = std::max(rect.bottom, double(quad[k].y));
        }
        quads.push_back(rect);
    });
    return quads;
}

// The quads drawn from any frame of `sprite` since the draws were cleared.
inline std::vector<Rect> SpriteQuads(int32_t sprite)
{
    const CSprite* data = Sprite_Data(sprite);
    return data != nullptr ? EntryQuads({data->entries.begin(), data->entries.end()}) : std::vector<Rect>{};
}

// The glyph quads drawn with game-data font `font` since the draws were
// cleared: one a character, each as wide as the pen's advance over it.
inline std::vector<Rect> FontQuads(int32_t font)
{
    const CFontFG* data = Font_Get(font);
    return data != nullptr ? EntryQuads({data->pageEntry}) : std::vector<Rect>{};
}

} // namespace drawn_quads
