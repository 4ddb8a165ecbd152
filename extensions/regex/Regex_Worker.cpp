// The worker thread. It runs the library as the library is: compiled
// expressions with their own match limit and a bounded machine-code stack,
// nothing of ours inside a match. The caller bounds itself instead: it waits
// on a monotonic clock, and a search that outlives its caller's second goes
// on alone with its own references to its expression and input (so a late
// worker holds no more than those) until it ends or meets a library limit.
//
// The worker's state is a heap block that the thread owns a share of, so
// nothing it touches goes away under it. The thread runs this library's code,
// so the library is never unloaded (it is linked to stay loaded once
// loaded): a search that outlives its call may still be running when the
// runner lets the library go. At the end of the process an idle worker is
// stopped and joined, and one that is still searching is left to the
// process's end rather than waited for.
#include "Regex_Worker.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

constexpr std::chrono::seconds kCallTime{1};
constexpr int kJitStackStart = 32 * 1024;
constexpr int kJitStackMost = 16 * 1024 * 1024;
// The worker's own stack. The library's interpreter, which runs what does
// not compile to machine code, recurses on it: its recursion limit is made
// to fit it (the library's default would not fit any thread's stack).
constexpr size_t kThreadStack = 16 * 1024 * 1024;
constexpr size_t kInterpreterStack = 12 * 1024 * 1024;

struct Job {
    RegexExpressionRef expression;
    RegexInputRef input;
    bool whole = false;
    std::vector<RegexMatch> storage;
};

struct WorkerState {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> job;  // handed over and not yet taken
    bool running = false;    // the thread is on a job
    bool stop = false;
    unsigned long asked = 0;     // the number of the last job handed over
    unsigned long waitedFor = 0; // the job whose caller still waits, 0 when none
    unsigned long answered = 0;  // the job whose answer `answer` holds
    RegexAnswer answer;
    pthread_t thread{};
};

// One run of the library: the error codes past the match's own outcome are
// its limits and errors.
RegexAnswer Execute(Job& job, pcre_jit_stack* stack)
{
    RegexAnswer answer;
    answer.matches = std::move(job.storage);
    answer.matches.clear();
    pcre_extra* extra = job.expression->study;
    if (extra != nullptr) pcre_assign_jit_stack(extra, nullptr, stack);
    const std::string& input = *job.input;
    int vector[30];
    size_t start = 0;
    while (start <= input.size()) {
        const int found = pcre_exec(job.expression->code, extra, input.data(), int(input.size()), int(start), 0,
                                    vector, 30);
        if (found == PCRE_ERROR_NOMATCH) break;
        // A match that starts after its end is no match the caller can use.
        if (found < 0 || vector[0] > vector[1]) return {-1, {}};
        const size_t begin = size_t(vector[0]), end = size_t(vector[1]);
        if (job.whole) return {end == input.size() ? 1 : 0, {}};
        answer.matches.push_back({begin, end});
        start = end > begin ? end : end + 1;
    }
    answer.status = answer.matches.empty() ? 0 : 1;
    return answer;
}

void* WorkerMain(void* argument)
{
    // The thread's own share of the state, taken over from its creator.
    std::shared_ptr<WorkerState> state = std::move(*static_cast<std::shared_ptr<WorkerState>*>(argument));
    delete static_cast<std::shared_ptr<WorkerState>*>(argument);
    pcre_jit_stack* stack = pcre_jit_stack_alloc(kJitStackStart, kJitStackMost);
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || state->job.has_value(); });
        if (state->stop) break;
        std::optional<Job> job = std::move(state->job);
        state->job.reset();
        const unsigned long number = state->asked;
        state->running = true;
        lock.unlock();
        RegexAnswer answer = Execute(*job, stack);
        job.reset();  // the worker's references go as soon as it is done
        lock.lock();
        state->running = false;
        if (state->waitedFor == number) {
            state->answer = std::move(answer);
            state->answered = number;
        }
        state->changed.notify_all();
    }
    lock.unlock();
    if (stack != nullptr) pcre_jit_stack_free(stack);
    return nullptr;
}

// The worker, started when first needed, and stopped as the process ends.
struct Worker {
    std::shared_ptr<WorkerState> state;

    // Null when no thread could be started.
    WorkerState* Get()
    {
        if (state != nullptr) return state.get();
        auto made = std::make_shared<WorkerState>();
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kThreadStack);
        auto* share = new std::shared_ptr<WorkerState>(made);
        const int failed = pthread_create(&made->thread, &attributes, &WorkerMain, share);
        pthread_attr_destroy(&attributes);
        if (failed != 0) {
            delete share;
            return nullptr;
        }
        state = std::move(made);
        return state.get();
    }

    ~Worker()
    {
        if (state == nullptr) return;
        bool busy = false;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->stop = true;
            busy = state->running;
            state->changed.notify_all();
        }
        if (busy) pthread_detach(state->thread);
        else pthread_join(state->thread, nullptr);
    }
} s_worker;

RegexAnswer Ask(Job job)
{
    const auto deadline = std::chrono::steady_clock::now() + kCallTime;
    WorkerState* worker = s_worker.Get();
    if (worker == nullptr || job.expression == nullptr || job.input == nullptr) return {};
    std::unique_lock<std::mutex> lock(worker->mutex);
    // The worker may still be on a search that outlived its call.
    if (!worker->changed.wait_until(lock, deadline, [&] { return !worker->running && !worker->job.has_value(); }))
        return {};
    const unsigned long number = ++worker->asked;
    worker->job = std::move(job);
    worker->waitedFor = number;
    worker->changed.notify_all();
    const bool answered = worker->changed.wait_until(lock, deadline, [&] { return worker->answered == number; });
    worker->waitedFor = 0;
    if (answered) return std::move(worker->answer);
    worker->job.reset();  // a job never taken runs on no more
    return {};
}

} // namespace

RegexExpression::~RegexExpression()
{
    if (study != nullptr) pcre_free_study(study);
    pcre_free(code);
}

RegexExpressionRef RegexExpression_Compile(const std::string& pattern, int options)
{
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
    if (code == nullptr) return nullptr;
    pcre_extra* study = pcre_study(code, PCRE_STUDY_JIT_COMPILE, &error);
    int compiled = 0;
    pcre_fullinfo(code, study, PCRE_INFO_JIT, &compiled);
    if (compiled == 0) {
        if (study == nullptr) {
            study = static_cast<pcre_extra*>(pcre_malloc(sizeof(pcre_extra)));
            if (study == nullptr) {
                pcre_free(code);
                return nullptr;
            }
            *study = pcre_extra{};
        }
        // A call with no expression answers minus the size of one recursion.
        const long frame = -long(pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0));
        study->flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        study->match_limit_recursion = (unsigned long)(kInterpreterStack / size_t(frame > 0 ? frame : 1024));
    }
    return std::make_shared<const RegexExpression>(code, study);
}

RegexAnswer RegexWorker_FindAll(RegexExpressionRef expression, RegexInputRef input,
                                std::vector<RegexMatch> storage)
{
    return Ask({std::move(expression), std::move(input), false, std::move(storage)});
}

RegexAnswer RegexWorker_MatchWhole(RegexExpressionRef expression, RegexInputRef input)
{
    return Ask({std::move(expression), std::move(input), true, {}});
}
