/*
 * Forwards questions about instances to one shared hook table, testing each pointer as it is used,
 * so a partly filled table works. A with-statement calls Code_WithInit, then Code_WithNext between
 * visits, then WithIterator_End.
 */
#include "code/Code_Instances.h"

#include "foundation/MemoryManager.h"

namespace {

CodeInstanceHooks s_hooks;

} // namespace

void Code_InstallInstances(const CodeInstanceHooks& hooks)
{
    // Replaces the whole table: a hook left null here drops the one installed before.
    s_hooks = hooks;
}

const CodeInstanceHooks& Code_Instances()
{
    return s_hooks;
}

const char* Code_ObjectName(int32_t objectIndex)
{
    return s_hooks.objectName != nullptr ? s_hooks.objectName(objectIndex) : "<undefined>";
}

int32_t Code_ObjectIndexOf(const CInstance* instance)
{
    return s_hooks.objectIndexOf != nullptr ? s_hooks.objectIndexOf(instance) : -1;
}

int32_t Code_WithInit(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target)
{
    // Without the hook the iterator still saves self and other, because WithIterator_End writes
    // them back unconditionally.
    if (s_hooks.withInit != nullptr) return s_hooks.withInit(iterator, self, other, target);
    *iterator = WithIterator{*self, *other, nullptr, nullptr};
    return 0;
}

bool Code_WithNext(WithIterator* iterator, CInstance** self)
{
    return s_hooks.withNext != nullptr && s_hooks.withNext(iterator, self);
}

void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other)
{
    if (iterator->list != nullptr) MemoryManager_Free(iterator->list);
    // Cleared so that a repeated call doesn't free the list twice.
    iterator->list = nullptr;
    iterator->cursor = nullptr;
    *self = iterator->saved_self;
    *other = iterator->saved_other;
}
