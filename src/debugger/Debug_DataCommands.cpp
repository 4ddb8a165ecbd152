// The read commands that look into the game's data and change it: objects and
// arrays named by the references the debugger was sent, data structures
// paged through, buffers a kilobyte at a time, the element setter of the
// data structures, and the pixels of textures and surfaces.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "code/Variable_Global.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/IBuffer.h"
#include "debugger/Debug_Internal.h"
#include "debugger/Debug_Views.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

namespace {

// These numbers arrive as the command word and must stay clear of the ones Debug_ReadCommand
// handles itself (1, 7, 10, 11, 15): its switch is tried first, and only what falls to its default
// gets here.
enum : int32_t {
    kCmdObjects = 8,
    kCmdArrays = 12,
    kCmdDataStructures = 13,
    kCmdBuffers = 16,
    kCmdSetDsValue = 17,
    kCmdTextures = 18,
};

// Kinds of data structure in the debugger's numbering.
enum : uint32_t {
    // These values travel in requests and are echoed in replies, so they are fixed by the
    // protocol. CmdDataStructures and CmdSetDsValue share them.
    kDsList = 0,
    kDsMap = 1,
    kDsStack = 2,
    kDsQueue = 3,
    kDsPriority = 4,
    kDsGrid = 5,
};

// Stands where the element count, the grid's width or the buffer's size would be. Nothing more is
// written for that entry, so a reader must test for it before reading on.
constexpr uint32_t kMissing = 0xFFFFFFFFu;
constexpr int32_t kRangeLimit = 50;       // elements of a structure in one reply
constexpr int32_t kGridCellLimit = 400;   // cells of a grid sent whole
constexpr int32_t kArrayRowLimit = 10;    // rows of an array in one reply
// Bytes in one page. The debugger asks by page number, and the reply carries the byte offset.
constexpr int32_t kBufferPage = 1024;

// A count of items the request announces: each takes at least `itemBytes`
// of what is left, so a count past that is a lie and refuses the request.
bool ReadCount(DebugRequest& request, uint32_t count, size_t itemBytes)
{
    // Dividing what is left, instead of multiplying the count, cannot overflow for a huge count.
    // With 20 bytes left and 8-byte items, 20 / 8 = 2, so a count of 3 is refused before any loop
    // runs on it.
    if (!request.Ok() || count > request.Left() / itemBytes) {
        request.Fail();
        return false;
    }
    return true;
}

// u32 n, u32 count; then the count elements from the start are the caller's.
// A negative start sends everything when there are at most 50, nothing
// otherwise; a start asks for at most 50 from there.
int32_t WriteRange(DebugReply& reply, int32_t n, int32_t& start)
{
    // `start` is both input and output: a negative one becomes 0, so that the caller can index
    // from it directly. With n = 120, a start of 100 gives 20 elements, 200 gives -80 clamped to
    // 0, and -1 gives none, because 120 is over the limit; the debugger still learns n and can
    // then ask in ranges.
    reply.U32(uint32_t(n));
    int32_t count;
    if (start < 0) {
        start = 0;
        count = n > kRangeLimit ? 0 : n;
    } else {
        count = std::clamp(n - start, 0, kRangeLimit);
    }
    reply.U32(uint32_t(count));
    return count;
}

// ---- references sent back by the debugger ----
// The debugger names arrays and objects by the addresses it was sent. Such an
// address may be stale or foreign, so it is used only when it names something
// alive now: an object of the object table, or an array reachable from the
// game's variables and data structures.

VVObjectBase* LiveObject(uint64_t reference)
{
    // The reference is only compared as a number and never followed, so a stale address costs a
    // failed search and not a bad read. Empty table entries are skipped, which also means a
    // reference of 0 matches nothing.
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VVObjectBase* object = g_ObjectTable.entries != nullptr ? g_ObjectTable.entries[i] : nullptr;
        if (object != nullptr && uint64_t(reinterpret_cast<uintptr_t>(object)) == reference) return object;
    }
    // The global object is compared on its own, so it is found whether or not the table holds it.
    if (g_pGlobalObject != nullptr && uint64_t(reinterpret_cast<uintptr_t>(g_pGlobalObject)) == reference)
        return g_pGlobalObject;
    return nullptr;
}

// A depth-first search for one array address, made for a single Run. The target is only compared,
// never dereferenced; the pointer handed back is one read from a live value. Setting m_found ends
// the search: the loops test it, so the walk unwinds without visiting further values.
class ArraySearch {
public:
    explicit ArraySearch(uint64_t reference) : m_target(reference) {}

    RefArray* Run()
    {
        // Null array pointers are skipped during the walk, so 0 could never match; returning here
        // saves walking all the data for nothing.
        if (m_target == 0) return nullptr;
        // The order is global variables, then the objects of the table, then the data structures.
        // Object accepts null, so neither a missing global object nor an empty table entry needs a
        // test here.
        Object(g_pGlobalObject);
        for (int32_t i = 0; i < g_ObjectTable.capacity && m_found == nullptr; ++i)
            Object(g_ObjectTable.entries != nullptr ? g_ObjectTable.entries[i] : nullptr);
        Structures();
        return m_found;
    }

private:
    // `depth` is the number of arrays already entered on the way to these values: 0 for variables
    // and structure elements, one more for each array around them.
    void Values(const RValue* values, int32_t count, int depth)
    {
        for (int32_t i = 0; i < count && m_found == nullptr; ++i) Value(&values[i], depth);
    }
    void Value(const RValue* value, int depth)
    {
        if (value == nullptr || RValue_Kind(value) != VALUE_ARRAY || value->pRefArray == nullptr) return;
        RefArray* array = value->pRefArray;
        // The comparison comes before the nesting test, so an array sitting exactly at the limit
        // can still be found; only the descent into it is cut off.
        if (uint64_t(reinterpret_cast<uintptr_t>(array)) == m_target) {
            m_found = array;
            return;
        }
        // m_seen keeps an array that contains itself from recursing forever and one that is shared
        // from being walked twice. The depth test stands first so that an array turned away for
        // its depth is not marked as seen and can still be entered from a shallower path.
        if (depth >= kArrayMaxNesting || !m_seen.insert(array).second) return;
        for (int32_t row = 0; row < array->rowCount && m_found == nullptr; ++row)
            Values(array->rows[row].elements, array->rows[row].length, depth + 1);
    }
    void Object(VVObjectBase* object)
    {
        if (object == nullptr || m_found != nullptr) return;
        // An object can hold values in two places, the slot array and the variable map, and both
        // are searched.
        if (object->m_pSlots != nullptr) Values(object->m_pSlots, object->m_slotCount, 0);
        if (object->m_pVarMap == nullptr) return;
        int cursor = 0;
        int32_t slot = 0;
        // The cursor carries the position between calls, and a null return ends the walk. The
        // cell's own pointer may be null, which Value tolerates.
        while (RValue** cell = VarMap_IterNext(object->m_pVarMap, cursor, &slot)) {
            Value(*cell, 0);
            if (m_found != nullptr) return;
        }
    }
    void Structures()
    {
        for (int32_t i = 0; i < g_DsLists.Count() && m_found == nullptr; ++i)
            if (const CDS_List* list = g_DsLists.Get(i)) Values(list->m_pValues, list->m_Count, 0);
        for (int32_t i = 0; i < g_DsStacks.Count() && m_found == nullptr; ++i)
            if (const CDS_Stack* stack = g_DsStacks.Get(i)) Values(stack->m_pValues, stack->m_Count, 0);
        // Only the elements between head and tail belong to the queue: with head 3 and tail 7 the
        // search looks at 4 values from index 3.
        for (int32_t i = 0; i < g_DsQueues.Count() && m_found == nullptr; ++i)
            if (const CDS_Queue* queue = g_DsQueues.Get(i))
                Values(queue->m_pValues + queue->m_Head, queue->m_Tail - queue->m_Head, 0);
        for (int32_t i = 0; i < g_DsPriorities.Count() && m_found == nullptr; ++i)
            if (const CDS_Priority* priority = g_DsPriorities.Get(i))
                Values(priority->m_pValues, priority->m_Count, 0);
        for (int32_t i = 0; i < g_DsGrids.Count() && m_found == nullptr; ++i)
            if (const CDS_Grid* grid = g_DsGrids.Get(i)) Values(grid->m_pCells, grid->m_Width * grid->m_Height, 0);
        // The guard is taken before the first map is fetched and held until the function returns,
        // so the tables are walked under it, as in WriteMap and SetMapValue.
        DsMutexGuard lock;
        for (int32_t i = 0; i < g_DsMaps.Count() && m_found == nullptr; ++i) {
            const CDS_Map* map = g_DsMaps.Get(i);
            if (map == nullptr) continue;
            HashIterator<CDS_MapEntry> it;
            for (CDS_MapEntry* entry = HashIterator_Begin(it, map->m_pTable); entry != nullptr && m_found == nullptr;
                 entry = HashIterator_Next(it)) {
                // Keys are searched like values, since WriteMap sends both and the debugger may
                // therefore name an array it saw as a key.
                Value(&entry->key, 0);
                Value(&entry->value, 0);
            }
        }
    }

    // Kept as an integer, because nothing vouches for what is at that address.
    uint64_t m_target;
    RefArray* m_found = nullptr;
    // Shared by the whole Run, so an array reached from several variables or structures is entered
    // once.
    std::unordered_set<const RefArray*> m_seen;
};

// ---- command 8: objects ----

// u32 count, then per set property its name and its value.
void WriteObjectProps(DebugReply& reply, VVObjectBase* object)
{
    // How many properties are set is known only after the walk, so room for the count is kept here
    // and filled in at the end.
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    if (object->m_pVarMap != nullptr) {
        int cursor = 0;
        int32_t slot = 0;
        while (RValue** cell = VarMap_IterNext(object->m_pVarMap, cursor, &slot)) {
            // Null and unset cells are left out of the count as well as the output, which keeps
            // the patched number equal to the pairs that follow.
            if (*cell == nullptr || RValue_Kind(*cell) == VALUE_UNSET) continue;
            reply.Text(Variable_SlotName(object, slot));
            Debug_WriteValue(reply, *cell);
            ++written;
        }
    }
    reply.PatchU32(count, written);
}

void CmdObjects(DebugReply& reply, DebugRequest& request)
{
    const uint32_t count = request.U32();
    // Each item is one 8-byte reference.
    if (!ReadCount(request, count, 8)) return;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t reference = request.U64();
        reply.U64(reference);
        VVObjectBase* object = LiveObject(reference);
        // The test relies on the numeric order of the object kinds: a live object of a kind
        // outside this range is answered with 0, just like a reference that names nothing.
        if (object == nullptr || object->m_objectKind < OBJECT_KIND_PLAIN ||
            object->m_objectKind > OBJECT_KIND_FUNCTION) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        WriteObjectProps(reply, object);
    }
}

// ---- command 12: arrays ----

void CmdArrays(DebugReply& reply, DebugRequest& request)
{
    const uint32_t count = request.U32();
    // An item is an 8-byte reference and a 4-byte first row, 12 bytes in all.
    if (!ReadCount(request, count, 12)) return;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t reference = request.U64();
        int32_t first = request.S32();
        // Each reference gets a search of its own, which can walk all the game's data when the
        // array is no longer reachable. Nothing is remembered between items.
        const RefArray* array = ArraySearch(reference).Run();
        // An array that was not found is reported as having 0 rows, the same as an empty one.
        const int32_t rows = array != nullptr && array->rows != nullptr ? array->rowCount : 0;
        int32_t sent;
        // The paging rule of WriteRange, counted in rows with a limit of 10. For 25 rows, a first
        // row of 20 sends 5, 30 sends none, and -1 sends none but still reports the 25.
        if (first < 0) {
            first = 0;
            sent = rows <= kArrayRowLimit ? rows : 0;
        } else {
            sent = std::clamp(rows - first, 0, kArrayRowLimit);
        }
        reply.U64(reference);
        reply.U32(uint32_t(rows));
        reply.U32(uint32_t(first));
        reply.U32(uint32_t(sent));
        // The limit counts rows, not elements: a row goes out whole, preceded by its own length
        // because rows can differ in length.
        for (int32_t row = first; row < first + sent; ++row) {
            const RefArrayRow& r = array->rows[row];
            reply.U32(uint32_t(r.length));
            for (int32_t column = 0; column < r.length; ++column) Debug_WriteValue(reply, &r.elements[column]);
        }
    }
}

// ---- command 13: data structures ----

void WriteList(DebugReply& reply, int32_t index, int32_t start)
{
    const CDS_List* list = g_DsLists.Get(index);
    if (list == nullptr) return reply.U32(kMissing);
    const int32_t count = WriteRange(reply, list->m_Count, start);
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(reply, &list->m_pValues[start + i]);
}

void WriteStack(DebugReply& reply, int32_t index, int32_t start)
{
    const CDS_Stack* stack = g_DsStacks.Get(index);
    if (stack == nullptr) return reply.U32(kMissing);
    const int32_t count = WriteRange(reply, stack->m_Count, start);
    // Position 0 is the top of the stack, which is the last element stored: with 5 elements,
    // positions 0 and 1 are indices 4 and 3. DsElement counts the same way, so a position shown
    // here can be sent back to set that element.
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(reply, &stack->m_pValues[stack->m_Count - 1 - start - i]);
}

void WriteQueue(DebugReply& reply, int32_t index, int32_t start)
{
    const CDS_Queue* queue = g_DsQueues.Get(index);
    if (queue == nullptr) return reply.U32(kMissing);
    const int32_t count = WriteRange(reply, CDS_Queue_Size(queue), start);
    // Positions count from the head, so 0 is the next element to leave the queue, whatever its
    // index in the storage.
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(reply, &queue->m_pValues[queue->m_Head + start + i]);
}

void WritePriority(DebugReply& reply, int32_t index, int32_t start)
{
    const CDS_Priority* priority = g_DsPriorities.Get(index);
    if (priority == nullptr) return reply.U32(kMissing);
    const int32_t count = WriteRange(reply, priority->m_Count, start);
    for (int32_t i = 0; i < count; ++i) {
        // Values and priorities are parallel arrays, so one index serves both. The priority
        // follows its value as a plain double, without the type word of a written value.
        Debug_WriteValue(reply, &priority->m_pValues[start + i]);
        reply.F64(DsValue_ToReal(&priority->m_pPriorities[start + i]));
    }
}

void WriteMap(DebugReply& reply, int32_t index, int32_t start)
{
    // Taken before the lookup and held to the end, so that the map and its iterator stay under the
    // guard while entries are written.
    DsMutexGuard lock;
    const CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr) return reply.U32(kMissing);
    const int32_t size = CDS_Map_Size(map);
    const int32_t count = WriteRange(reply, size, start);
    HashIterator<CDS_MapEntry> it;
    CDS_MapEntry* entry = HashIterator_Begin(it, map->m_pTable);
    // Hash entries have no index, so a position is the number of steps from the beginning, and
    // later pages cost more steps. Positions hold only while the table's order does. A start
    // beyond the map's size leaves the entry null, and the count is then 0.
    for (int32_t i = 0; i < start && entry != nullptr; ++i) entry = HashIterator_Next(it);
    for (int32_t i = 0; i < count; ++i) {
        if (entry == nullptr) {
            if (Debug_TellsOfRequest())
                g_pDebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, count);
            continue;
        }
        Debug_WriteValue(reply, &entry->key);
        Debug_WriteValue(reply, &entry->value);
        entry = HashIterator_Next(it);
    }
}

// A grid is paged by columns instead of elements: a negative start asks for the whole grid, any
// other start names one column. The reply has width, height and the number of columns sent, then
// the cells.
void WriteGrid(DebugReply& reply, int32_t index, int32_t start)
{
    const CDS_Grid* grid = g_DsGrids.Get(index);
    if (grid == nullptr) return reply.U32(kMissing);
    const int32_t width = grid->m_Width, height = grid->m_Height;
    reply.U32(uint32_t(width));
    reply.U32(uint32_t(height));
    int32_t first = 0, columns = 0;
    if (start < 0) {
        // The product is taken in 64 bits so that large dimensions cannot overflow into a small
        // number. A 20 × 20 grid has 400 cells and is sent whole; 21 × 20 has 420 and sends no
        // column, only its size.
        columns = int64_t(width) * height <= kGridCellLimit ? width : 0;
    } else if (start < width) {
        first = start;
        columns = 1;
    }
    reply.U32(uint32_t(columns));
    // Cells are stored row by row but sent column by column. For column 2 of a grid 4 wide and 3
    // high, the indices are 2, 6 and 10.
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) Debug_WriteValue(reply, &grid->m_pCells[x + y * width]);
}

void CmdDataStructures(DebugReply& reply, DebugRequest& request)
{
    const uint32_t count = request.U32();
    // Kind, index and start are 4 bytes each.
    if (!ReadCount(request, count, 12)) return;
    reply.U32(count);
    for (uint32_t i = 0; i < count && !reply.Full(); ++i) {
        const uint32_t kind = request.U32();
        const int32_t index = request.S32();
        const int32_t start = request.S32();
        reply.U32(kind);
        reply.U32(uint32_t(index));
        // Echoes the start as the writers will use it, with a negative one as 0. The writers still
        // get the raw value, since its sign chooses between everything and a range.
        reply.U32(uint32_t(std::max(start, 0)));
        switch (kind) {
        case kDsList: WriteList(reply, index, start); break;
        case kDsMap: WriteMap(reply, index, start); break;
        case kDsStack: WriteStack(reply, index, start); break;
        case kDsQueue: WriteQueue(reply, index, start); break;
        case kDsPriority: WritePriority(reply, index, start); break;
        case kDsGrid: WriteGrid(reply, index, start); break;
        // An unknown kind is answered by the three echoed words alone.
        default: break;
        }
    }
}

// ---- command 16: buffers ----

void CmdBuffers(DebugReply& reply, DebugRequest& request)
{
    const int32_t count = request.S32();
    // The count is signed here, so a negative one is refused before the cast could turn it into a
    // huge positive. ReadCount is not reached in that case, which is why Fail is called here too.
    // An item is an index and a page, 8 bytes.
    if (count < 0 || !ReadCount(request, uint32_t(count), 8)) return request.Fail();
    reply.U32(uint32_t(count));
    for (int32_t i = 0; i < count && !reply.Full(); ++i) {
        const int32_t index = request.S32();
        const uint32_t page = request.U32();
        reply.U32(uint32_t(index));
        const IBuffer* buffer = Buffer_FromIndex(index);
        if (buffer == nullptr) {
            reply.U32(kMissing);
            continue;
        }
        const int64_t size = buffer->m_size;
        // Widened first, because a 32-bit page number times 1024 can exceed 32 bits.
        int64_t offset = int64_t(page) * kBufferPage;
        // A page past the end is answered with the last one. For 2500 bytes, page 9 starts at
        // 9216, so the offset becomes 2499 / 1024 * 1024 = 2048 and the length 452. Using size - 1
        // makes a buffer of exactly 2048 bytes end on the full page at 1024 instead of an empty
        // one at 2048.
        if (offset >= size) offset = size > 0 ? (size - 1) / kBufferPage * kBufferPage : 0;
        const int64_t length = std::clamp<int64_t>(size - offset, 0, kBufferPage);
        reply.U32(uint32_t(size));
        reply.U32(uint32_t(buffer->m_kind));
        reply.U32(uint32_t(buffer->m_alignment));
        reply.U32(uint32_t(buffer->m_position));
        // The offset really used, which can differ from the page asked for.
        reply.U32(uint32_t(offset));
        // Without storage the length goes out as 0 and no bytes follow, so the header and the data
        // agree.
        reply.U32(uint32_t(buffer->m_pData != nullptr ? length : 0));
        if (buffer->m_pData != nullptr) reply.Raw(buffer->m_pData + offset, size_t(length));
    }
}

// ---- command 17: set a data structure's element ----

// The element's cell, or null when the structure or the element does not exist.
RValue* DsElement(uint32_t kind, int32_t index, int32_t position, int32_t row)
{
    // Refused once for all kinds, so the cases below need to test only the upper end of
    // `position`.
    if (position < 0) return nullptr;
    switch (kind) {
    case kDsList: {
        const CDS_List* list = g_DsLists.Get(index);
        return list != nullptr ? CDS_List_Get(list, position) : nullptr;
    }
    case kDsStack: {
        const CDS_Stack* stack = g_DsStacks.Get(index);
        if (stack == nullptr || position >= stack->m_Count) return nullptr;
        // Counted from the top, matching WriteStack.
        return &stack->m_pValues[stack->m_Count - 1 - position];
    }
    case kDsQueue: {
        const CDS_Queue* queue = g_DsQueues.Get(index);
        if (queue == nullptr || position >= CDS_Queue_Size(queue)) return nullptr;
        return &queue->m_pValues[queue->m_Head + position];
    }
    case kDsPriority: {
        const CDS_Priority* priority = g_DsPriorities.Get(index);
        if (priority == nullptr || position >= priority->m_Count) return nullptr;
        // The cell is the element's value; its priority cannot be changed through this command.
        return &priority->m_pValues[position];
    }
    case kDsGrid: {
        const CDS_Grid* grid = g_DsGrids.Get(index);
        // For a grid `position` is the column. Both coordinates are tested separately, because a
        // column past the width would otherwise land on a cell of a later row.
        if (grid == nullptr || position >= grid->m_Width || row < 0 || row >= grid->m_Height) return nullptr;
        return &grid->m_pCells[position + row * grid->m_Width];
    }
    default:
        // Maps end here as well: CmdSetDsValue sends them to SetMapValue, which assigns while it
        // holds the guard. A cell pointer returned from here would outlive such a guard.
        return nullptr;
    }
}

bool SetMapValue(int32_t index, int32_t position, const RValue* value)
{
    DsMutexGuard lock;
    const CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr || position < 0) return false;
    HashIterator<CDS_MapEntry> it;
    CDS_MapEntry* entry = HashIterator_Begin(it, map->m_pTable);
    // Steps through the table in the same order as WriteMap, so the position is the one the
    // debugger saw, provided the table has not changed since.
    for (int32_t i = 0; i < position && entry != nullptr; ++i) entry = HashIterator_Next(it);
    if (entry == nullptr) return false;
    // Only the value is replaced. The key stays as it is, so the entry remains in its right place
    // in the hash table.
    DsValue_Assign(&entry->value, value);
    return true;
}

void CmdSetDsValue(DebugReply& reply, DebugRequest& request)
{
    const uint32_t kind = request.U32();
    const int32_t index = request.S32();
    const int32_t position = request.S32();
    // Read for every kind to keep the request's layout fixed, but used only for grids.
    const int32_t row = request.S32();
    const uint32_t type = request.U32();
    RValue value;
    // Type 1 is followed by a text, any other type by an 8-byte double.
    if (type == 1) RValue_SetString(&value, request.Text().c_str());
    else RValue_SetReal(&value, request.F64());
    bool set = false;
    // Checked after the last field is read and before anything is changed, so a request that was
    // cut short leaves the game's data as it was.
    if (request.Ok()) {
        if (kind == kDsMap) {
            set = SetMapValue(index, position, &value);
        } else if (RValue* cell = DsElement(kind, index, position, row)) {
            DsValue_Assign(cell, &value);
            set = true;
        }
    }
    // Reached on every path, so a text value is released even when no element was set.
    RValue_Release(&value);
    reply.U32(set ? 1 : 0);
}

// ---- command 18: textures and surfaces ----

void CmdTextures(DebugReply& reply, DebugRequest& request)
{
    const int32_t count = request.S32();
    // Refuses negative counts as CmdBuffers does. An item is an id and a word telling a texture
    // from a surface.
    if (count < 0 || !ReadCount(request, uint32_t(count), 8)) return request.Fail();
    // Done before the first read, since drawing still waiting in the batch would be absent from
    // the pixels.
    GR_FlushBatch();
    reply.U32(uint32_t(count));
    for (int32_t i = 0; i < count && !reply.Full(); ++i) {
        const int32_t id = request.S32();
        const bool isTexture = request.U32() != 0;
        int32_t textureId = id, surfaceId = -1;
        // A surface is read through the texture that backs it. The reply gives both ids, and a
        // surface id of -1 marks a plain texture. A surface that does not exist gives texture id
        // -1, which the next step does not look up.
        if (!isTexture) {
            const SurfaceRecord* surface = Surface_Get(id);
            textureId = surface != nullptr ? surface->texture : -1;
            surfaceId = id;
        }
        TextureRecord* texture = textureId >= 0 ? GR_Texture_Get(textureId) : nullptr;
        // Stays empty unless the texture exists, has a size and fits the reply. A pixel takes 4
        // bytes, and the extra 20 are the five words written ahead of the pixels: a 64 × 64
        // texture needs 16384 + 20 = 16404 bytes.
        std::vector<uint32_t> pixels;
        // The pixels are not even read when they would not fit.
        if (texture != nullptr && texture->width > 0 && texture->height > 0 &&
            reply.Fits(size_t(texture->width) * size_t(texture->height) * 4 + 20))
            pixels = GR_ReadTexture(texture, 0, 0, texture->width, texture->height);
        // A missing id, an empty texture, one too large and a failed read all come together here
        // and are answered by a single -1 in place of the texture id, with no further words.
        if (pixels.empty()) {
            reply.S32(-1);
            continue;
        }
        reply.S32(textureId);
        reply.S32(surfaceId);
        reply.U32(uint32_t(texture->width));
        reply.U32(uint32_t(texture->height));
        // The length is in bytes, not pixels: 4096 pixels give 16384.
        reply.U32(uint32_t(pixels.size() * 4));
        reply.Raw(pixels.data(), pixels.size() * 4);
    }
}

} // namespace

// True means that the command number is known, not that it succeeded: a malformed request is
// marked in `request` itself. False lets Debug_ReadCommand report the command as unknown.
bool Debug_ReadDataCommand(int32_t command, DebugReply& reply, DebugRequest& request)
{
    switch (command) {
    case kCmdObjects: CmdObjects(reply, request); return true;
    case kCmdArrays: CmdArrays(reply, request); return true;
    case kCmdDataStructures: CmdDataStructures(reply, request); return true;
    case kCmdBuffers: CmdBuffers(reply, request); return true;
    case kCmdSetDsValue: CmdSetDsValue(reply, request); return true;
    case kCmdTextures: CmdTextures(reply, request); return true;
    default: return false;
    }
}
