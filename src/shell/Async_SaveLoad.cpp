/*
 * Runs buffer save and load groups as request records: the pump calls AsyncWork, which does the
 * job and marks the record finished, then AsyncComplete builds the map, and deleting the record
 * frees the group.
 */
#include "shell/Async_SaveLoad.h"

#include "data/Buffer_Async.h"

namespace {

void AsyncWork(HTTP_REQ_CONTEXT* record)
{
    if (record->m_Status == kHttpStatusFinished) return;
    Buffer_AsyncWork(static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record)->m_pGroup);
    record->m_Status = kHttpStatusFinished;
}

int32_t AsyncComplete(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
{
    *mapId = Buffer_AsyncCompletionMap(record->m_ID, static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record)->m_pGroup);
    return kAsyncEventSaveLoad;
}

} // namespace

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncGroup* group)
    : HTTP_REQ_CONTEXT(nullptr, 0, &AsyncComplete, nullptr, nullptr, false), m_pGroup(group)
{
    m_pPerStep = &AsyncWork;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT()
{
    Buffer_AsyncFreeGroup(m_pGroup);
}

int32_t Buffer_QueueAsyncRequest(BufferAsyncGroup* group)
{
    // Held until the id is read; otherwise a pump on another thread could deliver and delete the
    // record first.
    Http_Lock();
    auto* record = new ASYNC_SAVE_LOAD_REQ_CONTEXT(group);
    const int32_t id = record->m_ID;
    Http_Unlock();
    return id;
}
