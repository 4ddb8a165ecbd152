/*
 * Keeps the tiles of a room in one growable array: builds them from stored records, numbers new
 * ones, finds, sorts and removes them, and exposes these operations to scripts as builtins. Array
 * operations take a RoomTileArray, while the builtins fetch the running room's array through
 * RunningTiles and write -1, 0 or nothing when there is no room or no match. Ids come from one
 * counter shared by all rooms, which is given the ids held in rooms and stored records. A tile
 * layer is not an object here, just the tiles whose depths compare equal. Indices and tile
 * pointers are short-lived, since appending, deleting and sorting can move tiles.
 */
#include "world/Tile_Main.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/Id_Counter.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "world/Room_Main.h"

namespace {

// One counter serves all rooms, so a tile id is not tied to the room that was running when the
// tile was made.
IdCounter s_tileIds(0);
// While this hook is null, Tile_BackgroundExists answers false for any index, and tile_add then
// reports an error instead of making a tile.
TileBackgroundExists s_backgroundExists = nullptr;

// The smallest number of free slots gained by a growth step; it decides the new capacity while the
// array holds fewer than 20 tiles.
constexpr int32_t kTileArrayGrowth = 10;

// Assembles the value byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p. The bytes 2C 01 00 00 give 300, and four FF bytes give -1.
int32_t ReadS32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a plain uint8_t would be promoted to
    // signed int, where a top byte of 0x80 or more shifted by 24 does not fit.
    uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24;
    return int32_t(n);
}

float ReadF32(const uint8_t* p)
{
    const int32_t bits = ReadS32(p);
    float f;
    // The bits are copied rather than read through a cast pointer, which would break the aliasing
    // rules.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// A depth argument against a tile's depth: both widened to double.
bool SameDepth(const RoomTile& tile, float depth)
{
    // The comparison is exact, with no tolerance. It works for fractional script depths because
    // the builtins narrow both the stored depth and the searched depth to float first, so 0.1
    // matches 0.1.
    return double(tile.depth) == double(depth);
}

// The tile's rectangle in ascending order on both axes (negative scales flip it).
struct TileBounds {
    float left, top, right, bottom;
};

TileBounds BoundsOf(const RoomTile& tile)
{
    // The far corner may lie left of or above the position. With x 100, width 16 and xscale -2, x2
    // is 68, and the swap below turns the span into 68 to 100.
    float x2 = tile.x + float(tile.width) * tile.xscale;
    float y2 = tile.y + float(tile.height) * tile.yscale;
    TileBounds b{tile.x, tile.y, x2, y2};
    if (b.right < b.left) std::swap(b.left, b.right);
    if (b.bottom < b.top) std::swap(b.top, b.bottom);
    return b;
}

bool Holds(const TileBounds& b, float x, float y)
{
    // The left and top edges belong to the tile, the right and bottom ones do not, so a point on
    // the border of two adjoining tiles hits just one. A tile with zero width, height or scale
    // holds no point.
    return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
}

// Keeps the tiles the predicate does not pick, in order; an empty array is freed.
template <typename Pick>
void RemoveTiles(RoomTileArray* array, Pick pick)
{
    // Compacts in place in one pass: kept never runs ahead of i, so a tile is read before its slot
    // is overwritten. Picking index 1 of four tiles moves 2 to 1 and 3 to 2. The cached lastIndex
    // may then name another tile or lie past the end, which Room_FindTile checks for.
    int32_t kept = 0;
    for (int32_t i = 0; i < array->count; ++i) {
        if (pick(array->tiles[i])) continue;
        array->tiles[kept++] = array->tiles[i];
    }
    array->count = kept;
    if (kept == 0) Room_FreeTiles(array);
}

// Held: the tiles of every room, and every stored record, whose tile a room
// start makes under the record's id.
void HeldTileIds(std::vector<int32_t>& ids)
{
    // A tile and the record it was built from carry the same id, so the collected list can hold
    // duplicates.
    Room_ForEachHeld([&ids](const CRoom* room) {
        for (int32_t i = 0; i < room->m_Tiles.count; ++i) ids.push_back(room->m_Tiles.tiles[i].id);
        // Offset 32 is the id word of the record and must stay in step with RoomTile_FromRecord.
        for (const RoomTileRecord& record : room->m_TileRecords) ids.push_back(ReadS32(record.data() + 32));
    });
}

template <typename Change>
void ForLayer(RoomTileArray* array, float depth, Change change)
{
    // Each tile is tested once, just before its own change, so the change may alter the depth
    // being matched without upsetting the walk. It must not add or remove tiles, as the loop
    // indexes the live array.
    for (int32_t i = 0; i < array->count; ++i)
        if (SameDepth(array->tiles[i], depth)) change(array->tiles[i]);
}

} // namespace

void Tile_SetLastId(int32_t id)
{
    // Unlike Tile_ResumeIds and Tile_TakeNextId, this call hands the counter no list of the ids in
    // use.
    s_tileIds.Restart(id);
}

int32_t Tile_GetLastId()
{
    return s_tileIds.Last();
}

void Tile_ResumeIds(int32_t last)
{
    s_tileIds.Resume(last, HeldTileIds);
}

bool Tile_TakeNextId(int32_t& id)
{
    // HeldTileIds is passed as a function, so the counter can gather the used ids when it needs
    // them. On false, callers must not use id.
    return s_tileIds.Take(id, HeldTileIds);
}

void Tile_SetBackgroundExists(TileBackgroundExists exists)
{
    s_backgroundExists = exists;
}

bool Tile_BackgroundExists(int32_t background)
{
    return s_backgroundExists != nullptr && s_backgroundExists(background);
}

// Decodes the twelve words of one stored record, which must be kTileRecordSize bytes long.
// Position and depth are stored as whole numbers and become floats; the two scales are stored as
// float bits.
RoomTile RoomTile_FromRecord(const uint8_t* record)
{
    RoomTile tile{};
    tile.x = float(ReadS32(record + 0));
    tile.y = float(ReadS32(record + 4));
    tile.background = ReadS32(record + 8);
    tile.left = ReadS32(record + 12);
    tile.top = ReadS32(record + 16);
    tile.width = ReadS32(record + 20);
    tile.height = ReadS32(record + 24);
    tile.depth = float(ReadS32(record + 28));
    tile.id = ReadS32(record + 32);
    tile.xscale = ReadF32(record + 36);
    tile.yscale = ReadF32(record + 40);
    // Kept unsigned so that the shift for alpha brings in zeros even when the top bit is set. The
    // word 0x80FFFFFF gives blend 0xFFFFFF and alpha 128 / 255, about 0.5.
    const uint32_t colour = uint32_t(ReadS32(record + 44));
    tile.blend = int32_t(colour & 0xFFFFFF);
    tile.alpha = float(colour >> 24) / 255.0f;
    tile.visible = 1;
    return tile;
}

// Replaces whatever the array held. Ids are taken from the records and the id counter is not
// touched. A count of zero or less leaves the array empty with no memory held.
void Room_BuildTilesFromRecords(RoomTileArray* array, const uint8_t* const* records,
                                int32_t count)
{
    Room_FreeTiles(array);
    if (count <= 0) return;
    array->tiles = static_cast<RoomTile*>(MEMORY_ALLOC_CLEAR(size_t(count) * sizeof(RoomTile)));
    // The capacity is an exact fit, so the first tile appended later makes the array grow.
    array->capacity = count;
    for (int32_t i = 0; i < count; ++i) array->tiles[i] = RoomTile_FromRecord(records[i]);
    array->count = count;
}

// Returns the array to its empty state, in which it can be filled again at once. The null pointer
// matters because Room_AppendTile passes it to the reallocation.
void Room_FreeTiles(RoomTileArray* array)
{
    MemoryManager_Free(array->tiles);
    array->tiles = nullptr;
    array->count = 0;
    array->capacity = 0;
    array->lastIndex = -1;
}

int32_t Room_FindTile(RoomTileArray* array, int32_t id)
{
    const int32_t cached = array->lastIndex;
    // The cache is only a guess: deletions and sorts move tiles without updating it, so both its
    // range and the id in that slot are checked before it is used. This makes runs of calls on one
    // tile cheap.
    if (cached >= 0 && cached < array->count && array->tiles[cached].id == id) return cached;
    for (int32_t i = 0; i < array->count; ++i) {
        if (array->tiles[i].id == id) {
            array->lastIndex = i;
            return i;
        }
    }
    // A miss leaves the cache as it was, so a failed lookup does not slow the next call on the
    // earlier tile.
    return -1;
}

int32_t Room_InsertTile(RoomTileArray* array, const RoomTile& tile)
{
    // Works on a copy because the caller's tile is const; whatever id it carried is replaced. When
    // no id can be taken, the array stays unchanged. The caller learns the new id from the slot at
    // the returned index.
    RoomTile numbered = tile;
    if (!Tile_TakeNextId(numbered.id)) return -1;
    return Room_AppendTile(array, numbered);
}

// Adds the tile at the end with the id it already has, whatever its depth; Room_SortTiles restores
// depth order. The tile must not be a reference into this same array, since growing may move the
// memory it refers to.
int32_t Room_AppendTile(RoomTileArray* array, const RoomTile& tile)
{
    // With 12 tiles the new capacity is 22, by the fixed step; with 100 it is 150, by the half.
    // Growing can move the block, so earlier RoomTile pointers become invalid.
    if (array->count >= array->capacity) {
        // Geometric: a room loaded tile by tile is not copied over per tile.
        const int32_t capacity = std::max(array->count + kTileArrayGrowth, array->count + array->count / 2);
        array->tiles = static_cast<RoomTile*>(
            MEMORY_REALLOC(array->tiles, size_t(capacity) * sizeof(RoomTile)));
        array->capacity = capacity;
    }
    const int32_t index = array->count++;
    array->tiles[index] = tile;
    // A new tile is often changed right after it is made, so the next lookup by its id hits the
    // cache.
    array->lastIndex = index;
    return index;
}

void Room_DeleteTileAt(RoomTileArray* array, int32_t index)
{
    if (index < 0 || index >= array->count) return;
    // The ranges overlap, hence memmove. Deleting index 1 of 5 moves three tiles down by one and
    // keeps their order; for the last index the length is zero.
    std::memmove(&array->tiles[index], &array->tiles[index + 1],
                 size_t(array->count - index - 1) * sizeof(RoomTile));
    if (--array->count == 0) Room_FreeTiles(array);
}

// Orders the tiles from the greatest depth to the smallest. Tiles of equal depth keep their
// relative order, because both comparisons are strict. Indices held from before the call may name
// other tiles afterwards.
void Room_SortTiles(RoomTileArray* array)
{
    RoomTile* tiles = array->tiles;
    // A first pass ends at the first pair out of order, so an array that is already sorted costs
    // one read-only walk.
    bool sorted = true;
    for (int32_t i = 1; i < array->count && sorted; ++i)
        sorted = !(tiles[i].depth > tiles[i - 1].depth);
    if (sorted) return;

    // An insertion sort: cheap when few tiles are out of place, quadratic when many are. For
    // depths 5, 10, 5 the 10 moves to the front, and the last 5 stays behind the first.
    for (int32_t i = 1; i < array->count; ++i) {
        const RoomTile moving = tiles[i];
        int32_t j = i;
        for (; j > 0 && moving.depth > tiles[j - 1].depth; --j) tiles[j] = tiles[j - 1];
        tiles[j] = moving;
    }
}

void Room_DeleteTileLayer(RoomTileArray* array, float depth)
{
    RemoveTiles(array, [depth](const RoomTile& tile) { return SameDepth(tile, depth); });
}

// Removes all tiles of the depth that cover the point, not just the one Room_FindTileAt would
// choose.
void Room_DeleteTilesAt(RoomTileArray* array, float depth, float x, float y)
{
    RemoveTiles(array, [=](const RoomTile& tile) {
        return SameDepth(tile, depth) && Holds(BoundsOf(tile), x, y);
    });
}

// Among overlapping tiles of the depth, picks the one whose centre is nearest to the point. For
// spans 0 to 32 and 16 to 48 on the same row, x 20 is 4 from the first centre and 12 from the
// second, so the first wins.
int32_t Room_FindTileAt(RoomTileArray* array, float depth, float x, float y)
{
    int32_t found = -1;
    float best = FLT_MAX;
    for (int32_t i = 0; i < array->count; ++i) {
        const RoomTile& tile = array->tiles[i];
        if (!SameDepth(tile, depth)) continue;
        const TileBounds b = BoundsOf(tile);
        if (!Holds(b, x, y)) continue;
        const float dx = (b.left + b.right) / 2.0f - x;
        const float dy = (b.top + b.bottom) / 2.0f - y;
        // The squared distance orders the tiles just as the distance would, so no root is taken.
        const float distance = dx * dx + dy * dy;
        // Strictly less, so of two equally near tiles the earlier in the array is kept.
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

void Room_HideTileLayer(RoomTileArray* array, float depth)
{
    ForLayer(array, depth, [](RoomTile& tile) { tile.visible = 0; });
}

void Room_ShowTileLayer(RoomTileArray* array, float depth)
{
    ForLayer(array, depth, [](RoomTile& tile) { tile.visible = 1; });
}

void Room_ShiftTileLayer(RoomTileArray* array, float depth, float dx, float dy)
{
    ForLayer(array, depth, [=](RoomTile& tile) {
        tile.x += dx;
        tile.y += dy;
    });
}

// Moving a layer to a depth that already has tiles merges the two for good, since depth is all
// that tells them apart. The array is not sorted here.
void Room_SetTileLayerDepth(RoomTileArray* array, float depth, float newDepth)
{
    ForLayer(array, depth, [newDepth](RoomTile& tile) { tile.depth = newDepth; });
}

// ---------------------------------------------------------------------------
// The builtins: all act on the running room's tiles.

namespace {

// The running room's tiles; null without a running room, where the builtins
// see no tiles.
RoomTileArray* RunningTiles()
{
    // The address of a member of the running room, so it must be fetched anew after the running
    // room changes.
    return Run_Room != nullptr ? &Run_Room->m_Tiles : nullptr;
}

// The running room's tile with the id from argument 0, or null after the
// non-fatal "Tile does not exist." report.
RoomTile* FindTileArg(const BuiltinArgs& args)
{
    const int32_t id = VVGetInt32(args, 0);
    RoomTileArray* array = RunningTiles();
    const int32_t index = array != nullptr ? Room_FindTile(array, id) : -1;
    if (index < 0) {
        Error_ReportRuntime("Tile does not exist.", false);
        return nullptr;
    }
    // Points into the array, so it holds only until a tile is added, deleted or sorted.
    return &array->tiles[index];
}

bool HasTiles()
{
    return RunningTiles() != nullptr && RunningTiles()->count > 0;
}

// A new one-row array of the ids the predicate picks, in array order.
template <typename Pick>
void MakeIdArray(RValue& result, Pick pick)
{
    // Needs a running room; callers test HasTiles first.
    const RoomTileArray& array = *RunningTiles();
    // The matches are counted first so the row can be allocated at its exact size. The predicate
    // runs again in the filling pass and must give the same answers, or the elements would not fit
    // the length.
    int32_t count = 0;
    for (int32_t i = 0; i < array.count; ++i)
        if (pick(array.tiles[i])) ++count;

    // The old value is released before the result's fields are overwritten, so what it held is not
    // leaked.
    RValue_Release(&result);
    RefArray* record = Array_Create(&result);
    result.pRefArray = record;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    // With no match the result is still an array, but one without rows.
    if (count == 0) return;
    record->rowCount = 1;
    record->rows = static_cast<RefArrayRow*>(MEMORY_ALLOC_CLEAR(sizeof(RefArrayRow)));
    record->rows[0].length = count;
    record->rows[0].elements =
        static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(count) * sizeof(RValue)));
    RValue* element = record->rows[0].elements;
    for (int32_t i = 0; i < array.count; ++i)
        if (pick(array.tiles[i])) RValue_SetReal(element++, double(array.tiles[i].id));
}

void F_TileAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t background = VVGetInt32(args, 0);
    // The background is tested before the room, so an unknown background is reported even when no
    // room runs.
    if (!Tile_BackgroundExists(background)) {
        Error_ReportRuntime("Background does not exist.", false);
        RValue_SetReal(&result, -1.0);
        return;
    }
    if (RunningTiles() == nullptr) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    // The id stays 0 until Room_InsertTile gives the tile its number.
    RoomTile tile{};
    tile.background = background;
    tile.left = VVGetInt32(args, 1);
    tile.top = VVGetInt32(args, 2);
    tile.width = VVGetInt32(args, 3);
    tile.height = VVGetInt32(args, 4);
    tile.x = VVGetFloat(args, 5);
    tile.y = VVGetFloat(args, 6);
    tile.depth = VVGetFloat(args, 7);
    tile.xscale = 1.0f;
    tile.yscale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = 1;
    const int32_t index = Room_InsertTile(RunningTiles(), tile);
    // The array pointer is read again here because the insertion may have moved the tiles.
    RValue_SetReal(&result, index >= 0 ? double(RunningTiles()->tiles[index].id) : -1.0);
}

void F_TileDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RoomTile* tile = FindTileArg(args);
    // The lookup gives a pointer while the deletion takes an index, so the distance from the start
    // of the array converts it.
    if (tile != nullptr) Room_DeleteTileAt(RunningTiles(), int32_t(tile - RunningTiles()->tiles));
}

void F_TileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    // Searches directly instead of through FindTileArg, because asking about a missing tile must
    // not report an error.
    const bool found = RunningTiles() != nullptr && Room_FindTile(RunningTiles(), id) >= 0;
    RValue_SetReal(&result, found ? 1.0 : 0.0);
}

void F_TileGetCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, RunningTiles() != nullptr ? double(RunningTiles()->count) : 0.0);
}

// The index is a position in the array, not an id. Deleting and sorting shift positions, so a
// script that deletes while counting upwards skips tiles.
void F_TileGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const bool inside = RunningTiles() != nullptr && index >= 0 && index < RunningTiles()->count;
    RValue_SetReal(&result, inside ? double(RunningTiles()->tiles[index].id) : -1.0);
}

void F_TileGetIds(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    // Without tiles the function returns before writing the result or checking the argument count.
    if (!HasTiles()) return;
    if (argc != 0) {
        Error_ReportRuntime("Incorrect argument count", false);
        return;
    }
    MakeIdArray(result, [](const RoomTile&) { return true; });
}

void F_TileGetIdsAtDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // No tiles at all leaves the result untouched, whereas tiles at other depths only give an
    // empty array.
    if (!HasTiles()) return;
    const float depth = VVGetFloat(args, 0);
    MakeIdArray(result, [depth](const RoomTile& tile) { return SameDepth(tile, depth); });
}

// The field getters: the field as a real, 0 when the tile does not exist.
template <double (*Field)(const RoomTile&)>
void F_TileGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const RoomTile* tile = FindTileArg(args);
    RValue_SetReal(&result, tile != nullptr ? Field(*tile) : 0.0);
}

// These readers are template arguments of F_TileGet, which turns each into a builtin of its own.
// Floats and 32-bit integers both widen to double without loss.
double GetX(const RoomTile& t) { return t.x; }
double GetY(const RoomTile& t) { return t.y; }
double GetLeft(const RoomTile& t) { return t.left; }
double GetTop(const RoomTile& t) { return t.top; }
double GetWidth(const RoomTile& t) { return t.width; }
double GetHeight(const RoomTile& t) { return t.height; }
double GetDepth(const RoomTile& t) { return t.depth; }
double GetVisible(const RoomTile& t) { return t.visible; }
double GetXScale(const RoomTile& t) { return t.xscale; }
double GetYScale(const RoomTile& t) { return t.yscale; }
double GetBlend(const RoomTile& t) { return t.blend; }
double GetAlpha(const RoomTile& t) { return t.alpha; }
double GetBackground(const RoomTile& t) { return t.background; }

void F_TileSetPosition(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The new values are read only once the tile is found; for a missing id the error has been
    // reported and nothing else happens. The other setters follow the same pattern.
    if (RoomTile* tile = FindTileArg(args)) {
        tile->x = VVGetFloat(args, 1);
        tile->y = VVGetFloat(args, 2);
    }
}

void F_TileSetVisible(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) tile->visible = VVGetBool(args, 1) ? 1 : 0;
}

void F_TileSetBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) tile->background = VVGetInt32(args, 1);
}

void F_TileSetRegion(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) {
        // The region is stored as given, without a check against the background's size. Width and
        // height also set the tile's extent in the room, so this changes which points
        // Room_FindTileAt matches.
        tile->left = VVGetInt32(args, 1);
        tile->top = VVGetInt32(args, 2);
        tile->width = VVGetInt32(args, 3);
        tile->height = VVGetInt32(args, 4);
    }
}

// The array is re-sorted before the next frame is drawn.
void F_TileSetDepth(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) tile->depth = VVGetFloat(args, 1);
}

void F_TileSetScale(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) {
        // A negative scale is allowed and extends the tile to the left of or above its position,
        // as BoundsOf handles.
        tile->xscale = VVGetFloat(args, 1);
        tile->yscale = VVGetFloat(args, 2);
    }
}

void F_TileSetBlend(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) tile->blend = VVGetInt32(args, 1);
}

void F_TileSetAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomTile* tile = FindTileArg(args)) tile->alpha = VVGetFloat(args, 1);
}

void F_TileLayerHide(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Like the other layer builtins, this converts its arguments before testing for a room, and
    // reports no error when no tile has the depth.
    const float depth = VVGetFloat(args, 0);
    if (RunningTiles() != nullptr) Room_HideTileLayer(RunningTiles(), depth);
}

void F_TileLayerShow(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    if (RunningTiles() != nullptr) Room_ShowTileLayer(RunningTiles(), depth);
}

void F_TileLayerDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    if (RunningTiles() != nullptr) Room_DeleteTileLayer(RunningTiles(), depth);
}

void F_TileLayerDeleteAt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    const float x = VVGetFloat(args, 1);
    const float y = VVGetFloat(args, 2);
    if (RunningTiles() != nullptr) Room_DeleteTilesAt(RunningTiles(), depth, x, y);
}

void F_TileLayerShift(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    const float dx = VVGetFloat(args, 1);
    const float dy = VVGetFloat(args, 2);
    if (RunningTiles() != nullptr) Room_ShiftTileLayer(RunningTiles(), depth, dx, dy);
}

void F_TileLayerDepth(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    const float newDepth = VVGetFloat(args, 1);
    if (RunningTiles() != nullptr) Room_SetTileLayerDepth(RunningTiles(), depth, newDepth);
}

void F_TileLayerFind(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float depth = VVGetFloat(args, 0);
    const float x = VVGetFloat(args, 1);
    const float y = VVGetFloat(args, 2);
    // The array search gives an index, which is turned into an id here because scripts address
    // tiles by id.
    const int32_t index =
        RunningTiles() != nullptr ? Room_FindTileAt(RunningTiles(), depth, x, y) : -1;
    RValue_SetReal(&result, index >= 0 ? double(RunningTiles()->tiles[index].id) : -1.0);
}

} // namespace

// Ties script names to the functions above. The getters take one field each, while position,
// region and scale are set as groups, so a script that changes one value of a group must pass the
// others again.
void Function_Tile_Register()
{
    Function_Bind("tile_add", F_TileAdd);
    Function_Bind("tile_delete", F_TileDelete);
    Function_Bind("tile_exists", F_TileExists);
    Function_Bind("tile_get_x", F_TileGet<GetX>);
    Function_Bind("tile_get_y", F_TileGet<GetY>);
    Function_Bind("tile_get_left", F_TileGet<GetLeft>);
    Function_Bind("tile_get_top", F_TileGet<GetTop>);
    Function_Bind("tile_get_width", F_TileGet<GetWidth>);
    Function_Bind("tile_get_height", F_TileGet<GetHeight>);
    Function_Bind("tile_get_depth", F_TileGet<GetDepth>);
    Function_Bind("tile_get_visible", F_TileGet<GetVisible>);
    Function_Bind("tile_get_xscale", F_TileGet<GetXScale>);
    Function_Bind("tile_get_yscale", F_TileGet<GetYScale>);
    Function_Bind("tile_get_blend", F_TileGet<GetBlend>);
    Function_Bind("tile_get_alpha", F_TileGet<GetAlpha>);
    Function_Bind("tile_get_background", F_TileGet<GetBackground>);
    Function_Bind("tile_set_position", F_TileSetPosition);
    Function_Bind("tile_set_visible", F_TileSetVisible);
    Function_Bind("tile_set_background", F_TileSetBackground);
    Function_Bind("tile_set_region", F_TileSetRegion);
    Function_Bind("tile_set_depth", F_TileSetDepth);
    Function_Bind("tile_set_scale", F_TileSetScale);
    Function_Bind("tile_set_blend", F_TileSetBlend);
    Function_Bind("tile_set_alpha", F_TileSetAlpha);
    Function_Bind("tile_get_count", F_TileGetCount);
    Function_Bind("tile_get_id", F_TileGetId);
    Function_Bind("tile_get_ids", F_TileGetIds);
    Function_Bind("tile_get_ids_at_depth", F_TileGetIdsAtDepth);
    Function_Bind("tile_layer_hide", F_TileLayerHide);
    Function_Bind("tile_layer_show", F_TileLayerShow);
    Function_Bind("tile_layer_delete", F_TileLayerDelete);
    Function_Bind("tile_layer_delete_at", F_TileLayerDeleteAt);
    Function_Bind("tile_layer_shift", F_TileLayerShift);
    Function_Bind("tile_layer_depth", F_TileLayerDepth);
    Function_Bind("tile_layer_find", F_TileLayerFind);
}
