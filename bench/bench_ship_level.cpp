// Whole frames of a level room with its walls and one flying ship, through
// the real runner: headless (the null device) and on the offscreen GL device.
// The level is the ship tests' (tests/game/ShipLevel.h) with a border of
// large walls, a field of small ones and a row of slopes; the ship fires its
// thrusters in turn so that it flies, and every square wall near it paints
// the wall texture. The pieces level is the test room rm_pieces, packed after
// the game's rooms (in the build folder, beside the game's files), full of
// moving blocks, asteroids, barriers and laser mounts, flown the same way.
// The room's speed is far above any frame rate reached, so the frame wait
// never paces the loop. Reports frames per second and the 50th and 99th
// percentiles of the frame time (ms).
//
//   bench_ship_level [benchmark flags]   the frames, headless and offscreen
//   bench_ship_level --fly [SHIP [ROOM]] [--frames N]
//                                        plays the beginner zone's first level
//                                        (or ROOM, e.g. rm_pieces) in a window
//                                        with ship SHIP ("3" unless given) as a
//                                        level of that zone, where walls crash
//                                        the ship: the globals the start screen
//                                        would set are set as the first room
//                                        runs. At the end (after N timed frames
//                                        when given) it prints the frames/s and
//                                        the frame-time percentiles of the
//                                        frames in the room after a warm-up.
// The game's options.ini lies beside the program, as beside the game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/Save_Area.h"
#include "foundation/Game_State.h"
#include "game/Game_Link.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "shell/Run_FrameServices.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "game/ShipLevel.h"
#include "shell/Runner_Form.h"
#include "support/RunMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ship_game;

constexpr int32_t kWidth = 4096, kHeight = 2048;
constexpr int32_t kRoomSpeed = 100000;
constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 300;

std::vector<Placed> Level()
{
    std::vector<Placed> placed = {{kSpawner, 1024, 1024}};
    for (int32_t x = 0; x < kWidth; x += 512) {
        placed.push_back({kWall512, x, 0});
        placed.push_back({kWall512, x, kHeight - 512});
    }
    for (int32_t y = 512; y < kHeight - 512; y += 512) {
        placed.push_back({kWall512, 0, y});
        placed.push_back({kWall512, kWidth - 512, y});
    }
    for (int32_t x = 1536; x < 3584; x += 128)
        for (int32_t y = 640; y < 1408; y += 256) placed.push_back({kWall64, x, y});
    for (int32_t x = 512; x < 3584; x += 256) placed.push_back({kSlope, x, 1408});
    return placed;
}

int s_frames = 0;
Clock::time_point s_start;
double s_seconds = 0;

// Frame times: each the span from the end of one frame to the end of the next.
class FrameTimes {
public:
    void Clear()
    {
        m_ms.clear();
        m_last = {};
    }
    // One frame ended; `counted` false only marks the start of the next span.
    void FrameEnded(bool counted = true)
    {
        const Clock::time_point now = Clock::now();
        if (counted && m_last != Clock::time_point{})
            m_ms.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    size_t Count() const { return m_ms.size(); }
    // The time below which the given share of the frames took, in ms (nearest rank).
    double Percentile(double share) const
    {
        if (m_ms.empty()) return 0;
        std::vector<double> sorted = m_ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t rank = size_t(std::ceil(share * double(sorted.size())));
        return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
    }
    double Total() const
    {
        double sum = 0;
        for (double ms : m_ms) sum += ms;
        return sum;
    }

private:
    std::vector<double> m_ms;
    Clock::time_point m_last;
};
FrameTimes s_frameTimes;

void ReportFrameTimes(benchmark::State& state, double seconds)
{
    state.counters["fps"] = kMeasuredFrames / seconds;
    state.counters["p50_ms"] = s_frameTimes.Percentile(0.50);
    state.counters["p99_ms"] = s_frameTimes.Percentile(0.99);
}
// Draw calls and texture changes over the timed frames: how much the level's
// drawing is broken up by its sprites lying on different texture pages.
int s_drawCalls = 0, s_textureChanges = 0;

// Thrusters 0 to 3 of obj_ship3 in turn, a quarter second each at 60 steps;
// the frames after the warm-up are timed.
void FlyAndMeasure(int32_t step)
{
    RValue* thrust = Access_Global(gv::thrust);
    for (int32_t t = 0; t < 4; ++t) Access_SetItemReal(thrust, t, (step / 15) % 4 == t ? 1 : 0);
    if (step == kWarmUpFrames) s_start = Clock::now();
    if (step >= kWarmUpFrames) ++s_frames;
    s_frameTimes.FrameEnded(step > kWarmUpFrames);
    if (s_frames == kMeasuredFrames) {
        s_seconds = std::chrono::duration<double>(Clock::now() - s_start).count();
        End();
    }
}

void BM_ShipLevel(benchmark::State& state)
{
    const bool headless = state.range(0) == 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orbit_bench_ship_level";
    std::filesystem::create_directories(folder);
    const std::string game = (folder / "level.fgd").string();
    {
        const std::vector<uint8_t> bytes = GameData(Level(), kWidth, kHeight, kRoomSpeed);
        std::ofstream out(game, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    SaveArea_SetFolder((folder / "save").string());
    Runner_SetLinkRecordInit(FillRecord);
    g_AtStep = FlyAndMeasure;
    double seconds = 0;
    for (auto _ : state) {
        s_frames = 0;
        s_seconds = 0;
        s_frameTimes.Clear();
        std::vector<std::string> words = {"orbit-courier", "-noaudio", "-game", game};
        if (headless) words.insert(words.begin() + 1, "-headless");
        if (Run_MainWith(words) != 0 || s_frames < kMeasuredFrames) {
            state.SkipWithError("the level did not run its frames (no GL context here?)");
            break;
        }
        seconds = s_seconds;
    }
    g_AtStep = nullptr;
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    std::filesystem::remove_all(folder);
    if (seconds > 0) ReportFrameTimes(state, seconds);
    state.SetLabel(headless ? "headless" : "offscreen GL");
}

} // namespace

BENCHMARK(BM_ShipLevel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pieces level: the first frame's end sets the start screen's globals and
// goes to rm_pieces; once there the room runs unpaced and is measured as the
// bare level is.
int32_t s_piecesFrame = 0;

void PiecesEndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    // The counts start afresh with every frame.
    if (s_frames > 0 && s_frames <= kMeasuredFrames) {
        s_drawCalls += GR_Batch_DrawCalls();
        s_textureChanges += Texture_ChangeCount();
    }
    if (s_piecesFrame++ == 0) {
        StartFlight("3", "rm_pieces");
        return;
    }
    if (g_CurrentRoomIndex != Room_Find("rm_pieces")) return;
    CInstance* control = First(Obj::obj_control);
    if (control != nullptr) Access_SetBuiltin(control, bv::room_speed, kRoomSpeed);
    g_AtStep(s_piecesFrame);
}

void BM_PiecesLevel(benchmark::State& state)
{
    const bool headless = state.range(0) == 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orbit_bench_pieces_level";
    std::filesystem::create_directories(folder);
    SaveArea_SetFolder((folder / "save").string());
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.endFrame = PiecesEndFrame;
    g_AtStep = FlyAndMeasure;
    double seconds = 0;
    for (auto _ : state) {
        s_frames = 0;
        s_seconds = 0;
        s_piecesFrame = 0;
        s_drawCalls = s_textureChanges = 0;
        s_frameTimes.Clear();
        std::vector<std::string> words = {"orbit-courier", "-noaudio", "-game", ORBIT_PIECES_GAME};
        if (headless) words.insert(words.begin() + 1, "-headless");
        if (Run_MainWith(words) != 0 || s_frames < kMeasuredFrames) {
            state.SkipWithError("the pieces level did not run its frames (no GL context here?)");
            break;
        }
        seconds = s_seconds;
    }
    g_AtStep = nullptr;
    g_RunFrameServices = RunFrameServices{};
    Runner_SetLinkRecordInit(nullptr);
    SaveArea_SetFolder("");
    std::filesystem::remove_all(folder);
    if (seconds > 0) {
        ReportFrameTimes(state, seconds);
        state.counters["draw_calls"] = double(s_drawCalls) / kMeasuredFrames;
        state.counters["texture_changes"] = double(s_textureChanges) / kMeasuredFrames;
    }
    state.SetLabel(headless ? "headless" : "offscreen GL");
}

BENCHMARK(BM_PiecesLevel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

std::string s_flyShip = "3";
std::string s_flyRoom;  // the default flight's when empty
bool s_flyStarted = false;
int32_t s_flyRoomIndex = -1;
int s_flyFrames = 0;      // frames flown in the room
int s_flyFrameLimit = 0;  // measured frames before the flight ends; 0 until the window closes

// The first frame's end sets the start screen's globals and goes to the
// room; the player flies from there (W, A, S, D and the model's other keys;
// space stops the ship; a wall crashes it and any key restarts it). Frames
// in the room are timed after the warm-up.
void FlyEndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (!s_flyStarted) {
        s_flyStarted = true;
        if (s_flyRoom.empty()) StartDefaultFlight(s_flyShip.c_str());
        else StartFlight(s_flyShip.c_str(), s_flyRoom.c_str());
        return;
    }
    if (s_flyRoomIndex < 0 && First(Obj::obj_ship) != nullptr) s_flyRoomIndex = g_CurrentRoomIndex;
    if (s_flyRoomIndex < 0 || g_CurrentRoomIndex != s_flyRoomIndex) return;
    ++s_flyFrames;
    if (s_flyFrames >= kWarmUpFrames) s_frameTimes.FrameEnded(s_flyFrames > kWarmUpFrames);
    if (s_flyFrameLimit > 0 && int(s_frameTimes.Count()) >= s_flyFrameLimit) End();
}

int Fly(const std::vector<std::string>& words)
{
    std::vector<std::string> named;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--frames" && i + 1 < words.size()) s_flyFrameLimit = std::max(0, std::atoi(words[++i].c_str()));
        else named.push_back(words[i]);
    }
    if (named.size() > 0) s_flyShip = named[0];
    if (named.size() > 1) s_flyRoom = named[1];
    Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
    g_RunFrameServices.endFrame = FlyEndFrame;
    // The pieces room is flown in the pieces game, every other in the game itself.
    const int code = s_flyRoom == "rm_pieces" ? Run_MainWith({"orbit-courier", "-game", ORBIT_PIECES_GAME})
                                              : Run_MainWith({"orbit-courier"});
    if (s_frameTimes.Count() > 0)
        std::fprintf(stderr, "flight: %zu frames, %.1f frames/s; frame time 50th percentile %.2f ms, 99th %.2f ms\n",
                     s_frameTimes.Count(), 1000.0 * double(s_frameTimes.Count()) / s_frameTimes.Total(),
                     s_frameTimes.Percentile(0.50), s_frameTimes.Percentile(0.99));
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--fly") return Fly(std::vector<std::string>(argv + 2, argv + argc));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
