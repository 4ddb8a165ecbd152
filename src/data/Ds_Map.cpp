#include "data/Ds_Map.h"

#include <cstdarg>

#include "foundation/Hashing.h"
#include "foundation/MemoryManager.h"
#include "foundation/Mutex.h"

double DsPrecision = 0.00000001;

namespace {

// Made on first use by whichever thread locks first, and never destroyed:
// worker threads may still take it while the process ends.
Mutex& DsMutex()
{
    static Mutex* s_pDsMutex = new Mutex("DsMutex");
    return *s_pDsMutex;
}

// The map table: slots below the count hold a map or null (a freed slot).
CDS_Map** s_pMaps = nullptr;
int32_t s_MapCapacity = 0;
int32_t s_MapCount = 0;

constexpr int32_t kMapTableGrowth = 16;

uint32_t HashReal(double value)
{
    return Crc32_Bytes(&value, sizeof value);
}

// The lookup and the insertion with the key's hash worked out once by the caller.
CDS_MapEntry* FindHashed(const CDS_Map* map, const RValue* key, int32_t hash)
{
    const Hash<CDS_MapEntry>& table = *map->m_pTable;
    for (HashNode<CDS_MapEntry>* node = table.GetBucket(hash & (table.GetBucketCount() - 1)).m_pFirst;
         node != nullptr; node = node->m_pNext) {
        if (node->m_ID == hash && RValue_Compare(&node->m_pObj->key, key, DsPrecision) == 0) return node->m_pObj;
    }
    return nullptr;
}

void InsertHashed(CDS_Map* map, const RValue* key, const RValue* value, int32_t hash)
{
    auto* entry = new CDS_MapEntry();
    RValue_Assign(&entry->key, key);
    RValue_Assign(&entry->value, value);
    map->m_pTable->Insert(hash, entry);
}

} // namespace

CDS_MapEntry::~CDS_MapEntry()
{
    RValue_Release(&key);
    RValue_Release(&value);
}

CDS_Map::CDS_Map(int bucketCount) : m_pTable(new Hash<CDS_MapEntry>(bucketCount)) {}

CDS_Map::~CDS_Map()
{
    CDS_Map_Clear(this);
    delete m_pTable;
}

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
        return static_cast<int32_t>(Crc32_Bytes(&key->v64, sizeof key->v64));
    }
}

int32_t CDS_Map_Size(const CDS_Map* map)
{
    return map->m_pTable->GetCount();
}

CDS_MapEntry* CDS_Map_Find(const CDS_Map* map, const RValue* key)
{
    return FindHashed(map, key, CDS_Map_HashKey(key));
}

bool CDS_Map_Add(CDS_Map* map, const RValue* key, const RValue* value)
{
    const int32_t hash = CDS_Map_HashKey(key);
    if (FindHashed(map, key, hash) != nullptr) return false;
    InsertHashed(map, key, value, hash);
    return true;
}

bool CDS_Map_Replace(CDS_Map* map, const RValue* key, const RValue* value)
{
    const int32_t hash = CDS_Map_HashKey(key);
    CDS_MapEntry* entry = FindHashed(map, key, hash);
    if (entry == nullptr) {
        InsertHashed(map, key, value, hash);
        return false;
    }
    RValue_Assign(&entry->value, value);
    return true;
}

bool CDS_Map_AddRealOrString(CDS_Map* map, const char* key, double value, const char* text)
{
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
    DsMutex_Lock();
    map->m_pTable->Clear(kDisposeDelete);
    DsMutex_Unlock();
}

void DsMutex_Lock()
{
    DsMutex().Lock();
}

void DsMutex_Unlock()
{
    DsMutex().Unlock();
}

int32_t DsMap_AllocIndex()
{
    DsMutex_Lock();
    int32_t index = 0;
    while (index < s_MapCount && s_pMaps[index] != nullptr) ++index;
    if (index == s_MapCount) {
        if (s_MapCount == s_MapCapacity) {
            s_MapCapacity = s_MapCount + kMapTableGrowth;
            MemoryManager_ReallocPtr(reinterpret_cast<void**>(&s_pMaps), sizeof(CDS_Map*) * size_t(s_MapCapacity),
                                     __FILE__, __LINE__);
            for (int32_t i = s_MapCount; i < s_MapCapacity; ++i) s_pMaps[i] = nullptr;
        }
        ++s_MapCount;
    }
    DsMutex_Unlock();
    return index;
}

CDS_Map* DsMap_FromIndex(int32_t index)
{
    DsMutex_Lock();
    CDS_Map* map = index >= 0 && index < s_MapCount ? s_pMaps[index] : nullptr;
    DsMutex_Unlock();
    return map;
}

void DsMap_DestroyIndex(int32_t index)
{
    DsMutex_Lock();
    if (index >= 0 && index < s_MapCount && s_pMaps[index] != nullptr) {
        CDS_Map* map = s_pMaps[index];
        s_pMaps[index] = nullptr;
        delete map;
    }
    DsMutex_Unlock();
}

int32_t DsMap_CreateWithPairs(int32_t count, ...)
{
    // Filled before it has an index, so no other thread can reach it yet.
    auto* map = new CDS_Map();
    va_list items;
    va_start(items, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(items, const char*);
        const double real = va_arg(items, double);
        const char* text = va_arg(items, const char*);
        CDS_Map_AddRealOrString(map, key, real, text);
    }
    va_end(items);
    DsMutex_Lock();
    const int32_t index = DsMap_AllocIndex();
    s_pMaps[index] = map;
    DsMutex_Unlock();
    return index;
}

bool DsMap_TryAddReal(int32_t index, const char* key, double value)
{
    if (key == nullptr) return false;
    DsMutex_Lock();
    CDS_Map* map = DsMap_FromIndex(index);
    const bool found = map != nullptr;
    if (found) CDS_Map_AddRealOrString(map, key, value, nullptr);
    DsMutex_Unlock();
    return found;
}
