// The layer manager: the process-wide record pools and identifiers, finding
// layers and elements, the depth order of a room's layers, adding, moving and
// removing elements and instances, and what rooms do with their layers when
// they start and end. Main thread only; every operation does nothing (or
// answers null / -1) when its room, layer, element or instance is missing.
#pragma once

#include <cstdint>

#include "world/Layer_Class.h"

class CRoom;

// Sets up the pools once and puts the global tile-map mask back.
void LayerPools_Init();
// A fresh record from its pool, and handing one back (reset first).
CLayer* LayerPool_TakeLayer();
void LayerPool_Give(CLayer* layer);
CLayerElement* LayerPool_TakeElement(int32_t kind);
void LayerPool_Give(CLayerElement* element);
CLayerParticleElement* LayerElementPool_AllocParticleSystem();

// The next element id (the counter rises by one; past the end of the range,
// the lowest id no room's element holds; -1 only when every id is held), and
// the layer-id memory of the loader.
int32_t Layer_NextElementId();
void Layer_NoteLoadedLayerId(int32_t id);
// At a game's start, before its rooms are made: layer and element ids count
// from the first again, whatever an earlier game in this process held.
void Layer_RestartIds();
// After a saved game is loaded: layers made at run time are numbered after
// the highest id of the layers the game holds now (the rooms of the game data
// and of the save), whatever was made before the load.
void Layer_CountHeldLayerIds();

// Process-wide values of the builtins.
extern int32_t g_LayerTargetRoom;  // -1: none
extern uint32_t g_TilemapGlobalMask;
extern bool g_LayerForceDepth;
extern int32_t g_LayerForcedDepth;
// The room the builtins act on: the target room when it exists, else the
// running room.
CRoom* Layer_GetTargetRoom();

CLayer* Room_FindLayerById(CRoom* room, int32_t id);
CLayer* Room_FindLayerByName(CRoom* room, const char* name);
CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
CLayerElement* Room_FindElementById(CRoom* room, int32_t id, CLayer** layer = nullptr);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id);

void Room_InsertLayer(CRoom* room, CLayer* layer);
// Appends at the end of the list (the copy keeps its source's order).
void Room_AppendLayer(CRoom* room, CLayer* layer);
// Null once the layer ids are spent.
CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name);
CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth);
void Room_SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth);
void Room_DestroyLayer(CRoom* room, int32_t id);
void Room_DestroyLayers(CRoom* room);

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atTail);
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepareNow);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepareNow,
                                bool mayCreate);
void Room_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_RemoveElement(CRoom* room, int32_t id, bool dropEmptyDynamic, bool destroyInstance);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target);
void LayerElement_Prepare(CRoom* room, CLayer* layer, CLayerElement* element);
void LayerElement_ClearRuntime(CLayerElement* element);

void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceIdElement(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_PlaceInstanceElement(CRoom* room, CInstance* instance);
void Layer_MoveDeactivatedToEnd(CLayer* layer);
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId);

// Room start (newer model): prepares every element and puts every instance
// on its layer. Room end: undoes the preparation.
void Room_PrepareLayers(CRoom* room);
void Room_ResetLayerRuntime(CRoom* room);
// Once per step (newer model): offsets move by the speeds, elements animate.
void Room_AnimateLayers(CRoom* room, float gameSpeed);

// The map at a new size, its cells kept where both sizes have them (a side
// below 1 becomes 1). A size past kTilemapMaxCells is refused with the size
// line naming the builtin, the map left as it was: false.
bool Tilemap_Resize(const char* builtin, CLayerTilemapElement* map, int32_t width, int32_t height);
// The tile index a cell draws with: cell AND map mask AND global mask.
uint32_t Tilemap_CellIndex(const CLayerTilemapElement* map, uint32_t cell);
