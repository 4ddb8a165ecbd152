// ds_maps: values mapped to values in a fixed-size chained hash table whose
// bucket order is the order of iteration, writing and copying, and the engine's
// ways of making and filling maps by index (the maps of asynchronous events).
// The map table and the contents of every map are guarded by "DsMutex"
// (data/Ds_Tables.h), which code beside the main thread (HTTP workers) takes
// around every access; a caller that also holds "HttpMutex" takes that one
// first.
#pragma once

#include <cstdint>

#include "data/Ds_Tables.h"
#include "foundation/Hash.h"
#include "foundation/RValue.h"

// One entry: copies of the key it was added with and of its value, owned by
// the map and released with it.
struct CDS_MapEntry {
    RValue key{};
    RValue value{};
    CDS_MapEntry() = default;
    ~CDS_MapEntry();
    CDS_MapEntry(const CDS_MapEntry&) = delete;
    CDS_MapEntry& operator=(const CDS_MapEntry&) = delete;
};

class CDS_Map {
public:
    static constexpr int kDefaultBuckets = 256;

    // The table never grows or rehashes: a key's bucket is its hash AND
    // (bucketCount - 1) for the map's whole life. A count below 1 makes one
    // bucket; a count that is not a power of two leaves some buckets unused.
    explicit CDS_Map(int bucketCount = kDefaultBuckets);
    // Destroys the structures its marked values own, then frees the table.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    Hash<CDS_MapEntry>* m_pTable;
    // Set while the map's clear destroys what its values own: a nested
    // structure that leads back here is not destroyed a second time.
    bool m_Clearing = false;
};

// The hash of a key: CRC-32 of a real's eight bytes or of a text up to its
// NUL; integers and bools hash as the real of their value, references as
// their eight payload bytes, undefined as 0. Equal reals that differ in their
// bits are different keys.
int32_t CDS_Map_HashKey(const RValue* key);

int32_t CDS_Map_Size(const CDS_Map* map);
bool CDS_Map_Empty(const CDS_Map* map);
// The entry whose key equals the given one (same hash, equal within
// DsPrecision), or null.
CDS_MapEntry* CDS_Map_Find(const CDS_Map* map, const RValue* key);
bool CDS_Map_Exists(const CDS_Map* map, const RValue* key);
// Adds copies of key and value at the end of the key's bucket; false and no
// change when the key is already present.
bool CDS_Map_Add(CDS_Map* map, const RValue* key, const RValue* value);
// Adds copies of key and value at the end of the key's bucket without looking
// for an equal key: the old colon text form keeps every repeated key.
void CDS_Map_Insert(CDS_Map* map, const RValue* key, const RValue* value);
// Replaces the value of a present key (true; the stored key stays), or adds
// the key (false).
bool CDS_Map_Replace(CDS_Map* map, const RValue* key, const RValue* value);
// Overwrites both key and value of a present key, or adds the key. previous,
// when given, receives the old value, or the new one when the key was added.
void CDS_Map_Set(CDS_Map* map, const RValue* key, const RValue* value, RValue* previous);
// Removes and releases the entry of an equal key; what its value owns stays.
void CDS_Map_Delete(CDS_Map* map, const RValue* key);
// CDS_Map_Add of the key text with the text when given, else the real.
bool CDS_Map_AddRealOrString(CDS_Map* map, const char* key, double value, const char* text);
// Destroys the structures that marked values own, then removes and releases
// every entry, under "DsMutex".
void CDS_Map_Clear(CDS_Map* map);
// The destination's entries released (what they own stays), then copies of the
// source's entries in its table order, marks included, each at the end of its
// bucket in the destination's own table. A map copied onto itself keeps its
// entries.
void CDS_Map_Copy(CDS_Map* map, const CDS_Map* source);

// Iteration in table order: buckets upwards, each from its first node.
CDS_MapEntry* CDS_Map_FindFirst(const CDS_Map* map);
CDS_MapEntry* CDS_Map_FindLast(const CDS_Map* map);
// The entry after (before) the first whose key equals the given one, walking
// the table from its start; null at either end or when no key equals.
CDS_MapEntry* CDS_Map_FindNext(const CDS_Map* map, const RValue* key);
CDS_MapEntry* CDS_Map_FindPrevious(const CDS_Map* map, const RValue* key);

// Calls visit(entry, context) for every entry in table order; the map must not
// change meanwhile.
void CDS_Map_Visit(const CDS_Map* map, void (*visit)(const CDS_MapEntry* entry, void* context), void* context);

// The key and then the value of every entry, in table order, for the collector.
void CDS_Map_GCMark(const CDS_Map* map, uint32_t* markSet, int bitCount);

// The map at an index, or null for an index out of range or an empty slot;
// takes "DsMutex" while it reads the slot.
CDS_Map* DsMap_FromIndex(int32_t index);
// ds_map_destroy: destroys the map at an index and empties the slot (the
// structures it owns with it); nothing for an empty slot, so destroying twice
// is harmless; an index outside the table is reported as not existing.
void DsMap_DestroyIndex(int32_t index);
// A new map of count pairs, each given as (const char* key, double real,
// const char* text or null): the key maps to the text when given, else to
// the real; a repeated key keeps its first value. Returns the new index.
int32_t DsMap_CreateWithPairs(int32_t count, ...);
// Adds key -> real to the map at index; false for a null key or an index
// that names no map.
bool DsMap_TryAddReal(int32_t index, const char* key, double value);
// The value of a text key in the map at index, read as a number; false, and
// out untouched, when the index names no map or the key is absent.
bool DsMap_TryGetReal(int32_t index, const char* key, double* out);
