/*
 * Connects room and tile drawing to the background table: two adapters look up an index and draw
 * what it names, and the installer hands them over as hooks.
 */
#include "world/Room_Backgrounds.h"

#include <cstdint>

#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"
#include "world/Tile_Main.h"

namespace {

void DrawSlot(const RoomBackground& slot, float left, float top, float width, float height)
{
    CBackground* background = Background_Get(slot.index);
    if (background == nullptr) return;
    CBackground_DrawTiled(background, slot.x, slot.y, slot.xscale, slot.yscale, slot.tileH, slot.tileV, left, top,
                          width, height, uint32_t(slot.blend), slot.alpha);
}

void DrawPart(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height, float x, float y, float xscale,
              float yscale, int32_t blend, float alpha)
{
    CBackground* background = Background_Get(index);
    if (background == nullptr) return;
    CBackground_DrawPart(background, float(left), float(top), float(width), float(height), x, y, xscale, yscale,
                         uint32_t(blend), alpha);
}

} // namespace

void Background_InstallRoomHooks()
{
    // Starts from the hooks already set, because Room_SetDrawHooks replaces the whole set: passing
    // a fresh one would drop the others, such as those for particles and the mouse position.
    RoomDrawHooks hooks = Room_GetDrawHooks();
    hooks.drawBackgroundTiled = DrawSlot;
    hooks.drawBackgroundPart = DrawPart;
    Room_SetDrawHooks(hooks);
    Tile_SetBackgroundExists(Background_Exists);
}
