/*
 * Exercises script arrays, whose elements are addressed by one packed index: row times 32000 plus
 * column. A record holds a reference count and the address of its owning value. A write through
 * the owner changes the shared record, while a write through another holder first makes a private
 * copy. Once the owner lets go, the owner field is cleared and a later indexed access can claim
 * the record. Bad indexes show up either in the global g_ArrayIndexError or as messages collected
 * by ErrorCapture, depending on which function was used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "support/ErrorCapture.h"

namespace {

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

RValue Undefined()
{
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

// A real holds no reference, so the local value needs no release after it is stored.
void Set(RValue* slot, int32_t index, double d)
{
    RValue value = Real(d);
    RValue_SetIndexed(slot, &value, index);
}

// The real at an existing element; fails the test when there is none.
double At(RValue* v, int32_t index)
{
    RValue* element = Array_ElementPtr(v, index);
    EXPECT_NE(element, nullptr) << "index " << index;
    // EXPECT_NE records the failure but lets the function go on, so this return is what prevents a
    // null dereference.
    if (element == nullptr) return -1;
    EXPECT_EQ(RValue_Kind(element), VALUE_REAL) << "index " << index;
    return element->val;
}

// Reads the row table unchecked: v must hold an array record and row must be below its rowCount.
int32_t RowLength(const RValue& v, int32_t row)
{
    return v.pRefArray->rows[row].length;
}

// The error record is global and would outlive a test. Clearing it on both sides keeps a flag
// raised in one test from satisfying or upsetting another.
class ArrayIndexErrorReset : public testing::Test {
protected:
    void SetUp() override { g_ArrayIndexError = {}; }
    void TearDown() override { g_ArrayIndexError = {}; }
};

}  // namespace

TEST(RefArray, PackedIndexUnpacksByTruncation)
{
    // Division and remainder both round toward zero, so -1 is row 0, column -1, and not row -1,
    // column 31999. At the top, 67108 * 32000 + 27647 is exactly INT32_MAX.
    struct Case {
        int32_t index, row, column;
    } cases[] = {
        {0, 0, 0}, {31999, 0, 31999}, {32000, 1, 0}, {64005, 2, 5},
        {-1, 0, -1}, {-32000, -1, 0}, {INT32_MAX, 67108, 27647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Array_IndexRow(c.index), c.row) << c.index;
        EXPECT_EQ(Array_IndexColumn(c.index), c.column) << c.index;
    }
}

TEST(RefArray, WritesMakeAndGrowTheArray)
{
    RValue a = Undefined();
    Set(&a, 0, 1);
    ASSERT_EQ(RValue_Kind(&a), VALUE_ARRAY);
    EXPECT_EQ(a.pRefArray->count, 1);
    EXPECT_EQ(a.pRefArray->owner, &a);
    EXPECT_EQ(a.pRefArray->rowCount, 1);
    EXPECT_EQ(RowLength(a, 0), 1);

    // Row 0 grows from length 1 to 6. The skipped elements 1 to 4 are filled with real 0, not
    // undefined, which At checks through the kind.
    Set(&a, 5, 1);
    EXPECT_EQ(RowLength(a, 0), 6);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(At(&a, i), 0.0) << i;
    EXPECT_EQ(At(&a, 5), 1.0);

    // Index 32000 is row 1, column 0. Rows have their own lengths, so row 0 keeps its 6 elements
    // while row 1 gets 1.
    Set(&a, 32000, 2);
    EXPECT_EQ(a.pRefArray->rowCount, 2);
    EXPECT_EQ(RowLength(a, 0), 6);
    EXPECT_EQ(RowLength(a, 1), 1);
    EXPECT_EQ(At(&a, 32000), 2.0);

    // Row 3 leaves row 2 empty.
    Set(&a, Array_PackIndex(3, 1), 3);
    // Reaching row 3 takes the row table from 2 to 4 entries. The skipped row 2 gets an entry but
    // no element block, so its pointer must not be followed.
    EXPECT_EQ(a.pRefArray->rowCount, 4);
    EXPECT_EQ(RowLength(a, 2), 0);
    EXPECT_EQ(a.pRefArray->rows[2].elements, nullptr);
    EXPECT_EQ(RowLength(a, 3), 2);
    RValue_Release(&a);
}

TEST(RefArray, TheLargestPackedIndexGrowsWithoutOverflow)
{
    RValue a = Undefined();
    // This is row 67108, column 27647. Adding one to each part for the new sizes fits easily,
    // whereas adding one to the packed index would overflow.
    Set(&a, INT32_MAX, 7);
    EXPECT_EQ(a.pRefArray->rowCount, 67109);
    EXPECT_EQ(RowLength(a, 67108), 27648);
    EXPECT_EQ(At(&a, INT32_MAX), 7.0);
    RValue_Release(&a);
}

// b = a, then a write through one of them.
TEST(RefArray, WritesThroughTheOwnerAreSharedAndOthersDetach)
{
    struct Case {
        const char* name;
        bool throughOwner;
    } cases[] = {{"a[0] = 9", true}, {"b[0] = 9", false}};
    for (const Case& c : cases) {
        RValue a = Undefined();
        Set(&a, 0, 1);
        RefArray* shared = a.pRefArray;
        RValue b;
        RValue_CopyConstruct(&b, &a);

        Set(c.throughOwner ? &a : &b, 0, 9);
        // b reads 9 in both cases, for different reasons: it shares the record the owner wrote to,
        // or it wrote to its own copy. a's value tells the two apart.
        EXPECT_EQ(At(&b, 0), 9.0) << c.name;
        EXPECT_EQ(At(&a, 0), c.throughOwner ? 9.0 : 1.0) << c.name;
        EXPECT_EQ(a.pRefArray, shared) << c.name;
        EXPECT_EQ(shared->owner, &a) << c.name;
        if (!c.throughOwner) {
            EXPECT_NE(b.pRefArray, shared) << c.name;
            EXPECT_EQ(b.pRefArray->owner, &b) << c.name;
            EXPECT_EQ(b.pRefArray->count, 1) << c.name;
            // Detaching moves b's reference to the copy, so the shared count of 2 becomes 1 on
            // each record.
            EXPECT_EQ(shared->count, 1) << c.name;
        }
        RValue_Release(&a);
        RValue_Release(&b);
    }
}

// The owner lets go of a shared array in each way a value can; the remaining
// holder then writes in place.
TEST(RefArray, AfterTheOwnerLetsGoTheLastHolderWritesInPlace)
{
    struct Case {
        // Each way of letting go is a lambda without captures, which converts to this plain
        // function pointer.
        const char* name;
        void (*letGo)(RValue*);
    } cases[] = {
        {"assigned a real", [](RValue* a) { RValue two = Real(2); RValue_Assign(a, &two); }},
        {"set whole", [](RValue* a) { RValue two = Real(2); RValue_SetIndexed(a, &two, ARRAY_INDEX_NONE); }},
        {"set to a string", [](RValue* a) { RValue_SetString(a, "s"); }},
        {"released", [](RValue* a) { RValue_Release(a); }},
    };
    for (const Case& c : cases) {
        RValue a = Undefined();
        Set(&a, 0, 1);
        RValue b;
        RValue_CopyConstruct(&b, &a);
        RefArray* shared = b.pRefArray;

        c.letGo(&a);
        EXPECT_EQ(shared->owner, nullptr) << c.name;
        EXPECT_EQ(shared->count, 1) << c.name;
        // With the owner cleared, b claims the record and writes in place. A stale address of a
        // would make b look like a mere sharer and force a needless copy.
        Set(&b, 0, 1);
        EXPECT_EQ(b.pRefArray, shared) << c.name;
        EXPECT_EQ(shared->owner, &b) << c.name;
        // In the "released" case a is already undefined, so this release finds nothing to give up.
        RValue_Release(&a);
        RValue_Release(&b);
    }
}

TEST(RefArray, CopyOnWriteCopiesEveryRowAndAddsReferences)
{
    RValue a = Undefined();
    RValue text;
    RValue_MakeString(&text, "shared");
    // Storing at row 0, column 1 also creates a zero at column 0, and the next store at row 2
    // leaves row 1 empty. The copy must therefore reproduce the lengths 2, 0 and 1.
    RValue_SetIndexed(&a, &text, Array_PackIndex(0, 1));
    Set(&a, Array_PackIndex(2, 0), 5);
    RValue b;
    RValue_CopyConstruct(&b, &a);

    Set(&b, 0, 9);  // b detaches
    RefArray* copy = b.pRefArray;
    ASSERT_NE(copy, a.pRefArray);
    EXPECT_EQ(copy->rowCount, 3);
    EXPECT_EQ(RowLength(b, 0), 2);
    EXPECT_EQ(RowLength(b, 1), 0);
    EXPECT_EQ(RowLength(b, 2), 1);
    EXPECT_EQ(At(&b, Array_PackIndex(2, 0)), 5.0);
    // The copy is shallow: both elements point to the same string record, with one more reference
    // for the new element.
    EXPECT_EQ(Array_ElementPtr(&b, 1)->pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->count, 3);  // text, a's element, b's element
    EXPECT_EQ(At(&a, 0), 0.0);

    RValue_Release(&a);
    RValue_Release(&b);
    EXPECT_EQ(text.pRefString->count, 1);
    RValue_Release(&text);

    EXPECT_EQ(Array_CopyOnWrite(nullptr, &b), nullptr);
}

TEST(RefArray, NestedArraysAreReleasedWithTheirHolder)
{
    RValue inner = Undefined();
    RValue text;
    RValue_MakeString(&text, "deep");
    RValue_SetIndexed(&inner, &text, 3);
    RValue_Release(&text);

    RValue outer = Undefined();
    RValue_SetIndexed(&outer, &inner, 0);
    // Index 32001 is row 1, column 1, so outer holds inner in two different rows. With inner
    // itself that makes the count of 3, and a release that visited just the first row would leak.
    RValue_SetIndexed(&outer, &inner, 32001);
    EXPECT_EQ(inner.pRefArray->count, 3);
    RValue_Release(&inner);
    // The leak checker sees whatever the last release leaves behind.
    RValue_Release(&outer);
}

// An element that owns its inner array keeps owning it when its row block
// moves as the row grows.
TEST(RefArray, AnElementStaysTheOwnerWhenItsRowMoves)
{
    RValue inner = Undefined();
    Set(&inner, 0, 1);
    RValue outer = Undefined();
    RValue_SetIndexed(&outer, &inner, 0);
    // Storing the element shared a record still owned by inner. This release clears that claim,
    // leaving the element free to make its own.
    RValue_Release(&inner);  // ownerless now, held by the element alone
    RValue* element = Array_ElementPtr(&outer, 0);
    Set(element, 1, 5);  // the element claims it
    RefArray* record = element->pRefArray;
    ASSERT_EQ(record->owner, element);

    RValue* before = element;
    Set(&outer, 4000, 0);  // grows row 0 far beyond its block
    element = Array_ElementPtr(&outer, 0);
    // Without an actual move the owner check below would prove nothing, so the test stops here if
    // the block stayed where it was.
    ASSERT_NE(element, before);
    // The owner is identified by address, so growing a row has to update the records owned by the
    // elements it moves.
    EXPECT_EQ(record->owner, element);

    // Still the owner: its write goes in place and a sharer sees it.
    RValue holder;
    RValue_CopyConstruct(&holder, element);
    // With a stale owner the element would count as a sharer here: it would detach, and holder
    // would still read 1.
    Set(element, 0, 7);
    EXPECT_EQ(element->pRefArray, record);
    EXPECT_EQ(At(&holder, 0), 7.0);
    RValue_Release(&holder);
    RValue_Release(&outer);
}

// Stores whose value lives in the array being written.
TEST(RefArray, StoringAnElementOfTheSameArray)
{
    RValue a = Undefined();
    RValue text;
    RValue_MakeString(&text, "moved");
    RValue_SetIndexed(&a, &text, 0);
    RValue_Release(&text);

    // The source pointer refers to the very block that growing to 5001 elements replaces, so the
    // value must be secured before the row grows.
    RValue_SetIndexed(&a, Array_ElementPtr(&a, 0), 5000);  // the row block moves
    EXPECT_STREQ(RValue_GetStringPtr(Array_ElementPtr(&a, 5000)), "moved");
    RValue_SetIndexed(&a, Array_ElementPtr(&a, 0), 0);  // onto itself
    EXPECT_STREQ(RValue_GetStringPtr(Array_ElementPtr(&a, 0)), "moved");
    // One reference each for elements 0 and 5000. Storing the element onto itself added none and
    // lost none.
    EXPECT_EQ(Array_ElementPtr(&a, 0)->pRefString->count, 2);

    // ARRAY_INDEX_NONE replaces the whole value. The string must gain a's reference before the old
    // array goes, as that array's two elements are its remaining holders; afterwards the count is
    // 1.
    RValue_SetIndexed(&a, Array_ElementPtr(&a, 0), ARRAY_INDEX_NONE);  // a = a[0]
    EXPECT_STREQ(RValue_GetStringPtr(&a), "moved");
    EXPECT_EQ(a.pRefString->count, 1);
    RValue_Release(&a);

    RValue b = Undefined();
    Set(&b, 0, 0);
    RValue_SetString(Array_ElementPtr(&b, 0), "again");
    // Result and source are the same value, so the element has to be copied out before the
    // result's old content, the array itself, is released.
    ASSERT_TRUE(RValue_GetIndexed(&b, &b, 0));  // b = b[0]
    EXPECT_STREQ(RValue_GetStringPtr(&b), "again");
    RValue_Release(&b);
}

TEST_F(ArrayIndexErrorReset, NegativeIndexesStoreNothing)
{
    // Index -1 passes as row 0 and fails on its column, so the table has grown to one row of
    // length 0. Index -32000 is row -1: no row exists, and the reported row length is -1.
    // ARRAY_INDEX_NONE itself is left out because it means the whole value.
    struct Case {
        int32_t index;
        int32_t row, column, rowCount, rowLength;
    } cases[] = {
        {-1, 0, -1, 1, 0},          // the row table still grows to row 0
        {-32000, -1, 0, 0, -1},     // nothing grows
        {-32001, -1, -1, 0, -1},
        {ARRAY_INDEX_NONE + 1, -67108, -27647, 0, -1},
    };
    for (const Case& c : cases) {
        g_ArrayIndexError = {};
        RValue a = Undefined();
        Set(&a, c.index, 5);
        // The undefined value still becomes an array even though the store is refused.
        ASSERT_EQ(RValue_Kind(&a), VALUE_ARRAY) << c.index;
        EXPECT_EQ(g_ArrayIndexError.flag, 1) << c.index;
        EXPECT_EQ(g_ArrayIndexError.row, c.row) << c.index;
        EXPECT_EQ(g_ArrayIndexError.column, c.column) << c.index;
        EXPECT_EQ(g_ArrayIndexError.rowCount, c.rowCount) << c.index;
        EXPECT_EQ(g_ArrayIndexError.rowLength, c.rowLength) << c.index;
        EXPECT_EQ(a.pRefArray->rowCount, c.rowCount) << c.index;

        EXPECT_EQ(Array_ElementForWrite(&a, c.index), nullptr) << c.index;
        RValue_Release(&a);
    }
}

TEST(RefArray, ElementForWriteMakesAnArrayOfAnyValue)
{
    RValue v;
    RValue_MakeString(&v, "gone");
    // The string is given up and replaced by an array. Asking for column 2 creates three elements,
    // each a real 0, and the returned pointer leads into that row.
    RValue* element = Array_ElementForWrite(&v, 2);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(RValue_Kind(&v), VALUE_ARRAY);
    EXPECT_EQ(v.pRefArray->owner, &v);
    EXPECT_EQ(RowLength(v, 0), 3);
    EXPECT_EQ(RValue_Kind(element), VALUE_REAL);
    EXPECT_EQ(element->val, 0.0);

    // A shared array is copied before the element is handed out.
    RValue other;
    RValue_CopyConstruct(&other, &v);
    // other is not the owner, so it gets its own record first. Otherwise writing through the
    // returned pointer would change v as well.
    element = Array_ElementForWrite(&other, 0);
    RValue_SetReal(element, 4);
    EXPECT_NE(other.pRefArray, v.pRefArray);
    EXPECT_EQ(At(&v, 0), 0.0);
    RValue_Release(&v);
    RValue_Release(&other);
}

TEST_F(ArrayIndexErrorReset, GetIndexedOutsideTheArrayYieldsZero)
{
    RValue a = Undefined();
    Set(&a, 0, 1);
    Set(&a, 32002, 2);
    // Row 0 has length 1 and row 1 has length 3, since 32002 is row 1, column 2. A row length of
    // -1 means that the row itself does not exist.
    struct Case {
        int32_t index;
        int32_t rowCount, rowLength;
    } cases[] = {
        {Array_PackIndex(2, 0), 2, -1},
        {Array_PackIndex(1, 3), 2, 3},
        {-1, 2, 1},
    };
    for (const Case& c : cases) {
        g_ArrayIndexError = {};
        RValue result;
        RValue_MakeString(&result, "replaced");  // released, or the leak checker tells
        // A failed read still writes the result: its old string is released and a real 0 is
        // stored, so the caller gets a usable value along with the false.
        EXPECT_FALSE(RValue_GetIndexed(&result, &a, c.index)) << c.index;
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.index;
        EXPECT_EQ(result.val, 0.0) << c.index;
        EXPECT_EQ(g_ArrayIndexError.flag, 1) << c.index;
        EXPECT_EQ(g_ArrayIndexError.row, Array_IndexRow(c.index)) << c.index;
        EXPECT_EQ(g_ArrayIndexError.column, Array_IndexColumn(c.index)) << c.index;
        EXPECT_EQ(g_ArrayIndexError.rowCount, c.rowCount) << c.index;
        EXPECT_EQ(g_ArrayIndexError.rowLength, c.rowLength) << c.index;
    }
    RValue_Release(&a);

    g_ArrayIndexError = {};
    RValue noRecord = Undefined();
    // An array by kind but with no record behind it. Reading it must give the same failure,
    // reported as 0 rows, and not follow the null pointer.
    noRecord.kind = VALUE_ARRAY;
    RValue result = Undefined();
    EXPECT_FALSE(RValue_GetIndexed(&result, &noRecord, 0));
    EXPECT_EQ(g_ArrayIndexError.rowCount, 0);
    EXPECT_EQ(g_ArrayIndexError.rowLength, -1);
}

TEST(RefArray, GetIndexedCopiesAnElementOrTheWholeArray)
{
    RValue a = Undefined();
    RValue text;
    RValue_MakeString(&text, "element");
    RValue_SetIndexed(&a, &text, 1);
    RValue b;
    RValue_CopyConstruct(&b, &a);
    RValue_Release(&a);  // ownerless: the next indexed reader claims it

    RValue result = Undefined();
    // Reading by index also claims the ownerless array for b. The string now has three holders:
    // text, the element and result.
    ASSERT_TRUE(RValue_GetIndexed(&result, &b, 1));
    EXPECT_EQ(b.pRefArray->owner, &b);
    EXPECT_EQ(result.pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->count, 3);

    // The whole array is shared and not copied: its count goes to 2 and b stays the owner.
    // Result's earlier string is released on the way, taking the text's count from 3 back to 2.
    ASSERT_TRUE(RValue_GetIndexed(&result, &b, ARRAY_INDEX_NONE));
    EXPECT_EQ(result.pRefArray, b.pRefArray);
    EXPECT_EQ(b.pRefArray->count, 2);
    EXPECT_EQ(b.pRefArray->owner, &b);
    EXPECT_EQ(text.pRefString->count, 2);

    RValue_Release(&result);
    RValue_Release(&b);
    RValue_Release(&text);
}

TEST(RefArray, IndexingANonArrayReports)
{
    ErrorCapture errors;
    RValue number = Real(3);
    RValue result = Undefined();
    // An index on a non-array is reported, yet the value itself is copied and the call returns
    // true. Success here does not prove that the source was an array.
    EXPECT_TRUE(RValue_GetIndexed(&result, &number, 0));
    EXPECT_NE(errors.Take().find("trying to index a variable which is not an array"),
              std::string::npos);
    EXPECT_EQ(result.val, 3.0);
    // Asking for the whole value is valid for any kind, so nothing is reported.
    EXPECT_TRUE(RValue_GetIndexed(&result, &number, ARRAY_INDEX_NONE));
    EXPECT_TRUE(errors.Empty());

    // The read accessor likewise falls back to the value itself, with a message of its own,
    // whereas Array_ElementPtr below returns null.
    EXPECT_EQ(Array_ElementForRead(&number, 0), &number);
    EXPECT_NE(errors.Take().find("trying to index variable that is not an array"),
              std::string::npos);

    EXPECT_EQ(Array_ElementPtr(&number, 0), nullptr);
    RValue unset = Undefined();
    unset.kind = VALUE_UNSET;
    EXPECT_EQ(Array_ElementPtr(&unset, 0), nullptr);
    EXPECT_NE(errors.Take().find("ARRAY argument is unset"), std::string::npos);
}

TEST(RefArray, ElementForReadReportsBoundsAndClaimsTheArray)
{
    ErrorCapture errors;
    RValue a = Undefined();
    Set(&a, 0, 1);
    Set(&a, 32001, 2);
    RValue b;
    RValue_CopyConstruct(&b, &a);
    // Leaves b as the one holder of an ownerless array, so that the read below has something to
    // claim.
    RValue_Release(&a);

    RValue* element = Array_ElementForRead(&b, 32001);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->val, 2.0);
    EXPECT_EQ(b.pRefArray->owner, &b);
    EXPECT_TRUE(errors.Empty());

    // The row is checked before the column. Index -32000 fails as row -1, while -1 unpacks to row
    // 0 and fails on column -1 against that row's length of 1. Unlike RValue_GetIndexed, these
    // reads give a null pointer and a message.
    struct Case {
        int32_t index;
        const char* message;
    } cases[] = {
        {Array_PackIndex(2, 0), "first index out of bounds request 2 maximum size is 2"},
        {-32000, "first index out of bounds request -1 maximum size is 2"},
        {Array_PackIndex(1, 2), "second index out of bounds request 1,2 maximum size is 2"},
        {-1, "second index out of bounds request 0,-1 maximum size is 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Array_ElementForRead(&b, c.index), nullptr) << c.index;
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.message;
    }
    RValue_Release(&b);
}
