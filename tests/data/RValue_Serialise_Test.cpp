/*
 * Checks the binary records that script values are written to and read back from. Record lets
 * RValue_Serialise append a value to a growing buffer and returns the bytes, and BufferOf puts
 * bytes into a fixed buffer for RValue_Deserialise. The layout is compared with bytes built by
 * hand, and the round trip with the original value, so an error shared by writer and reader still
 * shows. Damaged or oversized records must be refused with a console line, an undefined target and
 * no tracked memory kept. Reader and writer need buffers of the same alignment, because the
 * padding between items depends on it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "support/CaptureConsole.h"

namespace {

// Expected record bytes, built item by item.
struct Bytes {
    std::vector<uint8_t> data;

    // Copies the bytes as they lie in memory, so expected numbers have the machine's own byte
    // order. Returning the object lets a record be written as one chain of items.
    Bytes& Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& S32(int32_t n) { return Raw(&n, 4); }
    Bytes& U64(uint64_t n) { return Raw(&n, 8); }
    Bytes& F64(double x) { return Raw(&x, 8); }
    // The terminating zero is part of the stored text, so Text("\x04") adds the two bytes 04 00.
    Bytes& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
    // Zero bytes that bring the next item to its alignment. At alignment 8 a four-byte kind is
    // followed by Gap(4), so that the real begins at byte 8.
    Bytes& Gap(size_t n) { return Raw(std::string(n, '\0').data(), n); }
    Bytes& Append(const Bytes& more) { return Raw(more.data.data(), more.data.size()); }
};

// A fixed buffer holding exactly these bytes, as a loaded file would.
std::unique_ptr<Buffer_Standard> BufferOf(const std::vector<uint8_t>& bytes, int32_t alignment = 1)
{
    auto buffer = std::make_unique<Buffer_Standard>(int32_t(bytes.size()), eBuffer_Fixed, alignment);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
    // The bytes were copied in directly and not through the buffer's own writes, so the used size
    // has to be set by hand.
    buffer->m_usedSize = int32_t(bytes.size());
    return buffer;
}

// The buffer starts empty and grows as needed. Only the used bytes are returned, since a grown
// buffer may have room to spare.
std::vector<uint8_t> Record(const RValue& v, int32_t alignment = 1)
{
    Buffer_Standard buffer(0, eBuffer_Grow, alignment);
    RValue_Serialise(&v, &buffer);
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
}

// Values that release themselves, so a failed assertion leaks nothing.
struct Value {
    RValue v;
    // The value must be valid from the start, because the destructor releases it even when a test
    // stops early. Copying is forbidden since two copies would release the same string or array.
    Value() { RValue_SetUndefined(&v); }
    ~Value() { RValue_Release(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

RValue Real(double x)
{
    RValue v;
    RValue_SetReal(&v, x);
    return v;
}

// The payload is reset first, so Kind(VALUE_STRING) is a string without record. The word is stored
// as given, which lets a test pass mark bits along with the kind.
RValue Kind(uint32_t kind)
{
    RValue v;
    RValue_SetUndefined(&v);
    v.kind = kind;
    return v;
}

// Setting an element turns an undefined value into an array and adds rows as needed. The array
// takes its own hold on the value, so the caller may release its own afterwards, as MakeNested
// does with inner.
void SetElement(RValue* array, int32_t row, int32_t column, const RValue& value)
{
    RValue_SetIndexed(array, &value, Array_PackIndex(row, column));
}

// Compares kind and content, arrays element by element; `where` names the spot.
void ExpectSame(const RValue& a, const RValue& b, const std::string& where)
{
    // The whole kind word is compared, marks included, while the switch below looks at the kind
    // alone. A failed ASSERT leaves only this call, so the comparison of an outer array goes on
    // with its next element.
    ASSERT_EQ(a.kind, b.kind) << where;
    switch (RValue_Kind(&a)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        EXPECT_EQ(a.val, b.val) << where;
        break;
    case VALUE_STRING:
        // A string without record and an empty string are different values, so the records are
        // compared before the texts. The texts are compared only where both exist.
        EXPECT_EQ(a.pRefString == nullptr, b.pRefString == nullptr) << where;
        if (RValue_GetStringPtr(&a) != nullptr && RValue_GetStringPtr(&b) != nullptr) {
            EXPECT_STREQ(RValue_GetStringPtr(&a), RValue_GetStringPtr(&b)) << where;
        }
        break;
    case VALUE_ARRAY: {
        const RefArray* x = a.pRefArray;
        const RefArray* y = b.pRefArray;
        // An array without record counts as one with no rows, but the value read back must have a
        // record even then.
        int32_t rows = x != nullptr ? x->rowCount : 0;
        ASSERT_NE(y, nullptr) << where;
        ASSERT_EQ(y->rowCount, rows) << where;
        for (int32_t r = 0; r < rows; ++r) {
            // The lengths have to agree before the elements are visited, since the loop indexes
            // both rows by the length of the first.
            ASSERT_EQ(y->rows[r].length, x->rows[r].length) << where << " row " << r;
            for (int32_t c = 0; c < x->rows[r].length; ++c)
                ExpectSame(x->rows[r].elements[c], y->rows[r].elements[c],
                           where + "[" + std::to_string(r) + "," + std::to_string(c) + "]");
        }
        break;
    }
    case VALUE_INT32:
        EXPECT_EQ(a.v32, b.v32) << where;
        break;
    case VALUE_PTR:
    case VALUE_INT64:
        EXPECT_EQ(a.v64, b.v64) << where;
        break;
    // The remaining kinds have no payload compared here; equal kind words are enough.
    default:
        break;
    }
}

// Every array read comes back as a record of its own, held once, owned by the
// value it was read into.
void ExpectFreshArrays(const RValue& v, const std::string& where)
{
    // The owner is compared with the address of the value itself, so v must be the very value that
    // was read into, not a copy. An inner array that was held twice in the source comes back as
    // two records, each with a count of 1.
    if (RValue_Kind(&v) != VALUE_ARRAY) return;
    ASSERT_NE(v.pRefArray, nullptr) << where;
    EXPECT_EQ(v.pRefArray->count, 1) << where;
    EXPECT_EQ(v.pRefArray->owner, &v) << where;
    for (int32_t r = 0; r < v.pRefArray->rowCount; ++r)
        for (int32_t c = 0; c < v.pRefArray->rows[r].length; ++c)
            ExpectFreshArrays(v.pRefArray->rows[r].elements[c], where + "/" + std::to_string(c));
}

// Rows of reals, strings, int64, pointers and arrays nested two deep, with an
// inner array held twice and an empty row between.
void MakeNested(RValue* outer)
{
    // The helpers are released at the end of this function; the arrays and the text live on
    // through the holds the outer array has taken.
    Value inner;
    SetElement(&inner.v, 0, 0, Real(1.5));
    Value text;
    RValue_SetString(&text.v, "caf\xC3\xA9");
    SetElement(&inner.v, 0, 1, text.v);
    SetElement(&inner.v, 1, 0, Kind(VALUE_STRING)); // a string without record

    SetElement(outer, 0, 0, inner.v);
    SetElement(outer, 0, 1, inner.v);
    RValue n;
    // This number needs all 64 bits: passed through a double it would be rounded to INT64_MIN.
    RValue_SetInt64(&n, INT64_MIN + 5);
    // Row 2 is set without a row 1, which leaves row 1 in place with length 0. The pointer that
    // follows serves only as a pattern of 64 bits.
    SetElement(outer, 2, 0, n);
    RValue p = Kind(VALUE_PTR);
    p.ptr = reinterpret_cast<void*>(uintptr_t(0x123456789ABCDEF0));
    SetElement(outer, 2, 1, p);
    SetElement(outer, 2, 2, Kind(VALUE_UNDEFINED));
}

// The values are plain RValue objects without the releasing wrapper, because the pointer and the
// object hold made-up addresses that nothing may follow or destroy.
TEST(RValueSerialise, RecordsHoldTheKindThenThePayload)
{
    RValue int32 = Kind(VALUE_INT32);
    int32.v32 = -7;
    RValue int64 = Kind(VALUE_INT64);
    // Both the highest and the lowest bit are set, so losing either half or passing through a
    // double would change the bytes.
    int64.v64 = int64_t(0x8000000000000001ull);
    RValue pointer = Kind(VALUE_PTR);
    pointer.ptr = reinterpret_cast<void*>(uintptr_t(0xFFFF800012345678ull));
    RValue boolean;
    RValue_SetBool(&boolean, true);
    RValue noArray = Kind(VALUE_ARRAY);
    noArray.pRefArray = nullptr;
    RValue object = Kind(VALUE_OBJECT);
    object.pObj = reinterpret_cast<VVObjectBase*>(uintptr_t(0x1000));

    // Each expected record starts with the kind as a 32-bit number. A bool is stored as a real, a
    // missing string as the text 04, and a missing array as zero rows. At alignment 8 even a text
    // is padded: kind, four zero bytes, then 04 00.
    struct Case {
        const char* name;
        RValue value;
        int32_t alignment;
        Bytes expected;
    } cases[] = {
        {"real 1.5", Real(1.5), 1, Bytes().S32(0).F64(1.5)},
        {"real 1.5, alignment 8", Real(1.5), 8, Bytes().S32(0).Gap(4).F64(1.5)},
        {"bool", boolean, 1, Bytes().S32(13).F64(1.0)},
        {"undefined", Kind(VALUE_UNDEFINED), 1, Bytes().S32(5)},
        {"unset", Kind(VALUE_UNSET), 1, Bytes().S32(16777215)},
        {"object", object, 1, Bytes().S32(6)},
        {"int32", int32, 1, Bytes().S32(7).S32(-7)},
        {"int64", int64, 1, Bytes().S32(10).U64(0x8000000000000001ull)},
        {"pointer, all 64 bits", pointer, 1, Bytes().S32(3).U64(0xFFFF800012345678ull)},
        {"string without record", Kind(VALUE_STRING), 1, Bytes().S32(1).Text("\x04")},
        {"string without record, alignment 8", Kind(VALUE_STRING), 8,
         Bytes().S32(1).Gap(4).Text("\x04")},
        {"array without record", noArray, 1, Bytes().S32(2).S32(0)},
    };
    for (const Case& c : cases) {
        ScopedConsoleCapture log(g_pDebugConsole);
        EXPECT_EQ(Record(c.value, c.alignment), c.expected.data) << c.name;
        // Only a script object is not kept whole, and the writer says so.
        EXPECT_EQ(log.Text().find("a script object cannot be written") != std::string::npos,
                  RValue_Kind(&c.value) == VALUE_OBJECT)
            << c.name << ": " << log.Text();
    }
    // A value holding many objects says so once.
    Value objects;
    for (int column = 0; column < 3; ++column) SetElement(&objects.v, 0, column, Kind(VALUE_OBJECT));
    ScopedConsoleCapture log(g_pDebugConsole);
    // The items are the array kind, one row, three elements, and then three bare object kinds with
    // no payload between them.
    EXPECT_EQ(Record(objects.v), Bytes().S32(2).S32(1).S32(3).S32(6).S32(6).S32(6).data);
    const std::string said = log.Text();
    const size_t first = said.find("a script object cannot be written");
    ASSERT_NE(first, std::string::npos);
    // The second search starts one character after the first hit, so it finds the message only if
    // it was printed again.
    EXPECT_EQ(said.find("a script object cannot be written", first + 1), std::string::npos) << said;
}

// The size adds up as 4 bytes for the kind, 4 for the row count, and for each of two rows 4 for
// its length plus two elements of 4 + 8 bytes: 8 + 2 * 28 = 64.
TEST(RValueSerialise, ATwoByTwoArrayOfRealsIs64BytesAndComesBackAsANewRecord)
{
    Value source;
    // The elements are 0.25, 1.25, 10.25 and 11.25, all different, so swapped rows and columns
    // would show.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            SetElement(&source.v, r, c, Real(r * 10 + c + 0.25));

    Bytes expected;
    expected.S32(2).S32(2);
    for (int r = 0; r < 2; ++r) {
        expected.S32(2);
        for (int c = 0; c < 2; ++c)
            expected.S32(0).F64(r * 10 + c + 0.25);
    }
    std::vector<uint8_t> bytes = Record(source.v);
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes, expected.data);

    auto buffer = BufferOf(bytes);
    Value target;
    ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get()));
    EXPECT_NE(target.v.pRefArray, source.v.pRefArray);
    ExpectFreshArrays(target.v, "target");
    ExpectSame(source.v, target.v, "target");
    // Writing must not leave a hold on the source's record, and the reader must end exactly behind
    // the last element.
    EXPECT_EQ(source.v.pRefArray->count, 1);
    EXPECT_EQ(buffer->m_position, 64);
}

// The table also fixes the one case that changes on the way: a string record without text is
// stored like a missing string, so it comes back without a record.
TEST(RValueSerialise, ValuesComeBackUnchangedAtEveryAlignment)
{
    Value utf8, empty, missing, noText, ptr, int64, nested;
    RValue_SetString(&utf8.v, "h\xC3\xA9llo");
    RValue_SetString(&empty.v, "");
    missing.v = Kind(VALUE_STRING);
    RValue_SetString(&noText.v, nullptr); // a record without text
    ptr.v = Kind(VALUE_PTR);
    ptr.v.ptr = reinterpret_cast<void*>(uintptr_t(0x00007FFFDEADBEEFull));
    RValue_SetInt64(&int64.v, INT64_MAX);
    MakeNested(&nested.v);

    struct Case {
        const char* name;
        const RValue* value;
        const RValue* expected; // null: the value itself
    } cases[] = {
        {"utf-8 string", &utf8.v, nullptr},
        {"empty string", &empty.v, nullptr},
        {"string without record", &missing.v, nullptr},
        {"string without text comes back without record", &noText.v, &missing.v},
        {"pointer", &ptr.v, nullptr},
        {"int64", &int64.v, nullptr},
        {"nested arrays", &nested.v, nullptr},
    };
    for (int32_t alignment : {1, 4, 8}) {
        for (const Case& c : cases) {
            std::string name = std::string(c.name) + ", alignment " + std::to_string(alignment);
            // The same alignment goes to the writer's and the reader's buffer. The reader must
            // skip exactly the gaps the writer left, which the check for zero bytes left confirms.
            auto buffer = BufferOf(Record(*c.value, alignment), alignment);
            Value target;
            ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get())) << name;
            ExpectSame(c.expected != nullptr ? *c.expected : *c.value, target.v, name);
            ExpectFreshArrays(target.v, name);
            EXPECT_EQ(buffer->BytesLeft(), 0) << name;
        }
    }
}

// A record of a kind whose payload no record keeps is its kind word alone, as
// the writer writes a script object and as older saves hold it. It comes back
// undefined, never as that kind without what it names: alone, as an element
// of an array inside an array, with marks in the word's top byte. The kinds
// that hold nothing come back as they were; the items after such a record
// are read as the next records.
TEST(RValueSerialise, KindsWhosePayloadNoRecordKeepsComeBackUndefined)
{
    struct Case {
        const char* name;
        uint32_t word;
        uint32_t kindBack;
    } cases[] = {
        {"script object", VALUE_OBJECT, VALUE_UNDEFINED},
        {"script object with a mark", VALUE_OBJECT | 0x40000000u, VALUE_UNDEFINED},
        {"accessor", VALUE_ACCESSOR, VALUE_UNDEFINED},
        {"iterator", VALUE_ITERATOR, VALUE_UNDEFINED},
        {"vec3", VALUE_VEC3, VALUE_UNDEFINED},
        {"vec4", VALUE_VEC4, VALUE_UNDEFINED},
        {"vec44", VALUE_VEC44, VALUE_UNDEFINED},
        {"no kind", 77, VALUE_UNDEFINED},
        {"undefined", VALUE_UNDEFINED, VALUE_UNDEFINED},
        {"null", VALUE_NULL, VALUE_NULL},
        {"unset", VALUE_UNSET, VALUE_UNSET},
    };
    for (const Case& c : cases) {
        ScopedConsoleCapture log(g_pDebugConsole);
        // Every kind gets the same made-up payload, including those that hold nothing. The record
        // must still be the four bytes of the word, with any mark bits kept.
        RValue alone = Kind(c.word);
        alone.pObj = reinterpret_cast<VVObjectBase*>(uintptr_t(0x1000));
        const std::vector<uint8_t> aloneRecord = Record(alone);
        EXPECT_EQ(aloneRecord, Bytes().S32(int32_t(c.word)).data) << c.name;
        {
            auto buffer = BufferOf(aloneRecord);
            Value target;
            target.v.v64 = 0x1000;  // what the value held before does not show through
            ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get())) << c.name;
            EXPECT_EQ(RValue_Kind(&target.v), c.kindBack) << c.name;
            EXPECT_EQ(target.v.v64, 0) << c.name;
            EXPECT_EQ(buffer->BytesLeft(), 0) << c.name;
        }
        // [[1.5, the value, 2.5]]
        Value inner, outer;
        // The value sits between two reals on purpose. If the reader took a payload for it, it
        // would eat into the record of 2.5, and the third element would come back changed.
        SetElement(&inner.v, 0, 0, Real(1.5));
        SetElement(&inner.v, 0, 1, alone);
        SetElement(&inner.v, 0, 2, Real(2.5));
        SetElement(&outer.v, 0, 0, inner.v);
        auto buffer = BufferOf(Record(outer.v));
        Value target;
        ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get())) << c.name;
        ASSERT_EQ(RValue_Kind(&target.v), VALUE_ARRAY) << c.name;
        const RValue& back = target.v.pRefArray->rows[0].elements[0];
        ASSERT_EQ(RValue_Kind(&back), VALUE_ARRAY) << c.name;
        ASSERT_EQ(back.pRefArray->rows[0].length, 3) << c.name;
        const RValue* row = back.pRefArray->rows[0].elements;
        EXPECT_EQ(row[0].val, 1.5) << c.name;
        EXPECT_EQ(RValue_Kind(&row[1]), c.kindBack) << c.name;
        // The payload must be zero too, so that nothing of the made-up address 0x1000 survives in
        // the element.
        EXPECT_EQ(row[1].v64, 0) << c.name;
        EXPECT_EQ(RValue_Kind(&row[2]), VALUE_REAL) << c.name;
        EXPECT_EQ(row[2].val, 2.5) << c.name;
        EXPECT_EQ(buffer->BytesLeft(), 0) << c.name;
        // Only a script object is not kept whole, and the writer says so.
        EXPECT_EQ(log.Text().find("reads back as undefined") != std::string::npos,
                  RValue_Kind(&alone) == VALUE_OBJECT)
            << c.name << ": " << log.Text();
    }
}

TEST(RValueSerialise, TheOneCharacterText04ComesBackAsAMissingString)
{
    // The stored form of a missing text cannot tell the two apart.
    Value text;
    // The record is the string kind followed by 04 00, byte for byte the one that
    // RecordsHoldTheKindThenThePayload expects for a string without record.
    RValue_SetString(&text.v, "\x04");
    auto buffer = BufferOf(Record(text.v));
    Value target;
    ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get()));
    EXPECT_EQ(RValue_Kind(&target.v), VALUE_STRING);
    EXPECT_EQ(target.v.pRefString, nullptr);
}

// Flags are set on the target before the read and belong to the target, not to the record. A real
// leaves both in place, while reading a pointer clears the ownership flag and keeps the other.
TEST(RValueSerialise, ReadingKeepsTheTargetsFlagsButNeverOwnership)
{
    RValue pointer = Kind(VALUE_PTR);
    // No object lives at this address, so the target's release at the end of the round must not
    // try to destroy it.
    pointer.ptr = reinterpret_cast<void*>(uintptr_t(0x40));
    struct Case {
        const char* name;
        RValue value;
        uint32_t flagsAfter;
    } cases[] = {
        {"real", Real(2.0), VALUE_FLAG_ENUMERABLE | VALUE_FLAG_OWNED},
        // A pointer from outside bytes that owned its object would be
        // destroyed on release.
        {"pointer", pointer, VALUE_FLAG_ENUMERABLE},
    };
    for (const Case& c : cases) {
        auto buffer = BufferOf(Record(c.value));
        Value target;
        target.v.flags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_OWNED;
        ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get())) << c.name;
        EXPECT_EQ(target.v.flags, c.flagsAfter) << c.name;
        ExpectSame(c.value, target.v, c.name);
    }
}

TEST(RValueSerialise, HelpersWriteTheirItems)
{
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    IBuffer_WriteS32(&buffer, -2);
    IBuffer_WriteU32(&buffer, 0xFFFFFFFEu);
    // The low half comes first in the arguments: 0x89ABCDEF and 0x01234567 are stored as the
    // single number 0x0123456789ABCDEF.
    IBuffer_WriteU64(&buffer, 0x89ABCDEFu, 0x01234567u);
    IBuffer_WritePointer(&buffer, reinterpret_cast<void*>(uintptr_t(0xFFFFFFFF80000000ull)));
    std::vector<uint8_t> written(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
    EXPECT_EQ(written, Bytes()
                           .S32(-2)
                           .S32(int32_t(0xFFFFFFFEu))
                           .U64(0x0123456789ABCDEFull)
                           .U64(0xFFFFFFFF80000000ull)
                           .data);
    buffer.Seek(eBuffer_SeekStart, 0);
    EXPECT_EQ(IBuffer_ReadS32(&buffer), -2);
    buffer.Seek(eBuffer_SeekEnd, 0);
    // With no bytes left the helper answers -3. A stored -3 would read the same, so the answer
    // alone does not prove that the item was missing.
    EXPECT_EQ(IBuffer_ReadS32(&buffer), -3);
}

// The record mixes a long row, a long text, nested arrays and a final int32, so the cuts fall into
// the different kinds of item the reader must give up on.
TEST(RValueSerialise, ARecordCutAnywhereIsRefusedAndLeavesNothingBehind)
{
    // Blocks above the pool sizes are tracked, so a leaked row or text shows in
    // the used bytes; records and small blocks are left to LeakSanitizer.
    Value record;
    for (int c = 0; c < 20; ++c)
        SetElement(&record.v, 0, c, Real(c));
    Value longText;
    RValue_SetString(&longText.v, std::string(300, 'x').c_str());
    SetElement(&record.v, 1, 0, longText.v);
    Value nested;
    MakeNested(&nested.v);
    SetElement(&record.v, 1, 1, nested.v);
    RValue n = Kind(VALUE_INT32);
    n.v32 = 9;
    SetElement(&record.v, 1, 2, n);

    for (int32_t alignment : {1, 8}) {
        std::vector<uint8_t> bytes = Record(record.v, alignment);
        // Runs through every shorter length, from no bytes at all to one byte short of the whole
        // record.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto buffer = BufferOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut),
                                   alignment);
            // Measured after the buffer has been allocated and compared while the target still
            // exists, so the failed read itself must have freed what it had built, not the
            // target's destructor.
            size_t usedBefore = MemoryManager_UsedBytes();
            ScopedConsoleCapture log(g_pDebugConsole);
            Value target;
            EXPECT_FALSE(RValue_Deserialise(&target.v, buffer.get())) << "cut at " << cut;
            EXPECT_EQ(target.v.kind, VALUE_UNDEFINED) << "cut at " << cut;
            EXPECT_EQ(MemoryManager_UsedBytes(), usedBefore) << "cut at " << cut;
            EXPECT_NE(log.Text().find("RValue_Deserialise"), std::string::npos) << "cut at " << cut;
        }
        // The same bytes without a cut must be accepted, which shows that the refusals above came
        // from the missing bytes alone.
        auto whole = BufferOf(bytes, alignment);
        Value target;
        ASSERT_TRUE(RValue_Deserialise(&target.v, whole.get())) << "alignment " << alignment;
        ExpectSame(record.v, target.v, "whole");
    }
}

// `levels` arrays, each holding the next as its only element, around an undefined.
Bytes NestedRecord(int levels)
{
    // Every level adds 12 bytes: the array kind, one row, one element. NestedRecord(1) is
    // therefore 2, 1, 1, 5, and n levels take 12 * n + 4 bytes.
    Bytes b;
    for (int i = 0; i < levels; ++i)
        b.S32(VALUE_ARRAY).S32(1).S32(1);
    return b.S32(VALUE_UNDEFINED);
}

// Counts are checked against the bytes left before they are used. A row needs at least the 4 bytes
// of its length and an element at least the 4 of its kind, so two rows cannot fit in four bytes.
// In "rows claimed twice" four bytes remain after the inner row count, but the outer row's second
// element needs them, which leaves none for the inner row.
TEST(RValueSerialise, RecordsThatClaimMoreThanTheyHoldAreRefusedWithoutAllocating)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reported;
    } cases[] = {
        {"nothing", Bytes(), "kind item missing"},
        {"huge row count", Bytes().S32(2).S32(INT32_MAX).S32(0), "row count 2147483647"},
        {"negative row count", Bytes().S32(2).S32(-1).S32(0), "row count -1"},
        {"two rows in four bytes", Bytes().S32(2).S32(2).S32(0), "row count 2"},
        {"huge row length", Bytes().S32(2).S32(1).S32(INT32_MAX).S32(5), "row 0 length 2147483647"},
        // The outer row still owes its second element four bytes, so the
        // inner row count cannot use them.
        {"rows claimed twice", Bytes().S32(2).S32(1).S32(2).S32(2).S32(1).S32(0),
         "row count 1 does not fit the 4 bytes left (item at byte 16)"},
        {"text without its zero", Bytes().S32(1).Raw("abc", 3), "terminating zero"},
        {"real cut short", Bytes().S32(0).S32(0), "real cut short"},
        {"257 arrays deep", NestedRecord(257), "nested deeper than 256"},
        {"100000 arrays deep", NestedRecord(100000), "nested deeper than 256"},
    };
    for (const Case& c : cases) {
        auto buffer = BufferOf(c.bytes.data);
        size_t usedBefore = MemoryManager_UsedBytes();
        ScopedConsoleCapture log(g_pDebugConsole);
        Value target;
        EXPECT_FALSE(RValue_Deserialise(&target.v, buffer.get())) << c.name;
        EXPECT_EQ(target.v.kind, VALUE_UNDEFINED) << c.name;
        EXPECT_EQ(MemoryManager_UsedBytes(), usedBefore) << c.name;
        // The text sought is part of the reader's line, so each record must be refused for its own
        // reason and not by some other check.
        EXPECT_NE(log.Text().find(c.reported), std::string::npos) << c.name << ": " << log.Text();
    }

    // The deepest nesting still accepted, one level below the refused 257, fixes the limit from
    // both sides.
    auto deepest = BufferOf(NestedRecord(256).data);
    Value target;
    EXPECT_TRUE(RValue_Deserialise(&target.v, deepest.get()));
}

TEST(RValueSerialise, ArraysTooDeepOrHoldingThemselvesAreWrittenWithoutRows)
{
    // 300 arrays, each the only element of the next.
    std::vector<Value> levels(301);
    for (size_t i = 1; i < levels.size(); ++i)
        SetElement(&levels[i].v, 0, 0, levels[i - 1].v);
    {
        ScopedConsoleCapture log(g_pDebugConsole);
        auto buffer = BufferOf(Record(levels.back().v));
        EXPECT_NE(log.Text().find("nested too deep"), std::string::npos);
        Value target;
        ASSERT_TRUE(RValue_Deserialise(&target.v, buffer.get()));
        const RValue* v = &target.v;
        // Walks down through the arrays that kept their single row. The one below them is still an
        // array but has lost its rows, and the reader accepts it there, whereas it refuses
        // NestedRecord(257), whose innermost array has a row.
        for (int depth = 0; depth < kValueRecordMaxDepth; ++depth) {
            ASSERT_EQ(v->pRefArray->rowCount, 1) << "depth " << depth;
            v = &v->pRefArray->rows[0].elements[0];
        }
        EXPECT_EQ(RValue_Kind(v), VALUE_ARRAY);
        EXPECT_EQ(v->pRefArray->rowCount, 0);
    }

    // a[0] = b where b shares a's record: the record holds itself.
    Value a, b;
    SetElement(&a.v, 0, 0, Real(1.0));
    RValue_Assign(&b.v, &a.v);
    SetElement(&a.v, 0, 0, b.v);
    // Afterwards the record is held by a and by its own element alone. The check that follows
    // makes sure the cycle really exists before the writer is tested on it.
    RValue_Release(&b.v);
    ASSERT_EQ(a.v.pRefArray->rows[0].elements[0].pRefArray, a.v.pRefArray);
    {
        ScopedConsoleCapture log(g_pDebugConsole);
        // The outer array is written with its one row and one element. Where the writer meets the
        // same record again it puts an array with zero rows, so the bytes end with 2, 0.
        EXPECT_EQ(Record(a.v), Bytes().S32(2).S32(1).S32(1).S32(2).S32(0).data);
        EXPECT_NE(log.Text().find("holds itself"), std::string::npos);
    }
    SetElement(&a.v, 0, 0, Real(0.0)); // breaks the cycle so the record can go
}

} // namespace
