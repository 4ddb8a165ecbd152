// The builtins of the runtime's own test scripts: one prints a text to the
// debug console as it stands, the others end the run with a fatal error that
// carries the script's text.
#include "code/Code_Function.h"
#include "foundation/Console.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"

namespace {

// $PRINT(text)
void F_Print(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    g_pDebugConsole->Output("%s", VVGetString(args, 0));
}

// $FAIL(text), $ERROR(text), ERROR(text), testFailed(text)
void F_Fail(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Error_Fatal("%s", VVGetString(args, 0));
}

} // namespace

void Function_TestHarness_Register()
{
    Function_Bind("$PRINT", F_Print);
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) Function_Bind(name, F_Fail);
}
