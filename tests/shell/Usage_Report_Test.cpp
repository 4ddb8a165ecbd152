// The usage report's text and request address, and that nothing is sent
// unless the game data and the settings ask for it.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "data/Digest.h"
#include "shell/Async_Queue.h"
#include "shell/Usage_Report.h"

namespace {

// Builds one fixed set of facts and checks the report made from it in two stages: the exact text,
// then the request address, which is taken apart until its data inflates to that text again. The
// settings sit in the global g_UsageReport, so the tests that fill it also put it back to its
// default. The last test runs the sending step and looks at the request list.
UsageReportFacts SomeFacts()
{
    UsageReportFacts facts;
    facts.machineId = "machine";
    facts.headerId[0] = 0xab;
    facts.gameId[15] = 0x01;
    facts.projectName = "Orbit";
    const int32_t words[4] = {1, 2, 3, 4};
    std::copy(words, words + 4, facts.versionWords);
    facts.osVersion = 6 * 65536 + 1;
    facts.language = "en";
    facts.region = "GB";
    facts.systemSummary = "\"cpu\" : \"x\",";
    facts.windowWidth = 1920;
    facts.windowHeight = 1080;
    facts.audioDevice = "dummy";
    facts.pads = {{false, 0, 0}, {true, 17, 6}};
    return facts;
}

std::string Inflate(const std::vector<uint8_t>& packed)
{
    std::string out(4096, '\0');
    // uncompress takes length as the room in the buffer and writes back the real size. A text
    // above 4096 bytes would fail the Z_OK check.
    uLongf length = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, packed.data(), uLong(packed.size())), Z_OK);
    out.resize(length);
    return out;
}

} // namespace

TEST(UsageReport, TheTextListsTheMachineAndTheGameInItsOrder)
{
    const std::string text = UsageReport_Text(SomeFacts());
    // The last two version words come out swapped: 1, 2, 3, 4 reads 1.2.4.3. The first pad's flag
    // is false, so the mask is 2 (bit 1) and just the second pad adds its pair.
    EXPECT_EQ(text,
              "{\"mID\" : \"14754f13e5280c5d49d2ae536c2d57e2\", "
              "\"mUS\" : \"ab000000000000000000000000000000\", "
              "\"mFG\" : \"00000000000000000000000000000001\", \"gN\" : \"Orbit\", \"gV\" : \"1.2.4.3\", "
              "\"osT\" : \"0\", \"osV\" : \"0x00060001\", \"osL\" : \"en\", \"osR\" : \"GB\", \"cpu\" : \"x\","
              "\"win\" : \"1920,1080\", \"dpi\" : \"96.00,96.00\", \"micN\" : \"0\", \"aud\" : \"dummy\", "
              "\"gpad\" : \"2,0x00000002,(17,6),\" }");
}

TEST(UsageReport, TheAddressCarriesTheCompressedTextAndAFourDigitValidation)
{
    g_UsageReport.endpoint = "https://reports.example.org";
    g_UsageReport.firstWord = "ALPHA";
    g_UsageReport.secondWord = "OMEGA";
    const std::string text = UsageReport_Text(SomeFacts());
    const std::string address = UsageReport_Address(text, 11);
    // Cleared before the first ASSERT, which could leave the test early with these settings still
    // in place.
    g_UsageReport = {};

    const std::string prefix = "https://reports.example.org/pingback?data=";
    ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
    const size_t validate = address.find("&validate=");
    ASSERT_NE(validate, std::string::npos);
    std::string base64 = address.substr(prefix.size(), validate - prefix.size());
    // The digest below covers the base64 text without its URL escapes, so they are undone first.
    for (auto [escaped, plain] : {std::pair{"%2B", "+"}, {"%2F", "/"}, {"%3D", "="}})
        for (size_t at; (at = base64.find(escaped)) != std::string::npos;) base64.replace(at, 3, plain);
    std::vector<uint8_t> packed(base64.size());
    packed.resize(Base64_Decode(base64.c_str(), packed.size(), packed.data(), false));
    EXPECT_EQ(Inflate(packed), text);

    Md5Context digest;
    Md5_Init(&digest);
    const std::string signed_ = "ALPHA" + base64 + "OMEGA";
    Md5_Update(&digest, signed_.data(), signed_.size());
    Md5_Final(&digest);
    char expected[5];
    // The 11 passed above picks the first digest byte shown: bytes 11 and 12 give two hex digits
    // each.
    std::snprintf(expected, sizeof expected, "%02x%02x", digest.digest[11], digest.digest[12]);
    EXPECT_EQ(address.substr(validate + 10), expected);
}

TEST(UsageReport, NothingIsSentWithoutTheGameDataAndAnEndpointAskingForIt)
{
    for (const bool enabled : {false, true}) {
        g_UsageReport = {};
        g_UsageReport.enabled = enabled;
        g_UsageReport.endpoint = enabled ? "" : "https://reports.example.org";
        Run_SendUsagePing();
        // A request left queued by an earlier test would also fail this.
        EXPECT_EQ(Async_RequestList, nullptr) << "no request was made";
    }
    g_UsageReport = {};
}
