// A running room to draw, for the room-drawing tests on the null and the GL
// device: two objects (obj_plain draws its own sprite, obj_drawer has a draw
// event), one 8 × 8 sprite whose only frame is a page of one colour, and
// instances placed by depth. Everything is taken down with the world.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Texture.h"
#include "support/FormWriter.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Room_Draw.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

class RoomDrawWorld {
public:
    static constexpr int32_t kPlain = 0;
    static constexpr int32_t kDrawer = 1;
    static constexpr int32_t kSprite = 0;
    static constexpr int32_t kSpriteSize = 8;

    // The page's pixels are all `pixel` (vertex order: alpha on top, blue low).
    explicit RoomDrawWorld(uint32_t pixel = 0xFFFFFFFFu)
    {
        World_Build({{"obj_plain", -100}, {"obj_drawer", -100}});
        GiveDrawEvent(kDrawer, 0);
        s_self = this;
        World_SetEventPerformer([](CInstance* self, CInstance*, int32_t type, int32_t subtype) {
            if (s_self->onEvent) s_self->onEvent(self, type, subtype);
        });
        Room_InitDrawState();

        std::vector<FormLabel> labels;
        m_form.AddTPAG({{0, 0, kSpriteSize, kSpriteSize, 0, 0, kSpriteSize, kSpriteSize,
                         kSpriteSize, kSpriteSize, 0}},
                       &labels);
        const size_t tpagChunk = m_form.ChunkCount() - 1;
        FormSprite sprite;
        sprite.name = "spr_block";
        sprite.width = sprite.height = kSpriteSize;
        sprite.right = sprite.bottom = kSpriteSize - 1;
        sprite.frames = labels;
        m_form.AddSPRT({sprite});
        const size_t sprtChunk = m_form.ChunkCount() - 1;
        m_data = m_form.Finish();
        const std::vector<uint32_t> pixels(kSpriteSize * kSpriteSize, pixel);
        m_page =
            GR_Texture_CreateFromData(kSpriteSize, kSpriteSize, pixels.data(), pixels.size() * 4);
        ByteReader tpag = Body(tpagChunk, "TPAG"), sprt = Body(sprtChunk, "SPRT");
        loaded = m_page >= 0 && GR_TPE_LoadTPAG(tpag) && Sprite_Load(sprt);
        if (loaded) Sprite_Data(kSprite)->entries[0]->tp = int16_t(m_page);
    }
    ~RoomDrawWorld()
    {
        GR_FlushBatch();
        Room_SetDrawHooks(RoomDrawHooks());
        Tile_SetBackgroundExists(nullptr);
        World_SetEventPerformer(nullptr);
        Sprite_FreeAll();
        GR_Batch_FreeAll();
        GR_Texture_Free(m_page);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Room_InitDrawState();
        s_self = nullptr;
    }
    RoomDrawWorld(const RoomDrawWorld&) = delete;
    RoomDrawWorld& operator=(const RoomDrawWorld&) = delete;

    // A draw-event handler (type 8) that counts as having code; the world's
    // performer hands it to onEvent instead of running it.
    static void GiveDrawEvent(int32_t object, int32_t subtype)
    {
        World_GiveEvent(object, 8, subtype, -1)->m_pName = "";
        Object_RebuildEventLists();
    }

    // An instance of the object at (x, y) and the depth, drawing the sprite
    // when it has none of its own drawing.
    CInstance* Add(int32_t object, float x, float y, float depth)
    {
        auto* instance = new CInstance(x, y, m_nextId++, object, true);
        instance->depth = depth;
        instance->sprite_index = kSprite;
        InstanceList_InsertByDepth(Run_Room->m_Active, instance);
        InstanceMap_Insert(instance);
        return instance;
    }

    bool loaded = false;
    // Every event the draw passes perform: (self, type, subtype).
    std::function<void(CInstance*, int32_t, int32_t)> onEvent;

private:
    ByteReader Body(size_t chunk, const char* what) const
    {
        const size_t start = m_form.ChunkStart(chunk);
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= uint32_t(m_data[start + 4 + size_t(i)]) << (8 * i);
        return ByteReader(m_data.data(), m_data.size(), what).Window(start + 8, size, what);
    }

    static inline RoomDrawWorld* s_self = nullptr;
    FormWriter m_form;
    std::vector<uint8_t> m_data;
    int m_page = -1;
    int32_t m_nextId = 100001;
};
