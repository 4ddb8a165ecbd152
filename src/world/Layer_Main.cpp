/*
 * Keeps the layers of each room and the elements on them as doubly linked lists, with maps by id
 * beside them and pools that hold idle records. Room_InsertLayer sorts layers by rising depth, and
 * searches and drawing lean on that order. An instance element starts as a bare instance id;
 * preparing it adds the pointer, and the instance in turn stores the layer's id and an on_layer
 * flag. Code that links, moves or removes must keep lists, counts, maps, the last-found element
 * and those two instance fields in step. Room_PrepareLayers makes the bindings for a whole room
 * and Room_ResetLayerRuntime undoes them while leaving the elements in place.
 */
#include "world/Layer_Main.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <strings.h>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Id_Counter.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/Size_Bound.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Script.h"
#include "world/Room_Main.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

// -1 means no target is set, and Layer_GetTargetRoom then answers the running room.
int32_t g_LayerTargetRoom = -1;
// Applied to the cells of every map on top of the map's own mask, in Tilemap_CellIndex.
// LayerPools_Init puts this value back.
uint32_t g_TilemapGlobalMask = 0x7FFFFFFF;
// While set, Layer_DrawRoom passes the forced depth for each layer it draws. The order of the
// layers does not change.
bool g_LayerForceDepth = false;
int32_t g_LayerForcedDepth = 0;

namespace {

// A free list that never runs dry: an empty pool makes as many records as its
// grow count, which then doubles. Records go back to the pool reset; the pool
// frees them when the program ends.
template <class T> class LayerPool {
public:
    explicit LayerPool(size_t setUp) : m_grow(setUp) {}
    // Frees idle records only; a record still taken is not known to the pool.
    ~LayerPool()
    {
        for (T* record : m_free) delete record;
    }
    T* Take()
    {
        // The layer pool starts at 32: the first Take makes 32 records, the next shortage makes
        // 64, which gives 96 in all.
        if (m_free.empty()) {
            m_free.reserve(m_free.size() + m_grow);
            for (size_t i = 0; i < m_grow; ++i) m_free.push_back(new T());
            m_grow *= 2;
        }
        T* record = m_free.back();
        m_free.pop_back();
        return record;
    }
    // Assigning a fresh T clears names, cells and links but merely overwrites raw pointers, so
    // whatever they own must be freed beforehand. The record must already be off its list and out
    // of the maps, since the next Take hands it out again.
    void Give(T* record)
    {
        *record = T();
        m_free.push_back(record);
    }

private:
    std::vector<T*> m_free;
    size_t m_grow;
};

struct LayerPools {
    LayerPool<CLayer> layers{32};
    LayerPool<CLayerBackgroundElement> backgrounds{32};
    LayerPool<CLayerInstanceElement> instances{256};
    LayerPool<CLayerOldTilemapElement> oldTilemaps{32};
    LayerPool<CLayerSpriteElement> sprites{64};
    LayerPool<CLayerTilemapElement> tilemaps{32};
    LayerPool<CLayerParticleElement> particles{32};
    LayerPool<CLayerTileElement> tiles{1024};
};

LayerPools& Pools()
{
    // Built on the first call, so it does not depend on the order in which the program's static
    // objects are set up.
    static LayerPools pools;
    return pools;
}

IdCounter s_elementIds(0);
// Held beside the counter so that Layer_CountHeldLayerIds cannot restart it below a loaded id.
int32_t s_largestLoadedLayerId = 0;
// Layers made at run time are numbered from 1, after every loaded one.
IdCounter s_layerIds(1);

RoomLayers& Layers(CRoom* room)
{
    return room->m_Layers;
}

// Must run before an element returns to its pool. Otherwise Room_FindElementById could answer with
// a record that is idle or already serves as something else.
void ForgetFound(CRoom* room, CLayerElement* element)
{
    if (Layers(room).lastFound == element) Layers(room).lastFound = nullptr;
}

// A missing neighbour means the element was at that end, so the layer's own pointer moves instead.
// The element's layer field stays set, and the room's maps are not touched: callers that remove
// for good erase those entries themselves.
void UnlinkElement(CLayerElement* element)
{
    CLayer* layer = element->layer;
    if (layer == nullptr) return;
    if (element->prev != nullptr) element->prev->next = element->next;
    else layer->first = element->next;
    if (element->next != nullptr) element->next->prev = element->prev;
    else layer->last = element->prev;
    element->next = element->prev = nullptr;
    --layer->count;
}

// The element must be off any list first, because its old neighbours are overwritten without being
// told.
void LinkAt(CLayer* layer, CLayerElement* element, bool atTail)
{
    element->layer = layer;
    if (atTail) {
        element->prev = layer->last;
        element->next = nullptr;
        if (layer->last != nullptr) layer->last->next = element;
        else layer->first = element;
        layer->last = element;
    } else {
        element->next = layer->first;
        element->prev = nullptr;
        if (layer->first != nullptr) layer->first->prev = element;
        else layer->last = element;
        layer->first = element;
    }
    ++layer->count;
}

// Leaves the byId map alone, which lets Room_SetLayerDepth relink a layer without filing it again.
void UnlinkLayer(CRoom* room, CLayer* layer)
{
    RoomLayers& layers = Layers(room);
    if (layer->prev != nullptr) layer->prev->next = layer->next;
    else layers.first = layer->next;
    if (layer->next != nullptr) layer->next->prev = layer->prev;
    else layers.last = layer->prev;
    layer->next = layer->prev = nullptr;
    --layers.count;
}

// Links the layer right before `before` (at the end for null).
void LinkLayerBefore(CRoom* room, CLayer* layer, CLayer* before)
{
    RoomLayers& layers = Layers(room);
    layer->next = before;
    // Taken before the neighbours are changed, since before->prev is about to become the layer
    // itself.
    layer->prev = before != nullptr ? before->prev : layers.last;
    if (layer->prev != nullptr) layer->prev->next = layer;
    else layers.first = layer;
    if (before != nullptr) before->prev = layer;
    else layers.last = layer;
    ++layers.count;
}

bool Deactivated(const CLayerElement* element)
{
    if (element->kind != kLayerInstance) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance != nullptr && instance->deactivated;
}

// An instance that is already marked or is deactivated gets no destroy call here.
void DestroyLiveInstance(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    if (instance != nullptr && !instance->marked && !instance->deactivated) Instance_DestroyOnce(instance);
}

// The held pointer is only compared, never followed: the room may have
// deleted its instances before its layers go. The id table answers for the
// live instance.
void ReleaseInstance(CLayerInstanceElement* element)
{
    CInstance* instance = element->instanceId >= 0 ? Instance_FindById(element->instanceId) : nullptr;
    // The instance is let go only if it is the one this element held, or the element held none,
    // and it still names this element's layer. That keeps a stale element from clearing the fields
    // of an instance that has since moved elsewhere. For an element without a layer, the last test
    // compares the value with itself and so passes.
    if (instance != nullptr && (element->instance == nullptr || element->instance == instance) &&
        instance->layer == (element->layer != nullptr ? element->layer->id : instance->layer)) {
        instance->layer = -1;
        instance->on_layer = 0;
    }
    element->instance = nullptr;
}

} // namespace

// A second call leaves the pools as they are, but still drops the script instance and resets the
// mask.
void LayerPools_Init()
{
    Pools();
    Layer_DeleteScriptInstance();
    g_TilemapGlobalMask = 0x7FFFFFFF;
}

CLayer* LayerPool_TakeLayer()
{
    return Pools().layers.Take();
}

void LayerPool_Give(CLayer* layer)
{
    Pools().layers.Give(layer);
}

// LayerPool_Give chooses the pool by the element's kind, so a record's kind must go on matching
// the pool it came from. An unknown kind answers null.
CLayerElement* LayerPool_TakeElement(int32_t kind)
{
    LayerPools& pools = Pools();
    switch (kind) {
    case kLayerBackground: return pools.backgrounds.Take();
    case kLayerInstance: return pools.instances.Take();
    case kLayerOldTilemap: return pools.oldTilemaps.Take();
    case kLayerSprite: return pools.sprites.Take();
    case kLayerTilemap: return pools.tilemaps.Take();
    case kLayerParticles: return pools.particles.Take();
    case kLayerTile: return pools.tiles.Take();
    default: return nullptr;
    }
}

void LayerPool_Give(CLayerElement* element)
{
    LayerPools& pools = Pools();
    switch (element->kind) {
    case kLayerBackground: {
        auto* background = static_cast<CLayerBackgroundElement*>(element);
        // Freed by hand because the pool's reset would only overwrite the pointer. Deleting null
        // does nothing, so an element that never got its data is fine.
        delete background->data;
        pools.backgrounds.Give(background);
        break;
    }
    case kLayerInstance: pools.instances.Give(static_cast<CLayerInstanceElement*>(element)); break;
    case kLayerOldTilemap: pools.oldTilemaps.Give(static_cast<CLayerOldTilemapElement*>(element)); break;
    case kLayerSprite: pools.sprites.Give(static_cast<CLayerSpriteElement*>(element)); break;
    case kLayerTilemap: pools.tilemaps.Give(static_cast<CLayerTilemapElement*>(element)); break;
    case kLayerParticles: pools.particles.Give(static_cast<CLayerParticleElement*>(element)); break;
    case kLayerTile: pools.tiles.Give(static_cast<CLayerTileElement*>(element)); break;
    default: delete element;
    }
}

CLayerParticleElement* LayerElementPool_AllocParticleSystem()
{
    return static_cast<CLayerParticleElement*>(LayerPool_TakeElement(kLayerParticles));
}

int32_t Layer_NextElementId()
{
    // Element ids are found room by room, but a room made from a template
    // keeps the template's: every room's are held.
    int32_t id = -1;
    // The lambda gives the counter the element ids in use across every held room. When Take fails,
    // callers see -1 and must not link the element.
    const bool taken = s_elementIds.Take(id, [](std::vector<int32_t>& ids) {
        Room_ForEachHeld([&ids](const CRoom* room) {
            for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
                for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) ids.push_back(e->id);
        });
    });
    return taken ? id : -1;
}

// Only ever raises the counter: with the last id at 5, a loaded 12 moves it to 12, and a loaded 7
// after that changes nothing.
void Layer_NoteLoadedLayerId(int32_t id)
{
    s_largestLoadedLayerId = std::max(s_largestLoadedLayerId, id);
    if (id > s_layerIds.Last()) s_layerIds.Restart(id);
}

void Layer_RestartIds()
{
    s_largestLoadedLayerId = 0;
    s_layerIds.Restart(0);
    s_elementIds.Restart(-1);
}

// Uses the larger of the two sources: with 40 the largest id in held rooms and 25 the largest
// loaded, the counter restarts at 40.
void Layer_CountHeldLayerIds()
{
    int32_t largest = 0;
    Room_ForEachHeld([&largest](const CRoom* room) {
        for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
            largest = std::max(largest, layer->id);
    });
    s_layerIds.Restart(std::max(largest, s_largestLoadedLayerId));
}

// A target room that no longer resolves is ignored in favour of the running room.
CRoom* Layer_GetTargetRoom()
{
    if (g_LayerTargetRoom != -1) {
        CRoom* target = Room_Get(g_LayerTargetRoom);
        if (target != nullptr) return target;
    }
    return Run_Room;
}

CLayer* Room_FindLayerById(CRoom* room, int32_t id)
{
    if (room == nullptr) return nullptr;
    auto found = Layers(room).byId.find(id);
    return found != Layers(room).byId.end() ? found->second : nullptr;
}

// Ignores case and walks in list order, so of several layers with the same name the one with the
// smallest depth is found.
CLayer* Room_FindLayerByName(CRoom* room, const char* name)
{
    if (room == nullptr || name == nullptr) return nullptr;
    for (CLayer* layer = Layers(room).first; layer != nullptr; layer = layer->next)
        if (layer->hasName && strcasecmp(layer->name.c_str(), name) == 0) return layer;
    return nullptr;
}

// Stops at the first deeper layer, which is right only while the list is sorted. In depths -10, 0,
// 100 a search for 50 ends at 100 without looking further.
CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly)
{
    if (room == nullptr) return nullptr;
    for (CLayer* layer = Layers(room).first; layer != nullptr && layer->depth <= depth; layer = layer->next)
        if (layer->depth == depth && (!dynamicOnly || layer->dynamic)) return layer;
    return nullptr;
}

CLayerElement* Room_FindElementById(CRoom* room, int32_t id, CLayer** layer)
{
    if (layer != nullptr) *layer = nullptr;
    if (room == nullptr) return nullptr;
    RoomLayers& layers = Layers(room);
    // Repeated lookups of the same id skip the map. This is why each removal has to call
    // ForgetFound.
    CLayerElement* element = layers.lastFound;
    if (element == nullptr || element->id != id) {
        auto found = layers.elements.find(id);
        if (found == layers.elements.end()) return nullptr;
        element = layers.lastFound = found->second;
    }
    if (layer != nullptr) *layer = element->layer;
    return element;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name)
{
    if (layer == nullptr || name == nullptr) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (strcasecmp(e->name.c_str(), name) == 0) return e;
    return nullptr;
}

// Searches this one layer by walking it, without the room's map or last-found element.
CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id)
{
    if (layer == nullptr) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

// Goes behind layers of equal depth: with 0, 100, 100, 200 a new 100 lands just before 200. As
// drawing starts at the tail, the new layer is drawn before its equals and lies beneath them.
void Room_InsertLayer(CRoom* room, CLayer* layer)
{
    if (room == nullptr || layer == nullptr) return;
    CLayer* before = Layers(room).first;
    while (before != nullptr && before->depth <= layer->depth) before = before->next;
    LinkLayerBefore(room, layer, before);
    Layers(room).byId[layer->id] = layer;
}

// Does not look at the depth, so the caller must add layers in rising order for the sorted
// searches to work.
void Room_AppendLayer(CRoom* room, CLayer* layer)
{
    LinkLayerBefore(room, layer, nullptr);
    Layers(room).byId[layer->id] = layer;
}

CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name)
{
    int32_t id = -1;
    // A layer's id is found room by room; a room made from a template keeps
    // the template's layer ids: every room's are held.
    const auto held = [](std::vector<int32_t>& ids) {
        Room_ForEachHeld([&ids](const CRoom* held) {
            for (const CLayer* layer = held->m_Layers.first; layer != nullptr; layer = layer->next)
                ids.push_back(layer->id);
        });
    };
    // The room is tested first, so a call without a room uses up no id.
    if (room == nullptr || !s_layerIds.Take(id, held)) return nullptr;
    CLayer* layer = LayerPool_TakeLayer();
    layer->id = id;
    layer->depth = depth;
    if (name != nullptr) {
        layer->name = name;
        layer->hasName = true;
    }
    Room_InsertLayer(room, layer);
    return layer;
}

// The flag marks layers made on demand. The removal paths can drop such a layer once its last
// element is gone, while other layers stay even when empty.
CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth)
{
    CLayer* layer = Room_CreateLayer(room, depth, nullptr);
    if (layer != nullptr) layer->dynamic = true;
    return layer;
}

// Searches outwards from the layer's present place and relinks only if that place changes. A
// lowered layer stops in front of its new equals, a raised one behind them: in 0, 50, 100,
// lowering the 100 to 50 puts it before the existing 50.
void Room_SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth)
{
    if (room == nullptr || layer == nullptr || layer->depth == depth) return;
    const bool lowered = depth < layer->depth;
    layer->depth = depth;
    if (lowered) {
        CLayer* after = layer->prev;
        while (after != nullptr && after->depth >= depth) after = after->prev;
        CLayer* before = after != nullptr ? after->next : Layers(room).first;
        // The layer already stands where it belongs. Going on would link it before itself and
        // break the list.
        if (before == layer) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, layer, before);
    } else {
        CLayer* before = layer->next;
        while (before != nullptr && before->depth <= depth) before = before->next;
        // No layer needs to be passed, so the new depth alone is enough.
        if (before == layer->next) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, layer, before);
    }
}

void Room_DestroyLayer(CRoom* room, int32_t id)
{
    CLayer* layer = Room_FindLayerById(room, id);
    if (layer == nullptr || layer->destroying) return;
    // Set before the elements go, because a destroy event may ask for this same layer to be
    // destroyed; the inner call then returns at once. Until the loop ends, the layer stays in the
    // list and in byId, so such events can still find it.
    layer->destroying = true;
    // Destroy events may add or take elements: always the current first.
    while (layer->first != nullptr) Room_RemoveElement(room, layer, layer->first, true);
    UnlinkLayer(room, layer);
    Layers(room).byId.erase(layer->id);
    LayerPool_Give(layer);
}

// Unlike Room_DestroyLayer, this destroys no instances: they are only released from their layers.
// The maps are cleared as a whole at the end.
void Room_DestroyLayers(CRoom* room)
{
    if (room == nullptr) return;
    RoomLayers& layers = Layers(room);
    while (layers.first != nullptr) {
        CLayer* layer = layers.first;
        while (layer->first != nullptr) Room_RemoveElement(room, layer, layer->first, false);
        UnlinkLayer(room, layer);
        LayerPool_Give(layer);
    }
    layers.byId.clear();
    layers.elements.clear();
    layers.instances.clear();
    layers.lastFound = nullptr;
}

// The ids must be set by now, since both maps are keyed by them. If the instance id is already
// filed, the new element takes over the entry.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atTail)
{
    LinkAt(layer, element, atTail);
    Layers(room).elements[element->id] = element;
    if (element->kind == kLayerInstance) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        Layers(room).instances[instanceElement->instanceId] = instanceElement;
    }
}

// On -1 nothing was linked and the element still belongs to the caller; on success the room has
// it. New elements go to the head of the layer.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepareNow)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    element->id = Layer_NextElementId();
    if (element->id < 0) return -1;  // the caller keeps the element
    Layer_LinkElement(room, layer, element, false);
    if (prepareNow) LayerElement_Prepare(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepareNow,
                                bool mayCreate)
{
    // When a layer may be created, only dynamic layers count as a match: an ordinary layer at the
    // same depth is passed over and a dynamic one is made. Otherwise any layer at that depth will
    // do, and without one the caller keeps the element.
    CLayer* layer = Room_FindLayerAtDepth(room, depth, mayCreate);
    if (layer == nullptr) {
        if (!mayCreate) return -1;
        layer = Room_CreateDynamicLayer(room, depth);
    }
    return Layer_AddElement(room, layer, element, prepareNow);
}

// The order matters for instances. The element leaves the maps and lets go of its instance before
// the destroy call, so when the instance's own removal runs, on_layer is already 0 and
// Layer_RemoveInstance does not come back for this element.
void Room_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return;
    RoomLayers& layers = Layers(room);
    layers.elements.erase(element->id);
    ForgetFound(room, element);
    if (element->kind == kLayerInstance) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        const int32_t id = instanceElement->instanceId;
        auto found = layers.instances.find(id);
        // Another element may have taken over the entry for this instance id; in that case the
        // entry stays.
        if (found != layers.instances.end() && found->second == instanceElement) layers.instances.erase(found);
        ReleaseInstance(instanceElement);
        if (destroyInstance && id != -14) DestroyLiveInstance(id);
    }
    LayerElement_ClearRuntime(element);
    UnlinkElement(element);
    LayerPool_Give(element);
}

// The emptiness test follows the removal, so taking the last element off a dynamic layer can take
// the layer with it.
void Layer_RemoveElement(CRoom* room, int32_t id, bool dropEmptyDynamic, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Room_FindElementById(room, id, &layer);
    if (element == nullptr || layer == nullptr) return;
    Room_RemoveElement(room, layer, element, destroyInstance);
    if (dropEmptyDynamic && layer->dynamic && layer->count == 0) Room_DestroyLayer(room, layer->id);
}

// The maps need no change because they are keyed by ids, which a move keeps.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target)
{
    if (room == nullptr || element == nullptr || target == nullptr || element->layer == target) return;
    UnlinkElement(element);
    CInstance* instance = nullptr;
    if (element->kind == kLayerInstance) {
        instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance != nullptr) {
            instance->layer = target->id;
            instance->on_layer = 1;
        }
    }
    LinkAt(target, element, false);
    // LinkAt has just put the element at the head; this second step sends it to the tail if its
    // instance is deactivated. It reads the instance's layer and on_layer, so both are set above
    // first.
    if (instance != nullptr) Layer_PlaceInstanceElement(room, instance);
}

// Runs once for each element until LayerElement_ClearRuntime takes the flag back. Only instance
// elements have something to bind; the others just get the flag.
void LayerElement_Prepare(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr || element->prepared) return;
    if (element->kind < kLayerBackground || element->kind > kLayerTile) return;
    if (element->kind != kLayerInstance) {
        element->prepared = true;
        return;
    }
    auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
    CInstance* instance = instanceElement->instanceId >= 0 ? Instance_FindById(instanceElement->instanceId) : nullptr;
    // The element stays unprepared, so a later call can bind it once the instance exists.
    if (instance == nullptr) return;
    if (instance->layer != -1 && instance->on_layer) {
        // Another element already holds it: that one goes.
        CLayer* other = Room_FindLayerById(room, instance->layer);
        for (CLayerElement* e = other != nullptr ? other->first : nullptr; e != nullptr; e = e->next) {
            if (e == element || e->kind != kLayerInstance ||
                static_cast<CLayerInstanceElement*>(e)->instance != instance)
                continue;
            // Goes straight to the pool without ReleaseInstance, because the instance is not
            // leaving the layers: the lines below give it to the new element.
            UnlinkElement(e);
            Layers(room).elements.erase(e->id);
            ForgetFound(room, e);
            LayerPool_Give(e);
            break;
        }
        // The entry may have pointed to the element just dropped, so it is set to the one that now
        // holds the instance.
        Layers(room).instances[instance->id] = instanceElement;
    }
    instanceElement->instance = instance;
    instance->layer = layer->id;
    instance->on_layer = 1;
    element->prepared = true;
}

// The element stays linked and keeps its ids, which is what allows it to be prepared again.
void LayerElement_ClearRuntime(CLayerElement* element)
{
    if (element == nullptr) return;
    if (element->kind == kLayerInstance) ReleaseInstance(static_cast<CLayerInstanceElement*>(element));
    element->prepared = false;
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr || instance->on_layer) return;
    RoomLayers& layers = Layers(room);
    CLayerInstanceElement* element = nullptr;
    bool fresh = false;
    // Three cases follow: no element for this instance, so one is made; an element already bound
    // to an instance, so the call is refused; or an element still waiting for its instance, which
    // is then used.
    auto found = layers.instances.find(instance->id);
    if (found == layers.instances.end()) {
        const int32_t id = Layer_NextElementId();
        if (id < 0) return;  // every element id is held: the instance stays off the layers
        element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(kLayerInstance));
        element->id = id;
        element->instanceId = instance->id;
        fresh = true;
    } else if (found->second->instance != nullptr) {
        DebugConsoleOutput("Attempting to add instance %d multiple times to a layer", instance->id);
        return;
    } else {
        element = found->second;
    }
    element->instance = instance;
    instance->layer = layer->id;
    instance->on_layer = 1;
    // The instance takes the layer's depth, so Layer_UpdateInstanceDepth sees no difference until
    // the game changes it.
    instance->depth = float(layer->depth);
    element->prepared = true;
    // A deactivated instance goes to the tail at once, because DrawElement ends the layer's walk
    // at the first one it meets.
    if (fresh) Layer_LinkElement(room, layer, element, instance->deactivated != 0);
    else if (instance->deactivated) Layer_PlaceInstanceElement(room, instance);
}

void Layer_AddInstance(CRoom* room, CInstance* instance)
{
    if (!g_NewerRuntimeModel || room == nullptr || instance == nullptr || instance->on_layer) return;
    // A layer the instance already names wins over its depth. Only when that id is -1 or no longer
    // resolves does the depth choose among the dynamic layers, or make a new one.
    CLayer* layer = instance->layer != -1 ? Room_FindLayerById(room, instance->layer) : nullptr;
    if (layer == nullptr) {
        // The depth is the game's to set anywhere: past the range its end.
        const int32_t depth = Real_TruncToInt32(instance->depth);
        layer = Room_FindLayerAtDepth(room, depth, true);
        if (layer == nullptr) layer = Room_CreateDynamicLayer(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (instance == nullptr || !instance->on_layer) return;
    CLayer* layer = Room_FindLayerById(room, instance->layer);
    if (layer != nullptr) {
        Layer_RemoveInstanceElement(room, layer, instance);
        return;
    }
    // The layer the instance names is gone, so only its two fields are left to reset.
    instance->on_layer = 0;
    instance->layer = -1;
}

namespace {

// The shared end of both removals below. The instance may be null when the element was never
// bound; then only the element goes.
void RemoveInstanceId(CRoom* room, CLayer* layer, int32_t instanceId, CInstance* instance)
{
    RoomLayers& layers = Layers(room);
    auto found = layers.instances.find(instanceId);
    if (found == layers.instances.end() || found->second->layer == nullptr) return;
    CLayerInstanceElement* element = found->second;
    // A mismatch is reported and nothing is changed, since unlinking here would serve a layer the
    // caller did not mean.
    if (element->layer != layer) {
        DebugConsoleOutput("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                           layer->id);
        return;
    }
    // The map entries go first, while the element still has its id; giving it back to the pool
    // resets every field.
    layers.elements.erase(element->id);
    layers.instances.erase(found);
    UnlinkElement(element);
    ForgetFound(room, element);
    LayerPool_Give(element);
    if (instance != nullptr) {
        instance->on_layer = 0;
        instance->layer = -1;
    }
    // After this the layer may be back in its pool, so callers must not use their pointer to it
    // again.
    if (layer->dynamic && layer->count == 0) Room_DestroyLayer(room, layer->id);
}

} // namespace

void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr || !instance->on_layer) return;
    RemoveInstanceId(room, layer, instance->id, instance);
}

// Works from the id alone, so it can also remove an element whose instance was never created.
void Layer_RemoveInstanceIdElement(CRoom* room, CLayer* layer, int32_t instanceId)
{
    if (room == nullptr || layer == nullptr || instanceId == -1) return;
    CInstance* instance = nullptr;
    auto found = Layers(room).instances.find(instanceId);
    if (found != Layers(room).instances.end()) instance = found->second->instance;
    RemoveInstanceId(room, layer, instanceId, instance);
}

// Relinks the element on its own layer: to the tail when the instance is deactivated, to the head
// when it is active. An instance that is activated again therefore returns as the newest on its
// layer, not to its former place.
void Layer_PlaceInstanceElement(CRoom* room, CInstance* instance)
{
    if (!g_NewerRuntimeModel || room == nullptr || instance == nullptr || !instance->on_layer) return;
    if (Room_FindLayerById(room, instance->layer) == nullptr) return;
    auto found = Layers(room).instances.find(instance->id);
    if (found == Layers(room).instances.end()) return;
    CLayerInstanceElement* element = found->second;
    CLayer* layer = element->layer;
    if (layer == nullptr) return;
    UnlinkElement(element);
    LinkAt(layer, element, instance->deactivated != 0);
}

void Layer_MoveDeactivatedToEnd(CLayer* layer)
{
    if (layer == nullptr) return;
    CLayerElement* element = layer->last;
    while (element != nullptr) {
        // Read before the relink, which changes the element's neighbours. Walking backwards also
        // means a moved element is not met again. Active elements keep their order while
        // deactivated ones come out reversed: A, d1, B, d2 becomes A, B, d2, d1.
        CLayerElement* prev = element->prev;
        if (Deactivated(element)) {
            UnlinkElement(element);
            LinkAt(layer, element, true);
        }
        element = prev;
    }
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || !instance->on_layer) return;
    CLayer* layer = Room_FindLayerById(room, instance->layer);
    // Compares whole depths, so an instance at 10.7 stays on a layer of depth 10.
    if (layer == nullptr || Real_TruncToInt32(instance->depth) == layer->depth) return;
    Layer_RemoveInstance(room, instance);
    // With no layer named, Layer_AddInstance has to choose by the new depth. The removal before it
    // may already have dropped the old dynamic layer.
    instance->layer = -1;
    Layer_AddInstance(room, instance);
}

// Answers from the element, not from the instance, so it also works before the instance is bound.
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    if (room == nullptr) return -1;
    auto found = Layers(room).instances.find(instanceId);
    if (found == Layers(room).instances.end() || found->second->layer == nullptr) return -1;
    return found->second->layer->id;
}

// Binds the elements that came with the room first, then finds layers for the instances left over.
// In the other order, those instances would meet elements still waiting for them.
void Room_PrepareLayers(CRoom* room)
{
    if (!g_NewerRuntimeModel || room == nullptr) return;
    for (CLayer* layer = Layers(room).first; layer != nullptr; layer = layer->next) {
        // A kept room entered again still runs its layers' scripts.
        Layer_NoteScript(layer->beginScript);
        Layer_NoteScript(layer->endScript);
        CLayerElement* element = layer->first;
        while (element != nullptr) {
            CLayerElement* next = element->next;
            LayerElement_Prepare(room, layer, element);
            element = next;
        }
    }
    // Both lists are gathered in full, including instances bound a moment ago; Layer_AddInstance
    // turns those away by their on_layer flag.
    std::vector<CInstance*> instances;
    for (CInstance* i = room->m_Active.GetFirst(); i != nullptr; i = i->room_list_next) instances.push_back(i);
    for (CInstance* i = room->m_Deactivated.GetFirst(); i != nullptr; i = i->room_list_next) instances.push_back(i);
    for (CInstance* instance : instances) Layer_AddInstance(room, instance);
    // Comes last because binding an element leaves it where it was linked, whether or not its
    // instance is deactivated.
    for (CLayer* layer = Layers(room).first; layer != nullptr; layer = layer->next) Layer_MoveDeactivatedToEnd(layer);
}

// Layers, elements and ids stay, so Room_PrepareLayers can bind the same room again.
void Room_ResetLayerRuntime(CRoom* room)
{
    if (room == nullptr) return;
    for (CLayer* layer = Layers(room).first; layer != nullptr; layer = layer->next)
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) LayerElement_ClearRuntime(e);
    Layer_DeleteScriptInstance();
}

namespace {

void Animate(float& index, float speed, int32_t speedType, float gameSpeed)
{
    // With type 1 the speed is added as it stands; otherwise it is spread over the game speed, so
    // 15 at 60 adds 0.25 a call. A game speed of zero or less also adds the whole speed, which
    // avoids dividing by zero.
    index += speedType == 1 || gameSpeed <= 0.0f ? speed : speed / gameSpeed;
}

} // namespace

void Room_AnimateLayers(CRoom* room, float gameSpeed)
{
    if (!g_NewerRuntimeModel || room == nullptr) return;
    for (CLayer* layer = Layers(room).first; layer != nullptr; layer = layer->next) {
        // Layers move and animate whether visible or not, so one shown later appears where it
        // would have been by then.
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind == kLayerBackground) {
                CLayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(e)->data;
                if (data != nullptr) Animate(data->imageIndex, data->imageSpeed, data->speedType, gameSpeed);
            } else if (e->kind == kLayerSprite) {
                auto* sprite = static_cast<CLayerSpriteElement*>(e);
                Animate(sprite->imageIndex, sprite->imageSpeed, sprite->speedType, gameSpeed);
            } else if (e->kind == kLayerTilemap) {
                // Counts calls, whatever the game speed. AnimatedTile brings the growing number
                // back into a tile's range of frames.
                static_cast<CLayerTilemapElement*>(e)->frame += 1.0f;
            }
        }
    }
}

// False means the size was refused and the map is unchanged. A null map or an unchanged size
// counts as success.
bool Tilemap_Resize(const char* builtin, CLayerTilemapElement* map, int32_t width, int32_t height)
{
    if (map == nullptr || (width == map->width && height == map->height)) return true;
    if (!Size_AllowedArea(builtin, width, height, kTilemapMaxCells, "cells")) return false;
    // A size below 1 that passed the check still gives one row or column.
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<uint32_t> cells(size_t(width) * size_t(height), 0u);
    // Only the area common to both sizes is kept; new cells stay 0, which draws nothing. The index
    // is worked out for each width because the rows differ in length: from 4 x 3 to 6 x 2, column
    // 3 of row 1 moves from 7 to 9.
    const int32_t rows = std::min(height, map->height);
    const int32_t columns = std::min(width, map->width);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            cells[size_t(y) * size_t(width) + size_t(x)] = map->cells[size_t(y) * size_t(map->width) + size_t(x)];
    map->cells.swap(cells);
    map->width = width;
    map->height = height;
    return true;
}

// A bit counts only if all three masks let it through. The result is for choosing a tile; DrawCell
// takes the turn bits from the unmasked cell.
uint32_t Tilemap_CellIndex(const CLayerTilemapElement* map, uint32_t cell)
{
    return cell & map->mask & g_TilemapGlobalMask & kTileIndexMask;
}

namespace {

// The rooms' layers as instance creation and the builtin variables see them.
class RoomLayerSeam : public IWorldLayers {
public:
    bool FindById(CRoom* room, int32_t id, WorldLayer& found) override
    {
        return Found(Room_FindLayerById(room, id), found);
    }
    bool FindByName(CRoom* room, const char* name, WorldLayer& found) override
    {
        return Found(Room_FindLayerByName(room, name), found);
    }
    void AddInstance(CRoom* room, const WorldLayer& layer, CInstance* instance) override
    {
        // The handle must come from one of the two lookups above, as those store a CLayer in it.
        Layer_AddInstanceToLayer(room, static_cast<CLayer*>(layer.handle), instance);
    }

private:
    // On a miss the caller's record is left as it was.
    static bool Found(CLayer* layer, WorldLayer& found)
    {
        if (layer == nullptr) return false;
        found = {layer, layer->depth};
        return true;
    }
};

bool IsDynamic(CLayer* layer)
{
    return layer->dynamic;
}

// Filled while this file's static objects are set up; a static initialiser in another file may run
// earlier and find the table still unset.
const bool s_variableSeams = [] {
    g_InstanceVariableLayers.findLayerById = Room_FindLayerById;
    g_InstanceVariableLayers.isDynamic = IsDynamic;
    g_InstanceVariableLayers.removeInstance = Layer_RemoveInstance;
    g_InstanceVariableLayers.addInstanceToLayer = Layer_AddInstanceToLayer;
    g_InstanceVariableLayers.updateInstanceDepth = Layer_UpdateInstanceDepth;
    return true;
}();

} // namespace

// Answers one shared object that holds no state of its own; callers must not delete it.
IWorldLayers* Layer_RoomLayers()
{
    (void)s_variableSeams;
    static RoomLayerSeam seam;
    return &seam;
}
