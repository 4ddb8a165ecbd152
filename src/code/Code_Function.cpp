#include "code/Code_Function.h"

const FunctionRecord* g_pCurrentFunction = nullptr;

const char* Function_CurrentName()
{
    return g_pCurrentFunction != nullptr ? g_pCurrentFunction->name : "";
}
