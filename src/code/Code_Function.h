// The registry record of a builtin function, and the record of the builtin
// being called, whose name the argument getters put into their messages.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argc,
                          RValue* args);

struct FunctionRecord {
    char name[64];
    TRoutine routine;
    int32_t argumentCount;  // -1: any
    uint8_t flags;
    int32_t last = -1;
};

// The builtin being called, or null outside builtin calls.
extern const FunctionRecord* g_pCurrentFunction;
// Its name, or the empty text.
const char* Function_CurrentName();
