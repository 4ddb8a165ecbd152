// Seed inputs a fuzz target writes on request: run with --seeds=DIR (before
// any corpus folder), the target writes its seeds into DIR as seed-0,
// seed-1, ... and ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Writes one seed file; a write that fails ends the process.
inline void FuzzSeeds_Write(const char* folder, int index, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/seed-" + std::to_string(index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

// From LLVMFuzzerInitialize: with --seeds=DIR among the arguments, `write`
// writes the seeds into DIR (answering how many) and the process ends.
inline void FuzzSeeds_OnRequest(int argc, char** argv, int (*write)(const char* folder))
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--seeds=", 8) == 0) {
            std::printf("%d seeds written to %s\n", write(argv[i] + 8), argv[i] + 8);
            std::exit(0);
        }
}
