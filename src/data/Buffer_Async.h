// Asynchronous buffer saves and loads: single requests or named groups whose
// files go to, or come from, a folder of the group's name. The builtins
// collect entries; a group becomes one request on the asynchronous list
// (installed by the shell through g_BufferAsyncServices), whose work runs in
// the asynchronous pass of the main thread and whose completion delivers the
// save/load event (72) with "id", "status" and "error".
#pragma once

#include <cstdint>

#include "data/Buffer_Manager.h"

// One file of a request.
struct BufferAsyncEntry {
    BufferAsyncEntry* next = nullptr;
    // Loads: the buffer to fill, found again when the work runs; one deleted
    // meanwhile fails the load, and the buffer that took its index is never
    // touched. Saves: none.
    BufferHandle buffer;
    char* name = nullptr;     // a copy
    uint8_t* data = nullptr;  // saves: the bytes to write, copied when asked
    int32_t size = 0;         // saves: bytes to write; loads: file bytes to copy, -1 for all
    int32_t offset = 0;       // loads: where in the buffer they go
};

// One request: its files (newest first), owned.
struct BufferAsyncGroup {
    BufferAsyncEntry* entries = nullptr;
    char* name = nullptr;  // "default" for single requests
    bool save = false;
    bool success = true;
    bool group = false;    // made by buffer_async_group_end
};

constexpr int32_t kAsyncEventSaveLoad = 72;

struct BufferAsyncServices {
    // Queues the request, taking the group; answers the request id.
    int32_t (*queue)(BufferAsyncGroup* group) = nullptr;
};
extern BufferAsyncServices g_BufferAsyncServices;

// Does the whole job of a request: writes or reads every file, clearing the
// success flag for each one that fails.
void Buffer_AsyncWork(BufferAsyncGroup* group);
// The event map of a finished request.
int32_t Buffer_AsyncCompletionMap(int32_t id, const BufferAsyncGroup* group);
void Buffer_AsyncFreeGroup(BufferAsyncGroup* group);
// Forgets the open group, the pending entries and the options (game end).
void Buffer_AsyncReset();

// Binds buffer_save_async, buffer_load_async and the group builtins.
void Function_BufferAsync_Register();
