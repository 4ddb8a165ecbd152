/*
 * Exercises how script values take, share and give up what they refer to: strings and arrays
 * through counted records, raw pointers through an ownership flag. The tests build a value with
 * the helpers below, copy, overwrite or release it, then read the record's count and owner fields
 * directly. An array record also stores the address of the value that owns it, which is why arrays
 * are built in place and not returned from a helper. RValue is trivially copyable and so has no
 * destructor that gives up a reference; the tests release by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "foundation/VVObjectBase.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"

namespace {

RValue Undefined()
{
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// Returning by value moves the bytes without touching the count, so the single reference made here
// passes to the caller, who has to release it.
RValue String(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

// Makes `v` an array owned by it with `count` real elements 0, 1, 2 ... in
// row 0. Filled in place: the owner is the value's address.
void MakeArray(RValue* v, int count)
{
    RValue_SetUndefined(v);
    // The first store turns the undefined value into an array and later ones lengthen row 0 by
    // one. With a count of 0 the loop never runs and v stays undefined, with no array record.
    for (int i = 0; i < count; ++i) {
        RValue element = Real(i);
        RValue_SetIndexed(v, &element, i);
    }
}

// Adds one to a counter kept by the test, so destruction can still be observed once the object
// itself is gone. The counter has to outlive the object.
struct Destroyed : IOwnedObject {
    explicit Destroyed(int* log) : m_pLog(log) {}
    ~Destroyed() override { ++*m_pLog; }
    int* m_pLog;
};

}  // namespace

TEST(RValueString, CopiesShareOneRecordUntilTheLastRelease)
{
    RValue a = String("hello");
    // Kept separately because the record outlives a: once a is released, its count can only be
    // checked through this pointer or through b.
    RefString* record = a.pRefString;
    EXPECT_EQ(record->count, 1);
    EXPECT_EQ(record->length, 5);

    RValue b;
    RValue_CopyConstruct(&b, &a);
    EXPECT_EQ(b.pRefString, record);
    EXPECT_EQ(record->count, 2);

    RValue_Release(&a);
    EXPECT_EQ(record->count, 1);
    EXPECT_STREQ(RValue_GetStringPtr(&b), "hello");
    RValue_Release(&b);
    // A release resets the value to undefined as well as dropping the reference, unlike
    // RValue_Free, tested further down.
    EXPECT_EQ(RValue_Kind(&b), VALUE_UNDEFINED);
}

TEST(RValueString, SettingAStringMakesANewRecordAndLeavesSharersAlone)
{
    RValue a = String("old");
    RValue b;
    RValue_CopyConstruct(&b, &a);
    RefString* shared = a.pRefString;

    // The shared record has count 2 here. Setting a moves it to a fresh record and takes one
    // reference off the old one, leaving 1 for b; writing the text in place would have changed b
    // too.
    RValue_SetString(&a, "new");
    EXPECT_NE(a.pRefString, shared);
    EXPECT_STREQ(RValue_GetStringPtr(&a), "new");
    EXPECT_STREQ(RValue_GetStringPtr(&b), "old");
    EXPECT_EQ(shared->count, 1);

    // The value's own text, whose record the store releases.
    RValue_SetString(&b, RValue_GetStringPtr(&b));
    // The argument pointed into b's own record, held by b alone. The text survives only if it is
    // copied before that record is released.
    EXPECT_STREQ(RValue_GetStringPtr(&b), "old");

    // Over an array: the array goes.
    RValue c;
    MakeArray(&c, 2);
    RValue_SetString(&c, "text");
    EXPECT_STREQ(RValue_GetStringPtr(&c), "text");

    RValue_Release(&a);
    RValue_Release(&b);
    RValue_Release(&c);
}

TEST(RValueString, MissingTextAndMissingRecordReadAsNull)
{
    RValue noText = Undefined();
    // Null text still gets a record, of length 0, but its text reads back as null. That keeps it
    // apart from the empty string below, which reads as "".
    RValue_SetString(&noText, nullptr);
    ASSERT_NE(noText.pRefString, nullptr);
    EXPECT_EQ(noText.pRefString->length, 0);
    EXPECT_EQ(RValue_GetStringPtr(&noText), nullptr);

    RValue empty = String("");
    EXPECT_STREQ(RValue_GetStringPtr(&empty), "");

    RValue noRecord = Undefined();
    // A null record still makes the value a string by kind, so code that has checked the kind must
    // be ready for a null text pointer.
    RValue_SetStringFromRecord(&noRecord, nullptr);
    EXPECT_EQ(RValue_Kind(&noRecord), VALUE_STRING);
    EXPECT_EQ(RValue_GetStringPtr(&noRecord), nullptr);

    // A value of another kind yields null; the number is not converted to text.
    RValue number = Real(3);
    EXPECT_EQ(RValue_GetStringPtr(&number), nullptr);

    RValue_Release(&noText);
    RValue_Release(&empty);
    RValue_Release(&noRecord);
}

TEST(RValueString, FromRecordSharesTheRecord)
{
    RefString* caption = RefString_Create("Score: ");
    RValue v = String("previous");
    // The value drops its previous string and adds a reference to caption: one from creation plus
    // one from v makes 2.
    RValue_SetStringFromRecord(&v, caption);
    EXPECT_EQ(v.pRefString, caption);
    EXPECT_EQ(RValue_GetStringPtr(&v), caption->text);
    EXPECT_EQ(caption->count, 2);

    // Storing the record the value already holds, as its only other holder goes.
    caption = RefString_Release(caption);
    // The count is 1 and v is the holder. Releasing the old content before adding the new
    // reference would take it to 0 and free the record being stored.
    RValue_SetStringFromRecord(&v, v.pRefString);
    EXPECT_STREQ(RValue_GetStringPtr(&v), "Score: ");
    EXPECT_EQ(v.pRefString->count, 1);
    RValue_Release(&v);
}

TEST(RefString, CreateNCopiesExactlyTheGivenBytes)
{
    // Only 3 of the 6 bytes are taken, and the record ends them with its own terminator, so the
    // source need not be terminated at that length.
    RefString* record = RefString_CreateN("abcdef", 3);
    EXPECT_STREQ(record->text, "abc");
    EXPECT_EQ(record->length, 3);
    RefString_Inc(record);
    RefString_Dec(record);
    EXPECT_EQ(record->count, 1);
    // Release returns null, so a holder can overwrite its pointer in the same statement; null is
    // accepted as input too.
    EXPECT_EQ(RefString_Release(record), nullptr);
    EXPECT_EQ(RefString_Release(nullptr), nullptr);
}

TEST(RValueCopy, CopiesTheWholePayloadOfEachKind)
{
    VVObjectBase object;
    struct Case {
        uint32_t kind;
        int64_t payload;
        int64_t expected;
    } cases[] = {
        {VALUE_INT64, INT64_C(0x123456789ABCDEF0), INT64_C(0x123456789ABCDEF0)},
        {VALUE_PTR, INT64_C(0x00007FFF12345678), INT64_C(0x00007FFF12345678)},
        {VALUE_ITERATOR, INT64_C(0x00007FFF87654321), INT64_C(0x00007FFF87654321)},
        {VALUE_OBJECT, int64_t(reinterpret_cast<intptr_t>(&object)),
         int64_t(reinterpret_cast<intptr_t>(&object))},
        // The high word of an int32 source is noise; the copy's is zero.
        {VALUE_INT32, INT64_C(0x7777777700000005), 5},
    };
    for (const Case& c : cases) {
        RValue source;
        // The payload goes in through the 64-bit member, so that both halves hold known bits
        // whichever kind is set afterwards.
        source.v64 = c.payload;
        source.flags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE;
        source.kind = c.kind;
        RValue target;
        // The target starts full of 0xAB bytes, so a field the copy forgets shows up. For the
        // int32 case, writing just the low half would leave 0xABABABAB above the 5 and fail the
        // 64-bit comparison.
        std::memset(static_cast<void*>(&target), 0xAB, sizeof(target));
        RValue_CopyConstruct(&target, &source);
        EXPECT_EQ(target.kind, c.kind) << c.kind;
        EXPECT_EQ(target.flags, source.flags) << c.kind;
        EXPECT_EQ(target.v64, c.expected) << c.kind;
    }
}

TEST(RValueCopy, AnOwnerlessArrayIsClaimedByTheCopy)
{
    RValue a;
    MakeArray(&a, 1);
    RValue b;
    RValue_CopyConstruct(&b, &a);
    EXPECT_EQ(a.pRefArray->owner, &a);  // a claimed it first and keeps it
    EXPECT_EQ(a.pRefArray->count, 2);

    // Releasing the owner drops the count from 2 to 1 and clears the owner field, since a no
    // longer refers to the array. b holds it without owning it.
    RValue_Release(&a);
    EXPECT_EQ(b.pRefArray->owner, nullptr);
    RValue c;
    RValue_CopyConstruct(&c, &b);
    // The claim goes to the target of the copy, not to its source. Releasing b, which is not the
    // owner, then leaves c's claim in place.
    EXPECT_EQ(b.pRefArray->owner, &c);
    RValue_Release(&b);
    EXPECT_EQ(c.pRefArray->owner, &c);
    RValue_Release(&c);
}

TEST(RValueAssign, SelfAssignmentChangesNothing)
{
    for (int which = 0; which < 2; ++which) {
        RValue v;
        if (which == 0) RValue_MakeString(&v, "self");
        else MakeArray(&v, 3);
        // A plain byte copy that adds no reference, so the count must still be 1 afterwards and
        // before must not be released.
        RValue before = v;
        RValue_Assign(&v, &v);
        EXPECT_EQ(std::memcmp(&before, &v, sizeof(RValue)), 0) << RValue_KindName(&v);
        EXPECT_EQ(v.kind == VALUE_STRING ? v.pRefString->count : v.pRefArray->count, 1)
            << RValue_KindName(&v);
        RValue_Release(&v);
    }
}

TEST(RValueAssign, OverwritingTheOwnerLeavesTheArrayOwnerless)
{
    RValue a;
    MakeArray(&a, 2);
    RValue b;
    RValue_CopyConstruct(&b, &a);
    RValue five = Real(5);
    // Assigning drops a's reference, 2 to 1, and must also clear the owner. Otherwise the record
    // would name a value that now holds a real, and b would be treated as a non-owner.
    RValue_Assign(&a, &five);
    EXPECT_EQ(RValue_Kind(&a), VALUE_REAL);
    EXPECT_EQ(b.pRefArray->count, 1);
    EXPECT_EQ(b.pRefArray->owner, nullptr);
    RValue_Release(&b);
}

// The source lives inside the target's old content: releasing the target
// would free the source before it is copied.
TEST(RValueAssign, FromAnElementOfTheTargetsOwnArray)
{
    for (int which = 0; which < 2; ++which) {
        RValue source;
        if (which == 0) RValue_MakeString(&source, "kept");
        else MakeArray(&source, 3);
        RValue outer = Undefined();
        RValue_SetIndexed(&outer, &source, 0);
        RValue_Release(&source);  // the element is the last holder

        // The element is in the block that goes away with outer's old array. Assign has to secure
        // the element's content, with a reference of its own, before letting that array go.
        RValue_Assign(&outer, Array_ElementPtr(&outer, 0));
        if (RValue_Kind(&outer) == VALUE_ARRAY) {
            EXPECT_EQ(outer.pRefArray->count, 1);
            EXPECT_EQ(outer.pRefArray->owner, &outer);
            // Length 3 shows that the inner array took the place of the outer one, whose row 0 had
            // length 1. It was ownerless after source's release, so outer could claim it.
            EXPECT_EQ(outer.pRefArray->rows[0].length, 3);
        } else {
            ASSERT_EQ(RValue_Kind(&outer), VALUE_STRING);
            EXPECT_STREQ(RValue_GetStringPtr(&outer), "kept");
            EXPECT_EQ(outer.pRefString->count, 1);
        }
        RValue_Release(&outer);
    }
}

TEST(RValueFree, AnOwnedPointerIsDestroyedOnlyWhenOwned)
{
    int destroyed = 0;
    Destroyed* object = new Destroyed(&destroyed);
    RValue borrowed;
    borrowed.ptr = object;
    borrowed.flags = 0;
    borrowed.kind = VALUE_PTR;
    // Without the owned flag the release leaves the object alone, so the same object can be handed
    // to the owned value below.
    RValue_Release(&borrowed);
    EXPECT_EQ(destroyed, 0);

    RValue owned;
    owned.ptr = object;
    owned.flags = VALUE_FLAG_OWNED;
    owned.kind = VALUE_PTR;
    RValue_Free(&owned);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(RValue_Kind(&owned), VALUE_PTR);  // the kind is the caller's to reset
    // Until this reset the value still calls itself a pointer to an object that has been
    // destroyed.
    RValue_SetUndefined(&owned);

    // Writing a string over an owned pointer destroys it as well.
    RValue overwritten;
    overwritten.ptr = new Destroyed(&destroyed);
    overwritten.flags = VALUE_FLAG_OWNED;
    overwritten.kind = VALUE_PTR;
    RValue_SetString(&overwritten, "after");
    EXPECT_EQ(destroyed, 2);
    RValue_Release(&overwritten);
}

// A value made without an initialiser, wherever it is made, is undefined: the
// first setter, which releases what the value held, then finds nothing to
// release, whatever bytes lay there before.
TEST(RValueMade, WithoutAnInitialiserItIsUndefined)
{
    alignas(RValue) unsigned char storage[sizeof(RValue)];
    std::memset(storage, 0xA5, sizeof storage);
    // No parentheses or braces: this is default initialisation, which by itself would leave the
    // 0xA5 bytes in a plain struct. The zeros must come from the type's own initialisers.
    RValue* made = new (storage) RValue;
    EXPECT_EQ(made->kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(made->flags, 0u);
    EXPECT_EQ(made->v64, 0);
    // The setter releases the old content first. Had the 0xA5 bytes survived, it could have taken
    // them for a kind and a pointer.
    RValue_SetString(made, "first");
    EXPECT_STREQ(RValue_GetStringPtr(made), "first");
    RValue_Release(made);

    RValue braced{};
    EXPECT_EQ(braced.kind, uint32_t(VALUE_UNDEFINED)) << "empty braces make the same value";
    const RValue given = {{2.5}, 0, VALUE_REAL};
    EXPECT_EQ(given.val, 2.5) << "a value given in braces keeps what it is given";
    static_assert(std::is_trivially_copyable_v<RValue>, "values are copied as bytes");
}

TEST(RValueKindName, NamesEveryKind)
{
    VVObjectBase plain;
    VVObjectBase function;
    function.m_objectKind = OBJECT_KIND_FUNCTION;
    // The kind is a raw integer so that the table can hold 15, which has no name, and a kind with
    // higher bits set. An object's name also depends on the object: a function reads as "method",
    // and a null object still reads as "object".
    struct Case {
        uint32_t kind;
        VVObjectBase* object;
        const char* name;
    } cases[] = {
        {VALUE_REAL, nullptr, "number"},      {VALUE_STRING, nullptr, "string"},
        {VALUE_ARRAY, nullptr, "array"},      {VALUE_PTR, nullptr, "ptr"},
        {VALUE_VEC3, nullptr, "vec3"},        {VALUE_UNDEFINED, nullptr, "undefined"},
        {VALUE_OBJECT, &plain, "object"},     {VALUE_OBJECT, &function, "method"},
        {VALUE_OBJECT, nullptr, "object"},    {VALUE_INT32, nullptr, "int32"},
        {VALUE_VEC4, nullptr, "vec4"},        {VALUE_VEC44, nullptr, "vec44"},
        {VALUE_INT64, nullptr, "int64"},      {VALUE_ACCESSOR, nullptr, "accessor"},
        {VALUE_NULL, nullptr, "null"},        {VALUE_BOOL, nullptr, "bool"},
        {VALUE_ITERATOR, nullptr, "iterator"}, {VALUE_UNSET, nullptr, "unknown"},
        {15, nullptr, "unknown"},
        // Bits above the kind do not change it.
        {0x01000000u | VALUE_INT32, nullptr, "int32"},
    };
    for (const Case& c : cases) {
        RValue v;
        v.pObj = c.object;
        v.flags = 0;
        v.kind = c.kind;
        EXPECT_STREQ(RValue_KindName(&v), c.name) << c.kind;
    }
}

TEST(ScriptArgs, CopiesAddReferencesThatTheCallerReleases)
{
    RValue text = String("arg");
    RValue array;
    MakeArray(&array, 2);
    RValue number = Real(4.5);
    // An ownerless array: the argument copy claims it for the call.
    RValue ownerless;
    // The copy raises the count to 2 while array stays the owner; releasing array then leaves one
    // reference and no owner.
    RValue_CopyConstruct(&ownerless, &array);
    RValue_Release(&array);
    ASSERT_EQ(ownerless.pRefArray->owner, nullptr);

    const RValue* arguments[] = {&text, &ownerless, &number};
    RValue storage[3];
    RValue* pointers[3];
    ScriptArgs block;
    // Each argument is copied into storage, pointers is aimed at those copies, and the block
    // refers to pointers. Both arrays must therefore outlive the block.
    ScriptArgs_Init(&block, 3, arguments, storage, pointers);

    EXPECT_EQ(block.count, 3);
    EXPECT_EQ(block.args, pointers);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pointers[i], &storage[i]) << i;
    EXPECT_EQ(text.pRefString->count, 2);
    EXPECT_EQ(ownerless.pRefArray->count, 2);
    EXPECT_EQ(ownerless.pRefArray->owner, &storage[1]);
    EXPECT_EQ(storage[2].val, 4.5);

    // The copies hold references of their own, so they are released one by one. This brings the
    // counts from 2 back to 1 and clears the claim that storage[1] made on the array.
    for (RValue& copy : storage) RValue_Release(&copy);
    EXPECT_EQ(text.pRefString->count, 1);
    EXPECT_EQ(ownerless.pRefArray->count, 1);
    EXPECT_EQ(ownerless.pRefArray->owner, nullptr);
    RValue_Release(&text);
    RValue_Release(&ownerless);
}
