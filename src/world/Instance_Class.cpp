#include "world/Instance_Class.h"

#include "foundation/Variable_Names.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"

CInstance::CInstance(int32_t instanceId, int32_t objectIndex)
    : VVObjectBase(g_InstanceVariableNames.GetCount(), VALUE_UNSET), id(instanceId), object_index(0)
{
    Instance_SetObject(this, objectIndex, true);
    ObjectTable_Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance()
{
    Instance_RemoveFromPendingLists(this);
    Object_RemoveInstance(object, this);
    // At the end of the process the table may already be gone (its exit
    // routine runs before the one that deletes the remaining instances).
    ObjectTable_Remove(this);
}

void Instance_SetObject(CInstance* instance, int32_t objectIndex, bool joinLists)
{
    instance->object_index = objectIndex == -1 ? 0 : objectIndex;
    instance->object = Object_Get(instance->object_index);
    if (instance->object != nullptr && joinLists) Object_AddInstance(instance->object, instance);
}
