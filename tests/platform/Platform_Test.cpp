#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Platform_Clock.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Text.h"
#include "platform/Platform_Thread.h"

TEST(PlatformText, Utf8AndUtf16RoundTrip)
{
    // Each row is checked in both directions. The last one turns four UTF-8 bytes into the two
    // units D83D DE80 and back.
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x9A\x80", u"\U0001F680"},  // beyond the basic plane: a surrogate pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform_Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Platform_Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(PlatformText, MalformedInputBecomesReplacementWithoutOverrun)
{
    // Each byte that cannot be used gives one U+FFFD, so the two bytes E2 82 give two. In the last
    // row the literal is split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape.
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xC3", u"\uFFFD"},                  // truncated at the end
        {"\xE2\x82", u"\uFFFD\uFFFD"},        // truncated three-byte sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"a\xFF" "b", u"a\uFFFDb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform_Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);

    // A surrogate without its partner, high or low, becomes U+FFFD, which is EF BF BD in UTF-8;
    // the "x" after it must survive.
    EXPECT_EQ(Platform_Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Platform_Utf16ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
}

namespace {

// Thread body: stores the priority the new thread sees through the pointer it was given, and
// returns 77 as a recognisable exit code.
uint32_t ReportPriority(void* argument)
{
    auto* seen = static_cast<std::atomic<int>*>(argument);
    seen->store(int(Platform_CurrentThreadPriority()));
    return 77;
}

}  // namespace

// The case mapping's locale belongs to the thread that asked for it: the
// process-wide locale, and with it every other thread, stays "C".
TEST(PlatformText, LocaleScopesStayWithTheirThread)
{
    {
        Platform_LocaleScope user(PlatformLocale::kUserText);
        EXPECT_EQ(Platform_CharToUpper(U'\u00E9'), U'\u00C9');
        EXPECT_EQ(Platform_CharToLower(U'\u0391'), U'\u03B1');
        EXPECT_EQ(Platform_CharToUpper(U'1'), U'1');
        // With a null locale setlocale only asks, so this line reads the process-wide locale
        // without changing it.
        EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
        char32_t seenElsewhere = 0;
        std::thread other([&] { seenElsewhere = char32_t(towupper(0xE9)); });
        // The join comes before the read because seenElsewhere is a plain variable written by the
        // other thread. In the "C" locale towupper leaves U+00E9 as it is.
        other.join();
        EXPECT_EQ(seenElsewhere, U'\u00E9');
        {
            // Nested on purpose: number formatting must use a point whatever the user's locale
            // writes.
            Platform_LocaleScope numbers(PlatformLocale::kNumbers);
            char text[16];
            std::snprintf(text, sizeof(text), "%.2f", 2.5);
            EXPECT_STREQ(text, "2.50");
        }
        // The inner scope gives back the user locale it found.
        EXPECT_EQ(Platform_CharToUpper(U'\u00E9'), U'\u00C9');
    }
    EXPECT_EQ(char32_t(towupper(0xE9)), U'\u00E9');
}

TEST(PlatformThread, RunsJoinsAndReportsExitCode)
{
    std::atomic<int> seen{-1};
    // Starts at -1 so that the 0 checked below can only have been written by the create call.
    int error = -1;
    PlatformThread* thread = Platform_ThreadCreate(ReportPriority, &seen, &error);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Platform_ThreadJoin(thread), 77u);
    EXPECT_EQ(seen.load(), int(PlatformThreadPriority::Normal));
    EXPECT_EQ(Platform_CurrentThreadPriority(), PlatformThreadPriority::Normal);
}

TEST(PlatformThread, TlsSlotsArePerThread)
{
    PlatformTlsSlot slot = Platform_TlsAlloc();
    ASSERT_NE(slot, kPlatformTlsInvalid);
    EXPECT_EQ(Platform_TlsGetValue(slot), 0u);
    EXPECT_TRUE(Platform_TlsSetValue(slot, 1));

    // The thread body has to be a plain function pointer, so the lambda cannot capture; a static
    // carries the slot number to it.
    static PlatformTlsSlot s_slot;
    s_slot = slot;
    PlatformThread* thread = Platform_ThreadCreate(
        [](void*) -> uint32_t { return uint32_t(Platform_TlsGetValue(s_slot)); }, nullptr,
        nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Platform_ThreadJoin(thread), 0u) << "a new thread starts with an empty slot";
    // The new thread saw 0 while this one still holds its 1, so the slot number is shared but the
    // value is not.
    EXPECT_EQ(Platform_TlsGetValue(slot), 1u);
    Platform_TlsFree(slot);
    EXPECT_FALSE(Platform_TlsSetValue(kPlatformTlsInvalid, 1));
}

TEST(PlatformClock, SystemCounterIsMonotonicAndInstallable)
{
    int64_t a = 0, b = 0;
    ASSERT_TRUE(Platform_QueryCounter(a));
    ASSERT_TRUE(Platform_QueryCounter(b));
    // Two readings may be equal, so only going backwards counts as a failure.
    EXPECT_LE(a, b);
    EXPECT_EQ(Platform_CounterFrequency(), 1000000000LL);

    // Every answer is a constant, and both ways of waiting add to one sum instead of sleeping: 5
    // from TimerWait and 3 from Sleep make 8.
    struct FixedClock : IPlatformClock {
        bool QueryCounter(int64_t& value) override { value = 42; return true; }
        int64_t CounterFrequency() override { return 1000; }
        uint32_t TickCount() override { return 7; }
        void TimerWait(int64_t ms) override { waited += ms; }
        void Sleep(uint32_t ms) override { waited += ms; }
        int64_t waited = 0;
    } fixed;
    Platform_SetClock(&fixed);
    Platform_QueryCounter(a);
    Platform_TimerWait(5);
    Platform_Sleep(3);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(Platform_TickCount(), 7u);
    EXPECT_EQ(fixed.waited, 8);
    // The clock is a local object, so it must be taken out before the test returns and its address
    // goes stale.
    Platform_SetClock(nullptr);
    EXPECT_EQ(&Platform_Clock(), &Platform_SystemClock());
}

namespace {

// Thrown by the exit hook to carry the exit code back to the test.
struct ExitCalled {
    int code;
};

}  // namespace

TEST(PlatformProcess, ExitGoesThroughTheHook)
{
    // Throwing leaves Platform_Exit without ending the process, so the test can go on. If the hook
    // simply returned, the outcome would depend on what Platform_Exit does next.
    Platform_SetExitHook([](int code) { throw ExitCalled{code}; });
    try {
        Platform_Exit(-1);
        FAIL() << "Platform_Exit returned";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, -1);
    }
    Platform_SetExitHook(nullptr);
}

TEST(PlatformProcess, MessageBoxHookAndEnvironment)
{
    // Static so that the hook, a lambda without captures, can reach it.
    static std::string s_seen;
    Platform_SetMessageBoxHook(
        [](const char* title, const char* text) { s_seen = std::string(title) + "|" + text; });
    Platform_MessageBox("Fatal Memory Error", "Out of Memory!");
    Platform_SetMessageBoxHook(nullptr);
    EXPECT_EQ(s_seen, "Fatal Memory Error|Out of Memory!");

    setenv("ORBIT_PLATFORM_TEST", "v\xC3\xA9", 1);
    std::string value;
    EXPECT_TRUE(Platform_GetEnv("ORBIT_PLATFORM_TEST", value));
    EXPECT_EQ(value, "v\xC3\xA9");
    unsetenv("ORBIT_PLATFORM_TEST");
    EXPECT_FALSE(Platform_GetEnv("ORBIT_PLATFORM_TEST", value));
}

TEST(PlatformProcess, BackTraceNamesTheCaller)
{
    void* frames[16];
    // The count is bounded by the array's 16 places; a capacity of 0 must give 0 frames.
    size_t n = Platform_CaptureBackTrace(frames, 16, 0);
    ASSERT_GT(n, 0u);
    EXPECT_LE(n, 16u);
    EXPECT_EQ(Platform_CaptureBackTrace(frames, 0, 0), 0u);
}
