// Two-dimensional arrays shared by reference count, with copy on write for
// every holder but the owner.
#include "foundation/RefArray.h"

#include <cstdint>
#include <vector>

#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefString.h"

ArrayIndexErrorRecord g_ArrayIndexError = {};

namespace {

void GrowRows(RefArray* record, int32_t row)
{
    if (row < record->rowCount) return;
    void* rows = record->rows;
    MemoryManager_ReallocPtr(&rows, size_t(row + 1) * sizeof(RefArrayRow), __FILE__, __LINE__);
    record->rows = static_cast<RefArrayRow*>(rows);
    record->rowCount = row + 1;
}

void GrowRow(RefArrayRow* row, int32_t column)
{
    if (column < row->length) return;
    uintptr_t oldBlock = reinterpret_cast<uintptr_t>(row->elements);
    void* elements = row->elements;
    MemoryManager_ReallocPtr(&elements, size_t(column + 1) * sizeof(RValue), __FILE__, __LINE__);
    row->elements = static_cast<RValue*>(elements);
    if (reinterpret_cast<uintptr_t>(elements) != oldBlock)
        Array_FollowMovedOwners(row->elements, oldBlock, row->length);
    row->length = column + 1;
}

// Grows the record to hold the element and answers its address; a negative
// row grows nothing, a negative column only the row table.
RValue* GrowToElement(RefArray* record, int32_t row, int32_t column)
{
    if (row < 0) return nullptr;
    GrowRows(record, row);
    if (column < 0) return nullptr;
    RefArrayRow* r = &record->rows[row];
    GrowRow(r, column);
    return &r->elements[column];
}

void FillIndexError(const RefArray* record, int32_t row, int32_t column)
{
    g_ArrayIndexError.flag = 1;
    g_ArrayIndexError.row = row;
    g_ArrayIndexError.column = column;
    g_ArrayIndexError.rowCount = record != nullptr ? record->rowCount : 0;
    g_ArrayIndexError.rowLength = Array_RowLength(record, row);
}

void ClaimIfUnowned(RValue* v)
{
    if (v->pRefArray != nullptr && v->pRefArray->owner == nullptr) v->pRefArray->owner = v;
}

// Makes the array record of an array value writable in place by that value:
// a record of its own (new when it has none), copied when others share it.
void MakeWritable(RValue* v)
{
    RefArray* record = v->pRefArray;
    if (record == nullptr) {
        v->pRefArray = Array_Create(v);
    } else if (record->owner != v && record->count > 1) {
        v->pRefArray = Array_CopyOnWrite(record, v);
    } else {
        ClaimIfUnowned(v);
    }
}

// A value that is not an array lets go of its content and becomes an array
// without record.
void BecomeArray(RValue* v)
{
    if (RValue_Kind(v) == VALUE_ARRAY) return;
    if (RValue_NeedsFree(v)) RValue_Free(v);
    v->pRefArray = nullptr;
    v->flags = 0;
    v->kind = VALUE_ARRAY;
}

// Drops the holder's reference; true when it was the last one.
bool DropReference(RefArray* record, const RValue* holder)
{
    if (record->owner == holder) record->owner = nullptr;
    RefLock_Enter();
    bool last = --record->count <= 0;
    RefLock_Leave();
    return last;
}

// Releases the elements of a record whose last reference went, then frees
// it. Inner arrays that lose their last reference here join `dying` instead
// of being released in turn, so that the stack does not grow with the depth.
void FreeRecord(RefArray* record, std::vector<RefArray*>& dying)
{
    for (int32_t r = 0; r < record->rowCount; ++r) {
        RefArrayRow& row = record->rows[r];
        for (int32_t c = 0; c < row.length; ++c) {
            RValue* element = &row.elements[c];
            if (RValue_Kind(element) == VALUE_ARRAY) {
                RefArray* inner = element->pRefArray;
                if (inner != nullptr && DropReference(inner, element)) dying.push_back(inner);
            } else if (RValue_NeedsFree(element)) {
                RValue_Free(element);
            }
            RValue_SetUndefined(element);
        }
        MemoryManager_Free(row.elements);
    }
    MemoryManager_Free(record->rows);
    MemoryManager_Free(record);
}

}  // namespace

RefArray* Array_Create(RValue* owner)
{
    auto* record = static_cast<RefArray*>(MEMORY_ALLOC_CLEAR(sizeof(RefArray)));
    record->count = 1;
    record->owner = owner;
    return record;
}

void Array_CreateFromReals(RValue& result, int32_t n, const double* values)
{
    RValue_Release(&result);
    RefArray* record = Array_Create(&result);
    result.pRefArray = record;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    if (n <= 0) return;
    record->rowCount = 1;
    record->rows = static_cast<RefArrayRow*>(MEMORY_ALLOC_CLEAR(sizeof(RefArrayRow)));
    record->rows[0].length = n;
    record->rows[0].elements = static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(n) * sizeof(RValue)));
    for (int32_t i = 0; i < n; ++i) RValue_SetReal(&record->rows[0].elements[i], values[i]);
}

RefArray* Array_CopyOnWrite(RefArray* record, RValue* newOwner)
{
    if (record == nullptr) return nullptr;
    RefArray* copy = Array_Create(newOwner);
    if (record->rowCount > 0) {
        copy->rows = static_cast<RefArrayRow*>(
            MEMORY_ALLOC_CLEAR(size_t(record->rowCount) * sizeof(RefArrayRow)));
        copy->rowCount = record->rowCount;
        for (int32_t r = 0; r < record->rowCount; ++r) {
            const RefArrayRow& from = record->rows[r];
            RefArrayRow& to = copy->rows[r];
            to.length = from.length;
            if (from.length <= 0) continue;
            to.elements = static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(from.length) * sizeof(RValue)));
            for (int32_t c = 0; c < from.length; ++c)
                RValue_CopyConstruct(&to.elements[c], &from.elements[c]);
        }
    }
    // The new owner's reference to the old record goes; others still hold it.
    Array_Dec(record, newOwner);
    return copy;
}

// Arrays nested as deep as a linked list built from them are released from
// a work list: releasing them by recursion would overflow the stack.
void Array_Dec(RefArray* record, const RValue* holder)
{
    if (record == nullptr || !DropReference(record, holder)) return;
    std::vector<RefArray*> dying;
    FreeRecord(record, dying);
    while (!dying.empty()) {
        RefArray* next = dying.back();
        dying.pop_back();
        FreeRecord(next, dying);
    }
}

RValue* Array_ElementPtr(RValue* v, int32_t index)
{
    if (RValue_Kind(v) == VALUE_UNSET) {
        Error_Fatal("ARRAY argument is unset");
        return nullptr;
    }
    if (RValue_Kind(v) != VALUE_ARRAY) return nullptr;
    return Array_FindElement(v->pRefArray, Array_IndexRow(index), Array_IndexColumn(index));
}

RValue* Array_ElementForRead(RValue* v, int32_t index)
{
    if (RValue_Kind(v) != VALUE_ARRAY || v->pRefArray == nullptr) {
        Error_Fatal("trying to index variable that is not an array");
        return v;
    }
    ClaimIfUnowned(v);
    RefArray* record = v->pRefArray;
    int32_t row = Array_IndexRow(index);
    int32_t column = Array_IndexColumn(index);
    if (row < 0 || row >= record->rowCount) {
        Error_Fatal("first index out of bounds request %d maximum size is %d", row, record->rowCount);
        return nullptr;
    }
    int32_t length = record->rows[row].length;
    if (column < 0 || column >= length) {
        Error_Fatal("second index out of bounds request %d,%d maximum size is %d", row, column, length);
        return nullptr;
    }
    return &record->rows[row].elements[column];
}

RValue* Array_ElementForWrite(RValue* v, int32_t index)
{
    BecomeArray(v);
    MakeWritable(v);
    return GrowToElement(v->pRefArray, Array_IndexRow(index), Array_IndexColumn(index));
}

void Array_SetElement(RValue* arrayValue, const RValue* value, int32_t index)
{
    RefArray* record = arrayValue->pRefArray;
    if (RValue_Kind(arrayValue) != VALUE_ARRAY || record == nullptr) return;
    int32_t row = Array_IndexRow(index);
    int32_t column = Array_IndexColumn(index);
    MemoryManager_PushTag("Array Set Value");
    // The value may be an element of this very array, which growth may move
    // and the release below may free.
    RValue held;
    RValue_Pin(&held, value);
    RValue* element = GrowToElement(record, row, column);
    if (element == nullptr) {
        FillIndexError(record, row, column);
    } else {
        if (RValue_NeedsFree(element)) RValue_Free(element);
        RValue_SetUndefined(element);
        RValue_CopyConstruct(element, &held);
    }
    RValue_Unpin(&held);
    MemoryManager_PopTag();
}

bool RValue_GetIndexed(RValue* result, RValue* slot, int32_t index)
{
    if (RValue_Kind(slot) != VALUE_ARRAY) {
        if (index != ARRAY_INDEX_NONE) Error_Fatal("trying to index a variable which is not an array");
        RValue_Assign(result, slot);
        return true;
    }
    ClaimIfUnowned(slot);
    if (index == ARRAY_INDEX_NONE) {
        RValue_Assign(result, slot);
        return true;
    }
    int32_t row = Array_IndexRow(index);
    int32_t column = Array_IndexColumn(index);
    RValue* element = Array_FindElement(slot->pRefArray, row, column);
    if (element == nullptr) {
        FillIndexError(slot->pRefArray, row, column);
        if (RValue_NeedsFree(result)) RValue_Free(result);
        RValue_SetReal(result, 0.0);
        return false;
    }
    RValue_Assign(result, element);
    return true;
}

void RValue_SetIndexed(RValue* slot, const RValue* value, int32_t index)
{
    if (index == ARRAY_INDEX_NONE) {
        if (RValue_Kind(slot) == VALUE_ARRAY && RValue_Kind(value) == VALUE_ARRAY &&
            value->pRefArray != nullptr && value->pRefArray->owner == nullptr)
            value->pRefArray->owner = const_cast<RValue*>(value);
        RValue_Assign(slot, value);
        return;
    }
    // Pinned first: the slot's old content may be the value itself.
    RValue held;
    RValue_Pin(&held, value);
    BecomeArray(slot);
    MakeWritable(slot);
    Array_SetElement(slot, &held, index);
    RValue_Unpin(&held);
}

void Array_FollowMovedOwners(RValue* values, uintptr_t oldBlock, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        RValue* value = &values[i];
        if (RValue_Kind(value) != VALUE_ARRAY || value->pRefArray == nullptr) continue;
        uintptr_t owner = reinterpret_cast<uintptr_t>(value->pRefArray->owner);
        if (owner == oldBlock + uintptr_t(i) * sizeof(RValue)) value->pRefArray->owner = value;
    }
}
