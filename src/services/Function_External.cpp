// external_define, external_call and external_free: game code defining and
// calling functions of shared libraries itself.
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "services/DLL_Main.h"

namespace {

// The one type code that means text. Each other number a game passes as a type is taken as a real.
constexpr int32_t kTypeString = 1;

// Reduces a type argument to the 0 or 1 that the type list holds: 1 gives 1 for text, while 0, 2
// or -5 give 0 for a real.
int32_t TypeOf(const BuiltinArgs& args, int at)
{
    return VVGetInt32(args, at) == kTypeString ? 1 : 0;
}

void Define(RValue& result, const char* library, const char* function, int32_t convention,
            const std::vector<int32_t>& types, int32_t resultType)
{
    // The count handed on is the size of the list, so the two cannot disagree. A negative index is
    // reported and still becomes the result, so game code can test for it.
    const int32_t index = DLL_Define(library, function, convention, int32_t(types.size()), types.data(), resultType);
    if (index < 0) Error_ReportRuntime("Error defining an external function.", false);
    RValue_SetReal(&result, index);
}

// external_define(library, name, convention, result type, count, types...)
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    // Without a fifth argument there is no count to read, and -1 stands in for it.
    const int32_t count = argc > 4 ? VVGetInt32(args, 4) : -1;
    // Five fixed arguments come before the types, so two types need argc 7. A negative count fails
    // here too, because count + 5 is then below 5 while argc is at least 5.
    if (argc <= 4 || argc != count + 5) {
        Error_ReportRuntime("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count > kDllMaxArguments) {
        Error_ReportRuntime("DLL functions can have at most 16 arguments", false);
        return;
    }
    std::vector<int32_t> types;
    bool anyText = false;
    for (int32_t i = 0; i < count; ++i) {
        types.push_back(TypeOf(args, 5 + i));
        anyText = anyText || types.back() != 0;
    }
    // One text among five or more arguments refuses the definition, and the result stays -1. A
    // text result type is not part of this test.
    if (count > 4 && anyText) {
        Error_ReportRuntime("DLL functions with more than 4 arguments cannot have string arguments", false);
        return;
    }
    Define(result, VVGetString(args, 0), VVGetString(args, 1), VVGetInt32(args, 2), types, TypeOf(args, 3));
}

// external_defineN(library, name, [types...,] result type): N up to 4 takes a
// type for each argument, 5 to 8 take reals only.
template <int N> void F_ExternalDefineN(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::vector<int32_t> types(N, 0);
    int at = 2;
    // The index moves past each type read, so it ends on the result type. With N = 2 the types are
    // at 2 and 3 and the result type at 4; with N = 6 nothing is read, all types stay 0 and the
    // result type is at 2.
    if constexpr (N <= 4)
        for (int i = 0; i < N; ++i) types[size_t(i)] = TypeOf(args, at++);
    Define(result, VVGetString(args, 0), VVGetString(args, 1), 0, types, TypeOf(args, at));
}

// external_call(id, arguments...) and external_call0 to external_call8
void F_ExternalCall(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // A call without arguments gets id -1 and leaves below, so argc - 1 cannot go negative and
    // argv + 1 is not formed from an empty list.
    const int32_t id = argc > 0 ? VVGetInt32(BuiltinArgs(argc, argv), 0) : -1;
    if (id < 0) {
        RValue_SetReal(&result, -1);
        return;
    }
    // The answer starts undefined, which is what game code gets if the call stores nothing. The
    // old result is released before it is overwritten, and the answer is not released afterwards
    // because the result now holds its content.
    RValue answer;
    RValue_SetUndefined(&answer);
    DLL_Call(id, argc - 1, argv + 1, &answer);
    RValue_Release(&result);
    result = answer;
}

void F_ExternalFree(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Takes the library's name, not an id from external_define, and leaves the result as it was.
    DLL_Free(VVGetString(BuiltinArgs(argc, argv), 0));
}

} // namespace

void Function_External_Register()
{
    Function_Replace("external_define", F_ExternalDefine);
    Function_Replace("external_free", F_ExternalFree);
    Function_Replace("external_define0", F_ExternalDefineN<0>);
    Function_Replace("external_define1", F_ExternalDefineN<1>);
    Function_Replace("external_define2", F_ExternalDefineN<2>);
    Function_Replace("external_define3", F_ExternalDefineN<3>);
    Function_Replace("external_define4", F_ExternalDefineN<4>);
    Function_Replace("external_define5", F_ExternalDefineN<5>);
    Function_Replace("external_define6", F_ExternalDefineN<6>);
    Function_Replace("external_define7", F_ExternalDefineN<7>);
    Function_Replace("external_define8", F_ExternalDefineN<8>);
    // One routine serves all ten names: it takes the number of arguments from argc, so the digit
    // in the name is not checked.
    for (const char* name : {"external_call", "external_call0", "external_call1", "external_call2", "external_call3",
                             "external_call4", "external_call5", "external_call6", "external_call7", "external_call8"})
        Function_Replace(name, F_ExternalCall);
}
