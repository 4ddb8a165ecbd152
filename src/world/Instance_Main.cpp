#include "world/Instance_Main.h"

#include <algorithm>
#include <cstdint>

#include "code/Variable_Target.h"
#include "foundation/Id_Counter.h"

#include "world/Room_Main.h"

Hash<CInstance>* InstanceMap = nullptr;
InstanceList* ObjectChangeList = nullptr;
InstanceList* DepthChangeList = nullptr;
InstanceList* ActivationChangeList = nullptr;
int64_t PassCounter = 0;
int32_t g_DestroyedInstanceCount = 0;

namespace {

constexpr int kInstanceMapBuckets = 512;

bool PendingList_RemoveInstance(InstanceList* list, CInstance* instance)
{
    return list != nullptr && list->RemoveAll(instance) > 0;
}

IdCounter s_instanceIds(kInstanceIdBase);

// Held: every instance of every room, and every stored record, whose
// instance a room start makes under the record's id.
void HeldInstanceIds(std::vector<int32_t>& ids)
{
    Room_ForEachHeld([&ids](const CRoom* room) {
        for (const RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated})
            for (const CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next)
                ids.push_back(in->id);
        for (const RoomInstanceRecord& record : room->m_InstanceRecords) ids.push_back(record.id);
    });
}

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
    // By the instance itself: should two instances share an id, the other
    // one stays in the table and the one that goes is not left in it.
    if (InstanceMap != nullptr) InstanceMap->RemoveValue(instance->id, instance);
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

void InstanceArray_AddUnique(InstanceList* list, CInstance* instance)
{
    if (list != nullptr) list->Add(instance);
}

void InstanceArray_Add(InstanceList* list, CInstance* instance)
{
    if (list != nullptr) list->Append(instance);
}

CInstance* InstanceArray_Get(const InstanceList* list, int index)
{
    return list != nullptr ? list->Get(index) : nullptr;
}

void Instance_DeleteAll()
{
    if (InstanceMap == nullptr) return;
    // Out of reach while it is emptied: a destructor must not find the table
    // half cleared.
    Hash<CInstance>* map = InstanceMap;
    InstanceMap = nullptr;
    map->Clear(kDisposeDelete);
    InstanceMap = map;
}

void Instance_SetLastId(int32_t id)
{
    s_instanceIds.Restart(id);
}

int32_t Instance_GetLastId()
{
    return s_instanceIds.Last();
}

void Instance_ResumeIds(int32_t last)
{
    s_instanceIds.Resume(last, HeldInstanceIds);
}

bool Instance_TakeNextId(int32_t& id)
{
    return s_instanceIds.Take(id, HeldInstanceIds);
}

int64_t PassCounter_Take()
{
    return PassCounter++;
}

void InstanceList_InsertByDepth(RoomInstanceList& list, CInstance* instance)
{
    instance->sort_depth = instance->depth;
    CInstance* after = list.GetLast();
    while (after != nullptr && after->sort_depth > instance->depth) after = after->room_list_prev;
    // The list links only at its tail: the entries behind the place are
    // taken off and linked again after the instance.
    CInstance* first = after != nullptr ? after->room_list_next : list.GetFirst();
    int count = 0;
    for (CInstance* entry = first; entry != nullptr; entry = entry->room_list_next) ++count;
    CInstance** behind = count > 0 ? static_cast<CInstance**>(MEMORY_ALLOC(sizeof(CInstance*) * size_t(count))) : nullptr;
    for (int i = 0; i < count; ++i) {
        behind[i] = first;
        CInstance* next = first->room_list_next;
        list.Delete(first, kDisposeKeep);
        first = next;
    }
    list.Append(instance);
    for (int i = 0; i < count; ++i) list.Append(behind[i]);
    MemoryManager_Free(behind);
}

void InstanceList_Remove(RoomInstanceList& list, CInstance* instance)
{
    // An instance of another room's list is left where it is.
    if (list.Holds(instance)) list.Delete(instance, kDisposeKeep);
}
