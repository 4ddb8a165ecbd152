/*
 * Measures where frame time goes by growing a call tree in one vector, whose nodes link to each
 * other by index. Profiler_Init must come first, because it makes the root at index 0 that the
 * other routines rely on. Profiler_FrameBegin decides whether measuring is on, Profiler_Enter and
 * Profiler_Leave move down and up the tree adding time, and Profiler_FrameEnd closes the frame's
 * figures. The results leave either as a text report, which keeps the totals, or through
 * Profiler_WriteMessage, which starts them again.
 */
#include "foundation/Profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"

bool g_ProfilerActive = false;

namespace {

struct Node {
    uint32_t key;
    uint64_t calls = 0;
    uint64_t total = 0;      // microseconds
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t frameTime = 0;  // microseconds in the current frame
};

struct StackEntry {
    int32_t node;
    // Clock reading with the overhead known at that moment already taken off.
    int64_t start;
};

struct Profiler {
    bool setUp = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool keepSamples = false;
    bool writeReports = false;
    std::string reportFile;
    int32_t interval = 0;     // seconds between reports
    int64_t lastReport = -1;  // -1: the interval has not started
    int64_t stepStart = 0;
    int64_t overhead = 0;
    std::vector<StackEntry> stack;
    std::vector<Node> nodes;
    // Index of the node that the next Profiler_Enter looks under; 0 is the root.
    int32_t current = 0;
    int64_t frameCount = 0;
    int64_t frameStart = 0;
    int64_t totalFrameTime = 0;
    int64_t totalBetweenFrames = 0;
    int64_t totalStepTime = 0;
    int64_t lastStepTime = 0;
    std::vector<uint32_t> samples;
};
Profiler s_profiler;
// Kept apart from s_profiler, so the naming survives Profiler_Init and Profiler_Shutdown.
ProfilerNaming s_naming;

// Indexed by ProfileSection, so the entries must follow the enum's order, and a new section needs
// its name here.
constexpr const char* kSectionNames[kSectionCount] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};
constexpr const char* kPlatformNames[] = {"Win32"};
constexpr const char* kUnnamed = "<?>";

// The stack is emptied along with the nodes because its entries are indexes into them.
void MakeRoot()
{
    s_profiler.nodes.clear();
    s_profiler.nodes.push_back(Node{0});
    s_profiler.current = 0;
    s_profiler.stack.clear();
}

uint32_t ReportKey(uint32_t key)
{
    // Moves the kind from the top 4 bits into decimal: section 21, "DoAStep", is 0x60000015 inside
    // and 600021 outside.
    return (key >> 28) * 100000 + (key & 0x0FFFFFFF);
}

// Callers name T explicitly, which fixes the width of each field in the message.
template <typename T>
void Put(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

std::string KeyName(uint32_t key)
{
    const uint32_t kind = key >> 28;
    const auto id = int32_t(key & 0x0FFFFFFF);
    const char* name = nullptr;
    if (kind == kProfileBuiltin && s_naming.builtinName != nullptr) name = s_naming.builtinName(id);
    else if (kind == kProfileCode && s_naming.codeName != nullptr) name = s_naming.codeName(id);
    else if (kind == kProfileSection && id < int32_t(kSectionCount)) return std::string("[") + kSectionNames[id] + "]";
    return name != nullptr ? name : kUnnamed;
}

struct Merged {
    uint32_t key;
    uint64_t calls;
    uint64_t total;
};

// Every node but the root, merged by key and sorted by total time, largest first.
std::vector<Merged> MergedNodes()
{
    std::vector<Merged> merged;
    std::unordered_map<uint32_t, size_t> byKey;
    for (size_t i = 1; i < s_profiler.nodes.size(); ++i) {
        const Node& node = s_profiler.nodes[i];
        // The map holds a position in merged; a key already present keeps its first position. The
        // same key under two parents is two nodes and ends up as one row. Totals include the time
        // of children, so code that takes 10 ms, 4 of them in a call to itself, shows 14.
        const auto [at, added] = byKey.try_emplace(node.key, merged.size());
        if (added) {
            merged.push_back({node.key, node.calls, node.total});
        } else {
            merged[at->second].calls += node.calls;
            merged[at->second].total += node.total;
        }
    }
    // A stable sort keeps rows of equal time in the order they were first met.
    std::stable_sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.total > b.total; });
    return merged;
}

void WriteReport()
{
    const char* path = s_profiler.reportFile.c_str();
    g_pDebugConsole->Output("Dumping profile data to %s\n", path);
    // Mode "w" empties the file, so each report replaces the one before. The totals are not
    // cleared, so it covers everything since the last reset.
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        g_pDebugConsole->Output("...FAILED to open file\n");
        return;
    }
    const int32_t os = s_naming.osType;
    const bool known = os >= 0 && os < int32_t(std::size(kPlatformNames));
    const char* game = s_naming.gameFile != nullptr ? s_naming.gameFile() : nullptr;
    std::fprintf(file, "%s (%s)\n", game != nullptr ? game : "", known ? kPlatformNames[os] : "?");
    // Per-frame figures of a report before any frame are of no frame, not a division by zero.
    const double frames = double(std::max<int64_t>(s_profiler.frameCount, 1));
    std::fprintf(file, "%-30s %d\n", "Frame Count:", int(s_profiler.frameCount));
    std::fprintf(file, "%-30s %d\n", "Frame total ms:", int(s_profiler.totalFrameTime / 1000));
    std::fprintf(file, "%-30s %.2f\n", "Average frame time(ms):", double(s_profiler.totalFrameTime) / 1000.0 / frames);
    std::fprintf(file, "%-30s %.2f\n", "Average step time(ms):", double(s_profiler.totalStepTime) / 1000.0 / frames);
    std::fprintf(file, "\n");
    std::fprintf(file, "%-50s %-12s %-12s %s\n", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Merged& m : MergedNodes()) {
        // A key with 3000 microseconds and 4 calls over 2 frames prints 1.500 ms per frame, 0.750
        // ms per call and 2.000 calls per frame. Calls are counted on leaving, so a node entered
        // but never left has 0 and needs the guard below.
        const double ms = double(m.total) / 1000.0;
        std::fprintf(file, "%-50s %-12.3f %-12.3f %.3f\n", KeyName(m.key).c_str(), ms / frames,
                     m.calls > 0 ? ms / double(m.calls) : 0.0, double(m.calls) / frames);
    }
    std::fclose(file);
}

} // namespace

void Profiler_SetNaming(const ProfilerNaming& naming)
{
    s_naming = naming;
}

void Profiler_Init(const char* reportFile, int32_t intervalSeconds)
{
    const bool reports = reportFile != nullptr && reportFile[0] != '\0';
    const bool keepSamples = !reports && !g_NewerRuntimeModel;
    // Drops all earlier state, so the settings and reserves must come after it, and the root last.
    s_profiler = Profiler();
    s_profiler.setUp = true;
    s_profiler.enabled = reports;
    s_profiler.writeReports = reports;
    if (reports) s_profiler.reportFile = reportFile;
    s_profiler.interval = intervalSeconds;
    s_profiler.keepSamples = keepSamples;
    s_profiler.stack.reserve(10);
    s_profiler.nodes.reserve(128);
    if (keepSamples) s_profiler.samples.reserve(32768);
    MakeRoot();
}

void Profiler_SetEnabled(bool enabled)
{
    s_profiler.enabled = enabled;
    // Switching off takes effect at once; switching on waits for the next Profiler_FrameBegin, so
    // measuring never starts halfway through a frame.
    if (!enabled) g_ProfilerActive = false;
}

void Profiler_SetPaused(bool paused)
{
    s_profiler.paused = paused;
    if (paused) g_ProfilerActive = false;
}

void Profiler_FrameBegin()
{
    if (!s_profiler.setUp || !s_profiler.enabled || s_profiler.paused) {
        g_ProfilerActive = false;
        // Zero marks that no earlier frame start is known, so the time spent paused or disabled is
        // not added to totalBetweenFrames.
        s_profiler.frameStart = 0;
        return;
    }
    g_ProfilerActive = true;
    s_profiler.inFrame = true;
    s_profiler.overhead = 0;
    // Drops entries left open when the previous frame was cut short by a pause or by disabling.
    s_profiler.stack.clear();
    s_profiler.current = 0;
    const int64_t now = Timing_Time();
    // Runs from one frame's start to the next one's start, so it includes the earlier frame
    // itself.
    if (s_profiler.frameStart != 0) s_profiler.totalBetweenFrames += now - s_profiler.frameStart;
    s_profiler.frameStart = now;
}

void Profiler_FrameEnd()
{
    s_profiler.inFrame = false;
    if (!g_ProfilerActive) return;
    ++s_profiler.frameCount;
    const int64_t frameTime = Timing_Time() - s_profiler.frameStart - s_profiler.overhead;
    s_profiler.totalFrameTime += frameTime;
    if (s_profiler.writeReports && s_profiler.interval >= 1) {
        const int64_t now = Timing_Time();
        // The first finished frame only starts the interval; with an interval of 5, the first
        // report comes at the end of a frame at least 5000000 microseconds later.
        if (s_profiler.lastReport < 0) {
            s_profiler.lastReport = now;
        } else if (now - s_profiler.lastReport >= int64_t(s_profiler.interval) * 1000000) {
            s_profiler.lastReport = now;
            WriteReport();
        }
    }
    if (!s_profiler.keepSamples) return;
    std::vector<uint32_t>& samples = s_profiler.samples;
    const auto count = uint32_t(s_profiler.nodes.size());
    samples.push_back(uint32_t(frameTime));
    // Of several steps in one frame, only the last one's time is kept.
    samples.push_back(uint32_t(s_profiler.lastStepTime));
    samples.push_back(count);
    // With the root alone, the frame is just these three words, and the count of 1 tells the
    // reader that no node words follow.
    if (count <= 1) return;
    for (Node& node : s_profiler.nodes) {
        samples.push_back(ReportKey(node.key));
        samples.push_back(node.frameTime);
        node.frameTime = 0;
        // Next sibling in the high half, first child in the low half; -1 becomes 0xFFFF, so
        // sibling 5 without a child is 0x0005FFFF.
        samples.push_back((uint32_t(node.nextSibling) & 0xFFFF) << 16 | (uint32_t(node.firstChild) & 0xFFFF));
    }
}

void Profiler_StepBegin()
{
    if (!g_ProfilerActive) return;
    // Both ends of the step have the overhead taken off, so the profiler's own work in between
    // cancels out of the difference.
    s_profiler.stepStart = Timing_Time() - s_profiler.overhead;
    s_profiler.lastStepTime = 0;
    Profiler_Enter(kProfileSection, kSectionDoAStep);
}

void Profiler_StepEnd()
{
    if (!g_ProfilerActive) return;
    Profiler_Leave();
    const int64_t step = Timing_Time() - s_profiler.overhead - s_profiler.stepStart;
    s_profiler.totalStepTime += step;
    s_profiler.lastStepTime = step;
}

int64_t Profiler_Overhead()
{
    return s_profiler.overhead;
}

void Profiler_Enter(uint32_t kind, uint32_t id)
{
    if (!g_ProfilerActive) return;
    const int64_t began = Timing_Time();
    const uint32_t key = kind << 28 | (id & 0x0FFFFFFF);
    std::vector<Node>& nodes = s_profiler.nodes;
    int32_t found = -1;
    int32_t last = -1;
    // Looks for the key among the current node's children, remembering the last one so that a new
    // node is appended in order of first use.
    for (int32_t child = nodes[size_t(s_profiler.current)].firstChild; child >= 0;
         child = nodes[size_t(child)].nextSibling) {
        if (nodes[size_t(child)].key == key) {
            found = child;
            break;
        }
        last = child;
    }
    if (found < 0) {
        found = int32_t(nodes.size());
        // May move the whole vector, which is why nodes are held by index here and not by pointer.
        nodes.push_back(Node{key});
        if (last >= 0) nodes[size_t(last)].nextSibling = found;
        else nodes[size_t(s_profiler.current)].firstChild = found;
    }
    s_profiler.current = found;
    const int64_t now = Timing_Time();
    // Charges the search and any growth of the tree to the profiler. This must precede the push,
    // so that the stored start already excludes it.
    s_profiler.overhead += now - began;
    s_profiler.stack.push_back({found, now - s_profiler.overhead});
}

void Profiler_Leave()
{
    // The stack can be empty inside an open scope, for instance after Profiler_Reset; such a leave
    // is ignored.
    if (!g_ProfilerActive || s_profiler.stack.empty()) return;
    const StackEntry top = s_profiler.stack.back();
    s_profiler.stack.pop_back();
    Node& node = s_profiler.nodes[size_t(top.node)];
    // Wall time less the overhead added since entry. Entered at 1000 with overhead 20, start is
    // 980; left at 1500 with overhead 50, elapsed is 1500 - 50 - 980 = 470.
    const int64_t elapsed = Timing_Time() - s_profiler.overhead - top.start;
    ++node.calls;
    // A negative difference would wrap to a huge unsigned value, so it counts as 0.
    node.total += uint64_t(elapsed > 0 ? elapsed : 0);
    node.frameTime += uint32_t(elapsed > 0 ? elapsed : 0);
    // Back to the parent, which is now the top of the stack, or to the root when nothing is open.
    s_profiler.current = s_profiler.stack.empty() ? 0 : s_profiler.stack.back().node;
}

void Profiler_WriteMessage(std::vector<uint8_t>& out)
{
    // Refused during a frame, because the reset at the end would remove nodes that open scopes
    // still refer to.
    if (s_profiler.inFrame || s_profiler.frameCount == 0) {
        Put<int32_t>(out, 0);
        return;
    }
    Put<int32_t>(out, int32_t(s_profiler.frameCount));
    Put<float>(out, float(s_profiler.totalFrameTime) / 1000.0f);
    Put<float>(out, float(s_profiler.totalStepTime) / 1000.0f);
    Put<float>(out, float(s_profiler.totalBetweenFrames) / 1000.0f);
    Put<int32_t>(out, int32_t(s_profiler.nodes.size()));
    if (s_profiler.nodes.size() > 1) {
        for (const Node& node : s_profiler.nodes) {
            Put<uint32_t>(out, ReportKey(node.key));
            Put<uint32_t>(out, uint32_t(node.calls));
            Put<uint32_t>(out, uint32_t(node.total));
            Put<int32_t>(out, node.firstChild);
            Put<int32_t>(out, node.nextSibling);
        }
    }
    if (s_profiler.keepSamples) {
        // A 1 announces samples. No length follows it; each frame's own node count says how many
        // words belong to that frame.
        Put<uint32_t>(out, 1);
        for (uint32_t word : s_profiler.samples) Put<uint32_t>(out, word);
        // Cleared here because Profiler_Reset leaves the samples alone.
        s_profiler.samples.clear();
    } else {
        Put<uint32_t>(out, 0);
    }
    Profiler_Reset();
}

void Profiler_Reset()
{
    // Settings, the report interval and kept samples stay; only the totals and the tree start
    // again.
    s_profiler.frameCount = 0;
    s_profiler.totalFrameTime = 0;
    s_profiler.totalBetweenFrames = 0;
    s_profiler.totalStepTime = 0;
    s_profiler.lastStepTime = 0;
    MakeRoot();
}

void Profiler_DumpIfRequested()
{
    // Must run before Profiler_Shutdown, which forgets the report file.
    if (s_profiler.writeReports && !s_profiler.reportFile.empty()) WriteReport();
}

void Profiler_Shutdown()
{
    g_ProfilerActive = false;
    // Leaves setUp false, so Profiler_FrameBegin keeps measuring off until the next Profiler_Init.
    s_profiler = Profiler();
}
