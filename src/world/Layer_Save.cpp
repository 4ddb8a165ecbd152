/*
 * Writes a room's layers to a buffer as an untagged run of values and rebuilds them from it.
 * Writer and reader must name the same fields in the same order, since a value added on one side
 * alone shifts what follows. Each group of records is led by its count. Loading has two stages:
 * reading fills the room with elements under provisional ids, and a separate numbering pass, made
 * once the load is accepted, draws the final ids from the shared counter.
 */
#include "world/Layer_Save.h"

#include <climits>
#include <string>
#include <vector>

#include "world/Layer_Main.h"
#include "world/Room_Class.h"
#include "world/Save_Stream.h"

namespace {

// Elements are sorted into one bucket per kind first, because each kind has its own record layout
// and its count must come before its records. Four buckets are written; elements of other kinds
// are left out without a trace in the save.
void WriteLayer(IBuffer* b, const CLayer* layer)
{
    PutS32(b, layer->id);
    if (layer->hasName) IBuffer_WriteString(b, layer->name.c_str());
    else IBuffer_WriteString(b, nullptr);
    PutS32(b, layer->depth);
    for (float v : {layer->xoffset, layer->yoffset, layer->hspeed, layer->vspeed}) PutF32(b, v);
    PutFlag(b, layer->visible);
    PutFlag(b, layer->dynamic);
    for (int32_t v : {layer->beginScript, layer->endScript, layer->shader}) PutS32(b, v);

    std::vector<const CLayerElement*> byKind[8];
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (e->kind >= 0 && e->kind < 8) byKind[e->kind].push_back(e);

    // A background element without data has nothing to write, so it is dropped before the count is
    // taken. Counting the bucket itself would announce more records than follow.
    std::vector<const CLayerBackgroundData*> backgrounds;
    for (const CLayerElement* e : byKind[kLayerBackground])
        if (const CLayerBackgroundData* d = static_cast<const CLayerBackgroundElement*>(e)->data) backgrounds.push_back(d);
    PutS32(b, int32_t(backgrounds.size()));
    for (const CLayerBackgroundData* d : backgrounds) {
        for (int32_t v : {int32_t(d->visible), int32_t(d->foreground), d->spriteIndex, int32_t(d->htiled),
                          int32_t(d->vtiled)})
            PutS32(b, v);
        PutF32(b, d->xscale);
        PutF32(b, d->yscale);
        PutFlag(b, d->stretch);
        // The colour goes through a signed value and is cast back on reading, which keeps its
        // bits: 0xFFFFFFFF is written as -1 and returns as 0xFFFFFFFF.
        PutS32(b, int32_t(d->blend));
        for (float v : {d->alpha, d->imageIndex, d->imageSpeed}) PutF32(b, v);
        PutS32(b, d->speedType);
    }

    PutS32(b, int32_t(byKind[kLayerTilemap].size()));
    for (const CLayerElement* e : byKind[kLayerTilemap]) {
        const auto* map = static_cast<const CLayerTilemapElement*>(e);
        PutS32(b, map->tileset);
        PutText(b, map->name.c_str());
        PutF32(b, map->x);
        PutF32(b, map->y);
        PutS32(b, map->width);
        PutS32(b, map->height);
        PutF32(b, map->frame);
        // No cell count is written. The reader takes width times height cells, so the array must
        // hold exactly that many or the mask and all later values are read from the wrong place.
        for (uint32_t cell : map->cells) PutU32(b, cell);
        PutU32(b, map->mask);
    }

    PutS32(b, int32_t(byKind[kLayerSprite].size()));
    for (const CLayerElement* e : byKind[kLayerSprite]) {
        const auto* s = static_cast<const CLayerSpriteElement*>(e);
        PutS32(b, s->spriteIndex);
        PutF32(b, s->imageSpeed);
        PutS32(b, s->speedType);
        for (float v : {s->xscale, s->yscale, s->angle}) PutF32(b, v);
        PutU32(b, s->blend);
        for (float v : {s->alpha, s->x, s->y}) PutF32(b, v);
    }

    PutS32(b, int32_t(byKind[kLayerTile].size()));
    for (const CLayerElement* e : byKind[kLayerTile]) {
        const auto* t = static_cast<const CLayerTileElement*>(e);
        PutFlag(b, t->visible);
        PutS32(b, t->index);
        PutF32(b, t->x);
        PutF32(b, t->y);
        PutS32(b, t->width);
        PutS32(b, t->height);
        for (float v : {t->xscale, t->yscale, t->reserved}) PutF32(b, v);
        PutU32(b, t->blend);
        PutF32(b, t->alpha);
        PutS32(b, t->left);
        PutS32(b, t->top);
    }
}

// The cast is unchecked: T must be the record type that belongs to the kind asked for.
template <class T> T* Take(int32_t kind)
{
    return static_cast<T*>(LayerPool_TakeElement(kind));
}

// Links a read element at the head; a failed read hands it back. Its id is
// the room's count of elements until the room is taken with the save
// (Room_NumberLoadedElements): a save refused later leaves the element id
// counter where it was.
bool Keep(SaveReader& r, CRoom* room, CLayer* layer, CLayerElement* element)
{
    // One test after a whole record is enough, as the read loops also stop on a failed reader;
    // that is why they ignore the result of this function.
    if (!r.ok()) {
        LayerPool_Give(element);
        return false;
    }
    element->id = int32_t(room->m_Layers.elements.size());
    Layer_LinkElement(room, layer, element, false);
    return true;
}

// Up to the insertion a failure leaves the room as it was. After it, the layer stays in the room
// with the elements kept so far, so a false result means a partly filled room.
bool ReadLayer(SaveReader& r, CRoom* room)
{
    const int32_t id = r.S32();
    // Layers are found by id in their room: a second layer of the id is refused.
    if (!r.ok() || Room_FindLayerById(room, id) != nullptr) return false;
    IBuffer* b = r.buffer();
    char* name = IBuffer_ReadString(b);
    // A missing string has to fail the reader too, or the null would reach the comparison below.
    if (name == nullptr) r.Fail();
    if (!r.ok()) return false;
    CLayer* layer = LayerPool_TakeLayer();
    layer->id = id;
    // A layer saved without a name comes back without one.
    layer->hasName = std::string(name) != kBufferMissingText;
    if (layer->hasName) layer->name = name;
    // The string read from the buffer belongs to this function and is copied into the layer before
    // it is released.
    MemoryManager_Free(name);
    layer->depth = r.S32();
    for (float* v : {&layer->xoffset, &layer->yoffset, &layer->hspeed, &layer->vspeed}) *v = r.F32();
    layer->visible = r.Flag();
    layer->dynamic = r.Flag();
    for (int32_t* v : {&layer->beginScript, &layer->endScript, &layer->shader}) *v = r.S32();
    // The layer is not in the room yet, so it goes straight back to the pool. Its depth must be
    // read by now, because the insertion places it by depth.
    if (!r.ok()) {
        LayerPool_Give(layer);
        return false;
    }
    // Its scripts are noted when its room starts running.
    Room_InsertLayer(room, layer);

    // Thirteen values of at least four bytes each make the smallest record, so a count too large
    // for the remaining bytes is refused before the loop. The other counts work alike, and their
    // factors must follow any change to the fields.
    const int32_t backgrounds = r.Count(13 * 4);
    for (int32_t i = 0; i < backgrounds && r.ok(); ++i) {
        auto* e = Take<CLayerBackgroundElement>(kLayerBackground);
        auto* d = e->data = new CLayerBackgroundData();
        d->visible = r.Flag();
        d->foreground = r.Flag();
        d->spriteIndex = r.S32();
        d->htiled = r.Flag();
        d->vtiled = r.Flag();
        d->xscale = r.F32();
        d->yscale = r.F32();
        d->stretch = r.Flag();
        d->blend = uint32_t(r.S32());
        d->alpha = r.F32();
        d->imageIndex = r.F32();
        d->imageSpeed = r.F32();
        d->speedType = r.S32();
        Keep(r, room, layer, e);
    }

    const int32_t maps = r.Count(8 * 4);
    for (int32_t i = 0; i < maps && r.ok(); ++i) {
        auto* e = Take<CLayerTilemapElement>(kLayerTilemap);
        e->tileset = r.S32();
        e->name = r.Text();
        e->x = r.F32();
        e->y = r.F32();
        e->width = r.S32();
        e->height = r.S32();
        e->frame = r.F32();
        // Four bytes a cell: a size the rest of the save cannot hold is
        // refused before anything is made for it (two sizes near INT32_MAX
        // make more cells than 64 bits hold bytes of).
        const int64_t cells = int64_t(e->width) * int64_t(e->height);
        // Each side is tested for its sign, since -2 by -3 would give a harmless-looking 6. With
        // 104 bytes left the limit is 26 cells: 5 by 5 passes, 6 by 5 fails. A side of zero passes
        // and reads no cells.
        if (e->width < 0 || e->height < 0 || cells > int64_t(b->BytesLeft()) / 4) r.Fail();
        if (r.ok()) e->cells.resize(size_t(cells));
        for (uint32_t& cell : e->cells) cell = r.U32();
        e->mask = r.U32();
        Keep(r, room, layer, e);
    }

    const int32_t sprites = r.Count(10 * 4);
    for (int32_t i = 0; i < sprites && r.ok(); ++i) {
        auto* e = Take<CLayerSpriteElement>(kLayerSprite);
        e->spriteIndex = r.S32();
        e->imageSpeed = r.F32();
        e->speedType = r.S32();
        e->xscale = r.F32();
        e->yscale = r.F32();
        e->angle = r.F32();
        e->blend = r.U32();
        e->alpha = r.F32();
        e->x = r.F32();
        e->y = r.F32();
        Keep(r, room, layer, e);
    }

    const int32_t tiles = r.Count(13 * 4);
    for (int32_t i = 0; i < tiles && r.ok(); ++i) {
        auto* e = Take<CLayerTileElement>(kLayerTile);
        e->visible = r.Flag();
        e->index = r.S32();
        e->x = r.F32();
        e->y = r.F32();
        e->width = r.S32();
        e->height = r.S32();
        e->xscale = r.F32();
        e->yscale = r.F32();
        e->reserved = r.F32();
        e->blend = r.U32();
        e->alpha = r.F32();
        e->left = r.S32();
        e->top = r.S32();
        Keep(r, room, layer, e);
    }
    return r.ok();
}

} // namespace

void Room_WriteLayers(IBuffer* buffer, const CRoom* room)
{
    PutS32(buffer, room->m_Layers.count);
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next) WriteLayer(buffer, layer);
}

bool Room_ReadLayers(SaveReader& reader, CRoom* room)
{
    const int32_t count = reader.Count(12 * 4);
    // A repeated layer id returns false while the reader itself is still good, so the failure is
    // recorded here to end the loop and reach the caller.
    for (int32_t i = 0; i < count && reader.ok(); ++i)
        if (!ReadLayer(reader, room)) reader.Fail();
    return reader.ok();
}

void Room_NumberLoadedElements(CRoom* room)
{
    if (room == nullptr) return;
    RoomLayers& layers = room->m_Layers;
    // The map is keyed by the provisional ids, so it is emptied before renumbering. If ids 0, 1, 2
    // became 40, 41, 42 without this, six keys would lead to three elements.
    layers.elements.clear();
    layers.lastFound = nullptr;
    for (CLayer* layer = layers.first; layer != nullptr; layer = layer->next)
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            e->id = Layer_NextElementId();
            layers.elements[e->id] = e;
        }
}
