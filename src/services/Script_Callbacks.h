// Scripts that platform services ask to run from other threads: a request is
// queued (script index, argument count, the arguments) while holding the
// callback lock, and the main thread runs the queued scripts once a step at
// the start of the asynchronous pass. No service on this platform queues
// any; the queue exists only once one is given.
#pragma once

#include <cstdint>

// The ds_queue of requests; -1: none.
extern int32_t g_CallbackQueue;

// Appends one request under the lock: the script, then its arguments (reals).
void Callbacks_Queue(int32_t script, int32_t argc, const double* args);
// Runs every queued request, in order; a script index that is not a real 0
// or more is dropped item by item.
void Callbacks_ProcessQueue();
