/*
 * Builds a room's layers from binary records. Room_LoadLayers reads the list of offsets, and
 * ReadLayer fills a pooled layer from each record's head, links it into the room and hands the
 * reader, now just past the head, to the reader for that layer type. Problems travel back as text,
 * where empty text means success, and the outermost step puts the layer's number in front.
 * Elements are linked but not prepared here: Room_PrepareLayers binds them to live instances
 * later.
 */
#include "world/Layer_Load.h"

#include "foundation/ByteReader.h"
#include "world/Layer_Main.h"
#include "world/Room_Class.h"

namespace {

// The nine four-byte fields that ReadLayer takes before the part that depends on the type.
constexpr size_t kLayerHead = 36;

// The top byte scaled to 0..1: 0x80 gives 128 / 255, about 0.502.
float Alpha(uint32_t colour)
{
    return float(colour >> 24) / 255.0f;
}

std::string ReadBackground(ByteReader r, CRoom* room, CLayer* layer)
{
    int32_t visible, foreground, sprite, htiled, vtiled, stretch, speedType;
    uint32_t colour;
    float index, speed;
    // Every field is read into a local first, so a short record returns before anything is taken
    // from the pool.
    if (!r.s32(visible) || !r.s32(foreground) || !r.s32(sprite) || !r.s32(htiled) || !r.s32(vtiled) ||
        !r.s32(stretch) || !r.u32(colour) || !r.f32(index) || !r.f32(speed) || !r.s32(speedType))
        return "background layer runs past the data";
    auto* e = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(kLayerBackground));
    e->name = layer->name;
    // The element owns this block; LayerPool_Give deletes it when the element goes back to its
    // pool.
    CLayerBackgroundData* d = e->data = new CLayerBackgroundData();
    d->visible = visible != 0;
    d->foreground = foreground != 0;
    d->spriteIndex = sprite;
    d->htiled = htiled != 0;
    d->vtiled = vtiled != 0;
    d->stretch = stretch != 0;
    // Stored as red in the high byte; kept with red low, like every blend.
    d->blend = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    d->alpha = Alpha(colour);
    d->imageIndex = index;
    d->imageSpeed = speed;
    d->speedType = speedType;
    Layer_AddElement(room, layer, e, false);
    return {};
}

std::string ReadInstances(ByteReader r, CRoom* room, CLayer* layer)
{
    uint32_t count = 0;
    // Checks room for all the ids at once, before any element is taken. That bounds the loop by
    // the data's real size and lets the reads inside it go unchecked.
    if (!r.u32(count) || !r.require(count, 4)) return "instance layer runs past the data";
    for (uint32_t i = 0; i < count; ++i) {
        auto* e = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(kLayerInstance));
        r.s32(e->instanceId);
        // Layer_LinkElement files the element under both its own id and its instance id, so both
        // must be set before the link.
        e->id = Layer_NextElementId();
        Layer_LinkElement(room, layer, e, false);
    }
    return {};
}

// Takes two readers: `r` stands in the layer's record, while `data` covers the whole block that
// the list and name offsets count from.
std::string ReadAssets(const ByteReader& data, ByteReader r, CRoom* room, CLayer* layer)
{
    uint32_t tileList = 0, spriteList = 0;
    if (!r.u32(tileList) || !r.u32(spriteList)) return "asset layer runs past the data";
    std::vector<ByteReader> tiles, sprites;
    std::string problem;
    // An offset of zero means no list. Both lists are checked before the first element is made, so
    // a bad sprite list leaves no tiles behind.
    if (tileList != 0) problem = Room_ReadList(data, tileList, 48, "layer tile", tiles);
    if (problem.empty() && spriteList != 0) problem = Room_ReadList(data, spriteList, 44, "layer sprite", sprites);
    if (!problem.empty()) return problem;
    for (ByteReader& t : tiles) {
        int32_t x, y, skip;
        uint32_t colour;
        auto* e = static_cast<CLayerTileElement*>(LayerPool_TakeElement(kLayerTile));
        // The reads go unchecked because Room_ReadList has already ensured the record size: twelve
        // fields of four bytes make the 48 asked for above, and a sprite's eleven make 44.
        t.s32(x);
        t.s32(y);
        t.s32(e->index);
        t.s32(e->left);
        t.s32(e->top);
        t.s32(e->width);
        t.s32(e->height);
        t.s32(skip);  // depth and tile id belong to old-style maps
        t.s32(skip);
        t.f32(e->xscale);
        t.f32(e->yscale);
        t.u32(colour);
        e->x = float(x);
        e->y = float(y);
        e->blend = colour & 0xFFFFFF;
        e->alpha = Alpha(colour);
        Layer_AddElement(room, layer, e, false);
    }
    for (ByteReader& s : sprites) {
        uint32_t nameAt = 0, colour = 0;
        int32_t x, y;
        const char* name = nullptr;
        s.u32(nameAt);
        // The name is checked before the element is taken, so a bad offset does not strand a
        // pooled record.
        if (!s.textAt(nameAt, name)) return "layer sprite name lies outside the data";
        auto* e = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(kLayerSprite));
        if (name != nullptr) e->name = name;
        s.s32(e->spriteIndex);
        s.s32(x);
        s.s32(y);
        s.f32(e->xscale);
        s.f32(e->yscale);
        s.u32(colour);
        s.f32(e->imageSpeed);
        s.s32(e->speedType);
        s.f32(e->imageIndex);
        s.f32(e->angle);
        e->x = float(x);
        e->y = float(y);
        e->blend = colour & 0xFFFFFF;
        e->alpha = Alpha(colour);
        e->id = Layer_NextElementId();
        Layer_LinkElement(room, layer, e, false);
    }
    return {};
}

std::string ReadTilemap(ByteReader r, CRoom* room, CLayer* layer)
{
    int32_t tileset, width, height;
    if (!r.s32(tileset) || !r.s32(width) || !r.s32(height)) return "tile layer runs past the data";
    // Negative sizes are refused before the casts, which would turn them into huge numbers. The
    // product is formed in 64 bits: 65536 x 65536 would be 0 in 32 bits and pass the check.
    if (width < 0 || height < 0 || !r.require(uint64_t(width) * uint64_t(height), 4))
        return Problem("tile map of %u x %u cells runs past the data", uint32_t(width), uint32_t(height));
    auto* e = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
    e->name = layer->name;
    e->tileset = tileset;
    e->width = width;
    e->height = height;
    e->cells.resize(size_t(width) * size_t(height));
    // The data runs row by row, the same order in which DrawMap indexes the cells.
    for (uint32_t& cell : e->cells) r.u32(cell);
    Layer_AddElement(room, layer, e, false);
    return {};
}

std::string ReadLayer(const ByteReader& data, ByteReader r, CRoom* room)
{
    uint32_t nameAt = 0;
    int32_t id, type, depth, visible;
    float x, y, hspeed, vspeed;
    const char* name = nullptr;
    if (!r.u32(nameAt) || !r.s32(id) || !r.s32(type) || !r.s32(depth) || !r.f32(x) || !r.f32(y) ||
        !r.f32(hspeed) || !r.f32(vspeed) || !r.s32(visible))
        return "layer runs past the data";
    if (!r.textAt(nameAt, name)) return "layer name lies outside the data";
    CLayer* layer = LayerPool_TakeLayer();
    layer->id = id;
    // Kept apart from the text so that Room_FindLayerByName can pass over layers that have no name
    // at all.
    layer->hasName = name != nullptr;
    if (name != nullptr) layer->name = name;
    layer->depth = depth;
    layer->xoffset = x;
    layer->yoffset = y;
    layer->hspeed = hspeed;
    layer->vspeed = vspeed;
    layer->visible = visible != 0;
    // In the list at once, so a refused element leaves nothing behind but a
    // room that its loader destroys whole.
    Room_InsertLayer(room, layer);
    // Moves the run-time counter past this id, so a layer created later does not take a loaded
    // layer's number.
    Layer_NoteLoadedLayerId(id);
    switch (type) {
    case 1: return ReadBackground(r, room, layer);
    case 2: return ReadInstances(r, room, layer);
    case 3: return ReadAssets(data, r, room, layer);
    case 4: return ReadTilemap(r, room, layer);
    default: return {};  // a layer without elements
    }
}

} // namespace

std::string Room_LoadLayers(const ByteReader& data, uint32_t offset, CRoom* room)
{
    // Comes before the test for an empty offset, so a room without layers also resets the global
    // tile mask and drops the script instance.
    LayerPools_Init();
    if (offset == 0) return {};
    std::vector<ByteReader> records;
    std::string problem = Room_ReadList(data, offset, kLayerHead, "layer", records);
    if (!problem.empty()) return problem;
    for (size_t i = 0; i < records.size(); ++i) {
        // The record's own reader may go past its head, up to the data's end.
        ByteReader record = data.From(records[i].blockOffset(), "ROOM");
        problem = ReadLayer(data, record, room);
        if (!problem.empty()) return Problem("layer %u: ", uint32_t(i)) + problem;
    }
    return {};
}
