// JSON text to nested maps and lists and back: the shapes json_decode makes of
// any text, the kinds values keep, and texts that must not add members.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <string>

#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "data/FileBuiltinsFixture.h"
#include "data/Json_Convert.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/Variable_Slots.h"
#include "support/NestedJson.h"
#include "support/ObjectModelFixture.h"

namespace {

class Json : public FileBuiltinsTest {
protected:
    int32_t Decode(const std::string& text) { return int32_t(Real("json_decode", {MakeText(text)})); }

    // The value of a key of the map at an index; null when either is missing.
    static const RValue* Member(int32_t map, const char* key)
    {
        RValue k = MakeText(key);
        const CDS_MapEntry* entry = CDS_Map_Find(DsMap_FromIndex(map), &k);
        RValue_Release(&k);
        return entry != nullptr ? &entry->value : nullptr;
    }
    static int32_t Size(int32_t map) { return CDS_Map_Size(DsMap_FromIndex(map)); }
    static std::string Describe(const RValue* v)
    {
        if (v == nullptr) return "<none>";
        std::string marks = (v->kind & kDsMarkMap) ? "map " : (v->kind & kDsMarkList) ? "list " : "";
        RValue plain = *v;
        plain.kind &= VALUE_KIND_MASK;
        return marks + DescribeValue(plain);
    }
};

TEST_F(Json, NestedObjectsAndArraysBecomeMarkedMapsAndLists)
{
    const int32_t map = Decode(R"({"a": 1, "b": [1, 2, {"c": true}]})");
    ASSERT_GE(map, 0);
    EXPECT_EQ(Describe(Member(map, "a")), "1");
    const RValue* b = Member(map, "b");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->kind & kDsMarkList);
    const int32_t listIndex = int32_t(b->val);
    const CDS_List* list = g_DsLists.Get(listIndex);
    ASSERT_EQ(CDS_List_Size(list), 3);
    const RValue* third = CDS_List_Get(list, 2);
    ASSERT_TRUE(third->kind & kDsMarkMap);
    EXPECT_EQ(Describe(Member(int32_t(third->val), "c")), "1") << "a boolean becomes a number";

    Call("ds_map_destroy", {MakeReal(map)});
    EXPECT_EQ(g_DsLists.Get(listIndex), nullptr) << "nested structures go with the map";
}

TEST_F(Json, EveryTextMakesAMap)
{
    struct Case {
        std::string text;
        const char* key;
        std::string value;
    } cases[] = {
        {"[1, 2]", "default", "list 0"},
        {"hello", "default", "'hello'"},
        {R"({"a" 1})", "default", R"('{"a" 1}')"},
        {"[1, 2", "default", "'[1, 2'"},
        // Quotes in a text are its own characters, never JSON of the text's making.
        {R"(x", "evil": "1)", "default", R"('x", "evil": "1')"},
    };
    for (const Case& c : cases) {
        const int32_t map = Decode(c.text);
        ASSERT_GE(map, 0) << c.text;
        EXPECT_EQ(Size(map), 1) << c.text;
        EXPECT_EQ(Describe(Member(map, c.key)), c.value) << c.text;
    }
    const int32_t number = int32_t(Real("json_decode", {MakeReal(5)}));
    EXPECT_EQ(Describe(Member(number, "default")), "'5.00'");
}

// Booleans become the reals 1 and 0 and null members vanish, so a document
// decoded and encoded again has numbers in their place; integers past the 53
// bits a real holds keep every digit.
TEST_F(Json, BooleansBecomeNumbersNullMembersVanishAndBigIntegersStayWhole)
{
    const int32_t map = Decode(R"({"big": 9007199254740993, "small": -42, "yes": true, "no": false,
                                   "none": null, "list": [null, 1.5, true]})");
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"big", "int64:9007199254740993"}, {"small", "-42"}, {"yes", "1"}, {"no", "0"}, {"none", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(Member(map, c.key)), c.value) << c.key;
    EXPECT_EQ(Size(map), 5);
    const RValue* list = Member(map, "list");
    ASSERT_NE(list, nullptr);
    const CDS_List* elements = g_DsLists.Get(int32_t(list->val));
    ASSERT_EQ(CDS_List_Size(elements), 3);
    EXPECT_EQ(Describe(CDS_List_Get(elements, 0)), "0") << "a null element is the real 0";
    EXPECT_EQ(Describe(CDS_List_Get(elements, 2)), "1");

    const std::string text = Text("json_encode", {MakeReal(map)});
    json_object* back = json_tokener_parse(text.c_str());
    ASSERT_NE(back, nullptr) << text;
    json_object* member = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(back, "big", &member));
    EXPECT_EQ(json_object_get_int64(member), 9007199254740993LL);
    ASSERT_TRUE(json_object_object_get_ex(back, "no", &member));
    EXPECT_EQ(json_object_get_type(member), json_type_double);
    EXPECT_EQ(json_object_get_double(member), 0.0);
    EXPECT_FALSE(json_object_object_get_ex(back, "none", &member));
    json_object_put(back);

    // An object whose only member is null gives an empty map.
    const int32_t empty = Decode(R"({"gone": null})");
    ASSERT_GE(empty, 0);
    EXPECT_EQ(Size(empty), 0);
}

TEST_F(Json, EncodingNamesKeysAndRefusesWhatIsNoMap)
{
    const int32_t map = int32_t(Real("ds_map_create"));
    Call("ds_map_add", {MakeReal(map), MakeReal(3), MakeText("three")});
    EXPECT_EQ(Text("json_encode", {MakeReal(map)}), R"({ "3": "three" })");
    EXPECT_EQ(Text("json_encode", {MakeReal(map + 7)}), "");
    EXPECT_EQ(Text("json_encode", {MakeReal(-1)}), "");
}

TEST_F(Json, AMapNestedInItselfIsWrittenOnceThenNull)
{
    const int32_t map = int32_t(Real("ds_map_create"));
    Call("ds_map_add_map", {MakeReal(map), MakeText("self"), MakeReal(map)});
    EXPECT_EQ(Text("json_encode", {MakeReal(map)}), R"({ "self": null })");
    // The mark owns the map itself: let go of it before the map is destroyed.
    RValue key = MakeText("self");
    CDS_Map_Delete(DsMap_FromIndex(map), &key);
    RValue_Release(&key);
}

// json_decode reads structures as deep as json_encode writes them whole, an
// empty one at the bottom counted as well: a text read back is written as it
// was. An array is read one level less deep, for the map it is put in; deeper
// texts are kept whole as the text of "default".
TEST_F(Json, DecodeReadsAsDeepAsEncodeWrites)
{
    struct Case {
        char open;
        int levels;
        bool read;  // else kept as the text of "default"
    } cases[] = {
        {'{', 33, true}, {'{', 255, true}, {'{', 256, true}, {'{', 257, false},
        {'[', 33, true}, {'[', 255, true}, {'[', 256, false}, {'[', 257, false},
    };
    for (const Case& c : cases) {
        for (bool empty : {false, true}) {
            const std::string label = c.open + std::to_string(c.levels) + (empty ? " empty" : "");
            const int32_t map = Decode(NestedJson(c.open, c.levels, empty));
            ASSERT_GE(map, 0) << label;
            const RValue* first = Member(map, c.read && c.open == '{' ? "a" : "default");
            ASSERT_NE(first, nullptr) << label;
            EXPECT_EQ((first->kind & (kDsMarkMap | kDsMarkList)) != 0, c.read) << label;
            const std::string once = Text("json_encode", {MakeReal(map)});
            EXPECT_EQ(once.find("null"), std::string::npos) << label << ": nothing is cut";
            EXPECT_EQ(Text("json_encode", {MakeReal(Decode(once))}), once) << label;
        }
    }
}

TEST_F(Json, DecodeTextFillsAnExistingMapOrMakesANewOne)
{
    EXPECT_EQ(Json_DecodeText("[1]", -1), -1) << "only objects";
    EXPECT_EQ(Json_DecodeText("{", -1), -1);
    const int32_t made = Json_DecodeText(R"({"x": "y"})", -1);
    EXPECT_EQ(Describe(Member(made, "x")), "'y'");
    EXPECT_EQ(Json_DecodeText(R"({"x": "z", "w": 2})", made), -1);
    EXPECT_EQ(Describe(Member(made, "x")), "'y'") << "a key present keeps its first value";
    EXPECT_EQ(Describe(Member(made, "w")), "2");
}

// Script objects: their own enumerable properties in order, nested objects,
// "Array" objects as arrays; what is not enumerable is left out, accessors
// and an object inside itself are null.
class JsonObjects : public ObjectModelFixture {};

TEST_F(JsonObjects, ScriptObjectsAreWrittenByTheirOwnEnumerableProperties)
{
    // Slots 0 and 1 carry internal values (an Array's element store).
    Variable_FindOrAdd(NewObject(), "first game variable");
    Variable_FindOrAdd(NewObject(), "second game variable");
    VVObjectBase* object = JS_NewPlainObject();
    VVObjectBase* inner = JS_NewPlainObject();
    RValue v;
    RValue_SetReal(&v, 1.5);
    JS_Put(object, &v, "a", false);
    RValue_MakeString(&v, "t");
    JS_Put(object, &v, "b", false);
    RValue_Release(&v);
    RValue_SetBool(&v, true);
    JS_Put(inner, &v, "c", false);
    JS_SetObjectValue(&v, object);
    JS_Put(inner, &v, "outer", false);  // back to the object being written
    JS_SetObjectValue(&v, inner);
    JS_Put(object, &v, "inner", false);
    RValue elements[2];
    RValue_SetReal(&elements[0], 1);
    RValue_SetReal(&elements[1], 2);
    JS_SetObjectValue(&v, JS_MakeArrayObject(2, elements));
    JS_Put(object, &v, "list", false);
    RValue_SetReal(&v, 9);
    v.flags = VALUE_FLAG_WRITABLE;
    JS_DefineOwnProperty(object, "hidden", &v, false);
    JS_SetObjectValue(&v, JS_MakeAccessorPair(JS_MakeBuiltinFunction(nullptr, 0), nullptr));
    v.flags = VALUE_FLAG_ENUMERABLE;
    JS_DefineOwnProperty(object, "got", &v, false);

    JS_SetObjectValue(&v, object);
    json_object* node = Json_EncodeValue(&v);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(json_object_to_json_string_ext(node, JSON_C_TO_STRING_PLAIN),
                 R"({"a":1.5,"b":"t","inner":{"c":true,"outer":null},"list":[1.0,2.0],"got":null})");
    json_object_put(node);
}

// A JSON object read into script objects and written back gives the same
// JSON: nested objects and arrays as objects and Array objects, every
// property enumerable (the order of the members is the objects' own).
TEST_F(JsonObjects, JsonObjectsAreReadIntoScriptObjects)
{
    NameInternalSlots();
    const char* text = R"({"b":1.5,"a":{"c":"x","d":[1.0,{"e":true}]},"n":null,"l":[]})";
    json_object* parsed = json_tokener_parse(text);
    ASSERT_NE(parsed, nullptr);
    RValue object;
    RValue_SetUndefined(&object);
    JS_ObjectFromJson(parsed, &object);
    json_object_put(parsed);
    ASSERT_EQ(RValue_Kind(&object), uint32_t(VALUE_OBJECT));
    EXPECT_STREQ(object.pObj->m_className, "Object");

    json_object* written = Json_EncodeValue(&object);
    ASSERT_NE(written, nullptr);
    // true reads back as the real 1; null as undefined, written as null.
    json_object* expected = json_tokener_parse(R"({"b":1.5,"a":{"c":"x","d":[1.0,{"e":1.0}]},"n":null,"l":[]})");
    EXPECT_TRUE(json_object_equal(written, expected))
        << json_object_to_json_string_ext(written, JSON_C_TO_STRING_PLAIN);
    json_object_put(expected);
    json_object_put(written);
}

} // namespace
