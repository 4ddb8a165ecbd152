// How platform services reach the asynchronous request queue, which the shell
// owns: request ids from its counter and finished results posted as events.
// The shell fills the hooks at start-up; a null hook answers 0 or does nothing.
#pragma once

#include <cstdint>

struct ServiceAsyncHooks {
    // The counter's current value, not advanced.
    int32_t (*currentRequestId)() = nullptr;
    // The counter's current value, advanced by one.
    int32_t (*takeRequestId)() = nullptr;
    // Queues a ds_map for delivery as the asynchronous "other" event subtype.
    void (*postEvent)(int32_t map, int32_t subtype) = nullptr;
};
extern ServiceAsyncHooks g_ServiceAsync;

int32_t Service_CurrentRequestId();
int32_t Service_TakeRequestId();
// Posts the map; without a queue the map is destroyed so nothing leaks.
void Service_PostEvent(int32_t map, int32_t subtype);
