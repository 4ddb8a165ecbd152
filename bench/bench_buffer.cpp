// Buffers: typed writes and reads per second (the packet and saved-game
// path), and MD5 and SHA-1 throughput beside the system's md5sum and sha1sum
// over the same bytes (those include starting the program and reading the
// file, which a large block makes small beside the digest).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Digest.h"
#include "data/IBuffer.h"

// Measures three kinds of in-memory work: typed transfers through a buffer of fixed size, appends
// to one that starts with no space, and digests of one large block. The in-process digests and the
// external tools all take their bytes from DigestInput, so their byte rates can be compared
// directly. For the tools, DigestTool writes that block to a temporary file once, then each timed
// iteration starts a child process and waits for it. This declaration supplies the environment
// handed to those children.
extern char** environ;

namespace {

constexpr int32_t kItems = 4096;

void BM_BufferTypedWrite(benchmark::State& state)
{
    const int32_t type = int32_t(state.range(0));
    // Eight bytes an item is enough for the widest type registered below, the 64-bit float: 4096 *
    // 8 = 32768 bytes.
    Buffer_Standard buffer(kItems * 8, eBuffer_Fixed, 1);
    RValue value;
    RValue_SetReal(&value, 1234.0);
    for (auto _ : state) {
        // Each pass must start from the beginning again; with 64-bit floats one pass already
        // reaches the end of the buffer.
        buffer.Seek(eBuffer_SeekStart, 0);
        for (int32_t i = 0; i < kItems; ++i) buffer.Write(type, &value);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BufferTypedWrite)->Arg(eBuffer_U8)->Arg(eBuffer_S32)->Arg(eBuffer_F64);

void BM_BufferTypedRead(benchmark::State& state)
{
    const int32_t type = int32_t(state.range(0));
    Buffer_Standard buffer(kItems * 8, eBuffer_Fixed, 1);
    RValue value;
    RValue_SetReal(&value, 0.0);
    for (auto _ : state) {
        buffer.Seek(eBuffer_SeekStart, 0);
        for (int32_t i = 0; i < kItems; ++i) buffer.Read(type, &value);
        benchmark::DoNotOptimize(value.val);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BufferTypedRead)->Arg(eBuffer_U8)->Arg(eBuffer_S32)->Arg(eBuffer_F64);

void BM_BufferGrowWrites(benchmark::State& state)
{
    RValue value;
    RValue_SetReal(&value, 7.0);
    for (auto _ : state) {
        // Made inside the timed loop, so each iteration pays for growing from zero to 4096 * 4 =
        // 16384 bytes.
        Buffer_Standard buffer(0, eBuffer_Grow, 1);
        for (int32_t i = 0; i < kItems; ++i) buffer.Write(eBuffer_S32, &value);
        benchmark::DoNotOptimize(buffer.m_pData);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BufferGrowWrites);

constexpr size_t kDigestBytes = 16u << 20;

const std::vector<uint8_t>& DigestInput()
{
    // Built once, on the first call, and then shared by reference, so the fill is never part of a
    // timed loop.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kDigestBytes);
        uint32_t x = 12345;
        for (uint8_t& byte : b) {
            x = x * 1103515245u + 12345u;
            // Takes bits 16 to 23, as the low bits of a generator modulo 2^32 repeat after short
            // periods. From 12345 the first step gives x = 3554416254, and so the byte 220.
            byte = uint8_t(x >> 16);
        }
        return b;
    }();
    return bytes;
}

void BM_Md5(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = DigestInput();
    for (auto _ : state) {
        Md5Context context;
        Md5_Init(&context);
        Md5_Update(&context, bytes.data(), bytes.size());
        Md5_Final(&context);
        // Using a digest word keeps the compiler from dropping the computation as unused.
        benchmark::DoNotOptimize(context.digest[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);

void BM_Sha1(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = DigestInput();
    for (auto _ : state) {
        Sha1Context context;
        Sha1_Reset(&context);
        Sha1_Input(&context, bytes.data(), bytes.size());
        Sha1_Result(&context);
        benchmark::DoNotOptimize(context.hash[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Sha1)->Unit(benchmark::kMillisecond);

// The same bytes in a file, digested by a system program started with an
// argument vector; its output is discarded.
void DigestTool(benchmark::State& state, const char* tool)
{
    const std::vector<uint8_t>& bytes = DigestInput();
    // The process id in the name keeps runs at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_buffer_" + std::to_string(getpid()))).string();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(tool), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        // Looks the tool up on PATH and returns an error number on failure. The break leads to the
        // cleanup after the loop, so the file is removed then too.
        if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("the tool is not installed");
            break;
        }
        int status = 0;
        // Waiting makes the iteration last as long as the tool runs, and reaps the child so that
        // no zombies pile up.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Md5sumTool(benchmark::State& state)
{
    DigestTool(state, "md5sum");
}
// The work happens in a child process, so this process's own CPU time would show almost none of
// it; wall-clock time is used instead.
BENCHMARK(BM_Md5sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1sumTool(benchmark::State& state)
{
    DigestTool(state, "sha1sum");
}
BENCHMARK(BM_Sha1sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
