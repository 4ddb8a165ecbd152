/*
 * Creates, fills and clears maps and lists through their table indices. An add builds a temporary
 * RValue, lets the container copy it, and releases the temporary where it can hold a reference.
 * Map adds go through AddToMap, which holds a DsMutexGuard; the list functions take no lock of
 * their own here. A mark on a nested index makes the outer container its owner.
 */
#include "data/Ds_EventMaps.h"

#include "code/Code_Error.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"

namespace {

// Adds key -> value to the map at an index; false when the index names no map
// (reported when `report` is set) or the key is present. The temporaries are
// released: the map holds copies of its own.
bool AddToMap(int32_t index, const char* key, RValue* value, bool report)
{
    DsMutexGuard lock;
    RValue keyValue{};
    RValue_SetString(&keyValue, key != nullptr ? key : "");
    CDS_Map* map = report ? Ds_Find(g_DsMaps, index) : g_DsMaps.Get(index);
    const bool added = map != nullptr && CDS_Map_Add(map, &keyValue, value);
    RValue_Release(&keyValue);
    // Released whether or not the add succeeded, so a caller gives its temporary away and must not
    // release it again.
    RValue_Release(value);
    return added;
}

RValue Real(double value)
{
    RValue v{};
    RValue_SetReal(&v, value);
    return v;
}

RValue Text(const char* text)
{
    RValue v{};
    RValue_SetString(&v, text != nullptr ? text : "");
    return v;
}

} // namespace

int32_t DsMap_CreateIndex()
{
    DsMutexGuard lock;
    return g_DsMaps.Store(new CDS_Map());
}

int32_t DsList_CreateIndex()
{
    return g_DsLists.Store(new CDS_List());
}

void DsMap_ClearIndex(int32_t index)
{
    DsMutexGuard lock;
    if (CDS_Map* map = Ds_Find(g_DsMaps, index)) CDS_Map_Clear(map);
}

void DsList_ClearIndex(int32_t index)
{
    if (CDS_List* list = Ds_Find(g_DsLists, index)) CDS_List_Clear(list);
}

void DsMap_AddInt(int32_t map, const char* key, int32_t value)
{
    DsMap_AddReal(map, key, double(value));
}

void DsMap_AddReal(int32_t map, const char* key, double value)
{
    RValue v = Real(value);
    AddToMap(map, key, &v, true);
}

void DsMap_AddInt64(int32_t map, const char* key, int64_t value)
{
    RValue v{};
    // Kept as a 64-bit integer, since a double is exact only up to 2^53: 9007199254740993 would
    // come back as 9007199254740992.
    RValue_SetInt64(&v, value);
    AddToMap(map, key, &v, true);
}

void DsMap_AddString(int32_t map, const char* key, const char* value)
{
    RValue v = Text(value);
    AddToMap(map, key, &v, true);
}

void DsMap_AddList(int32_t map, const char* key, int32_t list)
{
    // Held over both checks and the add. AddToMap locks again on the same thread, so the mutex has
    // to allow nesting.
    DsMutexGuard lock;
    if (Ds_Find(g_DsMaps, map) == nullptr) return;
    if (g_DsLists.Get(list) == nullptr) {
        Error_ReportRuntime("Invalid list index for value", false);
        return;
    }
    RValue v = Real(double(list));
    // Marked before the add so that the map's copy carries the mark. When the key is already
    // present nothing is added, and the list gains no owner here.
    v.kind |= kDsMarkList;
    AddToMap(map, key, &v, true);
}

void DsList_AddInt64(int32_t index, int64_t value)
{
    CDS_List* list = Ds_Find(g_DsLists, index);
    if (list == nullptr) return;
    RValue v{};
    RValue_SetInt64(&v, value);
    CDS_List_Add(list, &v);
}

void DsList_AddReal(int32_t index, double value)
{
    if (CDS_List* list = Ds_Find(g_DsLists, index)) {
        const RValue v = Real(value);
        CDS_List_Add(list, &v);
    }
}

void DsList_AddString(int32_t index, const char* value)
{
    if (CDS_List* list = Ds_Find(g_DsLists, index)) {
        RValue v = Text(value);
        CDS_List_Add(list, &v);
        // The list took its own reference to the text; the temporary's must be dropped. The real
        // and int64 adds hold none and skip this.
        RValue_Release(&v);
    }
}

void DsList_AddMap(int32_t index, int32_t map)
{
    CDS_List* list = Ds_Find(g_DsLists, index);
    if (list == nullptr) return;
    const RValue v = Real(double(map));
    CDS_List_Add(list, &v);
    // The mark goes onto the stored slot, the last one after the append, so the lookup cannot give
    // null.
    CDS_List_Get(list, CDS_List_Size(list) - 1)->kind |= kDsMarkMap;
}

// Takes the same path as DsMap_AddReal with reporting off: a missing map or a present key shows
// only as false.
bool DsMap_AddRealLocked(int32_t map, const char* key, double value)
{
    RValue v = Real(value);
    return AddToMap(map, key, &v, false);
}

bool DsMap_AddStringLocked(int32_t map, const char* key, const char* value)
{
    RValue v = Text(value);
    return AddToMap(map, key, &v, false);
}
