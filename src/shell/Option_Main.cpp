/*
 * Builds the game's settings from the option data of the game and from ini text, and passes them
 * to the parts that act on them. Two binary layouts, one with a packed flag word and one with a
 * 32-bit word per option, are read through shared tables into one GameOptions. Option_SetDefaults
 * has to run before Option_Load, which starts from the current options and applies nothing until
 * the whole body has been read. The ini side works separately and fills the runner's switches and
 * the usage-report settings.
 */
#include "shell/Option_Main.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "data/Function_Data_Structures.h"
#include "draw/Function_Vertex.h"
#include "data/IniFile.h"
#include "foundation/ByteReader.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "shell/Run_CommandLine.h"
#include "shell/Usage_Report.h"
#include "world/World_Services.h"

OptionServices g_OptionServices;
bool g_RuntimeChecksEnabled = true;

namespace {

constexpr const char* kWindowsSection = "Windows";
constexpr const char* kDefaultSection = "DEFAULT";
constexpr int32_t kDefaultSleepMargin = 10;

// "True" and "False", else any non-zero number.
bool IniTruth(const std::string& value)
{
    // The spelling is matched with its case; other text is read as a number.
    if (value == "True") return true;
    if (value == "False") return false;
    return Ini_TextToInt(value.c_str()) != 0;
}

// Where each option lies in the two OPTN layouts: the bit of the flag word,
// or the byte offset of its 32-bit value; -1 where a layout lacks it.
struct FlagOption {
    // A pointer to member lets one loop fill differently named fields.
    bool GameOptions::*member;
    int bit;
    int oldOffset;
};
// Unlike the flags, these values exist in both layouts, so there is no -1 to test for.
struct ValueOption {
    uint32_t GameOptions::*member;
    int newOffset;
    int oldOffset;
};

// Bit 19 has no row and is ignored. Bits 24 to 27 have no place in the older layout.
constexpr FlagOption kFlagOptions[] = {
    {&GameOptions::fullScreen, 0, 0},
    {&GameOptions::flagBit1, 1, 4},
    {&GameOptions::newAudioSystem, 2, 8},
    {&GameOptions::flagBit3, 3, 12},
    {&GameOptions::showCursor, 4, 16},
    {&GameOptions::flagBit5, 5, 24},
    {&GameOptions::flagBit6, 6, 28},
    {&GameOptions::setDisplayMode, 7, 36},
    {&GameOptions::flagBit8, 8, 52},
    {&GameOptions::altEnterTogglesFullScreen, 9, 60},
    {&GameOptions::flagBit10, 10, 64},
    {&GameOptions::flagBit11, 11, 68},
    {&GameOptions::flagBit12, 12, 72},
    {&GameOptions::flagBit13, 13, 76},
    {&GameOptions::flagBit14, 14, 80},
    {&GameOptions::freezeOnLostFocus, 15, 88},
    {&GameOptions::flagBit16, 16, 92},
    {&GameOptions::flagBit17, 17, 108},
    {&GameOptions::flagBit18, 18, 116},
    {&GameOptions::flagBit20, 20, 124},
    {&GameOptions::allErrorsFatal, 21, 128},
    {&GameOptions::flagBit22, 22, 132},
    {&GameOptions::flagBit23, 23, 136},
    {&GameOptions::flagBit24, 24, -1},
    {&GameOptions::flagBit25, 25, -1},
    {&GameOptions::collisionTree, 26, -1},
    {&GameOptions::exactBoundingBoxes, 27, -1},
};

constexpr ValueOption kValueOptions[] = {
    {&GameOptions::valueAt16, 16, 20},       {&GameOptions::windowColour, 20, 32},
    {&GameOptions::colourDepthCode, 24, 40}, {&GameOptions::resolutionCode, 28, 44},
    {&GameOptions::frequencyCode, 32, 48},   {&GameOptions::valueAt36, 36, 56},
    {&GameOptions::valueAt40, 40, 84},       {&GameOptions::dataOffsetAt52, 52, 104},
    {&GameOptions::valueAt56, 56, 112},
};

constexpr uint32_t kFlagLayoutVersion = 2;
constexpr size_t kFlagLayoutFlagsOffset = 8;
// In both layouts the constant count follows the last option word: 56 + 4 = 60 here and 136 + 4 =
// 140 below.
constexpr size_t kFlagLayoutConstantsOffset = 60;
constexpr size_t kValueLayoutConstantsOffset = 140;
// Bit 23 exists from this game-data format version on.
constexpr int kFlagBit23Version = 5;

bool WordAt(ByteReader& r, size_t offset, uint32_t& value)
{
    // Seeks before reading, so the tables can be walked in any order and a body that is too short
    // shows up as false.
    return r.seek(offset) && r.u32(value);
}

bool ReadFlagLayout(ByteReader& r, GameOptions& options)
{
    uint32_t version = 0;
    if (!WordAt(r, 4, version)) return r.fail("no layout version");
    if (version != kFlagLayoutVersion) return r.fail("unknown layout version %u", version);
    uint32_t flags = 0;
    if (!WordAt(r, kFlagLayoutFlagsOffset, flags)) return r.fail("no option flags");
    for (const FlagOption& option : kFlagOptions) {
        // For older data the member keeps the value it came in with, which is the default after
        // Option_SetDefaults.
        if (option.bit == 23 && g_GameDataVersion < kFlagBit23Version) continue;
        // Moves the option's bit to the lowest place: flags 0x10 shifted by 4 leave 1, which turns
        // showCursor on.
        options.*option.member = ((flags >> option.bit) & 1) != 0;
    }
    for (const ValueOption& option : kValueOptions)
        if (!WordAt(r, size_t(option.newOffset), options.*option.member))
            return r.fail("option value at byte %d missing", option.newOffset);
    return true;
}

bool ReadValueLayout(ByteReader& r, GameOptions& options)
{
    for (const FlagOption& option : kFlagOptions) {
        if (option.oldOffset < 0) {
            // An option that this layout lacks is turned off, whatever its default was. For the
            // newer runtime model Option_Load turns the two collision options back on afterwards.
            options.*option.member = false;
            continue;
        }
        if (option.bit == 23 && g_GameDataVersion < kFlagBit23Version) continue;
        uint32_t value = 0;
        if (!WordAt(r, size_t(option.oldOffset), value))
            return r.fail("option at byte %d missing", option.oldOffset);
        options.*option.member = value != 0;
    }
    for (const ValueOption& option : kValueOptions)
        if (!WordAt(r, size_t(option.oldOffset), options.*option.member))
            return r.fail("option at byte %d missing", option.oldOffset);
    return true;
}

struct OptionConstant {
    const char* name;
    const char* value;
};

bool ReadConstants(ByteReader& r, size_t countOffset, std::vector<OptionConstant>& constants)
{
    uint32_t count = 0;
    if (!WordAt(r, countOffset, count)) return r.fail("no option constant count");
    // A constant is a pair of 4-byte offsets. This check comes before the reserve, so a damaged
    // count cannot ask for a huge allocation, and it covers the two reads in the loop, whose
    // results are not tested.
    if (!r.require(count, 8)) return r.fail("%u option constants do not fit", count);
    constants.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameOffset = 0, valueOffset = 0;
        r.u32(nameOffset);
        r.u32(valueOffset);
        OptionConstant constant{};
        if (!r.textAt(nameOffset, constant.name))
            return r.fail("option constant %u: name offset %u outside the data", i, nameOffset);
        if (!r.textAt(valueOffset, constant.value))
            return r.fail("option constant %u: value offset %u outside the data", i, valueOffset);
        // The name and value point into the game data; no text is copied here.
        constants.push_back(constant);
    }
    return true;
}

bool NameIs(const char* name, const char* expected)
{
    return name != nullptr && std::strcmp(name, expected) == 0;
}

void ApplyConstant(const OptionConstant& constant)
{
    // A missing value is read as empty text by the number conversions below.
    const char* value = constant.value != nullptr ? constant.value : "";
    // The two names with @@ are settings for the runner: they return early and so do not become
    // constants of the game.
    if (NameIs(constant.name, "@@SleepMargin")) {
        Timing_SetSleepMargin(Ini_TextToInt(value));
        return;
    }
    if (NameIs(constant.name, "@@DrawColour")) {
        // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. The wide conversion
        // holds a full 32-bit colour before the cut, so 4294967295 and 0xFFFFFFFF give the same.
        const uint32_t colour = uint32_t(std::strtoull(value, nullptr, 0));
        g_GameOptions.drawColour = colour;
        // The colour is kept in the options as well, so it is not lost when no drawing service is
        // installed.
        if (g_OptionServices.setDrawColour != nullptr) g_OptionServices.setDrawColour(colour);
        return;
    }
    Constant_KeepOptionConstant(constant.name, constant.value);
    // The version constants stay visible to the game and are also copied as numbers into the
    // options.
    if (NameIs(constant.name, "VersionMajor")) g_GameOptions.versionMajor = Ini_TextToInt(value);
    if (NameIs(constant.name, "VersionMinor")) g_GameOptions.versionMinor = Ini_TextToInt(value);
}

// The world keeps its own switches for the collision options: the broad
// phase it searches and how it rounds boxes.
void ApplyCollisionOptions(const GameOptions& options)
{
    g_CollisionTreeInUse = options.collisionTree;
    g_CollisionRounding = options.exactBoundingBoxes;
}

} // namespace

std::unique_ptr<IniFile> Options_Gather(std::string_view carried, const std::string& iniPath)
{
    // A null answer means that there is no source at all, which differs from a source without
    // keys.
    if (carried.empty() && iniPath.empty()) return nullptr;
    auto options = std::make_unique<IniFile>();
    options->OpenFromString(carried);
    // The file's keys are taken after the carried text has been opened, so the order of the two
    // calls matters.
    if (!iniPath.empty()) options->TakeKeysOf(*IniFile_Load(nullptr, iniPath));
    return options;
}

void Options_ReadWindowsIni(const IniFile& ini)
{
    RunnerSwitches& s = g_RunnerSwitches;
    s.createTexturesOnDemand = ini.ReadInt(kWindowsSection, "CreateTexturesOnDemand", 0) != 0;
    // A switch marked as given is left alone, here and for the two settings below.
    if (!s.vertexBufferMethodGiven) {
        const int32_t method =
            ini.ReadInt(kWindowsSection, "VertexBufferMethod", kVertexBufferSingle);
        // A number outside the known methods is dropped and the current method stays.
        if (method >= kVertexBufferSingle && method <= kVertexBufferNone)
            s.vertexBufferMethod = method;
    }
    if (!s.manualVSyncGiven)
        s.manualVSync = ini.ReadInt(kWindowsSection, "AlternateSyncMethod", 0) != 0;
    if (!s.sleepMarginGiven) {
        const int32_t margin = ini.ReadInt(kWindowsSection, "SleepMargin", kDefaultSleepMargin);
        // Values below 1 become 0. A missing key gives the default of 10.
        Timing_SetSleepMargin(margin < 1 ? 0 : margin);
    }
}

void Options_ReadIni(const IniFile& ini)
{
    Options_ReadWindowsIni(ini);

    // The order is that of the orientations array: the index of a name here is the index of its
    // flag. A missing key leaves its flag as it was.
    static constexpr const char* kOrientationKeys[] = {"OrientLandscape", "OrientLandscapeFlipped",
                                                       "OrientPortrait", "OrientPortraitFlipped"};
    for (int i = 0; i < 4; ++i)
        if (const IniKey* key = ini.FindKey(kDefaultSection, kOrientationKeys[i]))
            g_RunnerSwitches.orientations[i] = IniTruth(key->value);
    // The display orientation is fixed on this platform; the flags are only kept.

    if (const IniKey* key = ini.FindKey(kDefaultSection, "Debug")) {
        // This key works both ways: 0 turns debug off and another number turns it on, while
        // without the key nothing changes. Trace below can only turn its switch on.
        if (Ini_TextToInt(key->value.c_str()) != 0)
            Run_SetDebugMode();
        else
            g_RunnerSwitches.debug = false;
    }
    if (ini.ReadInt(kDefaultSection, "Trace", 0) != 0) g_RunnerSwitches.scriptTrace = true;

    // Where a usage report would go and the words its receiver checks it
    // with ("FIRST,SECOND"); without them no report leaves the machine.
    g_UsageReport.endpoint = ini.ReadString(kDefaultSection, "UsageReportEndpoint", "");
    const std::string words = ini.ReadString(kDefaultSection, "UsageReportWords", "");
    const size_t comma = words.find(',');
    // Splits at the first comma: "a,b,c" gives "a" and "b,c". Without a comma the whole text is
    // the first word and the second is empty.
    g_UsageReport.firstWord = comma == std::string::npos ? words : words.substr(0, comma);
    g_UsageReport.secondWord = comma == std::string::npos ? std::string() : words.substr(comma + 1);
}

void Option_SetDefaults()
{
    // Replaces the whole structure, so the draw colour and version numbers of an earlier load go
    // too. The constants are kept elsewhere and are cleared separately below.
    g_GameOptions = GameOptions{};
    g_GameOptions.collisionTree = g_NewerRuntimeModel;
    g_GameOptions.exactBoundingBoxes = g_NewerRuntimeModel;
    g_AllErrorsFatal = false;
    ApplyCollisionOptions(g_GameOptions);
    Constant_ClearOptionConstants();
}

bool Option_Load(const ByteReader& body)
{
    ByteReader r = body;
    uint32_t first = 0;
    if (!WordAt(r, 0, first)) return r.fail("no layout word");

    // Everything is read and checked before anything is applied, so bad data
    // leaves the defaults whole.
    GameOptions options = g_GameOptions;
    // The top bit of the first word picks the layout: 0x80000000 is negative as a signed number
    // and means the flag word. In the other layout this word is itself the full-screen option, so
    // 0 or 1 there leads to ReadValueLayout.
    const bool flagLayout = int32_t(first) < 0;
    if (!(flagLayout ? ReadFlagLayout(r, options) : ReadValueLayout(r, options))) return false;
    std::vector<OptionConstant> constants;
    if (!ReadConstants(r, flagLayout ? kFlagLayoutConstantsOffset : kValueLayoutConstantsOffset,
                       constants))
        return false;

    // The newer runtime model uses both collision options whatever the data says, so this comes
    // after the reading.
    if (g_NewerRuntimeModel) {
        options.collisionTree = true;
        options.exactBoundingBoxes = true;
    }
    if (g_RunnerSwitches.inAWindow) options.fullScreen = false;
    // This has to come before the constants are applied: ApplyConstant writes the draw colour and
    // version into g_GameOptions, and a later assignment would overwrite them.
    g_GameOptions = options;
    g_AllErrorsFatal = options.allErrorsFatal;
    ApplyCollisionOptions(options);
    if (g_OptionServices.setWindowColour != nullptr)
        g_OptionServices.setWindowColour(options.windowColour);
    for (const OptionConstant& constant : constants)
        ApplyConstant(constant);
    return true;
}

bool Option_IsKnownLayout(const ByteReader& body)
{
    ByteReader r = body;
    uint32_t first = 0, version = 0;
    // A body too short for its first word also counts as known; Option_Load is where that gets
    // reported. False is left for a flag layout whose version is missing or not 2.
    if (!WordAt(r, 0, first) || int32_t(first) >= 0) return true;
    return WordAt(r, 4, version) && version == kFlagLayoutVersion;
}

void Run_SetChecksEnabled(bool on)
{
    // The flag and the two selections change together. Setting the flag alone would leave the grid
    // accessors and vertex functions at their earlier choice.
    g_RuntimeChecksEnabled = on;
    DsGrid_SelectAccessors(on);
    Vertex_SelectBuiltinVariants(on);
}
