// fgpack: packs the game's authored assets (gamedata/) into one game-data
// container. Usage: fgpack GAMEDATA_FOLDER OUTPUT_FILE [FONT_FILE] [--room FILE]...
//
// Each --room adds the room of that file (named for it, without ".json") after
// the asset table's rooms: a test's own room, packed with the whole game
// around it, takes no index of the game's.
//
// The asset table (assets.json) fixes every slot of every kind in index order;
// sprites take their frames from sprites/<name>/N.png (a sprite's "page" or
// "screen" names the art it is packed with, see PlaceSprites), backgrounds
// their pictures from backgrounds/<name>.png, rooms their layout (and their
// background slots) from rooms/<name>.json, sound effects their WAV bytes from sounds/, shaders their
// GLSL texts from shaders/, extension packages from extensions.json, and fonts are rasterised from the TrueType file
// here. Objects' events and rooms' creation code name the game's compiled
// functions; the code list (code.txt) turns those names into code indices.
// Streamed sounds (the music) are only named: the build places their files
// beside the executable. A sprite or sound slot without authored data becomes a
// placeholder of its kind (a background too), so that no index shifts; a room needs its own file. The same sources always give the same
// bytes: nothing depends on the clock, the file system's order or addresses.
#include <json-c/json.h>
#include <png.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/FormWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageSize = 4096;
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "fgpack: %s\n", message.c_str());
    std::exit(1);
}

// Pixels as red, green, blue, alpha bytes, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Image ReadPNG(const fs::path& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) Fail("cannot read " + path.string());
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
        Fail("cannot decode " + path.string() + ": " + png.message);
    return image;
}

// A page's PNG with the packer's mark put in after its header: an empty
// private chunk that tells the game its pixel data was written here, so the
// zlib stream's own check may be skipped (each chunk's CRC still guards the
// bytes). The chunk is unsafe to copy: an editor that changes the image drops it.
std::vector<uint8_t> MarkedAsPacked(const std::vector<uint8_t>& png)
{
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR's length, type, data and CRC
    if (png.size() < kAfterHeader) Fail("cannot encode a texture page");
    const uint8_t mark[] = {0, 0, 0, 0, 'o', 'c', 'P', 'K'};
    const uLong crc = crc32(crc32(0, nullptr, 0), mark + 4, 4);
    std::vector<uint8_t> out(png.begin(), png.begin() + long(kAfterHeader));
    out.insert(out.end(), std::begin(mark), std::end(mark));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
    out.insert(out.end(), png.begin() + long(kAfterHeader), png.end());
    return out;
}

std::vector<uint8_t> WritePNG(const Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Room for the largest file the encoder can make, so that the page is
    // compressed once (asking for the size first compresses it twice).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr))
        Fail("cannot encode a texture page");
    bytes.resize(size);
    return MarkedAsPacked(bytes);
}

// Texture pages filled shelf by shelf, in the order images are added.
class PagePacker {
public:
    // Places the image; returns the index of its entry.
    size_t Add(const Image& image)
    {
        if (image.width > kPageSize || image.height > kPageSize) Fail("an image is larger than a texture page");
        if (m_pages.empty() || m_fresh || !Fits(image)) NewPage();
        m_fresh = false;
        if (m_x + image.width > kPageSize) {
            m_x = 0;
            m_y += m_shelf;
            m_shelf = 0;
        }
        Image& page = m_pages.back();
        for (int row = 0; row < image.height; ++row)
            std::memcpy(&page.rgba[(size_t(m_y + row) * kPageSize + m_x) * 4],
                        &image.rgba[size_t(row) * image.width * 4], size_t(image.width) * 4);
        FormPageEntry entry;
        entry.x = int16_t(m_x);
        entry.y = int16_t(m_y);
        entry.width = entry.targetWidth = entry.fullWidth = int16_t(image.width);
        entry.height = entry.targetHeight = entry.fullHeight = int16_t(image.height);
        entry.page = int16_t(m_pages.size() - 1);
        m_entries.push_back(entry);
        // One pixel apart, so filtering never pulls in a neighbour.
        m_x += image.width + 1;
        m_shelf = std::max(m_shelf, image.height + 1);
        return m_entries.size() - 1;
    }

    // The next image starts a page of its own.
    void StartPage() { m_fresh = true; }
    size_t PageCount() const { return m_pages.size(); }

    const std::vector<FormPageEntry>& Entries() const { return m_entries; }

    // Each page cut down to what its images cover, keeping the gap after its
    // last column and row: a page is never larger than its art needs.
    std::vector<FormTexturePage> Pages() const
    {
        std::vector<FormTexturePage> pages;
        for (size_t i = 0; i < m_pages.size(); ++i) pages.push_back({0, 0, WritePNG(Cropped(i))});
        return pages;
    }

private:
    Image Cropped(size_t index) const
    {
        Image cropped;
        cropped.width = cropped.height = 1;
        for (const FormPageEntry& entry : m_entries) {
            if (size_t(entry.page) != index) continue;
            cropped.width = std::max(cropped.width, std::min(entry.x + entry.width + 1, kPageSize));
            cropped.height = std::max(cropped.height, std::min(entry.y + entry.height + 1, kPageSize));
        }
        const Image& page = m_pages[index];
        cropped.rgba.resize(size_t(cropped.width) * size_t(cropped.height) * 4);
        for (int row = 0; row < cropped.height; ++row)
            std::memcpy(&cropped.rgba[size_t(row) * cropped.width * 4], &page.rgba[size_t(row) * kPageSize * 4],
                        size_t(cropped.width) * 4);
        return cropped;
    }

    bool Fits(const Image& image) const
    {
        if (m_x + image.width <= kPageSize) return m_y + image.height <= kPageSize;
        return m_y + m_shelf + image.height <= kPageSize;
    }
    void NewPage()
    {
        Image page;
        page.width = page.height = kPageSize;
        page.rgba.assign(size_t(kPageSize) * kPageSize * 4, 0);
        m_pages.push_back(std::move(page));
        m_x = m_y = m_shelf = 0;
    }

    std::vector<Image> m_pages;
    std::vector<FormPageEntry> m_entries;
    int m_x = 0, m_y = 0, m_shelf = 0;
    bool m_fresh = false;
};

json_object* ReadJSON(const fs::path& path)
{
    json_object* root = json_object_from_file(path.c_str());
    if (root == nullptr) Fail("cannot parse " + path.string() + ": " + json_util_get_last_err());
    return root;
}

json_object* Member(json_object* object, const char* key)
{
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

int Int(json_object* object, const char* key, int fallback)
{
    json_object* value = Member(object, key);
    return value != nullptr ? json_object_get_int(value) : fallback;
}

double Real(json_object* object, const char* key, double fallback)
{
    json_object* value = Member(object, key);
    return value != nullptr ? json_object_get_double(value) : fallback;
}

bool Bool(json_object* object, const char* key, bool fallback)
{
    json_object* value = Member(object, key);
    return value != nullptr ? json_object_get_boolean(value) : fallback;
}

std::string Text(json_object* object, const char* key)
{
    json_object* value = Member(object, key);
    return value != nullptr ? json_object_get_string(value) : std::string();
}

// The slots of one kind, in index order.
std::vector<json_object*> Slots(json_object* table, const char* kind)
{
    std::vector<json_object*> slots;
    json_object* list = Member(table, kind);
    if (list == nullptr) return slots;
    if (!json_object_is_type(list, json_type_array)) Fail(std::string("\"") + kind + "\" is not a list");
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        json_object* slot = json_object_array_get_idx(list, i);
        if (Text(slot, "name").empty()) Fail(std::string(kind) + " slot " + std::to_string(i) + " has no name");
        slots.push_back(slot);
    }
    return slots;
}

std::map<std::string, int32_t> IndexByName(const std::vector<json_object*>& slots, const char* kind)
{
    std::map<std::string, int32_t> index;
    for (size_t i = 0; i < slots.size(); ++i)
        if (!index.emplace(Text(slots[i], "name"), int32_t(i)).second)
            Fail(std::string(kind) + " \"" + Text(slots[i], "name") + "\" is listed twice");
    return index;
}

// The slot of a named asset; -1 for no name. An unknown name stops the pack,
// after `where` (a file and the entry in it) when given.
int32_t Lookup(const std::map<std::string, int32_t>& index, const std::string& name, const char* what,
               const std::string& where = {})
{
    if (name.empty()) return -1;
    auto found = index.find(name);
    if (found == index.end())
        Fail((where.empty() ? "" : where + ": ") + what + " \"" + name + "\" is not in the asset table");
    return found->second;
}

// A frame where no art is authored yet: a grey box with a lighter outline.
Image PlaceholderFrame(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = edge ? 0xC0 : 0x60;
            p[3] = 0xFF;
        }
    return image;
}

FormSprite PackSprite(json_object* slot, const fs::path& folder, std::vector<Image>& images)
{
    FormSprite sprite;
    sprite.name = Text(slot, "name");
    sprite.width = Int(slot, "width", 1);
    sprite.height = Int(slot, "height", 1);
    sprite.xorigin = Int(slot, "xorigin", 0);
    sprite.yorigin = Int(slot, "yorigin", 0);
    const int frames = std::max(1, Int(slot, "frames", 1));
    const fs::path art = folder / "sprites" / sprite.name;
    for (int i = 0; i < frames; ++i) {
        const fs::path file = art / (std::to_string(i) + ".png");
        Image image = fs::exists(file) ? ReadPNG(file) : PlaceholderFrame(sprite.width, sprite.height);
        if (image.width != sprite.width || image.height != sprite.height)
            Fail(file.string() + " is not " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height));
        images.push_back(std::move(image));
    }
    // Precise masks: every pixel with any alpha is solid, and the bounding
    // box is the box of those pixels over all frames.
    int left = sprite.width, top = sprite.height, right = -1, bottom = -1;
    for (const Image& image : images) {
        std::vector<std::string> rows(size_t(sprite.height), std::string(size_t(sprite.width), '.'));
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x)
                if (image.rgba[(size_t(y) * sprite.width + x) * 4 + 3] != 0) {
                    rows[size_t(y)][size_t(x)] = '#';
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        sprite.masks.push_back(std::move(rows));
    }
    if (right < 0) left = top = right = bottom = 0;
    sprite.left = left;
    sprite.right = right;
    sprite.top = top;
    sprite.bottom = bottom;
    // A collision box set by hand ("collision_box": left, top, right,
    // bottom, inclusive): a rectangle mask of that box in every frame,
    // whatever the pictures hold.
    if (json_object* box = Member(slot, "collision_box")) {
        if (!json_object_is_type(box, json_type_array) || json_object_array_length(box) != 4)
            Fail(sprite.name + ": \"collision_box\" is not four numbers");
        int edge[4];
        for (size_t i = 0; i < 4; ++i) edge[i] = json_object_get_int(json_object_array_get_idx(box, i));
        if (edge[0] < 0 || edge[1] < 0 || edge[2] >= sprite.width || edge[3] >= sprite.height || edge[0] > edge[2] ||
            edge[1] > edge[3])
            Fail(sprite.name + ": the collision box does not lie inside the sprite");
        sprite.left = edge[0];
        sprite.top = edge[1];
        sprite.right = edge[2];
        sprite.bottom = edge[3];
        sprite.bboxMode = 2;
        sprite.collisionKind = 0;
        for (std::vector<std::string>& rows : sprite.masks)
            for (int y = 0; y < sprite.height; ++y)
                for (int x = 0; x < sprite.width; ++x)
                    rows[size_t(y)][size_t(x)] = x >= edge[0] && x <= edge[2] && y >= edge[1] && y <= edge[3] ? '#' : '.';
    }
    return sprite;
}

// A background: its picture, or a placeholder of its slot's size.
FormBackground PackBackground(json_object* slot, const fs::path& folder, Image& image)
{
    FormBackground background;
    background.name = Text(slot, "name");
    const int width = Int(slot, "width", 1), height = Int(slot, "height", 1);
    const fs::path file = folder / "backgrounds" / (background.name + ".png");
    image = fs::exists(file) ? ReadPNG(file) : PlaceholderFrame(width, height);
    if (image.width != width || image.height != height)
        Fail(file.string() + " is not " + std::to_string(width) + " x " + std::to_string(height));
    return background;
}

// Sprites that share a "page" name go together on a page of their own, first,
// because some drawing reads one of them through another's texture. Then the
// sprites of each "screen" follow on pages of their own (as many as they
// fill), so that a screen makes only its own pages when it is first drawn;
// the rest follow, tallest frame first. Groups go in name order.
std::vector<std::vector<size_t>> PlaceSprites(const std::vector<json_object*>& slots,
                                              const std::vector<std::vector<Image>>& images, PagePacker& pages)
{
    std::vector<std::vector<size_t>> entries(slots.size());
    auto place = [&](size_t i) {
        for (const Image& image : images[i]) entries[i].push_back(pages.Add(image));
    };
    std::map<std::string, std::vector<size_t>> groups, screens;
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string page = Text(slots[i], "page"), screen = Text(slots[i], "screen");
        if (!page.empty() && !screen.empty()) Fail(Text(slots[i], "name") + " names both a page and a screen");
        if (!page.empty()) groups[page].push_back(i);
        if (!screen.empty()) screens[screen].push_back(i);
    }
    for (const auto& [group, members] : groups) {
        pages.StartPage();
        const size_t before = pages.PageCount();
        for (size_t i : members) place(i);
        if (pages.PageCount() != before + 1) Fail("the sprites of page \"" + group + "\" do not fit one texture page");
    }
    for (const auto& [screen, members] : screens) {
        pages.StartPage();
        for (size_t i : members) place(i);
    }
    // The rest go tallest first: a shelf then holds frames of about its
    // height, where index order left short frames on shelves made tall by one
    // and the page half empty (every screen that draws any of them makes it).
    std::vector<std::pair<size_t, size_t>> rest;  // sprite, frame
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!Text(slots[i], "page").empty() || !Text(slots[i], "screen").empty()) continue;
        entries[i].resize(images[i].size());
        for (size_t frame = 0; frame < images[i].size(); ++frame) rest.emplace_back(i, frame);
    }
    std::stable_sort(rest.begin(), rest.end(), [&](const auto& a, const auto& b) {
        return images[a.first][a.second].height > images[b.first][b.second].height;
    });
    pages.StartPage();
    for (const auto& [i, frame] : rest) entries[i][frame] = pages.Add(images[i][frame]);
    return entries;
}

FormFont PackFont(json_object* slot, FT_Library library, const std::string& fontFile, PagePacker& pages,
                  size_t& entry)
{
    FormFont font;
    font.name = Text(slot, "name");
    font.typeface = Text(slot, "typeface");
    font.size = Int(slot, "size", 12);
    font.bold = Bool(slot, "bold", false);
    font.first = 32;
    font.last = 127;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) Fail("cannot open the font " + fontFile);
    // Sizes are in points at the usual 96 dots an inch, as the font scripts mean them.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(font.size * 64), 96, 96);
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);
    // One row of glyph cells, then the rows wrapped at the page width.
    struct Cell {
        uint16_t character;
        Image image;
        int left, top, advance;
    };
    std::vector<Cell> cells;
    for (uint16_t c = font.first; c < font.last; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        Cell cell{c, {}, face->glyph->bitmap_left, ascent - face->glyph->bitmap_top,
                  int(face->glyph->advance.x >> 6)};
        cell.image.width = std::max(1, int(face->glyph->advance.x >> 6));
        cell.image.height = lineHeight;
        cell.image.rgba.assign(size_t(cell.image.width) * cell.image.height * 4, 0);
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x) {
                const int px = int(x) + std::max(0, cell.left), py = int(y) + cell.top;
                if (px < 0 || py < 0 || px >= cell.image.width || py >= cell.image.height) continue;
                uint8_t* p = &cell.image.rgba[(size_t(py) * cell.image.width + px) * 4];
                p[0] = p[1] = p[2] = 0xFF;
                p[3] = bitmap.buffer[y * unsigned(bitmap.pitch) + x];
            }
        cells.push_back(std::move(cell));
    }
    FT_Done_Face(face);
    // The glyph image: cells side by side, wrapped at 1024 pixels.
    Image sheet;
    int x = 0, y = 0;
    for (const Cell& cell : cells) {
        if (x + cell.image.width > 1024) {
            x = 0;
            y += lineHeight + 1;
        }
        FormGlyph glyph;
        glyph.character = cell.character;
        glyph.x = int16_t(x);
        glyph.y = int16_t(y);
        glyph.width = int16_t(cell.image.width);
        glyph.height = int16_t(cell.image.height);
        glyph.shift = int16_t(cell.advance);
        glyph.offset = int16_t(std::min(0, cell.left));
        font.glyphs.push_back(glyph);
        x += cell.image.width + 1;
        sheet.width = std::max(sheet.width, x);
    }
    sheet.height = y + lineHeight;
    sheet.rgba.assign(size_t(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const FormGlyph& glyph = font.glyphs[i];
        const Image& image = cells[i].image;
        for (int row = 0; row < image.height; ++row)
            std::memcpy(&sheet.rgba[(size_t(glyph.y + row) * sheet.width + glyph.x) * 4],
                        &image.rgba[size_t(row) * image.width * 4], size_t(image.width) * 4);
    }
    entry = pages.Add(sheet);
    return font;
}

// The code list (code.txt): the game's compiled functions in code-index order,
// the list the build makes the link record's code table from.
struct CodeList {
    std::vector<std::string> names;
    std::map<std::string, int32_t> index;
};

CodeList ReadCodeList(const fs::path& path)
{
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path.string());
    CodeList list;
    std::string line;
    while (std::getline(in, line)) {
        const size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos || line[begin] == '#') continue;
        const std::string name = line.substr(begin, line.find_last_not_of(" \t\r") + 1 - begin);
        if (!list.index.emplace(name, int32_t(list.names.size())).second)
            Fail(path.string() + ": \"" + name + "\" is listed twice");
        list.names.push_back(name);
    }
    return list;
}

int32_t CodeIndex(const CodeList& code, const std::string& name, const std::string& where)
{
    auto found = code.index.find(name);
    if (found == code.index.end()) Fail(where + ": \"" + name + "\" is not in the code list");
    return found->second;
}

// The scripts of the game data: the code list's scripts, each naming its own
// code index.
std::vector<FormScript> PackScripts(const CodeList& code)
{
    const std::string prefix = "fsl_Script_";
    std::vector<FormScript> scripts;
    for (size_t i = 0; i < code.names.size(); ++i)
        if (code.names[i].compare(0, prefix.size(), prefix) == 0)
            scripts.push_back(FormScript{code.names[i].substr(prefix.size()), uint32_t(i)});
    return scripts;
}

// An event of an object, from the name of the compiled function that handles
// it: fsl_Object_<object>_<Event>_<subtype>.
void AddEvent(FormObject& object, const CodeList& code, const std::string& function)
{
    static const char* const kTypes[] = {"Create", "Destroy", "Alarm", "Step", "Collision",
                                         "Keyboard", "Mouse", "Other", "Draw", "KeyPress",
                                         "KeyRelease", "Trigger", "CleanUp", "", "PreCreate"};
    const int32_t index = CodeIndex(code, function, object.name);
    const std::string prefix = "fsl_Object_" + object.name + "_";
    const size_t cut = function.rfind('_');
    if (function.compare(0, prefix.size(), prefix) != 0 || cut < prefix.size() ||
        cut + 1 >= function.size() ||
        function.find_first_not_of("0123456789", cut + 1) != std::string::npos)
        Fail(object.name + ": \"" + function + "\" is not an event of this object");
    const std::string type = function.substr(prefix.size(), cut - prefix.size());
    const size_t t = size_t(std::find(std::begin(kTypes), std::end(kTypes), type) - std::begin(kTypes));
    if (t == std::size(kTypes) || type.empty()) Fail(object.name + ": no event type \"" + type + "\"");
    if (object.events.size() <= t) object.events.resize(t + 1);
    object.events[t].push_back(FormObjectEvent{std::stoi(function.substr(cut + 1)), {index}});
}

FormObject PackObject(json_object* slot, const std::map<std::string, int32_t>& sprites,
                      const std::map<std::string, int32_t>& objects, const CodeList& code)
{
    FormObject object;
    object.name = Text(slot, "name");
    const int32_t sprite = Lookup(sprites, Text(slot, "sprite"), "sprite");
    object.sprite = uint32_t(sprite);
    object.mask = Lookup(sprites, Text(slot, "mask"), "sprite");
    const int32_t parent = Lookup(objects, Text(slot, "parent"), "object");
    object.parent = parent < 0 ? -100 : parent;
    object.depth = Int(slot, "depth", 0);
    object.visible = Bool(slot, "visible", true);
    object.solid = Bool(slot, "solid", false);
    object.persistent = Bool(slot, "persistent", false);
    if (json_object* physics = Member(slot, "physics")) {
        object.physicsEnabled = true;
        object.sensor = Bool(physics, "sensor", false);
        object.shape = Int(physics, "shape", 1);
        object.density = float(Real(physics, "density", 0.5));
        object.restitution = float(Real(physics, "restitution", 0.1));
        object.group = Int(physics, "group", 0);
        object.linearDamping = float(Real(physics, "linear_damping", 0.1));
        object.angularDamping = float(Real(physics, "angular_damping", 0.1));
        object.friction = float(Real(physics, "friction", 0.2));
        object.kinematic = Bool(physics, "kinematic", false);
        if (json_object* points = Member(physics, "points"))
            for (size_t i = 0; i < json_object_array_length(points); ++i) {
                json_object* point = json_object_array_get_idx(points, i);
                object.points.emplace_back(float(json_object_get_double(json_object_array_get_idx(point, 0))),
                                           float(json_object_get_double(json_object_array_get_idx(point, 1))));
            }
    }
    // Its events: the compiled functions that handle them, by name.
    if (json_object* events = Member(slot, "events"))
        for (size_t i = 0; i < json_object_array_length(events); ++i)
            AddEvent(object, code, json_object_get_string(json_object_array_get_idx(events, i)));
    return object;
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) Fail("cannot read " + path.string());
    return bytes;
}

// A tenth of a second of silence as 16-bit mono PCM at 22050 Hz, for a sound
// whose file is not authored yet.
std::vector<uint8_t> SilentWav()
{
    constexpr uint32_t kRate = 22050, kSamples = kRate / 10, kData = kSamples * 2;
    std::vector<uint8_t> wav;
    auto text = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    auto word = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(uint8_t(v >> (8 * i)));
    };
    text("RIFF");
    word(36 + kData, 4);
    text("WAVE");
    text("fmt ");
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // mono
    word(kRate, 4);
    word(kRate * 2, 4);
    word(2, 2);
    word(16, 2);
    text("data");
    word(kData, 4);
    wav.resize(wav.size() + kData, 0);
    return wav;
}

// A sound: streamed ones name their Ogg file, which lies beside the
// executable; the others carry their WAV bytes in the audio chunk.
FormSound PackSound(json_object* slot, const fs::path& folder, std::vector<std::vector<uint8_t>>& blocks)
{
    FormSound sound;
    sound.name = Text(slot, "name");
    const std::string file = Text(slot, "file");
    sound.volume = float(Real(slot, "volume", 1.0));
    if (Bool(slot, "streamed", false)) {
        if (file.empty()) Fail("the streamed sound \"" + sound.name + "\" names no file");
        sound.kind = 100;
        sound.extension = ".ogg";
        sound.fileName = file;
        return sound;
    }
    sound.kind = 101;
    sound.extension = ".wav";
    sound.fileName = file.empty() ? sound.name + ".wav" : file;
    const fs::path path = folder / "sounds" / sound.fileName;
    blocks.push_back(fs::exists(path) ? ReadBytes(path) : SilentWav());
    sound.block = int32_t(blocks.size() - 1);
    return sound;
}

// A shader: its vertex and fragment programs in desktop GLSL, from the files
// of shaders/ that the slot names ("vertex", "fragment"), by default
// <name>.vertex.glsl and <name>.fragment.glsl.
FormShader PackShader(json_object* slot, const fs::path& folder)
{
    FormShader shader;
    shader.name = Text(slot, "name");
    const std::pair<const char*, int> stages[] = {{"vertex", 2}, {"fragment", 3}};
    for (const auto& [stage, text] : stages) {
        std::string file = Text(slot, stage);
        if (file.empty()) file = shader.name + "." + stage + ".glsl";
        const fs::path path = folder / "shaders" / file;
        if (!fs::exists(path)) Fail("the shader \"" + shader.name + "\" needs " + path.string());
        const std::vector<uint8_t> bytes = ReadBytes(path);
        shader.texts[text].assign(bytes.begin(), bytes.end());
        if (shader.texts[text].find('\0') != std::string::npos)
            Fail(path.string() + " has a zero byte in its text");
    }
    return shader;
}

// Where each instance of a room file is written: the line of its "object"
// key, one per instance, so a refusal can point at the instance's line.
class RoomSource {
public:
    explicit RoomSource(const fs::path& file) : m_file(file)
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int32_t line = 1;
        const std::string key = "\"object\"";
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\n') ++line;
            else if (text.compare(at, key.size(), key) == 0) m_lines.push_back(line);
        }
    }

    // "<file>:<line>" of instance i.
    std::string Where(size_t i) const
    {
        return m_file.string() + ":" + std::to_string(i < m_lines.size() ? m_lines[i] : 1);
    }
    std::string ShortWhere(size_t i) const
    {
        return m_file.filename().string() + ":" + std::to_string(i < m_lines.size() ? m_lines[i] : 1);
    }

private:
    fs::path m_file;
    std::vector<int32_t> m_lines;
};

// Instance ids are one series over all rooms. The rooms' files give some ids
// (those the game's code knows); every other instance takes the next id that
// no file gives, so an authored id never collides with a generated one.
class InstanceIds {
public:
    void Reserve(int32_t id, const RoomSource& source, size_t instance)
    {
        const auto [first, fresh] = m_reserved.emplace(id, source.ShortWhere(instance));
        if (!fresh)
            Fail(source.Where(instance) + ": the instance id " + std::to_string(id) + " is used twice (first in " +
                 first->second + ")");
    }
    int32_t Next()
    {
        while (m_reserved.count(m_next) != 0) ++m_next;
        return m_next++;
    }

private:
    std::map<int32_t, std::string> m_reserved;
    int32_t m_next = 100001;
};

fs::path RoomFile(const fs::path& folder, json_object* slot)
{
    const std::string own = Text(slot, "file");
    return own.empty() ? folder / "rooms" / (Text(slot, "name") + ".json") : fs::path(own);
}

void ReserveRoomIds(json_object* slot, const fs::path& folder, InstanceIds& ids)
{
    const fs::path file = RoomFile(folder, slot);
    const RoomSource lines(file);
    json_object* source = ReadJSON(file);
    json_object* instances = Member(source, "instances");
    for (size_t i = 0; instances != nullptr && i < json_object_array_length(instances); ++i)
        if (json_object* id = Member(json_object_array_get_idx(instances, i), "id"))
            ids.Reserve(json_object_get_int(id), lines, i);
    json_object_put(source);
}

// A room's creation code is its own function fsl_Room_<room>_Create, and an
// instance's creation code a function of its room's,
// fsl_RoomCC_<room>_<number>_Create. Another room's code, an object's event,
// or instance code as the room's (or the other way round) would run against
// what it was never written for: the runner refuses such a binding.
int32_t RoomCodeIndex(const CodeList& code, const std::string& name, const std::string& room, bool instance,
                      const std::string& where)
{
    bool own = false;
    if (instance) {
        const std::string prefix = "fsl_RoomCC_" + room + "_", suffix = "_Create";
        own = name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
              name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
              std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end() - std::ptrdiff_t(suffix.size()),
                          [](char c) { return c >= '0' && c <= '9'; });
    } else {
        own = name == "fsl_Room_" + room + "_Create";
    }
    if (!own)
        Fail(where + ": the " + (instance ? "instance " : "") + "creation code \"" + name + "\" is not room " + room +
             "'s");
    return CodeIndex(code, name, where);
}

// An id no placed instance of any room takes: the largest id a room file
// gives, or the top of the series the rest take, whichever is higher. The
// instances the game makes as it runs are numbered after it.
int32_t LastPlacedIdBound(const std::vector<json_object*>& roomSlots, const fs::path& folder)
{
    int32_t largest = 100000, count = 0;
    for (json_object* slot : roomSlots) {
        json_object* source = ReadJSON(RoomFile(folder, slot));
        json_object* instances = Member(source, "instances");
        for (size_t i = 0; instances != nullptr && i < json_object_array_length(instances); ++i, ++count)
            if (json_object* id = Member(json_object_array_get_idx(instances, i), "id"))
                largest = std::max(largest, json_object_get_int(id));
        json_object_put(source);
    }
    return std::max(largest, 100000 + count);
}

// Every room of the asset table has its own file: a room packed from nothing
// would be a black screen with no way out.
void RequireRoomFile(json_object* slot, const fs::path& folder)
{
    const fs::path file = RoomFile(folder, slot);
    if (!fs::exists(file)) Fail(file.string() + ": the room " + Text(slot, "name") + " has no file");
}

// A room's background slots, in order, from its source's "backgrounds" list:
// visible, foreground, background index, x, y, tiled across, tiled down,
// speed x, speed y, and a word the runner does not read. A slot the source
// leaves out shows nothing: index -1, since index 0 is a background.
void PackRoomBackgrounds(json_object* source, const fs::path& file,
                         const std::map<std::string, int32_t>& backgrounds, FormRoom& room)
{
    for (std::vector<uint32_t>& words : room.backgrounds) words = {0, 0, uint32_t(-1), 0, 0, 0, 0, 0, 0, 0};
    json_object* list = Member(source, "backgrounds");
    if (list == nullptr) return;
    if (!json_object_is_type(list, json_type_array)) Fail(file.string() + ": \"backgrounds\" is not a list");
    const size_t count = json_object_array_length(list);
    if (count > room.backgrounds.size())
        Fail(file.string() + ": " + std::to_string(count) + " background slots, more than a room's " +
             std::to_string(room.backgrounds.size()));
    for (size_t i = 0; i < count; ++i) {
        json_object* entry = json_object_array_get_idx(list, i);
        const std::string where = file.string() + ": background slot " + std::to_string(i);
        const std::string name = Text(entry, "background");
        if (name.empty()) Fail(where + " names no background");
        room.backgrounds[i] = {uint32_t(Bool(entry, "visible", true)), uint32_t(Bool(entry, "foreground", false)),
                               uint32_t(Lookup(backgrounds, name, "background", where)),
                               uint32_t(Int(entry, "x", 0)), uint32_t(Int(entry, "y", 0)),
                               uint32_t(Bool(entry, "tile_x", false)), uint32_t(Bool(entry, "tile_y", false)),
                               uint32_t(Int(entry, "speed_x", 0)), uint32_t(Int(entry, "speed_y", 0)),
                               0};
    }
}

// A room, from its own file.
FormRoom PackRoom(json_object* slot, const fs::path& folder, const std::map<std::string, int32_t>& objects,
                  const std::map<std::string, int32_t>& backgrounds, const CodeList& code, InstanceIds& ids)
{
    FormRoom room;
    room.name = Text(slot, "name");
    const fs::path file = RoomFile(folder, slot);
    json_object* source = ReadJSON(file);
    room.width = Int(source, "width", room.width);
    room.height = Int(source, "height", room.height);
    room.speed = Int(source, "speed", room.speed);
    room.colour = uint32_t(Int(source, "colour", 0));
    room.persistent = Bool(source, "persistent", false);
    PackRoomBackgrounds(source, file, backgrounds, room);
    if (json_object* physics = Member(source, "physics")) {
        room.physics = true;
        room.gravityX = float(Real(physics, "gravity_x", 0.0));
        room.gravityY = float(Real(physics, "gravity_y", 0.0));
        room.pixToMeters = float(Real(physics, "pixels_to_metres", 0.1));
    }
    if (json_object* view = Member(source, "view0")) {
        // visible, view x, y, w, h, port x, y, w, h, border x, y, speed x,
        // y, the followed object. A view follows what its room's source
        // names, with that source's borders and speeds (-1: no limit).
        room.flags |= 1;
        const int32_t followed = Lookup(objects, Text(view, "follow"), "object", file.string() + ": view0 follows the");
        std::vector<uint32_t>& words = room.views[0];
        words = {1,
                 uint32_t(Int(view, "x", 0)), uint32_t(Int(view, "y", 0)),
                 uint32_t(Int(view, "width", room.width)), uint32_t(Int(view, "height", room.height)),
                 0, 0,
                 uint32_t(Int(view, "port_width", Int(view, "width", room.width))),
                 uint32_t(Int(view, "port_height", Int(view, "height", room.height))),
                 uint32_t(Int(view, "border_x", 0)), uint32_t(Int(view, "border_y", 0)),
                 uint32_t(Int(view, "speed_x", -1)), uint32_t(Int(view, "speed_y", -1)), uint32_t(followed)};
    }
    const std::string creation = Text(source, "creation_code");
    if (!creation.empty()) room.creationCode = RoomCodeIndex(code, creation, room.name, false, file.string());
    const RoomSource lines(file);
    json_object* instances = Member(source, "instances");
    for (size_t i = 0; instances != nullptr && i < json_object_array_length(instances); ++i) {
        json_object* placed = json_object_array_get_idx(instances, i);
        FormRoomInstance instance;
        const std::string object = Text(placed, "object");
        if (object.empty()) Fail(lines.Where(i) + ": an instance without an object");
        const auto known = objects.find(object);
        if (known == objects.end()) Fail(lines.Where(i) + ": the object \"" + object + "\" is not in the asset table");
        instance.object = known->second;
        instance.x = Int(placed, "x", 0);
        instance.y = Int(placed, "y", 0);
        instance.id = Member(placed, "id") != nullptr ? Int(placed, "id", 0) : ids.Next();
        instance.xscale = float(Real(placed, "xscale", 1.0));
        instance.yscale = float(Real(placed, "yscale", 1.0));
        instance.rotation = float(Real(placed, "angle", 0.0));
        const std::string creation = Text(placed, "creation_code");
        if (!creation.empty()) instance.creationCode = RoomCodeIndex(code, creation, room.name, true, lines.Where(i));
        room.instances.push_back(instance);
    }
    json_object_put(source);
    return room;
}

}  // namespace

// An argument or return type of an extension function: "string" or "real".
int32_t ExtensionType(const std::string& kind, const std::string& where)
{
    if (kind == "string") return 1;
    if (kind == "real") return 2;
    Fail(where + ": type \"" + kind + "\" is neither string nor real");
}

// The extension packages of extensions.json (none when the file is absent),
// each with its files and their functions in order.
std::vector<FormExtension> PackExtensions(const fs::path& folder)
{
    std::vector<FormExtension> packages;
    if (!fs::exists(folder / "extensions.json")) return packages;
    json_object* root = ReadJSON(folder / "extensions.json");
    for (json_object* packageSlot : Slots(root, "packages")) {
        FormExtension package;
        package.name = Text(packageSlot, "name");
        package.folderName = Text(packageSlot, "folder");
        package.className = Text(packageSlot, "class");
        for (json_object* fileSlot : Slots(packageSlot, "files")) {
            FormExtensionFile file;
            file.fileName = Text(fileSlot, "name");
            file.initName = Text(fileSlot, "init");
            file.finalName = Text(fileSlot, "final");
            file.kind = Int(fileSlot, "kind", 1);
            for (json_object* functionSlot : Slots(fileSlot, "functions")) {
                FormExtensionFunction function;
                function.name = Text(functionSlot, "name");
                const std::string where = file.fileName + " " + function.name;
                if (Member(functionSlot, "id") == nullptr) Fail(where + " has no id");
                function.id = Int(functionSlot, "id", 0);
                function.kind = Int(functionSlot, "kind", 12);
                function.externalName = Text(functionSlot, "external");
                if (function.externalName.empty()) function.externalName = function.name;
                function.returnType = ExtensionType(Text(functionSlot, "returns"), where);
                json_object* arguments = Member(functionSlot, "arguments");
                for (size_t i = 0; arguments != nullptr && i < json_object_array_length(arguments); ++i)
                    function.argumentTypes.push_back(
                        ExtensionType(json_object_get_string(json_object_array_get_idx(arguments, i)), where));
                file.functions.push_back(function);
            }
            package.files.push_back(file);
        }
        packages.push_back(package);
    }
    json_object_put(root);
    return packages;
}

int main(int argc, char** argv)
{
    std::vector<std::string> positional, extraRooms;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--room") positional.push_back(argv[i]);
        else if (i + 1 < argc) extraRooms.push_back(argv[++i]);
        else positional.clear();
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::fprintf(stderr, "usage: fgpack GAMEDATA_FOLDER OUTPUT_FILE [FONT_FILE] [--room FILE]...\n");
        return 2;
    }
    const fs::path folder = positional[0];
    const std::string output = positional[1];
    const std::string fontFile = positional.size() > 2 ? positional[2] : kDefaultFont;
    json_object* table = ReadJSON(folder / "assets.json");
    const CodeList code = ReadCodeList(folder / "code.txt");
    const std::vector<json_object*> spriteSlots = Slots(table, "sprites");
    const std::vector<json_object*> backgroundSlots = Slots(table, "backgrounds");
    const std::vector<json_object*> fontSlots = Slots(table, "fonts");
    const std::vector<json_object*> soundSlots = Slots(table, "sounds");
    const std::vector<json_object*> shaderSlots = Slots(table, "shaders");
    const std::vector<json_object*> objectSlots = Slots(table, "objects");
    std::vector<json_object*> roomSlots = Slots(table, "rooms"), extraSlots;
    for (const std::string& file : extraRooms) {
        json_object* slot = json_object_new_object();
        json_object_object_add(slot, "name", json_object_new_string(fs::path(file).stem().string().c_str()));
        json_object_object_add(slot, "file", json_object_new_string(file.c_str()));
        roomSlots.push_back(slot);
        extraSlots.push_back(slot);
    }
    const std::map<std::string, int32_t> spriteIndex = IndexByName(spriteSlots, "sprite");
    const std::map<std::string, int32_t> objectIndex = IndexByName(objectSlots, "object");
    const std::map<std::string, int32_t> backgroundIndex = IndexByName(backgroundSlots, "background");
    IndexByName(fontSlots, "font");
    IndexByName(roomSlots, "room");
    for (json_object* slot : roomSlots) RequireRoomFile(slot, folder);
    IndexByName(soundSlots, "sound");
    IndexByName(shaderSlots, "shader");

    FormWriter form;
    FormGen8 header;
    header.width = uint32_t(Int(table, "window_width", 1280));
    header.height = uint32_t(Int(table, "window_height", 720));
    for (size_t i = 0; i < roomSlots.size(); ++i) header.roomOrder.push_back(uint32_t(i));
    header.lastInstanceId = uint32_t(LastPlacedIdBound(roomSlots, folder));
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    form.AddEXTN(PackExtensions(folder));

    PagePacker pages;
    std::vector<FormSprite> sprites;
    std::vector<std::vector<Image>> spriteImages(spriteSlots.size());
    for (size_t i = 0; i < spriteSlots.size(); ++i) sprites.push_back(PackSprite(spriteSlots[i], folder, spriteImages[i]));
    const std::vector<std::vector<size_t>> spriteEntries = PlaceSprites(spriteSlots, spriteImages, pages);
    // A background is drawn only in the rooms that show it: the backgrounds
    // share pages of their own, in index order, which those rooms alone make.
    std::vector<FormBackground> backgrounds;
    std::vector<size_t> backgroundEntries;
    pages.StartPage();
    for (json_object* slot : backgroundSlots) {
        Image image;
        backgrounds.push_back(PackBackground(slot, folder, image));
        backgroundEntries.push_back(pages.Add(image));
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) Fail("FreeType cannot start");
    std::vector<FormFont> fonts;
    std::vector<size_t> fontEntries;
    // Nearly every screen writes text: the fonts' sheets share pages of their own.
    pages.StartPage();
    for (json_object* slot : fontSlots) {
        size_t entry = 0;
        fonts.push_back(PackFont(slot, library, fontFile, pages, entry));
        fontEntries.push_back(entry);
    }
    FT_Done_FreeType(library);

    std::vector<FormLabel> labels;
    // The texture reader patches the page entries it has met: they go first.
    form.AddTPAG(pages.Entries(), &labels);
    form.AddTXTR(pages.Pages());
    for (size_t i = 0; i < sprites.size(); ++i)
        for (size_t entry : spriteEntries[i]) sprites[i].frames.push_back(labels[entry]);
    for (size_t i = 0; i < fonts.size(); ++i) fonts[i].entry = labels[fontEntries[i]];
    for (size_t i = 0; i < backgrounds.size(); ++i) backgrounds[i].entry = labels[backgroundEntries[i]];
    form.AddSPRT(sprites);
    form.AddBGND(backgrounds);
    form.AddFONT(fonts);

    std::vector<FormSound> sounds;
    std::vector<std::vector<uint8_t>> audio;
    for (json_object* slot : soundSlots) sounds.push_back(PackSound(slot, folder, audio));
    form.AddSOND(sounds);
    form.AddAUDO(audio);
    std::vector<FormShader> shaders;
    for (json_object* slot : shaderSlots) shaders.push_back(PackShader(slot, folder));
    form.AddSHDR(shaders);

    std::vector<FormObject> objects;
    for (json_object* slot : objectSlots)
        objects.push_back(PackObject(slot, spriteIndex, objectIndex, code));
    form.AddSCPT(PackScripts(code));
    form.AddOBJT(objects);
    std::vector<FormRoom> rooms;
    InstanceIds ids;
    for (json_object* slot : roomSlots) ReserveRoomIds(slot, folder, ids);
    for (json_object* slot : roomSlots) rooms.push_back(PackRoom(slot, folder, objectIndex, backgroundIndex, code, ids));
    form.AddROOM(rooms);
    form.AddSTRG();
    json_object_put(table);

    const std::vector<uint8_t> data = form.Finish();
    for (json_object* slot : extraSlots) json_object_put(slot);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) Fail("cannot write " + output);
    return 0;
}
