#include "Regex_Interrupt.h"

#include <setjmp.h>
#include <signal.h>

namespace {

// A window for each thread that entered: the extension's workers are three,
// and a thread past these runs to its end.
constexpr int kWindows = 8;

struct Window {
    std::atomic<bool> taken{false};
    std::atomic<pthread_t> thread{};
    // The stop flag of the run under way while it can be left, else null.
    std::atomic<const std::atomic<bool>*> open{nullptr};
    sigjmp_buf jump;
};

Window s_windows[kWindows];
// The signal the handler was installed for; 0 while none.
std::atomic<int> s_signal{0};

// The calling thread's window, if it entered. Safe inside a signal handler:
// it reads only what the thread itself and lock-free atomics hold.
Window* ThisThreadsWindow()
{
    const pthread_t self = pthread_self();
    for (Window& window : s_windows)
        if (window.taken.load(std::memory_order_acquire) && pthread_equal(window.thread.load(), self))
            return &window;
    return nullptr;
}

// Leaves the run under way on this thread when its caller gave up on it.
// A signal that comes late (its run ended, or a later one runs that no one
// gave up on) finds no window open to it and does nothing.
void OnSignal(int, siginfo_t*, void*)
{
    Window* window = ThisThreadsWindow();
    if (window == nullptr) return;
    const std::atomic<bool>* stop = window->open.load();
    if (stop != nullptr && stop->load()) siglongjmp(window->jump, 1);
}

// The handler, on the highest real-time signal that nothing in the process
// handles. It is not held back while it runs, so that the jump out of it
// leaves the thread's signal mask as it was, without saving it at each run.
int InstallHandler()
{
    for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction wanted {};
        wanted.sa_sigaction = &OnSignal;
        wanted.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
        sigemptyset(&wanted.sa_mask);
        if (sigaction(signal, &wanted, nullptr) == 0) return signal;
    }
    return 0;
}

} // namespace

bool RegexInterrupt_Enter()
{
    static const int installed = InstallHandler();
    if (installed == 0) return false;
    s_signal = installed;
    for (Window& window : s_windows) {
        bool free = false;
        if (!window.taken.compare_exchange_strong(free, true)) continue;
        window.thread = pthread_self();
        // A thread made by one that holds the signal back would never see it.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, installed);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        return true;
    }
    return false;
}

void RegexInterrupt_Leave()
{
    Window* window = ThisThreadsWindow();
    if (window == nullptr) return;
    window->thread = pthread_t{};
    window->taken.store(false, std::memory_order_release);
}

int RegexInterrupt_Run(const std::atomic<bool>& stop, int (*run)(void*), void* context)
{
    Window* const window = ThisThreadsWindow();
    if (window == nullptr) return run(context);
    if (sigsetjmp(window->jump, 0) != 0) {
        window->open = nullptr;
        return kRegexRunStopped;
    }
    window->open = &stop;
    // A stop set before the window opened had its signal find it shut.
    const int answer = stop.load() ? kRegexRunStopped : run(context);
    window->open = nullptr;
    return answer;
}

void RegexInterrupt_Signal(pthread_t thread)
{
    const int signal = s_signal.load();
    if (signal != 0) pthread_kill(thread, signal);
}
