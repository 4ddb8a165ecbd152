/*
 * Replaces one room's layers with copies of another's. Room_CopyLayers empties the destination,
 * then takes a pooled record for each source layer, fills it, links in the element copies and
 * appends the layer. CopyElement returns an unlinked element, and linking it to its layer is left
 * to the caller. Ids and names are kept, so a copied layer or element answers to the same id in
 * its new room.
 */
#include "world/Layer_Copy.h"

#include "world/Layer_Main.h"
#include "world/Layer_Script.h"
#include "world/Room_Class.h"

namespace {

// A copy of the element with the same id and name, or null for a kind that
// is not copied (a background without data, an empty old-style map).
CLayerElement* CopyElement(const CLayerElement* from)
{
    CLayerElement* copy = nullptr;
    switch (from->kind) {
    case kLayerBackground: {
        const auto* source = static_cast<const CLayerBackgroundElement*>(from);
        if (source->data == nullptr) return nullptr;
        auto* target = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(kLayerBackground));
        // An element owns its data, so the copy needs a record of its own; a shared pointer would
        // have two owners.
        target->data = new CLayerBackgroundData(*source->data);
        copy = target;
        break;
    }
    case kLayerInstance: {
        auto* target = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(kLayerInstance));
        // Only the id is carried over. The instance pointer is not taken from the source element.
        target->instanceId = static_cast<const CLayerInstanceElement*>(from)->instanceId;
        copy = target;
        break;
    }
    case kLayerOldTilemap: {
        const auto* source = static_cast<const CLayerOldTilemapElement*>(from);
        if (source->tiles.empty()) return nullptr;
        auto* target = static_cast<CLayerOldTilemapElement*>(LayerPool_TakeElement(kLayerOldTilemap));
        target->tiles = source->tiles;
        target->prepared = true;
        copy = target;
        break;
    }
    case kLayerSprite: {
        auto* target = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(kLayerSprite));
        *target = *static_cast<const CLayerSpriteElement*>(from);
        copy = target;
        break;
    }
    case kLayerTilemap: {
        auto* target = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
        *target = *static_cast<const CLayerTilemapElement*>(from);
        target->mask = 0x7FFFFFFF;  // a changed mask stays with the source
        target->frame = static_cast<const CLayerTilemapElement*>(from)->frame;
        copy = target;
        break;
    }
    case kLayerParticles: {
        auto* target = static_cast<CLayerParticleElement*>(LayerPool_TakeElement(kLayerParticles));
        // The copy refers to the same system id; no second particle system is made here.
        target->systemId = static_cast<const CLayerParticleElement*>(from)->systemId;
        copy = target;
        break;
    }
    case kLayerTile: {
        auto* target = static_cast<CLayerTileElement*>(LayerPool_TakeElement(kLayerTile));
        *target = *static_cast<const CLayerTileElement*>(from);
        copy = target;
        break;
    }
    default: return nullptr;
    }
    // The whole-record copies above carried the source's links and state.
    copy->id = from->id;
    copy->name = from->name;
    copy->prepared = from->kind == kLayerOldTilemap;
    copy->layer = nullptr;
    copy->next = copy->prev = nullptr;
    return copy;
}

} // namespace

void Room_CopyLayers(CRoom* destination, const CRoom* source)
{
    if (destination == nullptr || source == nullptr) return;
    // The destination is emptied before the source is read, so the two must be different rooms.
    Room_DestroyLayers(destination);
    for (const CLayer* from = source->m_Layers.first; from != nullptr; from = from->next) {
        CLayer* layer = LayerPool_TakeLayer();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->xoffset = from->xoffset;
        layer->yoffset = from->yoffset;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->beginScript = from->beginScript;
        layer->endScript = from->endScript;
        layer->shader = from->shader;
        // Both scripts are noted for the copied layer as well, whatever their value.
        Layer_NoteScript(layer->beginScript);
        Layer_NoteScript(layer->endScript);
        layer->name = from->name;
        layer->hasName = from->hasName;
        // Elements that CopyElement declines are left out, so the new layer can hold fewer
        // elements than its source.
        for (const CLayerElement* e = from->first; e != nullptr; e = e->next)
            if (CLayerElement* copy = CopyElement(e)) Layer_LinkElement(destination, layer, copy, false);
        // Appending in source order keeps the ascending depth order without sorting again.
        Room_AppendLayer(destination, layer);
    }
}
