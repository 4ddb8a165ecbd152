// The mapping between JSON text and the engine's values: a ds_map with the
// lists and maps nested in it becomes a JSON object and back. The text is
// parsed and written by json-c; the trees it makes are released before any
// call here returns, so callers hold no JSON nodes. Maps and lists are read and
// made under "DsMutex".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct json_object;

// How deep encoding follows nested maps, lists and arrays, and how deep text
// is read. Deeper ones are written as null, with one runtime error for the
// text, so that the walk, and json-c's own writing and release of the tree
// (which recurse as well), stay within a bounded stack however long a chain
// of structures game code builds.
constexpr int32_t kJsonMaxNesting = 256;
struct RValue;
class CDS_Map;
class CDS_List;

// A new JSON node for the value (null for none, written as JSON null): marked
// values follow their nested map or list, reals are doubles, 32- and 64-bit
// integers are JSON integers of their whole value, bools are booleans,
// undefined is null. A structure met again inside itself is written as null,
// and so is one nested more than 256 levels deep, with a runtime error.
json_object* Json_EncodeValue(const RValue* value);
json_object* Json_FromMap(const CDS_Map* map);
json_object* Json_FromList(const CDS_List* list);
// Row 0 of the array, then row 1 and so on, as one flat JSON array.
json_object* Json_FromArray(const RValue* array);

// The JSON text of the map at the index; false (text untouched) when the index
// names no map.
bool Json_EncodeMapToText(int32_t mapIndex, std::string& text);

// The engine value of a scalar node: null gives undefined, a boolean the real
// 1 or 0, a double a real, an integer a real when the real holds it exactly
// and a 64-bit integer otherwise, a string a new string.
void Json_ToValue(json_object* node, RValue* out);
// The result (released first) becomes a new plain object with a property for
// each member of the JSON object, in member order, with attributes 7: a
// nested object becomes such an object, an array an "Array" object of its
// elements converted alike, any other value what Json_ToValue gives.
void JS_ObjectFromJson(json_object* object, RValue* result);
// The script value of any node (released first): an object as
// JS_ObjectFromJson makes it, an array an "Array" object of its elements
// converted alike (attributes 6), any other value what Json_ToValue gives.
void JS_ValueFromJson(json_object* node, RValue* out);

// Reads `length` bytes of JSON text (-1: up to its zero) as deep as encoding
// writes: at most `structures` objects and arrays inside each other, an empty
// one at the bottom counted as well. False when it does not parse or nests
// deeper; otherwise the tree goes to `out` for the caller to put (null for
// the text "null"). `end`, when given, gets the offset where reading stopped.
bool Json_ParseNested(const char* text, int length, int32_t structures, json_object*& out,
                      size_t* end = nullptr);

// The index of a new ds_map holding the object's members (a member whose
// value is null adds nothing); nested objects and arrays become nested maps
// and lists, owned through their marks. A null element of an array is the
// real 0 in its list.
int32_t Json_ObjectToNewMap(json_object* object);
void Json_ObjectIntoMap(json_object* object, CDS_Map* map);
// The index of a new ds_list of the array's elements (of the member of that
// name when one is given).
int32_t Json_ArrayToNewList(json_object* node, const char* member);
void Json_ArrayIntoList(json_object* node, const char* member, CDS_List* list);

// Parses the text as it is. A negative index: the index of a new map made from
// it; otherwise its members are added to the map at the index and the answer
// is -1. -1 also when the text does not parse to an object.
int32_t Json_DecodeText(const char* text, int32_t mapIndex);

// json_decode's reading of any text: an object text is parsed as it is; an
// array text becomes the member "default" of a new object; any other text,
// or one that does not parse, becomes the string member "default". The text
// is never pasted into JSON source, so it cannot add members of its own. The
// index of the new map, or -1.
int32_t Json_DecodeToMap(const char* text);
