/*
 * Builds a short text of machine and game facts, packs it into a request address and sends it with
 * one HTTP GET. Run_SendUsagePing gathers the facts, UsageReport_Text writes them as quoted
 * entries between braces, and UsageReport_Address compresses, encodes and signs that text. The
 * settings in g_UsageReport are shared state: they have to be filled before the send, which does
 * nothing while the report is disabled or the endpoint is empty. The text and address steps can be
 * run on their own with made-up facts.
 */
#include "shell/Usage_Report.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/Audio_Main.h"
#include "code/GameData_Info.h"
#include "data/Digest.h"
#include "foundation/Random.h"
#include "gpu/GR_D3D.h"
#include "platform/Platform_System.h"
#include "services/Os_Queries.h"
#include "shell/Gamepad_Class.h"
#include "shell/Http_Request.h"

UsageReportSettings g_UsageReport;

namespace {

// Two digits per byte, leading zero kept, so 16 bytes give 32 characters; byte 10 becomes "0a".
std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string out;
    char two[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// The report's entries end with a quote, a comma and a space.
void Entry(std::string& out, const char* key, const std::string& value, const char* end = "\", ")
{
    Os_AppendEntry(out, key, value, end);
}

std::string Format(const char* format, double a, double b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Base64 text needs this because '+', '/' and '=' have meanings of their own in a query: they
// become %2B, %2F and %3D. The loop variable is unsigned since isalnum is undefined for negative
// values.
std::string UrlEncode(const std::string& text)
{
    std::string out;
    char escaped[4];
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace

std::string UsageReport_Text(const UsageReportFacts& facts)
{
    std::string out = "{";
    Md5Context machine;
    Md5_Init(&machine);
    Md5_Update(&machine, facts.machineId.data(), facts.machineId.size());
    Md5_Final(&machine);
    // An MD5 digest is 16 bytes: 32 hex digits and the terminator.
    char hex[33];
    Md5_ToHex(&machine, hex);
    Entry(out, "mID", hex);
    Entry(out, "mUS", Hex(facts.headerId, 16));
    Entry(out, "mFG", Hex(facts.gameId, 16));
    Entry(out, "gN", facts.projectName);
    char text[96];
    const int32_t* v = facts.versionWords;
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", v[0], v[1], v[3], v[2]);
    Entry(out, "gV", text);
    Entry(out, "osT", std::to_string(facts.osType));
    // A whole number is written as eight hex digits, a fraction as a decimal. The default of -1
    // passes through int64_t and comes out as 0xffffffff.
    if (facts.osVersion == std::floor(facts.osVersion))
        std::snprintf(text, sizeof text, "0x%08x", unsigned(int64_t(facts.osVersion)));
    else
        std::snprintf(text, sizeof text, "%f", facts.osVersion);
    Entry(out, "osV", text);
    Entry(out, "osL", facts.language);
    Entry(out, "osR", facts.region);
    // Appended as it stands, without Entry, so the summary has to bring its own keys, quotes and
    // trailing comma.
    out += facts.systemSummary;
    Entry(out, "win", std::to_string(facts.windowWidth) + "," + std::to_string(facts.windowHeight));
    Entry(out, "dpi", Format("%.2f,%.2f", facts.dpiX, facts.dpiY));
    Entry(out, "micN", std::to_string(facts.captureDevices));
    Entry(out, "aud", facts.audioDevice);
    // The shift follows each pad, connected or not, so the first pad ends in the highest bit and
    // bit 0 stays clear. With two pads and only the first connected the mask goes 1, 2, 4.
    uint32_t mask = 0;
    std::string pads;
    for (const UsageReportFacts::Pad& pad : facts.pads) {
        if (pad.connected) {
            mask |= 1;
            pads += '(';
            pads += std::to_string(pad.first);
            pads += ',';
            pads += std::to_string(pad.second);
            pads += "),";
        }
        mask <<= 1;
    }
    std::snprintf(text, sizeof text, "%zu,0x%08x,", facts.pads.size(), mask);
    // The last entry closes with a quote and a space, without the comma that would announce
    // another entry.
    Entry(out, "gpad", text + pads, "\" ");
    out += "}";
    return out;
}

std::string UsageReport_Address(const std::string& text, int32_t offset)
{
    // compressBound gives the worst case for the buffer; compress2 then replaces packedLength with
    // the size really used.
    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9) !=
        Z_OK)
        return {};
    std::string base64(Base64_EncodedLength(packedLength) + 1, '\0');
    Base64_Encode(packed.data(), packedLength, base64.data());
    // The buffer was sized with room for a terminator, which must not enter the digest or the
    // address.
    base64.resize(std::strlen(base64.c_str()));

    const UsageReportSettings& settings = g_UsageReport;
    Md5Context digest;
    // The digest covers first word, base64 text and second word in that order. It is taken before
    // URL-encoding, so it matches the decoded query value.
    Md5_Init(&digest);
    Md5_Update(&digest, settings.firstWord.data(), settings.firstWord.size());
    Md5_Update(&digest, base64.data(), base64.size());
    Md5_Update(&digest, settings.secondWord.data(), settings.secondWord.size());
    Md5_Final(&digest);
    // Two neighbouring digest bytes are read, so 11 reaches bytes 11 and 12 of 16; an offset
    // outside 0 to 11 counts as 0.
    const int32_t at = offset < 0 || offset > 11 ? 0 : offset;
    char validate[5];
    std::snprintf(validate, sizeof validate, "%02x%02x", digest.digest[at], digest.digest[at + 1]);
    return settings.endpoint + "/pingback?data=" + UrlEncode(base64) + "&validate=" + validate;
}

void Run_SendUsagePing()
{
    const UsageReportSettings& settings = g_UsageReport;
    if (!settings.enabled || settings.endpoint.empty()) return;
    UsageReportFacts facts;
    facts.machineId = Os_MachineId();
    std::memcpy(facts.headerId, g_GameDataHeader.identifier, 16);
    std::memcpy(facts.gameId, settings.gameId, 16);
    facts.projectName = g_GameDataHeader.projectName;
    const GameDataHeader& header = g_GameDataHeader;
    for (int i = 0; i < 4; ++i) {
        const size_t at = 44 + size_t(i) * 4;
        // A header too short for a word leaves that word at zero; the last one, at byte 56, needs
        // 60 bytes. memcpy spares the read from any alignment demand.
        if (header.pHeader != nullptr && at + 4 <= header.headerSize)
            std::memcpy(&facts.versionWords[i], header.pHeader + at, 4);
    }
    facts.osVersion = Platform_GetOsVersion();
    facts.language = Os_LanguageCode(Platform_GetLanguageCode());
    facts.region = Platform_GetRegionCode();
    facts.systemSummary = Os_SystemSummary();
    facts.windowWidth = g_GRDevice.backBufferWidth;
    facts.windowHeight = g_GRDevice.backBufferHeight;
    facts.dpiX = Os_DpiX();
    facts.dpiY = Os_DpiY();
    const char* device = Audio_GetDeviceName();
    facts.audioDevice = device != nullptr ? device : "unknown";
    for (int32_t i = 0; i < Gamepad_Count(); ++i) {
        UsageReportFacts::Pad pad;
        if (const Gamepad* gamepad = Gamepad_Get(i); gamepad != nullptr && gamepad->connected)
            pad = {true, gamepad->ButtonCount(), gamepad->AxisCount()};
        // Disconnected pads are added too, so that a pad's place in the list, and with it its bit
        // in the mask, follows its index.
        facts.pads.push_back(pad);
    }
    const std::string address = UsageReport_Address(UsageReport_Text(facts), int32_t(Random_Next() % 12));
    // An empty address means the compression failed, and then nothing is sent.
    if (!address.empty()) Http_Get(address.c_str(), nullptr, nullptr, nullptr);
}
