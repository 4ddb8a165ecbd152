// The six index tables through which game code and the engine reach the ds_*
// containers: one per kind, so a stack, a list and a map may all have index 0.
// A table owns the containers in it. An index stays valid from its create to
// its destroy, and the lowest freed index is handed out again first. The map
// table and the contents of every map are guarded by the re-entrant lock
// "DsMutex", since HTTP workers fill maps beside the main thread; a caller
// that also holds "HttpMutex" takes that one first. The other tables are used
// on the main thread only.
#pragma once

#include <cstdint>
#include <set>

#include "foundation/MemoryManager.h"

class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;
struct RValue;

// The kind numbers of ds_exists (the ds_type_* constants).
enum : int32_t {
    kDsTypeMap = 1,
    kDsTypeList = 2,
    kDsTypeStack = 3,
    kDsTypeQueue = 4,
    kDsTypeGrid = 5,
    kDsTypePriority = 6,
};

// The report of every builtin given an index that names nothing of its kind.
constexpr const char* kDsNotExist = "Data structure with index does not exist.";

// Entries below the count hold a structure or null (a freed index); the count
// only grows until every structure goes at once. The free indices below it are kept in order, so the lowest is
// found at once however large the table; the entry array doubles as it grows.
template <typename T>
class DsTable {
public:
    static constexpr int32_t kInitialCapacity = 16;

    // The structure at the index; null outside the table or for a freed index.
    T* Get(int32_t index) const { return index >= 0 && index < m_Count ? m_pEntries[index] : nullptr; }
    bool InRange(int32_t index) const { return index >= 0 && index < m_Count; }
    int32_t Count() const { return m_Count; }
    T** Entries() const { return m_pEntries; }

    // The lowest null entry, else a new one at the end; it stays null, and the
    // lowest free index, for the caller to fill with Put.
    int32_t Alloc()
    {
        if (m_Free.empty()) {
            if (m_Count == m_Capacity) Grow();
            m_Free.insert(m_Count++);
        }
        return *m_Free.begin();
    }
    void Put(int32_t index, T* structure)
    {
        m_pEntries[index] = structure;
        if (structure != nullptr) m_Free.erase(index);
        else m_Free.insert(index);
    }
    // Stores a new structure at a free index and answers the index.
    int32_t Store(T* structure)
    {
        const int32_t index = Alloc();
        Put(index, structure);
        return index;
    }
    // Empties the entry first, then deletes the structure, so that a structure
    // its own values lead back to finds the entry empty and is not destroyed
    // again. False when the index names nothing.
    bool Destroy(int32_t index)
    {
        T* structure = Get(index);
        if (structure == nullptr) return false;
        Put(index, nullptr);
        delete structure;
        return true;
    }
    // Every structure goes, and the table is as one never used: the next
    // game's indices start at 0, and no index it never made is in range.
    void DestroyAll()
    {
        for (int32_t i = 0; i < m_Count; ++i) Destroy(i);
        MemoryManager_Free(m_pEntries);
        m_pEntries = nullptr;
        m_Capacity = 0;
        m_Count = 0;
        m_Free.clear();
    }

private:
    void Grow()
    {
        m_Capacity = m_Capacity == 0 ? kInitialCapacity : m_Capacity * 2;
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&m_pEntries), sizeof(T*) * size_t(m_Capacity),
                                 __FILE__, __LINE__);
        for (int32_t i = m_Count; i < m_Capacity; ++i) m_pEntries[i] = nullptr;
    }

    T** m_pEntries = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
    std::set<int32_t> m_Free;  // the null entries below the count
};

extern DsTable<CDS_Map> g_DsMaps;  // under "DsMutex"
extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_Grid> g_DsGrids;
extern DsTable<CDS_Priority> g_DsPriorities;

// Reports "Data structure with index does not exist." as a non-fatal runtime
// error.
void Ds_ReportNotExist();
// The structure at an index, or null with the report: the id check of every
// builtin.
template <typename T>
T* Ds_Find(const DsTable<T>& table, int32_t index)
{
    T* structure = table.Get(index);
    if (structure == nullptr) Ds_ReportNotExist();
    return structure;
}

// "DsMutex", made on first use and never destroyed.
void DsMutex_Lock();
void DsMutex_Unlock();
class DsMutexGuard {
public:
    DsMutexGuard() { DsMutex_Lock(); }
    ~DsMutexGuard() { DsMutex_Unlock(); }
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};

// A free map index (under "DsMutex"); the entry stays null. A caller beside
// ds_map_create holds "DsMutex" until it has stored its map there.
int32_t DsMap_AllocIndex();
// Stores a map at an index from DsMap_AllocIndex.
void DsMap_Put(int32_t index, CDS_Map* map);
// A free list index; the entry stays null for the caller to fill.
int32_t DsList_AllocIndex();
void DsList_Put(int32_t index, CDS_List* list);
// The index of a new empty stack.
int32_t DsStack_CreateIndex();
// The list at the index, or null with "Data structure with index does not
// exist." reported.
CDS_List* DsList_FromIndex(int32_t index);

// The index a marked value holds. Marks are only ever set on numbers (and, by
// the replace forms, on what was read as one); any other kind owns nothing and
// answers false.
bool Ds_NestedIndex(const RValue* value, int32_t* index);
// Destroys the list or map that a marked value owns, unless the index names
// nothing or that structure is being cleared further up (a cycle of marks).
void Ds_DestroyNested(const RValue* value);

// The entry arrays of the tables with their counts, for the walks of other
// subsystems (collector, debugger, shutdown); entries may be null.
CDS_Stack** Ds_GetStackPool(int32_t* count);
CDS_Queue** Ds_GetQueuePool(int32_t* count);
CDS_Priority** Ds_GetPriorityPool(int32_t* count);
CDS_Grid** Ds_GetGridPool(int32_t* count);

// The shutdown step: every structure of every kind destroyed, maps first, then
// lists, stacks, queues, grids and priority queues, under "DsMutex".
void Ds_DestroyAll();
