// A 10 MB text file read line by line through the text-file builtins, as a
// level or a record file is read, in lines per second; beside it `wc -l`
// counting the same file's lines, the floor of what reading a file costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/File_Handles.h"
#include "foundation/RValue.h"
#include "platform/Platform_Spawn.h"
#include "support/BuiltinCall.h"
#include "support/BuiltinRegistry.h"
#include "support/FileRulesScope.h"

namespace {

constexpr size_t kFileBytes = size_t(10) << 20;

// The game folder holding "lines.txt" of about 10 MB, and its line count.
struct LineFile {
    LineFile()
    {
        std::string text;
        text.reserve(kFileBytes + 64);
        while (text.size() < kFileBytes) {
            text += "block " + std::to_string(lines) + ",12.5,asteroid,laser wall,0\r\n";
            ++lines;
        }
        path = files.Write("game/lines.txt", text);
    }
    FileRulesScope files{"bench_file_lines"};
    std::string path;
    int64_t lines = 0;
};

RValue Call(int id, std::vector<RValue*> args)
{
    RValue result = MakeUndefined();
    Code_CallBuiltinByIndex(nullptr, nullptr, result, int(args.size()), id, args.data());
    return result;
}

int Id(const char* name)
{
    int id = -1;
    Function_Find(name, &id);
    return id;
}

void BM_TextFileReadLines(benchmark::State& state)
{
    Builtins_RegisterAll();
    LineFile file;
    const int open = Id("file_text_open_read"), eof = Id("file_text_eof"), read = Id("file_text_read_string"),
              readln = Id("file_text_readln"), close = Id("file_text_close");
    RValue name = MakeText("lines.txt");
    int64_t total = 0;
    for (auto _ : state) {
        RValue handle = Call(open, {&name});
        for (;;) {
            RValue atEnd = Call(eof, {&handle});
            if (atEnd.val != 0.0) break;
            RValue line = Call(read, {&handle});
            RValue end = Call(readln, {&handle});
            RValue_Release(&line);
            RValue_Release(&end);
            ++total;
        }
        RValue closed = Call(close, {&handle});
        RValue_Release(&closed);
    }
    RValue_Release(&name);
    state.SetItemsProcessed(total);
    state.counters["lines"] = double(file.lines);
    File_CloseAll();
    Function_Free();
}
BENCHMARK(BM_TextFileReadLines)->Unit(benchmark::kMillisecond);

void BM_WcCountsLines(benchmark::State& state)
{
    LineFile file;
    int64_t total = 0;
    for (auto _ : state) {
        std::string output;
        int exitCode = 0;
        if (!Platform_RunCapture({"wc", "-l", file.path}, output, exitCode) || exitCode != 0) {
            state.SkipWithError("wc could not be run");
            return;
        }
        total += std::stoll(output);
    }
    state.SetItemsProcessed(total);
}
// Wall time: the counting happens in another process.
BENCHMARK(BM_WcCountsLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
