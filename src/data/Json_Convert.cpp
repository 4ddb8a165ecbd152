#include "data/Json_Convert.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "code/Code_Error.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"

namespace {

// The structures being written: one met again inside itself (a map that marks
// itself as nested, an array holding itself) is written as null instead of
// recursing without end.
struct EncodeWalk {
    std::unordered_set<const void*> open;
    bool cut = false;  // a structure lay deeper than the bound
    bool Enter(const void* structure)
    {
        if (open.size() >= size_t(kJsonMaxNesting)) {
            cut = true;
            return false;
        }
        return open.insert(structure).second;
    }
    void Leave(const void* structure) { open.erase(structure); }
    // Called once the walk is over and "DsMutex" let go of.
    void Report() const
    {
        if (!cut) return;
        char message[128];
        std::snprintf(message, sizeof(message),
                      "JSON: maps, lists and arrays nested deeper than %d levels are written as null",
                      int(kJsonMaxNesting));
        Error_ReportRuntime(message, false);
    }
};

json_object* Encode(const RValue* value, EncodeWalk& walk);

// The deepest chain of objects and arrays from the node down holds no more
// than `levels` of them. The tokener's bound keeps the walk's recursion short.
bool NestsWithin(json_object* node, int32_t levels)
{
    const json_type type = json_object_get_type(node);
    if (type != json_type_object && type != json_type_array) return true;
    if (levels < 1) return false;
    if (type == json_type_array) {
        const size_t count = json_object_array_length(node);
        for (size_t i = 0; i < count; ++i)
            if (!NestsWithin(json_object_array_get_idx(node, i), levels - 1)) return false;
        return true;
    }
    json_object_object_foreach(node, name, member)
    {
        (void)name;
        if (!NestsWithin(member, levels - 1)) return false;
    }
    return true;
}

// JSON text as json_tokener_parse reads it (what follows a whole value is
// left unread), but as deep as encoding writes.
json_object* Parse(const char* text, int32_t structures = kJsonMaxNesting)
{
    json_object* object = nullptr;
    return Json_ParseNested(text, -1, structures, object) ? object : nullptr;
}

json_object* EncodeMap(const CDS_Map* map, EncodeWalk& walk)
{
    if (!walk.Enter(map)) return nullptr;
    json_object* object = json_object_new_object();
    struct Visit {
        json_object* object;
        EncodeWalk* walk;
    } visit{object, &walk};
    CDS_Map_Visit(
        map,
        [](const CDS_MapEntry* entry, void* context) {
            Visit& v = *static_cast<Visit*>(context);
            char number[32];
            const char* name = nullptr;
            switch (RValue_Kind(&entry->key)) {
            case VALUE_STRING:
                name = RValue_GetStringPtr(&entry->key);
                break;
            case VALUE_REAL: {
                const double d = entry->key.val;
                // Out of the range of a 64-bit integer only NaN and the
                // infinities remain: they name no member.
                if (!(std::fabs(d) < 9.2e18)) return;
                std::snprintf(number, sizeof(number), "%" PRId64, int64_t(d));
                name = number;
                break;
            }
            default: {
                RValue key{};
                RValue_CopyConstruct(&key, &entry->key);
                key.kind &= VALUE_KIND_MASK;
                char* text = RValue_ToText(&key);
                RValue_Release(&key);
                json_object_object_add(v.object, text != nullptr ? text : "", Encode(&entry->value, *v.walk));
                MemoryManager_Free(text);
                return;
            }
            }
            json_object_object_add(v.object, name != nullptr ? name : "", Encode(&entry->value, *v.walk));
        },
        &visit);
    walk.Leave(map);
    return object;
}

json_object* EncodeList(const CDS_List* list, EncodeWalk& walk)
{
    if (!walk.Enter(list)) return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < CDS_List_Size(list); ++i)
        json_object_array_add(array, Encode(CDS_List_Get(list, i), walk));
    walk.Leave(list);
    return array;
}

json_object* EncodeArray(const RValue* value, EncodeWalk& walk)
{
    const RefArray* record = value->pRefArray;
    if (record != nullptr && !walk.Enter(record)) return nullptr;
    json_object* array = json_object_new_array();
    if (record != nullptr) {
        for (int32_t row = 0; row < record->rowCount; ++row) {
            const RefArrayRow& r = record->rows[row];
            for (int32_t i = 0; i < r.length; ++i) json_object_array_add(array, Encode(&r.elements[i], walk));
        }
        walk.Leave(record);
    }
    return array;
}

// An "Array" object's elements, each at its index: a hole is null, and a
// named property is no element.
json_object* EncodeElements(VVObjectBase* array, EncodeWalk& walk)
{
    json_object* node = json_object_new_array();
    const VVObjectBase* store = JS_ElementStore(array);
    const int32_t count = store != nullptr ? store->m_slotCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        RValue cell;
        JS_GetOwnProperty(array, &cell, name);
        json_object_array_add(node, Encode(&cell, walk));
    }
    return node;
}

// A script object: its own enumerable properties under their names (an
// accessor's as null), an "Array" object's elements as a JSON array.
json_object* EncodeObject(VVObjectBase* object, EncodeWalk& walk)
{
    if (!walk.Enter(object)) return nullptr;
    if (object->m_className != nullptr && std::strcmp(object->m_className, "Array") == 0) {
        json_object* elements = EncodeElements(object, walk);
        walk.Leave(object);
        return elements;
    }
    json_object* node = json_object_new_object();
    JS_ForInIterator it;
    JS_ForInInit(&it, object, VALUE_FLAG_ENUMERABLE);
    RValue name;
    RValue_SetUndefined(&name);
    while (JS_ForInNext(&it, &name)) {
        const char* text = RValue_GetStringPtr(&name);
        RValue cell;
        JS_GetOwnProperty(object, &cell, text != nullptr ? text : "");
        json_object* member = JS_AccessorPairOf(&cell) != nullptr ? nullptr : Encode(&cell, walk);
        json_object_object_add(node, text != nullptr ? text : "", member);
        RValue_Release(&name);
    }
    JS_ForInRelease(&it);
    walk.Leave(object);
    return node;
}

json_object* Encode(const RValue* value, EncodeWalk& walk)
{
    if ((value->kind & (kDsMarkMap | kDsMarkList)) != 0) {
        int32_t index = -1;
        if (!Ds_NestedIndex(value, &index)) return nullptr;
        if ((value->kind & kDsMarkMap) != 0) {
            const CDS_Map* map = g_DsMaps.Get(index);
            return map != nullptr ? EncodeMap(map, walk) : nullptr;
        }
        const CDS_List* list = g_DsLists.Get(index);
        return list != nullptr ? EncodeList(list, walk) : nullptr;
    }
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        return json_object_new_double(value->val);
    case VALUE_STRING: {
        const char* text = RValue_GetStringPtr(value);
        return json_object_new_string(text != nullptr ? text : "");
    }
    case VALUE_ARRAY:
        return EncodeArray(value, walk);
    case VALUE_PTR: {
        char text[32];
        std::snprintf(text, 16, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_INT32:
        return json_object_new_int(value->v32);
    case VALUE_INT64:
        return json_object_new_int64(value->v64);
    case VALUE_BOOL:
        return json_object_new_boolean(value->val != 0.0);
    case VALUE_OBJECT:
        return value->pObj != nullptr ? EncodeObject(value->pObj, walk) : nullptr;
    default:
        // Undefined is null, as are the vector kinds.
        return nullptr;
    }
}

// A new string value of exactly the node's bytes.
void StringValue(RValue* out, const char* text, int length)
{
    out->pRefString = RefString_CreateN(text, length);
    out->flags = 0;
    out->kind = VALUE_STRING;
}

RValue Marked(int32_t index, uint32_t mark)
{
    RValue v{};
    RValue_SetReal(&v, double(index));
    v.kind |= mark;
    return v;
}

// The value a member or element becomes: nested structures made and marked,
// scalars converted; a null element holds the real 0 in a list.
RValue NodeValue(json_object* node)
{
    RValue v{};
    switch (json_object_get_type(node)) {
    case json_type_object:
        return Marked(Json_ObjectToNewMap(node), kDsMarkMap);
    case json_type_array:
        return Marked(Json_ArrayToNewList(node, nullptr), kDsMarkList);
    case json_type_null:
        RValue_SetReal(&v, 0.0);
        return v;
    default:
        Json_ToValue(node, &v);
        return v;
    }
}

} // namespace

namespace {

// One walk of its own per outside call, under "DsMutex".
template <typename T>
json_object* EncodeFresh(json_object* (*encode)(T, EncodeWalk&), T what)
{
    EncodeWalk walk;
    json_object* node = nullptr;
    {
        DsMutexGuard lock;
        node = encode(what, walk);
    }
    walk.Report();
    return node;
}

} // namespace

bool Json_ParseNested(const char* text, int length, int32_t structures, json_object*& out, size_t* end)
{
    out = nullptr;
    if (end != nullptr) *end = 0;
    // json-c counts the value inside the deepest structure as a level of its
    // own, and an empty deepest structure as none: one level more lets a
    // value lie at the bottom of `structures` of them, and the walk after it
    // refuses the empty structure that the extra level lets in below them.
    json_tokener* tokener = json_tokener_new_ex(structures + 1);
    if (tokener == nullptr) return false;
    json_object* object = json_tokener_parse_ex(tokener, text, length);
    const bool parsed = json_tokener_get_error(tokener) == json_tokener_success;
    if (end != nullptr) *end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    if (!parsed || !NestsWithin(object, structures)) {
        json_object_put(object);
        return false;
    }
    out = object;
    return true;
}

json_object* Json_EncodeValue(const RValue* value)
{
    return EncodeFresh(Encode, value);
}

json_object* Json_FromMap(const CDS_Map* map)
{
    return EncodeFresh(EncodeMap, map);
}

json_object* Json_FromList(const CDS_List* list)
{
    return EncodeFresh(EncodeList, list);
}

json_object* Json_FromArray(const RValue* array)
{
    return EncodeFresh(EncodeArray, array);
}

bool Json_EncodeMapToText(int32_t mapIndex, std::string& text)
{
    EncodeWalk walk;
    json_object* object = nullptr;
    {
        DsMutexGuard lock;
        const CDS_Map* map = g_DsMaps.Get(mapIndex);
        if (map == nullptr) return false;
        object = EncodeMap(map, walk);
    }
    text = json_object_to_json_string(object);
    json_object_put(object);
    walk.Report();
    return true;
}

void JS_ValueFromJson(json_object* node, RValue* out)
{
    switch (json_object_get_type(node)) {
    case json_type_object:
        JS_ObjectFromJson(node, out);
        break;
    case json_type_array: {
        const size_t count = json_object_array_length(node);
        std::vector<RValue> elements(count);
        for (size_t i = 0; i < count; ++i) {
            RValue_SetUndefined(&elements[i]);
            JS_ValueFromJson(json_object_array_get_idx(node, i), &elements[i]);
            elements[i].flags = 6;
        }
        VVObjectBase* array = JS_MakeArrayObject(int(count), elements.data());
        array->m_pPrototype = g_pJSArrayPrototype;
        for (RValue& element : elements) RValue_Release(&element);
        RValue_Release(out);
        JS_SetObjectValue(out, array);
        break;
    }
    default:
        Json_ToValue(node, out);
        break;
    }
}

void JS_ObjectFromJson(json_object* object, RValue* result)
{
    VVObjectBase* made = JS_NewPlainObject();
    RValue_Release(result);
    JS_SetObjectValue(result, made);
    json_object_object_foreach(object, name, member)
    {
        RValue value;
        RValue_SetUndefined(&value);
        JS_ValueFromJson(member, &value);
        VVObjectBase_SetValueVar(made, name, &value, 7);
        RValue_Release(&value);
    }
}

void Json_ToValue(json_object* node, RValue* out)
{
    RValue_Release(out);
    switch (json_object_get_type(node)) {
    case json_type_boolean:
        RValue_SetReal(out, json_object_get_boolean(node) != 0 ? 1.0 : 0.0);
        break;
    case json_type_double:
        RValue_SetReal(out, json_object_get_double(node));
        break;
    case json_type_int: {
        // Integers past the 53 bits a real holds exactly keep every digit.
        constexpr int64_t kExact = int64_t(1) << 53;
        const int64_t n = json_object_get_int64(node);
        if (n == INT64_MAX && json_object_get_uint64(node) > uint64_t(INT64_MAX))
            RValue_SetReal(out, double(json_object_get_uint64(node)));
        else if (n >= -kExact && n <= kExact)
            RValue_SetReal(out, double(n));
        else
            RValue_SetInt64(out, n);
        break;
    }
    case json_type_string:
        StringValue(out, json_object_get_string(node), json_object_get_string_len(node));
        break;
    default:
        RValue_SetUndefined(out);
        break;
    }
}

void Json_ObjectIntoMap(json_object* object, CDS_Map* map)
{
    DsMutexGuard lock;
    json_object_object_foreach(object, name, node)
    {
        // A null member adds no key.
        if (node == nullptr) continue;
        RValue key{};
        RValue_SetString(&key, name);
        RValue value = NodeValue(node);
        if (!CDS_Map_Add(map, &key, &value)) Ds_DestroyNested(&value);
        DsValue_Release(&value);
        RValue_Release(&key);
    }
}

void Json_ArrayIntoList(json_object* node, const char* member, CDS_List* list)
{
    if (member != nullptr && !json_object_object_get_ex(node, member, &node)) return;
    if (json_object_get_type(node) != json_type_array) return;
    const size_t length = json_object_array_length(node);
    for (size_t i = 0; i < length; ++i) {
        RValue value = NodeValue(json_object_array_get_idx(node, i));
        CDS_List_Add(list, &value);
        DsValue_Release(&value);
    }
}

int32_t Json_ArrayToNewList(json_object* node, const char* member)
{
    CDS_List* list = new CDS_List();
    Json_ArrayIntoList(node, member, list);
    const int32_t index = DsList_AllocIndex();
    DsList_Put(index, list);
    return index;
}

int32_t Json_ObjectToNewMap(json_object* object)
{
    DsMutexGuard lock;
    CDS_Map* map = new CDS_Map();
    // Filled first: the structures nested in it take the lower indices.
    Json_ObjectIntoMap(object, map);
    const int32_t index = DsMap_AllocIndex();
    DsMap_Put(index, map);
    return index;
}

int32_t Json_DecodeText(const char* text, int32_t mapIndex)
{
    if (text == nullptr) return -1;
    json_object* object = Parse(text);
    if (object == nullptr) return -1;
    int32_t result = -1;
    if (json_object_get_type(object) == json_type_object) {
        DsMutexGuard lock;
        if (mapIndex < 0) {
            result = Json_ObjectToNewMap(object);
        } else if (CDS_Map* map = g_DsMaps.Get(mapIndex)) {
            Json_ObjectIntoMap(object, map);
        }
    }
    json_object_put(object);
    return result;
}

int32_t Json_DecodeToMap(const char* text)
{
    if (text == nullptr) return -1;
    const char* first = text;
    while (*first == ' ' || *first == '\t' || *first == '\r' || *first == '\n') ++first;
    const char* last = text + std::strlen(text);
    while (last > first && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\r' || last[-1] == '\n'))
        --last;
    const char open = last > first ? *first : '\0';
    const char close = last > first ? last[-1] : '\0';

    json_object* object = nullptr;
    if (open == '{' && close == '}') {
        object = Parse(text);
        if (object != nullptr && json_object_get_type(object) != json_type_object) {
            json_object_put(object);
            object = nullptr;
        }
    } else if (open == '[' && close == ']') {
        // One level less deep: the map it is put in is written too.
        if (json_object* array = Parse(text, kJsonMaxNesting - 1)) {
            object = json_object_new_object();
            json_object_object_add(object, "default", array);
        }
    }
    if (object == nullptr) {
        // Whatever does not parse is kept whole as the text of "default".
        object = json_object_new_object();
        json_object_object_add(object, "default", json_object_new_string(text));
    }
    const int32_t index = Json_ObjectToNewMap(object);
    json_object_put(object);
    return index;
}
