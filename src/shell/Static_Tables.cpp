// The runtime's initialisers that reach above the foundation: the error
// report of game code, installed right after the allocator, what the lower
// floors need of the higher ones, and the global tables of every subsystem in
// their fixed order. Linked as an object into
// every program of the runtime (nothing references it by name).
#include <cstdlib>
#include <iterator>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Global.h"
#include "foundation/FrameTimer.h"
#include "foundation/Random.h"
#include "foundation/Static_Init.h"
#include "foundation/VVObjectBase.h"
#include "physics/PhysicsFixture_Class.h"
#include "services/Extension_Main.h"
#include "shell/Builtin_Registry.h"
#include "world/Instance_Main.h"
#include "world/World_Hooks.h"

namespace {

// Before anything can raise an error: the values' and arrays' fatal errors
// reach the report of game code from the first initialiser on.
StaticInitialiser s_initErrorReport STATIC_INIT_PRIORITY(kInitPriorityErrorReport)(Code_InstallErrorReport);

// Then what the lower floors need of the higher ones, before anything can
// ask: the world's side of instances, sprites and skeletons, the builtin
// categories with the modules that bind them, and the extension functions.
void InstallFloorHooks()
{
    World_InstallHooks();
    Builtin_InstallCategories();
    Code_InstallExtensions({Extension_FindFunctionId, Extension_CallById});
}
StaticInitialiser s_initFloorHooks STATIC_INIT_PRIORITY(kInitPriorityErrorReport)(InstallFloorHooks);

// One global table of the runtime: how it is built and, when there is
// anything to take down, its exit routine.
struct RuntimeTable {
    void (*init)();
    StaticExitRoutine exit;
};

// The runtime's global tables in the order they are built. A module that owns
// one of the tables below adds its entry at its place in this list (the
// commented rows are the tables still to come); the exits run in reverse.
constexpr RuntimeTable kRuntimeTables[] = {
    //  1 InstanceMap: Hash of 512 buckets
    {InstanceMap_Init, InstanceMap_Exit},
    //  2 ObjectTable: 128 entries
    {ObjectTable_Init, ObjectTable_Exit},
    //  3 GCGeneration x 4
    //  4 the global variables' flag table: static, nothing to build
    {[] {}, Variable_FreeGlobalFlags},
    //  5 the surface table: Hash of 128 buckets
    //  6 the render-state cache
    //  7 ObjectChangeList: List of 32 entries
    {[] { PendingList_Init(ObjectChangeList); }, [] { PendingList_Exit(ObjectChangeList); }},
    //  8 DepthChangeList: List of 32 entries
    {[] { PendingList_Init(DepthChangeList); }, [] { PendingList_Exit(DepthChangeList); }},
    //  9 ActivationChangeList: List of 32 entries
    {[] { PendingList_Init(ActivationChangeList); }, [] { PendingList_Exit(ActivationChangeList); }},
    // 10 the persistent instances carried to the next room
    // 11 the rooms kept for a later return
    // 12 the process frame timer
    {[] { FrameTimer_Start(g_ProcessFrameTimer); }, nullptr},
    // 13 DebugConsole, 14 OutputConsole: constant-initialised, nothing to run
    // 15 the sprite name map: CHashMap of 128 slots
    // 16 the room-layer element pools and two further layer pools
    // 17 the physics fixture table: Hash of 1024 buckets
    {PhysicsFixture_InitTable, PhysicsFixture_FreeTable},
    // 18 the two variable-name tables: 8 entries each
    // 19 the map of pre-decoded code: CHashMap of 8 slots
    // 20 the table of DLL definitions
    // 21 TraceConsole: constant-initialised, nothing to run
    // 22 the random generator
    {[] { Random_SetSeed(0); }, nullptr},
    // 23 the room array, the room names and the room order
    // 24 the audio tables
    // 25 the sound table and the sound names
    // 26 16 camera objects
    // 27 the sound hardware's channel table
    // 28 the highscore default texts
    // 29 the gesture lists
    // 30 the vertex format table: Hash of 128 buckets
    // 31 the texture-stage records
    // 32 the frustum planes
    // 33 a physics lookup table: Hash of 512 buckets
};
static_assert(std::size(kRuntimeTables) <= size_t(StaticExitRegistry::kCapacity));

void RunStaticExits()
{
    g_StaticExitRegistry.RunAll();
}

void InitRuntimeTables()
{
    std::atexit(RunStaticExits);
    for (const RuntimeTable& table : kRuntimeTables) {
        table.init();
        if (table.exit != nullptr) g_StaticExitRegistry.Register(table.exit);
    }
}

StaticInitialiser
    s_initRuntimeTables STATIC_INIT_PRIORITY(kInitPriorityRuntimeTables)(InitRuntimeTables);

} // namespace
