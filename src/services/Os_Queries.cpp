/*
 * Answers questions about the machine from three sources: the Platform_ calls, the callbacks in
 * g_OsQueryServices and a fixed language table. The display answers go through two helpers that
 * supply a fallback when a callback is null, so the public functions never test for one. The text
 * report and the adapter map each ask for the adapter list afresh; nothing is cached between
 * calls. The pause part is separate: a small two-flag state that Pause_RegisterEvent arms,
 * Pause_Tick advances and Pause_IsPaused reads.
 */
#include "services/Os_Queries.h"

#include <cstdio>
#include <cstring>

#include "data/Ds_EventMaps.h"
#include "foundation/Console.h"
#include "platform/Platform_System.h"

OsQueryServices g_OsQueryServices;

namespace {

// The code pointers are handed out by Os_LanguageCode, so they must stay string literals or other
// text that lives as long as the program.
struct LanguageRow {
    int32_t identifier;
    const char* code;
};

// The primary language numbers and their codes, searched in order. Some
// numbers stand twice (both Sorbian languages are 46): the first row wins, so
// a code is answered as the first code of its number.
constexpr LanguageRow kLanguages[] = {
    {54, "af"},   {28, "sq"},  {132, "gsw"}, {94, "am"},   {1, "ar"},    {43, "hy"},   {77, "as"},   {44, "az"},
    {109, "ba"},  {45, "eu"},  {35, "be"},   {69, "bn"},   {126, "br"},  {2, "bg"},    {146, "ku"},  {92, "chr"},
    {3, "ca"},    {4, "zh"},   {131, "co"},  {26, "hr"},   {5, "cs"},    {6, "da"},    {140, "prs"}, {101, "dv"},
    {19, "nl"},   {9, "en"},   {37, "et"},   {56, "fo"},   {100, "fil"}, {11, "fi"},   {12, "fr"},   {98, "fy"},
    {86, "gl"},   {55, "ka"},  {7, "de"},    {8, "el"},    {111, "kl"},  {71, "gu"},   {104, "ha"},  {117, "haw"},
    {13, "he"},   {57, "hi"},  {14, "hu"},   {15, "is"},   {112, "ig"},  {33, "id"},   {93, "iu"},   {60, "ga"},
    {52, "xh"},   {53, "zu"},  {16, "it"},   {17, "ja"},   {75, "kn"},   {63, "kk"},   {83, "kh"},   {134, "qut"},
    {135, "rw"},  {87, "kok"}, {18, "ko"},   {64, "ky"},   {84, "lo"},   {38, "lv"},   {39, "lt"},   {46, "dsb"},
    {110, "lb"},  {47, "mk"},  {62, "ms"},   {76, "ml"},   {58, "mt"},   {129, "mi"},  {122, "arn"}, {78, "mr"},
    {124, "moh"}, {80, "mn"},  {97, "ne"},   {20, "no"},   {130, "oc"},  {72, "or"},   {99, "ps"},   {21, "pl"},
    {22, "pt"},   {103, "ff"}, {70, "pa"},   {107, "quz"}, {24, "ro"},   {23, "rm"},   {25, "ru"},   {133, "sah"},
    {59, "smn"},  {79, "sa"},  {108, "nso"}, {50, "tn"},   {91, "si"},   {27, "sk"},   {36, "sl"},   {10, "es"},
    {65, "sw"},   {29, "sv"},  {90, "syr"},  {40, "tg"},   {95, "tzm"},  {73, "ta"},   {68, "tt"},   {74, "te"},
    {30, "th"},   {81, "bo"},  {115, "ti"},  {31, "tr"},   {66, "tk"},   {34, "uk"},   {46, "hsb"},  {32, "ur"},
    {128, "ug"},  {67, "uz"},  {3, "ca"},    {42, "vi"},   {82, "cy"},   {136, "wo"},  {120, "ii"},  {106, "yo"},
};

// Locale language codes that name a table language under another code.
struct LanguageAlias {
    const char* locale;
    const char* code;
};
// Each target must be spelled exactly as in kLanguages, or the lookup ends in "--". The rows are
// applied in one pass, so a target that is also the locale of a later row would be translated
// again.
constexpr LanguageAlias kAliases[] = {{"nb", "no"}, {"nn", "no"}, {"fa", "prs"}, {"km", "kh"}};

// A request waits in registered until the next tick moves it to paused; keeping the two apart lets
// a pause begin only at a tick.
struct PauseFlags {
    bool registered = false;
    bool paused = false;
};
PauseFlags s_pause;

std::vector<OsAdapterFacts> Adapters()
{
    return g_OsQueryServices.adapters != nullptr ? g_OsQueryServices.adapters() : std::vector<OsAdapterFacts>{};
}

double Dpi(bool vertical)
{
    float x = 0, y = 0;
    // When the callback reports failure, anything it wrote to x and y is ignored and both axes
    // answer 96.
    if (g_OsQueryServices.displayDpi == nullptr || !g_OsQueryServices.displayDpi(x, y)) return 96;
    return vertical ? y : x;
}

} // namespace

void Os_AppendEntry(std::string& out, const char* key, const std::string& value, const char* end)
{
    // Only the opening quote of the value is written here, so end has to bring the closing one.
    // With the default end, key w64 and value 64 append "w64" : "64",
    out += '"';
    out += key;
    out += "\" : \"";
    out += value;
    out += end;
}

// The match is exact and case-sensitive, so a locale with a region such as "en_GB" gives "--".
const char* Os_LanguageCode(const std::string& localeLanguage)
{
    std::string code = localeLanguage;
    for (const LanguageAlias& alias : kAliases)
        if (code == alias.locale) code = alias.code;
    for (const LanguageRow& row : kLanguages) {
        if (code != row.code) continue;
        // The second search goes back to the first row with the same number: "hsb" has 46, whose
        // first row is "dsb", so "dsb" is returned. "nn" becomes "no", number 20, and stays "no".
        for (const LanguageRow& first : kLanguages)
            if (first.identifier == row.identifier) return first.code;
    }
    return "--";
}

std::string Os_MachineId()
{
    std::string id = Platform_GetMachineId();
    return id.empty() ? "NOT SUPPORTED" : id;
}

double Os_DpiX()
{
    return Dpi(false);
}

double Os_DpiY()
{
    return Dpi(true);
}

std::string Os_SystemSummary()
{
    std::string out;
    Os_AppendEntry(out, "cpu", Platform_GetCpuBrand());
    const PlatformProcessorCounts counts = Platform_GetProcessorCounts();
    Os_AppendEntry(out, "cpuN", std::to_string(counts.cores) + "," + std::to_string(counts.logical));
    // This is the pointer size of the running program: a 32-bit build says 32 even on a 64-bit
    // system.
    Os_AppendEntry(out, "w64", sizeof(void*) == 8 ? "64" : "32");
    const PlatformMemory memory = Platform_GetMemory();
    char text[64];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(memory.availablePhysical));
    Os_AppendEntry(out, "phyM", text);
    Os_AppendEntry(out, "ldM", std::to_string(memory.loadPercent));
    const std::vector<OsAdapterFacts> adapters = Adapters();
    std::string monitors = std::to_string(adapters.size()) + ",";
    // Adapters are listed last to first, unlike in Os_AdapterInfoMap. One 1920 by 1080 adapter at
    // 60 Hz and 32 bits, with no memory told, gives 1,(1920,1080,60,32,'name',0x00000000,) and no
    // adapters give 0, alone.
    for (auto it = adapters.rbegin(); it != adapters.rend(); ++it) {
        std::snprintf(text, sizeof text, "(%d,%d,%d,%d,", it->width, it->height, it->refreshRate, it->bitsPerPixel);
        monitors += text;
        // The description is joined as a string because its length is not bounded, while text
        // holds just 64 characters.
        monitors += "'" + it->description + "',";
        std::snprintf(text, sizeof text, "0x%08x,)", it->memoryBytes);
        monitors += text;
    }
    Os_AppendEntry(out, "mon", monitors);
    return out;
}

int32_t Os_AdapterInfoMap()
{
    // The map is made first, so a machine without adapters still gets a valid, empty map. Nothing
    // here destroys it; that is left to whoever receives the index.
    const int32_t map = DsMap_CreateIndex();
    const std::vector<OsAdapterFacts> adapters = Adapters();
    char key[64];
    for (size_t i = 0; i < adapters.size(); ++i) {
        const OsAdapterFacts& adapter = adapters[i];
        std::snprintf(key, sizeof key, "video_adapter_%zu_name", i);
        DsMap_AddString(map, key, adapter.description.c_str());
        std::snprintf(key, sizeof key, "video_adapter_%zu_device_name", i);
        DsMap_AddString(map, key, adapter.deviceName.c_str());
        // The driver's version and identity are the GL driver's own business
        // here: the entries stand, with no number to give.
        std::snprintf(key, sizeof key, "video_adapter_%zu_driver_version_high", i);
        DsMap_AddReal(map, key, 0);
        std::snprintf(key, sizeof key, "video_adapter_%zu_driver_version_low", i);
        DsMap_AddReal(map, key, 0);
        std::snprintf(key, sizeof key, "video_adapter_%zu_device_identifier", i);
        DsMap_AddString(map, key, "{00000000-0000-0000-0000-000000000000}");
    }
    return map;
}

void Pause_RegisterEvent()
{
    s_pause.registered = true;
}

// Registering twice before a tick counts once. Registering again during a paused step keeps paused
// set through the next tick; otherwise that tick clears it. The console must exist before a tick
// that changes or renews the pause.
void Pause_Tick()
{
    if (s_pause.registered) {
        g_pDebugConsole->Output("Pause event has been registered for this frame\n");
        s_pause.paused = true;
        s_pause.registered = false;
    } else if (s_pause.paused) {
        g_pDebugConsole->Output("Pause event has been unregistered\n");
        s_pause.paused = false;
    }
}

bool Pause_IsPaused()
{
    return s_pause.paused;
}

void Pause_Reset()
{
    s_pause = {};
}
