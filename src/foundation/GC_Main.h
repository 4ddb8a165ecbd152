// The collector of script objects: every object of the ObjectTable that no
// root reaches is freed. Roots are the global object, the object model's
// prototypes and its travelling exception, and whatever the layers above
// register (instances, data structures, the interpreter's runs). The
// collector's state that objects read and write: the current collection
// number (an object is marked in this collection when its mark stamp equals
// it), the count of objects marked, and whether freed objects are disposed.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// Raised by one at the start of every collection.
extern int32_t g_GCCollectionNumber;
extern int32_t g_GCMarkedCount;
// Off only while the release of all objects at shutdown runs: freed objects
// then do not call their "dispose".
extern bool g_GCDisposalEnabled;

// Marks what a layer holds, through RValue_MarkObject / VVObjectBase_Mark.
using GC_RootMarker = void (*)(uint32_t* markSet, int bitCount);
// A marker registered twice runs once.
void GC_AddRootMarker(GC_RootMarker marker);
void GC_RemoveRootMarker(GC_RootMarker marker);

// One full collection, only while the object-model flag is on; answers the
// count of objects freed.
int GC_Collect();
// Releases every object of the table (shutdown), without disposal; the
// global object and the prototypes are forgotten.
void GC_FreeAllObjects();
// Forgets the built-in prototypes and the exception a run left once the
// objects are freed, so that the next game that uses the object model builds
// its own and its collector marks nothing freed.
void GC_ForgetBuiltinObjects();

// The values a native frame holds while it calls code that may collect: the
// frame lists them for its lifetime (frames nest), and every collection
// marks them.
class GC_FrameRoots {
public:
    GC_FrameRoots(const RValue* values, int count, VVObjectBase* object = nullptr);
    ~GC_FrameRoots();
    GC_FrameRoots(const GC_FrameRoots&) = delete;
    GC_FrameRoots& operator=(const GC_FrameRoots&) = delete;

private:
    friend void GC_MarkFrameRoots(uint32_t* markSet, int bitCount);
    const RValue* m_values;
    int m_count;
    VVObjectBase* m_object;
    GC_FrameRoots* m_previous;
};
void GC_MarkFrameRoots(uint32_t* markSet, int bitCount);
