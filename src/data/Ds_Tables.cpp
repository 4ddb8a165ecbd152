#include "data/Ds_Tables.h"

#include <vector>

#include "code/Code_Error.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "foundation/GC_Main.h"
#include "foundation/Mutex.h"

DsTable<CDS_Map> g_DsMaps;
DsTable<CDS_List> g_DsLists;
DsTable<CDS_Stack> g_DsStacks;
DsTable<CDS_Queue> g_DsQueues;
DsTable<CDS_Grid> g_DsGrids;
DsTable<CDS_Priority> g_DsPriorities;

namespace {

// Made on first use by whichever thread locks first, and never destroyed:
// worker threads may still take it while the process ends.
Mutex& DsMutex()
{
    static Mutex* s_pDsMutex = new Mutex("DsMutex");
    return *s_pDsMutex;
}

// The nested structures whose destroy was asked for while another destroy
// ran: the first destroy deletes them one after another, each adding what it
// holds, so that a chain of 20,000 maps each nested in the one before costs
// no more stack than one (under "DsMutex").
struct PendingDestroys {
    std::vector<CDS_Map*> maps;
    std::vector<CDS_List*> lists;
    bool draining = false;
};
PendingDestroys s_pending;

} // namespace

bool Ds_NestedIndex(const RValue* value, int32_t* index)
{
    RValue number = *value;
    number.kind &= VALUE_KIND_MASK;
    switch (number.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_STRING:  // read only: the text is parsed, nothing is written
        *index = RValue_ToInt32(&number);
        return true;
    default:
        return false;
    }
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
    DsMutexGuard lock;
    return g_DsMaps.Alloc();
}

void DsMap_Put(int32_t index, CDS_Map* map)
{
    DsMutexGuard lock;
    g_DsMaps.Put(index, map);
}

int32_t DsList_AllocIndex()
{
    return g_DsLists.Alloc();
}

void DsList_Put(int32_t index, CDS_List* list)
{
    g_DsLists.Put(index, list);
}

int32_t DsStack_CreateIndex()
{
    return g_DsStacks.Store(new CDS_Stack());
}

void Ds_ReportNotExist()
{
    Error_ReportRuntime(kDsNotExist, false);
}

CDS_List* DsList_FromIndex(int32_t index)
{
    return Ds_Find(g_DsLists, index);
}

void Ds_DestroyNested(const RValue* value)
{
    if ((value->kind & kDsMarks) == 0) return;
    int32_t index = 0;
    if (!Ds_NestedIndex(value, &index)) return;
    DsMutexGuard lock;
    // Out of its table at once, as a destroy does, so that nothing reaches it
    // again; deleted below, or by the destroy already running further up.
    if ((value->kind & kDsMarkMap) != 0) {
        CDS_Map* map = g_DsMaps.Get(index);
        if (map == nullptr || map->m_Clearing) return;
        g_DsMaps.Put(index, nullptr);
        s_pending.maps.push_back(map);
    } else {
        CDS_List* list = g_DsLists.Get(index);
        if (list == nullptr || list->m_Clearing) return;
        g_DsLists.Put(index, nullptr);
        s_pending.lists.push_back(list);
    }
    if (s_pending.draining) return;
    s_pending.draining = true;
    for (;;) {
        if (!s_pending.maps.empty()) {
            CDS_Map* map = s_pending.maps.back();
            s_pending.maps.pop_back();
            delete map;
        } else if (!s_pending.lists.empty()) {
            CDS_List* list = s_pending.lists.back();
            s_pending.lists.pop_back();
            delete list;
        } else {
            break;
        }
    }
    s_pending.draining = false;
}

CDS_Stack** Ds_GetStackPool(int32_t* count)
{
    *count = g_DsStacks.Count();
    return g_DsStacks.Entries();
}

CDS_Queue** Ds_GetQueuePool(int32_t* count)
{
    *count = g_DsQueues.Count();
    return g_DsQueues.Entries();
}

CDS_Priority** Ds_GetPriorityPool(int32_t* count)
{
    *count = g_DsPriorities.Count();
    return g_DsPriorities.Entries();
}

CDS_Grid** Ds_GetGridPool(int32_t* count)
{
    *count = g_DsGrids.Count();
    return g_DsGrids.Entries();
}

void Ds_DestroyAll()
{
    DsMutexGuard lock;
    g_DsMaps.DestroyAll();
    g_DsLists.DestroyAll();
    g_DsStacks.DestroyAll();
    g_DsQueues.DestroyAll();
    g_DsGrids.DestroyAll();
    g_DsPriorities.DestroyAll();
}

namespace {

// What every data structure holds is a root of the script-object collector.
template <typename T, typename Mark>
void MarkTable(const DsTable<T>& table, Mark mark, uint32_t* markSet, int bitCount)
{
    for (int32_t i = 0; i < table.Count(); ++i)
        if (const T* structure = table.Get(i)) mark(structure, markSet, bitCount);
}

void MarkDataStructures(uint32_t* markSet, int bitCount)
{
    DsMutexGuard lock;
    MarkTable(g_DsMaps, CDS_Map_GCMark, markSet, bitCount);
    MarkTable(g_DsLists, CDS_List_GCMark, markSet, bitCount);
    MarkTable(g_DsStacks, CDS_Stack_GCMark, markSet, bitCount);
    MarkTable(g_DsQueues, CDS_Queue_GCMark, markSet, bitCount);
    MarkTable(g_DsGrids, CDS_Grid_GCMark, markSet, bitCount);
    MarkTable(g_DsPriorities, CDS_Priority_GCMark, markSet, bitCount);
}

const bool s_dataStructuresAreRoots = (GC_AddRootMarker(MarkDataStructures), true);

} // namespace
