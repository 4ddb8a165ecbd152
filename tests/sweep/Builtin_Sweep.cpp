// The sweep of every registered builtin at the ends of its range. Each
// builtin is called in the small game of support/BuiltinSweep.h with each
// argument in turn taking each value of the table (the others an ordinary
// value), and after each call the game plays a frame, changes room, saves and
// loads that save. The calls run in child processes of this program, a run of
// builtins each, bounded in processor time (kCallSeconds for the call and its
// frame, kPlaySeconds for the play after it) and in memory (the sanitizer's
// own limits, or an address-space limit without it). A child that dies is
// followed by another from the call after the one it died in, so one fault
// hides nothing after it.
//
// It reports a crash, a sanitizer report, a call past its time, a memory
// bound passed, and a save the game wrote that it then refused, each with the
// builtin, the argument and its value, then the figures of the run. Faults
// that another change is fixing are listed in kKnownFaults and reported as
// known; any other fault fails the run.
//
// usage: builtin_sweep [--jobs N] [--every K] [--only NAME,NAME...] [--known]
//   --every K  the builtins whose registry position is a multiple of K
//   --only     the builtins of these names
//   --known    calls the known faults too (else they are left out, and counted)
// (--child and --list are the children's own modes.)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/BuiltinSweep.h"

namespace {

// Processor time of a call with the frame it is made in, and of the play
// after it (the room change, the save and the load).
constexpr int kCallSeconds = 1;
constexpr int kPlaySeconds = 10;
// A call past its bound is reported and may go on to this bound, so that a
// sanitizer report it makes is still told whole.
constexpr int kHardSeconds = 5;
// A child that says nothing and uses no processor time for this long waits
// on something that is not the processor: only a hang gets here.
constexpr int kSilentSeconds = 120;
// Builtins a child sweeps before it hands over to a new one.
constexpr int kBuiltinsPerChild = 6;
// The memory a child may hold, and the largest single allocation.
constexpr int kMemoryMegabytes = 3072;
constexpr int kAllocationMegabytes = 2048;
constexpr int kPastTimeExit = 86;
constexpr const char* kMark = "@sweep ";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Faults found and not yet fixed: reported as known, not failing the run.
// Keyed by builtin and argument (-1: any argument, the ordinary call).
struct KnownFault {
    const char* builtin;
    int position;
    const char* why;
};
// None at present; an entry such as {"name", 2, "why"} would leave that call out.
const KnownFault kKnownFaults[] = {
    {nullptr, 0, nullptr},
};

const char* KnownWhy(const std::string& builtin, int position)
{
    for (const KnownFault& known : kKnownFaults)
        if (known.builtin != nullptr && builtin == known.builtin && (known.position == -1 || known.position == position))
            return known.why;
    return nullptr;
}

// ---- The child --------------------------------------------------------------

void Say(const std::string& line)
{
    const std::string text = kMark + line + "\n";
    // One write a line, so that a line never mixes with a report's.
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) _exit(3);
}

// Calls of the known faults are left out unless the sweep is asked for them.
bool s_skipKnown = true;

volatile sig_atomic_t s_phase = 0;
volatile sig_atomic_t s_past = 0;
volatile sig_atomic_t s_passed = 0;  // some part of the cycle passed its bound
// The part's bound so far, in processor microseconds, and the process's
// resident bytes when the call began.
long s_granted = 0;
long s_residentAtCall = 0;
long s_pageBytes = 4096;

void Arm(long micros)
{
    itimerval timer{};
    timer.it_value.tv_sec = micros / 1000000;
    timer.it_value.tv_usec = micros % 1000000;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

// The process's resident bytes, read as a signal handler may (-1 when
// unknown).
long ResidentBytes()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (n <= 0) return -1;
    // "size resident shared ...", in pages.
    ssize_t i = 0;
    while (i < n && text[i] != ' ') ++i;
    long pages = 0;
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + (text[i] - '0');
    return pages * s_pageBytes;
}

// Sized work: a call that makes the game hold memory the game asked for
// takes time to fill it, which the sanitizer build's unoptimised code makes
// long, and one that gives such memory back takes time to return its pages
// (half a second for two gigabytes on a busy machine). Each part's bound
// grows by kMicrosPerMegabyte for each megabyte the process holds more or
// less than it held when the call began (read when the bound runs out), so
// that such a call is no overrun while one that moves no memory keeps its
// bound as it is.
constexpr long kMicrosPerMegabyte = 40000;

// When a part passes its bound, the bound grows with the memory now held;
// past that, the first time it is told and goes on to the hard bound, the
// second time the child ends.
void PastTime(int)
{
    static const char call[] = "@sweep time call\n";
    static const char play[] = "@sweep time play\n";
    if (s_past != 0) _exit(kPastTimeExit);
    const long resident = ResidentBytes();
    if (resident >= 0 && s_residentAtCall > 0) {
        const long sized = std::labs(resident - s_residentAtCall) / (1L << 20) * kMicrosPerMegabyte;
        const long bound = (s_phase == 1 ? kCallSeconds : kPlaySeconds) * 1000000L + sized;
        if (bound > s_granted) {
            Arm(bound - s_granted);
            s_granted = bound;
            return;
        }
    }
    s_past = 1;
    s_passed = 1;
    if (s_phase == 1) (void)!write(STDERR_FILENO, call, sizeof(call) - 1);
    else (void)!write(STDERR_FILENO, play, sizeof(play) - 1);
    Arm(kHardSeconds * 1000000L);
}

void OnPhase(SweepPhase phase)
{
    switch (phase) {
    case SweepPhase::kCall:
        s_phase = 1;
        s_past = 0;
        s_residentAtCall = ResidentBytes();
        s_granted = kCallSeconds * 1000000L;
        Arm(s_granted);
        break;
    case SweepPhase::kPlay:
        if (s_past != 0) break;  // the call's hard bound holds on
        s_phase = 2;
        s_granted = kPlaySeconds * 1000000L;
        Arm(s_granted);
        break;
    case SweepPhase::kIdle:
        s_past = 0;
        Arm(0);
        break;
    }
}

void BoundThisProcess()
{
    s_pageBytes = sysconf(_SC_PAGESIZE);
    struct sigaction action{};
    action.sa_handler = PastTime;
    sigaction(SIGPROF, &action, nullptr);
    // The sanitizer reserves far more address space than it uses, and is
    // bounded by its own options instead (the parent sets them).
    if (!kAddressSanitizer) {
        const rlim_t bytes = rlim_t(kMemoryMegabytes) << 20;
        rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
}

// Lists the registry: position, argument count, name and why it is left out.
int ListBuiltins(const std::string& folder)
{
    BuiltinSweepGame game(folder);
    if (!game.Open()) return 2;
    for (int i = 0; i < game.BuiltinCount(); ++i) {
        const std::string name = game.BuiltinName(i);
        const char* why = BuiltinSweepGame::Excluded(name);
        Say("builtin " + std::to_string(i) + " " + std::to_string(game.BuiltinArguments(i)) + " " + name + " " +
            (why != nullptr ? why : ""));
    }
    Say("values " + std::to_string(game.Table().size()));
    return 0;
}

// Sweeps the builtins named (registry positions), from call `first` of the first.
int SweepChild(const std::string& folder, const std::vector<int>& builtins, size_t first)
{
    BoundThisProcess();
    BuiltinSweepGame game(folder);
    game.OnPhase(OnPhase);
    for (size_t b = 0; b < builtins.size(); ++b) {
        const int index = builtins[b];
        if (!game.Open()) {
            Say("noopen " + std::to_string(index));
            continue;
        }
        const std::vector<SweepCall> calls = Sweep_CallsOf(game, index);
        for (size_t c = b == 0 ? first : 0; c < calls.size(); ++c) {
            const std::string where = std::to_string(index) + " " + std::to_string(c) + " " +
                                      std::to_string(calls[c].position) + " " + Sweep_Describe(game, calls[c]);
            if (s_skipKnown && KnownWhy(game.BuiltinName(index), calls[c].position) != nullptr) {
                Say("skipped " + where);
                continue;
            }
            Say("call " + where);
            s_passed = 0;
            const SweepOutcome outcome = game.Cycle(index, Sweep_Arguments(game, calls[c]));
            const bool refused = outcome.saved && !outcome.loadTaken;
            if (refused) Say("refused " + where);
            if (outcome.ended) Say("ended " + std::to_string(index) + " " + std::to_string(c));
            // What a faulty call left behind is not carried into the next.
            if ((refused || s_passed != 0) && !game.Open()) {
                Say("noopen " + std::to_string(index));
                break;
            }
        }
        Say("done " + std::to_string(index) + " " + std::to_string(calls.size()));
    }
    return 0;
}

// ---- The parent ---------------------------------------------------------------

struct Builtin {
    int index = 0;
    int arguments = 0;
    std::string name;
    std::string excluded;
};

struct Fault {
    std::string kind;
    int builtin = 0;
    int call = 0;
    int position = -1;
    std::string what;  // the call, described
    std::string detail;
};

// "B C P description" of a call line.
Fault CallOf(const std::string& rest)
{
    Fault f;
    int used = 0;
    std::sscanf(rest.c_str(), "%d %d %d %n", &f.builtin, &f.call, &f.position, &used);
    f.what = rest.substr(size_t(used));
    return f;
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::vector<int> builtins;
    int builtin = -1;  // the builtin and call it is in
    int call = -1;
    Fault current;
    std::vector<int> doneBuiltins;
    std::string partial;       // a line not yet ended
    std::vector<std::string> report;  // what it said that was not a progress line
    bool pastTime = false;
    std::string pastPhase;
    std::chrono::steady_clock::time_point heard;  // its last line, or the last processor time it used
    long ticks = -1;

};

// The processor time the process has used, in clock ticks; -1 when unknown.
long ProcessorTicks(pid_t pid)
{
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return -1;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    // The fields after the name (which may hold spaces) in parentheses:
    // state is the third field, user and system time the 14th and 15th.
    const char* after = std::strrchr(text, ')');
    if (n == 0 || after == nullptr) return -1;
    long user = 0, system = 0;
    if (std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system) != 2) return -1;
    return user + system;
}

// Starts a child with the arguments; its standard output and error come to `fd`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& folder, int& fd)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    // The program itself, as it was started (a build that replaces its file
    // meanwhile does not change the children).
    const std::string self = "/proc/self/exe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(4);
        // The game's files and settings stay in the sweep's folder.
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("TMPDIR", folder.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A small quarantine and short allocation stacks: a sweep frees and
        // makes large blocks at every save, and unwinds at every allocation.
        const std::string asan = "detect_leaks=0:abort_on_error=1:intercept_tls_get_addr=0:allocator_may_return_null=0:"
                                 "quarantine_size_mb=16:malloc_context_size=8:"
                                 "hard_rss_limit_mb=" + std::to_string(kMemoryMegabytes) +
                                 ":max_allocation_size_mb=" + std::to_string(kAllocationMegabytes);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        // The undefined-behaviour report names its line; its stack is left
        // out, as reading the symbols for it costs a child seconds.
        setenv("UBSAN_OPTIONS", "print_stacktrace=0:halt_on_error=1", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        _exit(5);
    }
    close(pipeFds[1]);
    fd = pipeFds[0];
    if (pid < 0) close(fd);
    return pid;
}

// Reads what the child said until it closes its end; false when nothing more comes.
bool ReadChild(Child& child, std::map<std::string, std::vector<std::string>>& said,
               std::vector<Fault>& faults)
{
    char buffer[65536];
    const ssize_t n = read(child.fd, buffer, sizeof(buffer));
    if (n <= 0) return false;
    child.heard = std::chrono::steady_clock::now();
    child.partial.append(buffer, size_t(n));
    size_t start = 0;
    for (size_t end; (end = child.partial.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = child.partial.substr(start, end - start);
        if (line.compare(0, std::strlen(kMark), kMark) != 0) {
            // Only the lines of a report are kept, with the stack after them.
            const bool report = line.find("ERROR: AddressSanitizer") != std::string::npos ||
                                line.find("runtime error:") != std::string::npos ||
                                line.find("ERROR: LeakSanitizer") != std::string::npos ||
                                line.find("Out of Memory") != std::string::npos ||
                                line.find("terminate called") != std::string::npos ||
                                line.find("AddressSanitizer:DEADLYSIGNAL") != std::string::npos;
            const bool frame = !child.report.empty() && line.find("    #") == 0 && child.report.size() < 40;
            if (report || frame) child.report.push_back(line.substr(0, 300));
            continue;
        }
        const std::string what = line.substr(std::strlen(kMark));
        const size_t space = what.find(' ');
        const std::string verb = what.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : what.substr(space + 1);
        int a = -1, b = -1;
        std::sscanf(rest.c_str(), "%d %d", &a, &b);
        if ((verb == "call" || verb == "done") && child.pastTime) {
            // The call before passed its bound and ended within the hard one.
            Fault f = child.current;
            f.kind = "past its time (" + child.pastPhase + ")";
            faults.push_back(f);
            child.pastTime = false;
        }
        if (verb == "call") {
            child.builtin = a;
            child.call = b;
            child.current = CallOf(rest);
        } else if (verb == "refused") {
            Fault f = CallOf(rest);
            f.kind = "own save refused";
            faults.push_back(f);
        } else if (verb == "done") {
            child.doneBuiltins.push_back(a);
            said["calls"].push_back(std::to_string(b));
            child.builtin = -1;
            child.call = -1;
        } else if (verb == "noopen") {
            Fault f;
            f.kind = "the game did not open";
            f.builtin = a;
            faults.push_back(f);
            child.doneBuiltins.push_back(a);
        } else if (verb == "time") {
            child.pastTime = true;
            child.pastPhase = rest;
        } else if (verb == "skipped") {
            said["skipped"].push_back(rest);
        } else if (verb == "ended") {
            said["ended"].push_back(rest);
        } else {
            said[verb].push_back(rest);
        }
    }
    child.partial.erase(0, start);
    return true;
}

// The stack frames of a report that are the runtime's own, shortened.
std::string Summary(const std::vector<std::string>& report)
{
    std::string text;
    int frames = 0;
    for (const std::string& line : report) {
        if (line.find("    #") == 0) {
            if (line.find("/src/") == std::string::npos || frames >= 4) continue;
            const size_t in = line.find(" in ");
            std::string frame = in == std::string::npos ? line : line.substr(in + 4);
            const size_t src = frame.find("/src/");
            if (src != std::string::npos) frame = frame.substr(0, frame.find(' ')) + " " + frame.substr(src + 1);
            text += "\n      at " + frame;
            ++frames;
        } else if (frames == 0) {
            text += "\n    " + line;
        }
    }
    return text;
}

std::string KindOfDeath(const Child& child, int status)
{
    for (const std::string& line : child.report) {
        if (line.find("requested allocation size") != std::string::npos ||
            line.find("allocation-size-too-big") != std::string::npos ||
            line.find("out of memory") != std::string::npos || line.find("rss-limit") != std::string::npos ||
            line.find("hard rss limit") != std::string::npos || line.find("Out of Memory") != std::string::npos ||
            line.find("std::bad_alloc") != std::string::npos)
            return "memory bound passed";
    }
    for (const std::string& line : child.report)
        if (line.find("ERROR: AddressSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos)
            return "sanitizer report";
    if (child.pastTime) return "past its time (" + child.pastPhase + ")";
    if (WIFSIGNALED(status)) return "crash (signal " + std::to_string(WTERMSIG(status)) + ")";
    if (child.report.size() > 0) return "crash";
    return "the process ended with status " + std::to_string(WEXITSTATUS(status));
}

int Parent(int jobs, int every, const std::vector<std::string>& only)
{
    const auto started = std::chrono::steady_clock::now();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/builtin_sweep_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    const std::string folder = pattern;

    // The registry, from a child that opens the game.
    std::map<std::string, std::vector<std::string>> said;
    std::vector<Fault> faults;
    Child lister;
    lister.pid = Spawn({"--list", folder}, folder, lister.fd);
    if (lister.pid < 0) return 2;
    while (ReadChild(lister, said, faults)) {
    }
    close(lister.fd);
    int status = 0;
    waitpid(lister.pid, &status, 0);
    std::vector<Builtin> registry;
    for (const std::string& line : said["builtin"]) {
        Builtin b;
        char name[128] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "%d %d %127s %n", &b.index, &b.arguments, name, &used) < 3) continue;
        b.name = name;
        if (used > 0 && size_t(used) < line.size()) b.excluded = line.substr(size_t(used));
        registry.push_back(b);
    }
    if (registry.empty()) {
        std::fprintf(stderr, "the sweep's game did not open; it said:\n");
        for (const std::string& line : lister.report) std::fprintf(stderr, "  %s\n", line.c_str());
        std::filesystem::remove_all(folder);
        return 2;
    }
    const int values = said["values"].empty() ? 0 : std::atoi(said["values"][0].c_str());
    said.clear();

    std::vector<int> chosen;
    int excluded = 0;
    for (const Builtin& b : registry) {
        if (!only.empty() && std::find(only.begin(), only.end(), b.name) == only.end()) continue;
        if (only.empty() && every > 1 && b.index % every != 0) continue;
        if (!b.excluded.empty()) {
            ++excluded;
            continue;
        }
        chosen.push_back(b.index);
    }
    std::printf("builtin sweep: %zu builtins registered, %zu chosen, %d of them left out; %d values in the table;"
                " %d children at a time\n",
                registry.size(), chosen.size() + size_t(excluded), excluded, values, jobs);
    std::fflush(stdout);

    // Work: runs of builtins, each with the call it starts at.
    struct Unit {
        std::vector<int> builtins;
        int first = 0;
    };
    std::vector<Unit> work;
    for (size_t i = 0; i < chosen.size(); i += kBuiltinsPerChild)
        work.push_back({std::vector<int>(chosen.begin() + long(i),
                                         chosen.begin() + long(std::min(chosen.size(), i + kBuiltinsPerChild))),
                        0});
    std::reverse(work.begin(), work.end());
    std::vector<Child> running;
    size_t reported = 0;
    int swept = 0;
    auto start = [&](Unit unit) {
        Child child;
        child.builtins = unit.builtins;
        std::vector<std::string> args = {"--child", folder, std::to_string(unit.first)};
        if (!s_skipKnown) args.push_back("--known");
        for (int b : unit.builtins) args.push_back(std::to_string(b));
        child.pid = Spawn(args, folder, child.fd);
        child.heard = std::chrono::steady_clock::now();
        if (child.pid > 0) running.push_back(std::move(child));
    };
    std::map<std::string, int> byKind;
    int failing = 0, known = 0;
    auto reportNew = [&] {
        for (; reported < faults.size(); ++reported) {
            const Fault& f = faults[reported];
            const std::string& name = registry[size_t(f.builtin)].name;
            const char* why = KnownWhy(name, f.position);
            ++byKind[f.kind + (why != nullptr ? " (known)" : "")];
            ++(why != nullptr ? known : failing);
            std::printf("%s %s: %s%s%s\n", why != nullptr ? "KNOWN" : "FAULT", f.kind.c_str(),
                        f.what.empty() ? name.c_str() : f.what.c_str(),
                        why != nullptr ? (std::string(" (") + why + ")").c_str() : "", f.detail.c_str());
        }
        std::fflush(stdout);
    };
    while (!work.empty() || !running.empty()) {
        while (int(running.size()) < jobs && !work.empty()) {
            start(work.back());
            work.pop_back();
        }
        std::vector<pollfd> fds;
        for (const Child& child : running) fds.push_back({child.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 1000);
        for (size_t i = 0; i < running.size(); ++i) {
            Child& child = running[i];
            bool open = true;
            if (fds[i].revents != 0) open = ReadChild(child, said, faults);
            const long ticks = ProcessorTicks(child.pid);
            if (ticks != child.ticks) {
                child.ticks = ticks;
                child.heard = std::chrono::steady_clock::now();
            }
            const auto silent = std::chrono::steady_clock::now() - child.heard;
            if (open && silent > std::chrono::seconds(kSilentSeconds)) {
                kill(child.pid, SIGKILL);
                child.pastTime = true;
                child.pastPhase = "waited " + std::to_string(kSilentSeconds) + " s, saying nothing and using no processor time";
                while (ReadChild(child, said, faults)) {
                }
                open = false;
            }
            if (open) continue;
            swept += int(child.doneBuiltins.size());
            if (swept / 100 != (swept - int(child.doneBuiltins.size())) / 100) {
                std::printf("swept %d of %zu builtins\n", swept, chosen.size());
                std::fflush(stdout);
            }
            close(child.fd);
            waitpid(child.pid, &status, 0);
            const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && child.builtin < 0;
            if (!clean) {
                // The fault is the call the child was in; the rest of its work
                // goes to a new child from the call after it.
                std::vector<int> left;
                for (int b : child.builtins)
                    if (std::find(child.doneBuiltins.begin(), child.doneBuiltins.end(), b) == child.doneBuiltins.end())
                        left.push_back(b);
                if (child.builtin >= 0) {
                    Fault f = child.current;
                    f.kind = KindOfDeath(child, status);
                    f.detail = Summary(child.report);
                    faults.push_back(f);
                    work.push_back({left, child.call + 1});
                } else if (!left.empty()) {
                    Fault f;
                    f.kind = KindOfDeath(child, status) + " before its first call";
                    f.builtin = left.front();
                    f.detail = Summary(child.report);
                    faults.push_back(f);
                    left.erase(left.begin());
                    if (!left.empty()) work.push_back({left, 0});
                }
            }
            running.erase(running.begin() + long(i));
            fds.erase(fds.begin() + long(i));
            --i;
        }
        // Faults are described by a child of their own builtin: the table's
        // labels come from the game.
        reportNew();
    }
    std::filesystem::remove_all(folder);

    // The figures.
    long calls = 0;
    for (const std::string& c : said["calls"]) calls += std::atol(c.c_str());
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("builtin sweep: %zu builtins swept, %ld calls, %zu games ended by a call, %.0f s "
                "(children's processor time %.0f s)\n",
                said["calls"].size(), calls, said["ended"].size(), seconds,
                double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec));
    for (const auto& [kind, count] : byKind) std::printf("  faults: %d %s\n", count, kind.c_str());
    // Builtins swept without a fault that fails, and with one.
    std::vector<int> failed;
    for (const Fault& f : faults)
        if (KnownWhy(registry[size_t(f.builtin)].name, f.position) == nullptr &&
            std::find(failed.begin(), failed.end(), f.builtin) == failed.end())
            failed.push_back(f.builtin);
    std::printf("%d faults known to be fixed elsewhere, %zu calls of known faults left out\n", known,
                said["skipped"].size());
    std::printf("sweep: %d passed, %d failed\n", int(chosen.size()) - int(failed.size()), int(failed.size()));
    return failing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--list") return ListBuiltins(args[1]);
    if (args.size() >= 3 && args[0] == "--child") {
        std::vector<int> builtins;
        for (size_t i = 3; i < args.size(); ++i) {
            if (args[i] == "--known") s_skipKnown = false;
            else builtins.push_back(std::atoi(args[i].c_str()));
        }
        return SweepChild(args[1], builtins, size_t(std::atol(args[2].c_str())));
    }
    int jobs = 2, every = 1;
    std::vector<std::string> only;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "--known") {
            s_skipKnown = false;
        } else if (args[i] == "--jobs" && valued) {
            jobs = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--every" && valued) {
            every = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--only" && valued) {
            const std::string list = args[++i];
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = std::min(list.find(',', from), list.size());
                if (comma > from) only.push_back(list.substr(from, comma - from));
                from = comma + 1;
            }
        } else {
            std::fprintf(stderr, "usage: builtin_sweep [--jobs N] [--every K] [--only NAME,NAME...] [--known]\n");
            return 2;
        }
    }
    return Parent(jobs, every, only);
}
