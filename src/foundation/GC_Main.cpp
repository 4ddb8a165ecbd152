/*
 * Collects script objects by mark and sweep over the object table. A collection takes a new
 * number, lets the built-in roots, the native frames and then the registered markers fill a bit
 * set with one bit per table slot, and frees the objects whose bit stayed clear, apart from a few
 * exemptions. At shutdown a separate path empties the table without marking and then clears the
 * pointers to the built-in objects.
 */
#include "foundation/GC_Main.h"

#include <algorithm>
#include <vector>

#include "foundation/JS_Call.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

int32_t g_GCCollectionNumber = 0;
int32_t g_GCMarkedCount = 0;
bool g_GCDisposalEnabled = true;

namespace {

std::vector<GC_RootMarker>& Markers()
{
    // A function-local static is built on first use, so a marker can be registered from another
    // file's static initialiser whatever the initialisation order.
    static std::vector<GC_RootMarker> markers;
    return markers;
}

// Both the marking and the forgetting of error prototypes walk this list, so a kind left out would
// be neither kept alive nor cleared.
const char* const kErrorKinds[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                   "SyntaxError", "TypeError", "URIError"};

// A dispose routine may throw; the collection goes on without it.
void DropException()
{
    if (!JS_Unwinding()) return;
    RValue dropped;
    JS_Catch(&dropped);
    RValue_Release(&dropped);
}

// Innermost frame of a list linked through the frames themselves; nothing is allocated for it.
GC_FrameRoots* s_frameRoots = nullptr;

void MarkOwnRoots(uint32_t* markSet, int bitCount)
{
    GC_MarkFrameRoots(markSet, bitCount);
    VVObjectBase* roots[] = {g_pGlobalObject,        g_pJSObjectPrototype, g_pJSFunctionPrototype,
                             g_pJSBooleanPrototype, g_pJSNumberPrototype, g_pJSStringPrototype,
                             g_pJSArrayPrototype,   g_pJSDatePrototype,   g_pJSRegExpPrototype};
    for (VVObjectBase* root : roots)
        if (root != nullptr) VVObjectBase_Mark(root, markSet, bitCount);
    for (const char* kind : kErrorKinds)
        if (VVObjectBase* prototype = JS_ErrorPrototype(kind)) VVObjectBase_Mark(prototype, markSet, bitCount);
    RValue_MarkObject(JS_CurrentException(), markSet, bitCount);
}

} // namespace

GC_FrameRoots::GC_FrameRoots(const RValue* values, int count, VVObjectBase* object)
    : m_values(values), m_count(count), m_object(object), m_previous(s_frameRoots)
{
    s_frameRoots = this;
}

GC_FrameRoots::~GC_FrameRoots()
{
    // Restores the head saved at construction, so frames must end in the reverse order of their
    // creation, as local variables do.
    s_frameRoots = m_previous;
}

void GC_MarkFrameRoots(uint32_t* markSet, int bitCount)
{
    for (const GC_FrameRoots* frame = s_frameRoots; frame != nullptr; frame = frame->m_previous) {
        if (frame->m_object != nullptr) VVObjectBase_Mark(frame->m_object, markSet, bitCount);
        for (int i = 0; i < frame->m_count; ++i) RValue_MarkObject(&frame->m_values[i], markSet, bitCount);
    }
}

void GC_AddRootMarker(GC_RootMarker marker)
{
    auto& markers = Markers();
    if (std::find(markers.begin(), markers.end(), marker) == markers.end()) markers.push_back(marker);
}

void GC_RemoveRootMarker(GC_RootMarker marker)
{
    auto& markers = Markers();
    markers.erase(std::remove(markers.begin(), markers.end(), marker), markers.end());
}

int GC_Collect()
{
    if (!g_ObjectModelFlag) return 0;
    const int n = g_ObjectTable.capacity;
    ++g_GCCollectionNumber;
    // Rounds up to whole words: 40 slots need (40 + 31) / 32 = 2. An empty table gives 0, and the
    // allocation below still asks for one word.
    const int words = (n + 31) / 32;
    auto* markSet = static_cast<uint32_t*>(MEMORY_ALLOC_CLEAR(sizeof(uint32_t) * size_t(words > 0 ? words : 1)));
    MarkOwnRoots(markSet, n);
    // Walks a copy of the list, so a marker that adds or removes markers cannot invalidate the
    // loop.
    for (GC_RootMarker marker : std::vector<GC_RootMarker>(Markers())) marker(markSet, n);
    // Sets the bits past the last slot so that the sweep passes over them. With 40 slots, 40 % 32
    // = 8, and bits 8 to 31 of the second word are set.
    if (n % 32 != 0) markSet[words - 1] |= ~0u << (n % 32);

    int freed = 0;
    for (int w = 0; w < words; ++w) {
        if (markSet[w] == ~0u) continue;
        for (int bit = 0; bit < 32; ++bit) {
            if ((markSet[w] & (1u << bit)) != 0) continue;
            const int i = w * 32 + bit;
            // The table may have grown, or entries moved, while objects were
            // disposed; objects made during this collection are not swept.
            if (i >= g_ObjectTable.capacity) break;
            VVObjectBase* object = g_ObjectTable.entries[i];
            // The bit belongs to a slot but the stamp travels with the object, so a marked object
            // that moved into a slot with a clear bit is still kept.
            if (object == nullptr || object->m_markStamp == g_GCCollectionNumber) continue;
            // Instances live as long as their rooms and carried lists keep them.
            if (object->m_objectKind == OBJECT_KIND_INSTANCE) continue;
            {
                JS_CallBarrier barrier;
                VVObjectBase_Free(object);
            }
            DropException();
            ++freed;
        }
    }
    MemoryManager_Free(markSet);
    return freed;
}

void GC_FreeAllObjects()
{
    if (!g_ObjectModelFlag) return;
    g_GCDisposalEnabled = false;
    while (g_ObjectTable.count > 0) {
        const int before = g_ObjectTable.count;
        for (int32_t i = 0; i < g_ObjectTable.capacity; ++i)
            if (g_ObjectTable.entries[i] != nullptr) VVObjectBase_Free(g_ObjectTable.entries[i]);
        // Freeing one object may change the table, so passes repeat until it is empty; a pass that
        // does not lower the count ends the loop instead of letting it spin forever.
        if (g_ObjectTable.count >= before) break;
    }
    GC_ForgetBuiltinObjects();
    g_GCDisposalEnabled = true;
}

void GC_ForgetBuiltinObjects()
{
    g_pJSObjectPrototype = nullptr;
    g_pJSFunctionPrototype = nullptr;
    g_pJSBooleanPrototype = nullptr;
    g_pJSNumberPrototype = nullptr;
    g_pJSStringPrototype = nullptr;
    g_pJSArrayPrototype = nullptr;
    g_pJSDatePrototype = nullptr;
    g_pJSRegExpPrototype = nullptr;
    for (const char* kind : kErrorKinds) JS_ErrorPrototype(kind) = nullptr;
    JS_ForgetLengthSlot();
    JS_ForgetException();
}
