// Stopping a run of the regex library from another thread. Each worker
// thread has a RegexStop of its own for its life; every run it makes through
// RegexInterrupt_Run is open to a stop while it lasts. A thread that has
// given up on the run's answer sets the stop's flag and signals the worker,
// the signal carrying the worker's RegexStop: the run ends at once, however
// long the library would still work, and answers kRegexRunStopped. So any
// number of threads can be stopped, with no table of them to run out of.
//
// Only a run that holds no lock and no memory of its own while it matches is
// left halfway: leaving it leaves nothing behind. The extension runs no other
// (RegexExpression_Compile).
//
// The signal is one real-time signal that nothing else in the process
// handles, taken by each loaded copy of the library for as long as it is
// loaded: the copy gives it back once its workers have ended, so that any
// number of loads one after another find one free.
#pragma once

#include <pthread.h>
#include <setjmp.h>

#include <atomic>

// A run's answer when it was stopped: none of the library's own answers.
constexpr int kRegexRunStopped = -1000;

// A worker's way out of its runs.
struct RegexStop {
    // Set by the caller that gave up on the run under way.
    std::atomic<bool> requested{false};
    // Set by the worker itself while a run that can be left is under way;
    // `jump` then leads out of it.
    std::atomic<bool> open{false};
    sigjmp_buf jump;
};

// The handler installed on a free real-time signal, for this copy of the
// library; false when none is free (no run could then be stopped).
bool RegexInterrupt_Install();
// The signal given back, once no thread that could still be signalled with
// it is left.
void RegexInterrupt_Uninstall();

// The calling thread opened to the signal, as a worker starts (a thread made
// by one that holds it back would never see it); and shut to it for good,
// before its RegexStop goes: a signal still on its way is then dropped with
// the thread.
void RegexInterrupt_Enter();
void RegexInterrupt_Leave();

// `run(context)`, ended at once with kRegexRunStopped once `stop` is
// requested and the thread signalled (or when it is requested before the run
// starts). A thread that is never signalled runs `run` to its end.
int RegexInterrupt_Run(RegexStop& stop, int (*run)(void*), void* context);

// Signals `thread`, whose RegexStop `stop` the caller has requested.
void RegexInterrupt_Signal(pthread_t thread, RegexStop& stop);
