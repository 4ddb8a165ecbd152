#include "world/With_Iterator.h"

#include <vector>

#include "code/Variable_Target.h"
#include "foundation/MemoryManager.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

// The instances of one build, each once: adding one again moves it to the
// end. Each instance holds its own place in the list, so telling whether it
// is already there needs no table.
class WithList {
public:
    WithList() = default;
    WithList(const WithList&) = delete;
    WithList& operator=(const WithList&) = delete;
    ~WithList() { Release(); }

    void Reserve(size_t count) { m_Order.reserve(count); }

    // True when the instance was not held yet.
    bool Add(CInstance* instance)
    {
        const bool isNew = instance->with_slot < 0;
        if (isNew) ++m_Count;
        else m_Order[size_t(instance->with_slot)] = nullptr;
        instance->with_slot = int32_t(m_Order.size());
        m_Order.push_back(instance);
        return isNew;
    }

    // The instances in list order, holes of moved entries left out; the list
    // is empty again afterwards.
    std::vector<CInstance*> Take()
    {
        std::vector<CInstance*> taken;
        taken.reserve(m_Count);
        for (CInstance* instance : m_Order)
            if (instance != nullptr) taken.push_back(instance);
        Release();
        return taken;
    }

private:
    void Release()
    {
        for (CInstance* instance : m_Order)
            if (instance != nullptr) instance->with_slot = -1;
        m_Order.clear();
        m_Count = 0;
    }

    std::vector<CInstance*> m_Order;
    size_t m_Count = 0;
};

void WithList_AddObjectInstances(WithList& list, CObject* object)
{
    for (auto* node = object->descendant_instances.GetFirst(); node != nullptr; node = node->m_pNext)
        if (Instance_IsLive(node->m_pValue)) list.Add(node->m_pValue);
}

// Instances on a pending list whose own object is the target.
void WithList_AddPending(WithList& list, const InstanceList* pending, int32_t objectIndex)
{
    if (pending == nullptr) return;
    for (int i = 0; i < pending->GetCount(); ++i) {
        CInstance* instance = pending->Get(i);
        if (instance != nullptr && instance->object_index == objectIndex && Instance_IsLive(instance))
            list.Add(instance);
    }
}

CInstance** AllocateEntries(size_t count)
{
    return static_cast<CInstance**>(MEMORY_ALLOC_CLEAR(sizeof(CInstance*) * count));
}

// A one-entry list holding only the none-marker: the walk ends after the first visit.
void StartSingle(WithIterator* iterator)
{
    iterator->list = AllocateEntries(1);
    iterator->cursor = iterator->list + 1;
}

// The none-marker, then every instance but the last; the last is visited first.
int32_t StartFromInstances(WithIterator* iterator, CInstance** self, CInstance** other,
                           const std::vector<CInstance*>& instances)
{
    if (instances.empty()) return 0;
    const size_t count = instances.size();
    iterator->list = AllocateEntries(count);
    for (size_t i = 0; i + 1 < count; ++i) iterator->list[i + 1] = instances[i];
    iterator->cursor = iterator->list + count;
    *other = iterator->saved_self;
    *self = instances.back();
    return int32_t(count);
}

}  // namespace

int32_t WithList_BuildForObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex)
{
    CObject* object = Object_Get(objectIndex);
    if (object == nullptr) return 0;
    WithList list;
    list.Reserve(size_t(object->descendant_instances.GetCount()));
    WithList_AddObjectInstances(list, object);
    WithList_AddPending(list, ObjectChangeList, objectIndex);
    WithList_AddPending(list, ActivationChangeList, objectIndex);
    return StartFromInstances(iterator, self, other, list.Take());
}

int32_t WithIterator_Init(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target)
{
    iterator->saved_self = *self;
    iterator->saved_other = *other;
    iterator->list = nullptr;
    iterator->cursor = nullptr;

    switch (target) {
    case kWithTargetSelf:
    case kWithTargetSelfAlias:
        StartSingle(iterator);
        *other = iterator->saved_self;
        return 1;
    case kWithTargetOther:
        StartSingle(iterator);
        *self = iterator->saved_other;
        *other = iterator->saved_self;
        return 1;
    case kWithTargetAll: {
        if (Run_Room == nullptr) return 0;
        std::vector<CInstance*> live;
        for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;
             instance = instance->room_list_next)
            if (Instance_IsLive(instance)) live.push_back(instance);
        return StartFromInstances(iterator, self, other, live);
    }
    case kWithTargetLocal:
    case kWithTargetGlobal:
    case kWithTargetNoone:
        return -1;
    default:
        break;
    }
    if (target < 0) return 0;
    if (target < kInstanceIdBase) return WithList_BuildForObject(iterator, self, other, target);

    CInstance* instance = Instance_FindById(target);
    if (instance == nullptr || !Instance_IsLive(instance)) return 0;
    StartSingle(iterator);
    *other = iterator->saved_self;
    *self = instance;
    return 1;
}

bool WithIterator_Next(WithIterator* iterator, CInstance** self)
{
    if (iterator->cursor == nullptr || iterator->cursor == iterator->list) return false;
    // An instance destroyed or deactivated by an earlier visit is passed over;
    // it stays allocated until the dead instances are removed after the frame.
    while (iterator->cursor != iterator->list) {
        --iterator->cursor;
        CInstance* next = *iterator->cursor;
        if (next == nullptr) return false;
        if (!Instance_IsLive(next)) continue;
        *self = next;
        return true;
    }
    return false;
}
