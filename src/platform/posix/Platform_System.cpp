/*
 * Answers questions about the machine and the user's settings: kernel version, language and
 * region, machine id, network state, processors and memory. Each function reads its source afresh
 * on each call and keeps nothing between calls. When a source is missing, the text functions
 * return an empty string and the others a fallback value.
 */
#include "platform/Platform_System.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// The locale name the user's messages follow, in the order the C library
// itself consults the environment.
std::string LocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset and the search goes on to the next name.
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

} // namespace

int32_t Platform_GetOsVersion()
{
    utsname name{};
    if (uname(&name) != 0) return -1;
    int major = 0, minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return -1;
    // Packs major and minor into one number that compares in version order: release "6.8.0" gives
    // 6 * 65536 + 8 = 393224.
    return major * 65536 + minor;
}

// Takes the leading letters of the locale name in lower case, so "de_AT.UTF-8" gives "de". The "C"
// and "POSIX" locales name no language and give an empty string, as does "C.UTF-8", where the dot
// ends the scan.
std::string Platform_GetLanguageCode()
{
    const std::string name = LocaleName();
    std::string code;
    for (char c : name) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    if (code == "c" || code == "posix") return {};
    return code;
}

std::string Platform_GetRegionCode()
{
    const std::string name = LocaleName();
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos) return {};
    std::string region;
    // Stops at the first character that is not a letter: "de_AT.UTF-8" gives "AT". The case is
    // kept as written.
    for (size_t i = underscore + 1; i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])); ++i)
        region.push_back(name[i]);
    return region;
}

std::string Platform_GetMachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        // An unreadable or empty file moves on to the second path.
        if (file && std::getline(file, id) && !id.empty()) return id;
    }
    return {};
}

// True when some interface other than loopback is up, running and has an address. This says
// nothing about whether a remote host can be reached.
bool Platform_IsNetworkConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        connected = entry->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
                    (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return connected;
}

PlatformProcessorCounts Platform_GetProcessorCounts()
{
    PlatformProcessorCounts counts;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The count falls back to 1, so callers can divide by it or start that many workers.
    counts.logical = online > 0 ? int32_t(online) : 1;
    // A core is one (physical id, core id) pair of the processor table.
    std::ifstream table("/proc/cpuinfo");
    std::set<std::pair<int, int>> cores;
    int physical = 0;
    for (std::string line; std::getline(table, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const int number = std::atoi(line.c_str() + colon + 1);
        // In each processor's block the physical id line precedes its core id, so the value kept
        // here belongs to the core id that follows. Two hardware threads of one core yield the
        // same pair, and the set counts it once.
        if (line.rfind("physical id", 0) == 0) physical = number;
        else if (line.rfind("core id", 0) == 0) cores.insert({physical, number});
    }
    // Some architectures list no core ids in this table; each logical processor then counts as a
    // core.
    counts.cores = cores.empty() ? counts.logical : int32_t(cores.size());
    return counts;
}

std::string Platform_GetCpuBrand()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest < 0x80000004u) return {};
    // Three leaves of 16 bytes fill 48 characters; the 49th stays zero and ends the string.
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned words[4];
        __get_cpuid(0x80000002u + leaf, &words[0], &words[1], &words[2], &words[3]);
        std::memcpy(brand + leaf * 16, words, 16);
    }
    return brand;
#else
    return {};
#endif
}

PlatformMemory Platform_GetMemory()
{
    PlatformMemory memory;
    struct sysinfo info {};
    if (sysinfo(&info) != 0 || info.totalram == 0) return memory;
    // The kernel gives memory sizes in multiples of mem_unit; a unit of 0 is read as plain bytes.
    const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    memory.availablePhysical = uint64_t(info.freeram + info.bufferram) * unit;
    // The unit cancels out in the ratio. With 1000 units in total, 200 free and 50 in buffers, the
    // load is 100 - 25 = 75.
    memory.loadPercent = int32_t(100 - (uint64_t(info.freeram + info.bufferram) * 100) / info.totalram);
    return memory;
}
