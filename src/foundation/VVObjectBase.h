// The object of the script-object model: every value of kind object points to
// a VVObjectBase (plain objects, arrays of the object model, locals, function
// objects, game instances). Objects are never owned by a value: every live one
// has an entry in the ObjectTable, plain ones return to a free pool when the
// collector or the shutdown frees them, and only the pool's release deletes them.
#pragma once

#include <cstdint>

#include "foundation/CBucket.h"
#include "foundation/CHashMap.h"
#include "foundation/RValue.h"
#include "foundation/Routine.h"

class CScript;
class CCode;
class VVObjectBase;

enum : int32_t {
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_FUNCTION = 3,
};

enum : uint32_t {
    OBJECT_FLAG_EXTENSIBLE = 1u << 0,
    // Cleared whenever the object is marked.
    OBJECT_FLAG_UNMARKED = 1u << 1,
    // A function object with bound arguments ("[[BoundArgs]]").
    OBJECT_FLAG_BOUND = 1u << 2,
    // A "Locals" object that a function object captured as its scope: the
    // call that made it leaves it to the collector.
    OBJECT_FLAG_CAPTURED = 1u << 3,
};

// The variables of an object by slot index; each value points to a 16-byte
// cell of g_VarSlotPool.
using VarMap = CHashMap<int32_t, RValue*>;
constexpr int kVarMapInitialCapacity = 8;

// The cells of every variable map.
extern VarSlotPool g_VarSlotPool;

inline RValue** VarMap_Find(VarMap* map, int32_t slot)
{
    return map->Find(slot);
}
inline RValue** VarMap_GetNth(VarMap* map, int n, int32_t* slotOut)
{
    return map->GetNth(n, slotOut);
}
inline RValue** VarMap_IterNext(VarMap* map, int& cursor, int32_t* slotOut)
{
    return map->IterNext(cursor, slotOut);
}

// The property hooks of the script-object model.
// Fills `out` with the own property called `name`, or leaves it unset.
using TGetOwnPropertyHook = void (*)(VVObjectBase* object, RValue* out, const char* name);
// `out` becomes a bool: whether the property is gone.
using TDeletePropertyHook = void (*)(VVObjectBase* object, RValue* out, const char* name,
                                     bool strict);
// 1 done, 0 rejected, 2 rejected with the throw flag set.
using TDefineOwnPropertyHook = int (*)(VVObjectBase* object, const char* name, const RValue* descriptor,
                                       bool throwFlag);
// 0 false, 1 true, 2 the function's prototype is not an object.
using THasInstanceHook = int (*)(VVObjectBase* function, RValue* value);

// The regular-expression library's free routine, for the compiled expression
// and study data that "RegExp" objects hold. The library allocates with the
// process heap unless told otherwise, so that is the default; the module that
// compiles expressions installs the library's own routine.
using RegexFreeRoutine = void (*)(void* block);
extern RegexFreeRoutine g_pRegexFree;

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    // The variable cell of a slot index.
    virtual RValue* GetSlotByIndex(int slot) = 0;
};

class VVObjectBase : public CInstanceBase {
public:
    // Extensible, kind plain, no variables, not yet in the ObjectTable.
    explicit VVObjectBase(int slotCount = 0, uint32_t initialKind = VALUE_UNSET);
    ~VVObjectBase() override;
    VVObjectBase(const VVObjectBase&) = delete;
    VVObjectBase& operator=(const VVObjectBase&) = delete;

    RValue* GetSlotByIndex(int slot) override;

    // Only the element store of an "Array" object has one; every other object
    // keeps its variables in m_pVarMap.
    RValue* m_pSlots = nullptr;
    VVObjectBase* m_pPoolNext = nullptr;
    // A "Locals" object's enclosing scope.
    VVObjectBase* m_pEnclosingScope = nullptr;
    // Only while VM tracing is on: process heap text, and a label that is
    // always the empty text.
    char* m_pCreationBacktrace = nullptr;
    const char* m_pCreationLabel = nullptr;
    VVObjectBase* m_pPrototype = nullptr;
    void* m_pRegex = nullptr;
    void* m_pRegexStudy = nullptr;
    int32_t m_slotCount = 0;
    uint32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
    int32_t m_slotCapacity = 0;
    // The collection number of the pass that last marked the object.
    int32_t m_markStamp = 0;
    // Objects above generation 4 are not traversed by the mark.
    int32_t m_generation = 0;
    int32_t m_creationStamp = 0;
    const char* m_className = nullptr;
    int32_t m_tableIndex = -1;
    int32_t m_objectKind = OBJECT_KIND_PLAIN;
    TGetOwnPropertyHook m_getOwnProperty = nullptr;
    TDeletePropertyHook m_deleteProperty = nullptr;
    TDefineOwnPropertyHook m_defineOwnProperty = nullptr;
    // The kind a new variable cell starts with.
    uint32_t m_initialKind = VALUE_UNSET;
    VarMap* m_pVarMap = nullptr;
    // The number of the variable map, new for every map made and 0 while there
    // is none. A map keeps the cell it gave a slot until the map itself goes (a
    // grow moves only the pointers to the cells, a delete unsets the cell), so
    // a cell found under one number stays the slot's cell while the object
    // holds that number, and no later map, wherever it lies, has it again.
    uint64_t m_varMapSerial = 0;

    // Step number of the last text conversion that wrote this object; not the
    // collector's mark.
    int32_t m_visitMark = 0;
};

// A function object: runs its script, else its native routine. Its slot 0
// holds its prototype object. Never pooled: freeing deletes it.
class CScriptRef : public VVObjectBase {
public:
    // Kind function, nothing to run, and entered in the ObjectTable.
    CScriptRef(int slotCount, uint32_t initialKind);

    CScript* m_pScript = nullptr;
    TRoutine m_pNativeRoutine = nullptr;
    // When it holds an object, that object encloses every call's locals.
    RValue m_capturedScope;
    // When it holds an object, calls run with it as self and other.
    RValue m_boundReceiver;
    CCode* m_pCode = nullptr;
    THasInstanceHook m_hasInstance = nullptr;
    // Called with the builtin signature, the function object in self's place.
    TRoutine m_construct = nullptr;
    // The cell of its "length" variable, found once for the names' slots as
    // they stood (m_lengthGeneration): every call's argument check reads the
    // declared count there instead of searching the variable map. Forgotten
    // whenever the map is freed or replaced, since its cells go with it.
    RValue* m_lengthCell = nullptr;
    uint64_t m_lengthGeneration = 0;
};

// Every live object, by the index that addresses its bit in the collector's
// mark set. Entries are found next-fit from the cursor.
struct ObjectTable {
    VVObjectBase** entries; // memory manager, zero-filled
    int32_t capacity;
    int32_t count;
    int32_t cursor;
};
constexpr int32_t kObjectTableInitialCapacity = 128;
extern ObjectTable g_ObjectTable;

// The static initialiser's row: an empty table of the initial capacity; and
// its exit routine, which frees the array and clears the fields.
void ObjectTable_Init();
void ObjectTable_Exit();
// Enters the object, growing the table by half when it is full; the index is
// also kept in the object. -1 when no entry is empty.
int32_t ObjectTable_Add(VVObjectBase* object);
// Empties the object's entry (when it holds the object) and gives it index -1;
// false when the object had no entry.
bool ObjectTable_Remove(VVObjectBase* object);

// A plain object (kind 0), from the free pool when it has one; with a slot
// array of slotCount cells of initialKind when asked. Entered in the table.
VVObjectBase* VVObjectBase_Alloc(int slotCount, uint32_t initialKind, bool withSlotArray);
// An object the collector or the shutdown found dead: leaves the table; a
// function object is deleted, any other loses its variables and goes to the
// free pool (a plain object first gets its "dispose" called, while disposal is
// enabled). An object without a table entry is not live, and is left alone.
void VVObjectBase_Free(VVObjectBase* object);
// Deletes every object of the free pool.
void VVObjectBase_FreePool();
// Releases every variable, the regular-expression data and the prototype.
void VVObjectBase_FreeVars(VVObjectBase* object);

// The cell of a slot index: the slot array's element (the caller keeps the
// index below the slot capacity), else the map cell, made on demand.
RValue* VVObjectBase_GetSlotByIndex(VVObjectBase* object, int slot);
RValue* VVObjectBase_GetMapSlot(VVObjectBase* object, int slot);
void VVObjectBase_CreateVarMap(VVObjectBase* object);
// Gives target (which has no map yet) a copy of every variable of source's map.
void VVObjectBase_CopyVarMap(VVObjectBase* target, VVObjectBase* source);

// True when the object's variable map holds a set cell for the name.
bool VVObjectBase_HasVar(VVObjectBase* object, const char* name);
// Null when the name is unknown.
RValue* VVObjectBase_FindVarByName(VVObjectBase* object, const char* name);
// Enters an unknown name.
RValue* VVObjectBase_FindOrAddVarByName(VVObjectBase* object, const char* name);

// The named setters: only on an extensible object; the old content is
// released, and the cell's flags become the attribute flags.
void VVObjectBase_SetObjectVar(VVObjectBase* object, const char* name, VVObjectBase* value,
                               uint32_t attributes);
void VVObjectBase_SetBoolVar(VVObjectBase* object, const char* name, bool value,
                             uint32_t attributes);
void VVObjectBase_SetIntVar(VVObjectBase* object, const char* name, int32_t value,
                            uint32_t attributes);
void VVObjectBase_SetRealVar(VVObjectBase* object, const char* name, double value,
                             uint32_t attributes);
void VVObjectBase_SetStringVar(VVObjectBase* object, const char* name, const char* value,
                               uint32_t attributes);
void VVObjectBase_SetPtrVar(VVObjectBase* object, const char* name, void* value,
                            uint32_t attributes);
// A copy of the value, made with the object as owner on the context stack.
void VVObjectBase_SetValueVar(VVObjectBase* object, const char* name, const RValue* value,
                              uint32_t attributes);

inline bool VVObjectBase_IsExtensible(const VVObjectBase* object)
{
    return (object->m_flags & OBJECT_FLAG_EXTENSIBLE) != 0;
}

// Marks the object and what it reaches for the current collection; bit i of
// markSet (bitCount bits) stands for table entry i.
void VVObjectBase_Mark(VVObjectBase* object, uint32_t* markSet, int bitCount);
// Marks the objects a value holds: the object of a value of kind object or
// accessor, what an iterator walks, and whatever an engine array holds at any
// depth; ignores the rest.
void RValue_MarkObject(const RValue* value, uint32_t* markSet, int bitCount);

// Calls the value when it is a function object, with self as self and other:
// 0 after the call, 1 (nothing called) when the value is not callable.
int Object_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int argc,
                          RValue* args);

// A script object travels in the self and other places of the builtin
// signature as it is: a plain object is no CInstance, so the pointer is
// reinterpreted rather than cast (a checked downcast would reject it), and the
// routine takes it back the same way.
inline CInstance* VVObjectBase_AsSelf(VVObjectBase* object)
{
    return reinterpret_cast<CInstance*>(object);
}
inline VVObjectBase* VVObjectBase_FromSelf(CInstance* self)
{
    return reinterpret_cast<VVObjectBase*>(self);
}
