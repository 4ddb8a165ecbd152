// The builtins every kind of structure has (create, destroy, clear, copy, size,
// empty), ds_exists and ds_set_precision, and those of stacks, queues and
// priority queues.
#include "data/Function_Data_Structures.h"

#include <cmath>
#include <cstdarg>

#include "code/Code_Function.h"
#include "data/Ds_Common.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/RValue.h"

namespace {

// ds_exists(id, kind): 1 when the id names a structure of that kind; never
// reports.
void F_DsExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The lock is taken for every kind, before the arguments are read, and held until the return.
    // The map builtins run under the same mutex, so the map table cannot change under them during
    // the lookup.
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t kind = VVGetInt32(args, 1);
    // The tables are asked directly rather than through Ds_Find, because Ds_Find reports an id
    // that names nothing and here that is an ordinary answer. A kind outside the six cases leaves
    // this false, so the script gets 0.
    bool exists = false;
    switch (kind) {
    case kDsTypeMap: exists = g_DsMaps.Get(id) != nullptr; break;
    case kDsTypeList: exists = g_DsLists.Get(id) != nullptr; break;
    case kDsTypeStack: exists = g_DsStacks.Get(id) != nullptr; break;
    case kDsTypeQueue: exists = g_DsQueues.Get(id) != nullptr; break;
    case kDsTypeGrid: exists = g_DsGrids.Get(id) != nullptr; break;
    case kDsTypePriority: exists = g_DsPriorities.Get(id) != nullptr; break;
    default: break;
    }
    RValue_SetReal(&result, exists ? 1.0 : 0.0);
}

// ds_set_precision(precision)
void F_DsSetPrecision(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Ds_SetPrecision(VVGetReal(args, 0));
}

// Stacks.

// ds_stack_push(id, value, ...): the last value ends on top.
void F_DsStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A call without a value is reported as a missing structure before the id is even looked up,
    // so the message appears for a valid stack too. The queue form returns silently instead.
    if (args.Count() < 2) {
        Ds_ReportNotExist();
        return;
    }
    CDS_Stack* stack = Ds_Find(g_DsStacks, VVGetInt32(args, 0));
    if (stack == nullptr) return;
    // Values go in from left to right: pushing 1, 2, 3 in one call makes 3 the first to be popped.
    for (int i = 1; i < args.Count(); ++i) CDS_Stack_Push(stack, &args[i]);
}

// ds_stack_pop(id): the top value, undefined when empty.
void F_DsStackPop(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_Stack* stack = Ds_Find(g_DsStacks, VVGetInt32(args, 0));
    if (stack == nullptr) return;
    // The pop fills the result itself on success. Its false return is the only sign of an empty
    // stack, so undefined has to be written here.
    if (!CDS_Stack_Pop(stack, &result)) DsResult_Undefined(result);
}

// ds_stack_top(id)
void F_DsStackTop(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_Stack* stack = Ds_Find(g_DsStacks, VVGetInt32(args, 0));
    // The value stays on the stack. When the id names nothing, the result is left as the caller
    // set it.
    if (stack != nullptr) DsResult_Held(result, CDS_Stack_Top(stack));
}

// Queues.

// ds_queue_enqueue(id, value, ...): with no value nothing happens, silently.
void F_DsQueueEnqueue(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // This test comes before the lookup, so a call without a value does not report a bad index
    // either.
    if (args.Count() < 2) return;
    CDS_Queue* queue = Ds_Find(g_DsQueues, VVGetInt32(args, 0));
    if (queue == nullptr) return;
    for (int i = 1; i < args.Count(); ++i) CDS_Queue_Enqueue(queue, &args[i]);
}

// ds_queue_dequeue(id): the oldest value, undefined when empty.
void F_DsQueueDequeue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_Queue* queue = Ds_Find(g_DsQueues, VVGetInt32(args, 0));
    if (queue == nullptr) return;
    if (!CDS_Queue_Dequeue(queue, &result)) DsResult_Undefined(result);
}

// ds_queue_head(id), ds_queue_tail(id)
template <const RValue* (*End)(const CDS_Queue*)>
void F_DsQueueEnd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_Queue* queue = Ds_Find(g_DsQueues, VVGetInt32(args, 0));
    // End is fixed when the builtin is bound, so head and tail share this lookup; neither removes
    // the value.
    if (queue != nullptr) DsResult_Held(result, End(queue));
}

// Priority queues.

// ds_priority_add(id, value, priority), ds_priority_change_priority(id, value, priority)
template <void (*Store)(CDS_Priority*, const RValue*, const RValue*)>
void F_DsPriorityStore(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_Priority* queue = Ds_Find(g_DsPriorities, VVGetInt32(args, 0));
    // Value comes before priority, as in the script call. Both parameters have the same type, so a
    // Store function that took them the other way round would still compile.
    if (queue != nullptr) Store(queue, &args[1], &args[2]);
}

// ds_priority_find_priority(id, value): undefined when no value is equal.
void F_DsPriorityFindPriority(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_Priority* queue = Ds_Find(g_DsPriorities, VVGetInt32(args, 0));
    // No test for a missing value is needed: DsResult_Held answers undefined when it is handed
    // null.
    if (queue != nullptr) DsResult_Held(result, CDS_Priority_FindPriority(queue, &args[1]));
}

// ds_priority_delete_value(id, value)
void F_DsPriorityDeleteValue(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_Priority* queue = Ds_Find(g_DsPriorities, VVGetInt32(args, 0));
    // Nothing is written to the result, so a script cannot learn from it whether the value was
    // present.
    if (queue != nullptr) CDS_Priority_DeleteValue(queue, &args[1]);
}

// ds_priority_delete_min(id), ds_priority_delete_max(id): real 0 when empty.
template <void (*Delete)(CDS_Priority*, RValue*)>
void F_DsPriorityDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_Priority* queue = Ds_Find(g_DsPriorities, VVGetInt32(args, 0));
    // Delete returns nothing, so emptiness cannot be seen here, and the container function itself
    // must write the 0 for an empty queue.
    if (queue != nullptr) Delete(queue, &result);
}

// ds_priority_find_min(id), ds_priority_find_max(id): undefined when empty.
template <const RValue* (*Find)(const CDS_Priority*)>
void F_DsPriorityFind(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_Priority* queue = Ds_Find(g_DsPriorities, VVGetInt32(args, 0));
    if (queue != nullptr) DsResult_Held(result, Find(queue));
}

// Calls a builtin of this category from engine code, with the index as its
// real first argument and no instances.
void CallWithIndex(TRoutine routine, RValue* result, int32_t index, RValue* more = nullptr, int moreCount = 0)
{
    // There is room for the index and one further value, so moreCount must not exceed 1. The slots
    // are not released after the call, which suits what is passed here: reals and unowned
    // pointers.
    RValue args[2];
    RValue_SetReal(&args[0], double(index));
    for (int i = 0; i < moreCount; ++i) args[1 + i] = more[i];
    // Stands in when the caller wants no result. It starts as undefined so that releasing it is
    // valid even if the routine writes nothing, as enqueue does.
    RValue scratch;
    RValue_SetUndefined(&scratch);
    routine(result != nullptr ? *result : scratch, nullptr, nullptr, 1 + moreCount, args);
    RValue_Release(&scratch);
}

} // namespace

int32_t DsQueue_CreateIndex()
{
    RValue result;
    RValue_SetUndefined(&result);
    // Called directly, since CallWithIndex would put an index in front and creation takes no
    // arguments.
    F_DsCreate<CDS_Queue>(result, nullptr, nullptr, 0, nullptr);
    return int32_t(std::lround(result.val));
}

void DsQueue_Enqueue(int32_t index, int32_t count, ...)
{
    if (index < 0 || count < 1) return;
    va_list items;
    va_start(items, count);
    for (int32_t i = 0; i < count; ++i) {
        // Both halves of a pair must be read for each item, even though only one is used, or the
        // next item would be read from the wrong place. Callers must pass a true double: an int
        // literal is not converted in a variadic call. With count 2, the arguments 5.0, nullptr,
        // 0.0, p enqueue the real 5 and then the pointer p.
        const double real = va_arg(items, double);
        void* pointer = va_arg(items, void*);
        RValue value;
        // A null pointer selects the real, so a null can never be enqueued as a pointer value.
        if (pointer != nullptr) {
            value.ptr = pointer;
            value.flags = 0;
            value.kind = VALUE_PTR;
        } else {
            RValue_SetReal(&value, real);
        }
        // Each item is a separate call with its own lookup, so three items for an index that names
        // no queue give three reports.
        CallWithIndex(F_DsQueueEnqueue, nullptr, index, &value, 1);
    }
    va_end(items);
}

void DsQueue_Dequeue(int32_t index, RValue* result)
{
    // A negative index is dropped here, before Ds_Find could report it, and leaves *result
    // untouched. A null result still removes the oldest value and discards it.
    if (index >= 0) CallWithIndex(F_DsQueueDequeue, result, index);
}

int32_t DsQueue_Size(int32_t index)
{
    if (index < 0) return 0;
    RValue result;
    // Preset to 0 so that the size reads as 0 if the builtin leaves the result unwritten.
    RValue_SetReal(&result, 0.0);
    CallWithIndex(F_DsSize<CDS_Queue>, &result, index);
    return int32_t(std::lround(result.val));
}

void DsQueue_ClearIndex(int32_t index)
{
    if (index >= 0) CallWithIndex(F_DsClear<CDS_Queue>, nullptr, index);
}

void Function_Data_Structures_Register()
{
    Function_Bind("ds_set_precision", F_DsSetPrecision);
    Function_Bind("ds_exists", F_DsExists);

    // Binds the builtins shared by all kinds under names formed from this word, so only the
    // stack's own operations follow.
    Ds_BindCommon<CDS_Stack>("stack");
    Function_Bind("ds_stack_push", F_DsStackPush);
    Function_Bind("ds_stack_pop", F_DsStackPop);
    Function_Bind("ds_stack_top", F_DsStackTop);

    Ds_BindCommon<CDS_Queue>("queue");
    Function_Bind("ds_queue_enqueue", F_DsQueueEnqueue);
    Function_Bind("ds_queue_dequeue", F_DsQueueDequeue);
    Function_Bind("ds_queue_head", F_DsQueueEnd<CDS_Queue_Head>);
    Function_Bind("ds_queue_tail", F_DsQueueEnd<CDS_Queue_Tail>);

    Ds_BindCommon<CDS_Priority>("priority");
    // Each template argument yields a separate plain function, so the name and the container
    // operation must be paired correctly here; swapping the min and max operations would compile
    // unnoticed.
    Function_Bind("ds_priority_add", F_DsPriorityStore<CDS_Priority_Add>);
    Function_Bind("ds_priority_change_priority", F_DsPriorityStore<CDS_Priority_ChangePriority>);
    Function_Bind("ds_priority_find_priority", F_DsPriorityFindPriority);
    Function_Bind("ds_priority_delete_value", F_DsPriorityDeleteValue);
    Function_Bind("ds_priority_delete_min", F_DsPriorityDelete<CDS_Priority_DeleteMin>);
    Function_Bind("ds_priority_find_min", F_DsPriorityFind<CDS_Priority_FindMin>);
    Function_Bind("ds_priority_delete_max", F_DsPriorityDelete<CDS_Priority_DeleteMax>);
    Function_Bind("ds_priority_find_max", F_DsPriorityFind<CDS_Priority_FindMax>);
}
