// Stopping a run of the regex library's machine code from another thread.
// A worker thread enters once; each run it makes through RegexInterrupt_Run
// is open to a stop while it lasts. A thread that has given up on the run's
// answer sets the run's stop flag and signals the worker: the run ends at
// once, however long the library would still work, and answers
// kRegexRunStopped. Only the library's machine code runs this way: it holds
// no lock and no memory of its own while it matches, so leaving it halfway
// leaves nothing behind. The library's interpreter allocates as it matches
// and is run to its end.
#pragma once

#include <pthread.h>

#include <atomic>

// A run's answer when it was stopped: none of the library's own answers.
constexpr int kRegexRunStopped = -1000;

// Makes the calling thread one whose runs can be stopped; false when no
// signal is free for it in the process (its runs then go to their end).
bool RegexInterrupt_Enter();
// The calling thread's window given back, as the thread ends.
void RegexInterrupt_Leave();

// `run(context)`, ended at once with kRegexRunStopped once `stop` is set and
// the thread signalled (or when `stop` is set before it starts). On a thread
// that has not entered, `run` runs to its end.
int RegexInterrupt_Run(const std::atomic<bool>& stop, int (*run)(void*), void* context);

// Signals `thread`, whose run's stop flag the caller has set.
void RegexInterrupt_Signal(pthread_t thread);
