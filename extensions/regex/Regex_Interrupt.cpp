#include "Regex_Interrupt.h"

#include <signal.h>
#include <unistd.h>

namespace {

// This copy's signal; 0 while it has none.
int s_signal = 0;

// Leaves the run under way on this thread when its caller gave up on it. The
// signal carries the thread's own RegexStop, put there by this process
// (RegexInterrupt_Signal); anything else is not ours. A signal that comes late
// (its run ended, or a later one runs that no one gave up on) finds no run
// open to it, or none requested, and does nothing.
void OnSignal(int, siginfo_t* info, void*)
{
    if (info == nullptr || info->si_code != SI_QUEUE || info->si_pid != getpid()) return;
    auto* stop = static_cast<RegexStop*>(info->si_value.sival_ptr);
    if (stop != nullptr && stop->open.load() && stop->requested.load()) siglongjmp(stop->jump, 1);
}

void MaskSignal(int how)
{
    if (s_signal == 0) return;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, s_signal);
    pthread_sigmask(how, &signals, nullptr);
}

} // namespace

// The highest real-time signal that nothing in the process handles. The
// handler is not held back while it runs, so that the jump out of it leaves
// the thread's signal mask as it was, without saving it at each run.
bool RegexInterrupt_Install()
{
    if (s_signal != 0) return true;
    for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction wanted {};
        wanted.sa_sigaction = &OnSignal;
        wanted.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
        sigemptyset(&wanted.sa_mask);
        if (sigaction(signal, &wanted, nullptr) != 0) continue;
        s_signal = signal;
        return true;
    }
    return false;
}

void RegexInterrupt_Uninstall()
{
    if (s_signal == 0) return;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(s_signal, &plain, nullptr);
    s_signal = 0;
}

void RegexInterrupt_Enter()
{
    MaskSignal(SIG_UNBLOCK);
}

void RegexInterrupt_Leave()
{
    MaskSignal(SIG_BLOCK);
}

int RegexInterrupt_Run(RegexStop& stop, int (*run)(void*), void* context)
{
    if (sigsetjmp(stop.jump, 0) != 0) {
        stop.open = false;
        return kRegexRunStopped;
    }
    stop.open = true;
    // A stop requested before the run opened had its signal find it shut.
    const int answer = stop.requested.load() ? kRegexRunStopped : run(context);
    stop.open = false;
    return answer;
}

void RegexInterrupt_Signal(pthread_t thread, RegexStop& stop)
{
    if (s_signal == 0) return;
    sigval value{};
    value.sival_ptr = &stop;
    pthread_sigqueue(thread, s_signal, value);
}
