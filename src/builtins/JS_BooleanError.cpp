/*
 * Builds the Boolean and error built-ins and supplies their toString and valueOf methods. The two
 * set-up functions, which JS_InitGlobals runs, make the prototypes, put the methods on them and
 * publish the constructors on the global object. Both Boolean methods read the wrapped value
 * through BooleanValueOf, which throws for a receiver of another class. The error types share one
 * template and differ by their index into kErrorTypes, which picks the routine, the name and the
 * prototype slot. Error has to be made first, because its prototype is the parent of the others.
 */
#include <cstdint>
#include <iterator>
#include <string>

#include "builtins/JS_BuiltinSetup.h"
#include "builtins/JS_Globals.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

namespace {

// The index is also the template argument of JS_Error_Construct, so a name added or moved here
// needs the same change in the routines of JS_InitErrors.
const char* const kErrorTypes[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                   "SyntaxError", "TypeError", "URIError"};

// Null has two meanings, told apart by isBoolean: when that is false the TypeError is already
// thrown, when true the object merely lacks a "[[PrimitiveValue]]".
const RValue* BooleanValueOf(CInstance* self, const char* refusal, bool* isBoolean)
{
    VVObjectBase* object = JS_ThisObject(self);
    *isBoolean = JS_IsClass(object, "Boolean");
    if (!*isBoolean) {
        JS_ThrowTypeError(refusal);
        return nullptr;
    }
    return VVObjectBase_FindVarByName(object, "[[PrimitiveValue]]");
}

void JS_Boolean_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    bool isBoolean = false;
    const RValue* value = BooleanValueOf(self, "Boolean.toString : object is not a Boolean", &isBoolean);
    if (!isBoolean) return;
    // NaN compares unequal to 0 and so reads as true.
    JS_SetResultText(result, value == nullptr ? "unknown-bool" : value->val == 0.0 ? "false" : "true");
}

void JS_Boolean_ValueOf(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    bool isBoolean = false;
    const RValue* value = BooleanValueOf(self, "Boolean.valueOf : object is not a Boolean", &isBoolean);
    // One null test covers both a refused receiver and a Boolean without a value; either way the
    // result is left as it was.
    if (value == nullptr) return;
    // Any bit set counts, so -0 is true.
    const bool truth = value->v64 != 0;
    RValue_Release(&result);
    RValue_SetBool(&result, truth);
}

// Called or constructed alike: a new error object of the type, with the text
// of argument 0 as its message.
template <int Type>
void JS_Error_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue message;
    RValue_SetUndefined(&message);
    // An explicit undefined counts as no argument and is not converted.
    if (JS_HasArgument(argc, args, 0)) {
        const int code = JS_ToString(&message, &args[0]);
        if (code != JS_RESULT_DONE) {
            RValue_Release(&message);
            // An exception raised by the conversion itself travels on; throwing here is for a
            // plain failure.
            if (code == JS_RESULT_FAILED) JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    const char* text = RValue_GetStringPtr(&message);
    VVObjectBase* error = JS_MakeError(kErrorTypes[Type], text != nullptr ? text : "");
    // The text points into the message, so the release has to wait until the error object is made.
    RValue_Release(&message);
    RValue_Release(&result);
    JS_SetObjectValue(&result, error);
}

// The text of a property of the object, "undefined" for an undefined one.
std::string PropertyText(VVObjectBase* object, const char* name)
{
    RValue value, text;
    RValue_SetUndefined(&value);
    RValue_SetUndefined(&text);
    JS_Get(object, &value, name);
    // An absent property reads as undefined, which then converts like any other value.
    if (RValue_Kind(&value) == VALUE_UNSET) RValue_SetUndefined(&value);
    JS_ToString(&text, &value);
    const char* chars = RValue_GetStringPtr(&text);
    std::string out = chars != nullptr ? chars : "";
    RValue_Release(&text);
    RValue_Release(&value);
    return out;
}

void JS_Error_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = JS_ThisObject(self);
    // The prototypes from JS_MakeErrorType have the class "[[Error]]", so calling this on one of
    // them throws as well.
    if (!JS_IsClass(object, "Error")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const std::string name = PropertyText(object, "name");
    const std::string message = PropertyText(object, "message");
    // "TypeError" and "bad" give "TypeError: bad"; when one part is empty the other stands alone,
    // without the colon.
    std::string text = name.empty() ? message : message.empty() ? name : name + ": " + message;
    JS_SetResultText(result, text.c_str());
}

CScriptRef* JS_MakeErrorType(const char* typeName, TRoutine routine, VVObjectBase*& slot, VVObjectBase* parent)
{
    VVObjectBase* prototype = JS_NewBuiltinObject("[[Error]]");
    // The slot is filled here so that JS_InitErrors can read Error's prototype back as the parent
    // for the later types.
    slot = prototype;
    prototype->m_pPrototype = parent;
    VVObjectBase_SetStringVar(prototype, "name", typeName, 6);
    VVObjectBase_SetStringVar(prototype, "message", "", 6);
    JS_AddMethod(prototype, "toString", JS_Error_ToString, 0);
    CScriptRef* constructor = JS_MakeBuiltinFunction(routine, 0);
    // With the same routine for both uses, calling the type without new also makes an error
    // object.
    constructor->m_construct = routine;
    VVObjectBase_SetObjectVar(prototype, "constructor", constructor, 0);
    JS_SetConstructPrototype(constructor, prototype);
    return constructor;
}

} // namespace

void JS_InitBoolean()
{
    VVObjectBase* prototype = JS_NewBuiltinObject("Boolean");
    g_pJSBooleanPrototype = prototype;
    // The prototype is itself a Boolean holding false, so its own methods accept it as a receiver.
    VVObjectBase_SetBoolVar(prototype, "[[PrimitiveValue]]", false, 0);
    JS_AddMethod(prototype, "toString", JS_Boolean_ToString, 0, 0);
    JS_AddMethod(prototype, "valueOf", JS_Boolean_ValueOf, 0, 0);
    CScriptRef* constructor = JS_MakeBuiltinFunction(JS_Boolean_Call, 0);
    constructor->m_construct = JS_Boolean_Construct;
    JS_LinkConstructor("Boolean", constructor, prototype);
}

void JS_InitErrors()
{
    const TRoutine routines[] = {JS_Error_Construct<0>, JS_Error_Construct<1>, JS_Error_Construct<2>,
                                 JS_Error_Construct<3>, JS_Error_Construct<4>, JS_Error_Construct<5>,
                                 JS_Error_Construct<6>};
    // This catches a missing routine, but not two routines in the wrong order.
    static_assert(std::size(routines) == std::size(kErrorTypes));
    CScriptRef* constructors[std::size(kErrorTypes)] = {};
    constructors[0] = JS_MakeErrorType(kErrorTypes[0], routines[0], JS_ErrorPrototype(kErrorTypes[0]),
                                       g_pJSObjectPrototype);
    for (size_t i = 1; i < std::size(kErrorTypes); ++i)
        constructors[i] = JS_MakeErrorType(kErrorTypes[i], routines[i], JS_ErrorPrototype(kErrorTypes[i]),
                                           JS_ErrorPrototype(kErrorTypes[0]));
    for (size_t i = 0; i < std::size(kErrorTypes); ++i) JS_SetGlobalObjectVar(kErrorTypes[i], constructors[i]);
}
