// The one signature every builtin routine has, and that native methods of
// script objects keep: the result to fill, the instances the call runs for,
// and the arguments.
#pragma once

struct RValue;
class CInstance;

using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argc,
                          RValue* args);
