/*
 * Passes script calls between threads through one flat ds_queue. Callbacks_Queue appends the
 * script index, the argument count and the arguments, and Callbacks_ProcessQueue takes them off in
 * that order, both under one lock, so that two requests do not interleave. The lock stays held
 * while scripts run, so the mutex must let its holder take it again when a script queues a
 * request.
 */
#include "services/Script_Callbacks.h"

#include <vector>

#include "code/Script_Main.h"
#include "data/Function_Data_Structures.h"
#include "foundation/Mutex.h"
#include "foundation/RValue.h"

int32_t g_CallbackQueue = -1;

namespace {

Mutex& CallbackLock()
{
    static Mutex s_lock("comsfslcallbacks");
    return s_lock;
}

} // namespace

void Callbacks_Queue(int32_t script, int32_t argc, const double* args)
{
    MutexGuard guard(CallbackLock());
    DsQueue_Enqueue(g_CallbackQueue, 2, double(script), nullptr, double(argc), nullptr);
    for (int32_t i = 0; i < argc; ++i) DsQueue_Enqueue(g_CallbackQueue, 1, args[i], nullptr);
}

void Callbacks_ProcessQueue()
{
    // Re-entrant: a script run here may queue another request, which runs in
    // this same pass.
    MutexGuard guard(CallbackLock());
    if (g_CallbackQueue == -1) return;
    while (DsQueue_Size(g_CallbackQueue) > 0) {
        RValue script;
        RValue_SetUndefined(&script);
        DsQueue_Dequeue(g_CallbackQueue, &script);
        const bool runnable = RValue_Kind(&script) == VALUE_REAL && script.val >= 0;
        const int32_t index = runnable ? int32_t(script.val) : -1;
        RValue_Release(&script);
        if (!runnable) continue;
        RValue count;
        RValue_SetUndefined(&count);
        DsQueue_Dequeue(g_CallbackQueue, &count);
        // A count that is not a real above 0 means no arguments: 2 makes two slots, -1 or
        // undefined makes none and the script gets a null array.
        const int32_t argc = RValue_Kind(&count) == VALUE_REAL && count.val > 0 ? int32_t(count.val) : 0;
        RValue_Release(&count);
        std::vector<RValue> args(static_cast<size_t>(argc));
        for (RValue& arg : args) {
            RValue_SetUndefined(&arg);
            DsQueue_Dequeue(g_CallbackQueue, &arg);
        }
        RValue result;
        RValue_SetUndefined(&result);
        Script_Perform(index, nullptr, nullptr, argc, &result, argc > 0 ? args.data() : nullptr);
        // A slot that holds no script consumes nothing: its arguments go here.
        for (RValue& arg : args) RValue_Release(&arg);
        RValue_Release(&result);
    }
}
