// The runtime's one lock type: a re-entrant lock. The name is only a label at
// the call site ("MemoryManagerMutex", "DsMutex", ...) and is not kept. Locks
// made on first use are declared as plain objects and set up with Init.
#pragma once

#include <mutex>

class Mutex {
public:
    Mutex() = default;
    explicit Mutex(const char* name) { Init(name); }
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes the lock on an object that has none yet; does nothing otherwise.
    void Init(const char* name);
    bool IsInitialised() const { return m_pLock != nullptr; }

    // Re-entrant on the same thread; always answers true.
    bool Lock();
    void Unlock();

private:
    std::recursive_mutex* m_pLock = nullptr;  // process heap, as a critical section is
};

// Holds a lock for a scope, releasing it on every exit path.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexGuard() { m_mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_mutex;
};
