/*
 * Runs threads with an exit code and a priority, and wraps thread-local slots, on top of pthreads.
 * Platform_ThreadCreate allocates a PlatformThread record that the creator and the new thread
 * share, and Platform_ThreadJoin reads the exit code and deletes it. Each created thread must
 * therefore be joined exactly once, and its pointer must not be used afterwards.
 */
#include "platform/Platform_Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

struct PlatformThread {
    pthread_t handle{};
    PlatformThreadEntry entry = nullptr;
    void* argument = nullptr;
    // A plain field is enough: the thread writes it before it ends, and the join orders that write
    // before the read.
    uint32_t exitCode = 0;
    // Zero until the thread has started and stored its kernel id.
    std::atomic<pid_t> tid{0};
    std::atomic<int> priority{int(PlatformThreadPriority::Normal)};
};

namespace {

// Stays null on threads not created here, such as the main thread, whose priority then reads as
// Normal.
thread_local PlatformThread* t_current = nullptr;

// Creations still to refuse, as a system out of threads would.
std::atomic<int> s_refusals{0};

void* ThreadMain(void* raw)
{
    auto* thread = static_cast<PlatformThread*>(raw);
    t_current = thread;
    // The id is stored before the priority is loaded, while Platform_ThreadSetPriority stores the
    // priority before it loads the id. Whichever side comes second sees the other's value, so a
    // request made during start-up is not missed. Keep both orders.
    thread->tid.store(pid_t(syscall(SYS_gettid)));
    // A priority asked for before the thread knew its id is applied here.
    auto priority = PlatformThreadPriority(thread->priority.load());
    // Linux keeps the nice value per thread, and id 0 here means the calling thread.
    if (priority == PlatformThreadPriority::BelowNormal) setpriority(PRIO_PROCESS, 0, 5);
    thread->exitCode = thread->entry(thread->argument);
    return nullptr;
}

// Below normal lowers the thread's nice value; time critical asks for the
// real-time round-robin policy, which an unprivileged process may be refused.
void ApplyPriority(PlatformThread* thread, PlatformThreadPriority priority)
{
    sched_param param{};
    switch (priority) {
    case PlatformThreadPriority::TimeCritical:
        param.sched_priority = sched_get_priority_max(SCHED_RR);
        // If the policy is refused, the thread goes on with the scheduling it had.
        if (pthread_setschedparam(thread->handle, SCHED_RR, &param) == 0) return;
        break;
    case PlatformThreadPriority::BelowNormal:
    case PlatformThreadPriority::Normal: {
        param.sched_priority = 0;
        // Leaves the round-robin policy, if it was in force, before the nice value is set;
        // SCHED_OTHER requires a scheduling priority of 0.
        pthread_setschedparam(thread->handle, SCHED_OTHER, &param);
        // Per-thread nice values need the kernel thread id, which the thread
        // stores when it starts; a thread that has not started applies its
        // priority itself.
        pid_t tid = thread->tid.load();
        if (tid != 0)
            setpriority(PRIO_PROCESS, id_t(tid),
                        priority == PlatformThreadPriority::BelowNormal ? 5 : 0);
        break;
    }
    }
}

}  // namespace

// Makes the next count creations fail with EAGAIN, so that callers' handling of a refused thread
// can be exercised. Zero turns this off.
void Platform_ThreadRefuseForTests(int count)
{
    s_refusals.store(count);
}

PlatformThread* Platform_ThreadCreate(PlatformThreadEntry entry, void* argument, int* error)
{
    for (int left = s_refusals.load(); left > 0;) {
        // A failed exchange reloads left and tries again, so creators running in parallel each use
        // up one refusal. With 2 set, two creations fail and the third proceeds.
        if (!s_refusals.compare_exchange_weak(left, left - 1)) continue;
        if (error) *error = EAGAIN;
        return nullptr;
    }
    auto* thread = new (std::nothrow) PlatformThread();
    if (thread == nullptr) {
        if (error) *error = ENOMEM;
        return nullptr;
    }
    // Entry and argument must be in place before pthread_create, since the new thread may read
    // them at once.
    thread->entry = entry;
    thread->argument = argument;
    int rc = pthread_create(&thread->handle, nullptr, ThreadMain, thread);
    if (rc != 0) {
        if (error) *error = rc;
        // No thread was started, so nobody else holds the record and it is released here.
        delete thread;
        return nullptr;
    }
    if (error) *error = 0;
    return thread;
}

void Platform_ThreadSetPriority(PlatformThread* thread, PlatformThreadPriority priority)
{
    if (thread == nullptr) return;
    thread->priority.store(int(priority));
    ApplyPriority(thread, priority);
}

// Returns the priority last asked for, even if the system refused to apply it.
PlatformThreadPriority Platform_ThreadPriority(const PlatformThread* thread)
{
    return thread ? PlatformThreadPriority(thread->priority.load()) : PlatformThreadPriority::Normal;
}

PlatformThreadPriority Platform_CurrentThreadPriority()
{
    return Platform_ThreadPriority(t_current);
}

// Blocks until the thread has ended. A null thread gives 0, which looks the same as an exit code
// of 0.
uint32_t Platform_ThreadJoin(PlatformThread* thread)
{
    if (thread == nullptr) return 0;
    pthread_join(thread->handle, nullptr);
    uint32_t code = thread->exitCode;
    delete thread;
    return code;
}

PlatformTlsSlot Platform_TlsAlloc()
{
    pthread_key_t key;
    // No destructor is registered, so a slot that holds a pointer does not free its target when a
    // thread ends.
    if (pthread_key_create(&key, nullptr) != 0) return kPlatformTlsInvalid;
    return PlatformTlsSlot(key);
}

bool Platform_TlsSetValue(PlatformTlsSlot slot, uintptr_t value)
{
    if (slot == kPlatformTlsInvalid) return false;
    return pthread_setspecific(pthread_key_t(slot), reinterpret_cast<void*>(value)) == 0;
}

// A thread that has not set the slot reads 0, the same as for an invalid slot or a stored 0.
uintptr_t Platform_TlsGetValue(PlatformTlsSlot slot)
{
    if (slot == kPlatformTlsInvalid) return 0;
    return reinterpret_cast<uintptr_t>(pthread_getspecific(pthread_key_t(slot)));
}

// Frees only the key; whatever the stored values refer to is left for the caller to release.
void Platform_TlsFree(PlatformTlsSlot slot)
{
    if (slot != kPlatformTlsInvalid) pthread_key_delete(pthread_key_t(slot));
}
