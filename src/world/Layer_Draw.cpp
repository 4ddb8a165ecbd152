/*
 * Turns a room's layer list into draw calls. Layer_DrawRoom walks the list from its tail, and
 * DrawElement sends each element by its kind to a helper, to the particle hook or to the caller's
 * instance callback. Room tile maps, free-standing tile maps and single tiles all end in DrawCell,
 * so animation and turning act alike in the three. Layer offsets are added at the moment of
 * drawing and not written back to the elements.
 */
#include "world/Layer_Draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Layer_Main.h"
#include "world/Layer_Script.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"

namespace {

// Layer scripts around the elements run as part of the normal draw event.
constexpr int32_t kLayerDrawSubtype = 0;

// Blends of backgrounds and sprites are game colours (red low); drawing takes
// red high. Tile elements store red high already.
uint32_t DrawColour(uint32_t gameColour)
{
    // Pure red shows the swap: 0x0000FF becomes 0xFF0000. The mask clears the top byte because
    // alpha travels to the draw calls as its own argument.
    return Colour_SwapRedBlue(gameColour) & 0xFFFFFFu;
}

int32_t Frame(float index)
{
    // Floored before the cast, since a plain cast rounds towards zero: -0.5 gives frame -1, not 0,
    // and 2.9 gives 2.
    return Real_TruncToInt32(std::floor(index));
}

void DrawBackground(const CLayer* layer, const CLayerBackgroundData* d, const RoomDrawRect& view)
{
    if (!d->visible) return;
    CSprite* sprite = Sprite_Data(d->spriteIndex);
    if (sprite == nullptr) return;
    const uint32_t colour = DrawColour(d->blend);
    const float x = layer->xoffset, y = layer->yoffset;
    // Stretching takes the size of the view but starts at the layer's offsets, not at the view's
    // corner. The scales and the two tiling flags play no part in this branch.
    if (d->stretch) {
        CSprite_DrawStretched(sprite, Frame(d->imageIndex), x, y, view.right - view.left, view.bottom - view.top,
                              colour, d->alpha);
        return;
    }
    CSprite_DrawTiled(sprite, Frame(d->imageIndex), x, y, d->xscale, d->yscale, d->htiled, d->vtiled, view.left,
                      view.top, view.right - view.left, view.bottom - view.top, colour, d->alpha);
}

void DrawSprite(const CLayer* layer, const CLayerSpriteElement* s)
{
    CSprite* sprite = Sprite_Data(s->spriteIndex);
    if (sprite == nullptr) return;
    CSprite_DrawExt(sprite, Frame(s->imageIndex), s->x + layer->xoffset, s->y + layer->yoffset, s->xscale, s->yscale,
                    s->angle, DrawColour(s->blend), s->alpha);
}

void DrawTileElement(const CLayer* layer, const CLayerTileElement* t)
{
    if (!t->visible) return;
    const float x = t->x + layer->xoffset, y = t->y + layer->yoffset;
    // One index field serves both resource kinds. The sprite is tried first, so where a sprite and
    // a background share an index the sprite is drawn.
    if (CSprite* sprite = Sprite_Data(t->index)) {
        CSprite_DrawPart(sprite, 0, float(t->left), float(t->top), float(t->width), float(t->height), x, y, t->xscale,
                         t->yscale, t->blend & 0xFFFFFFu, t->alpha);
        return;
    }
    if (CBackground* background = Background_Exists(t->index) ? Background_Get(t->index) : nullptr)
        CBackground_DrawPart(background, float(t->left), float(t->top), float(t->width), float(t->height), x, y,
                             t->xscale, t->yscale, t->blend & 0xFFFFFFu, t->alpha);
}

// The tile an animated tile shows at the frame.
uint32_t AnimatedTile(const CBackground* set, uint32_t tile, float frame)
{
    // A set without an animation table, or with a single frame per tile, shows the tile itself.
    if (set->framesPerTile <= 1 || set->tileFrames == nullptr || set->tileCount <= 0) return tile;
    // The remainder keeps the sign of the frame, so the next line lifts a negative one back into
    // range. With 4 frames per tile, tile 5 at frame 6.7 gives step 2 and entry 5 * 4 + 2 = 22;
    // frame -1 gives step -1, which becomes 3.
    const int64_t step = int64_t(std::floor(frame)) % set->framesPerTile;
    const int64_t at = int64_t(tile) * set->framesPerTile + (step < 0 ? step + set->framesPerTile : step);
    // A tile number past the table falls back to itself instead of reading outside. The 64-bit
    // product keeps a large tile number from wrapping round into the valid range.
    if (at < 0 || at >= int64_t(set->tileCount) * set->framesPerTile) return tile;
    uint32_t shown;
    // Copied as bytes, so the table needs no particular alignment.
    std::memcpy(&shown, set->tileFrames + at * 4, 4);
    return shown;
}

// One tile with its top-left at (x, y): the mirror, flip and rotate bits
// turn it within its cell.
void DrawCell(CBackground* set, uint32_t cell, uint32_t index, float frame, float x, float y)
{
    // Animation replaces only the index; the mirror, flip and rotate bits still come from the
    // original cell.
    const uint32_t tile = AnimatedTile(set, index, frame);
    const int32_t columns = set->tileColumns > 0 ? set->tileColumns : 1;
    const float w = float(set->tileWidth), h = float(set->tileHeight);
    // Each tile in the sheet has a border on both sides, so the step from tile to tile is the
    // width plus two borders. With 8 columns, width 16 and borderX 2, tile 10 sits in column 2,
    // and its left edge is 2 * 20 + 2 = 42.
    const float left = float(int32_t(tile) % columns) * (w + 2.0f * float(set->borderX)) + float(set->borderX);
    const float top = float(int32_t(tile) / columns) * (h + 2.0f * float(set->borderY)) + float(set->borderY);
    const float sx = (cell & kTileMirror) != 0 ? -1.0f : 1.0f;
    const float sy = (cell & kTileFlip) != 0 ? -1.0f : 1.0f;
    const bool rotate = (cell & kTileRotate) != 0;
    // Drawn scaled, then turned a quarter clockwise about its origin; the
    // origin moves so that the turned tile covers the cell again.
    float minX = 0.0f, minY = 0.0f;
    // Runs the four corners through the same scale and turn to find how far the tile reaches left
    // of and above its origin. For a 16 x 16 tile that is only mirrored, x runs from -16 to 0, so
    // minX is -16 and the origin moves to x + 16. Rotation alone gives the same shift, this time
    // from the height.
    for (float cx : {0.0f, w})
        for (float cy : {0.0f, h}) {
            const float px = cx * sx, py = cy * sy;
            const float rx = rotate ? -py : px, ry = rotate ? px : py;
            minX = std::min(minX, rx);
            minY = std::min(minY, ry);
        }
    // The angle counts counter-clockwise, so 270 degrees is the quarter turn clockwise that the
    // corner loop worked out.
    CBackground_DrawGeneral(set, left, top, w, h, x - minX, y - minY, sx, sy, rotate ? 270.0f : 0.0f, 0xFFFFFF,
                            0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
}

// A set with a zero or negative tile size counts as absent, because DrawMap divides by both sizes.
CBackground* TileSet(int32_t index)
{
    CBackground* set = Background_Exists(index) ? Background_Get(index) : nullptr;
    return set != nullptr && set->tileWidth > 0 && set->tileHeight > 0 ? set : nullptr;
}

// Only the cells that touch the view are drawn.
void DrawMap(const CLayerTilemapElement* map, float x, float y, const RoomDrawRect* view)
{
    CBackground* set = TileSet(map->tileset);
    if (set == nullptr || map->cells.empty()) return;
    // All four bounds are inclusive. With a null view they stay as they are and the whole map is
    // drawn.
    int32_t firstColumn = 0, lastColumn = map->width - 1, firstRow = 0, lastRow = map->height - 1;
    if (view != nullptr) {
        const float w = float(set->tileWidth), h = float(set->tileHeight);
        // Flooring keeps cells that are only partly in view: an offset of 100 with size 16 gives
        // cell 6. The clamp comes before the cast because casting a float outside the int range is
        // undefined. Its lower end is -1, not 0, so a view wholly left of or above the map gives a
        // last cell of -1 and the loops do not run.
        auto cellAt = [](float offset, float size) { return int32_t(std::clamp(std::floor(offset / size), -1.0f, 1e9f)); };
        firstColumn = std::max(firstColumn, cellAt(view->left - x, w));
        lastColumn = std::min(lastColumn, cellAt(view->right - x, w));
        firstRow = std::max(firstRow, cellAt(view->top - y, h));
        lastRow = std::min(lastRow, cellAt(view->bottom - y, h));
    }
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            const uint32_t cell = map->cells[size_t(row) * size_t(map->width) + size_t(column)];
            const uint32_t index = Tilemap_CellIndex(map, cell);
            // Index 0 is the empty cell. An index past the set, for instance after a change to a
            // smaller tile set, is passed over too.
            if (index == 0 || index >= uint32_t(set->tileCount)) continue;
            DrawCell(set, cell, index, map->frame, x + float(column * set->tileWidth),
                     y + float(row * set->tileHeight));
        }
}

// The tiles of an old-style tile map, each cut from its background.
void DrawOldTiles(const CLayer* layer, const CLayerOldTilemapElement* map, const RoomDrawRect& view)
{
    for (const RoomTile& tile : map->tiles) {
        if (!tile.visible || !Background_Exists(tile.background)) continue;
        const float x = tile.x + layer->xoffset, y = tile.y + layer->yoffset;
        // A negative scale makes the tile reach left or up, so the edges are put in order for the
        // view test: x 100, width 32 and scale -1 give 68 to 100. The draw call still gets the
        // unswapped position, as the scale there does the mirroring.
        float x1 = x, x2 = x + float(tile.width) * tile.xscale;
        float y1 = y, y2 = y + float(tile.height) * tile.yscale;
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        if (x2 < view.left || x1 > view.right || y2 < view.top || y1 > view.bottom) continue;
        CBackground_DrawPart(Background_Get(tile.background), float(tile.left), float(tile.top), float(tile.width),
                             float(tile.height), x, y, tile.xscale, tile.yscale, uint32_t(tile.blend) & 0xFFFFFFu,
                             tile.alpha);
    }
}

// One element; false at a deactivated instance, which ends the layer's walk.
bool DrawElement(const CLayer* layer, CLayerElement* e, const RoomDrawRect& view, LayerDrawInstance drawInstance)
{
    switch (e->kind) {
    case kLayerBackground:
        if (const CLayerBackgroundData* d = static_cast<CLayerBackgroundElement*>(e)->data)
            DrawBackground(layer, d, view);
        break;
    case kLayerInstance: {
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        // An element whose instance has not been bound yet has no pointer. It is skipped without
        // ending the walk.
        if (instance == nullptr) break;
        if (instance->deactivated) return false;
        drawInstance(instance);
        break;
    }
    case kLayerOldTilemap: DrawOldTiles(layer, static_cast<CLayerOldTilemapElement*>(e), view); break;
    case kLayerSprite: DrawSprite(layer, static_cast<CLayerSpriteElement*>(e)); break;
    case kLayerTilemap: {
        const auto* map = static_cast<CLayerTilemapElement*>(e);
        DrawMap(map, map->x + layer->xoffset, map->y + layer->yoffset, &view);
        break;
    }
    case kLayerTile: DrawTileElement(layer, static_cast<CLayerTileElement*>(e)); break;
    case kLayerParticles:
        // The particle hook is optional; without it such elements draw nothing.
        if (auto draw = Room_GetDrawHooks().particleDrawElement) draw(static_cast<CLayerParticleElement*>(e)->systemId);
        break;
    default: break;
    }
    return true;
}

} // namespace

// There is no map here, so neither a map's mask nor the global mask applies, and index 0 is drawn
// like any other tile.
void Layer_DrawTile(int32_t tileset, uint32_t cell, float frame, float x, float y)
{
    CBackground* set = TileSet(tileset);
    const uint32_t index = cell & kTileIndexMask;
    if (set != nullptr && index < uint32_t(set->tileCount)) DrawCell(set, cell, index, frame, x, y);
}

// The position is final: neither the map's own x and y nor its layer's offsets are added.
void Layer_DrawTilemap(const CLayerTilemapElement* map, float x, float y)
{
    if (map != nullptr) DrawMap(map, x, y, nullptr);
}

// Relies on the layer list running from the smallest depth to the greatest, which is why the walk
// starts at the tail. An invisible layer is skipped before its scripts, so neither its begin nor
// its end script runs.
void Layer_DrawRoom(CRoom* room, const RoomDrawRect& view, LayerDrawInstance drawInstance)
{
    for (CLayer* layer = room->m_Layers.last; layer != nullptr; layer = layer->prev) {
        if (!layer->visible) continue;
        GR_SetDepth(float(g_LayerForceDepth ? g_LayerForcedDepth : layer->depth));
        Layer_BeginDraw(layer, EVENT_DRAW, kLayerDrawSubtype);
        // Leaving this loop early ends only the element walk; Layer_EndDraw still follows, so
        // begin and end stay paired.
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            // Deactivated instances sit at the tail: nothing after them draws.
            if (!DrawElement(layer, e, view, drawInstance)) break;
        }
        Layer_EndDraw(layer, EVENT_DRAW, kLayerDrawSubtype);
    }
}
