// The tile-map builtins: tile-map elements and their cells, the cell-value
// helpers (index, mirror, flip, rotate), and drawing a tile or a whole map.
#include <algorithm>
#include <cmath>
#include <string>

#include "code/Code_Error.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "foundation/Size_Bound.h"
#include "world/Layer_Builtin.h"
#include "world/Layer_Draw.h"
#include "world/Room_Main.h"

namespace {

// Only the head of a function, so it can follow a template line as well. The two instance pointers
// stay unnamed because none of these builtins uses the calling instances.
#define LAYER_BUILTIN(Name) void Name(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)

// Finds the element named by argument 0 in the target room. The downcast rests on kLayerTilemap
// being passed as the wanted kind, and callers must test for null. The layer pointer is filled for
// the pixel functions, which need the layer's offset as well as the map.
CLayerTilemapElement* MapArg(const BuiltinArgs& args, CLayer** layer = nullptr)
{
    return static_cast<CLayerTilemapElement*>(LayerBuiltin_Element(Layer_GetTargetRoom(), args, 0, kLayerTilemap, layer));
}

// A map keeps only the index of its tile set, so the set is looked up again at each use. An index
// with no background behind it gives null and never reaches Background_Get.
const CBackground* TileSet(int32_t index)
{
    return Background_Exists(index) ? Background_Get(index) : nullptr;
}

// The bound is exclusive: with a tileCount of 64, index 63 fits and 64 does not. When the map's
// tile set cannot be found there is no count to check against, so every cell value is let through.
bool IndexFits(const CLayerTilemapElement* map, uint32_t cell)
{
    const CBackground* set = TileSet(map->tileset);
    return set == nullptr || Tilemap_CellIndex(map, cell) < uint32_t(set->tileCount);
}

// On false the caller returns at once, so it must already have put its default answer in the
// result.
template <int32_t kCount> bool Count(int argc, const char* name)
{
    return LayerBuiltin_Count(argc, kCount, name);
}

LAYER_BUILTIN(F_LayerTilemapGetId)
{
    // The failure answer is stored first, so each early return below leaves a defined result.
    RValue_SetReal(&result, -1);
    if (!Count<1>(argc, "layer_tilemap_get_id")) return;
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), BuiltinArgs(argc, argv), 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The map is looked for under the layer's own name, so a map called anything else is not found
    // this way. An element of another kind that has this name is turned down by the kind test, and
    // the answer stays -1 without a report.
    CLayerElement* e = Layer_FindElementByName(layer, layer->name.c_str());
    if (e != nullptr && e->kind == kLayerTilemap) RValue_SetReal(&result, e->id);
}

LAYER_BUILTIN(F_LayerTilemapExists)
{
    RValue_SetReal(&result, 0);
    if (!Count<2>(argc, "layer_tilemap_exists")) return;
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // The search is confined to the given layer: the id of a map on a different layer gives 0, and
    // so does the id of an element that is not a tile map.
    CLayerElement* e = Layer_FindElementById(layer, VVGetInt32(args, 1));
    if (e != nullptr && e->kind == kLayerTilemap) RValue_SetReal(&result, 1);
}

LAYER_BUILTIN(F_LayerTilemapCreate)
{
    RValue_SetReal(&result, -1);
    if (!Count<6>(argc, "layer_tilemap_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    const BuiltinArgs args(argc, argv);
    CLayer* layer = LayerBuiltin_Layer(room, args, 0);
    if (layer == nullptr) {
        LayerBuiltin_Report("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t width = VVGetInt32(args, 4), height = VVGetInt32(args, 5);
    // The size is checked before an element is taken from the pool, so a refusal has nothing to
    // give back.
    if (!Size_AllowedArea("layer_tilemap_create", width, height, kTilemapMaxCells, "cells")) return;
    auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
    map->x = VVGetFloat(args, 1);
    map->y = VVGetFloat(args, 2);
    map->tileset = VVGetInt32(args, 3);
    map->width = Size_Side(width);
    map->height = Size_Side(height);
    // A map with a zero side keeps an empty cell list, which the functions below test for before
    // they touch cells. The sides are widened before multiplying so that the product is not formed
    // in 32 bits. A map of 20 by 10 gets 200 cells, all 0.
    if (map->width > 0 && map->height > 0) map->cells.assign(size_t(map->width) * size_t(map->height), 0u);
    // The target room can be a room other than the running one, and the last argument tells the
    // call which case this is.
    const int32_t id = Layer_AddElement(room, layer, map, room == Run_Room);
    // A negative id means the room did not take the element, so it still belongs to this function
    // and goes back to the pool. The script then gets that negative id.
    if (id < 0) LayerPool_Give(map);
    RValue_SetReal(&result, id);
}

// The getters of the map's own fields: the value, -1 when it is not a map.
template <class T> void GetMapField(RValue& result, int argc, RValue* argv, const char* name, T CLayerTilemapElement::*field)
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, name)) return;
    // The member pointer lets one body serve integer and float fields alike; a double holds 32-bit
    // values of either sort exactly.
    if (CLayerTilemapElement* map = MapArg(BuiltinArgs(argc, argv))) RValue_SetReal(&result, double(map->*field));
}

LAYER_BUILTIN(F_TilemapGetTileset) { GetMapField(result, argc, argv, "tilemap_get_tileset", &CLayerTilemapElement::tileset); }
LAYER_BUILTIN(F_TilemapGetX) { GetMapField(result, argc, argv, "tilemap_get_x", &CLayerTilemapElement::x); }
LAYER_BUILTIN(F_TilemapGetY) { GetMapField(result, argc, argv, "tilemap_get_y", &CLayerTilemapElement::y); }
LAYER_BUILTIN(F_TilemapGetWidth) { GetMapField(result, argc, argv, "tilemap_get_width", &CLayerTilemapElement::width); }
LAYER_BUILTIN(F_TilemapGetHeight) { GetMapField(result, argc, argv, "tilemap_get_height", &CLayerTilemapElement::height); }
LAYER_BUILTIN(F_TilemapGetMask) { GetMapField(result, argc, argv, "tilemap_get_mask", &CLayerTilemapElement::mask); }

// Shared frame of the plain setters. The callback runs only with a map that was found and with
// both arguments present, so it needs no checks of its own. The result is -1 even when the field
// was set, so a script cannot read success from it.
void SetMapField(RValue& result, int argc, RValue* argv, const char* name, void (*set)(CLayerTilemapElement*, const BuiltinArgs&))
{
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, name)) return;
    const BuiltinArgs args(argc, argv);
    if (CLayerTilemapElement* map = MapArg(args)) set(map, args);
}

LAYER_BUILTIN(F_TilemapTileset)
{
    SetMapField(result, argc, argv, "tilemap_tileset", [](CLayerTilemapElement* m, const BuiltinArgs& a) { m->tileset = VVGetInt32(a, 1); });
}
LAYER_BUILTIN(F_TilemapX)
{
    SetMapField(result, argc, argv, "tilemap_x", [](CLayerTilemapElement* m, const BuiltinArgs& a) { m->x = VVGetFloat(a, 1); });
}
LAYER_BUILTIN(F_TilemapY)
{
    SetMapField(result, argc, argv, "tilemap_y", [](CLayerTilemapElement* m, const BuiltinArgs& a) { m->y = VVGetFloat(a, 1); });
}
LAYER_BUILTIN(F_TilemapSetWidth)
{
    // The width is also the row stride of the cell list, so it must change through Tilemap_Resize
    // and not by a plain write. In a map 10 wide, cell (0, 1) sits at 10; with a width of 12 the
    // same cell is looked for at 12.
    SetMapField(result, argc, argv, "tilemap_set_width",
                [](CLayerTilemapElement* m, const BuiltinArgs& a) { Tilemap_Resize("tilemap_set_width", m, VVGetInt32(a, 1), m->height); });
}
LAYER_BUILTIN(F_TilemapSetHeight)
{
    // The current width is passed along unchanged, so only the number of rows is asked to differ.
    SetMapField(result, argc, argv, "tilemap_set_height",
                [](CLayerTilemapElement* m, const BuiltinArgs& a) { Tilemap_Resize("tilemap_set_height", m, m->width, VVGetInt32(a, 1)); });
}

// One body for both tile sides; the flag picks the name used in messages and the field that is
// returned.
template <bool kWidth>
LAYER_BUILTIN(F_TilemapGetTileSize)
{
    RValue_SetReal(&result, -1);
    const char* name = kWidth ? "tilemap_get_tile_width" : "tilemap_get_tile_height";
    if (!LayerBuiltin_Count(argc, 1, name)) return;
    CLayerTilemapElement* map = MapArg(BuiltinArgs(argc, argv));
    if (map == nullptr) return;
    const CBackground* set = TileSet(map->tileset);
    // A missing map has already returned -1 silently above; a map whose tile set is missing is
    // shown as an error, also with -1.
    if (set == nullptr) Error_Show((std::string(name) + "() - could not find tileset for this map").c_str(), false);
    else RValue_SetReal(&result, kWidth ? set->tileWidth : set->tileHeight);
}

LAYER_BUILTIN(F_TilemapGetFrame)
{
    RValue_SetReal(&result, -1);
    if (!Count<1>(argc, "tilemap_get_frame")) return;
    CLayerTilemapElement* map = MapArg(BuiltinArgs(argc, argv));
    // A missing map is reported here, which GetMapField does not do, so this getter has a body of
    // its own.
    if (map == nullptr) LayerBuiltin_Report("tilemap_get_frame() - couldn't find specified tilemap\n");
    else RValue_SetReal(&result, map->frame);
}

LAYER_BUILTIN(F_TilemapSetMask)
{
    RValue_SetReal(&result, -1);
    if (!Count<2>(argc, "tilemap_set_mask")) return;
    const BuiltinArgs args(argc, argv);
    CLayerTilemapElement* map = MapArg(args);
    // Kept apart from SetMapField for the same reason: that helper passes over a missing map
    // without a report.
    if (map == nullptr) LayerBuiltin_Report("tilemap_set_mask() - couldn't find specified tilemap\n");
    else map->mask = VVGetUint32(args, 1);
}

LAYER_BUILTIN(F_TilemapSet)
{
    // The answer is a boolean here, so unlike with the plain setters a script can tell whether the
    // cell was written.
    RValue_SetBool(&result, false);
    if (!Count<4>(argc, "tilemap_set")) return;
    const BuiltinArgs args(argc, argv);
    CLayerTilemapElement* map = MapArg(args);
    if (map == nullptr) {
        LayerBuiltin_Report("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    // Tested before the coordinates, since a map without cells would otherwise fail the range test
    // below and return without a report.
    if (map->cells.empty()) {
        LayerBuiltin_Report("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // The value is read as signed and then taken as unsigned, which keeps its bit pattern: -1
    // becomes 0xFFFFFFFF.
    const uint32_t cell = uint32_t(VVGetInt32(args, 1));
    const int32_t x = VVGetInt32(args, 2), y = VVGetInt32(args, 3);
    // A position off the map is not reported, it just gives false. The test also keeps the cell
    // offset computed below inside the list.
    if (x < 0 || x >= map->width || y < 0 || y >= map->height) return;
    // Checked before the write, so a refused value leaves the old cell in place.
    if (!IndexFits(map, cell)) {
        LayerBuiltin_Report("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // Cells lie row by row: in a map 10 wide, x 3 and y 2 give 2 * 10 + 3 = 23.
    map->cells[size_t(y) * size_t(map->width) + size_t(x)] = cell;
    RValue_SetBool(&result, true);
}

LAYER_BUILTIN(F_TilemapGet)
{
    RValue_SetReal(&result, -1);
    if (!Count<3>(argc, "tilemap_get")) return;
    const BuiltinArgs args(argc, argv);
    CLayerTilemapElement* map = MapArg(args);
    if (map == nullptr) {
        LayerBuiltin_Report("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (map->cells.empty()) {
        // Reading from a map without cells is shown as an error, while tilemap_set only reports
        // it.
        Error_Show("tilemap_get() - tilemap element corrupted", false);
        return;
    }
    const int32_t x = VVGetInt32(args, 1), y = VVGetInt32(args, 2);
    // Off the map the answer stays -1, with no report.
    if (x < 0 || x >= map->width || y < 0 || y >= map->height) return;
    RValue_SetReal(&result, map->cells[size_t(y) * size_t(map->width) + size_t(x)]);
}

// The cell under a room position: the map's place is its own plus its
// layer's offset. False (result untouched) off the map or on a report.
enum class PixelUse { Set, Get, Column, Row };

// One body for four builtins that share the way from a room position to a column and row. They
// part only at the end: two return the column or row, one reads the cell and one checks and writes
// it.
template <PixelUse kUse>
LAYER_BUILTIN(F_TilemapAtPixel)
{
    // Indexed by the value of PixelUse, so the order must match the enumerators.
    static const char* const kNames[] = {"tilemap_set_at_pixel", "tilemap_get_at_pixel",
                                         "tilemap_get_cell_x_at_pixel", "tilemap_get_cell_y_at_pixel"};
    const char* name = kNames[int(kUse)];
    // Setting takes the cell value as argument 1, which moves the position to arguments 2 and 3;
    // the other forms have it at 1 and 2. The count check follows from this: 4 arguments for
    // setting, 3 otherwise.
    const int first = kUse == PixelUse::Set ? 2 : 1;
    if (kUse == PixelUse::Set) RValue_SetBool(&result, false);
    else RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, first + 2, name)) return;
    const BuiltinArgs args(argc, argv);
    CLayer* layer = nullptr;
    CLayerTilemapElement* map = MapArg(args, &layer);
    const std::string prefix = std::string(name) + "()";
    // The layer is required along with the map because its offset is part of where the map lies.
    if (map == nullptr || layer == nullptr) {
        LayerBuiltin_Report((prefix + " - couldn't find specified tilemap\n").c_str());
        return;
    }
    const char* ending = kUse == PixelUse::Set ? "\n" : "";
    const CBackground* set = TileSet(map->tileset);
    // Tile sides must be above zero because their reciprocals are taken below. The column and row
    // forms also refuse a map without cells. When the cells are empty and the tile set is missing
    // too, the message names the cells.
    if (map->cells.empty() || set == nullptr || set->tileWidth <= 0 || set->tileHeight <= 0) {
        const char* what = map->cells.empty() ? " - tilemap element corrupted" : " - could not find tileset for this map";
        Error_Show((prefix + what + ending).c_str(), false);
        return;
    }
    const float w = float(set->tileWidth), h = float(set->tileHeight);
    // Turns the room position into one measured from the map's left edge: x 100 with the map at 16
    // and its layer shifted by 20 gives 64.
    const float px = VVGetFloat(args, first) - (map->x + layer->xoffset);
    const float py = VVGetFloat(args, first + 1) - (map->y + layer->yoffset);
    // The right and bottom edges are outside: 10 columns of 32 pixels cover 0 up to, but not
    // including, 320.
    if (px < 0.0f || px >= w * float(map->width) || py < 0.0f || py >= h * float(map->height)) return;
    // With tiles 32 wide, a position of 70 gives 2.1875 and so column 2.
    const int32_t column = int32_t(std::floor(px * (1.0f / w)));
    const int32_t row = int32_t(std::floor(py * (1.0f / h)));
    if (kUse == PixelUse::Column) {
        RValue_SetReal(&result, column);
        return;
    }
    if (kUse == PixelUse::Row) {
        RValue_SetReal(&result, row);
        return;
    }
    // The reciprocal is a rounded float, so a position just inside the far edge could come out one
    // column or row too high. Clamping keeps the offset within the cell list.
    const size_t at = size_t(std::clamp(row, 0, map->height - 1)) * size_t(map->width) +
                      size_t(std::clamp(column, 0, map->width - 1));
    if (kUse == PixelUse::Get) {
        RValue_SetReal(&result, map->cells[at]);
        return;
    }
    const uint32_t cell = uint32_t(VVGetInt32(args, 1));
    // The tile set is known to exist at this point, so the bound is tested directly; IndexFits
    // would look the set up a second time.
    if (Tilemap_CellIndex(map, cell) >= uint32_t(set->tileCount)) {
        LayerBuiltin_Report("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    map->cells[at] = cell;
    RValue_SetBool(&result, true);
}

LAYER_BUILTIN(F_TilemapClear)
{
    RValue_SetReal(&result, -1);
    if (!Count<2>(argc, "tilemap_clear")) return;
    const BuiltinArgs args(argc, argv);
    CLayerTilemapElement* map = MapArg(args);
    if (map == nullptr) return;
    if (map->cells.empty()) {
        Error_Show("tilemap_clear() - tilemap element corrupted", false);
        return;
    }
    // The same value, with any flag bits it carries, goes into every cell. The result stays -1
    // after a successful clear too.
    std::fill(map->cells.begin(), map->cells.end(), uint32_t(VVGetInt32(args, 1)));
}

LAYER_BUILTIN(F_DrawTilemap)
{
    RValue_SetReal(&result, -1);
    if (!Count<3>(argc, "draw_tilemap")) return;
    const BuiltinArgs args(argc, argv);
    CLayerTilemapElement* map = MapArg(args);
    if (map == nullptr) {
        LayerBuiltin_Report("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    if (map->cells.empty()) {
        Error_Show("draw_tilemap() - tilemap element corrupted", false);
        return;
    }
    // The position comes from the arguments; the map's own x and y are not added here.
    Layer_DrawTilemap(map, VVGetFloat(args, 1), VVGetFloat(args, 2));
}

LAYER_BUILTIN(F_TilemapSetGlobalMask)
{
    RValue_SetReal(&result, -1);
    // One mask shared by all maps, separate from the mask field each map holds. A wrong argument
    // count leaves it as it was.
    if (Count<1>(argc, "tilemap_set_global_mask")) g_TilemapGlobalMask = VVGetUint32(BuiltinArgs(argc, argv), 0);
}

LAYER_BUILTIN(F_TilemapGetGlobalMask)
{
    (void)argv;
    RValue_SetReal(&result, -1);
    if (Count<0>(argc, "tilemap_get_global_mask")) RValue_SetReal(&result, g_TilemapGlobalMask);
}

// The cell-value helpers.
template <uint32_t kBit>
void F_TileSetBit(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Any bit other than flip and mirror is named as rotate, so a further flag would need its own
    // branch.
    const char* name = kBit == kTileFlip ? "tile_set_flip" : kBit == kTileMirror ? "tile_set_mirror" : "tile_set_rotate";
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 2, name)) return;
    const BuiltinArgs args(argc, argv);
    const uint32_t cell = uint32_t(VVGetInt32(args, 0));
    // Works on a bare value and touches no map: the script has to store the returned value itself,
    // for example with tilemap_set. Bits other than kBit pass through unchanged.
    RValue_SetReal(&result, VVGetBool(args, 1) ? (cell | kBit) : (cell & ~kBit));
}

template <uint32_t kBit>
void F_TileGetBit(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Spelled out in full because the wording differs from the bound names: the script calls
    // tile_get_flip, while the message says tilemap_tile_get_flip.
    const char* message = kBit == kTileFlip     ? "tilemap_tile_get_flip() - wrong number of arguments"
                          : kBit == kTileMirror ? "tilemap_tile_get_mirror() - wrong number of arguments"
                                                : "tilemap_tile_get_rotate() - wrong number of arguments";
    RValue_SetReal(&result, -1);
    if (!LayerBuiltin_Count(argc, 1, "", message)) return;
    // The answer is 1 or 0, not the value of the bit itself.
    RValue_SetReal(&result, (uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)) & kBit) != 0 ? 1 : 0);
}

LAYER_BUILTIN(F_TileSetEmpty)
{
    RValue_SetReal(&result, -1);
    // Clears the index and keeps every bit outside kTileIndexMask. tile_get_empty answers 1 for
    // the value this returns.
    if (Count<1>(argc, "tile_set_empty"))
        RValue_SetReal(&result, uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)) & ~kTileIndexMask);
}

LAYER_BUILTIN(F_TileSetIndex)
{
    RValue_SetReal(&result, -1);
    if (!Count<2>(argc, "tile_set_index")) return;
    const BuiltinArgs args(argc, argv);
    // The old index is cleared before the new one goes in, since a plain OR would mix them: 5 over
    // 2 would give 7. The bits outside the index mask are carried over from the old value.
    RValue_SetReal(&result, (uint32_t(VVGetInt32(args, 0)) & ~kTileIndexMask) | uint32_t(VVGetInt32(args, 1)));
}

LAYER_BUILTIN(F_TileGetEmpty)
{
    RValue_SetReal(&result, -1);
    // Empty means index 0 and nothing more, so a value with flag bits set but index 0 still counts
    // as empty.
    if (LayerBuiltin_Count(argc, 1, "", "tilemap_tile_get_empty() - wrong number of arguments"))
        RValue_SetReal(&result, (uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)) & kTileIndexMask) == 0 ? 1 : 0);
}

LAYER_BUILTIN(F_TileGetIndex)
{
    RValue_SetReal(&result, -1);
    if (LayerBuiltin_Count(argc, 1, "", "tilemap_tile_get_index() - wrong number of arguments"))
        RValue_SetReal(&result, uint32_t(VVGetInt32(BuiltinArgs(argc, argv), 0)) & kTileIndexMask);
}

LAYER_BUILTIN(F_DrawTile)
{
    RValue_SetReal(&result, -1);
    if (!Count<5>(argc, "draw_tile")) return;
    const BuiltinArgs args(argc, argv);
    // Takes a tile set and a cell value directly, with no map involved. That is why the index
    // below is cut out with kTileIndexMask and not with Tilemap_CellIndex, which wants a map.
    const int32_t tileset = VVGetInt32(args, 0);
    const uint32_t cell = uint32_t(VVGetInt32(args, 1));
    const CBackground* set = TileSet(tileset);
    if (set == nullptr) {
        LayerBuiltin_Report("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    // Index tileCount is already one too many. Without the mask, flag bits would make the value
    // look like a huge index.
    if ((cell & kTileIndexMask) >= uint32_t(set->tileCount)) {
        LayerBuiltin_Report("draw_tile() - tile index outside tile set count\n");
        return;
    }
    // The whole cell value is handed on, not just the index, so its flag bits reach the drawing
    // code.
    Layer_DrawTile(tileset, cell, VVGetFloat(args, 2), VVGetFloat(args, 3), VVGetFloat(args, 4));
}

} // namespace

// Makes the builtins callable from scripts by binding each name to its routine.
void Function_Tilemap_Register()
{
    // The template arguments pick the variant, so several names can share one body. The routines
    // carry their names again in their messages, so a rename has to be made in both places.
    const std::pair<const char*, TRoutine> routines[] = {
        {"layer_tilemap_get_id", F_LayerTilemapGetId},
        {"layer_tilemap_exists", F_LayerTilemapExists},
        {"layer_tilemap_create", F_LayerTilemapCreate},
        {"layer_tilemap_destroy", F_LayerTilemapDestroy},
        {"tilemap_tileset", F_TilemapTileset},
        {"tilemap_x", F_TilemapX},
        {"tilemap_y", F_TilemapY},
        {"tilemap_get_tileset", F_TilemapGetTileset},
        {"tilemap_get_x", F_TilemapGetX},
        {"tilemap_get_y", F_TilemapGetY},
        {"tilemap_get_width", F_TilemapGetWidth},
        {"tilemap_get_height", F_TilemapGetHeight},
        {"tilemap_get_tile_width", F_TilemapGetTileSize<true>},
        {"tilemap_get_tile_height", F_TilemapGetTileSize<false>},
        {"tilemap_set_width", F_TilemapSetWidth},
        {"tilemap_set_height", F_TilemapSetHeight},
        {"tilemap_get_frame", F_TilemapGetFrame},
        {"tilemap_set_mask", F_TilemapSetMask},
        {"tilemap_get_mask", F_TilemapGetMask},
        {"tilemap_set", F_TilemapSet},
        {"tilemap_set_at_pixel", F_TilemapAtPixel<PixelUse::Set>},
        {"tilemap_get", F_TilemapGet},
        {"tilemap_get_at_pixel", F_TilemapAtPixel<PixelUse::Get>},
        {"tilemap_get_cell_x_at_pixel", F_TilemapAtPixel<PixelUse::Column>},
        {"tilemap_get_cell_y_at_pixel", F_TilemapAtPixel<PixelUse::Row>},
        {"tilemap_clear", F_TilemapClear},
        {"draw_tilemap", F_DrawTilemap},
        {"tilemap_set_global_mask", F_TilemapSetGlobalMask},
        {"tilemap_get_global_mask", F_TilemapGetGlobalMask},
        {"tile_set_empty", F_TileSetEmpty},
        {"tile_set_index", F_TileSetIndex},
        {"tile_set_flip", F_TileSetBit<kTileFlip>},
        {"tile_set_mirror", F_TileSetBit<kTileMirror>},
        {"tile_set_rotate", F_TileSetBit<kTileRotate>},
        {"tile_get_empty", F_TileGetEmpty},
        {"tile_get_index", F_TileGetIndex},
        {"tile_get_flip", F_TileGetBit<kTileFlip>},
        {"tile_get_mirror", F_TileGetBit<kTileMirror>},
        {"tile_get_rotate", F_TileGetBit<kTileRotate>},
        {"draw_tile", F_DrawTile},
    };
    // The table is local, but its names are string literals, which stay valid after this function
    // returns.
    for (const auto& [name, routine] : routines) Function_Bind(name, routine);
}
