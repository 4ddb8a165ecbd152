// The one anonymous usage report a game may send after its first drawn step:
// a short text about the machine and the game, compressed, in base64, with a
// validation value, as the query of one HTTPS GET whose answer is not read.
// It runs only when the game data asks for it and a setting names where it
// goes; this game asks for none, so by default nothing leaves the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UsageReportSettings {
    // From the game data: whether it asks for the report, and its id.
    bool enabled = false;
    uint8_t gameId[16] = {};
    // Settings ("UsageReportEndpoint" and "UsageReportWords" in options.ini):
    // where the report goes (scheme and host) and the two words the receiver
    // checks it with. Empty: no report.
    std::string endpoint;
    std::string firstWord, secondWord;
};
extern UsageReportSettings g_UsageReport;

struct UsageReportFacts {
    std::string machineId;
    uint8_t headerId[16] = {};
    uint8_t gameId[16] = {};
    std::string projectName;
    int32_t versionWords[4] = {};  // the header's words at bytes 44, 48, 52 and 56
    int32_t osType = 0;
    double osVersion = -1;
    std::string language, region;
    std::string systemSummary;
    int32_t windowWidth = 0, windowHeight = 0;
    double dpiX = 96, dpiY = 96;
    int32_t captureDevices = 0;
    std::string audioDevice;
    struct Pad {
        bool connected = false;
        int32_t first = 0, second = 0;
    };
    std::vector<Pad> pads;
};

std::string UsageReport_Text(const UsageReportFacts& facts);
// The request address: the text compressed, in base64 and URL-encoded, with
// the validation value taken at byte offset `offset` (0 to 11) of its digest.
std::string UsageReport_Address(const std::string& text, int32_t offset);
// Gathers the facts and sends the report when the game data and the settings
// ask for it; once per process (the caller sees to that).
void Run_SendUsagePing();
