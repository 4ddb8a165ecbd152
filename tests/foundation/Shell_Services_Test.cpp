/*
 * Counts pumps through an installed callback to show that pumping runs it on the marked main
 * thread, skips it on another, and accepts a null callback.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/Shell_Services.h"

TEST(ShellServices, PumpRunsOnlyOnTheMainThread)
{
    // Static because the captureless lambda below can reach no ordinary local.
    static int s_pumped;
    s_pumped = 0;
    Shell_MarkMainThread();
    Shell_SetMessagePump([] { ++s_pumped; });

    Win32_PumpMessages();
    EXPECT_EQ(s_pumped, 1);
    EXPECT_TRUE(Shell_IsMainThread());

    bool otherIsMain = true;
    std::thread other([&] {
        otherIsMain = Shell_IsMainThread();
        Win32_PumpMessages();
    });
    other.join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_EQ(s_pumped, 1) << "another thread must not pump the main window's messages";

    Shell_SetMessagePump(nullptr);
    Win32_PumpMessages();
    EXPECT_EQ(s_pumped, 1);
}
