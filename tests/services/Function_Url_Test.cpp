// Opening addresses in the browser: what reaches the opener, and what is
// refused before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/Function_Url.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Drives the url_open builtins with the platform opener replaced by a lambda that logs each
// address in a vector and answers with a flag, so no browser starts. SetUp empties the log, sets
// the flag and installs the lambda; TearDown puts the services back to their default-constructed
// state. The table test compares the result, the first address opened and the reported error; the
// other test clears the flag before its call.
std::vector<std::string> s_opened;
bool s_opens = true;

class UrlOpen : public testing::Test {
protected:
    void SetUp() override
    {
        s_opened.clear();
        s_opens = true;
        // Reads s_opens at the time of the call, so a test can still change the answer after
        // SetUp.
        g_UrlServices.open = [](const std::string& address) {
            s_opened.push_back(address);
            return s_opens;
        };
    }
    void TearDown() override { g_UrlServices = {}; }

    BuiltinRegistryScope m_registry;
    ErrorCapture m_errors;
};

} // namespace

TEST_F(UrlOpen, AddressesReachTheOpenerNormalisedAndFilesOnlyWhenTheGameMayReadThem)
{
    FileRulesScope files{"url-open"};
    files.Write("save/notes.txt", "saved");
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        // Refusals with an error still give 0; "-x:option" gives 1 although the opener is not
        // called.
        double result;
        std::string opened;  // "" when nothing is opened
        const char* error;   // null: none
    } cases[] = {
        {"url_open", {MakeText("https://example.org//a\\b//c")}, 0, "https://example.org/a/b/c", nullptr},
        {"url_open_ext", {MakeText("mailto:pilot@example.org"), MakeText("_blank")}, 0, "mailto:pilot@example.org",
         nullptr},
        {"url_open_full", {MakeText("http://example.org"), MakeText("_blank"), MakeText("")}, 0,
         "http://example.org", nullptr},
        {"url_open", {MakeText("notes.txt")}, 0, "file:/" + files.save + "/notes.txt", nullptr},
        {"url_open", {MakeText("nowhere.txt")}, 0, "", "Protocol missing from URL"},
        {"url_open", {MakeText("FILE:///etc/passwd")}, 0, "", "file URI protocol not support."},
        {"url_open", {MakeText("file:/etc/passwd")}, 0, "", "file URI protocol not support."},
        {"url_open", {MakeReal(3)}, 0, "", "Illegal argument type"},
        {"url_open", {MakeText("-x:option")}, 1, "", "Could not launch openUrl"},
    };
    for (Case& c : cases) {
        s_opened.clear();
        // Described before the call, because the std::move below empties c.args.
        const std::string name = DescribeValue(c.args[0]);
        EXPECT_EQ(CallBuiltinReal(c.builtin, std::move(c.args)), c.result) << c.builtin << " " << name;
        // Compares just the first address; a second opening would go unnoticed.
        EXPECT_EQ(s_opened.empty() ? "" : s_opened[0], c.opened) << name;
        const std::string reported = m_errors.Take();
        if (c.error == nullptr) EXPECT_EQ(reported, "") << name;
        else EXPECT_NE(reported.find(c.error), std::string::npos) << name << ": " << reported;
    }
}

TEST_F(UrlOpen, AnOpenerThatDoesNotStartGivesOneAndTheError)
{
    s_opens = false;
    EXPECT_EQ(CallBuiltinReal("url_open", {MakeText("https://example.org")}), 1);
    EXPECT_NE(m_errors.Take().find("Could not launch openUrl"), std::string::npos);
}
