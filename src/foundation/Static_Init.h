// The order in which the process builds its global state before main() runs,
// and the exit routines that take it down after main() returns. Initialisers
// run by GCC init_priority, lowest first: the allocator, then the compiled
// game's units, then the runtime's global tables in one fixed order.
#pragma once

// The out-of-memory handler and the allocator's pools: before anything allocates.
constexpr int kInitPriorityMemory = 101;
// The report that the runtime's fatal errors go to.
constexpr int kInitPriorityErrorReport = 102;
// The compiled game's units (their file-level values), then its link record.
constexpr int kInitPriorityGameUnits = 30000;
constexpr int kInitPriorityGameLink = 30100;
// The runtime's global tables (shell/Static_Tables.cpp lists them in order).
constexpr int kInitPriorityRuntimeTables = 40000;

// Puts a namespace-scope object's construction at one of the priorities above:
//     static SomeType s_value STATIC_INIT_PRIORITY(kInitPriorityGameUnits);
#define STATIC_INIT_PRIORITY(priority) __attribute__((init_priority(priority)))

// Runs a routine as a static initialiser: an object of this type at a priority.
struct StaticInitialiser {
    explicit StaticInitialiser(void (*routine)()) { routine(); }
};

using StaticExitRoutine = void (*)();

// Exit routines in the order their tables were built; RunAll takes them down
// newest first, each once. Constant-initialised, so it is usable by any
// initialiser.
class StaticExitRegistry {
public:
    static constexpr int kCapacity = 64;

    constexpr StaticExitRegistry() = default;

    // False when the registry is full (the routine is not kept).
    bool Register(StaticExitRoutine routine);
    void RunAll();
    int Count() const { return m_count; }

private:
    StaticExitRoutine m_routines[kCapacity] = {};
    int m_count = 0;
};

// The process's registry, run once when the process ends normally.
extern StaticExitRegistry g_StaticExitRegistry;
