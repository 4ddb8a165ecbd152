/*
 * Keeps the object definitions in a hash by index and connects them to their handlers, ancestors
 * and instances. Handler lookup climbs through parent indices, while the instance lists are kept
 * by climbing the parent pointers that Object_LinkParents sets, so parents are linked before
 * instances are added. Deleting a definition takes two steps: Object_Delete moves it from the hash
 * to a waiting list, and Object_FreeDeleted frees it once no instance points at it. Changes to
 * handlers or instance arrays advance shared counters that tell holders of cached results to look
 * again. InstanceIterator walks the resulting lists in stages.
 */
#include "world/Object_Main.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/Console.h"
#include "foundation/VVObjectBase.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Room_Main.h"

Hash<CObject>* ObjectHash = nullptr;
int32_t ObjectCount = 0;
uint32_t g_ObjectHandlerVersion = 0;

namespace {

// Deleted definitions whose records are not yet freed.
std::vector<CObject*> s_deleted;

// Calls visit(instance) for every instance there is, wherever it is held:
// every instance is in the object table.
template <typename Visit>
void ForEachInstance(Visit visit)
{
    // Both the capacity and the entries pointer are read again on every pass. Slots can be empty
    // or hold other kinds of object, so the kind is checked before the cast.
    for (int32_t i = 0; i < g_ObjectTable.capacity && g_ObjectTable.entries != nullptr; ++i) {
        VVObjectBase* object = g_ObjectTable.entries[i];
        if (object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE) visit(static_cast<CInstance*>(object));
    }
}

// An instance in the middle of an object change counts through pending_old_object as well, because
// it still points at the definition it is leaving. The scan covers the whole object table.
bool ReferredTo(const CObject* definition)
{
    bool referred = false;
    ForEachInstance([&](const CInstance* instance) {
        referred = referred || instance->object == definition || instance->pending_old_object == definition;
    });
    return referred;
}

// No definition, deleted or not, keeps the record as its parent.
void ForgetAsParent(const CObject* definition)
{
    // Two passes are needed because a deleted definition is no longer in the hash but may still be
    // walked through its own parent pointer.
    for (int32_t i = 0; i < ObjectCount; ++i)
        if (CObject* child = Object_Get(i); child != nullptr && child->parent == definition) child->parent = nullptr;
    for (CObject* deleted : s_deleted)
        if (deleted->parent == definition) deleted->parent = nullptr;
}

constexpr int kObjectHashBuckets = 512;
// Splits the number range of targets: values from 100000 up are looked up as instance ids, so a
// parent index that high is not followed either.
constexpr int32_t kObjectIndexLimit = 100000;

// An event walk holding an object's instance array looks at it again once
// the epoch moved on.
void InstanceListsChanged()
{
    ++g_EventWalkEpoch;
}

// True when the definition is among the first `steps` links of the chain
// from `start`: the chain has come round to it again.
bool AlreadyOnChain(CObject* start, int32_t steps, const CObject* definition)
{
    // With steps 0 nothing has been visited yet and the answer is false. The caller guarantees
    // that at least `steps` links exist from start, so start is not checked for null.
    for (; steps > 0; --steps, start = start->parent)
        if (start == definition) return true;
    return false;
}

// Calls visit(definition) for the definition and each ancestor through the
// parent pointers, each once: a cycle of parents ends the walk where it
// closes. Chains are a few links long, so looking back is cheap.
template <typename Visit>
void Object_WalkAncestry(CObject* definition, Visit visit)
{
    // For parents A, B, A the walk visits A and B, then finds A among the first two links and
    // stops. The parent pointer is read after the visit, so visit must not free the definition.
    CObject* start = definition;
    for (int32_t steps = 0; definition != nullptr; ++steps) {
        if (AlreadyOnChain(start, steps, definition)) return;
        visit(definition);
        definition = definition->parent;
    }
}

// The definition of the parent index, null when there is none to go to.
const CObject* ParentOf(const CObject* definition)
{
    // Going through the table means that a parent index whose definition was deleted ends the
    // chain, although the child still stores that index.
    return definition->parent_index >= 0 ? Object_Get(definition->parent_index) : nullptr;
}

// The upward walk of the inherited lookup through parent indices, bounded
// like the other walks so that a cycle of parents ends it.
CEvent* FindUpward(const CObject* definition, int32_t type, int32_t subtype, int32_t* owner)
{
    // A chain without repeats cannot hold more table entries than ObjectCount, so the bound cuts
    // off cycles and no real ancestor. The owner is written on a hit and left untouched otherwise.
    for (int32_t steps = 0; definition != nullptr && steps <= ObjectCount; ++steps) {
        if (CEvent* handler = CObject_GetEvent(definition, type, subtype)) {
            if (owner != nullptr) *owner = definition->index;
            return handler;
        }
        definition = ParentOf(definition);
    }
    return nullptr;
}

// For a collision of C (parent P) with O (parent Q) the order of tries is C with O, P with O, C
// with Q, P with Q. Other event types stop after the first climb.
CEvent* FindInherited(const CObject* definition, int32_t type, int32_t subtype, int32_t* owner)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0) {
        Error_ReportRuntime("Invalid event argument", true);
        return nullptr;
    }
    if (definition == nullptr) return nullptr;
    if (CEvent* handler = FindUpward(definition, type, subtype, owner)) return handler;
    if (type != EVENT_COLLISION) return nullptr;
    // A handler for colliding with an ancestor of the other object fires too:
    // the nearest ancestor wins, and for each the whole own chain goes first.
    const CObject* other = Object_Get(subtype);
    if (other == nullptr) return nullptr;
    // The other object's own index was already tried as the subtype above, so the search resumes
    // at its parent.
    other = ParentOf(other);
    for (int32_t steps = 0; other != nullptr && steps <= ObjectCount; ++steps) {
        if (CEvent* handler = FindUpward(definition, type, other->index, owner)) return handler;
        other = ParentOf(other);
    }
    return nullptr;
}

} // namespace

CObject::~CObject()
{
    // Instances that are still listed would otherwise keep a dangling pointer. One that has
    // already been bound to a different object keeps that binding.
    for (SLinkedListNode<CInstance>* node = instances.GetFirst(); node != nullptr; node = node->m_pNext)
        if (node->m_pValue->object == this) node->m_pValue->object = nullptr;
    for (CObjectEventArray& array : events) {
        // The definition owns its handlers as well as the slot array. Empty slots are null, which
        // delete accepts.
        for (int32_t i = 0; i < array.count; ++i) delete array.events[i];
        MemoryManager_Free(array.events);
    }
    MemoryManager_Free(physics_points);
    MemoryManager_Free(name);
}

void CObject_SetName(CObject* definition, const char* text)
{
    // The old name is freed before the text is read, so the text must not point into the
    // definition's current name. Null or empty text leaves the name null, which Object_GetName
    // reports as undefined.
    MemoryManager_Free(definition->name);
    definition->name = nullptr;
    if (text == nullptr || text[0] == '\0') return;
    size_t length = std::strlen(text);
    definition->name = static_cast<char*>(MEMORY_ALLOC(length + 1));
    std::memcpy(definition->name, text, length + 1);
}

// Returns the address of a slot, growing the array when needed: asking for subtype 5 of an array
// of 2 makes it 6 long. A later growth for the same type may move the array, so the address must
// be used before then.
CEvent** CObject_EventSlot(CObject* definition, int32_t type, int32_t subtype)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0) return nullptr;
    // The caller may put a handler into the slot.
    Object_HandlersChanged();
    CObjectEventArray& array = definition->events[type];
    if (subtype >= array.count) {
        // The memory manager zero-fills what a reallocation adds: new slots are empty.
        array.events = static_cast<CEvent**>(
            MEMORY_REALLOC(array.events, sizeof(CEvent*) * (size_t(subtype) + 1)));
        array.count = subtype + 1;
    }
    return &array.events[subtype];
}

CEvent* CObject_GetEvent(const CObject* definition, int32_t type, int32_t subtype)
{
    if (definition == nullptr || type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0) return nullptr;
    const CObjectEventArray& array = definition->events[type];
    if (subtype >= array.count) return nullptr;
    CEvent* handler = array.events[subtype];
    // A handler without code counts as absent, so an empty one in a child does not hide the
    // parent's.
    return handler != nullptr && handler->HasCode() ? handler : nullptr;
}

CEvent* CObject_FindEvent(const CObject* definition, int32_t type, int32_t subtype)
{
    return FindInherited(definition, type, subtype, nullptr);
}

CEvent* Event_FindHandler(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner)
{
    return FindInherited(Object_Get(objectIndex), type, subtype, owner);
}

bool CObject_Compile(CObject* definition)
{
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        const CObjectEventArray& array = definition->events[type];
        for (int32_t subtype = 0; subtype < array.count; ++subtype) {
            // Set before the handler is compiled, so that together with g_CurrentEventObject from
            // Object_Prepare they identify it. After a failure they still name the handler that
            // failed.
            g_CurrentEventType = type;
            g_CurrentEventNumber = subtype;
            if (array.events[subtype] != nullptr && !array.events[subtype]->Compile()) return false;
        }
    }
    return true;
}

void Object_Init()
{
    Object_Free();
    ObjectHash = new Hash<CObject>(kObjectHashBuckets);
}

void Object_Free()
{
    Object_HandlersChanged();
    // These were taken out of the hash when deleted, so clearing the hash does not reach them.
    for (CObject* definition : s_deleted) delete definition;
    s_deleted.clear();
    if (ObjectHash != nullptr) {
        // Deletes the definitions themselves, and their destructor unbinds the instances that are
        // still listed.
        ObjectHash->Clear(kDisposeDelete);
        delete ObjectHash;
        ObjectHash = nullptr;
    }
    ObjectCount = 0;
}

bool Object_Prepare()
{
    g_pTraceConsole->Output("Preparing %d objects:\n", ObjectCount);
    for (int32_t index = 0; index < ObjectCount; ++index) {
        CObject* definition = Object_Get(index);
        // ObjectCount counts indices handed out, not definitions present, so gaps are normal here
        // and in the other loops over it.
        if (definition == nullptr) continue;
        g_pTraceConsole->Output("\tObjects %d: %s\n", index, Object_GetName(index));
        g_CurrentEventObject = index;
        if (!CObject_Compile(definition)) return false;
    }
    Object_LinkParents();
    return true;
}

CObject* Object_Get(int32_t index)
{
    return ObjectHash != nullptr ? ObjectHash->Find(index) : nullptr;
}

bool Object_Exists(int32_t index)
{
    return Object_Get(index) != nullptr;
}

const char* Object_GetName(int32_t index)
{
    CObject* definition = Object_Get(index);
    return definition != nullptr && definition->name != nullptr ? definition->name : "<undefined>";
}

int32_t Object_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t index = 0; index < ObjectCount; ++index) {
        CObject* definition = Object_Get(index);
        if (definition != nullptr && definition->name != nullptr && std::strcmp(definition->name, name) == 0)
            return index;
    }
    return -1;
}

int32_t Object_Add()
{
    // Must come before ObjectCount is read, since Object_Init sets it back to 0.
    if (ObjectHash == nullptr) Object_Init();
    int32_t index = ObjectCount;
    Object_HandlersChanged();
    auto* definition = new CObject(index);
    char name[32];
    // With ObjectCount 7 the new definition is "__newobject7" and the count becomes 8. The prefix
    // and the longest index fit well within 32 characters.
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    CObject_SetName(definition, name);
    ObjectHash->Insert(index, definition);
    ++ObjectCount;
    return index;
}

bool Object_HasInstances(int32_t index)
{
    const CObject* definition = Object_Get(index);
    bool found = false;
    if (definition != nullptr)
        ForEachInstance([&](const CInstance* instance) {
            // The object table is searched instead of the definition's own list, which finds
            // instances wherever they are held. Marked ones are passed over, so they do not block
            // a deletion.
            found = found || (instance->object == definition && !instance->marked);
        });
    return found;
}

bool Object_Delete(int32_t index)
{
    CObject* definition = Object_Get(index);
    if (definition == nullptr || Object_HasInstances(index)) return false;
    // The record is kept, not disposed of, because handlers or walks may still be using it. From
    // here on Object_Get no longer finds it.
    ObjectHash->Delete(index, kDisposeKeep);
    s_deleted.push_back(definition);
    // Children keep their parent index, and lose the parent's handlers.
    ForgetAsParent(definition);
    Object_RebuildEventLists();
    return true;
}

void Object_FreeDeleted()
{
    // The position advances past a kept record and stays put after an erase, because the following
    // record has then moved into that place.
    for (size_t i = 0; i < s_deleted.size();) {
        CObject* definition = s_deleted[i];
        if (ReferredTo(definition)) {
            ++i;
            continue;
        }
        s_deleted.erase(s_deleted.begin() + std::ptrdiff_t(i));
        delete definition;
    }
}

void Object_ClearAllInstanceLists()
{
    for (int32_t index = 0; index < ObjectCount; ++index) {
        if (CObject* definition = Object_Get(index)) {
            // The instances themselves stay alive and keep their object pointers; the lists are
            // what is emptied.
            definition->instances.Clear(kDisposeKeep);
            definition->instance_array.Clear();
            InstanceListsChanged();
            definition->descendant_instances.Clear(kDisposeKeep);
        }
    }
}

void Object_LinkParents()
{
    Object_HandlersChanged();
    for (int32_t index = 0; index < ObjectCount; ++index) {
        CObject* definition = Object_Get(index);
        if (definition == nullptr) continue;
        // An index out of range, or one without a definition, leaves the existing parent pointer
        // alone instead of clearing it.
        if (definition->parent_index < 0 || definition->parent_index >= kObjectIndexLimit) continue;
        CObject* parent = Object_Get(definition->parent_index);
        if (parent != nullptr) definition->parent = parent;
    }
}

bool Object_IsDescendantOf(int32_t objectIndex, int32_t ancestorIndex)
{
    // Bounded like the pointer walk: a cycle of parent indices ends the search.
    for (int32_t steps = 0; objectIndex >= 0 && steps <= ObjectCount; ++steps) {
        // The comparison comes before the lookup, so an object counts as its own descendant and a
        // parent index still matches after its definition was deleted.
        if (objectIndex == ancestorIndex) return true;
        CObject* definition = Object_Get(objectIndex);
        if (definition == nullptr) return false;
        objectIndex = definition->parent_index;
    }
    return false;
}

bool Object_IsAncestor(const CObject* definition, int32_t objectIndex)
{
    if (definition == nullptr) return false;
    // Starting at the parent keeps a definition from being its own ancestor, unless its parents
    // form a cycle.
    return Object_IsDescendantOf(definition->parent_index, objectIndex);
}

bool Object_HasEvent(const CObject* definition, int32_t type, int32_t subtype)
{
    // Asks for the exact subtype: unlike Event_FindHandler it does not try ancestors of a
    // collision partner, and a bad type gives false with no error.
    return FindUpward(definition, type, subtype, nullptr) != nullptr;
}

void Object_AddInstance(CObject* definition, CInstance* instance)
{
    if (definition == nullptr) return;
    definition->instances.Append(instance);
    definition->instance_array.Append(instance);
    InstanceListsChanged();
    // The definition itself is part of the walk, so its descendant list holds its own instances
    // too. An ancestor that is not linked yet would miss the instance.
    Object_WalkAncestry(definition, [instance](CObject* d) { d->descendant_instances.Append(instance); });
}

void Object_RemoveInstance(CObject* definition, CInstance* instance)
{
    if (definition == nullptr) return;
    // The list and the array receive the same instances, so the array is searched only after a hit
    // in the list. The epoch stays still when nothing was removed.
    if (definition->instances.Remove(instance) && definition->instance_array.Remove(instance)) InstanceListsChanged();
    Object_WalkAncestry(definition, [instance](CObject* d) { d->descendant_instances.Remove(instance); });
}

// Works in two passes: the first collects the leaving instances and the definitions that may list
// them, the second sweeps each definition once. For 100 instances of one object with one parent,
// that is two definitions swept instead of 100 searches in each.
void Object_RemoveDeletedInstances(const std::vector<CInstance*>& instances)
{
    std::unordered_set<const CInstance*> leaving;
    std::unordered_set<CObject*> holders;
    auto note = [&holders](CObject* d) { holders.insert(d); };
    for (CInstance* instance : instances) {
        leaving.insert(instance);
        // The ancestry has to be walked before the pointers are cleared below, since they are the
        // way to the lists.
        if (instance->object != nullptr) Object_WalkAncestry(instance->object, note);
        if (instance->pending_old_object != nullptr) Object_WalkAncestry(instance->pending_old_object, note);
        // Its destructor then has no list left to search.
        instance->object = nullptr;
        instance->pending_old_object = nullptr;
    }
    auto leaves = [&leaving](const CInstance* instance) { return leaving.count(instance) > 0; };
    for (CObject* definition : holders) {
        definition->instances.RemoveIf(leaves);
        definition->instance_array.RemoveIf(leaves);
        InstanceListsChanged();
        definition->descendant_instances.RemoveIf(leaves);
    }
}

namespace {

// An object target runs through the descendants, object changes and activation changes in that
// order. The single and room stages go straight to done.
enum IteratorStage {
    kStageDone,
    kStageSingle,
    kStageRoom,
    kStageDescendants,
    kStageObjectChanges,
    kStageActivationChanges,
};

// The next instance of a pending list at or after the position with exactly
// the target's object index; null at the list's end.
CInstance* NextPending(const InstanceList* list, int32_t target, int& position)
{
    // Leaves the position on the instance it found, so the iterator must step past it before
    // searching again. Instances of descendants are not matched here.
    for (; list != nullptr && position < list->GetCount(); ++position) {
        CInstance* instance = list->Get(position);
        if (instance != nullptr && instance->object_index == target) return instance;
    }
    return nullptr;
}

// Makes the first instance at or after the iterator's place current, moving
// through the stages of an object target.
void Settle(InstanceIterator& it)
{
    // Returns as soon as an instance is current or the stages are used up. A break from the switch
    // goes round the loop again with the next stage, so empty stages are skipped within one call.
    it.current = nullptr;
    for (;;) {
        switch (it.stage) {
        case kStageSingle:
            it.current = it.single;
            // Clearing it makes the next call find nothing, so the target is yielded once.
            it.single = nullptr;
            if (it.current == nullptr) it.stage = kStageDone;
            return;
        case kStageRoom:
            it.current = it.roomNext;
            if (it.current == nullptr) it.stage = kStageDone;
            return;
        case kStageDescendants:
            if (it.node != nullptr) {
                it.current = it.node->m_pValue;
                return;
            }
            it.stage = kStageObjectChanges;
            it.position = 0;
            break;
        case kStageObjectChanges:
            if ((it.current = NextPending(ObjectChangeList, it.target, it.position)) != nullptr) return;
            it.stage = kStageActivationChanges;
            it.position = 0;
            break;
        case kStageActivationChanges:
            if ((it.current = NextPending(ActivationChangeList, it.target, it.position)) != nullptr) return;
            it.stage = kStageDone;
            return;
        default:
            return;
        }
    }
}

} // namespace

void InstanceIterator_Init(InstanceIterator& it, int32_t target, CInstance* self, CInstance* other,
                           bool includeDeactivated)
{
    it = InstanceIterator{};
    it.target = target;
    // A target of -1 or 100005 names one instance, -3 the room's active list and 12 object 12. The
    // special values are tested before the table lookup.
    if (target == -1 || target == -2 || target >= kObjectIndexLimit) {
        it.stage = kStageSingle;
        it.single = target == -1 ? self : target == -2 ? other : Instance_FindById(target);
    } else if (target == -3) {
        it.stage = kStageRoom;
        it.roomNext = Run_Room != nullptr ? Run_Room->m_Active.GetFirst() : nullptr;
    } else if (CObject* definition = Object_Get(target)) {
        it.stage = kStageDescendants;
        it.node = definition->descendant_instances.GetFirst();
    } else {
        // Without a definition nothing is yielded, not even instances on the change lists with
        // that index.
        it.stage = kStageDone;
    }
    // Settling here makes the first instance available before any step is taken.
    Settle(it);
}

CInstance* InstanceIterator_Next(InstanceIterator& it)
{
    // Reads without advancing, so repeated calls give the same instance until
    // InstanceIterator_Step.
    return it.current;
}

void InstanceIterator_Step(InstanceIterator& it)
{
    switch (it.stage) {
    case kStageRoom:
        // Until this line roomNext is the current instance itself. Its link is read at the time of
        // the step, so the loop body must leave that instance in existence; the same goes for the
        // node below.
        if (it.roomNext != nullptr) it.roomNext = it.roomNext->room_list_next;
        break;
    case kStageDescendants:
        if (it.node != nullptr) it.node = it.node->m_pNext;
        break;
    case kStageObjectChanges:
    case kStageActivationChanges:
        ++it.position;
        break;
    default:
        break;
    }
    Settle(it);
}
