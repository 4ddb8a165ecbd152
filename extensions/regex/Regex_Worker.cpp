// The worker threads. They run the library as the library is: compiled
// expressions with their own match limit and a bounded machine-code stack,
// nothing of ours inside a match. The caller bounds itself instead: it waits
// until the worker has spent a second of its own time on the processor on
// the job, so that a loaded machine, or searches running late beside it,
// make a call slower but never change its answer. A job that outlives its
// caller's second is stopped: its run is left at once (Regex_Interrupt; no
// expression is run that could not be), and it holds meanwhile only its own
// references to its expression and input. Three workers: the one a call
// uses, and two that may still be ending jobs their callers gave up on.
//
// The workers belong to this loaded copy of the library and end with it: as
// the runner unloads it (or the process ends), every job is stopped and
// every worker joined, and the copy's signal given back, before its code
// goes. A copy that finds no signal free starts no worker, since no run of
// it could be stopped: its calls answer -1.
#include "Regex_Worker.h"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

#include "Regex_Interrupt.h"

namespace {

constexpr std::chrono::nanoseconds kCallTime = std::chrono::seconds(1);
// How often a waiting call reads its worker's clock; the answer itself ends
// the wait as soon as it comes.
constexpr std::chrono::milliseconds kClockLook{5};
constexpr int kLateMost = 2;
constexpr int kWorkers = kLateMost + 1;
constexpr int kJitStackStart = 32 * 1024;
constexpr int kJitStackMost = 16 * 1024 * 1024;
// A worker's own stack, which the library's interpreter recurses on (see
// RegexExpression_Compile).
constexpr size_t kThreadStack = 16 * 1024 * 1024;

struct Job {
    enum class Kind { Search, Replace, Whole } kind = Kind::Search;
    RegexExpressionRef expression;  // Whole: the whole-input expression, or null
    RegexInputRef input;
    std::string text;  // Replace: the replacement; Whole: the expression as written
    RegexAnswer room;
};

RegexAnswer Run(Job& job, RegexStop& late)
{
    try {
        switch (job.kind) {
        case Job::Kind::Search:
            return RegexSearch_FindAll(*job.expression, *job.input, std::move(job.room), late);
        case Job::Kind::Replace:
            return RegexSearch_Replace(*job.expression, *job.input, job.text, std::move(job.room), late);
        case Job::Kind::Whole: {
            RegexAnswer answer;
            answer.status = RegexSearch_MatchWhole(job.expression.get(), job.text, *job.input, late);
            return answer;
        }
        }
    } catch (const std::bad_alloc&) {
        // No room for the matches or the text: the answer cannot be had.
    }
    return {};
}

struct Slot {
    pthread_t thread{};
    bool started = false;
    std::optional<Job> job;  // handed over and not yet taken
    bool running = false;    // on a job
    bool answered = false;   // `answer` is for the caller that waits
    // The caller answered without this worker, which stops its job.
    RegexStop late;
    RegexAnswer answer;
};

struct Pool {
    std::mutex mutex;
    std::condition_variable changed;
    Slot slots[kWorkers];
    bool stop = false;
};

struct WorkerStart {
    Pool* pool;
    Slot* slot;
};

void* WorkerMain(void* argument)
{
    const WorkerStart start = *static_cast<WorkerStart*>(argument);
    delete static_cast<WorkerStart*>(argument);
    Pool* const pool = start.pool;
    Slot& slot = *start.slot;
    // Named, so that a look at the process's threads tells the workers.
    pthread_setname_np(pthread_self(), "regex worker");
    RegexInterrupt_Enter();
    pcre_jit_stack* const jitStack = pcre_jit_stack_alloc(kJitStackStart, kJitStackMost);
    RegexSearch_UseJitStack(jitStack);
    for (;;) {
        std::unique_lock<std::mutex> lock(pool->mutex);
        pool->changed.wait(lock, [&] { return pool->stop || slot.job.has_value(); });
        if (pool->stop) break;
        Job job = std::move(*slot.job);
        slot.job.reset();
        slot.running = true;
        lock.unlock();
        RegexAnswer answer = Run(job, slot.late);
        job = Job{};  // the worker's references go as soon as it is done
        lock.lock();
        slot.running = false;
        if (!slot.late.requested.exchange(false)) {
            slot.answer = std::move(answer);
            slot.answered = true;
        }
        pool->changed.notify_all();
        lock.unlock();
        // A dropped answer is freed here, outside the lock.
    }
    RegexInterrupt_Leave();
    RegexSearch_UseJitStack(nullptr);
    if (jitStack != nullptr) pcre_jit_stack_free(jitStack);
    return nullptr;
}

// The pool, made when first needed, with each worker started when first
// needed; its jobs stopped and its workers joined as the library is unloaded
// or the process ends.
struct PoolOwner {
    Pool pool;
    bool ready = RegexInterrupt_Install();

    bool Start(Slot& slot)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kThreadStack);
        auto* start = new WorkerStart{&pool, &slot};
        const int failed = pthread_create(&slot.thread, &attributes, &WorkerMain, start);
        pthread_attr_destroy(&attributes);
        if (failed != 0) {
            delete start;
            return false;
        }
        slot.started = true;
        return true;
    }

    ~PoolOwner()
    {
        {
            const std::lock_guard<std::mutex> lock(pool.mutex);
            pool.stop = true;
            for (Slot& slot : pool.slots) {
                if (!slot.running) continue;
                slot.late.requested = true;
                RegexInterrupt_Signal(slot.thread, slot.late);
            }
            pool.changed.notify_all();
        }
        for (Slot& slot : pool.slots)
            if (slot.started) pthread_join(slot.thread, nullptr);
        RegexInterrupt_Uninstall();
    }
};

// The worker's time on the processor so far (a live thread always has a
// clock; were it not to be had, the wall's stands in).
std::chrono::nanoseconds WorkerTime(pthread_t thread)
{
    clockid_t clock{};
    timespec now{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

PoolOwner& Owner()
{
    static PoolOwner owner;
    return owner;
}

RegexAnswer Ask(Job job)
{
    if (job.expression == nullptr && job.kind != Job::Kind::Whole) return {};
    if (job.input == nullptr) return {};
    PoolOwner& owner = Owner();
    if (!owner.ready) return {};
    Pool& pool = owner.pool;
    std::unique_lock<std::mutex> lock(pool.mutex);
    int late = 0;
    Slot* free = nullptr;
    for (Slot& slot : pool.slots) {
        const bool busy = slot.running || slot.job.has_value();
        if (busy && slot.late.requested) ++late;
        if (!busy && (free == nullptr || (slot.started && !free->started))) free = &slot;
    }
    if (late >= kLateMost || free == nullptr) return {};
    if (!free->started && !owner.Start(*free)) return {};
    free->job = std::move(job);
    free->answered = false;
    pool.changed.notify_all();
    const std::chrono::nanoseconds begun = WorkerTime(free->thread);
    do {
        if (pool.changed.wait_for(lock, kClockLook, [&] { return free->answered; })) {
            free->answered = false;
            return std::move(free->answer);
        }
    } while (WorkerTime(free->thread) - begun < kCallTime);
    if (free->job.has_value()) {
        free->job.reset();  // never taken: nothing runs on
    } else {
        free->late.requested = true;
        RegexInterrupt_Signal(free->thread, free->late);
    }
    return {};
}

} // namespace

RegexAnswer RegexWorker_FindAll(RegexExpressionRef expression, RegexInputRef input, RegexAnswer room)
{
    return Ask({Job::Kind::Search, std::move(expression), std::move(input), {}, std::move(room)});
}

RegexAnswer RegexWorker_Replace(RegexExpressionRef expression, RegexInputRef input, std::string replacement,
                                RegexAnswer room)
{
    return Ask({Job::Kind::Replace, std::move(expression), std::move(input), std::move(replacement),
                std::move(room)});
}

RegexAnswer RegexWorker_MatchWhole(RegexExpressionRef whole, std::string pattern, RegexInputRef input)
{
    return Ask({Job::Kind::Whole, std::move(whole), std::move(input), std::move(pattern), {}});
}
