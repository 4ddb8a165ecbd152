// The asynchronous-list record of a buffer save or load request: its work
// runs in the asynchronous pass (the whole job in one step) and its
// completion delivers the save/load event with the request's map.
#pragma once

#include <cstdint>

#include "shell/Async_Queue.h"

struct BufferAsyncGroup;

class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    // Takes the group and links itself at the head of the request list.
    explicit ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncGroup* group);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    BufferAsyncGroup* m_pGroup;
    int32_t m_Error = 0;  // always 0: failures show in the status
};

// The queue hook of the buffer builtins: the new request's id.
int32_t Buffer_QueueAsyncRequest(BufferAsyncGroup* group);
