#include "world/Instance_Main.h"

#include "world/Room_Main.h"

Hash<CInstance>* InstanceMap = nullptr;
InstanceList* ObjectChangeList = nullptr;
InstanceList* DepthChangeList = nullptr;
InstanceList* ActivationChangeList = nullptr;

namespace {

constexpr int kInstanceMapBuckets = 512;

// Takes every entry of the instance off the list; true when it held one. The
// list keeps no removal of its own, so the other entries are put back in
// their order.
bool PendingList_RemoveInstance(InstanceList* list, CInstance* instance)
{
    if (list == nullptr) return false;
    int count = list->GetCount();
    int first = 0;
    while (first < count && list->Get(first) != instance) ++first;
    if (first == count) return false;
    auto* others = static_cast<CInstance**>(MEMORY_ALLOC(sizeof(CInstance*) * size_t(count)));
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (list->Get(i) != instance) others[kept++] = list->Get(i);
    list->Clear();
    for (int i = 0; i < kept; ++i) list->Add(others[i]);
    MemoryManager_Free(others);
    return true;
}

int32_t s_lastInstanceId = 0;

} // namespace

void InstanceMap_Init()
{
    InstanceMap = new Hash<CInstance>(kInstanceMapBuckets);
}

void InstanceMap_Exit()
{
    if (InstanceMap == nullptr) return;
    // Taken out of reach first: an instance's destructor must not find the table half cleared.
    Hash<CInstance>* map = InstanceMap;
    InstanceMap = nullptr;
    map->Clear(kDisposeDelete);
    delete map;
}

void PendingList_Init(InstanceList*& list)
{
    list = new InstanceList();
}

void PendingList_Exit(InstanceList*& list)
{
    delete list;
    list = nullptr;
}

void InstanceMap_Insert(CInstance* instance)
{
    if (InstanceMap != nullptr) InstanceMap->Insert(instance->id, instance);
}

void InstanceMap_Remove(CInstance* instance)
{
    if (InstanceMap != nullptr) InstanceMap->Remove(instance->id);
}

CInstance* Instance_FindById(int32_t id)
{
    return InstanceMap != nullptr ? InstanceMap->Find(id) : nullptr;
}

void Instance_RemoveFromPendingLists(CInstance* instance)
{
    if (PendingList_RemoveInstance(ActivationChangeList, instance) && Run_Room != nullptr)
        Room_UnlinkInstance(Run_Room, instance);
    PendingList_RemoveInstance(DepthChangeList, instance);
    PendingList_RemoveInstance(ObjectChangeList, instance);
}

void Instance_SetLastId(int32_t id)
{
    s_lastInstanceId = id;
}

int32_t Instance_GetLastId()
{
    return s_lastInstanceId;
}
