// The engine's side of the maps and lists that carry asynchronous results to
// game code (HTTP, dialogs, audio groups, buffer save and load, sockets, Steam,
// extensions): made and filled by index without an argument array. Each
// operation behaves as the ds_* builtin it stands for, messages included, and
// copies every text it stores. The map operations take "DsMutex"; the list
// operations are for the main thread only.
#pragma once

#include <cstdint>

// A new empty map (list) and its index.
int32_t DsMap_CreateIndex();
int32_t DsList_CreateIndex();
// ds_map_clear and ds_list_clear: the nested structures go too.
void DsMap_ClearIndex(int32_t map);
void DsList_ClearIndex(int32_t list);

// ds_map_add of key -> value: never overwrites a present key. An index that
// names no map reports "Data structure with index does not exist.".
void DsMap_AddInt(int32_t map, const char* key, int32_t value);  // as a real
void DsMap_AddReal(int32_t map, const char* key, double value);
void DsMap_AddInt64(int32_t map, const char* key, int64_t value);
void DsMap_AddString(int32_t map, const char* key, const char* value);
// ds_map_add_list: the map owns the list from now on ("Invalid list index for
// value" when it names none).
void DsMap_AddList(int32_t map, const char* key, int32_t list);

// Appends an int64 value (a real, a copy of the text) to the list.
void DsList_AddInt64(int32_t list, int64_t value);
void DsList_AddReal(int32_t list, double value);
void DsList_AddString(int32_t list, const char* value);
// Appends the map's index and marks it: the list owns the map from now on.
void DsList_AddMap(int32_t list, int32_t map);

// For code beside the main thread (sockets, extensions): adds key -> value
// while holding "DsMutex"; false, silently, when the index names no map or the
// key is present.
bool DsMap_AddRealLocked(int32_t map, const char* key, double value);
bool DsMap_AddStringLocked(int32_t map, const char* key, const char* value);
