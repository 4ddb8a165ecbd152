// What game code asks about the machine: language and region, a machine id,
// the network, the display adapters and a one-line summary of processor,
// memory and monitors; and the pause event, which makes os_is_paused answer 1
// for exactly the step after the player switched to another application.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OsAdapterFacts {
    std::string description;
    std::string deviceName;
    int32_t width = 0;         // the current mode
    int32_t height = 0;
    int32_t refreshRate = 0;
    int32_t bitsPerPixel = 0;
    uint32_t memoryBytes = 0;  // 0 where the driver does not tell
};

// Set-up of the layer, filled at start-up. A null member gives the answer of
// a machine without a window: focus held, 96 dots per inch, no adapters.
struct OsQueryServices {
    bool (*windowHasFocus)() = nullptr;
    // False when the display does not tell its dots per inch.
    bool (*displayDpi)(float& x, float& y) = nullptr;
    std::vector<OsAdapterFacts> (*adapters)() = nullptr;
};
extern OsQueryServices g_OsQueryServices;

// The code of the user's language as the language table writes it, or "--"
// when the table has no row for it. The text is the table's own.
const char* Os_LanguageCode(const std::string& localeLanguage);
// The machine id, or "NOT SUPPORTED".
std::string Os_MachineId();
double Os_DpiX();
double Os_DpiY();
// Appends one report entry: "key" : "value followed by `end` (the summary's
// entries end with a quote and a comma).
void Os_AppendEntry(std::string& out, const char* key, const std::string& value, const char* end = "\",");
// Six quoted "key" : "value", entries: cpu, cpuN, w64, phyM, ldM and mon.
std::string Os_SystemSummary();
// The display adapters as a new ds_map: five entries an adapter.
int32_t Os_AdapterInfoMap();

// The window reports that the player switched to another application.
void Pause_RegisterEvent();
// Once a step, before its events: a registered pause holds for this step.
void Pause_Tick();
bool Pause_IsPaused();
// Both flags down (a new game).
void Pause_Reset();
