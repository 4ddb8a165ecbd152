// Value lifetime: release, copy, assignment and the string setters.
#include "foundation/RValue.h"

#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"

// These routines keep the counts of shared strings and arrays in step with the values that hold
// them. Copying takes a reference and freeing drops one; assignment runs pin, free, copy-construct
// and unpin in that order. RValue_Free clears the payload it released but leaves kind and flags,
// so its caller must overwrite the value or mark it undefined. RValue_CopyConstruct,
// RValue_MakeString and ScriptArgs_Init release nothing, so their targets must hold nothing that
// needs freeing.
void RValue_Free(RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_STRING:
        RefString_Dec(v->pRefString);
        v->v64 = 0;
        break;
    case VALUE_ARRAY:
        Array_Dec(v->pRefArray, v);
        v->v64 = 0;
        break;
    case VALUE_PTR:
        if ((v->flags & VALUE_FLAG_OWNED) != 0 && v->ptr != nullptr) {
            delete static_cast<IOwnedObject*>(v->ptr);
            v->v64 = 0;
        }
        break;
    // Vec3 is kind 4 and passes RValue_NeedsFree (4 - 1 = 3, and 3 & 0xFFFFFC is 0), but has
    // nothing to release here.
    default:
        break;
    }
}

void RValue_CopyConstruct(RValue* target, const RValue* source)
{
    target->kind = source->kind;
    target->flags = source->flags;
    switch (RValue_Kind(source)) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT64:
        target->v64 = source->v64;
        break;
    case VALUE_STRING:
        target->pRefString = source->pRefString;
        RefString_Inc(source->pRefString);
        break;
    case VALUE_ARRAY: {
        RefArray* record = source->pRefArray;
        target->pRefArray = record;
        if (record != nullptr) {
            RefLock_Enter();
            ++record->count;
            RefLock_Leave();
            // The first value to hold an unowned record becomes its owner, known by address; later
            // copies only raise the count.
            if (record->owner == nullptr) record->owner = target;
        }
        break;
    }
    case VALUE_PTR:
    case VALUE_ITERATOR:
        target->ptr = source->ptr;
        break;
    case VALUE_INT32:
        // Clears the upper half too, so that v64 holds no stray bits beside the 32-bit number.
        target->v64 = 0;
        target->v32 = source->v32;
        break;
    case VALUE_OBJECT:
        // The garbage collector's write barrier would be told of this store.
        target->pObj = source->pObj;
        break;
    default:
        target->v64 = 0;
        break;
    }
}

void RValue_Pin(RValue* pinned, const RValue* source)
{
    *pinned = *source;
    // The owner is left alone because the pin is short-lived: a record owned by it would soon
    // point at a dead value.
    switch (RValue_Kind(source)) {
    case VALUE_STRING:
        RefString_Inc(source->pRefString);
        break;
    case VALUE_ARRAY:
        if (source->pRefArray != nullptr) {
            RefLock_Enter();
            ++source->pRefArray->count;
            RefLock_Leave();
        }
        break;
    default:
        break;
    }
}

void RValue_Unpin(RValue* pinned)
{
    switch (RValue_Kind(pinned)) {
    case VALUE_STRING:
        RefString_Dec(pinned->pRefString);
        break;
    case VALUE_ARRAY:
        Array_Dec(pinned->pRefArray, pinned);
        break;
    // A pinned pointer never deletes its object, even with VALUE_FLAG_OWNED among the copied
    // flags.
    default:
        break;
    }
    RValue_SetUndefined(pinned);
}

// The source is pinned before the target lets go of its old content: that
// content may be the last other holder of the source's array, or may hold the
// source itself (a = a[0]).
void RValue_Assign(RValue* target, const RValue* source)
{
    // A pin takes no hold on an owned pointer, so without this test a self-assignment would delete
    // the object and then store its address again.
    if (target == source) return;
    RValue held;
    RValue_Pin(&held, source);
    if (RValue_NeedsFree(target)) RValue_Free(target);
    // Copied from the pin, since the source may be gone by now. A record held once counts 1, then
    // 2 pinned, 3 copied and 2 after the unpin: source and target.
    RValue_CopyConstruct(target, &held);
    RValue_Unpin(&held);
}

// The new record is made before the old content goes, so that a text taken
// from the value's own string stays readable while it is copied.
void RValue_SetString(RValue* v, const char* text)
{
    RefString* record = RefString_Create(text);
    if (RValue_NeedsFree(v)) RValue_Free(v);
    v->pRefString = record;
    // Drops flags of the former content, such as VALUE_FLAG_OWNED of a pointer.
    v->flags = 0;
    v->kind = VALUE_STRING;
}

RValue* RValue_MakeString(RValue* v, const char* text)
{
    v->pRefString = RefString_Create(text);
    v->flags = 0;
    v->kind = VALUE_STRING;
    return v;
}

void RValue_SetStringFromRecord(RValue* v, RefString* record)
{
    // Counted first, because v may be the last holder of this very record: 1, 2, 1 instead of 1,
    // 0. The caller keeps its own reference.
    RefString_Inc(record);
    if (RValue_NeedsFree(v)) RValue_Free(v);
    v->pRefString = record;
    v->flags = 0;
    v->kind = VALUE_STRING;
}

// Converts nothing: any other kind gives null. The text belongs to the record and is valid only as
// long as that is.
const char* RValue_GetStringPtr(const RValue* v)
{
    if (RValue_Kind(v) != VALUE_STRING || v->pRefString == nullptr) return nullptr;
    return v->pRefString->text;
}

const char* RValue_KindName(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL: return "number";
    case VALUE_STRING: return "string";
    case VALUE_ARRAY: return "array";
    case VALUE_PTR: return "ptr";
    case VALUE_VEC3: return "vec3";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_OBJECT:
        return v->pObj != nullptr && v->pObj->m_objectKind == OBJECT_KIND_FUNCTION ? "method"
                                                                                   : "object";
    case VALUE_INT32: return "int32";
    case VALUE_VEC4: return "vec4";
    case VALUE_VEC44: return "vec44";
    case VALUE_INT64: return "int64";
    case VALUE_ACCESSOR: return "accessor";
    case VALUE_NULL: return "null";
    case VALUE_BOOL: return "bool";
    case VALUE_ITERATOR: return "iterator";
    default: return "unknown";
    }
}

void ScriptArgs_Init(ScriptArgs* block, int count, const RValue* const* arguments,
                     RValue* storage, RValue** pointers)
{
    for (int i = 0; i < count; ++i) {
        // Each copy holds its own reference, which remains in storage for the caller to release;
        // the block itself only points there.
        RValue_CopyConstruct(&storage[i], arguments[i]);
        pointers[i] = &storage[i];
    }
    block->count = count;
    block->args = pointers;
}
