/*
 * Forwards request id and event calls through hook pointers tested on each call; a posted map goes
 * to the hook, or is destroyed here.
 */
#include "services/Service_Async.h"

#include "data/Ds_Map.h"

ServiceAsyncHooks g_ServiceAsync;

int32_t Service_CurrentRequestId()
{
    return g_ServiceAsync.currentRequestId != nullptr ? g_ServiceAsync.currentRequestId() : 0;
}

int32_t Service_TakeRequestId()
{
    return g_ServiceAsync.takeRequestId != nullptr ? g_ServiceAsync.takeRequestId() : 0;
}

void Service_PostEvent(int32_t map, int32_t subtype)
{
    if (g_ServiceAsync.postEvent != nullptr) g_ServiceAsync.postEvent(map, subtype);
    else DsMap_DestroyIndex(map);
}
