// The collector's state that objects read and write: the current collection
// number (an object is marked in this collection when its mark stamp equals
// it), the count of objects marked, and whether freed objects are disposed.
#pragma once

#include <cstdint>

// Raised by one at the start of every collection.
extern int32_t g_GCCollectionNumber;
extern int32_t g_GCMarkedCount;
// Off only while the release of all objects at shutdown runs: freed objects
// then do not call their "dispose".
extern bool g_GCDisposalEnabled;
