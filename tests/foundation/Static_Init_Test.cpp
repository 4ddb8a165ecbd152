/*
 * Checks what code sees when it runs before main, and how exit routines are kept and run. Two
 * static StaticInitialiser objects record their findings in file-level variables, which the first
 * two tests compare later. The exit tests use registries of their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/MemoryManager.h"
#include "foundation/Random.h"
#include "foundation/Static_Init.h"

namespace {

// What the program's own initialisers saw, before main.
int s_gameUnitFirstBlock = -1;
// Zeroed as constant data before initialisers run, so nothing resets these records after they are
// written.
uint32_t s_randomStateAtStart[kRandomStateWords];
uint32_t s_randomIndexAtStart = 0;

// Where the compiled game's units sit: the allocator is ready for them.
void FirstGameUnitAllocation()
{
    void* block = MEMORY_ALLOC(1);
    // Asked while the block is still allocated; the one-byte request should come from the pool of
    // 8-byte blocks.
    s_gameUnitFirstBlock = MemoryManager_PoolBlockSize(block);
    MemoryManager_Free(block);
}
StaticInitialiser s_gameUnit STATIC_INIT_PRIORITY(kInitPriorityGameUnits)(FirstGameUnitAllocation);

// An ordinary initialiser runs after the runtime's tables are built.
void RecordRandomState()
{
    s_randomIndexAtStart = Random_GetState(s_randomStateAtStart);
}
StaticInitialiser s_afterTables(RecordRandomState);

// At file scope so that the captureless exit routines can append to it.
std::string s_exitOrder;

} // namespace

TEST(StaticInit, AllocatorPoolsServeTheFirstInitialisers)
{
    EXPECT_EQ(s_gameUnitFirstBlock, 8);
}

TEST(StaticInit, RandomGeneratorStartsFromSeedZero)
{
    uint32_t saved[kRandomStateWords];
    uint32_t savedIndex = Random_GetState(saved);
    uint32_t savedSeed = Random_GetSeed();

    Random_SetSeed(0);
    uint32_t seeded[kRandomStateWords];
    uint32_t seededIndex = Random_GetState(seeded);
    EXPECT_EQ(s_randomIndexAtStart, seededIndex);
    for (int i = 0; i < kRandomStateWords; ++i)
        EXPECT_EQ(s_randomStateAtStart[i], seeded[i]) << "state word " << i;

    // The seed goes back first because setting it rebuilds the state; in the other order it would
    // overwrite the saved words and index.
    Random_SetSeed(savedSeed);
    Random_SetState(saved, savedIndex);
}

TEST(StaticInit, ExitRoutinesRunNewestFirstAndOnce)
{
    StaticExitRegistry registry;
    s_exitOrder.clear();
    registry.Register([] { s_exitOrder += "a"; });
    registry.Register([] { s_exitOrder += "b"; });
    registry.Register([] { s_exitOrder += "c"; });
    EXPECT_EQ(registry.Count(), 3);

    registry.RunAll();
    EXPECT_EQ(s_exitOrder, "cba");
    EXPECT_EQ(registry.Count(), 0);
    // The first run emptied the registry, so a second one must add nothing to the text.
    registry.RunAll();
    EXPECT_EQ(s_exitOrder, "cba");
}

TEST(StaticInit, ExitRegistryRefusesPastItsCapacity)
{
    StaticExitRegistry registry;
    for (int i = 0; i < StaticExitRegistry::kCapacity; ++i)
        ASSERT_TRUE(registry.Register([] {})) << i;
    EXPECT_FALSE(registry.Register([] {}));
    EXPECT_EQ(registry.Count(), StaticExitRegistry::kCapacity);
}
