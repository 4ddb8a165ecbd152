#include "builtins/JS_Globals.h"

// Not built yet.
void JS_InitDate() {}
