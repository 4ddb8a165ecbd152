#include "world/Game_Save.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Variable_Global.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "world/Game_SaveGlobals.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "data/RValue_Serialise.h"
#include "draw/Camera_Class.h"
#include "foundation/Console.h"
#include "foundation/Error_Report.h"
#include "foundation/Game_State.h"
#include "foundation/Hash.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Layer_Save.h"
#include "world/Save_Stream.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"

GameSaveServices g_GameSaveServices;

namespace {

constexpr int32_t kSaveBufferSize = 131072;

// ---- Writing ----------------------------------------------------------------

const char* CaptionText(RefString* caption)
{
    return caption != nullptr && caption->text != nullptr ? caption->text : "";
}

void WriteState(IBuffer* b)
{
    PutS32(b, kSaveFormat);
    PutS32(b, g_GameId);
    PutS32(b, g_CurrentRoomIndex);
    PutS32(b, g_PendingRoomChange);
    PutS32(b, g_TransitionKind);
    PutS32(b, g_Score);
    PutFlag(b, g_ShowScore);
    PutFlag(b, g_CaptionChanged);
    PutText(b, CaptionText(g_CaptionScore));
    PutS32(b, g_Lives);
    PutFlag(b, g_ShowLives);
    PutText(b, CaptionText(g_CaptionLives));
    PutF64(b, g_Health);
    PutFlag(b, g_ShowHealth);
    PutText(b, CaptionText(g_CaptionHealth));
    PutS32(b, g_CursorSprite);
    PutS32(b, g_GameSaveServices.stepCounter != nullptr ? g_GameSaveServices.stepCounter() : 0);
    PutFlag(b, g_GameSaveServices.drawEventsEnabled == nullptr || g_GameSaveServices.drawEventsEnabled());
}

void WriteInstance(IBuffer* b, CInstance* in)
{
    Instance_RefreshBBox(in);
    PutS32(b, in->id);
    PutFlag(b, in->deactivated != 0);
    PutS32(b, in->object_index);
    PutS32(b, in->sprite_index);
    for (float v : {in->image_index, in->image_speed, in->image_xscale, in->image_yscale, in->image_angle,
                    in->image_alpha})
        PutF32(b, v);
    PutU32(b, uint32_t(in->image_blend));
    PutS32(b, in->mask_index);
    PutF32(b, in->depth);
    PutFlag(b, in->bbox_precise != 0);
    for (float v : {in->x, in->y, in->xstart, in->ystart, in->xprevious, in->yprevious, in->direction, in->speed,
                    in->friction, in->gravity_direction, in->gravity, in->hspeed, in->vspeed})
        PutF32(b, v);
    for (int32_t v : {in->bbox_left, in->bbox_right, in->bbox_top, in->bbox_bottom}) PutS32(b, v);
    PutFlag(b, in->visible != 0);
    PutFlag(b, in->solid != 0);
    PutFlag(b, in->persistent != 0);
    for (int32_t alarm : in->alarm) PutS32(b, alarm);
    PutFlag(b, in->marked != 0);
    PutS32(b, in->path_index);
    for (float v : {in->path_position, in->path_positionprevious, in->path_speed, in->path_scale,
                    in->path_orientation})
        PutF32(b, v);
    PutS32(b, in->path_endaction);
    PutF32(b, in->path_xstart);
    PutF32(b, in->path_ystart);
    PutS32(b, in->timeline_index);
    PutF32(b, in->timeline_positionprevious);
    PutF32(b, in->timeline_position);
    PutF32(b, in->timeline_speed);
    PutFlag(b, in->timeline_running != 0);
    PutFlag(b, in->timeline_loop != 0);
    PutFlag(b, in->outside_room != 0);
    PutS32(b, in->layer);
    // The count is written even when it is 0: an instance holds the slots of
    // the names known when it was made, and a load makes it with those known
    // then, so neither side can tell from its own instance whether it is there.
    PutS32(b, in->m_slotCount);
    for (int32_t slot = 0; slot < in->m_slotCount; ++slot) {
        RValue* cell = Variable_SlotCell(in, slot);
        RValue unset = {{0.0}, 0, VALUE_UNSET};
        RValue_Serialise(cell != nullptr ? cell : &unset, b);
    }
}

void WriteRoom(IBuffer* b, CRoom* room)
{
    PutText(b, room->m_Caption.c_str());
    PutS32(b, room->m_Width);
    PutS32(b, room->m_Height);
    PutS32(b, room->m_Speed);
    PutFlag(b, room->m_Persistent);
    PutU32(b, uint32_t(room->m_Colour));
    PutFlag(b, room->m_ShowColour);
    PutText(b, room->m_CodeText.c_str());
    for (const RoomBackground& g : room->m_Backgrounds) {
        PutFlag(b, g.visible);
        PutFlag(b, g.foreground);
        PutS32(b, g.index);
        PutF32(b, g.x);
        PutF32(b, g.y);
        PutFlag(b, g.tileH);
        PutFlag(b, g.tileV);
        PutF32(b, g.speedH);
        PutF32(b, g.speedV);
        PutF32(b, g.xscale);
        PutF32(b, g.yscale);
        PutS32(b, g.blend);
        PutF32(b, g.alpha);
    }
    PutFlag(b, room->m_ViewsEnabled);
    for (const RoomView& v : room->m_Views) {
        PutFlag(b, v.visible);
        for (float f : {v.viewX, v.viewY, v.viewW, v.viewH}) PutS32(b, Real_TruncToInt32(f));
        for (int32_t i : {v.portX, v.portY, v.portW, v.portH}) PutS32(b, i);
        PutF32(b, v.angle);
        for (int32_t i : {v.borderH, v.borderV, v.speedH, v.speedV, v.objectFollowing, v.surfaceId, v.cameraId})
            PutS32(b, i);
    }
    PutS32(b, room->m_Tiles.count);
    for (int32_t i = 0; i < room->m_Tiles.count; ++i) {
        const RoomTile& t = room->m_Tiles.tiles[i];
        PutF32(b, t.x);
        PutF32(b, t.y);
        for (int32_t v : {t.background, t.left, t.top, t.width, t.height}) PutS32(b, v);
        PutF32(b, t.depth);
        PutS32(b, t.id);
        PutF32(b, t.xscale);
        PutF32(b, t.yscale);
        PutS32(b, t.blend);
        PutF32(b, t.alpha);
        PutFlag(b, t.visible != 0);
    }
    Room_WriteLayers(b, room);
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated}) {
        int32_t count = 0;
        for (CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next) ++count;
        PutS32(b, count);
        for (CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next) WriteInstance(b, in);
    }
}

// The room held in each slot of the room list: the running room in its own,
// kept persistent rooms in theirs.
CRoom* RoomInSlot(size_t slot)
{
    if (Run_Room != nullptr && int32_t(slot) == g_CurrentRoomIndex) return Run_Room;
    return slot < KeptRooms.size() ? KeptRooms[slot] : nullptr;
}

size_t RoomSlotCount()
{
    return std::max({KeptRooms.size(), size_t(std::max(Room_Count(), 0)),
                     size_t(std::max<int64_t>(int64_t(g_CurrentRoomIndex) + 1, 0))});
}

// A physics world is neither saved nor made again by a load, which would
// bring its room back with bodies that never move.
bool AnyRoomUsesPhysics()
{
    for (size_t slot = 0; slot < RoomSlotCount(); ++slot) {
        const CRoom* room = RoomInSlot(slot);
        if (room != nullptr && room->m_pPhysicsWorld != nullptr) return true;
    }
    return false;
}

void WriteRooms(IBuffer* b)
{
    const size_t slots = RoomSlotCount();
    PutS32(b, int32_t(slots));
    PutS32(b, Instance_GetLastId());
    PutS32(b, Tile_GetLastId());
    for (size_t slot = 0; slot < slots; ++slot) {
        CRoom* room = RoomInSlot(slot);
        PutFlag(b, room != nullptr);
        if (room != nullptr) WriteRoom(b, room);
    }
}

// ---- Reading ----------------------------------------------------------------

// Typed reads that remember the first failure; after one, every read gives 0.
struct SavedState {
    int32_t gameId, currentRoom, pendingRoomChange, transition, score;
    bool showScore, captionChanged;
    std::string captionScore;
    int32_t lives;
    bool showLives;
    std::string captionLives;
    double health;
    bool showHealth;
    std::string captionHealth;
    int32_t cursorSprite, stepCounter;
    bool drawEvents;
};

bool ReadState(SaveReader& r, SavedState& s)
{
    if (r.S32() != kSaveFormat || !r.ok()) return false;
    s.gameId = r.S32();
    s.currentRoom = r.S32();
    s.pendingRoomChange = r.S32();
    s.transition = r.S32();
    s.score = r.S32();
    s.showScore = r.Flag();
    s.captionChanged = r.Flag();
    s.captionScore = r.Text();
    s.lives = r.S32();
    s.showLives = r.Flag();
    s.captionLives = r.Text();
    s.health = r.F64();
    s.showHealth = r.Flag();
    s.captionHealth = r.Text();
    s.cursorSprite = r.S32();
    s.stepCounter = r.S32();
    s.drawEvents = r.Flag();
    return r.ok();
}

void SetCaption(RefString*& caption, const std::string& text)
{
    RefString_Release(caption);
    caption = RefString_CreateN(text.data(), int32_t(text.size()));
}

void ApplyState(const SavedState& s)
{
    g_GameId = s.gameId;
    g_CurrentRoomIndex = s.currentRoom;
    g_PendingRoomChange = s.pendingRoomChange;
    g_TransitionKind = s.transition;
    g_Score = s.score;
    g_ShowScore = s.showScore;
    g_CaptionChanged = s.captionChanged;
    SetCaption(g_CaptionScore, s.captionScore);
    g_Lives = s.lives;
    g_ShowLives = s.showLives;
    SetCaption(g_CaptionLives, s.captionLives);
    g_Health = s.health;
    g_ShowHealth = s.showHealth;
    SetCaption(g_CaptionHealth, s.captionHealth);
    g_CursorSprite = s.cursorSprite;
    if (g_GameSaveServices.setStepCounter != nullptr) g_GameSaveServices.setStepCounter(s.stepCounter);
    if (g_GameSaveServices.setDrawEventsEnabled != nullptr) g_GameSaveServices.setDrawEventsEnabled(s.drawEvents);
}

// Smallest sizes of the records, for the counts read before them.
constexpr int32_t kTileRecordBytes = 14 * 4;
constexpr int32_t kInstanceRecordBytes = 64 * 4;

std::unique_ptr<CInstance> ReadInstance(SaveReader& r)
{
    const int32_t id = r.S32();
    const bool deactivated = r.Flag();
    const int32_t objectIndex = r.S32();
    if (!r.ok()) return nullptr;
    // Not joined to the object's lists until the load is committed.
    auto in = std::make_unique<CInstance>(0.0f, 0.0f, id, objectIndex, false);
    in->deactivated = deactivated ? 1 : 0;
    in->sprite_index = r.S32();
    for (float* v : {&in->image_index, &in->image_speed, &in->image_xscale, &in->image_yscale, &in->image_angle,
                     &in->image_alpha})
        *v = r.F32();
    in->image_blend = int32_t(r.U32());
    in->mask_index = r.S32();
    in->depth = r.F32();
    in->bbox_precise = r.Flag() ? 1 : 0;
    for (float* v : {&in->x, &in->y, &in->xstart, &in->ystart, &in->xprevious, &in->yprevious, &in->direction,
                     &in->speed, &in->friction, &in->gravity_direction, &in->gravity, &in->hspeed, &in->vspeed})
        *v = r.F32();
    for (int32_t* v : {&in->bbox_left, &in->bbox_right, &in->bbox_top, &in->bbox_bottom}) *v = r.S32();
    in->visible = r.Flag() ? 1 : 0;
    in->solid = r.Flag() ? 1 : 0;
    in->persistent = r.Flag() ? 1 : 0;
    for (int32_t& alarm : in->alarm) alarm = r.S32();
    in->marked = r.Flag() ? 1 : 0;
    in->path_index = r.S32();
    for (float* v : {&in->path_position, &in->path_positionprevious, &in->path_speed, &in->path_scale,
                     &in->path_orientation})
        *v = r.F32();
    in->path_endaction = r.S32();
    in->path_xstart = r.F32();
    in->path_ystart = r.F32();
    in->timeline_index = r.S32();
    in->timeline_positionprevious = r.F32();
    in->timeline_position = r.F32();
    in->timeline_speed = r.F32();
    in->timeline_running = r.Flag() ? 1 : 0;
    in->timeline_loop = r.Flag() ? 1 : 0;
    in->outside_room = r.Flag() ? 1 : 0;
    in->layer = r.S32();
    in->sort_depth = in->depth;
    in->bbox_dirty = 0;
    if (!r.ok()) return nullptr;
    const int32_t count = r.Count(1);
    if (r.ok() && count != in->m_slotCount)
        g_pDebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    // Every stored value is read, so the records after it line up; only the
    // instance's own slots are written.
    for (int32_t slot = 0; slot < count && r.ok(); ++slot) {
        RValue value = {{0.0}, 0, VALUE_UNDEFINED};
        if (!RValue_Deserialise(&value, r.buffer())) {
            r.Fail();
            break;
        }
        RValue* cell = slot < in->m_slotCount ? Variable_SlotCell(in.get(), slot) : nullptr;
        if (cell != nullptr) {
            RValue_Release(cell);
            *cell = value;
            Array_FollowMovedOwners(cell, reinterpret_cast<uintptr_t>(&value), 1);
        } else {
            RValue_Release(&value);
        }
    }
    return r.ok() ? std::move(in) : nullptr;
}

// Deletes a room made by the load that was never installed: its instances are
// in no id table, so they are deleted here rather than through the room.
// The cameras a room's views name belong to the loaded camera section (or to
// the one put back): a room that goes must not take them with it.
void ForgetViewCameras(CRoom* room)
{
    if (room == nullptr) return;
    for (RoomView& view : room->m_Views) view.cameraId = -1;
}

void DiscardStagedRoom(CRoom* room)
{
    if (room == nullptr) return;
    ForgetViewCameras(room);
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated}) {
        while (CInstance* in = list->GetFirst()) {
            list->Delete(in, kDisposeKeep);
            delete in;
        }
    }
    Room_Destroy(room);
}

// The rooms read aside, the saved id counters, and why the save is refused
// when the reader can say more than that it is cut or damaged.
struct StagedRooms {
    std::vector<CRoom*> slots;
    int32_t lastInstanceId = 0, lastTileId = 0;
    std::string refusal;
    ~StagedRooms()
    {
        for (CRoom* room : slots) DiscardStagedRoom(room);
    }
};

// An id held twice, or false: ids are found by the room's tables, and two of
// one id would find one of them for both.
bool FindRepeated(std::vector<int32_t> ids, int32_t& repeated)
{
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice == ids.end()) return false;
    repeated = *twice;
    return true;
}

std::string Printed(const char* format, int32_t a, int32_t b = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

bool ReadRoom(SaveReader& r, CRoom* room, int32_t slot, StagedRooms& staged)
{
    room->m_Caption = r.Text();
    room->m_Width = r.S32();
    room->m_Height = r.S32();
    room->m_Speed = r.S32();
    room->m_Persistent = r.Flag();
    room->m_Colour = int32_t(r.U32());
    room->m_ShowColour = r.Flag();
    room->m_CodeText = r.Text();
    for (RoomBackground& g : room->m_Backgrounds) {
        g.visible = r.Flag();
        g.foreground = r.Flag();
        g.index = r.S32();
        g.x = r.F32();
        g.y = r.F32();
        g.tileH = r.Flag();
        g.tileV = r.Flag();
        g.speedH = r.F32();
        g.speedV = r.F32();
        g.xscale = r.F32();
        g.yscale = r.F32();
        g.blend = r.S32();
        g.alpha = r.F32();
    }
    room->m_ViewsEnabled = r.Flag();
    for (RoomView& v : room->m_Views) {
        v.visible = r.Flag();
        for (float* f : {&v.viewX, &v.viewY, &v.viewW, &v.viewH}) *f = float(r.S32());
        for (int32_t* i : {&v.portX, &v.portY, &v.portW, &v.portH}) *i = r.S32();
        v.angle = r.F32();
        for (int32_t* i : {&v.borderH, &v.borderV, &v.speedH, &v.speedV, &v.objectFollowing, &v.surfaceId,
                           &v.cameraId})
            *i = r.S32();
    }
    const int32_t tiles = r.Count(kTileRecordBytes);
    std::vector<int32_t> tileIds;
    for (int32_t i = 0; i < tiles && r.ok(); ++i) {
        RoomTile t{};
        t.x = r.F32();
        t.y = r.F32();
        for (int32_t* v : {&t.background, &t.left, &t.top, &t.width, &t.height}) *v = r.S32();
        t.depth = r.F32();
        t.id = r.S32();
        t.xscale = r.F32();
        t.yscale = r.F32();
        t.blend = r.S32();
        t.alpha = r.F32();
        t.visible = r.Flag() ? 1 : 0;
        if (!r.ok()) break;
        // Tiles keep their ids, and the counter is not touched until the
        // whole save is taken.
        Room_AppendTile(&room->m_Tiles, t);
        tileIds.push_back(t.id);
    }
    if (!r.ok()) return false;
    int32_t repeated = 0;
    if (FindRepeated(std::move(tileIds), repeated)) {
        staged.refusal = Printed("room %d holds tile %d twice", slot, repeated);
        return false;
    }
    if (!Room_ReadLayers(r, room)) return false;
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated}) {
        const int32_t count = r.Count(kInstanceRecordBytes);
        for (int32_t i = 0; i < count && r.ok(); ++i) {
            std::unique_ptr<CInstance> in = ReadInstance(r);
            if (in == nullptr) break;
            // An id below the first instance id names a keyword or an object.
            if (in->id < kInstanceIdBase) return false;
            if (list == &room->m_Active) InstanceList_InsertByDepth(*list, in.release());
            else list->Append(in.release());
        }
    }
    return r.ok();  // instance ids are checked across every room
}

bool ReadRooms(SaveReader& r, StagedRooms& staged)
{
    const int32_t slots = r.Count(4);
    // Never below the last id before the first instance id, so that the
    // next one made is an instance id.
    staged.lastInstanceId = std::max(r.S32(), kInstanceIdBase - 1);
    staged.lastTileId = r.S32();
    staged.slots.assign(size_t(slots), nullptr);
    for (int32_t slot = 0; slot < slots && r.ok(); ++slot) {
        if (!r.Flag()) continue;
        staged.slots[size_t(slot)] = Room_Construct();
        if (!ReadRoom(r, staged.slots[size_t(slot)], slot, staged)) return false;
    }
    if (!r.ok()) return false;
    // An instance id held in two rooms: the carried instance and the kept
    // one of its id would meet in one room at a room change.
    std::vector<int32_t> instanceIds;
    for (const CRoom* room : staged.slots) {
        if (room == nullptr) continue;
        for (const RoomInstanceList* list : {&room->m_Active, &room->m_Deactivated})
            for (const CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next)
                instanceIds.push_back(in->id);
    }
    int32_t repeated = 0;
    if (FindRepeated(std::move(instanceIds), repeated)) {
        staged.refusal = Printed("the saved rooms hold instance %d twice", repeated);
        return false;
    }
    return true;
}

// The room change a frame's end acts on: none, the end or the restart of the
// game, or a room of the game's. A room starts from its template (kept or
// not): any other index would be run as an empty room of no name, and the
// next save would keep the game there.
bool IsRoomChange(int32_t change)
{
    switch (change) {
    case kRoomChangeNone:
    case kRoomChangeEndGame:
    case kRoomChangeRestart:
    case kRoomChangeErrorEnd:
        return true;
    default:
        return Room_Exists(change);
    }
}

// A room the save holds or goes to, which this run of the game has no room
// for: a room made at run time is made again only by the game code that
// made it, and a load does not run that code. A run without it would stand
// in a room that room_exists denies, or keep one that no room_goto reaches.
constexpr const char* kNoSuchRoom = ", which this run of the game does not have (a room made at run time "
                                    "by room_add or room_duplicate is not made by a load)";

std::string MissingRoom(const StagedRooms& staged, int32_t currentRoom, int32_t pendingRoomChange)
{
    if (currentRoom < 0 || size_t(currentRoom) >= staged.slots.size() || staged.slots[size_t(currentRoom)] == nullptr)
        return "the saved game runs no room";
    if (!Room_Exists(currentRoom)) return Printed("the saved game runs room %d", currentRoom) + kNoSuchRoom;
    for (size_t slot = 0; slot < staged.slots.size(); ++slot)
        if (staged.slots[slot] != nullptr && !Room_Exists(int32_t(slot)))
            return Printed("the saved game keeps room %d", int32_t(slot)) + kNoSuchRoom;
    if (!IsRoomChange(pendingRoomChange))
        return Printed("the saved game goes to room %d", pendingRoomChange) + kNoSuchRoom;
    return {};
}

// Replaces every room and instance of the running game with the staged ones.
void InstallRooms(StagedRooms& staged, int32_t currentRoom)
{
    if (Run_Room != nullptr) {
        Room_ClearActiveInstances(Run_Room);
        Room_ClearDeactivatedInstances(Run_Room);
    }
    Object_ClearAllInstanceLists();
    Instance_DeleteAll();
    for (CRoom*& kept : KeptRooms) {
        ForgetViewCameras(kept);
        if (kept != Run_Room) Room_Destroy(kept);
        kept = nullptr;
    }
    ForgetViewCameras(Run_Room);
    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    KeptRooms.assign(staged.slots.size(), nullptr);
    for (size_t slot = 0; slot < staged.slots.size(); ++slot) {
        CRoom* room = staged.slots[slot];
        staged.slots[slot] = nullptr;
        Room_NumberLoadedElements(room);
        if (int32_t(slot) == currentRoom) Run_Room = room;
        else KeptRooms[slot] = room;
    }
    Instance_ResumeIds(staged.lastInstanceId);
    Tile_ResumeIds(staged.lastTileId);
    Layer_CountHeldLayerIds();
    if (Run_Room == nullptr) return;
    // Only the running room's instances are found by id and walked by object.
    for (CInstance* in = Run_Room->m_Active.GetFirst(); in != nullptr; in = in->room_list_next) {
        InstanceMap_Insert(in);
        if (!in->deactivated && in->object != nullptr) Object_AddInstance(in->object, in);
    }
    for (CInstance* in = Run_Room->m_Deactivated.GetFirst(); in != nullptr; in = in->room_list_next)
        InstanceMap_Insert(in);
    // Its elements are prepared and its instances put on their layers.
    Room_PrepareLayers(Run_Room);
    if (g_GameSaveServices.fitRoom != nullptr) g_GameSaveServices.fitRoom(Run_Room);
}

// The pending load: the index of a buffer of the game's (looked up when the
// load runs, -1 for none), or a buffer read from a file.
int32_t s_pendingIndex = -1;
std::unique_ptr<IBuffer> s_fromFile;

constexpr const char* kAlreadyQueued = "WARNING: Load game being ignored due to load game already queued\n";

} // namespace

bool Game_CanSave()
{
    return !AnyRoomUsesPhysics();
}

bool Game_SaveToBuffer(IBuffer* buffer)
{
    if (!Game_CanSave()) {
        Error_Fatal("ERROR: game_save unavailable for rooms using physics");
        return false;
    }
    WriteState(buffer);
    Variable_SaveGlobals(buffer);
    if (g_GameSaveServices.saveCameras != nullptr) g_GameSaveServices.saveCameras(buffer);
    WriteRooms(buffer);
    if (g_GameSaveServices.saveInput != nullptr) g_GameSaveServices.saveInput(buffer);
    return true;
}

bool Game_Save(const char* name)
{
    Buffer_Standard buffer(kSaveBufferSize, eBuffer_Grow, 1);
    if (!Game_SaveToBuffer(&buffer)) return false;
    return LoadSave_WriteToSaveArea(name, buffer.m_pData, size_t(buffer.m_usedSize));
}

bool Game_LoadFromBuffer(IBuffer* buffer)
{
    SaveReader r(buffer);
    SavedState state;
    if (!ReadState(r, state)) {
        g_pDebugConsole->Output("WARNING: Game load failed, not a saved game of this format\n");
        return false;
    }
    // Everything is read aside first: a save refused part way leaves the
    // running game exactly as it was.
    SavedGlobals globals;
    bool ok = Variable_ReadGlobals(buffer, globals);
    const bool withCameras =
        g_GameSaveServices.readCameras != nullptr && g_GameSaveServices.installCameras != nullptr;
    CameraSection cameras;
    if (ok && withCameras) ok = g_GameSaveServices.readCameras(buffer, cameras);
    StagedRooms staged;
    ok = ok && ReadRooms(r, staged);
    if (ok) {
        staged.refusal = MissingRoom(staged, state.currentRoom, state.pendingRoomChange);
        ok = staged.refusal.empty();
    }
    // The input block is last and is itself read whole or not at all.
    if (ok && g_GameSaveServices.loadInput != nullptr) ok = g_GameSaveServices.loadInput(buffer);
    if (!ok) {
        g_pDebugConsole->Output("WARNING: Game load failed, %s\n",
                                staged.refusal.empty() ? "the saved game is cut or damaged" : staged.refusal.c_str());
        return false;
    }
    Variable_InstallGlobals(globals);
    if (withCameras) g_GameSaveServices.installCameras(cameras);
    ApplyState(state);
    InstallRooms(staged, state.currentRoom);
    return true;
}

bool Game_QueueLoad(int32_t bufferIndex)
{
    if (s_fromFile != nullptr) {
        g_pDebugConsole->Output(kAlreadyQueued);
        return false;
    }
    if (Buffer_FromIndex(bufferIndex) == nullptr) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_pendingIndex = bufferIndex;
    return true;
}

bool Game_Load(const char* name)
{
    if (name == nullptr) {
        g_pDebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    const std::string path = LoadSave_FindToRead(name);
    if (path.empty()) {
        g_pDebugConsole->Output("WARNING: Game load failed, %s not found\n", name);
        return false;
    }
    // The reader refuses a file larger than a buffer holds, and says so.
    size_t size = 0;
    LoadSaveBlock block = LoadSave_ReadWholeFile(path.c_str(), &size);
    std::unique_ptr<IBuffer> buffer(block != nullptr ? Buffer_CopyOfBytes(block.get(), size) : nullptr);
    if (buffer == nullptr) {
        g_pDebugConsole->Output("WARNING: Game load failed, %s cannot be read\n", path.c_str());
        return false;
    }
    if (s_fromFile != nullptr) {
        g_pDebugConsole->Output(kAlreadyQueued);
        return false;
    }
    s_fromFile = std::move(buffer);
    s_pendingIndex = -1;  // a file load replaces a waiting buffer load
    return true;
}

bool Game_ProcessPendingLoad()
{
    const std::unique_ptr<IBuffer> fromFile = std::move(s_fromFile);
    const int32_t index = s_pendingIndex;
    s_pendingIndex = -1;
    IBuffer* buffer = fromFile.get();
    if (buffer == nullptr) {
        if (index < 0) return false;
        buffer = Buffer_FromIndex(index);
        if (buffer == nullptr) {
            g_pDebugConsole->Output("WARNING: No buffer available for %d\n", index);
            return false;
        }
    }
    return Game_LoadFromBuffer(buffer);
}

namespace {

// game_save(name)
void F_GameSave(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Game_Save(VVGetString(args, 0));
}

// game_load(name): the load itself runs at the start of the next step.
void F_GameLoad(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Game_Load(VVGetString(args, 0));
}

// game_save_buffer(buffer): the state is written at the buffer's position.
void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 0))) Game_SaveToBuffer(buffer);
}

// game_load_buffer(buffer): the buffer, which the game keeps owning, is read
// from its position at the start of the next step.
void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Game_QueueLoad(VVGetInt32(args, 0));
}

} // namespace

void Function_GameSave_Register()
{
    Function_Bind("game_save", F_GameSave);
    Function_Bind("game_load", F_GameLoad);
    Function_Bind("game_save_buffer", F_GameSaveBuffer);
    Function_Bind("game_load_buffer", F_GameLoadBuffer);
}
