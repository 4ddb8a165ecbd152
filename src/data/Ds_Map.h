// ds_maps: values mapped to values in a fixed-size chained hash table whose
// bucket order is the order of iteration, and the table of maps by index
// through which game code and the engine refer to them. The map table and the
// contents of every map are guarded by the re-entrant lock "DsMutex", which
// code beside the main thread (HTTP workers) takes around every access; a
// caller that also holds "HttpMutex" takes that one first.
#pragma once

#include <cstdint>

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

    // bucketCount is a power of two; the table never grows or rehashes.
    explicit CDS_Map(int bucketCount = kDefaultBuckets);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    Hash<CDS_MapEntry>* m_pTable;
};

// The tolerance with which keys are compared (1e-08 at start).
extern double DsPrecision;

// The hash of a key: CRC-32 of a real's eight bytes or of a text up to its
// NUL; integers and bools hash as the real of their value.
int32_t CDS_Map_HashKey(const RValue* key);

int32_t CDS_Map_Size(const CDS_Map* map);
// The entry whose key equals the given one (same hash, equal within
// DsPrecision), or null.
CDS_MapEntry* CDS_Map_Find(const CDS_Map* map, const RValue* key);
// Adds copies of key and value at the end of the key's bucket; false and no
// change when the key is already present.
bool CDS_Map_Add(CDS_Map* map, const RValue* key, const RValue* value);
// Replaces the value of a present key (true), or adds the key (false).
bool CDS_Map_Replace(CDS_Map* map, const RValue* key, const RValue* value);
// CDS_Map_Add of the key text with the text when given, else the real.
bool CDS_Map_AddRealOrString(CDS_Map* map, const char* key, double value, const char* text);
// Removes and releases every entry, under "DsMutex".
void CDS_Map_Clear(CDS_Map* map);

// "DsMutex", made on first use.
void DsMutex_Lock();
void DsMutex_Unlock();

// A free map slot: the lowest emptied one, else a new one at the end (the
// table grows by 16 slots when full). The slot stays empty for the caller to
// fill; a caller beside ds_map_create holds "DsMutex" until the map is stored.
int32_t DsMap_AllocIndex();
// The map in a slot, or null for an index out of range or an empty slot.
CDS_Map* DsMap_FromIndex(int32_t index);
// Destroys the map in a slot and empties the slot; nothing for an index that
// names no map, so destroying twice is harmless.
void DsMap_DestroyIndex(int32_t index);
// A new map of count pairs, each given as (const char* key, double real,
// const char* text or null): the key maps to the text when given, else to
// the real; a repeated key keeps its first value. Returns the new index.
int32_t DsMap_CreateWithPairs(int32_t count, ...);
// Adds key -> real to the map at index; false for a null key or an index
// that names no map.
bool DsMap_TryAddReal(int32_t index, const char* key, double value);
