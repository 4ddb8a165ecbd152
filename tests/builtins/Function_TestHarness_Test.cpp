// The test scripts' builtins: the print goes to the debug console as it
// stands, and each failure name ends the run with the script's text.
#include <gtest/gtest.h>

#include <string>

#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

TEST(TestHarnessBuiltins, PrintWritesTheTextAsItStandsAndEachFailureNameIsFatal)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    {
        ScopedConsoleCapture debug{g_pDebugConsole};
        RValue ignored = CallBuiltin("$PRINT", {MakeText("100% done %s")});
        RValue_Release(&ignored);
        EXPECT_EQ(debug.Text(), "100% done %s");
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
        RValue ignored = CallBuiltin(name, {MakeText("expected 3, got 4")});
        RValue_Release(&ignored);
        const std::string report = errors.Take();
        EXPECT_NE(report.find("expected 3, got 4"), std::string::npos) << name << ": " << report;
        EXPECT_EQ(report.find("not implemented"), std::string::npos) << name << ": " << report;
    }
}
