// The placeholder that stands for an extension function this build does not
// carry: game code may still call it by name, and it answers the real 0.
#include "code/Code_Function.h"
#include "foundation/RValue.h"

namespace {

void F_ExtensionStubReal(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0.0);
}

} // namespace

void Function_ExtensionStub_Register()
{
    Function_Bind("extension_stubfunc_real", F_ExtensionStubReal);
}
