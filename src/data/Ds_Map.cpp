/*
 * Keeps keys and values in a chained hash table and makes the maps reachable by index. A lookup
 * turns the key into a 32-bit hash, picks a bucket by its low bits and compares keys along that
 * chain; Add, Replace and Set work the hash out once for both lookup and insertion. Iteration
 * follows table order, bucket by bucket, whatever the order of insertion. Of the CDS_Map functions
 * Clear alone takes the lock; the DsMap functions hold it while they use the registry g_DsMaps.
 */
#include "data/Ds_Map.h"

#include <cstdarg>

#include "data/Ds_Containers.h"
#include "foundation/Hashing.h"
#include "foundation/VVObjectBase.h"

namespace {

using MapNode = HashNode<CDS_MapEntry>;

// Hashes the bytes of the double, so reals that differ in their last bits get unrelated hashes
// even if they count as equal within the precision.
uint32_t HashReal(double value)
{
    return Crc32_Bytes(&value, sizeof value);
}

MapNode* FirstNodeOf(const CDS_Map* map, int32_t bucket)
{
    return map->m_pTable->GetBucket(bucket).m_pFirst;
}

// The node of an equal key, with the key's hash worked out once by the caller.
MapNode* FindNode(const CDS_Map* map, const RValue* key, int32_t hash)
{
    const Hash<CDS_MapEntry>& table = *map->m_pTable;
    // The mask picks the bucket, which needs a bucket count that is a power of two: with 64
    // buckets, hash 0x1234 goes to bucket 52. A negative hash still gives a valid bucket.
    for (MapNode* node = FirstNodeOf(map, hash & (table.GetBucketCount() - 1)); node != nullptr;
         node = node->m_pNext) {
        // The integer test comes first and spares most key comparisons; the keys are still
        // compared because different keys can share a hash.
        if (node->m_ID == hash && DsValue_Equal(&node->m_pObj->key, key)) return node;
    }
    return nullptr;
}

CDS_MapEntry* FindHashed(const CDS_Map* map, const RValue* key, int32_t hash)
{
    MapNode* node = FindNode(map, key, hash);
    return node != nullptr ? node->m_pObj : nullptr;
}

// Stores copies of both and hands the entry to the table. Does not look for an equal key: callers
// that want keys unique search first.
void InsertHashed(CDS_Map* map, const RValue* key, const RValue* value, int32_t hash)
{
    auto* entry = new CDS_MapEntry();
    DsValue_Assign(&entry->key, key);
    DsValue_Assign(&entry->value, value);
    map->m_pTable->Insert(hash, entry);
}

// The next node in table order, or null after the last.
MapNode* NextInOrder(const CDS_Map* map, const MapNode* node)
{
    if (node->m_pNext != nullptr) return node->m_pNext;
    const int32_t buckets = map->m_pTable->GetBucketCount();
    // The node's hash tells which bucket it sits in: with 8 buckets, hash 13 is bucket 5 and the
    // search goes on at 6. The table must not change its bucket count during a walk.
    for (int32_t b = (node->m_ID & (buckets - 1)) + 1; b < buckets; ++b)
        if (MapNode* first = FirstNodeOf(map, b)) return first;
    return nullptr;
}

MapNode* FirstInOrder(const CDS_Map* map)
{
    const int32_t buckets = map->m_pTable->GetBucketCount();
    for (int32_t b = 0; b < buckets; ++b)
        if (MapNode* first = FirstNodeOf(map, b)) return first;
    return nullptr;
}

// The walk of the iteration builtins: by value alone, from the table's start,
// so a key equal only within the precision is found too.
template <typename Visit> CDS_MapEntry* WalkFor(const CDS_Map* map, const RValue* key, Visit answer)
{
    MapNode* previous = nullptr;
    for (MapNode* node = FirstInOrder(map); node != nullptr; node = NextInOrder(map, node)) {
        // The answer gets the neighbours of the first equal key, null at either end. A key that is
        // not found also ends in null, so the two cases look alike to the caller. Each call walks
        // from the start, so its cost grows with the map.
        if (DsValue_Equal(key, &node->m_pObj->key)) return answer(previous, NextInOrder(map, node));
        previous = node;
    }
    return nullptr;
}

CDS_MapEntry* EntryOf(const MapNode* node)
{
    return node != nullptr ? node->m_pObj : nullptr;
}

} // namespace

// Lets go of the key and value only; a nested structure is destroyed by CDS_Map_Clear before the
// entry gets here.
CDS_MapEntry::~CDS_MapEntry()
{
    DsValue_Release(&key);
    DsValue_Release(&value);
}

CDS_Map::CDS_Map(int bucketCount) : m_pTable(new Hash<CDS_MapEntry>(bucketCount < 1 ? 1 : bucketCount)) {}

CDS_Map::~CDS_Map()
{
    // Goes first, while the table still stands, because the nested structures are found through
    // its entries.
    CDS_Map_Clear(this);
    delete m_pTable;
}

// Keys that are to find each other must hash alike, since FindNode skips a node whose hash
// differs. Undefined and unset share 0 for that reason. A large int64 is rounded on its way to a
// double, so 2^53 + 1 shares its hash with 2^53.
int32_t CDS_Map_HashKey(const RValue* key)
{
    switch (RValue_Kind(key)) {
    case VALUE_REAL:
        return static_cast<int32_t>(HashReal(key->val));
    case VALUE_STRING:
        return static_cast<int32_t>(Crc32_String(RValue_GetStringPtr(key)));
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_NULL:
    case VALUE_ITERATOR: {
        // One hash for every numeric kind, so int32 5 finds real 5.
        RValue copy = *key;
        return static_cast<int32_t>(HashReal(RValue_ToReal(&copy)));
    }
    default:
        // Other kinds hash the 8 raw bytes of their payload, not any contents it refers to.
        return static_cast<int32_t>(Crc32_Bytes(&key->v64, sizeof key->v64));
    }
}

int32_t CDS_Map_Size(const CDS_Map* map)
{
    return map->m_pTable->GetCount();
}

bool CDS_Map_Empty(const CDS_Map* map)
{
    return map->m_pTable->GetCount() == 0;
}

CDS_MapEntry* CDS_Map_Find(const CDS_Map* map, const RValue* key)
{
    return FindHashed(map, key, CDS_Map_HashKey(key));
}

bool CDS_Map_Exists(const CDS_Map* map, const RValue* key)
{
    return CDS_Map_Find(map, key) != nullptr;
}

bool CDS_Map_Add(CDS_Map* map, const RValue* key, const RValue* value)
{
    const int32_t hash = CDS_Map_HashKey(key);
    if (FindHashed(map, key, hash) != nullptr) return false;
    InsertHashed(map, key, value, hash);
    return true;
}

// Adds without a lookup, so an equal key already present stays beside the new one.
void CDS_Map_Insert(CDS_Map* map, const RValue* key, const RValue* value)
{
    InsertHashed(map, key, value, CDS_Map_HashKey(key));
}

// The result tells whether the key was there; an absent key is added all the same. A present entry
// keeps its stored key, unlike in CDS_Map_Set.
bool CDS_Map_Replace(CDS_Map* map, const RValue* key, const RValue* value)
{
    const int32_t hash = CDS_Map_HashKey(key);
    CDS_MapEntry* entry = FindHashed(map, key, hash);
    if (entry == nullptr) {
        InsertHashed(map, key, value, hash);
        return false;
    }
    DsValue_Assign(&entry->value, value);
    return true;
}

void CDS_Map_Set(CDS_Map* map, const RValue* key, const RValue* value, RValue* previous)
{
    const int32_t hash = CDS_Map_HashKey(key);
    CDS_MapEntry* entry = FindHashed(map, key, hash);
    if (entry == nullptr) {
        // With no old value to give, previous receives the new one.
        if (previous != nullptr) DsValue_Assign(previous, value);
        InsertHashed(map, key, value, hash);
        return;
    }
    // Has to be taken before the entry's value is overwritten below.
    if (previous != nullptr) DsValue_Assign(previous, &entry->value);
    // The given key replaces the stored one (int32 5 over real 5); an equal key
    // has the same hash, so the entry stays in its bucket.
    DsValue_Assign(&entry->key, key);
    DsValue_Assign(&entry->value, value);
}

void CDS_Map_Delete(CDS_Map* map, const RValue* key)
{
    // Removes one entry at most, and does not call Ds_DestroyNested as CDS_Map_Clear does.
    MapNode* node = FindNode(map, key, CDS_Map_HashKey(key));
    if (node != nullptr) map->m_pTable->DeleteNode(node, kDisposeDelete);
}

bool CDS_Map_AddRealOrString(CDS_Map* map, const char* key, double value, const char* text)
{
    // A text that is not null wins over the number. The two locals are released at the end because
    // the map stored its own copies.
    RValue keyValue{}, entryValue{};
    RValue_SetString(&keyValue, key);
    if (text != nullptr) RValue_SetString(&entryValue, text);
    else RValue_SetReal(&entryValue, value);
    const bool added = CDS_Map_Add(map, &keyValue, &entryValue);
    RValue_Release(&keyValue);
    RValue_Release(&entryValue);
    return added;
}

void CDS_Map_Clear(CDS_Map* map)
{
    // The lock must allow its holder to take it again: destroying a nested map from here runs that
    // map's Clear, which locks too.
    DsMutexGuard lock;
    map->m_Clearing = true;
    for (MapNode* node = FirstInOrder(map); node != nullptr; node = NextInOrder(map, node)) {
        // Comes before the release, as it needs the value to find the nested structure. The nodes
        // stay linked during the walk; the table is emptied afterwards.
        Ds_DestroyNested(&node->m_pObj->value);
        DsValue_Release(&node->m_pObj->key);
        DsValue_Release(&node->m_pObj->value);
    }
    map->m_pTable->Clear(kDisposeDelete);
    map->m_Clearing = false;
}

void CDS_Map_Copy(CDS_Map* map, const CDS_Map* source)
{
    // Clearing the table first would otherwise empty the source as well.
    if (source == map) return;
    map->m_pTable->Clear(kDisposeDelete);
    for (MapNode* node = FirstInOrder(source); node != nullptr; node = NextInOrder(source, node))
        InsertHashed(map, &node->m_pObj->key, &node->m_pObj->value, CDS_Map_HashKey(&node->m_pObj->key));
}

CDS_MapEntry* CDS_Map_FindFirst(const CDS_Map* map)
{
    return EntryOf(FirstInOrder(map));
}

CDS_MapEntry* CDS_Map_FindLast(const CDS_Map* map)
{
    // Takes the tail of the last bucket in use, the node at which NextInOrder ends.
    for (int32_t b = map->m_pTable->GetBucketCount() - 1; b >= 0; --b)
        if (MapNode* last = map->m_pTable->GetBucket(b).m_pLast) return last->m_pObj;
    return nullptr;
}

CDS_MapEntry* CDS_Map_FindNext(const CDS_Map* map, const RValue* key)
{
    return WalkFor(map, key, [](const MapNode*, const MapNode* next) { return EntryOf(next); });
}

CDS_MapEntry* CDS_Map_FindPrevious(const CDS_Map* map, const RValue* key)
{
    return WalkFor(map, key, [](const MapNode* previous, const MapNode*) { return EntryOf(previous); });
}

void CDS_Map_Visit(const CDS_Map* map, void (*visit)(const CDS_MapEntry* entry, void* context), void* context)
{
    // The next node is looked up after visit returns, so visit must not remove the entry it is
    // given.
    for (MapNode* node = FirstInOrder(map); node != nullptr; node = NextInOrder(map, node)) visit(node->m_pObj, context);
}

void CDS_Map_GCMark(const CDS_Map* map, uint32_t* markSet, int bitCount)
{
    for (MapNode* node = FirstInOrder(map); node != nullptr; node = NextInOrder(map, node)) {
        RValue_MarkObject(&node->m_pObj->key, markSet, bitCount);
        RValue_MarkObject(&node->m_pObj->value, markSet, bitCount);
    }
}

CDS_Map* DsMap_FromIndex(int32_t index)
{
    // Covers the lookup alone; the lock is gone by the time the caller uses the map.
    DsMutexGuard lock;
    return g_DsMaps.Get(index);
}

void DsMap_DestroyIndex(int32_t index)
{
    DsMutexGuard lock;
    if (!g_DsMaps.InRange(index)) {
        Ds_ReportNotExist();
        return;
    }
    g_DsMaps.Destroy(index);
}

int32_t DsMap_CreateWithPairs(int32_t count, ...)
{
    // Filled before it has an index, so no other thread can reach it yet.
    auto* map = new CDS_Map();
    va_list items;
    va_start(items, count);
    for (int32_t i = 0; i < count; ++i) {
        // Each item is three arguments, with types that must match exactly: the number has to be
        // written 1.0, not 1, for va_arg reads a double. The text is null for a number. When a key
        // repeats, the first one stays.
        const char* key = va_arg(items, const char*);
        const double real = va_arg(items, double);
        const char* text = va_arg(items, const char*);
        CDS_Map_AddRealOrString(map, key, real, text);
    }
    va_end(items);
    DsMutexGuard lock;
    return g_DsMaps.Store(map);
}

bool DsMap_TryAddReal(int32_t index, const char* key, double value)
{
    if (key == nullptr) return false;
    DsMutexGuard lock;
    CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr) return false;
    // The result of the add is dropped: true means the map exists, and a key already present keeps
    // its old value.
    CDS_Map_AddRealOrString(map, key, value, nullptr);
    return true;
}

bool DsMap_TryGetReal(int32_t index, const char* key, double* out)
{
    // Held until the value has been read, since the entry belongs to the map. On false, out is
    // left as it was.
    DsMutexGuard lock;
    const CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr || key == nullptr) return false;
    RValue keyValue{};
    RValue_SetString(&keyValue, key);
    const CDS_MapEntry* entry = CDS_Map_Find(map, &keyValue);
    RValue_Release(&keyValue);
    if (entry == nullptr) return false;
    *out = DsValue_ToReal(&entry->value);
    return true;
}
