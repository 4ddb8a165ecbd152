// The drag-and-drop particle actions: one shared system with type and
// emitter slots, the empty-emitter error, slots out of range, and
// action_effect's relative point.
#include <gtest/gtest.h>

#include "world/Particle_Effect.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/Game_State.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Class.h"

namespace {

class ParticleActionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The action runs first, while the builtins are still registered and before the tables it
        // works on are reset. The relative flag is global, so it is put back for the next test.
        CallForReal("action_partsyst_destroy", {});
        Particle_ResetAll();
        g_ArgumentRelative = false;
    }
    // The actions' system: the only one in the table here.
    static CPartSystem* ActionSystem()
    {
        // The table can have empty entries, so the scan skips nulls. It gives null when no system
        // exists yet.
        for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i)
            if (CPartSystem* s = ParticleSystem_Get(i)) return s;
        return nullptr;
    }
    BuiltinRegistryScope m_builtins;
};

TEST_F(ParticleActionTest, SlotsNameTypesAndEmittersOfOneSystem)
{
    CallForReal("action_partsyst_create", {25});
    ASSERT_NE(ActionSystem(), nullptr);
    EXPECT_FLOAT_EQ(ActionSystem()->depth, 25.0f);
    CallForReal("action_parttype_create", {3, 2, -1, 1, 2, 0.1});
    CallForReal("action_parttype_color", {3, 1, 0x0000FF, 0xFF0000, 1, 0});
    CallForReal("action_parttype_speed", {3, 2, 4, 0, 90, 0.5});
    // The step count of 2 is stored even though slot 4 names no type.
    CallForReal("action_parttype_secondary", {3, 4, 2, -1, 0});
    // Emitter slot 0 gets shape 1 and spans x from 10 to 20, the range checked on the first
    // particle below.
    CallForReal("action_partemit_create", {0, 1, 10, 20, 30, 40});
    CallForReal("action_partemit_burst", {0, 3, 12});
    ASSERT_EQ(ActionSystem()->particles.size(), 12u);
    const CParticle& p = ActionSystem()->particles[0];
    // A particle holds the index of its type in the type table, not the action's slot 3, so the
    // type is looked up from the particle.
    const CParticleType* t = ParticleType_Get(p.type);
    EXPECT_EQ(t->shape, 2);
    EXPECT_EQ(t->colourMode, kParticleColourTwo);
    // The action takes friction as a positive number and stores it negated: 0.5 becomes a speed
    // increase of -0.5.
    EXPECT_FLOAT_EQ(t->speedIncrease, -0.5f);
    EXPECT_FLOAT_EQ(t->directionMax, 90.0f);
    // The step slot 4 is empty: the step type is -1.
    EXPECT_EQ(t->stepType, -1);
    EXPECT_EQ(t->stepNumber, 2);
    EXPECT_GE(p.x, 10.0f);
    EXPECT_LE(p.x, 20.0f);
    EXPECT_EQ(ActionSystem()->emitters[0].shape, 1);

    // Clearing removes the particles but keeps the emitter and its stream, so one update
    // afterwards yields exactly the 2 streamed per step.
    CallForReal("action_partemit_stream", {0, 3, 2});
    CallForReal("action_partsyst_clear", {});
    EXPECT_TRUE(ActionSystem()->particles.empty());
    // The actions' system is taken to be the last entry of the table, which holds while no other
    // system is created after it.
    ParticleSystem_Update(ParticleSystem_TableLength() - 1);
    EXPECT_EQ(ActionSystem()->particles.size(), 2u);
}

TEST_F(ParticleActionTest, EmptyOrOutOfRangeSlotsDoNothing)
{
    ErrorCapture errors;
    // No system is created explicitly here, yet one exists at the end: the actions make it when
    // first needed.
    CallForReal("action_parttype_create", {1, 0, -1, 1, 1, 0});
    CallForReal("action_partemit_burst", {5, 1, 3});
    EXPECT_NE(errors.Take().find("The particle emitter must first be created."), std::string::npos);
    // -1 and 16 lie just outside the slots and 1e9 far beyond them.
    for (double slot : {-1.0, 16.0, 1e9}) {
        CallForReal("action_parttype_life", {slot, 5, 6});
        CallForReal("action_partemit_create", {slot, 0, 0, 1, 0, 1});
        CallForReal("action_partemit_destroy", {slot});
        CallForReal("action_partemit_stream", {slot, 1, 3});
        // Whatever these calls report is discarded; the test is about the system staying without
        // particles and emitters.
        errors.Take();
    }
    ASSERT_NE(ActionSystem(), nullptr);
    EXPECT_TRUE(ActionSystem()->particles.empty());
    EXPECT_TRUE(ActionSystem()->emitters.empty());
}

TEST_F(ParticleActionTest, TheEffectActionTakesItsPointRelativeToTheCaller)
{
    CInstance self(100.0f, 50.0f, 100001, 0, false);
    g_ArgumentRelative = true;
    // CallBuiltin is used because the action needs a calling instance, passed as both self and
    // other.
    RValue result = CallBuiltin("action_effect",
                                {MakeReal(kEffectRing), MakeReal(5), MakeReal(6), MakeReal(1), MakeReal(0xFF), MakeReal(1)},
                                &self, &self);
    RValue_Release(&result);
    const CPartSystem* below = ParticleSystem_Get(Effect_System(true));
    ASSERT_NE(below, nullptr);
    ASSERT_EQ(below->particles.size(), 1u);
    // The offsets are added to the caller's position: 100 + 5 gives 105 and 50 + 6 gives 56.
    EXPECT_FLOAT_EQ(below->particles[0].x, 105.0f);
    EXPECT_FLOAT_EQ(below->particles[0].y, 56.0f);
    EXPECT_EQ(ParticleSystem_Count(Effect_System(false)), 0);
}

} // namespace
