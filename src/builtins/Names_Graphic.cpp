#include "builtins/Builtin_Names.h"

// Filled from the category's registration order as its builtins are brought in.
BuiltinNameTable BuiltinNames_Graphic()
{
    return {};
}
