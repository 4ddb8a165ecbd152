// A room: a template read from the game data, or the running copy of one made
// when the room starts. The room owns its instances; its active list links the
// live instances (and those waiting for a pending deactivation) through their
// room_list_prev/next fields, its deactivated list those taken out of play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/Room_View.h"
#include "foundation/LinkedList.h"
#include "world/Instance_Class.h"
#include "world/Layer_Class.h"
#include "world/Tile_Class.h"

class CCode;
struct CPhysicsWorld;

using RoomInstanceList = LinkedList<CInstance, &CInstance::room_list_prev, &CInstance::room_list_next>;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f, y = 0.0f;
    bool tileH = true, tileV = true;
    float speedH = 0.0f, speedV = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

// A placed instance of the room data. The two code fields hold code-table
// positions once loaded (0 when none).
struct RoomInstanceRecord {
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    int32_t creationCode = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int32_t preCreateCode = 0;
};

// A placed tile of the room data as stored (48 bytes), kept for the running
// tiles to be built from.
using RoomTileRecord = std::array<uint8_t, 48>;

class CRoom {
public:
    CRoom() = default;
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    std::string m_Name;
    std::string m_Caption;
    int32_t m_Speed = 30;
    int32_t m_Width = 640;
    int32_t m_Height = 480;
    bool m_Persistent = false;
    int32_t m_Colour = 0xC0C0C0;
    bool m_ShowColour = true;
    RoomBackground m_Backgrounds[8];
    bool m_ViewsEnabled = false;
    bool m_ClearViewBackground = false;
    bool m_ClearDisplayBuffer = false;
    RoomView m_Views[8];
    CCode* m_pCode = nullptr;  // creation code; the code table owns it
    std::string m_CodeText;    // room_set_code's text: kept, never compiled
    bool m_PhysicsWorld = false;
    int32_t m_PhysicsGravityX = 0;
    int32_t m_PhysicsGravityY = 0;
    float m_PhysicsPixToMeters = 0.1f;
    // Made through the physics seam when the room has the physics flag; owned.
    CPhysicsWorld* m_pPhysicsWorld = nullptr;

    RoomInstanceList m_Active;
    // The active list's order as the last removal walk found it, less the
    // instances that left the room since; the walks over the list load
    // instances ahead from it (see RoomWalkAhead).
    std::vector<CInstance*> m_ActiveOrder;
    RoomInstanceList m_Deactivated;
    // Ids of the instances built from the stored records, in record order.
    std::vector<int32_t> m_CreatedIds;
    std::vector<RoomInstanceRecord> m_InstanceRecords;
    std::vector<RoomTileRecord> m_TileRecords;
    RoomTileArray m_Tiles;  // the running tiles
    RoomLayers m_Layers;
};
