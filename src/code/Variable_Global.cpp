/*
 * Turns variable ids into reads and writes. In the by-object calls an id under the builtin count
 * goes to its entry's getter or setter; other ids become a slot number, for which
 * Variable_SlotCell finds the object's cell or answers null. The global operations use the cells
 * of g_pGlobalObject, and the scope operations walk on from it through m_pEnclosingScope, with
 * hooks for function objects and accessors. The flag table is keyed by the same slot ids, and
 * installing a saved game replaces it together with the global values.
 */
#include "code/Variable_Global.h"

#include <algorithm>

#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Names.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

uint8_t g_VariableNoInstance = 0;

namespace {

constexpr int32_t kGlobalFlagDefaultCount = 10000;
// Enumerable, configurable and writable: what a variable made by a global
// write gets.
constexpr uint32_t kVariableAttributes =
    VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

uint8_t* s_pGlobalFlags = nullptr;
int32_t s_globalFlagCount = 0;

VariableHooks s_hooks = {};

// The slot a variable id names. Ids that the name tables never hand out
// (negative, or between the builtin and the slot ranges) are reported and
// refused rather than read or written at a slot that does not exist.
bool Variable_SlotOfId(int32_t id, int32_t* slot)
{
    // Id 100007 names slot 7. A refused id leaves the output unwritten, so callers must return at
    // once; the upper limit is left to Variable_SlotCell.
    if (id >= kVariableSlotBase) {
        *slot = id - kVariableSlotBase;
        return true;
    }
    Error_Fatal("Invalid variable id %d", id);
    return false;
}

bool Variable_IsAccessor(const RValue* v)
{
    return RValue_Kind(v) == VALUE_OBJECT && v->pObj != nullptr && v->pObj->m_objectKind == OBJECT_KIND_ACCESSOR;
}

// The write of the global and scope operations: the holder owns the write,
// and the cell keeps its property attributes (all three for a cell that was
// unset). Only the attribute bits are kept: whether the cell owns a pointer
// goes with the value written.
void Variable_WriteKeepingFlags(VVObjectBase* holder, RValue* cell, const RValue* value, int32_t arrayIndex)
{
    ContextStackScope owner(holder);
    // Read before the write, which changes the kind and flags this depends on. An unset cell gets
    // all three bits; one that was just enumerable stays just enumerable.
    uint32_t attributes = RValue_Kind(cell) == VALUE_UNSET ? kVariableAttributes : cell->flags & kVariableAttributes;
    RValue_SetIndexed(cell, value, arrayIndex);
    cell->flags = (cell->flags & ~kVariableAttributes) | attributes;
}

} // namespace

RValue* Variable_SlotCell(VVObjectBase* object, int32_t slot)
{
    if (object == nullptr || object->m_slotCount <= 0 || slot < 0) return nullptr;
    // With a capacity of 8, slot 7 passes and slot 8 is refused. Without an array no upper limit
    // applies here, and the slot goes on to VVObjectBase_GetSlotByIndex.
    if (object->m_pSlots != nullptr && slot >= object->m_slotCapacity) return nullptr;
    return VVObjectBase_GetSlotByIndex(object, slot);
}

bool Variable_GetValue(VVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result)
{
    // The unsigned comparison tests both ends at once: id -1 becomes 4294967295, misses the table
    // and reaches the slot path, which reports it.
    if (uint32_t(id) < uint32_t(g_BuiltinVariableCount))
        return Variable_BuiltInEntry(id).getter(object, arrayIndex, result);
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return false;
    RValue* cell = Variable_SlotCell(object, slot);
    if (cell == nullptr) return false;
    RValue_GetIndexed(result, cell, arrayIndex);
    return true;
}

bool Variable_SetValue(VVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (uint32_t(id) < uint32_t(g_BuiltinVariableCount)) {
        BuiltinVariableEntry& entry = Variable_BuiltInEntry(id);
        return entry.writable ? entry.setter(object, arrayIndex, value) : false;
    }
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return false;
    RValue* cell = Variable_SlotCell(object, slot);
    // An object without slots takes the write and keeps nothing; only a slot
    // past a slot array is refused.
    if (cell == nullptr) return object == nullptr || object->m_slotCount <= 0;
    RValue_SetIndexed(cell, value, arrayIndex);
    return true;
}

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* result)
{
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return false;
    RValue* cell = Variable_SlotCell(g_pGlobalObject, slot);
    if (cell == nullptr) return false;
    RValue_GetIndexed(result, cell, arrayIndex);
    if (RValue_Kind(result) == VALUE_UNSET && s_hooks.makeFunctionObject != nullptr) {
        const char* name = Variable_GetName(nullptr, kVariableScopeGlobal, id);
        if (name != nullptr) s_hooks.makeFunctionObject(name, result);
    }
    return true;
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value)
{
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return;
    RValue* cell = Variable_SlotCell(g_pGlobalObject, slot);
    if (cell != nullptr) Variable_WriteKeepingFlags(g_pGlobalObject, cell, value, arrayIndex);
}

bool Variable_GetInScope(int32_t id, int32_t arrayIndex, RValue* result)
{
    // The result is emptied before the id is checked, so a false answer leaves it unset. It must
    // hold a valid value on entry, since that value is released.
    RValue_Release(result);
    result->kind = VALUE_UNSET;
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return false;
    for (VVObjectBase* holder = g_pGlobalObject; holder != nullptr; holder = holder->m_pEnclosingScope) {
        RValue* cell = Variable_SlotCell(holder, slot);
        // An unset cell is passed over unread: indexing it would be an error.
        if (cell == nullptr || RValue_Kind(cell) == VALUE_UNSET) continue;
        RValue_GetIndexed(result, cell, arrayIndex);
        // A cell can be set while the element asked for is not; the search then goes on to the
        // next enclosing scope.
        if (RValue_Kind(result) == VALUE_UNSET) continue;
        if (Variable_IsAccessor(result) && s_hooks.callGetter != nullptr) {
            // The result holds the accessor and also receives the getter's answer, so the accessor
            // moves to a local and the result starts out unset.
            RValue accessor = *result;  // an object reference: nothing to count
            result->kind = VALUE_UNSET;
            s_hooks.callGetter(holder, result, &accessor);
        }
        return true;
    }
    return false;
}

void Variable_SetInScope(int32_t id, int32_t arrayIndex, RValue* value)
{
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return;
    VVObjectBase* holder = g_pGlobalObject;
    RValue* cell = nullptr;
    for (VVObjectBase* scope = g_pGlobalObject; scope != nullptr; scope = scope->m_pEnclosingScope) {
        RValue* candidate = Variable_SlotCell(scope, slot);
        // Looks at the whole cell, unlike the read, which also tests the element: the first set
        // cell takes the write even if the indexed element is unset there.
        if (candidate != nullptr && RValue_Kind(candidate) != VALUE_UNSET) {
            holder = scope;
            cell = candidate;
            break;
        }
    }
    if (cell == nullptr) cell = Variable_SlotCell(holder, slot);
    if (cell == nullptr) return;
    if (Variable_IsAccessor(cell) && s_hooks.callSetter != nullptr) {
        RValue accessor = *cell;
        s_hooks.callSetter(holder, value, &accessor);
        return;
    }
    Variable_WriteKeepingFlags(holder, cell, value, arrayIndex);
}

bool Variable_DeleteInScope(int32_t id, int32_t arrayIndex)
{
    int32_t slot;
    if (!Variable_SlotOfId(id, &slot)) return false;
    for (VVObjectBase* holder = g_pGlobalObject; holder != nullptr; holder = holder->m_pEnclosingScope) {
        RValue* cell = Variable_SlotCell(holder, slot);
        if (cell == nullptr || RValue_Kind(cell) == VALUE_UNSET) continue;
        RValue read = {{0.0}, 0, VALUE_UNSET};
        RValue_GetIndexed(&read, cell, arrayIndex);
        // Kind and flags are taken out before the temporary is released. They belong to the
        // indexed value: if it is unset the search goes on, and if it is not configurable the
        // deletion is refused.
        bool isSet = RValue_Kind(&read) != VALUE_UNSET;
        uint32_t flags = read.flags;
        RValue_Release(&read);
        if (!isSet) continue;
        if ((flags & VALUE_FLAG_CONFIGURABLE) == 0) return false;
        ContextStackScope owner(holder);
        RValue unset = {{0.0}, 0, VALUE_UNSET};
        RValue_SetIndexed(cell, &unset, arrayIndex);
        return true;
    }
    // Finding nothing set counts as success; false is kept for a bad id or a value that is not
    // configurable.
    return true;
}

void Variable_ResetGlobalFlags()
{
    Variable_FreeGlobalFlags();
    s_pGlobalFlags = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(kGlobalFlagDefaultCount)));
    s_globalFlagCount = kGlobalFlagDefaultCount;
}

uint8_t Variable_GetGlobalFlag(int32_t id)
{
    // Widened because taking the base off an id near the lowest 32-bit value would overflow. After
    // a reset, id 109999 reads the last entry and 110000 answers 0.
    int64_t position = int64_t(id) - kVariableSlotBase;
    return position >= 0 && position < s_globalFlagCount ? s_pGlobalFlags[position] : 0;
}

void Variable_FreeGlobalFlags()
{
    MemoryManager_Free(s_pGlobalFlags);
    s_pGlobalFlags = nullptr;
    s_globalFlagCount = 0;
}

int32_t Variable_GlobalFlagCount()
{
    return s_globalFlagCount;
}

SavedGlobals::~SavedGlobals()
{
    for (RValue& value : values) RValue_Release(&value);
}

void Variable_InstallGlobals(SavedGlobals& saved)
{
    for (size_t i = 0; i < saved.values.size(); ++i) {
        RValue& value = saved.values[i];
        RValue* cell = Variable_SlotCell(g_pGlobalObject, int32_t(i));
        if (cell == nullptr) continue;  // released with the rest
        // The value is moved, not copied: the cell's old content is released, the bits are taken
        // over without a new reference, and the source is set to undefined so that the destructor
        // of SavedGlobals does not release what the cell now owns.
        RValue_Release(cell);
        *cell = value;
        // The move changes the value's address, so ownership tied to the old address has to pass
        // to the cell.
        Array_FollowMovedOwners(cell, reinterpret_cast<uintptr_t>(&value), 1);
        RValue_SetUndefined(&value);
    }
    // The new table is as long as the saved flags, so 3 flags give 3 entries. With none the
    // pointer stays null and the count 0, and flag reads answer 0.
    Variable_FreeGlobalFlags();
    s_globalFlagCount = int32_t(saved.flags.size());
    if (!saved.flags.empty()) {
        s_pGlobalFlags = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(saved.flags.size()));
        std::copy(saved.flags.begin(), saved.flags.end(), s_pGlobalFlags);
    }
}

VariableHooks Variable_SetHooks(const VariableHooks& hooks)
{
    // The hooks are replaced as a set, so a member left null switches that hook off; passing the
    // returned set back in restores the earlier state.
    VariableHooks previous = s_hooks;
    s_hooks = hooks;
    return previous;
}
