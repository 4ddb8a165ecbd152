// A running room with a physics world for the physics tests: objects with a
// parent chain, collision handlers that note what they see (the contact as
// the instance finds it included), and instances given bodies through the
// fixtures as the game gives them. The physics subsystem is installed into
// the world's seams for the test's life.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Main.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

struct CollisionSeen {
    int32_t self, other, subtype, points;
    bool operator==(const CollisionSeen&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const CollisionSeen& s)
{
    return out << "{" << s.self << " hit " << s.other << " event 4/" << s.subtype << " points "
               << s.points << "}";
}

inline std::vector<CollisionSeen> g_Collisions;
// Run inside every noted collision event, after the note; empty by default.
inline std::function<void(CInstance* self, CInstance* other)> g_OnCollision;

inline void fsl_physics_note(CInstance* self, CInstance* other)
{
    g_Collisions.push_back({self->id, other->id, g_CurrentEventNumber,
                            PhysicsWorld_GetContactPointCount(PhysicsWorld_Current(), self)});
    if (g_OnCollision) g_OnCollision(self, other);
}

inline LinkCodeEntry g_PhysicsCodeTable[] = {{"fsl_physics_note", {fsl_physics_note}}};
constexpr int32_t kNoteCode = 0;

class PhysicsScene : public testing::Test {
protected:
    void SetUp() override
    {
        Physics_Install();
        Event_InstallPerformer();
        g_Collisions.clear();
        g_OnCollision = nullptr;
    }
    void TearDown() override
    {
        g_OnCollision = nullptr;
        if (Run_Room != nullptr) Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_FreeEventLists();
        Object_Free();
        World_SetEventPerformer(nullptr);
        World_SetPhysics(nullptr);
        g_pInstancePhysics = nullptr;
    }

    // The objects {name, parent or -100}, and the running room at the speed
    // with a world of the scale (metres per pixel) stepping as often.
    void Build(std::initializer_list<std::pair<const char*, int32_t>> objects, float scale = 0.1f,
               int32_t speed = 60)
    {
        World_Build(objects);
        Run_Room->m_Speed = speed;
        Run_Room->m_pPhysicsWorld = PhysicsWorld_Create(scale, speed);
    }
    // Both objects of each pair get a noting collision handler for the other;
    // then the collision-pair list is built as the game start builds it.
    static void Meet(std::initializer_list<std::pair<int32_t, int32_t>> pairs)
    {
        for (const auto& [a, b] : pairs) {
            World_GiveEvent(a, EVENT_COLLISION, b, kNoteCode);
            World_GiveEvent(b, EVENT_COLLISION, a, kNoteCode);
        }
        Object_RebuildCollisionPairs();
    }

    static CPhysicsWorld* World() { return Run_Room->m_pPhysicsWorld; }
    static void Frame(int32_t fps = 60) { PhysicsWorld_Update(World(), fps, false); }

    CInstance* Add(int32_t object, float x, float y, float angle = 0.0f)
    {
        CInstance* instance = World_AddToRoom(m_nextId++, object);
        instance->x = x;
        instance->y = y;
        instance->image_angle = angle;
        return instance;
    }
    // A box of the half extents in pixels bound to the instance; the binding id.
    static int32_t BindBox(CInstance* instance, float halfWidth, float halfHeight, float density,
                           bool sensor = false)
    {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetBoxShape(fixture, halfWidth * World()->scale,
                                   halfHeight * World()->scale);
        fixture->definition.density = density;
        fixture->definition.isSensor = sensor;
        const int32_t binding = PhysicsFixture_Bind(World(), fixture, instance, 0.0f, 0.0f);
        PhysicsFixture_Delete(fixture->id);
        return binding;
    }
    static int32_t BindCircle(CInstance* instance, float radius, float density)
    {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetCircleShape(fixture, radius * World()->scale);
        fixture->definition.density = density;
        const int32_t binding = PhysicsFixture_Bind(World(), fixture, instance, 0.0f, 0.0f);
        PhysicsFixture_Delete(fixture->id);
        return binding;
    }
    static b2Body* Body(const CInstance* instance)
    {
        return instance->physics_object != nullptr ? instance->physics_object->body : nullptr;
    }

    int32_t m_nextId = 100001;
    LinkRecordScope m_code{g_PhysicsCodeTable};
    // No error box while a test runs; a test that reads the reports keeps its own capture.
    ErrorCapture m_quietErrors;
};
