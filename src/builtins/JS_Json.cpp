/*
 * Gives scripts the JSON object with its parse and stringify methods, built on json-c. Parsing
 * turns the argument into text, the text into a json-c tree and the tree into a script value;
 * stringify runs the other way. Either method owns its tree for the length of the call and drops
 * it with json_object_put before returning.
 */
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "builtins/JS_BuiltinSetup.h"
#include "builtins/JS_Globals.h"
#include "data/Json_Convert.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

namespace {

void JS_JSON_Parse(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue text;
    RValue_SetUndefined(&text);
    const int code = JS_ToString(&text, JS_Argument(argc, args, 0));
    // Just a plain failure throws here. The remaining code means an exception is already
    // travelling, and a second throw would replace it.
    if (code != JS_RESULT_DONE) {
        RValue_Release(&text);
        if (code == JS_RESULT_FAILED) JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* chars = RValue_GetStringPtr(&text);
    const int length = int(std::strlen(chars));
    // As deep as JSON.stringify writes. The terminator goes in too: it ends a
    // number or word that ends the text, which the tokener would otherwise
    // wait to see continued.
    json_object* parsed = nullptr;
    size_t end = 0;
    const bool failed = !Json_ParseNested(chars, length + 1, kJsonMaxNesting, parsed, &end);
    const int stop = int(end);
    // The text can go now because the parser is done with chars, which points into it.
    RValue_Release(&text);
    // This test comes before the failure test so that a stop inside the text is reported with its
    // position. The length leaves out the terminator, so text that merely runs out too early gets
    // the general message instead.
    if (stop < length) {
        char message[96];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      stop);
        JS_ThrowSyntaxError(message);
    } else if (failed) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    } else {
        RValue_Release(&result);
        JS_ValueFromJson(parsed, &result);
    }
    if (parsed != nullptr) json_object_put(parsed);
}

void JS_JSON_Stringify(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    json_object* node = Json_EncodeValue(JS_Argument(argc, args, 0));
    // The printed text belongs to the node, so the result has to be filled before the node is put.
    JS_SetResultText(result, json_object_to_json_string(node));
    json_object_put(node);
}

} // namespace

void JS_InitJSON()
{
    VVObjectBase* json = JS_NewBuiltinObject("JSON");
    JS_AddMethod(json, "parse", JS_JSON_Parse, 0);
    JS_AddMethod(json, "stringify", JS_JSON_Stringify, 0);
    JS_SetGlobalObjectVar("JSON", json);
}
