/*
 * Checks that an environment variable is returned as valid UTF-8 in a block the caller owns, and
 * that the platform reports little-endian.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/MemoryManager.h"
#include "foundation/Platform_Queries.h"

namespace {

TEST(PlatformQueries, EnvironmentValuesComeBackAsUtf8)
{
    struct Case {
        const char* value; // null: unset
        const char* expected;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"", ""},
        {"ab\xFF", "ab\xEF\xBF\xBD"}, // a stray byte becomes U+FFFD
        {nullptr, nullptr},
    };
    const char* name = "ORBIT_PLATFORM_QUERIES_TEST";
    for (const Case& c : cases) {
        // An empty value is still set, so it must give an empty string, not null.
        if (c.value)
            setenv(name, c.value, 1);
        else
            unsetenv(name);
        char* text = Platform_GetEnvVar(name);
        if (c.expected == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr) << c.expected;
            EXPECT_EQ(std::string(text), c.expected);
            // The text comes from the game allocator and goes back to it.
            MemoryManager_Free(text);
        }
    }
    unsetenv(name);
    EXPECT_FALSE(Platform_IsBigEndian());
}

} // namespace
