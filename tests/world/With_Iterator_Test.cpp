#include <gtest/gtest.h>

#include <vector>

#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/With_Iterator.h"
#include "support/WorldBuilder.h"

namespace {

// obj_base <- obj_ship, and obj_rock on its own.
class WithLoop : public testing::Test {
protected:
    void SetUp() override { World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_rock", -100}}); }
    void TearDown() override
    {
        ObjectChangeList->Clear();
        ActivationChangeList->Clear();
        DepthChangeList->Clear();
        Room_Destroy(Run_Room);
        Object_Free();
    }

    // Runs a with over the target as compiled code does; records self and
    // other in each visit and calls the body hook, then checks the restore.
    std::vector<CInstance*> Visit(int32_t target, int32_t* count = nullptr,
                                  void (*body)(CInstance* self) = nullptr)
    {
        CInstance* self = m_caller;
        CInstance* other = m_other;
        WithIterator iterator;
        const int32_t found = WithIterator_Init(&iterator, &self, &other, target);
        if (count != nullptr) *count = found;
        std::vector<CInstance*> visited;
        if (found > 0) {
            do {
                visited.push_back(self);
                m_othersSeen.push_back(other);
                if (body != nullptr) body(self);
            } while (WithIterator_Next(&iterator, &self));
        }
        WithIterator_End(&iterator, &self, &other);
        EXPECT_EQ(self, m_caller);
        EXPECT_EQ(other, m_other);
        return visited;
    }

    CInstance* m_caller = nullptr;
    CInstance* m_other = nullptr;
    std::vector<CInstance*> m_othersSeen;
};

TEST_F(WithLoop, AllVisitsTheLastFirstThenBackToTheFirst)
{
    EXPECT_TRUE(Visit(kWithTargetAll).empty());
    CInstance* a = World_AddToRoom(100001, 0);
    EXPECT_EQ(Visit(kWithTargetAll), (std::vector<CInstance*>{a}));
    CInstance* b = World_AddToRoom(100002, 2);
    // Two: the last is taken first, then the rest from the end back.
    EXPECT_EQ(Visit(kWithTargetAll), (std::vector<CInstance*>{b, a}));
    CInstance* c = World_AddToRoom(100003, 1);
    int32_t count = 0;
    EXPECT_EQ(Visit(kWithTargetAll, &count), (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(count, 3);
    for (CInstance* other : m_othersSeen) EXPECT_EQ(other, m_caller);
}

TEST_F(WithLoop, DeadAndDeactivatedInstancesAreNeverVisited)
{
    CInstance* a = World_AddToRoom(100001, 0);
    World_AddToRoom(100002, 0)->marked = 1;
    World_AddToRoom(100003, 0)->deactivated = 1;
    EXPECT_EQ(Visit(kWithTargetAll), (std::vector<CInstance*>{a}));
    EXPECT_EQ(Visit(0), (std::vector<CInstance*>{a}));
    int32_t count = -9;
    EXPECT_TRUE(Visit(100002, &count).empty());
    EXPECT_EQ(count, 0);
}

TEST_F(WithLoop, InstancesDestroyedDuringTheLoopAreSkipped)
{
    CInstance* a = World_AddToRoom(100001, 0);
    World_AddToRoom(100002, 0);
    CInstance* c = World_AddToRoom(100003, 0);
    // The first visit (c) destroys b; the walk goes on to a.
    auto destroyB = [](CInstance* self) {
        if (self->id == 100003) Instance_FindById(100002)->marked = 1;
    };
    EXPECT_EQ(Visit(kWithTargetAll, nullptr, destroyB), (std::vector<CInstance*>{c, a}));
}

TEST_F(WithLoop, ObjectTargetTakesDescendantsAndPendingChangesOnce)
{
    CInstance* base = World_AddToRoom(100001, 0);
    CInstance* ship = World_AddToRoom(100002, 1);
    CInstance* rock = World_AddToRoom(100003, 2);
    Instance_ChangeObjectIndex(rock, 0);  // changing into obj_base: counted already
    Instance_ChangeObjectIndex(base, 0);  // on the change list and the object's list
    int32_t count = 0;
    // Re-adding base moves it to the end, so it is visited first.
    EXPECT_EQ(Visit(0, &count), (std::vector<CInstance*>{base, rock, ship}));
    EXPECT_EQ(count, 3);
    // Its own object index must match: an instance changing into obj_ship is
    // not a pending obj_base instance.
    Instance_ChangeObjectIndex(rock, 1);
    EXPECT_EQ(Visit(1), (std::vector<CInstance*>{rock, ship}));
}

// The instances of an object are taken when the walk starts: one destroyed
// by an earlier visit is passed over, one made during the walk waits for the
// next with, which finds the list empty again and takes every live one.
TEST_F(WithLoop, ObjectWalkTakesItsInstancesAtTheStart)
{
    CInstance* a = World_AddToRoom(100001, 1);
    World_AddToRoom(100002, 1);
    CInstance* c = World_AddToRoom(100003, 1);
    auto destroyAndMake = [](CInstance* self) {
        if (self->id != 100003) return;
        Instance_FindById(100002)->marked = 1;
        World_AddToRoom(100004, 1);
    };
    EXPECT_EQ(Visit(0, nullptr, destroyAndMake), (std::vector<CInstance*>{c, a}));
    EXPECT_EQ(Visit(0), (std::vector<CInstance*>{Instance_FindById(100004), c, a}));
}

TEST_F(WithLoop, SpecialTargets)
{
    m_caller = World_AddToRoom(100001, 0);
    m_other = World_AddToRoom(100002, 0);
    struct Case {
        int32_t target;
        int32_t count;
        std::vector<CInstance*> visited;
        CInstance* otherInBody;
    };
    const Case cases[] = {
        {kWithTargetSelf, 1, {m_caller}, m_caller},
        {kWithTargetSelfAlias, 1, {m_caller}, m_caller},
        {kWithTargetOther, 1, {m_other}, m_caller},
        {100002, 1, {m_other}, m_caller},
        {kWithTargetNoone, -1, {}, nullptr},
        {kWithTargetGlobal, -1, {}, nullptr},
        {kWithTargetLocal, -1, {}, nullptr},
        {-8, 0, {}, nullptr},
        {123456, 0, {}, nullptr},  // no such instance
        {77, 0, {}, nullptr},      // object without a definition
        {2, 0, {}, nullptr},       // object without instances
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        m_othersSeen.clear();
        int32_t count = 99;
        EXPECT_EQ(Visit(c.target, &count), c.visited);
        EXPECT_EQ(count, c.count);
        if (c.otherInBody != nullptr) {
            EXPECT_EQ(m_othersSeen, std::vector<CInstance*>{c.otherInBody});
        }
    }
}

}  // namespace
