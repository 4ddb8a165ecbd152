// What the benchmarks that measure memory read of their own process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1 where it
// cannot be read.
inline int64_t StatusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::strncmp(line, field, length) == 0) std::sscanf(line + length, "%ld", &kib);
    std::fclose(status);
    return kib;
}
