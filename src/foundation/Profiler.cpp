#include "foundation/Profiler.h"

#include <cstring>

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
    int64_t start;
};

struct Profiler {
    bool setUp = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool keepSamples = false;
    int64_t overhead = 0;
    std::vector<StackEntry> stack;
    std::vector<Node> nodes;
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

void MakeRoot()
{
    s_profiler.nodes.clear();
    s_profiler.nodes.push_back(Node{0});
    s_profiler.current = 0;
    s_profiler.stack.clear();
}

uint32_t ReportKey(uint32_t key)
{
    return (key >> 28) * 100000 + (key & 0x0FFFFFFF);
}

template <typename T>
void Put(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

void Profiler_Init(bool keepSamples)
{
    s_profiler = Profiler();
    s_profiler.setUp = true;
    s_profiler.keepSamples = keepSamples;
    s_profiler.stack.reserve(10);
    s_profiler.nodes.reserve(128);
    if (keepSamples) s_profiler.samples.reserve(32768);
    MakeRoot();
}

void Profiler_SetEnabled(bool enabled)
{
    s_profiler.enabled = enabled;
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
        s_profiler.frameStart = 0;
        return;
    }
    g_ProfilerActive = true;
    s_profiler.inFrame = true;
    s_profiler.overhead = 0;
    s_profiler.stack.clear();
    s_profiler.current = 0;
    const int64_t now = Timing_Time();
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
    if (!s_profiler.keepSamples) return;
    std::vector<uint32_t>& samples = s_profiler.samples;
    const auto count = uint32_t(s_profiler.nodes.size());
    samples.push_back(uint32_t(frameTime));
    samples.push_back(uint32_t(s_profiler.lastStepTime));
    samples.push_back(count);
    if (count <= 1) return;
    for (Node& node : s_profiler.nodes) {
        samples.push_back(ReportKey(node.key));
        samples.push_back(node.frameTime);
        node.frameTime = 0;
        samples.push_back((uint32_t(node.nextSibling) & 0xFFFF) << 16 | (uint32_t(node.firstChild) & 0xFFFF));
    }
}

int64_t Profiler_Overhead()
{
    return s_profiler.overhead;
}

void Profiler_Enter(uint32_t kind, uint32_t id)
{
    const int64_t began = Timing_Time();
    const uint32_t key = kind << 28 | (id & 0x0FFFFFFF);
    std::vector<Node>& nodes = s_profiler.nodes;
    int32_t found = -1;
    int32_t last = -1;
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
        nodes.push_back(Node{key});
        if (last >= 0) nodes[size_t(last)].nextSibling = found;
        else nodes[size_t(s_profiler.current)].firstChild = found;
    }
    s_profiler.current = found;
    const int64_t now = Timing_Time();
    s_profiler.overhead += now - began;
    s_profiler.stack.push_back({found, now - s_profiler.overhead});
}

void Profiler_Leave()
{
    if (s_profiler.stack.empty()) return;
    const StackEntry top = s_profiler.stack.back();
    s_profiler.stack.pop_back();
    Node& node = s_profiler.nodes[size_t(top.node)];
    const int64_t elapsed = Timing_Time() - s_profiler.overhead - top.start;
    ++node.calls;
    node.total += uint64_t(elapsed > 0 ? elapsed : 0);
    node.frameTime += uint32_t(elapsed > 0 ? elapsed : 0);
    s_profiler.current = s_profiler.stack.empty() ? 0 : s_profiler.stack.back().node;
}

void Profiler_WriteMessage(std::vector<uint8_t>& out)
{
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
        Put<uint32_t>(out, 1);
        for (uint32_t word : s_profiler.samples) Put<uint32_t>(out, word);
        s_profiler.samples.clear();
    } else {
        Put<uint32_t>(out, 0);
    }
    Profiler_Reset();
}

void Profiler_Reset()
{
    s_profiler.frameCount = 0;
    s_profiler.totalFrameTime = 0;
    s_profiler.totalBetweenFrames = 0;
    s_profiler.totalStepTime = 0;
    s_profiler.lastStepTime = 0;
    MakeRoot();
}

void Profiler_Shutdown()
{
    g_ProfilerActive = false;
    s_profiler = Profiler();
}
