// The queue of scripts that services ask to run: drained each step, requests
// without a script dropped item by item.
#include <gtest/gtest.h>

#include "data/Function_Data_Structures.h"
#include "services/Script_Callbacks.h"
#include "support/BuiltinCall.h"

TEST(ScriptCallbacks, EveryQueuedRequestIsTakenInOneStepAndWithoutAQueueNothingIs)
{
    BuiltinRegistryScope registry;
    Callbacks_ProcessQueue();  // no queue: nothing to do
    g_CallbackQueue = DsQueue_CreateIndex();
    const double args[] = {4, 5};
    DsQueue_Enqueue(g_CallbackQueue, 1, -1.0, nullptr);  // no script: dropped alone
    Callbacks_Queue(900, 2, args);                        // a slot that holds no script
    Callbacks_Queue(901, 0, nullptr);
    EXPECT_EQ(DsQueue_Size(g_CallbackQueue), 7);
    Callbacks_ProcessQueue();
    EXPECT_EQ(DsQueue_Size(g_CallbackQueue), 0);
    RValue destroyed = CallBuiltin("ds_queue_destroy", {MakeReal(g_CallbackQueue)});
    RValue_Release(&destroyed);
    g_CallbackQueue = -1;
}
