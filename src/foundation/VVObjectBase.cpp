/*
 * Gives script objects their storage, their lifetime and their marking by the collector. An object
 * keeps its variables in a slot array or, without one, in a map of pooled cells made on first use;
 * a name is first turned into a slot number, which then picks the cell. Allocation reuses a pooled
 * object or makes a new one and enters it in the object table, whose index is also the object's
 * bit in the mark set. Freeing starts by leaving the table, then deletes function objects and
 * empties the others into the pool. Marking follows references from a root and stamps what it
 * reaches with the collection number.
 */
#include "foundation/VVObjectBase.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/VM_Context.h"
#include "foundation/Variable_Slots.h"

constinit VarSlotPool g_VarSlotPool;
RegexFreeRoutine g_pRegexFree = std::free;
constinit ObjectTable g_ObjectTable = {};

namespace {

// Freed plain objects waiting for reuse, linked through m_pPoolNext.
VVObjectBase* s_pFreePool = nullptr;
// Set by the first object constructed, so that the cell pool is reset once, before an object can
// draw a map cell from it.
bool s_cellPoolReset = false;
// The number the last variable map made was given.
uint64_t s_lastVarMapSerial = 0;

constexpr const char* kDisposeName = "dispose";

void SetKinds(RValue* cells, int count, uint32_t kind)
{
    for (int i = 0; i < count; ++i)
        cells[i].kind = kind;
}

// Each cell is released and goes back to the cell pool.
void FreeVarMap(VVObjectBase* object)
{
    VarMap* map = object->m_pVarMap;
    if (map == nullptr) return;
    int cursor = 0;
    while (RValue** cell = VarMap_IterNext(map, cursor, nullptr)) {
        // Releasing drops what the value holds; the cell's own memory goes back separately. The
        // map is deleted only after the walk, because the walk reads the cell pointers from it.
        RValue_Release(*cell);
        g_VarSlotPool.Free(*cell);
    }
    delete map;
    object->m_pVarMap = nullptr;
    // Serials given to maps start at 1, so 0 matches no map.
    object->m_varMapSerial = 0;
}

// What a live object keeps of its map's cells goes before the cells do.
void ForgetMapCells(VVObjectBase* object)
{
    // m_lengthCell points at a cell of the map and would dangle once that cell is back in the
    // pool.
    if (object->m_objectKind == OBJECT_KIND_FUNCTION) static_cast<CScriptRef*>(object)->m_lengthCell = nullptr;
}

void FreeSlotArray(VVObjectBase* object)
{
    if (object->m_pSlots == nullptr) return;
    for (int i = 0; i < object->m_slotCount; ++i)
        RValue_Release(&object->m_pSlots[i]);
    MemoryManager_Free(object->m_pSlots);
    object->m_pSlots = nullptr;
    object->m_slotCount = 0;
    object->m_slotCapacity = 0;
}

void FreeRegex(VVObjectBase* object)
{
    if (object->m_pRegex != nullptr) g_pRegexFree(object->m_pRegex);
    if (object->m_pRegexStudy != nullptr) g_pRegexFree(object->m_pRegexStudy);
    // Cleared because a pooled object comes through here again when the pool is emptied and its
    // destructor runs.
    object->m_pRegex = nullptr;
    object->m_pRegexStudy = nullptr;
}

// The first set value called `name` on the object or along its prototype
// chain, without making cells on the way; null when none has it.
const RValue* FindInChain(VVObjectBase* object, const char* name)
{
    for (VVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        if (holder->m_pVarMap == nullptr) continue;
        const int slot = Variable_Find(holder, name);
        if (slot < 0) continue;
        RValue** cell = VarMap_Find(holder->m_pVarMap, slot);
        // An unset cell does not hide a set one further along: the walk goes on to the prototype.
        if (cell != nullptr && RValue_Kind(*cell) != VALUE_UNSET) return *cell;
    }
    return nullptr;
}

// A plain object's last call before it loses its variables.
void Dispose(VVObjectBase* object)
{
    const RValue* dispose = FindInChain(object, kDisposeName);
    if (dispose == nullptr) return;
    RValue routine = *dispose; // the call may change the cell
    RValue result;
    RValue_SetUndefined(&result);
    // The routine runs with the object as self and no arguments. Its result is dropped and a
    // failed call does not stop the freeing.
    Object_CallIfCallable(object, &result, &routine, 0, nullptr);
    RValue_Release(&result);
}

// The cell a named setter writes, or null when the object takes no values.
RValue* SetterCell(VVObjectBase* object, const char* name)
{
    // Tested before the name is looked up, so a non-extensible object refuses a new value for a
    // name it already has as well as a new name.
    if (!VVObjectBase_IsExtensible(object)) return nullptr;
    const int slot = Variable_FindOrAdd(object, name);
    return slot >= 0 ? object->GetSlotByIndex(slot) : nullptr;
}

// Moves a made value, whose references it takes over, into the named cell.
// The cell's old content goes after the new value exists, so a text taken
// from it stays readable while it is copied.
void StoreNamed(VVObjectBase* object, const char* name, RValue* value, uint32_t attributes)
{
    RValue* cell = SetterCell(object, name);
    if (cell == nullptr) {
        // The caller has handed over the value's references, so without a cell to hold them they
        // must be released here.
        RValue_Release(value);
        return;
    }
    if (RValue_NeedsFree(cell)) RValue_Free(cell);
    *cell = *value;
    // Written last, because the struct copy above also brought over the made value's own flags.
    cell->flags = attributes;
}

} // namespace

// The slot count and capacity are recorded although no array exists yet; VVObjectBase_Alloc makes
// one when it is asked to.
VVObjectBase::VVObjectBase(int slotCount, uint32_t initialKind)
    : m_slotCount(slotCount), m_slotCapacity(slotCount), m_markStamp(g_GCCollectionNumber),
      m_creationStamp(g_GCCollectionNumber), m_initialKind(initialKind)
{
    if (!s_cellPoolReset) {
        g_VarSlotPool.Reset();
        s_cellPoolReset = true;
    }
    if (VM_TraceFlag) {
        // The destructor passes this to std::free, so it must be a block that std::free accepts.
        m_pCreationBacktrace = MemoryManager_Backtrace();
        m_pCreationLabel = "";
    }
}

// For an object from the pool most of this finds nothing left, since VVObjectBase_Free emptied it
// already. A function object arrives with its variables still in place. Its m_lengthCell needs no
// clearing here, as the derived part is gone before this body runs.
VVObjectBase::~VVObjectBase()
{
    FreeVarMap(this);
    FreeSlotArray(this);
    m_pPrototype = nullptr;
    FreeRegex(this);
    std::free(m_pCreationBacktrace);
}

RValue* VVObjectBase::GetSlotByIndex(int slot)
{
    return VVObjectBase_GetSlotByIndex(this, slot);
}

CScriptRef::CScriptRef(int slotCount, uint32_t initialKind) : VVObjectBase(slotCount, initialKind)
{
    m_objectKind = OBJECT_KIND_FUNCTION;
    // Both values start as unset so that a mark arriving before they are filled finds no object in
    // them.
    m_capturedScope = RValue{{0}, 0, VALUE_UNSET};
    m_boundReceiver = RValue{{0}, 0, VALUE_UNSET};
    // Function objects do not come from VVObjectBase_Alloc, so they enter the table here.
    ObjectTable_Add(this);
}

void ObjectTable_Init()
{
    // The memory must start cleared, because a null entry is what marks a free place.
    g_ObjectTable.entries = static_cast<VVObjectBase**>(
        MEMORY_ALLOC_CLEAR(sizeof(VVObjectBase*) * size_t(kObjectTableInitialCapacity)));
    g_ObjectTable.capacity = kObjectTableInitialCapacity;
    g_ObjectTable.count = 0;
    g_ObjectTable.cursor = 0;
}

void ObjectTable_Exit()
{
    MemoryManager_Free(g_ObjectTable.entries);
    // Only the array of entries was freed, not the objects in it. With the capacity back at 0, a
    // later ObjectTable_Add starts a new array of the initial size.
    g_ObjectTable = {};
}

int32_t ObjectTable_Add(VVObjectBase* object)
{
    ObjectTable& table = g_ObjectTable;
    if (table.count >= table.capacity) {
        // Grows by half: 1000 entries become 1500.
        const int32_t grown =
            table.capacity > 0 ? table.capacity * 3 / 2 : kObjectTableInitialCapacity;
        table.entries = static_cast<VVObjectBase**>(
            MEMORY_REALLOC(table.entries, sizeof(VVObjectBase*) * size_t(grown)));
        // The added part holds leftover memory until it is cleared, and the search below would
        // take any non-null entry there for an object.
        std::memset(table.entries + table.capacity, 0,
                    sizeof(VVObjectBase*) * size_t(grown - table.capacity));
        table.capacity = grown;
    }
    // Starts at the cursor and wraps round: with a capacity of 8 and the cursor at 6, the places
    // tried are 6, 7, 0, 1 and so on.
    for (int32_t step = 0; step < table.capacity; ++step) {
        const int32_t index = (table.cursor + step) % table.capacity;
        if (table.entries[index] == nullptr) {
            table.entries[index] = object;
            ++table.count;
            table.cursor = index;
            object->m_tableIndex = index;
            return index;
        }
    }
    ++table.count;
    object->m_tableIndex = -1;
    return -1;
}

VVObjectBase* VVObjectBase_Alloc(int slotCount, uint32_t initialKind, bool withSlotArray)
{
    VVObjectBase* object = s_pFreePool;
    if (object != nullptr) {
        s_pFreePool = object->m_pPoolNext;
        object->m_pPoolNext = nullptr;
        if (slotCount > object->m_slotCapacity) {
            object->m_slotCapacity = slotCount;
            if (withSlotArray)
                object->m_pSlots = static_cast<RValue*>(
                    MEMORY_REALLOC(object->m_pSlots, sizeof(RValue) * size_t(slotCount)));
        }
        // No constructor runs for a reused object, so these fields still hold values from its last
        // life. A field added to the class has to be reset here or in VVObjectBase_Free, or it
        // leaks from one life into the next.
        object->m_slotCount = slotCount;
        object->m_initialKind = initialKind;
        object->m_objectKind = OBJECT_KIND_PLAIN;
        // A new life: extensible again, and none of the last maker's hooks.
        object->m_flags = OBJECT_FLAG_EXTENSIBLE;
        object->m_getOwnProperty = nullptr;
        object->m_deleteProperty = nullptr;
        object->m_defineOwnProperty = nullptr;
        if (object->m_pSlots != nullptr) SetKinds(object->m_pSlots, slotCount, initialKind);
    } else {
        object = new VVObjectBase(slotCount, initialKind);
    }
    // Reached by new objects and by a reused one whose old capacity already covered the count. An
    // object made for 5 slots without an array keeps that capacity in the pool; reused for 3 slots
    // with an array, it gets an array of 3 here and its capacity drops to 3.
    if (withSlotArray && object->m_pSlots == nullptr) {
        object->m_pSlots =
            static_cast<RValue*>(MEMORY_ALLOC_CLEAR(sizeof(RValue) * size_t(slotCount)));
        object->m_slotCapacity = slotCount;
        if (object->m_pSlots != nullptr) SetKinds(object->m_pSlots, slotCount, initialKind);
    }
    ObjectTable_Add(object);
    object->m_generation = 0;
    object->m_creationStamp = g_GCCollectionNumber;
    // Born in this collection: a sweep under way leaves it alone.
    object->m_markStamp = g_GCCollectionNumber;
    return object;
}

bool ObjectTable_Remove(VVObjectBase* object)
{
    ObjectTable& table = g_ObjectTable;
    const int32_t index = object->m_tableIndex;
    // The entry must also point back at the object; an index in range is not enough. An object
    // outside the table carries -1 and fails the first test.
    if (index < 0 || index >= table.capacity || table.entries == nullptr ||
        table.entries[index] != object)
        return false;
    table.entries[index] = nullptr;
    // Keeps the cursor at or below the lowest free place, so adds fill the lowest gap first: with
    // the cursor at 9, removing entry 4 sends the next object to 4.
    if (index < table.cursor) table.cursor = index;
    --table.count;
    object->m_tableIndex = -1;
    return true;
}

void VVObjectBase_Free(VVObjectBase* object)
{
    // Only live objects are freed: one already in the pool (or never entered)
    // would otherwise be pooled twice.
    if (!ObjectTable_Remove(object)) return;

    // Deleted rather than pooled, because VVObjectBase_Alloc hands pooled memory out again as a
    // bare VVObjectBase. No dispose routine is called for it.
    if (object->m_objectKind == OBJECT_KIND_FUNCTION) {
        delete object;
        return;
    }
    object->m_generation = 0;
    // Has to come before the prototype and variables go, since the routine is looked up through
    // both. The object has already left the table, so if the routine frees it again, that call
    // ends at the check above.
    if (object->m_objectKind == OBJECT_KIND_PLAIN && object->m_pSlots == nullptr &&
        g_GCDisposalEnabled)
        Dispose(object);

    object->m_className = nullptr;
    object->m_pPrototype = nullptr;
    VVObjectBase_FreeVars(object);
    object->m_pEnclosingScope = nullptr;
    // The object goes to the head of the list, so the last one freed is the first one reused.
    object->m_pPoolNext = s_pFreePool;
    s_pFreePool = object;
}

void VVObjectBase_FreePool()
{
    while (s_pFreePool != nullptr) {
        VVObjectBase* object = s_pFreePool;
        // The link lives inside the object, so it is read before the delete.
        s_pFreePool = object->m_pPoolNext;
        delete object;
    }
}

void VVObjectBase_FreeVars(VVObjectBase* object)
{
    // Must precede FreeVarMap, which gives the cells back. Besides the variables, this function
    // drops the regex blocks and the prototype.
    ForgetMapCells(object);
    FreeSlotArray(object);
    FreeVarMap(object);
    FreeRegex(object);
    object->m_pPrototype = nullptr;
}

RValue* VVObjectBase_GetSlotByIndex(VVObjectBase* object, int slot)
{
    // The slot array, when there is one, takes precedence over the map. The caller must keep the
    // slot within the array's capacity, as this path neither grows the array nor answers null.
    if (object->m_pSlots != nullptr) {
        assert(slot >= 0 && slot < object->m_slotCapacity);
        return &object->m_pSlots[slot];
    }
    return VVObjectBase_GetMapSlot(object, slot);
}

// Never answers null: a missing variable gets a cell of the object's initial kind, so even a read
// can add one. The map stores pointers to separately allocated cells, so an answered cell keeps
// its address until the map is freed.
RValue* VVObjectBase_GetMapSlot(VVObjectBase* object, int slot)
{
    if (object->m_pVarMap == nullptr) VVObjectBase_CreateVarMap(object);
    if (RValue** found = VarMap_Find(object->m_pVarMap, slot)) return *found;
    RValue* cell = static_cast<RValue*>(g_VarSlotPool.Alloc());
    // Each field is written because the cell may be one that another object used before.
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = object->m_initialKind;
    object->m_pVarMap->Insert(slot, cell);
    return cell;
}

// A map the object already has is released first rather than lost.
void VVObjectBase_CreateVarMap(VVObjectBase* object)
{
    ForgetMapCells(object);
    FreeVarMap(object);
    object->m_pVarMap = new VarMap(kVarMapInitialCapacity);
    // Each map gets a number of its own, so a remembered serial cannot match a later map, even one
    // at the same address.
    object->m_varMapSerial = ++s_lastVarMapSerial;
}

void VVObjectBase_CopyVarMap(VVObjectBase* target, VVObjectBase* source)
{
    // A source without a map leaves the target as it is, its old variables included.
    if (source->m_pVarMap == nullptr) return;
    // Source and target must be different objects: this releases the target's cells before the
    // source is read.
    VVObjectBase_CreateVarMap(target);
    int cursor = 0;
    int32_t slot = 0;
    while (RValue** cell = VarMap_IterNext(source->m_pVarMap, cursor, &slot)) {
        RValue* copy = static_cast<RValue*>(g_VarSlotPool.Alloc());
        // Constructed rather than assigned, because a fresh cell holds no old value to release.
        RValue_CopyConstruct(copy, *cell);
        target->m_pVarMap->Insert(slot, copy);
    }
}

bool VVObjectBase_HasVar(VVObjectBase* object, const char* name)
{
    // Looks at the object's own map only, neither at prototypes nor at a slot array. A cell may
    // exist and still be unset, which counts as not having the variable.
    if (object->m_pVarMap == nullptr) return false;
    const int slot = Variable_Find(object, name);
    if (slot < 0) return false;
    RValue** cell = VarMap_Find(object->m_pVarMap, slot);
    return cell != nullptr && RValue_Kind(*cell) != VALUE_UNSET;
}

RValue* VVObjectBase_FindVarByName(VVObjectBase* object, const char* name)
{
    // Null means that the name has no slot number, not that this object lacks the variable. For a
    // known name the object has not used, the lookup makes a cell; VVObjectBase_HasVar tests
    // without making one.
    const int slot = Variable_Find(object, name);
    return slot >= 0 ? VVObjectBase_GetSlotByIndex(object, slot) : nullptr;
}

RValue* VVObjectBase_FindOrAddVarByName(VVObjectBase* object, const char* name)
{
    // Unlike the setters, this does not ask whether the object is extensible.
    const int slot = Variable_FindOrAdd(object, name);
    return slot >= 0 ? VVObjectBase_GetSlotByIndex(object, slot) : nullptr;
}

void VVObjectBase_SetObjectVar(VVObjectBase* object, const char* name, VVObjectBase* value,
                               uint32_t attributes)
{
    RValue made = {};
    made.pObj = value;
    made.kind = VALUE_OBJECT;
    StoreNamed(object, name, &made, attributes);
}

void VVObjectBase_SetBoolVar(VVObjectBase* object, const char* name, bool value,
                             uint32_t attributes)
{
    RValue made;
    RValue_SetBool(&made, value);
    StoreNamed(object, name, &made, attributes);
}

void VVObjectBase_SetIntVar(VVObjectBase* object, const char* name, int32_t value,
                            uint32_t attributes)
{
    // Integers are stored as reals; a double holds every 32-bit integer exactly.
    VVObjectBase_SetRealVar(object, name, double(value), attributes);
}

void VVObjectBase_SetRealVar(VVObjectBase* object, const char* name, double value,
                             uint32_t attributes)
{
    RValue made;
    RValue_SetReal(&made, value);
    StoreNamed(object, name, &made, attributes);
}

void VVObjectBase_SetStringVar(VVObjectBase* object, const char* name, const char* value,
                               uint32_t attributes)
{
    RValue made;
    RValue_MakeString(&made, value);
    StoreNamed(object, name, &made, attributes);
}

void VVObjectBase_SetPtrVar(VVObjectBase* object, const char* name, void* value,
                            uint32_t attributes)
{
    RValue made = {};
    made.ptr = value;
    made.kind = VALUE_PTR;
    StoreNamed(object, name, &made, attributes);
}

void VVObjectBase_SetValueVar(VVObjectBase* object, const char* name, const RValue* value,
                              uint32_t attributes)
{
    RValue* cell = SetterCell(object, name);
    if (cell == nullptr) return;
    // The value remains the caller's, so it is assigned instead of moved as in the other setters.
    // The object is on the context stack during the assignment, so that a copy-on-write array can
    // tell who writes it.
    ContextStackScope owner(object);
    RValue_Assign(cell, value);
    cell->flags = attributes;
}

namespace {

// Stamps the object for this collection and sets its bit; false when it was
// marked already or lies beyond the traversed generations.
bool MarkOne(VVObjectBase* object, uint32_t* markSet, int bitCount)
{
    // An object of generation 5 or above is neither stamped nor followed, so what it refers to is
    // not reached through it.
    if (object->m_generation > 4) return false;
    // This ends cycles, and it also passes over objects made under the current number. The number
    // must rise before each collection, or objects stamped in the last one would count as marked.
    if (object->m_markStamp >= g_GCCollectionNumber) return false;
    object->m_markStamp = g_GCCollectionNumber;
    ++g_GCMarkedCount;
    object->m_flags &= ~OBJECT_FLAG_UNMARKED;
    const int32_t index = object->m_tableIndex;
    // Index 70 is bit 6 of word 2. An object with no table index, or one past the set, gets no bit
    // but is still stamped and followed.
    if (index >= 0 && index < bitCount) markSet[index / 32] |= 1u << (index % 32);
    return true;
}

// The objects a value holds directly: an object or accessor value's, and what
// a for-in loop's iterator walks (an object the loop was given may be held by
// nothing else).
template <typename Visit>
void ForEachHeld(const RValue* value, Visit visit)
{
    const uint32_t kind = RValue_Kind(value);
    if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value->pObj != nullptr) visit(value->pObj);
    if (kind == VALUE_ITERATOR)
        for (auto* it = static_cast<const JS_ForInIterator*>(value->ptr); it != nullptr; it = it->prototype)
            for (VVObjectBase* object : {it->object, it->origin})
                if (object != nullptr) visit(object);
}

// One mark keeps its own lists of what is still to visit, so that a long chain
// of prototypes, references or nested arrays costs no native stack. An engine
// array is walked once per collection: arrays are shared by reference, nest,
// and may hold themselves.
class MarkWork {
public:
    MarkWork(uint32_t* markSet, int bitCount) : m_markSet(markSet), m_bitCount(bitCount) {}

    void Object(VVObjectBase* object)
    {
        // Stamped when it is queued, not when it is visited, so an object reached along several
        // paths enters the list once.
        if (MarkOne(object, m_markSet, m_bitCount)) m_objects.push_back(object);
    }

    void Value(const RValue* value)
    {
        if (RValue_Kind(value) == VALUE_ARRAY) {
            RefArray* record = value->pRefArray;
            if (record != nullptr && record->gcMark != g_GCCollectionNumber) {
                // Set before the elements are walked, so an array that holds itself is not queued
                // again.
                record->gcMark = g_GCCollectionNumber;
                m_arrays.push_back(record);
            }
            return;
        }
        ForEachHeld(value, [&](VVObjectBase* object) { Object(object); });
    }

    void Drain()
    {
        // Visiting an object or walking an array can add to either list, so the work ends only
        // when both are empty.
        while (!m_objects.empty() || !m_arrays.empty()) {
            if (!m_arrays.empty()) {
                const RefArray* record = m_arrays.back();
                // Taken off before its elements are walked, because Value pushes newly found
                // arrays onto this same list.
                m_arrays.pop_back();
                for (int32_t row = 0; row < record->rowCount; ++row)
                    for (int32_t i = 0; i < record->rows[row].length; ++i) Value(&record->rows[row].elements[i]);
                continue;
            }
            VVObjectBase* object = m_objects.back();
            m_objects.pop_back();
            Visit(object);
        }
    }

private:
    void Visit(VVObjectBase* object)
    {
        // These two values are fields of the function object itself, so the walk over map and
        // slots below would miss them.
        if (object->m_objectKind == OBJECT_KIND_FUNCTION) {
            CScriptRef* function = static_cast<CScriptRef*>(object);
            Value(&function->m_capturedScope);
            Value(&function->m_boundReceiver);
        }
        if (object->m_pPrototype != nullptr) Object(object->m_pPrototype);
        if (object->m_pEnclosingScope != nullptr) Object(object->m_pEnclosingScope);
        if (object->m_pVarMap != nullptr) {
            int cursor = 0;
            while (RValue** cell = VarMap_IterNext(object->m_pVarMap, cursor, nullptr)) Value(*cell);
        }
        // Only the slots in use are walked; the capacity may be larger.
        if (object->m_pSlots != nullptr)
            for (int i = 0; i < object->m_slotCount; ++i) Value(&object->m_pSlots[i]);
    }

    // Borrowed from the caller, with one bit for each object table index.
    uint32_t* m_markSet;
    int m_bitCount;
    std::vector<VVObjectBase*> m_objects;
    std::vector<const RefArray*> m_arrays;
};

} // namespace

void VVObjectBase_Mark(VVObjectBase* first, uint32_t* markSet, int bitCount)
{
    // The first object must not be null. If it is already stamped for this collection, nothing is
    // queued and the drain ends at once.
    MarkWork work(markSet, bitCount);
    work.Object(first);
    work.Drain();
}

void RValue_MarkObject(const RValue* value, uint32_t* markSet, int bitCount)
{
    MarkWork work(markSet, bitCount);
    // The root may be any value: one that holds no object, iterator or array queues nothing.
    work.Value(value);
    work.Drain();
}

int Object_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int argc,
                          RValue* args)
{
    // Only JS_RESULT_FAILED gives 1; any other outcome of the call gives 0.
    return JS_CallIfCallable(self, result, value, argc, args) == JS_RESULT_FAILED ? 1 : 0;
}
