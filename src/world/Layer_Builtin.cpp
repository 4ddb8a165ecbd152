/*
 * Gives the layer builtins one way to check their argument count, turn an argument into a layer or
 * element, and print to the console. A failed lookup comes back as null, so callers must test the
 * result.
 */
#include "world/Layer_Builtin.h"

#include "code/Code_Error.h"
#include "foundation/Console.h"

bool LayerBuiltin_Count(int argc, int expected, const char* name, const char* message)
{
    if (argc == expected) return true;
    // The name is only used when no message is given, and must not be null then.
    const std::string text = message != nullptr ? std::string(message) : std::string(name) + "() - wrong number of arguments";
    Error_Show(text.c_str(), false);
    return false;
}

CLayer* LayerBuiltin_Layer(CRoom* room, const BuiltinArgs& args, int index)
{
    if (RValue_Kind(&args[index]) == VALUE_STRING) return Room_FindLayerByName(room, VVGetString(args, index));
    return Room_FindLayerById(room, VVGetInt32(args, index));
}

CLayerElement* LayerBuiltin_Element(CRoom* room, const BuiltinArgs& args, int index, int32_t kind, CLayer** layer)
{
    CLayerElement* element = Room_FindElementById(room, VVGetInt32(args, index), layer);
    // The kind is tested after the lookup, so whatever the lookup stored through layer stays there
    // even when the result is null.
    return element != nullptr && element->kind == kind ? element : nullptr;
}

void LayerBuiltin_Report(const char* text)
{
    DebugConsoleOutput("%s", text);
}
