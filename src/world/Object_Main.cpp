#include "world/Object_Main.h"

#include <cstdio>
#include <cstring>

#include "world/Instance_Class.h"

Hash<CObject>* ObjectHash = nullptr;
int32_t ObjectCount = 0;

namespace {

constexpr int kObjectHashBuckets = 512;
constexpr int32_t kObjectIndexLimit = 100000;

// Calls visit(definition) for the definition and each ancestor through the
// parent pointers. A chain longer than there are definitions can only be a
// cycle, and the walk stops there.
template <typename Visit>
void Object_WalkAncestry(CObject* definition, Visit visit)
{
    for (int32_t steps = 0; definition != nullptr && steps <= ObjectCount; ++steps) {
        visit(definition);
        definition = definition->parent;
    }
}

} // namespace

CObject::~CObject()
{
    for (SLinkedListNode<CInstance>* node = instances.GetFirst(); node != nullptr; node = node->m_pNext)
        if (node->m_pValue->object == this) node->m_pValue->object = nullptr;
    MemoryManager_Free(name);
}

void CObject_SetName(CObject* definition, const char* text)
{
    MemoryManager_Free(definition->name);
    definition->name = nullptr;
    if (text == nullptr || text[0] == '\0') return;
    size_t length = std::strlen(text);
    definition->name = static_cast<char*>(MEMORY_ALLOC(length + 1));
    std::memcpy(definition->name, text, length + 1);
}

void Object_Init()
{
    Object_Free();
    ObjectHash = new Hash<CObject>(kObjectHashBuckets);
}

void Object_Free()
{
    if (ObjectHash != nullptr) {
        ObjectHash->Clear(kDisposeDelete);
        delete ObjectHash;
        ObjectHash = nullptr;
    }
    ObjectCount = 0;
}

CObject* Object_Get(int32_t index)
{
    return ObjectHash != nullptr ? ObjectHash->Find(index) : nullptr;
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
    if (ObjectHash == nullptr) Object_Init();
    int32_t index = ObjectCount;
    auto* definition = new CObject(index);
    char name[32];
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    CObject_SetName(definition, name);
    ObjectHash->Insert(index, definition);
    ++ObjectCount;
    return index;
}

void Object_LinkParents()
{
    for (int32_t index = 0; index < ObjectCount; ++index) {
        CObject* definition = Object_Get(index);
        if (definition == nullptr) continue;
        if (definition->parent_index < 0 || definition->parent_index >= kObjectIndexLimit) continue;
        CObject* parent = Object_Get(definition->parent_index);
        if (parent != nullptr) definition->parent = parent;
    }
}

bool Object_IsDescendantOf(int32_t objectIndex, int32_t ancestorIndex)
{
    // Bounded like the pointer walk: a cycle of parent indices ends the search.
    for (int32_t steps = 0; objectIndex >= 0 && steps <= ObjectCount; ++steps) {
        if (objectIndex == ancestorIndex) return true;
        CObject* definition = Object_Get(objectIndex);
        if (definition == nullptr) return false;
        objectIndex = definition->parent_index;
    }
    return false;
}

void Object_AddInstance(CObject* definition, CInstance* instance)
{
    if (definition == nullptr) return;
    definition->instances.Append(instance);
    Object_WalkAncestry(definition, [instance](CObject* d) { d->descendant_instances.Append(instance); });
}

void Object_RemoveInstance(CObject* definition, CInstance* instance)
{
    if (definition == nullptr) return;
    definition->instances.Remove(instance);
    Object_WalkAncestry(definition, [instance](CObject* d) { d->descendant_instances.Remove(instance); });
}
