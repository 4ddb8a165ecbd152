// A texture atlas of a skeleton: pages (picture files and their textures)
// and named regions on them, read from the atlas text. The atlas owns its
// page textures unless it was told they are shared. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SkAtlasPage {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t texture = -1;
};

struct SkAtlasRegion {
    std::string name;
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

struct SkAtlas {
    std::vector<SkAtlasPage> pages;
    std::vector<SkAtlasRegion> regions;
    bool ownsTextures = true;
    SkAtlas() = default;
    SkAtlas(const SkAtlas&) = delete;
    SkAtlas& operator=(const SkAtlas&) = delete;
    ~SkAtlas();
};

// Reads the atlas text; false with the reason (and its line) for a damaged one.
bool SkAtlas_Read(const char* text, size_t length, SkAtlas& out, std::string& error);
const SkAtlasRegion* SkAtlas_FindRegion(const SkAtlas& atlas, const std::string& name);
// The regions' texture coordinates once the pages' sizes are known.
void SkAtlas_UpdateUVs(SkAtlas& atlas);
