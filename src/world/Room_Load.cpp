// The ROOM reader: one template room per entry, with its backgrounds, views,
// stored instance and tile records, creation code and physics settings. Every
// count and offset is checked against the game data before it is used.
#include <cstdio>
#include <string>

#include "code/Code_Main.h"
#include "code/GameData_Info.h"
#include "foundation/ByteReader.h"
#include "foundation/Shell_Services.h"
#include "world/Layer_Load.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

std::string Problem(const char* format, uint32_t a, uint32_t b)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// A list is a count followed by that many offsets, each counted from the start of data and not
// from the list. One reader per record is appended to records, and an empty return string means
// success. After a failure records can hold the readers gathered so far.
std::string Room_ReadList(const ByteReader& data, uint32_t offset, size_t recordSize, const char* what,
                          std::vector<ByteReader>& records)
{
    ByteReader list = data.From(offset, "ROOM");
    uint32_t count = 0;
    if (!list.u32(count)) return std::string(what) + " list lies outside the data";
    // Four bytes per offset must be there before the loop starts. This stops a huge count early
    // and is why the reads inside the loop go unchecked.
    if (!list.require(count, 4)) return Problem("%u ", count) + what + " records do not fit the data";
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        list.u32(at);
        // The window must cover the whole record, which lets callers read its fields without
        // testing each read.
        ByteReader record = data.Window(at, recordSize, "ROOM");
        if (!record.ok()) return std::string(what) + Problem(" %u lies outside the data", i);
        records.push_back(record);
    }
    return {};
}

namespace {

constexpr int32_t kPhysicsVersion = 6;

// Forty bytes are ten 32-bit words, read in one go and shared out by position. With eleven
// records, all eleven must lie inside the data, but the last three are not stored, as a room has
// eight places.
std::string ReadBackgrounds(const ByteReader& data, uint32_t offset, CRoom* room)
{
    std::vector<ByteReader> records;
    std::string problem = Room_ReadList(data, offset, 40, "background", records);
    if (!problem.empty()) return problem;
    for (size_t i = 0; i < records.size() && i < 8; ++i) {
        int32_t f[10];
        for (int32_t& word : f) records[i].s32(word);
        RoomBackground& b = room->m_Backgrounds[i];
        b.visible = f[0] != 0;
        b.foreground = f[1] != 0;
        b.index = f[2];
        b.x = float(f[3]);
        b.y = float(f[4]);
        b.tileH = f[5] != 0;
        b.tileV = f[6] != 0;
        b.speedH = float(f[7]);
        b.speedV = float(f[8]);
        b.blend = 0xFFFFFF;
        b.alpha = 1.0f;
    }
    return {};
}

std::string ReadViews(const ByteReader& data, uint32_t offset, CRoom* room)
{
    std::vector<ByteReader> records;
    std::string problem = Room_ReadList(data, offset, 56, "view", records);
    if (!problem.empty()) return problem;
    for (size_t i = 0; i < records.size() && i < 8; ++i) {
        int32_t f[14];
        for (int32_t& word : f) records[i].s32(word);
        RoomView& v = room->m_Views[i];
        v.visible = f[0] != 0;
        v.viewX = float(f[1]);
        v.viewY = float(f[2]);
        v.viewW = float(f[3]);
        v.viewH = float(f[4]);
        v.portX = f[5];
        v.portY = f[6];
        v.portW = f[7];
        v.portH = f[8];
        v.angle = 0.0f;
        v.borderH = f[9];
        v.borderV = f[10];
        v.speedH = f[11];
        v.speedV = f[12];
        v.objectFollowing = f[13];
        // The camera is made from the view's finished fields, so this stays the last step.
        // Room_Clear later destroys it by the id kept here.
        if (g_NewerRuntimeModel) v.cameraId = World_CameraFromView(v);
    }
    return {};
}

// Stores records and creates no instance; Room_CopyFrom builds those for a running copy. A bad
// code index leaves the earlier records in the room, which Room_Load then destroys.
std::string ReadInstances(const ByteReader& data, uint32_t offset, CRoom* room)
{
    std::vector<ByteReader> records;
    std::string problem = Room_ReadList(data, offset, 40, "instance", records);
    if (!problem.empty()) return problem;
    room->m_InstanceRecords.reserve(records.size());
    for (ByteReader& r : records) {
        RoomInstanceRecord record;
        int32_t creation = -1, preCreate = -1;
        r.s32(record.x);
        r.s32(record.y);
        r.s32(record.objectIndex);
        r.s32(record.id);
        r.s32(creation);
        r.f32(record.xscale);
        r.f32(record.yscale);
        r.u32(record.colour);
        r.f32(record.rotation);
        r.s32(preCreate);
        // -1 is no code; a lower index is no entry, and would run nothing.
        if (creation < -1 || preCreate < -1)
            return "instance " + std::to_string(record.id) + ": " +
                   (creation < -1 ? "creation" : "pre-create") + " code index " +
                   std::to_string(creation < -1 ? creation : preCreate) + " is no code entry";
        // The code fields become places of the code table, which owns the code.
        record.creationCode = Code_AddToTable(creation, 0, LinkCodeKind::InstanceCreation);
        record.preCreateCode = Code_AddToTable(preCreate, 0, LinkCodeKind::InstanceCreation);
        room->m_InstanceRecords.push_back(record);
    }
    return {};
}

// Tiles stay raw 48-byte records, in the layout Room_AddTile also writes.
std::string ReadTiles(const ByteReader& data, uint32_t offset, CRoom* room)
{
    std::vector<ByteReader> records;
    std::string problem = Room_ReadList(data, offset, 48, "tile", records);
    if (!problem.empty()) return problem;
    room->m_TileRecords.reserve(records.size());
    for (ByteReader& r : records) {
        RoomTileRecord t;
        r.bytes(t.data(), t.size());
        room->m_TileRecords.push_back(t);
    }
    return {};
}

// A non-empty result leaves the room partly filled. The name is handed out early so that a later
// problem can be reported with it.
std::string ReadEntry(const ByteReader& data, uint32_t offset, CRoom* room, const char*& name)
{
    ByteReader r = data.From(offset, "ROOM");
    uint32_t nameOffset = 0, captionOffset = 0, persistent = 0, showColour = 0;
    uint32_t backgrounds = 0, views = 0, instances = 0, tiles = 0;
    int32_t code = -1;
    uint16_t flags = 0, layerFormat = 0;
    // The order of the reads is the layout of the entry: nine 4-byte fields, two 2-byte ones and
    // four list offsets, 56 bytes in all.
    if (!r.u32(nameOffset) || !r.u32(captionOffset) || !r.s32(room->m_Width) || !r.s32(room->m_Height) ||
        !r.s32(room->m_Speed) || !r.u32(persistent) || !r.s32(room->m_Colour) || !r.u32(showColour) ||
        !r.s32(code) || !r.u16(flags) || !r.u16(layerFormat) || !r.u32(backgrounds) || !r.u32(views) ||
        !r.u32(instances) || !r.u32(tiles))
        return "entry runs past the data";
    const char* caption = nullptr;
    if (!r.textAt(nameOffset, name)) return "name lies outside the data";
    if (!r.textAt(captionOffset, caption)) return "caption lies outside the data";
    room->m_Caption = caption != nullptr ? caption : "";
    room->m_Persistent = persistent != 0;
    room->m_ShowColour = showColour != 0;
    if (code < -1) return "creation code index " + std::to_string(code) + " is no code entry";
    room->m_pCode = Code_GetByIndex(Code_AddToTable(code, 0, LinkCodeKind::RoomCreation));
    // The third bit works the other way round: set, it turns clearing off. Flags of 5 give views
    // enabled, no clearing of the view background and no clearing of the display buffer.
    room->m_ViewsEnabled = (flags & 1) != 0;
    room->m_ClearViewBackground = (flags & 2) != 0;
    room->m_ClearDisplayBuffer = (flags & 4) == 0;
    if (g_GameDataHeader.version >= kPhysicsVersion) {
        uint32_t physics = 0;
        float gravityX = 0.0f, gravityY = 0.0f;
        if (!r.u32(physics) || !r.skip(16) || !r.f32(gravityX) || !r.f32(gravityY) ||
            !r.f32(room->m_PhysicsPixToMeters))
            return "physics settings run past the data";
        room->m_PhysicsWorld = physics != 0;
        // Whole numbers, truncated toward zero; a float outside int32 is refused.
        if (!(gravityX > -2147483648.0f && gravityX < 2147483648.0f && gravityY > -2147483648.0f &&
              gravityY < 2147483648.0f))
            return "gravity out of range";
        // A gravity of 9.8 is stored as 9 and -0.5 as 0. The test above also turns away NaN, since
        // comparisons with it are false.
        room->m_PhysicsGravityX = int32_t(gravityX);
        room->m_PhysicsGravityY = int32_t(gravityY);
        // Comes after speed, scale and gravity are set, because the world is created from them.
        Room_CreatePhysicsWorld(room);
    }
    uint32_t layers = 0;
    // The 56 bytes above plus a physics block of 32 (a word, 16 skipped bytes and three floats)
    // put the layer offset at byte 88. Seeking there makes the read independent of whether the
    // physics block was read.
    if (layerFormat >= 2 && (!r.seek(88) || !r.u32(layers))) return "layer list offset runs past the data";
    std::string problem = ReadBackgrounds(data, backgrounds, room);
    if (problem.empty()) problem = ReadViews(data, views, room);
    if (problem.empty()) problem = ReadInstances(data, instances, room);
    if (problem.empty()) problem = ReadTiles(data, tiles, room);
    if (problem.empty() && layerFormat >= 2) problem = Room_LoadLayers(data, layers, room);
    return problem;
}

} // namespace

// A room's index is the place of its offset in the chunk. Loading first empties all room state,
// and a single bad entry drops the rooms already loaded too, so a failure never leaves half a set
// behind.
bool Room_Load(ByteReader& chunk)
{
    Room_Init();
    uint32_t count = 0;
    if (!chunk.u32(count)) return chunk.fail("no room count");
    if (!chunk.require(count, 4)) return chunk.fail("%u rooms do not fit the chunk", count);
    const ByteReader data(chunk.block(), chunk.blockSize(), "ROOM");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.u32(offset);
        if (offset == 0) {
            // A zero offset still takes up a slot, which keeps the indices of later rooms right.
            Room_SetSlot(int32_t(i), nullptr, nullptr);
            continue;
        }
        CRoom* room = Room_Construct();
        const char* name = nullptr;
        std::string problem = ReadEntry(data, offset, room, name);
        if (!problem.empty()) {
            // This room has no slot yet, so Room_Init would not reach it and it is destroyed by
            // hand.
            Room_Destroy(room);
            Room_Init();
            return chunk.fail("room %u%s%s (entry at %u): %s", i, name != nullptr ? " " : "",
                              name != nullptr ? name : "", offset, problem.c_str());
        }
        Room_SetSlot(int32_t(i), room, name);
    }
    // Set after the rooms, because Room_Init empties the order.
    Room_LoadOrder(g_GameDataHeader.roomOrder);
    return true;
}
