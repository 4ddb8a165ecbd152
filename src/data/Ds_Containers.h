// The ds_* containers that game code reaches by index: stacks, queues, lists
// and priority queues, and the rules every container shares (how a value is
// stored into a slot and let go of, how two values compare, the marks that make
// a list or map value own a nested list or map). Each container owns its slot
// array; the tables of Ds_Tables own the containers. Maps are in Ds_Map, grids
// in Ds_Grid. Main thread only, except where a comment says otherwise.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

// Bits of a held value's kind word, above the kind: the value is the index of a
// list (or map) that its holder owns and destroys with itself.
constexpr uint32_t kDsMarkList = 0x40000000u;
constexpr uint32_t kDsMarkMap = 0x80000000u;
constexpr uint32_t kDsMarks = kDsMarkList | kDsMarkMap;

// The tolerance of every comparison the containers make (1e-08 at start).
extern double DsPrecision;
// ds_set_precision: the precision becomes |x|.
void Ds_SetPrecision(double x);
// RValue_Compare under DsPrecision.
int DsValue_Compare(const RValue* a, const RValue* b);
inline bool DsValue_Equal(const RValue* a, const RValue* b)
{
    return DsValue_Compare(a, b) == 0;
}

// Lets go of a slot's content (marks dropped first, so a marked value releases
// by its kind); the slot reads as undefined.
void DsValue_Release(RValue* slot);
// The store into a slot: the old content released, then a copy of the value
// with its whole kind word (marks included) and flags. Safe when the value
// lives in the slot or is only reachable through its old content.
void DsValue_Assign(RValue* slot, const RValue* value);
// A copy handed out of a list or map: the marks cleared, so game code never
// sees them.
void DsValue_CopyOut(RValue* result, const RValue* held);

// A held value read as a number: reals as stored, anything else through
// RValue_ToReal on a copy of its own, so an array is never written through a
// reference the reader does not hold.
double DsValue_ToReal(const RValue* value);

// Marks the object of every slot in [0, count) for the collector.
void DsValues_Mark(const RValue* values, int32_t count, uint32_t* markSet, int bitCount);

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    int32_t m_Count = 0;     // the bottom is position 0, the top count - 1
    int32_t m_Capacity = 0;
    RValue* m_pValues = nullptr;
};

int32_t CDS_Stack_Size(const CDS_Stack* stack);
bool CDS_Stack_Empty(const CDS_Stack* stack);
void CDS_Stack_Push(CDS_Stack* stack, const RValue* value);
// Moves the top value into out (released first): the slot keeps no reference.
// False, out untouched, when empty.
bool CDS_Stack_Pop(CDS_Stack* stack, RValue* out);
// The top slot, null when empty.
const RValue* CDS_Stack_Top(const CDS_Stack* stack);
// Releases every value and frees the array.
void CDS_Stack_Clear(CDS_Stack* stack);
// A copy of the source's values; a null source clears, the stack itself
// changes nothing.
void CDS_Stack_Copy(CDS_Stack* stack, const CDS_Stack* source);
void CDS_Stack_GCMark(const CDS_Stack* stack, uint32_t* markSet, int bitCount);

// A linear array, not a ring: values enter at the tail and leave at the head,
// and the live values move back to the front once the head has passed 16 and
// half the tail.
class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    int32_t m_Tail = 0;  // the slot the next value goes to
    int32_t m_Head = 0;  // the oldest value; empty when head equals tail
    int32_t m_Capacity = 0;
    RValue* m_pValues = nullptr;
};

int32_t CDS_Queue_Size(const CDS_Queue* queue);
bool CDS_Queue_Empty(const CDS_Queue* queue);
void CDS_Queue_Enqueue(CDS_Queue* queue, const RValue* value);
// Moves the head value into out (released first): the slot keeps no reference.
// False, out untouched, when empty.
bool CDS_Queue_Dequeue(CDS_Queue* queue, RValue* out);
// The oldest and the newest slot, null when empty.
const RValue* CDS_Queue_Head(const CDS_Queue* queue);
const RValue* CDS_Queue_Tail(const CDS_Queue* queue);
// Every slot released; the array stays.
void CDS_Queue_Clear(CDS_Queue* queue);
void CDS_Queue_Copy(CDS_Queue* queue, const CDS_Queue* source);
void CDS_Queue_GCMark(const CDS_Queue* queue, uint32_t* markSet, int bitCount);

class CDS_List {
public:
    CDS_List() = default;
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    RValue* m_pValues = nullptr;
    // Set while the list's clear destroys what its values own: a nested
    // structure that leads back here is not destroyed a second time.
    bool m_Clearing = false;
};

int32_t CDS_List_Size(const CDS_List* list);
bool CDS_List_Empty(const CDS_List* list);
// Appends; a long list grows by an eighth of its capacity.
void CDS_List_Add(CDS_List* list, const RValue* value);
// Nothing for a position below 0 or above the count; the count appends.
void CDS_List_Insert(CDS_List* list, int32_t position, const RValue* value);
// The most values ds_list_set extends a list to: 1 GiB of values, as many as
// a grid or an array holds.
constexpr int64_t kDsListMaxSize = int64_t(1) << 26;

// Stores at a position, extending the list to position + 1 values when it
// lies at or past the end (the array grows first, however far the position
// is). previous, when given, receives what the slot held first. Nothing for a
// negative position.
void CDS_List_Set(CDS_List* list, int32_t position, const RValue* value, RValue* previous);
// Nothing for a position outside the list.
void CDS_List_Replace(CDS_List* list, int32_t position, const RValue* value);
void CDS_List_Delete(CDS_List* list, int32_t position);
// The slot at a position, null outside the list.
RValue* CDS_List_Get(const CDS_List* list, int32_t position);
// The first position holding an equal value, -1 when none.
int32_t CDS_List_FindIndex(const CDS_List* list, const RValue* value);
// Insertion sort in place: stable ascending; descending also moves each value
// past those equal to it.
void CDS_List_Sort(CDS_List* list, bool ascending);
// 8 x count swaps of positions drawn from the runtime's generator.
void CDS_List_Shuffle(CDS_List* list);
// Destroys the structures that marked values own (under "DsMutex") and
// releases every value; the array stays.
void CDS_List_Clear(CDS_List* list);
// A copy of the source's values, marks included (both lists then name the same
// nested structures); the list itself changes nothing.
void CDS_List_Copy(CDS_List* list, const CDS_List* source);
void CDS_List_GCMark(const CDS_List* list, uint32_t* markSet, int bitCount);

// Entries in insertion order; the least and the greatest priority are found by
// a scan, the first of equal priorities winning.
class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    int32_t m_Count = 0;
    int32_t m_ValueCapacity = 0;
    RValue* m_pValues = nullptr;
    int32_t m_PriorityCapacity = 0;
    RValue* m_pPriorities = nullptr;
};

int32_t CDS_Priority_Size(const CDS_Priority* queue);
bool CDS_Priority_Empty(const CDS_Priority* queue);
void CDS_Priority_Add(CDS_Priority* queue, const RValue* value, const RValue* priority);
// The first entry with an equal value gets the priority; nothing when none.
void CDS_Priority_ChangePriority(CDS_Priority* queue, const RValue* value, const RValue* priority);
// The priority of the first entry with an equal value, null when none.
const RValue* CDS_Priority_FindPriority(const CDS_Priority* queue, const RValue* value);
// The value of the entry with the least (greatest) priority, null when empty.
const RValue* CDS_Priority_FindMin(const CDS_Priority* queue);
const RValue* CDS_Priority_FindMax(const CDS_Priority* queue);
// result becomes real 0, then, unless empty, takes the value of the entry with
// the least (greatest) priority, which is removed: the last entry fills its place.
void CDS_Priority_DeleteMin(CDS_Priority* queue, RValue* result);
void CDS_Priority_DeleteMax(CDS_Priority* queue, RValue* result);
void CDS_Priority_DeleteValue(CDS_Priority* queue, const RValue* value);
// Every slot released, both arrays freed.
void CDS_Priority_Clear(CDS_Priority* queue);
void CDS_Priority_Copy(CDS_Priority* queue, const CDS_Priority* source);
void CDS_Priority_GCMark(const CDS_Priority* queue, uint32_t* markSet, int bitCount);

// Slot arrays of the memory manager: grown to newCapacity slots (never
// shrunk), the new slots zero-filled, which reads as real 0.
void DsSlots_Grow(RValue*& values, int32_t& capacity, int32_t newCapacity);
// Releases and frees a slot array of capacity slots.
void DsSlots_Free(RValue*& values, int32_t& capacity);
