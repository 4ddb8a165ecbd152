// Whole frames of a room full of one sprite through the real runner: the game
// file is written with the fixture writer, started with "-game" on the
// offscreen GL device (start-up, frame loop, room drawing, present) and run
// for a fixed number of frames. Reports frames per second and the time of
// the frame's parts: the step (the per-instance step and the begin-step
// pass, up to the network poll), the event passes after it, room drawing and
// present; "runner" is the main thread's CPU time less the CPU time it spent
// inside the device's calls, that is the runner's own work without the
// driver's (CPU time, so that a busy machine taking the thread away between
// two instructions does not count), and the draw calls a frame sends.
//
//   bench_frame [benchmark flags]         the frames, 2,000 and 20,000 instances
//   bench_frame --write-game FILE [N] [moving]
//                                         writes the game of N instances (20,000)
//                                         and ends, for timing a whole process
//                                         beside another program; with "moving"
//                                         every instance moves at a built-in
//                                         speed and bounces at the room's edges
//                                         in its step event
//   bench_frame --play FILE               plays such a game as orbit-courier
//                                         plays one, with the moving game's
//                                         compiled events
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "data/Save_Area.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Main.h"
#include "shell/Runner_Form.h"
#include "support/FormWriter.h"
#include "world/Instance_Class.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kSpriteSize = 16;
// Far above any frame rate reached here, so that the frame wait never paces
// the loop.
constexpr int32_t kRoomSpeed = 100000;
constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 200;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// CPU time of the calling thread.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The moving game's compiled events. Create: a speed of up to 2 pixels a
// frame each way, from a fixed sequence; step: the motion reverses at the
// room's edges, as the peer's sprites do.
uint32_t s_moveSeed = 12345;

float NextVelocity()
{
    s_moveSeed = s_moveSeed * 1664525u + 1013904223u;
    return float((s_moveSeed >> 8) % 4001u) / 1000.0f - 2.0f;
}

void fsl_Object_obj_dot_Create_0(CInstance* self, CInstance*)
{
    Instance_SetHSpeed(self, NextVelocity());
    Instance_SetVSpeed(self, NextVelocity());
}

void fsl_Object_obj_dot_Step_0(CInstance* self, CInstance*)
{
    if (self->x < 0 || self->x > float(kWidth - kSpriteSize)) Instance_SetHSpeed(self, -self->hspeed);
    if (self->y < 0 || self->y > float(kHeight - kSpriteSize)) Instance_SetVSpeed(self, -self->vspeed);
}

LinkCodeEntry s_moveCode[] = {
    {"fsl_Object_obj_dot_Create_0", {fsl_Object_obj_dot_Create_0}},
    {"fsl_Object_obj_dot_Step_0", {fsl_Object_obj_dot_Step_0}},
};

void FillMoveRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(s_moveCode));
    record->codeTable = s_moveCode;
}

// One white 16 x 16 sprite on a raw page and an object showing it; the room
// holds `count` instances of it scattered over 800 x 600 (a fixed sequence,
// so every run draws the same frame). Moving, the object has the create and
// step events above.
std::vector<uint8_t> GameData(int count, bool moving = false)
{
    FormWriter form;
    Form_AddBlockGameHead(form, kWidth, kHeight, int16_t(kSpriteSize), "spr_dot");
    FormObject object;
    object.name = "obj_dot";
    object.sprite = 0;
    if (moving) {
        FormCode code;
        code.blocks = {{0, 0, 0, 0}};
        code.entries = {{s_moveCode[0].name, 0}, {s_moveCode[1].name, 0}};
        form.AddCODE(code);
        object.events[0] = {{0, {0}}};
        object.events[3] = {{0, {1}}};
    }
    form.AddOBJT({object});
    FormRoom room;
    room.name = "rm_dots";
    room.width = kWidth;
    room.height = kHeight;
    room.speed = kRoomSpeed;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(range));
    };
    room.instances.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        FormRoomInstance instance;
        instance.x = next(kWidth - kSpriteSize + 1);
        instance.y = next(kHeight - kSpriteSize + 1);
        instance.id = 100001 + i;
        room.instances.push_back(instance);
    }
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// What one run measured, over the frames after the warm-up.
struct FrameTimes {
    int frames = 0;
    double total = 0, update = 0, events = 0, draw = 0, present = 0;
    double cpuStart = 0, cpu = 0, deviceCpu = 0;  // the main thread's CPU time
    int drawCallsStart = 0, drawCalls = 0;
    Clock::time_point frameStart, poll;
    std::vector<std::pair<const char*, Clock::time_point>> open;
};
FrameTimes s_times;
int s_frameCount = 0;

// Runs a call of the device, adding its time to the device's.
template <typename Call>
auto Timed(Call call)
{
    struct Stopwatch {
        double start = ThreadSeconds();
        ~Stopwatch() { s_times.deviceCpu += ThreadSeconds() - start; }
    } stopwatch;
    return call();
}

// The device of the run with its calls timed: whatever is spent inside them
// is the driver's.
class CTimedDevice final : public IGRDevice {
public:
    explicit CTimedDevice(std::unique_ptr<IGRDevice> inner) : m_inner(std::move(inner)) {}

    bool Create(const GRDeviceConfig& config) override { return Timed([&] { return m_inner->Create(config); }); }
    bool Reset(const GRDeviceConfig& config) override { return Timed([&] { return m_inner->Reset(config); }); }
    void Destroy() override { m_inner->Destroy(); }
    GRDeviceStatus Status() override { return Timed([&] { return m_inner->Status(); }); }
    const GRDeviceCaps& Caps() const override { return m_inner->Caps(); }
    bool BeginFrame() override { return Timed([&] { return m_inner->BeginFrame(); }); }
    void EndFrame() override { Timed([&] { m_inner->EndFrame(); }); }
    bool Present() override { return Timed([&] { return m_inner->Present(); }); }
    void SetViewport(int x, int y, int width, int height, float minZ, float maxZ) override
    {
        Timed([&] { m_inner->SetViewport(x, y, width, height, minZ, maxZ); });
    }
    void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override
    {
        Timed([&] { m_inner->Clear(flags, colour, z, stencil); });
    }
    void SetRenderState(int index, uint32_t value) override { Timed([&] { m_inner->SetRenderState(index, value); }); }
    void SetSamplerState(int stage, int index, uint32_t value) override
    {
        Timed([&] { m_inner->SetSamplerState(stage, index, value); });
    }
    void SetTransform(GRTransform which, const float matrix[16]) override
    {
        Timed([&] { m_inner->SetTransform(which, matrix); });
    }
    GRTexture CreateTexture(int width, int height, bool renderTarget, const void* pixels = nullptr) override
    {
        return Timed([&] { return m_inner->CreateTexture(width, height, renderTarget, pixels); });
    }
    void DestroyTexture(GRTexture texture) override { Timed([&] { m_inner->DestroyTexture(texture); }); }
    bool UpdateTexture(GRTexture texture, int x, int y, int width, int height, const void* pixels,
                       int pitch) override
    {
        return Timed([&] { return m_inner->UpdateTexture(texture, x, y, width, height, pixels, pitch); });
    }
    bool ReadTexture(GRTexture texture, int x, int y, int width, int height, void* pixels, int pitch) override
    {
        return Timed([&] { return m_inner->ReadTexture(texture, x, y, width, height, pixels, pitch); });
    }
    bool CopyRect(GRTexture source, int sx, int sy, int width, int height, GRTexture dest, int dx,
                  int dy) override
    {
        return Timed([&] { return m_inner->CopyRect(source, sx, sy, width, height, dest, dx, dy); });
    }
    void SetTexture(int stage, GRTexture texture) override { Timed([&] { m_inner->SetTexture(stage, texture); }); }
    void SetTextureBlending(bool modulate) override { Timed([&] { m_inner->SetTextureBlending(modulate); }); }
    void SetLights(const LightState& lights) override { Timed([&] { m_inner->SetLights(lights); }); }
    uint32_t CreateStaticVertices(const void* vertices, int bytes) override
    {
        return Timed([&] { return m_inner->CreateStaticVertices(vertices, bytes); });
    }
    void DestroyStaticVertices(uint32_t store) override { Timed([&] { m_inner->DestroyStaticVertices(store); }); }
    bool DrawStatic(GRPrimitive primitive, GRVertexLayout layout, uint32_t store, int vertexCount) override
    {
        return Timed([&] { return m_inner->DrawStatic(primitive, layout, store, vertexCount); });
    }
    bool SetRenderTarget(int index, GRTexture texture) override
    {
        return Timed([&] { return m_inner->SetRenderTarget(index, texture); });
    }
    bool ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch) override
    {
        return Timed([&] { return m_inner->ReadRenderTarget(x, y, width, height, pixels, pitch); });
    }
    GRVertexLayout CreateVertexLayout(const GRVertexElement* elements, int count, int stride) override
    {
        return Timed([&] { return m_inner->CreateVertexLayout(elements, count, stride); });
    }
    void DestroyVertexLayout(GRVertexLayout layout) override { Timed([&] { m_inner->DestroyVertexLayout(layout); }); }
    bool Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount) override
    {
        return Timed([&] { return m_inner->Draw(primitive, layout, vertices, vertexCount); });
    }
    GRProgram CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error) override
    {
        return Timed([&] { return m_inner->CreateProgram(vertexSource, pixelSource, error); });
    }
    void DestroyProgram(GRProgram program) override { Timed([&] { m_inner->DestroyProgram(program); }); }
    bool SetProgram(GRProgram program) override { return Timed([&] { return m_inner->SetProgram(program); }); }
    int GetUniformLocation(GRProgram program, const char* name) override
    {
        return Timed([&] { return m_inner->GetUniformLocation(program, name); });
    }
    void SetUniformFloats(int location, const float* values, int count) override
    {
        Timed([&] { m_inner->SetUniformFloats(location, values, count); });
    }
    void GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out) override
    {
        Timed([&] { m_inner->GetUniforms(program, out); });
    }
    void SetUniform(const GRUniformInfo& uniform, const float* values, int elements) override
    {
        Timed([&] { m_inner->SetUniform(uniform, values, elements); });
    }

private:
    std::unique_ptr<IGRDevice> m_inner;
};

std::unique_ptr<IGRDevice> TimedGLDevice()
{
    return std::make_unique<CTimedDevice>(GR_CreateGLDevice());
}

// The frame loop's phase markers, timed by name.
void BeginMarker(uint32_t, const char* name)
{
    const Clock::time_point now = Clock::now();
    s_times.open.emplace_back(name, now);
    if (std::strcmp(name, "Update") == 0) s_times.poll = now;
}

// The network poll follows the begin-step pass: the rest of the update is
// the event passes.
void PollNetwork()
{
    s_times.poll = Clock::now();
}

void EndMarker()
{
    if (s_times.open.empty()) return;
    const auto [name, start] = s_times.open.back();
    s_times.open.pop_back();
    const double seconds = Seconds(start, Clock::now());
    if (std::strcmp(name, "Update") == 0) {
        s_times.update += seconds;
        s_times.events += Seconds(s_times.poll, Clock::now());
    } else if (std::strcmp(name, "Draw") == 0) s_times.draw += seconds;
}

// The end of each frame: present, count, and after the measured frames end
// the game.
void EndFrame(bool present)
{
    const Clock::time_point start = Clock::now();
    GR_D3D_EndFrame(present);
    const Clock::time_point end = Clock::now();
    ++s_frameCount;
    if (s_frameCount == kWarmUpFrames) {
        s_times = FrameTimes();
        s_times.frameStart = end;
        s_times.cpuStart = ThreadSeconds();
        s_times.drawCallsStart = GR_Batch_DrawCalls();
        return;
    }
    if (s_frameCount < kWarmUpFrames) return;
    s_times.present += Seconds(start, end);
    s_times.total = Seconds(s_times.frameStart, end);
    s_times.cpu = ThreadSeconds() - s_times.cpuStart;
    s_times.drawCalls = GR_Batch_DrawCalls() - s_times.drawCallsStart;
    ++s_times.frames;
    if (s_times.frames == kMeasuredFrames) g_PendingRoomChange = kRoomChangeEndGame;
}

void BM_Frame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int count = int(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orbit_bench_frame";
    std::filesystem::create_directories(folder);
    const std::string game = (folder / "dots.fgd").string();
    if (!WriteFile(game, GameData(count))) {
        state.SkipWithError("the game file could not be written");
        return;
    }
    SaveArea_SetFolder((folder / "save").string());
    GR_D3D_SetDeviceFactory(TimedGLDevice);
    g_RunFrameServices.beginMarker = BeginMarker;
    g_RunFrameServices.endMarker = EndMarker;
    g_RunFrameServices.endFrame = EndFrame;
    g_RunFrameServices.pollNetwork = PollNetwork;

    FrameTimes measured;
    for (auto _ : state) {
        s_frameCount = 0;
        s_times = FrameTimes();
        std::string program = "orbit-courier", flag = "-game", path = game;
        char* argv[] = {program.data(), flag.data(), path.data()};
        if (Run_Main(3, argv) != 0 || s_times.frames < kMeasuredFrames) {
            state.SkipWithError("the game did not run its frames (no GL context here?)");
            break;
        }
        measured = s_times;
    }
    GR_D3D_SetDeviceFactory(nullptr);
    g_RunFrameServices = RunFrameServices{};
    SaveArea_SetFolder("");
    std::filesystem::remove_all(folder);
    if (measured.frames == 0) return;

    const double frames = measured.frames;
    auto perFrameMs = [frames](double seconds) { return seconds * 1000.0 / frames; };
    state.counters["fps"] = frames / measured.total;
    state.counters["frame_ms"] = perFrameMs(measured.total);
    state.counters["step_ms"] = perFrameMs(measured.update - measured.events);
    state.counters["events_ms"] = perFrameMs(measured.events);
    state.counters["draw_ms"] = perFrameMs(measured.draw);
    state.counters["present_ms"] = perFrameMs(measured.present);
    state.counters["runner_ms"] = perFrameMs(measured.cpu - measured.deviceCpu);
    state.counters["draw_calls"] = measured.drawCalls / frames;
}
BENCHMARK(BM_Frame)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-game") == 0) {
        const int count = argc >= 4 ? std::atoi(argv[3]) : 20000;
        const bool moving = argc >= 5 && std::strcmp(argv[4], "moving") == 0;
        if (count < 1 || !WriteFile(argv[2], GameData(count, moving))) {
            std::fprintf(stderr, "bench_frame: could not write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--play") == 0) {
        Runner_SetLinkRecordInit(FillMoveRecord);
        std::string program = "orbit-courier", flag = "-game", path = argv[2];
        char* arguments[] = {program.data(), flag.data(), path.data()};
        return Run_Main(3, arguments);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
