// The shared record of an array value: rows of values, a reference count and
// an owner. The owner value may write in place; any other holder of a shared
// record copies it before writing (copy on write). Two-dimensional indexes
// travel packed as row * 32000 + column.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

struct RefArrayRow {
    int32_t length;    // elements
    RValue* elements;  // memory manager, zero-filled; null when empty
};

struct RefArray {
    int32_t count;       // values holding the record
    int32_t gcMark;      // the script-object collection that last walked it
    RefArrayRow* rows;   // memory manager, zero-filled; null when no rows
    RValue* owner;       // the value that may write in place, or null
    int32_t visitMark;   // step of the last text conversion that wrote it
    int32_t rowCount;
};

constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
constexpr int32_t kArrayRowStride = 32000;

// How deep the walks that follow nested arrays by recursion (the text form,
// value records) go: an array nested deeper is cut short there, so that a
// list built from arrays cannot run them out of stack.
constexpr int kArrayMaxNesting = 256;

inline int32_t Array_PackIndex(int32_t row, int32_t column)
{
    return row * kArrayRowStride + column;
}
inline int32_t Array_IndexRow(int32_t packed)
{
    return packed / kArrayRowStride;
}
inline int32_t Array_IndexColumn(int32_t packed)
{
    return packed % kArrayRowStride;
}

// The length of the row; -1 when there is no record or no such row.
inline int32_t Array_RowLength(const RefArray* record, int32_t row)
{
    if (record == nullptr || row < 0 || row >= record->rowCount) return -1;
    return record->rows[row].length;
}
// The existing element at (row, column), or null.
inline const RValue* Array_FindElement(const RefArray* record, int32_t row, int32_t column)
{
    if (column < 0 || column >= Array_RowLength(record, row)) return nullptr;
    return &record->rows[row].elements[column];
}
inline RValue* Array_FindElement(RefArray* record, int32_t row, int32_t column)
{
    return const_cast<RValue*>(Array_FindElement(static_cast<const RefArray*>(record), row, column));
}

// The last failed element access; read by the interpreter and array_get.
struct ArrayIndexErrorRecord {
    int32_t flag;
    int32_t row;
    int32_t column;
    int32_t rowCount;   // 0 without a record
    int32_t rowLength;  // -1 when the row does not exist
};
extern ArrayIndexErrorRecord g_ArrayIndexError;

RefArray* Array_Create(RValue* owner);
// Makes `result` (released first) a new array of one row holding the n reals.
void Array_CreateFromReals(RValue& result, int32_t n, const double* values);
RefArray* Array_CopyOnWrite(RefArray* record, RValue* newOwner);
// Drops one reference held by `holder`; the last one releases every element
// and frees the record.
void Array_Dec(RefArray* record, const RValue* holder);

RValue* Array_ElementPtr(RValue* v, int32_t index);
RValue* Array_ElementForRead(RValue* v, int32_t index);
RValue* Array_ElementForWrite(RValue* v, int32_t index);
void Array_SetElement(RValue* arrayValue, const RValue* value, int32_t index);

// A block of values that moved (grown by reallocation) leaves the arrays owned
// by its values naming the old addresses: their owners follow the values.
void Array_FollowMovedOwners(RValue* values, uintptr_t oldBlock, int32_t count);

// Row 0 of an array value, where builtins that take a list read it; null when
// the value is no array or its array has no rows.
inline const RefArrayRow* Array_FirstRow(const RValue* v)
{
    if (RValue_Kind(v) != VALUE_ARRAY || v->pRefArray == nullptr || v->pRefArray->rowCount < 1) return nullptr;
    return &v->pRefArray->rows[0];
}

bool RValue_GetIndexed(RValue* result, RValue* slot, int32_t index);
void RValue_SetIndexed(RValue* slot, const RValue* value, int32_t index);
