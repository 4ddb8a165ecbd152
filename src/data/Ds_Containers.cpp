/*
 * Implements four containers on growable arrays of RValue slots so that a reference held in a slot
 * is dropped once. Values enter through DsValue_Assign, which pins the new value, releases the old
 * content and copies; popped, dequeued and extreme-priority values leave by a bitwise hand-over,
 * after which the source slot is overwritten, not released. Slots outside the live range hold no
 * reference, so passes over a whole capacity (copying, marking, freeing) find nothing there.
 * Comparisons share DsPrecision, so changing it alters later searches, sorts and priority picks
 * alike.
 */
#include "data/Ds_Containers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "data/Ds_Tables.h"
#include "foundation/MemoryManager.h"
#include "foundation/Random.h"
#include "foundation/VVObjectBase.h"

double DsPrecision = 0.00000001;

namespace {

// The least room a growth leaves beyond the count, and also the head position a queue must pass
// before its values move down.
constexpr int32_t kGrowth = 16;

// A slot that holds nothing and no reference, as a release leaves it.
void SetEmpty(RValue* slot)
{
    RValue_SetUndefined(slot);
}

// Exchanges the bits only: both values keep the reference they had, so no count changes, and marks
// travel along.
void SwapRaw(RValue* a, RValue* b)
{
    const RValue held = *a;
    *a = *b;
    *b = held;
}

// The capacity a full array of `capacity` slots grows to when it must hold
// `count`: count + 16 up to 128 slots, then count + an eighth of the capacity,
// so that a long container is copied a bounded number of times per value.
int32_t GrownCapacity(int32_t count, int32_t capacity)
{
    // An empty array asks for 0 + 16 slots; a full one of 256 gets 256 + 32 = 288. The sum is made
    // in 64 bits so that it cannot wrap before it is capped.
    const int64_t grown = int64_t(count) + std::max(capacity / 8, kGrowth);
    return int32_t(std::min<int64_t>(grown, INT32_MAX));
}

// Stores the value at a position, the array first grown to newCapacity slots
// when that is more; the value may sit in the array that moves.
void StoreGrowing(RValue*& values, int32_t& capacity, int32_t position, const RValue* value, int32_t newCapacity)
{
    if (newCapacity > capacity) {
        RValue held;
        RValue_Pin(&held, value);
        DsSlots_Grow(values, capacity, newCapacity);
        DsValue_Assign(&values[position], &held);
        RValue_Unpin(&held);
    } else {
        DsValue_Assign(&values[position], value);
    }
}

// Hands a slot's value over to out (released first); the slot keeps nothing.
void MoveOut(RValue* out, RValue* slot)
{
    DsValue_Release(out);
    *out = *slot;
    // Overwritten, not released: the reference now belongs to out, and a release here would drop
    // it under the new holder. Any marks went along with the kind word.
    SetEmpty(slot);
}

// Copies the source's slots [0, sourceCapacity) over the destination's and lets
// go of what the destination holds beyond them, so nothing it held is lost
// when it ends up with fewer values.
void CopySlots(RValue*& values, int32_t& capacity, const RValue* source, int32_t sourceCapacity)
{
    if (capacity < sourceCapacity) DsSlots_Grow(values, capacity, sourceCapacity);
    // Whole capacities are copied, not counts, so values keep their positions. With 32 slots here
    // and 16 in the source, slots 0 to 15 are assigned and 16 to 31 released.
    for (int32_t i = 0; i < sourceCapacity; ++i) DsValue_Assign(&values[i], &source[i]);
    for (int32_t i = sourceCapacity; i < capacity; ++i) DsValue_Release(&values[i]);
}

// The index of the entry whose priority is least (sign -1) or greatest (sign
// 1); the first of equal priorities wins. -1 when empty.
int32_t FindExtreme(const CDS_Priority* queue, int sign)
{
    if (queue->m_Count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < queue->m_Count; ++i) {
        // The sign turns one test into both searches. For priorities 5, 2, 2 and sign -1, index 1
        // beats index 0 because a negative result times -1 is positive; index 2 compares equal and
        // loses to the earlier entry.
        if (DsValue_Compare(&queue->m_pPriorities[i], &queue->m_pPriorities[best]) * sign > 0) best = i;
    }
    return best;
}

int32_t FindValue(const CDS_Priority* queue, const RValue* value)
{
    for (int32_t i = 0; i < queue->m_Count; ++i)
        if (DsValue_Equal(&queue->m_pValues[i], value)) return i;
    return -1;
}

// Releases entry i and moves the last entry into its place; the old last slots
// are left holding nothing.
void RemoveEntry(CDS_Priority* queue, int32_t i)
{
    DsValue_Release(&queue->m_pValues[i]);
    DsValue_Release(&queue->m_pPriorities[i]);
    const int32_t last = queue->m_Count - 1;
    // Filling the gap costs one move but changes the order: taking B from A, B, C, D leaves A, D,
    // C, which affects which of equal priorities is found first. The last slots get no release
    // because their references moved to i.
    if (i != last) {
        queue->m_pValues[i] = queue->m_pValues[last];
        queue->m_pPriorities[i] = queue->m_pPriorities[last];
        SetEmpty(&queue->m_pValues[last]);
        SetEmpty(&queue->m_pPriorities[last]);
    }
    queue->m_Count = last;
}

void DeleteExtreme(CDS_Priority* queue, RValue* result, int sign)
{
    DsValue_Release(result);
    RValue_SetReal(result, 0.0);
    const int32_t best = FindExtreme(queue, sign);
    if (best < 0) return;
    // Moved out rather than copied: the slot is about to be let go of.
    MoveOut(result, &queue->m_pValues[best]);
    // The value slot is already empty, so the release inside lets go of the priority alone.
    RemoveEntry(queue, best);
}

} // namespace

void Ds_SetPrecision(double x)
{
    DsPrecision = std::fabs(x);
}

int DsValue_Compare(const RValue* a, const RValue* b)
{
    return RValue_Compare(a, b, DsPrecision);
}

void DsValue_Release(RValue* slot)
{
    slot->kind &= VALUE_KIND_MASK;
    RValue_Release(slot);
}

void DsValue_Assign(RValue* slot, const RValue* value)
{
    if (slot == value) return;
    RValue held;
    // Pinned before the release, because the slot's old content may be what keeps the value alive,
    // as when an array's element is stored over the array itself.
    RValue_Pin(&held, value);
    DsValue_Release(slot);
    RValue_CopyConstruct(slot, &held);
    // The slot has its copy, marks included, so the pinned one may now lose its marks and be
    // unpinned by its plain kind. Masking earlier would strip the mark from the stored value.
    held.kind &= VALUE_KIND_MASK;
    RValue_Unpin(&held);
}

void DsValue_CopyOut(RValue* result, const RValue* held)
{
    DsValue_Assign(result, held);
    result->kind &= VALUE_KIND_MASK;
}

double DsValue_ToReal(const RValue* value)
{
    if (RValue_Kind(value) == VALUE_REAL) return value->val;
    RValue own;
    RValue_CopyConstruct(&own, value);
    // Without its marks the copy converts and is released by its plain kind; the held slot stays
    // as it was.
    own.kind &= VALUE_KIND_MASK;
    const double number = RValue_ToReal(&own);
    RValue_Release(&own);
    return number;
}

void DsValues_Mark(const RValue* values, int32_t count, uint32_t* markSet, int bitCount)
{
    for (int32_t i = 0; i < count; ++i) RValue_MarkObject(&values[i], markSet, bitCount);
}

void DsSlots_Grow(RValue*& values, int32_t& capacity, int32_t newCapacity)
{
    if (newCapacity <= capacity) return;
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&values), sizeof(RValue) * size_t(newCapacity), __FILE__,
                             __LINE__);
    // Stores release a slot's old content first, so unset bits would be taken for a reference. The
    // old capacity gives both the start and the length of the fill, hence it is updated last.
    std::memset(static_cast<void*>(values + capacity), 0, sizeof(RValue) * size_t(newCapacity - capacity));
    capacity = newCapacity;
}

void DsSlots_Free(RValue*& values, int32_t& capacity)
{
    // Runs over the capacity, as no count is known here; the owner resets its own. With pointer
    // and capacity at zero afterwards, a second call does nothing and a later store grows afresh.
    for (int32_t i = 0; i < capacity; ++i) DsValue_Release(&values[i]);
    if (values != nullptr) MemoryManager_Free(values);
    values = nullptr;
    capacity = 0;
}

// Stacks.

CDS_Stack::~CDS_Stack()
{
    CDS_Stack_Clear(this);
}

int32_t CDS_Stack_Size(const CDS_Stack* stack)
{
    return stack->m_Count;
}

bool CDS_Stack_Empty(const CDS_Stack* stack)
{
    return stack->m_Count == 0;
}

void CDS_Stack_Push(CDS_Stack* stack, const RValue* value)
{
    const int32_t needed =
        stack->m_Count >= stack->m_Capacity ? GrownCapacity(stack->m_Count, stack->m_Capacity) : stack->m_Capacity;
    StoreGrowing(stack->m_pValues, stack->m_Capacity, stack->m_Count, value, needed);
    ++stack->m_Count;
}

bool CDS_Stack_Pop(CDS_Stack* stack, RValue* out)
{
    if (stack->m_Count == 0) return false;
    // Lowered first, so the count is the index of the old top: with 3 values, slot 2 is moved out.
    --stack->m_Count;
    MoveOut(out, &stack->m_pValues[stack->m_Count]);
    return true;
}

const RValue* CDS_Stack_Top(const CDS_Stack* stack)
{
    return stack->m_Count == 0 ? nullptr : &stack->m_pValues[stack->m_Count - 1];
}

void CDS_Stack_Clear(CDS_Stack* stack)
{
    DsSlots_Free(stack->m_pValues, stack->m_Capacity);
    stack->m_Count = 0;
}

void CDS_Stack_Copy(CDS_Stack* stack, const CDS_Stack* source)
{
    if (source == stack) return;
    if (source == nullptr) {
        CDS_Stack_Clear(stack);
        return;
    }
    CopySlots(stack->m_pValues, stack->m_Capacity, source->m_pValues, source->m_Capacity);
    stack->m_Count = source->m_Count;
}

void CDS_Stack_GCMark(const CDS_Stack* stack, uint32_t* markSet, int bitCount)
{
    DsValues_Mark(stack->m_pValues, stack->m_Count, markSet, bitCount);
}

// Queues.

CDS_Queue::~CDS_Queue()
{
    CDS_Queue_Clear(this);
    // Clearing keeps the array for reuse, so it has to be freed here.
    DsSlots_Free(m_pValues, m_Capacity);
}

int32_t CDS_Queue_Size(const CDS_Queue* queue)
{
    return queue->m_Tail - queue->m_Head;
}

bool CDS_Queue_Empty(const CDS_Queue* queue)
{
    return queue->m_Head == queue->m_Tail;
}

void CDS_Queue_Enqueue(CDS_Queue* queue, const RValue* value)
{
    // Capacity is tested against the tail, not the size: with head 10 and tail 16 in 16 slots the
    // array grows to 32 though 6 values are live.
    const int32_t needed =
        queue->m_Tail >= queue->m_Capacity ? GrownCapacity(queue->m_Tail, queue->m_Capacity) : queue->m_Capacity;
    StoreGrowing(queue->m_pValues, queue->m_Capacity, queue->m_Tail, value, needed);
    ++queue->m_Tail;
}

bool CDS_Queue_Dequeue(CDS_Queue* queue, RValue* out)
{
    if (queue->m_Head == queue->m_Tail) return false;
    MoveOut(out, &queue->m_pValues[queue->m_Head]);
    ++queue->m_Head;
    // With tail 40 the test first holds at head 21: slots 21 to 39 move to 0 to 18, and 19 to 39
    // are emptied. Waiting for half the tail means fewer values are moved than were dequeued.
    if (queue->m_Head > kGrowth && queue->m_Head > queue->m_Tail / 2) {
        // The live values move to the front; the slots they leave, and those of
        // the values already dequeued, hold nothing.
        const int32_t live = queue->m_Tail - queue->m_Head;
        std::memmove(static_cast<void*>(queue->m_pValues), queue->m_pValues + queue->m_Head,
                     sizeof(RValue) * size_t(live));
        // No release here: some of these slots still hold the bits of values now at the front, and
        // releasing them would drop references the queue needs.
        for (int32_t i = live; i < queue->m_Tail; ++i) SetEmpty(&queue->m_pValues[i]);
        queue->m_Tail = live;
        queue->m_Head = 0;
    }
    return true;
}

const RValue* CDS_Queue_Head(const CDS_Queue* queue)
{
    return queue->m_Head == queue->m_Tail ? nullptr : &queue->m_pValues[queue->m_Head];
}

const RValue* CDS_Queue_Tail(const CDS_Queue* queue)
{
    return queue->m_Head == queue->m_Tail ? nullptr : &queue->m_pValues[queue->m_Tail - 1];
}

void CDS_Queue_Clear(CDS_Queue* queue)
{
    queue->m_Head = 0;
    queue->m_Tail = 0;
    for (int32_t i = 0; i < queue->m_Capacity; ++i) DsValue_Release(&queue->m_pValues[i]);
}

void CDS_Queue_Copy(CDS_Queue* queue, const CDS_Queue* source)
{
    if (source == queue) return;
    if (source == nullptr) {
        CDS_Queue_Clear(queue);
        return;
    }
    // Values land at the positions they have in the source, which is why tail and head can be
    // taken over unchanged.
    CopySlots(queue->m_pValues, queue->m_Capacity, source->m_pValues, source->m_Capacity);
    queue->m_Tail = source->m_Tail;
    queue->m_Head = source->m_Head;
}

void CDS_Queue_GCMark(const CDS_Queue* queue, uint32_t* markSet, int bitCount)
{
    // The whole capacity is passed because the live values start at the head, not at 0.
    DsValues_Mark(queue->m_pValues, queue->m_Capacity, markSet, bitCount);
}

// Lists.

CDS_List::~CDS_List()
{
    // Must come before the freeing: it destroys nested lists and maps by their marks, which
    // DsSlots_Free would just drop.
    CDS_List_Clear(this);
    DsSlots_Free(m_pValues, m_Capacity);
}

int32_t CDS_List_Size(const CDS_List* list)
{
    return list->m_Count;
}

bool CDS_List_Empty(const CDS_List* list)
{
    return list->m_Count == 0;
}

void CDS_List_Add(CDS_List* list, const RValue* value)
{
    int32_t capacity = list->m_Capacity;
    if (list->m_Count >= capacity) capacity = GrownCapacity(list->m_Count, capacity);
    StoreGrowing(list->m_pValues, list->m_Capacity, list->m_Count, value, capacity);
    ++list->m_Count;
}

void CDS_List_Insert(CDS_List* list, int32_t position, const RValue* value)
{
    if (position < 0 || position > list->m_Count) return;
    RValue held;
    // The value may lie in this list, where the growth and the shift below would move it.
    RValue_Pin(&held, value);
    if (list->m_Count >= list->m_Capacity)
        DsSlots_Grow(list->m_pValues, list->m_Capacity, GrownCapacity(list->m_Count, list->m_Capacity));
    RValue* slot = &list->m_pValues[position];
    std::memmove(static_cast<void*>(slot + 1), slot, sizeof(RValue) * size_t(list->m_Count - position));
    // The shift left a second copy of the old bits here, whose reference now belongs to slot + 1;
    // overwriting it keeps the store that follows from releasing it. With 5 values and position 2,
    // slots 2 to 4 went to 3 to 5.
    RValue_SetReal(slot, 0.0);
    DsValue_Assign(slot, &held);
    RValue_Unpin(&held);
    ++list->m_Count;
}

void CDS_List_Set(CDS_List* list, int32_t position, const RValue* value, RValue* previous)
{
    if (position < 0) return;
    // No array of that many slots can be had; asked for, it ends as any
    // allocation that cannot be met does.
    if (position > INT32_MAX - 1 - kGrowth) MemoryManager_OutOfMemory(sizeof(RValue) * size_t(position));
    // Position 100 in a list without an array makes the count 101 and the capacity 101 + 16 = 117.
    // Positions skipped over get no store of their own; newly grown slots read as real 0.
    int32_t capacity = list->m_Capacity;
    if (position >= list->m_Count) {
        list->m_Count = position + 1;
        // Grown from the new count, so the array holds the position however
        // far past the old end it lies.
        if (list->m_Count >= capacity) capacity = GrownCapacity(list->m_Count, capacity);
    }
    RValue held;
    RValue_Pin(&held, value);
    DsSlots_Grow(list->m_pValues, list->m_Capacity, capacity);
    if (previous != nullptr) DsValue_Assign(previous, &list->m_pValues[position]);
    DsValue_Assign(&list->m_pValues[position], &held);
    RValue_Unpin(&held);
}

void CDS_List_Replace(CDS_List* list, int32_t position, const RValue* value)
{
    if (position < 0 || position >= list->m_Count) return;
    DsValue_Assign(&list->m_pValues[position], value);
}

void CDS_List_Delete(CDS_List* list, int32_t position)
{
    if (position < 0 || position >= list->m_Count) return;
    RValue* slot = &list->m_pValues[position];
    // Lets go of the value and its mark but leaves a nested list or map in its table;
    // CDS_List_Clear is where those are destroyed.
    DsValue_Release(slot);
    std::memmove(static_cast<void*>(slot), slot + 1, sizeof(RValue) * size_t(list->m_Count - position - 1));
    --list->m_Count;
    // The old last slot duplicates the value moved down, so it gets no release. Deleting position
    // 1 of 5 moves slots 2 to 4 to 1 to 3 and resets slot 4.
    RValue_SetReal(&list->m_pValues[list->m_Count], 0.0);
}

RValue* CDS_List_Get(const CDS_List* list, int32_t position)
{
    if (position < 0 || position >= list->m_Count) return nullptr;
    return &list->m_pValues[position];
}

int32_t CDS_List_FindIndex(const CDS_List* list, const RValue* value)
{
    for (int32_t i = 0; i < list->m_Count; ++i)
        if (DsValue_Equal(&list->m_pValues[i], value)) return i;
    return -1;
}

void CDS_List_Sort(CDS_List* list, bool ascending)
{
    RValue* values = list->m_pValues;
    for (int32_t i = 1; i < list->m_Count; ++i) {
        // Ascending swaps while the left value is greater: 3, 1, 2 becomes 1, 3, 2, then 1, 2, 3.
        // Descending swaps while it is not greater, equals included, so a run of equal values ends
        // up reversed.
        for (int32_t k = i; k > 0 && (DsValue_Compare(&values[k - 1], &values[k]) > 0) == ascending; --k)
            SwapRaw(&values[k - 1], &values[k]);
    }
}

void CDS_List_Shuffle(CDS_List* list)
{
    const int32_t count = list->m_Count;
    if (count == 0) return;
    // Ten values take 80 swaps and 160 draws; the product is 64-bit because eight times a large
    // count exceeds int32_t. Where i and j coincide the swap changes nothing.
    for (int64_t n = int64_t(count) * 8; n > 0; --n) {
        const int32_t i = Random_IRandom(count);
        const int32_t j = Random_IRandom(count);
        SwapRaw(&list->m_pValues[i], &list->m_pValues[j]);
    }
}

void CDS_List_Clear(CDS_List* list)
{
    DsMutex_Lock();
    list->m_Clearing = true;
    // A nested structure's own clear may reach back into this list (a cycle of
    // marks); it finds the list clearing and leaves it alone, so the count is
    // read afresh each time.
    for (int32_t i = 0; i < list->m_Count; ++i) {
        RValue* slot = &list->m_pValues[i];
        // Comes before the release, which drops the marks that say whether the index names a list
        // or a map.
        Ds_DestroyNested(slot);
        DsValue_Release(slot);
    }
    list->m_Count = 0;
    list->m_Clearing = false;
    DsMutex_Unlock();
}

void CDS_List_Copy(CDS_List* list, const CDS_List* source)
{
    if (source == list) return;
    if (source == nullptr) {
        CDS_List_Clear(list);
        return;
    }
    CopySlots(list->m_pValues, list->m_Capacity, source->m_pValues, source->m_Capacity);
    list->m_Count = source->m_Count;
}

void CDS_List_GCMark(const CDS_List* list, uint32_t* markSet, int bitCount)
{
    DsValues_Mark(list->m_pValues, list->m_Count, markSet, bitCount);
}

// Priority queues.

CDS_Priority::~CDS_Priority()
{
    CDS_Priority_Clear(this);
}

int32_t CDS_Priority_Size(const CDS_Priority* queue)
{
    return queue->m_Count;
}

bool CDS_Priority_Empty(const CDS_Priority* queue)
{
    return queue->m_Count == 0;
}

void CDS_Priority_Add(CDS_Priority* queue, const RValue* value, const RValue* priority)
{
    RValue heldValue, heldPriority;
    RValue_Pin(&heldValue, value);
    RValue_Pin(&heldPriority, priority);
    // Testing the value capacity is enough: both arrays grow to the same size here and are copied
    // alike, so entry i has its value and its priority at the same index.
    if (queue->m_Count >= queue->m_ValueCapacity) {
        const int32_t capacity = GrownCapacity(queue->m_Count, queue->m_ValueCapacity);
        DsSlots_Grow(queue->m_pValues, queue->m_ValueCapacity, capacity);
        DsSlots_Grow(queue->m_pPriorities, queue->m_PriorityCapacity, capacity);
    }
    DsValue_Assign(&queue->m_pValues[queue->m_Count], &heldValue);
    DsValue_Assign(&queue->m_pPriorities[queue->m_Count], &heldPriority);
    RValue_Unpin(&heldValue);
    RValue_Unpin(&heldPriority);
    ++queue->m_Count;
}

void CDS_Priority_ChangePriority(CDS_Priority* queue, const RValue* value, const RValue* priority)
{
    const int32_t i = FindValue(queue, value);
    if (i >= 0) DsValue_Assign(&queue->m_pPriorities[i], priority);
}

const RValue* CDS_Priority_FindPriority(const CDS_Priority* queue, const RValue* value)
{
    const int32_t i = FindValue(queue, value);
    return i < 0 ? nullptr : &queue->m_pPriorities[i];
}

const RValue* CDS_Priority_FindMin(const CDS_Priority* queue)
{
    const int32_t i = FindExtreme(queue, -1);
    return i < 0 ? nullptr : &queue->m_pValues[i];
}

const RValue* CDS_Priority_FindMax(const CDS_Priority* queue)
{
    const int32_t i = FindExtreme(queue, 1);
    return i < 0 ? nullptr : &queue->m_pValues[i];
}

void CDS_Priority_DeleteMin(CDS_Priority* queue, RValue* result)
{
    DeleteExtreme(queue, result, -1);
}

void CDS_Priority_DeleteMax(CDS_Priority* queue, RValue* result)
{
    DeleteExtreme(queue, result, 1);
}

// Removes one entry, the first with an equal value, and does nothing when none matches. The value
// may point into the queue, as it is not read after the search.
void CDS_Priority_DeleteValue(CDS_Priority* queue, const RValue* value)
{
    const int32_t i = FindValue(queue, value);
    if (i >= 0) RemoveEntry(queue, i);
}

void CDS_Priority_Clear(CDS_Priority* queue)
{
    DsSlots_Free(queue->m_pValues, queue->m_ValueCapacity);
    DsSlots_Free(queue->m_pPriorities, queue->m_PriorityCapacity);
    queue->m_Count = 0;
}

void CDS_Priority_Copy(CDS_Priority* queue, const CDS_Priority* source)
{
    if (source == queue) return;
    if (source == nullptr) {
        CDS_Priority_Clear(queue);
        return;
    }
    CopySlots(queue->m_pValues, queue->m_ValueCapacity, source->m_pValues, source->m_ValueCapacity);
    CopySlots(queue->m_pPriorities, queue->m_PriorityCapacity, source->m_pPriorities, source->m_PriorityCapacity);
    queue->m_Count = source->m_Count;
}

void CDS_Priority_GCMark(const CDS_Priority* queue, uint32_t* markSet, int bitCount)
{
    DsValues_Mark(queue->m_pValues, queue->m_ValueCapacity, markSet, bitCount);
    DsValues_Mark(queue->m_pPriorities, queue->m_PriorityCapacity, markSet, bitCount);
}
