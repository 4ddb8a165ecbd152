// What the machine says of itself: the user's language and country, a stable
// machine id, whether a network is up, processor and memory facts. Every
// query degrades to a fixed answer instead of failing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The kernel release as major * 65536 + minor; -1 when it cannot be read.
int32_t Platform_GetOsVersion();
// The user's language code from the locale (for example "en" of "en_GB.UTF-8"),
// lower case; empty when the locale names none (C, POSIX or unset).
std::string Platform_GetLanguageCode();
// The user's country code from the locale (for example "GB"); empty when none.
std::string Platform_GetRegionCode();
// The machine's id (systemd's machine id); empty when the machine has none.
std::string Platform_GetMachineId();
// True when an interface other than the loopback is up and running with an
// address.
bool Platform_IsNetworkConnected();

struct PlatformProcessorCounts {
    int32_t cores = 0;    // physical cores
    int32_t logical = 0;  // logical processors
};
PlatformProcessorCounts Platform_GetProcessorCounts();
// The processor's brand text; empty when it reports none.
std::string Platform_GetCpuBrand();

struct PlatformMemory {
    uint64_t availablePhysical = 0;  // bytes
    int32_t loadPercent = 0;         // of physical memory in use
};
PlatformMemory Platform_GetMemory();
