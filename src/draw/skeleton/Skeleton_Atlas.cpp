/*
 * Reads a text list of pages and named regions and works out where each region lies on its page.
 * The reader goes line by line: a name at the start or after a blank line opens a page, a later
 * name opens a region, and lines with a colon set values of the one opened last. After the last
 * line, missing original sizes are taken from the packed ones and the texture coordinates are
 * computed; SkAtlas_UpdateUVs can be called again when page sizes change.
 */
#include "draw/skeleton/Skeleton_Atlas.h"

#include <cstdio>
#include <cstdlib>

#include "gpu/GR_Texture.h"

namespace {

// Atlases are small; a larger one is damaged or hostile.
constexpr size_t kMaxAtlasEntries = 65536;
// Holding each number within 65536 either way keeps sums such as x + width far inside int32_t.
constexpr int32_t kMaxAtlasSize = 1 << 16;

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// "a, b" or "a,b" as whole numbers within the atlas limits.
bool Pair(const std::string& value, int32_t& a, int32_t& b)
{
    const char* p = value.c_str();
    char* end = nullptr;
    const long x = std::strtol(p, &end, 10);
    if (end == p) return false;
    while (*end == ' ') ++end;
    if (*end != ',') return false;
    p = end + 1;
    const long y = std::strtol(p, &end, 10);
    if (end == p || Trim(end) != "") return false;
    // A number too large for long comes back from strtol as the nearest limit and is rejected
    // here. a and b are written only once both numbers are good.
    if (x < -kMaxAtlasSize || x > kMaxAtlasSize || y < -kMaxAtlasSize || y > kMaxAtlasSize) return false;
    a = int32_t(x);
    b = int32_t(y);
    return true;
}

}  // namespace

SkAtlas::~SkAtlas()
{
    // Shared textures are left to their owner; a negative texture means the page has none.
    if (!ownsTextures) return;
    for (SkAtlasPage& page : pages)
        if (page.texture >= 0) GR_Texture_Free(page.texture);
}

bool SkAtlas_Read(const char* text, size_t length, SkAtlas& out, std::string& error)
{
    size_t at = 0, line = 0;
    bool expectPage = true;
    SkAtlasRegion* region = nullptr;
    auto fail = [&](const char* what) {
        char buffer[160];
        std::snprintf(buffer, sizeof(buffer), "atlas line %zu: %s", line, what);
        error = buffer;
        return false;
    };
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        const std::string raw(text + at, end - at);
        at = end + 1;
        ++line;
        const std::string s = Trim(raw);
        if (s.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        const size_t colon = s.find(':');
        if (colon == std::string::npos) {
            if (out.pages.size() + out.regions.size() >= kMaxAtlasEntries) return fail("too many entries");
            if (expectPage) {
                out.pages.push_back(SkAtlasPage{s});
                expectPage = false;
                region = nullptr;
            } else {
                if (out.pages.empty()) return fail("a region before any page");
                out.regions.push_back(SkAtlasRegion{});
                // Points into the vector, where a push_back may move the elements, so it is set
                // anew for each region.
                region = &out.regions.back();
                region->name = s;
                region->page = int32_t(out.pages.size() - 1);
            }
            continue;
        }
        if (out.pages.empty() || expectPage) return fail("a setting before any page");
        const std::string key = Trim(s.substr(0, colon)), value = Trim(s.substr(colon + 1));
        if (region == nullptr) {
            if (key == "size" && !Pair(value, out.pages.back().width, out.pages.back().height))
                return fail("page size");
            continue;
        }
        bool ok = true;
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            ok = Pair(value, region->x, region->y);
        } else if (key == "size") {
            ok = Pair(value, region->width, region->height);
        } else if (key == "orig") {
            ok = Pair(value, region->originalWidth, region->originalHeight);
        } else if (key == "offset") {
            ok = Pair(value, region->offsetX, region->offsetY);
        }
        if (!ok) return fail("region numbers");
        if (region->width < 0 || region->height < 0 || region->x < 0 || region->y < 0) return fail("region rectangle");
    }
    for (SkAtlasRegion& r : out.regions) {
        if (r.originalWidth == 0) r.originalWidth = r.width;
        if (r.originalHeight == 0) r.originalHeight = r.height;
    }
    SkAtlas_UpdateUVs(out);
    if (out.pages.empty()) return fail("no page");
    return true;
}

void SkAtlas_UpdateUVs(SkAtlas& atlas)
{
    for (SkAtlasRegion& r : atlas.regions) {
        const SkAtlasPage& page = atlas.pages[size_t(r.page)];
        // A page with no size yet leaves its regions' coordinates as they were, until a later call
        // after the size is set.
        if (page.width <= 0 || page.height <= 0) continue;
        const float w = float(page.width), h = float(page.height);
        r.u = float(r.x) / w;
        r.v = float(r.y) / h;
        // A rotated region lies on its side, so its height runs along x: with x 100, width 30,
        // height 10 and a page width of 200, u2 is 110 / 200 = 0.55 instead of 0.65.
        r.u2 = float(r.x + (r.rotate ? r.height : r.width)) / w;
        r.v2 = float(r.y + (r.rotate ? r.width : r.height)) / h;
    }
}

const SkAtlasRegion* SkAtlas_FindRegion(const SkAtlas& atlas, const std::string& name)
{
    for (const SkAtlasRegion& r : atlas.regions)
        if (r.name == name) return &r;
    return nullptr;
}
