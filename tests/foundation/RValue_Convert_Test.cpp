/*
 * Tests the conversions, text forms, arithmetic and comparison of RValue, a kind tag with a
 * payload that may point to a counted record. Small builders make the values, and tables of cases
 * push them through one call after another, checking the result, its kind and the error text
 * reported. ValueTest captures those reports and installs a made-up builtin as the current
 * function, because the getters' messages print its name. Strings and arrays hold references, so
 * the tests release what they made, in an order that matters where arrays share a record or form a
 * cycle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "code/Function_Math.h"
#include "code/Code_Function.h"
#include "foundation/JS_Conversions.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"
#include "support/ErrorCapture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The payload is written whole through v64, whichever member the kind reads later, so an address
// passed as bits comes back as a pointer. No record is made and no reference is taken:
// Of(VALUE_STRING, 0) is a string value without any record, which differs from a string whose
// record has no text.
RValue Of(uint32_t kind, int64_t bits = 0)
{
    RValue v;
    v.v64 = bits;
    v.flags = 0;
    v.kind = kind;
    return v;
}
RValue Real(double d)
{
    RValue v = Of(VALUE_REAL);
    v.val = d;
    return v;
}
// A bool value keeps its payload as a double, so it can hold more than 0 and 1. Later cases depend
// on that: Bool(0.3), Bool(1.9) and Bool(2) each behave differently from a plain true.
RValue Bool(double d)
{
    RValue v = Of(VALUE_BOOL);
    v.val = d;
    return v;
}
// The cast only serves to fit the void* member. The tests use the address as a number and do not
// write through it.
RValue Ptr(const void* p)
{
    RValue v = Of(VALUE_PTR);
    v.ptr = const_cast<void*>(p);
    return v;
}
// The value returned holds the one reference to a new string record, so whoever receives it has to
// call RValue_Release on it.
RValue String(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}
// A string of exactly these bytes, zero bytes included.
RValue Bytes(std::string_view bytes)
{
    // The length goes in explicitly because a search for the ending zero would stop too early:
    // Bytes({"a\0b", 3}) must keep three bytes, not one.
    RValue v = Of(VALUE_STRING);
    v.pRefString = RefString_CreateN(bytes.data(), int32_t(bytes.size()));
    return v;
}
// The argument widens to 64 bits with its sign, so Int32(-1) sets every bit of the payload and its
// low word still reads as -1.
RValue Int32(int32_t n)
{
    return Of(VALUE_INT32, n);
}
RValue Int64(int64_t n)
{
    return Of(VALUE_INT64, n);
}
// Holds no record, so it can be copied by plain assignment into tables, or serve as the start of
// an array: the first RValue_SetIndexed on such a copy turns it into one.
const RValue kUndefined = Of(VALUE_UNDEFINED);
// A string value with a record that holds no text.
RValue StringWithoutText()
{
    return String(nullptr);
}

// NaN is unequal to itself, so a plain equality check could not confirm an expected NaN. Zeros of
// either sign count as the same here, since -0.0 == 0.0.
bool SameReal(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

std::string Text(const RValue& v)
{
    // RValue_ToText hands over a block that the caller must free with MemoryManager_Free. The text
    // is copied out first, because nothing may read the block afterwards.
    char* block = RValue_ToText(&v);
    std::string text = block;
    MemoryManager_Free(block);
    return text;
}

// Error reports captured, and a builtin being called whose name the getters print.
class ValueTest : public testing::Test {
protected:
    // The former pointer is kept and put back in TearDown. Otherwise g_pCurrentFunction would go
    // on pointing at m_builtin, a member that dies with the fixture.
    void SetUp() override
    {
        m_savedFunction = g_pCurrentFunction;
        g_pCurrentFunction = &m_builtin;
    }
    void TearDown() override { g_pCurrentFunction = m_savedFunction; }

    // Take() returns the text gathered so far and empties the store. The loops rely on this by
    // calling it once per case, so that a report is not counted against the next case.
    ErrorCapture errors;
    FunctionRecord m_builtin{"sprite_test", nullptr, -1, 0};
    const FunctionRecord* m_savedFunction = nullptr;
};

// ---------------------------------------------------------------------------
// Conversions of compiled code

struct Conversion {
    const char* what; // as the messages name it
    // Results are widened to double so that functions with different return types fit one table.
    // The order of the entries matters: ConversionsReportKindsWithoutNumbers picks out the PTR
    // entry as kConversions[3].
    double (*run)(RValue*);
} const kConversions[] = {
    {"REAL", [](RValue* v) { return RValue_ToReal(v); }},
    {"I32", [](RValue* v) { return double(RValue_ToInt32(v)); }},
    {"I64", [](RValue* v) { return double(RValue_ToInt64(v)); }},
    {"PTR", [](RValue* v) { return double(RValue_ToPtr(v)); }},
    {"bool", [](RValue* v) { return double(RValue_ToBool(v)); }},
};

// Each value goes through all the conversions, and they disagree on purpose. For "  -12.5e1xyz"
// the real conversion reads the longest decimal prefix, -125, the integer ones stop at the point
// and give -12, and the pointer one reads hexadecimal digits and gives -0x12, which is -18.
TEST_F(ValueTest, ConversionsByKind)
{
    static const int dummy = 0;
    // The address of a real object is needed so that the pointer case is not null and converts to
    // true. Its 32-bit form is just the low word of the address.
    const intptr_t address = reinterpret_cast<intptr_t>(&dummy);
    struct Case {
        const char* name;
        RValue value;
        double real;
        // Reals and digit strings clamp to the range, while an int64 keeps its low word: 1e20
        // gives 2147483647, but (1 << 40) + 5 gives 5. Fractions drop toward zero, so -2.9 gives
        // -2, and NaN gives 0.
        int32_t i32;
        int64_t i64;
        // Strings are taken as hexadecimal with or without the 0x prefix: "abc" gives 0xABC, which
        // is 2748, and "5e" gives 0x5E, which is 94, although the real conversion reads the same
        // text as 5.
        intptr_t ptr;
        // A number is true only above one half, so 0.5 and every negative case give false while
        // ".75" gives true. Testing for non-zero instead would turn -7 and -2.9 into true.
        bool boolean;
    } cases[] = {
        {"real 2.9", Real(2.9), 2.9, 2, 2, 2, true},
        {"real -2.9", Real(-2.9), -2.9, -2, -2, -2, false},
        {"real 0.5 is not true", Real(0.5), 0.5, 0, 0, 0, false},
        {"real NaN", Real(kNaN), kNaN, 0, 0, 0, false},
        {"real 1e20 clamps", Real(1e20), 1e20, kInt32Max, kInt64Max, kInt64Max, true},
        {"real -inf clamps", Real(-kInf), -kInf, kInt32Min, kInt64Min, kInt64Min, false},
        {"bool", Bool(1.0), 1.0, 1, 1, 1, true},
        {"string decimal prefix", String("  -12.5e1xyz"), -125.0, -12, -12, -0x12, false},
        {"string hex is read by ptr only", String("0x1A"), 0.0, 0, 0, 0x1A, false},
        {"string beyond 32 bits", String("99999999999"), 99999999999.0, kInt32Max, 99999999999,
         0x99999999999, true},
        {"string beyond 64 bits", String("-99999999999999999999"), -1e20, kInt32Min, kInt64Min,
         kInt64Min, false},
        {"string no number", String("abc"), 0.0, 0, 0, 0xABC, false},
        {"string fraction only", String(".75"), 0.75, 0, 0, 0, true},
        {"string exponent without digits", String("5e"), 5.0, 5, 5, 0x5E, true},
        {"string without text", StringWithoutText(), 0.0, 0, 0, 0, false},
        {"undefined", Of(VALUE_UNDEFINED), 0.0, 0, 0, 0, false},
        {"int32", Of(VALUE_INT32, -7), -7.0, -7, -7, -7, false},
        {"int64 keeps its low word in 32 bits", Of(VALUE_INT64, (int64_t(1) << 40) + 5),
         1099511627781.0, 5, (int64_t(1) << 40) + 5, (int64_t(1) << 40) + 5, true},
        {"int64 -1", Of(VALUE_INT64, -1), -1.0, -1, -1, -1, false},
        {"ptr", Ptr(&dummy), 0.0, int32_t(address), address, address, true},
    };
    for (Case& c : cases) {
        RValue& v = c.value;
        // Goes through SameReal because one of the cases expects NaN.
        EXPECT_TRUE(SameReal(RValue_ToReal(&v), c.real)) << c.name;
        EXPECT_EQ(RValue_ToInt32(&v), c.i32) << c.name;
        EXPECT_EQ(RValue_ToInt64(&v), c.i64) << c.name;
        EXPECT_EQ(RValue_ToPtr(&v), c.ptr) << c.name;
        EXPECT_EQ(RValue_ToBool(&v), c.boolean) << c.name;
        // Taken once for all the conversions of a value, so the checks below see their reports
        // joined together.
        std::string reported = errors.Take();
        // A pointer has an integer form but no real one: RValue_ToReal returns 0 and complains.
        // Only the presence of that REAL report is required here.
        if (RValue_Kind(&v) == VALUE_PTR)
            EXPECT_NE(reported.find("REAL argument incorrect type 3"), std::string::npos);
        else
            EXPECT_EQ(reported, "") << c.name;
        RValue_Release(&v);
    }
}

// Runs every conversion on every kind listed and expects 0 together with a message. The number in
// the message is the kind's own tag, so VALUE_NULL passed to RValue_ToInt32 has to report "I32
// argument incorrect type 12". An unset value gets a wording of its own without a number.
TEST_F(ValueTest, ConversionsReportKindsWithoutNumbers)
{
    VVObjectBase object;
    const intptr_t address = reinterpret_cast<intptr_t>(&object);
    struct Case {
        RValue value;
        const char* report; // after the conversion's name
    } cases[] = {
        {Of(VALUE_OBJECT, address), " argument incorrect type 6"},
        {Of(VALUE_NULL), " argument incorrect type 12"},
        {Of(VALUE_VEC3), " argument incorrect type 4"},
        {Of(VALUE_ACCESSOR), " argument incorrect type 11"},
        {Of(VALUE_ITERATOR), " argument incorrect type 14"},
        {Of(VALUE_UNSET), " argument is unset"},
    };
    for (Case& c : cases) {
        for (const Conversion& conversion : kConversions) {
            std::string expected = conversion.what + std::string(c.report);
            double result = conversion.run(&c.value);
            // Taken before the branch for objects, so that path too starts its next round with
            // nothing left over.
            std::string reported = errors.Take();
            // The one conversion an object has: its address.
            if (RValue_Kind(&c.value) == VALUE_OBJECT && conversion.run == kConversions[3].run) {
                // Both sides pass through double, so an address that needed rounding would be
                // rounded alike on each side.
                EXPECT_EQ(result, double(address));
                EXPECT_EQ(reported, "");
                continue;
            }
            EXPECT_EQ(result, 0.0) << expected;
            EXPECT_NE(reported.find(expected), std::string::npos) << expected << " in " << reported;
        }
    }
}

// An array converts its element 0, taken for writing.
TEST_F(ValueTest, ArrayConvertsItsElementZero)
{
    RValue element = Real(3.7);
    RValue filled = Of(VALUE_UNDEFINED);
    // Writing at an index turns the undefined value into an array and makes this very variable the
    // owner of the record, which the ownership check further down depends on.
    RValue_SetIndexed(&filled, &element, 0);
    for (const Conversion& conversion : kConversions) {
        // Each conversion gets a copy of its own, because taking element 0 for writing may give
        // the holder a new record. With the copies released again, filled keeps its record as the
        // only holder, and the count checked later is right.
        RValue copy;
        RValue_CopyConstruct(&copy, &filled);
        EXPECT_EQ(conversion.run(&copy), conversion.run(&element)) << conversion.what;
        RValue_Release(&copy);
    }

    // Without elements: it becomes a one-element array holding real 0.
    RValue empty = Of(VALUE_ARRAY);
    // Makes a record that has no rows yet. Of(VALUE_ARRAY) alone would leave the record pointer
    // null, which is another state.
    empty.pRefArray = Array_Create(&empty);
    EXPECT_EQ(RValue_ToReal(&empty), 0.0);
    ASSERT_EQ(RValue_Kind(&empty), VALUE_ARRAY);
    ASSERT_NE(empty.pRefArray, nullptr);
    // These are assertions rather than expectations because the line after them indexes row 0 and
    // element 0. If either were missing, going on would read outside the array.
    ASSERT_EQ(empty.pRefArray->rowCount, 1);
    ASSERT_EQ(empty.pRefArray->rows[0].length, 1);
    EXPECT_EQ(RValue_Kind(&empty.pRefArray->rows[0].elements[0]), VALUE_REAL);

    // A holder that is not the owner of a shared array gets its own copy first.
    RValue shared;
    // Both values now point at one record with a count of 2, whose owner is still filled.
    // Converting shared must therefore split it off: it gets a new record, the old count falls
    // back to 1, and 3.7 converts to 3.
    RValue_CopyConstruct(&shared, &filled);
    RefArray* record = filled.pRefArray;
    ASSERT_EQ(record->owner, &filled);
    EXPECT_EQ(RValue_ToInt32(&shared), 3);
    EXPECT_NE(shared.pRefArray, record);
    EXPECT_EQ(record->count, 1);
    EXPECT_EQ(errors.Take(), "");

    RValue_Release(&shared);
    RValue_Release(&empty);
    RValue_Release(&filled);
}

// An array whose element 0 leads back to itself has no number: 0, without
// copying records on and on.
TEST_F(ValueTest, ArrayWhoseElementZeroLoopsConvertsToZero)
{
    RValue a = kUndefined;
    RValue b = kUndefined;
    RValue one = Real(1);
    // The first write makes a an array, so that the second has an array to store in a's own
    // element 0.
    RValue_SetIndexed(&a, &one, 0);
    RValue_SetIndexed(&a, &a, 0);
    RValue holder;
    // The holder shares the looping record without owning it, the situation in which a conversion
    // would normally make a copy first.
    RValue_CopyConstruct(&holder, &a);
    for (const Conversion& conversion : kConversions) {
        EXPECT_EQ(conversion.run(&a), 0.0) << conversion.what;
        EXPECT_EQ(conversion.run(&holder), 0.0) << conversion.what;
    }
    // Still the same record: the loop was noticed before anything was copied. Copying at each step
    // of the loop would not come to an end.
    EXPECT_EQ(holder.pRefArray, a.pRefArray);

    RValue_SetIndexed(&b, &a, 0);
    RValue_SetIndexed(&a, &b, 0); // a[0] = b, b[0] = a
    EXPECT_EQ(RValue_ToReal(&a), 0.0);
    EXPECT_EQ(RValue_ToReal(&b), 0.0);
    EXPECT_EQ(errors.Take(), "");

    // With a[0] back to 1, b converts through two levels, b[0] being a and a[0] being 1. The write
    // is also needed for the clean-up: while two records hold each other, neither count can reach
    // zero through the releases below.
    RValue_SetIndexed(&a, &one, 0); // cuts the loop
    EXPECT_EQ(RValue_ToReal(&b), 1.0);
    RValue_Release(&holder);
    RValue_Release(&b);
    RValue_Release(&a);
}

// ---------------------------------------------------------------------------
// Argument getters

enum Getter { kReal, kFloat, kInt32, kUint32, kInt64, kBool, kPtrOrInt, kGetterCount };

// Calls the getter that a table row names and widens its result to double. A large int64 may be
// rounded on the way, so the rows expect a value rounded likewise, such as double(kInt64Max).
double Get(Getter getter, const BuiltinArgs& args, int index)
{
    switch (getter) {
    case kReal:
        return VVGetReal(args, index);
    case kFloat:
        return VVGetFloat(args, index);
    case kInt32:
        return VVGetInt32(args, index);
    case kUint32:
        return VVGetUint32(args, index);
    case kInt64:
        return double(VVGetInt64(args, index));
    case kBool:
        return VVGetBool(args, index);
    case kPtrOrInt:
        return double(VVGetPtrOrInt(args, index));
    default:
        return 0;
    }
}

// The getters are stricter than the conversions above. A kind they do not accept gives 0 and a
// message, or -1 from VVGetPtrOrInt. Strings are accepted by the real, int32 and uint32 getters
// but refused by the float and bool ones. Text must be a number as a whole: "1e" gives NaN as a
// real and 0 as an int32, where RValue_ToReal would take the 5 from "5e".
TEST_F(ValueTest, GettersConvertAndFallBack)
{
    VVObjectBase object;
    static const int dummy = 0;
    struct Case {
        Getter getter;
        // The kind can change the outcome for the same payload. As a real, infinity gives 0, while
        // the string "Infinity" gives infinity. A real counts as true only above one half, so 0.5
        // is false, but a bool is true for any of the non-zero payloads tried, so Bool(0.3) is
        // true.
        RValue value;
        // An int32 clamps where a uint32 wraps: 3e9 becomes 2147483647, while -1 becomes
        // 4294967295 and 4294967297, which is 2^32 + 1, becomes 1. Float results are expected in
        // single precision, hence double(0.1f) and not 0.1.
        double expected;
        const char* report; // the whole message, or null for none
    } cases[] = {
        {kReal, Real(2.5), 2.5, nullptr},
        {kReal, Real(kInf), 0.0, nullptr},
        {kReal, Real(kNaN), 0.0, nullptr},
        {kReal, String("12"), 12.0, nullptr},
        {kReal, String(" 0x10 "), 16.0, nullptr},
        {kReal, String("Infinity"), kInf, nullptr},
        {kReal, String("twelve"), kNaN, nullptr},
        {kReal, String("1e"), kNaN, nullptr},
        {kReal, String("\u00A012\u3000"), 12.0, nullptr},
        {kReal, Of(VALUE_OBJECT, reinterpret_cast<intptr_t>(&object)), kNaN, nullptr},
        {kReal, Of(VALUE_INT64, -(int64_t(1) << 40)), -1099511627776.0, nullptr},
        {kReal, Ptr(&dummy), 0.0,
         "sprite_test argument 2 incorrect type (ptr) expecting a Number (VVGR)"},
        {kReal, Of(VALUE_UNDEFINED), 0.0,
         "sprite_test argument 2 incorrect type (undefined) expecting a Number (VVGR)"},
        {kFloat, Real(0.1), double(0.1f), nullptr},
        {kFloat, Real(-kInf), 0.0, nullptr},
        {kFloat, Of(VALUE_INT32, 7), 7.0, nullptr},
        {kFloat, String("12"), 0.0,
         "sprite_test argument 2 incorrect type (string) expecting a Number (VVGF)"},
        {kInt32, Real(2.9), 2.0, nullptr},
        {kInt32, Real(-2.9), -2.0, nullptr},
        {kInt32, Real(kNaN), 0.0, nullptr},
        {kInt32, Real(kInf), 0.0, nullptr},
        {kInt32, Real(3e9), double(kInt32Max), nullptr},
        {kInt32, String("7.9"), 7.0, nullptr},
        {kInt32, String("0x1A"), 26.0, nullptr},
        {kInt32, String("1e"), 0.0, nullptr},
        {kUint32, String("0xFFFFFFFF"), 4294967295.0, nullptr},
        {kInt32, Of(VALUE_INT64, (int64_t(1) << 32) + 5), 5.0, nullptr},
        {kInt32, Of(VALUE_NULL), 0.0,
         "sprite_test argument 2 incorrect type (null) expecting a Number (VVGI32)"},
        {kUint32, Real(-1.0), 4294967295.0, nullptr},
        {kUint32, Real(4294967297.0), 1.0, nullptr},
        {kUint32, Real(kInf), 0.0, nullptr},
        {kUint32, Of(VALUE_INT32, -1), 4294967295.0, nullptr},
        {kUint32, Ptr(&dummy), 0.0,
         "sprite_test argument 2 incorrect type (ptr) expecting a Number (VVGU32)"},
        {kInt64, Real(-2.9), -2.0, nullptr},
        {kInt64, Real(1e19), double(kInt64Max), nullptr},
        {kInt64, Real(kNaN), 0.0, nullptr},
        {kInt64, Of(VALUE_INT32, -5), -5.0, nullptr},
        // This one message has no getter tag: the line ends after "Number".
        {kInt64, Of(VALUE_UNDEFINED), 0.0,
         "sprite_test argument 2 incorrect type (undefined) expecting a Number\n"},
        {kBool, Real(0.5), 0.0, nullptr},
        {kBool, Real(0.6), 1.0, nullptr},
        {kBool, Bool(0.3), 1.0, nullptr},
        {kBool, Of(VALUE_INT32, 0), 0.0, nullptr},
        {kBool, Of(VALUE_INT64, 2), 1.0, nullptr},
        {kBool, String("1"), 0.0,
         "sprite_test argument 2 incorrect type (string) expecting a Number (VVGB)"},
        {kPtrOrInt, Real(7.9), 7.0, nullptr},
        {kPtrOrInt, Of(VALUE_INT32, -4), -4.0, nullptr},
        {kPtrOrInt, Ptr(&dummy), double(reinterpret_cast<intptr_t>(&dummy)), nullptr},
        {kPtrOrInt, Bool(1.0), -1.0,
         "sprite_test argument 2 incorrect type (bool) expecting a Number or Pointer"},
        {kPtrOrInt, Of(VALUE_UNSET), -1.0,
         "sprite_test argument 2 incorrect type (unknown) expecting a Number or Pointer"},
    };
    for (Case& c : cases) {
        // The argument in the second place: messages count from one.
        RValue args[2] = {Real(0), c.value};
        double result = Get(c.getter, BuiltinArgs(2, args), 1);
        EXPECT_TRUE(SameReal(result, c.expected))
            << "getter " << c.getter << " case " << &c - cases << ": " << result;
        std::string reported = errors.Take();
        if (c.report == nullptr) {
            EXPECT_EQ(reported, "") << "getter " << c.getter << " case " << &c - cases;
        } else {
            EXPECT_NE(reported.find(c.report), std::string::npos) << c.report << " in " << reported;
        }
        // Only the case's value is released. The entry in args points at the same string record
        // and took no reference of its own.
        RValue_Release(&c.value);
    }
}

// A builtin may read more arguments than its caller gave: those read as
// undefined, and the getters report them so, without a read past the caller's
// values (the block holds exactly the one value given).
TEST_F(ValueTest, ArgumentsPastTheCountReadUndefined)
{
    auto values = std::make_unique<RValue[]>(1);
    values[0] = Real(4);
    const BuiltinArgs args(1, values.get());
    EXPECT_EQ(args.Count(), 1);
    EXPECT_EQ(VVGetInt32(args, 0), 4);
    // Covers the first index past the end, ones further out and a negative one. A check against
    // the count alone would let -1 through to the memory before the block.
    for (int index : {1, 2, 64, -1})
        EXPECT_EQ(RValue_Kind(&args[index]), VALUE_UNDEFINED) << index;
    // Index 2 is reported as argument 3, since the messages count from one.
    EXPECT_EQ(VVGetReal(args, 2), 0.0);
    EXPECT_NE(errors.Take().find(
                  "sprite_test argument 3 incorrect type (undefined) expecting a Number (VVGR)"),
              std::string::npos);

    // No values, or a count below zero: every index is past the count.
    EXPECT_EQ(RValue_Kind(&BuiltinArgs(2, nullptr)[0]), VALUE_UNDEFINED);
    // A negative count is raised to zero, so a loop up to Count() does not run at all.
    EXPECT_EQ(BuiltinArgs(-3, values.get()).Count(), 0);
    // The block does hold a real 4 at index 0, but the count says there is nothing. Null instead
    // of "4" shows that the count decides and not the pointer.
    EXPECT_EQ(VVGetString(BuiltinArgs(0, values.get()), 0), nullptr);
    EXPECT_NE(errors.Take().find("argument 1 incorrect type (undefined) expecting a String (VVGS)"),
              std::string::npos);
}

// Collects texts for several kinds and compares them only afterwards. Numbers need a text made for
// them, which lasts until VVGetString_FreeTemporaries, whereas a string gives out the text it
// already has.
TEST_F(ValueTest, VVGetStringGivesTextsThatLiveUntilFreed)
{
    VVObjectBase object;
    RValue args[] = {
        Real(3),
        Real(2.5),
        Bool(0.2),
        Of(VALUE_INT32, -4),
        Of(VALUE_INT64, int64_t(1) << 40),
        String("abc"),
        StringWithoutText(),
        Of(VALUE_OBJECT),
        Of(VALUE_OBJECT, reinterpret_cast<intptr_t>(&object)),
    };
    // In the order of args. Whole reals print without decimals and others with two, so 2.5 gives
    // "2.50", and Bool(0.2) gives "1" because it is not zero. A string without text gives a null
    // pointer, not an empty text. An object value with a null address gives "null", while the
    // plain object gives "".
    const char* expected[] = {"3", "2.50", "1", "-4", "1099511627776", "abc", nullptr, "null", ""};
    const char* texts[std::size(args)];
    // All the pointers are gathered before the first comparison. If the calls shared one buffer,
    // the early texts would by then have been overwritten and the check would fail.
    for (size_t i = 0; i < std::size(args); ++i)
        texts[i] = VVGetString(BuiltinArgs(int(std::size(args)), args), int(i));
    // Every text is still readable after the later calls.
    for (size_t i = 0; i < std::size(args); ++i) {
        if (expected[i] == nullptr)
            EXPECT_EQ(texts[i], nullptr) << i;
        else
            EXPECT_STREQ(texts[i], expected[i]) << i;
    }
    // For a string the pointer leads into its own record and is no copy, so it lasts only as long
    // as args[5] keeps that record.
    EXPECT_EQ(texts[5], args[5].pRefString->text);
    EXPECT_EQ(errors.Take(), "");
    // Has to follow the last use of texts: the entries made for numbers point to freed memory from
    // here on.
    VVGetString_FreeTemporaries();

    // Neither kind has a text for a builtin. The getter returns null and reports, so a null result
    // can mean a wrong kind as well as a string without text.
    RValue wrong[] = {Ptr(&object), Of(VALUE_UNDEFINED)};
    EXPECT_EQ(VVGetString(BuiltinArgs(2, wrong), 0), nullptr);
    EXPECT_NE(
        errors.Take().find("sprite_test argument 1 incorrect type (ptr) expecting a String (VVGS)"),
        std::string::npos);
    EXPECT_EQ(VVGetString(BuiltinArgs(2, wrong), 1), nullptr);
    EXPECT_NE(errors.Take().find("argument 2 incorrect type (undefined) expecting a String (VVGS)"),
              std::string::npos);
    for (RValue& v : args)
        RValue_Release(&v);
}

// ---------------------------------------------------------------------------
// The script-object model's number conversion

TEST(JSToNumber, ReadsWholeTexts)
{
    // The text has to be a number from end to end, apart from white space around it. That is the
    // difference from RValue_ToReal: "12abc" is NaN here and not 12. Blank text is 0, and
    // "Infinity" counts only in this exact spelling, so "Inf", "nan" and "infinity" fail although
    // the C library's strtod would take them.
    struct Case {
        const char* text;
        // Digits beyond 32 bits push the earlier ones out: "0x100000000" loses its only set digit
        // and gives 0, while sixteen F digits leave 32 set bits, which is -1. No sign may stand
        // before 0x. Decimal text that is too large gives infinity, and text that is too small
        // gives 0.
        double expected;
    } cases[] = {
        {"", 0.0},
        {" \t\n ", 0.0},
        {" 12 ", 12.0},
        {"-12.5e1", -125.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"+.5e-1", 0.05},
        {"0x1F", 31.0},
        {"\t0X1f\r\n", 31.0},
        // Hexadecimal digits fill 32 bits and the top one is the sign.
        {"0x7FFFFFFF", 2147483647.0},
        {"0xFFFFFFFF", -1.0},
        {"0x100000000", 0.0},
        {"0xFFFFFFFFFFFFFFFF", -1.0},
        {"Infinity", kInf},
        {" -Infinity ", -kInf},
        {"+Infinity", kInf},
        {"1e999", kInf},
        {"0x", kNaN},
        {"-0x10", kNaN},
        {"0x1G", kNaN},
        {"infinity", kNaN},
        {"Infinityx", kNaN},
        {"12abc", kNaN},
        {"1 2", kNaN},
        {"1e", kNaN},
        {"+", kNaN},
        {".", kNaN},
        {"nan", kNaN},
        {"Inf", kNaN},
        {"1X5", kNaN},
        {"0xg", kNaN},
        {"- 5", kNaN},
        {"1e400", kInf},
        {"1e-400", 0.0},
        // White space beyond ASCII: no-break space, line separator,
        // ideographic space, zero-width space (a format character).
        {"\u00A042\u00A0", 42.0},
        {"\u20287\u2028", 7.0},
        {"\u3000\u200B8", 8.0},
        // A letter of another script is no white space.
        {"\u09159", kNaN},
        {"9\u0915", kNaN},
    };
    for (const Case& c : cases) {
        RValue value = String(c.text);
        RValue result = Of(VALUE_UNDEFINED);
        // A text that is no number still counts as done. The failure shows only in the NaN written
        // to the result, not in the return code.
        EXPECT_EQ(JS_ToNumber(&result, &value), JS_RESULT_DONE) << c.text;
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.text;
        EXPECT_TRUE(SameReal(result.val, c.expected)) << '"' << c.text << "\" gave " << result.val;
        if (std::isnan(c.expected)) {
            // A failed text is the model's own NaN: all bits set but the sign.
            uint64_t bits = 0;
            // The bits are copied out because comparing values cannot tell one NaN from another,
            // and memcpy is a defined way to look at the bytes of a double.
            std::memcpy(&bits, &result.val, sizeof bits);
            EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull) << '"' << c.text << '"';
        }
        RValue_Release(&value);
    }
}

// The accepted set is wider than Unicode's own white space. Format characters such as 0xAD, 0x200B
// and 0xFEFF count, and so do the mark 0x0903, the surrogate 0xD800 and the private use characters
// 0xE000 and 0xF8FF. The control characters 0x1C and 0x85 do not. The neighbours 0xF8FF and 0xF900
// pin down where the private range ends.
TEST(JSToNumber, WhiteSpaceCharacters)
{
    struct Case {
        uint32_t character;
        bool expected;
    } cases[] = {
        {' ', true},     {'\t', true},    {'\r', true},    {0x1C, false},   {0x85, false},
        {0xA0, true},    {0xAD, true},    {0x0903, true},  {0x0915, false}, {0x1680, true},
        {0x200B, true},  {0x2028, true},  {0x2029, true},  {0x3000, true},  {0xD800, true},
        {0xE000, true},  {0xF8FF, true},  {0xF900, false}, {0xFEFF, true},  {0xFFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JS_IsWhiteSpace(c.character), c.expected) << std::hex << c.character;
}

TEST(JSToNumber, OtherKinds)
{
    VVObjectBase object;
    struct Case {
        const char* name;
        RValue value;
        // Only the object gives JS_RESULT_FAILED. Arrays, pointers and iterators report done
        // although nothing was written, so the code alone does not tell a caller that the result
        // holds a number.
        int code;
        double expected; // the prepared 99 where the result is left alone
    } cases[] = {
        {"real", Real(-2.5), JS_RESULT_DONE, -2.5},
        {"bool", Bool(1.0), JS_RESULT_DONE, 1.0},
        // NaN only once the object model's set-up has stored it.
        {"undefined", Of(VALUE_UNDEFINED), JS_RESULT_DONE, 0.0},
        {"null", Of(VALUE_NULL), JS_RESULT_DONE, 0.0},
        {"int32", Of(VALUE_INT32, -3), JS_RESULT_DONE, -3.0},
        {"int64", Of(VALUE_INT64, int64_t(1) << 40), JS_RESULT_DONE, 1099511627776.0},
        {"int64 above 2^53", Of(VALUE_INT64, (int64_t(1) << 53) + 1), JS_RESULT_DONE,
         9007199254740992.0},
        {"string without text", StringWithoutText(), JS_RESULT_DONE, 0.0},
        {"object", Of(VALUE_OBJECT, reinterpret_cast<intptr_t>(&object)), JS_RESULT_FAILED, 99.0},
        {"array", Of(VALUE_ARRAY), JS_RESULT_DONE, 99.0},
        {"ptr", Ptr(&object), JS_RESULT_DONE, 99.0},
        {"iterator", Of(VALUE_ITERATOR), JS_RESULT_DONE, 99.0},
    };
    for (Case& c : cases) {
        // Prepared anew in each round with a number that no conversion here produces, so an
        // untouched result can be told from a written one.
        RValue result = Real(99.0);
        EXPECT_EQ(JS_ToNumber(&result, &c.value), c.code) << c.name;
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.name;
        EXPECT_TRUE(SameReal(result.val, c.expected)) << c.name << " gave " << result.val;
        RValue_Release(&c.value);
    }
}

TEST(JSToNumber, UndefinedCopiesTheStoredNaN)
{
    // The stored NaN is a global shared by all tests. It is saved here and put back at the end
    // because OtherKinds expects undefined to give 0, which holds only while nothing has been
    // stored there.
    const RValue saved = JS_NaNValue;
    RValue_SetReal(&JS_NaNValue, kNaN);
    RValue undefined = Of(VALUE_UNDEFINED);
    RValue result = Real(99.0);
    EXPECT_EQ(JS_ToNumber(&result, &undefined), JS_RESULT_DONE);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_TRUE(std::isnan(result.val));
    JS_NaNValue = saved;
}

// ---------------------------------------------------------------------------
// Text form

TEST_F(ValueTest, TextFormsByKind)
{
    VVObjectBase object;
    // A real prints without decimals when it is whole and fits an int64, and otherwise with two.
    // So -2^63 prints as an integer, while 1e19, which is whole but above 2^63, ends in ".00".
    // Negative zero loses its sign.
    struct Case {
        RValue value;
        // Two kinds of nothing differ: an object value with a null address prints "null", while
        // VALUE_NULL prints an empty text.
        const char* expected;
    } cases[] = {
        {Real(3), "3"},
        {Real(2.5), "2.50"},
        {Real(-2.25), "-2.25"},
        {Real(-0.0), "0"},
        {Real(kNaN), "NaN"},
        {Real(kInf), "inf"},
        {Real(-9223372036854775808.0), "-9223372036854775808"},
        {Real(1e19), "10000000000000000000.00"},
        {Bool(0.0), "0"},
        {Bool(0.3), "1"},
        {Of(VALUE_INT32, -5), "-5"},
        {Of(VALUE_INT64, int64_t(1) << 40), "1099511627776"},
        {Of(VALUE_UNDEFINED), "undefined"},
        {String("abc"), "abc"},
        {StringWithoutText(), ""},
        {Of(VALUE_ARRAY), "{  }"},
        {Of(VALUE_OBJECT), "null"},
        {Of(VALUE_OBJECT, reinterpret_cast<intptr_t>(&object)), ""},
        {Of(VALUE_NULL), ""},
        {Of(VALUE_ITERATOR, 1), ""},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Text(c.value), c.expected) << c.expected;
        RValue_Release(&c.value);
    }
    EXPECT_EQ(errors.Take(), "");

    // The form of a pointer depends on the C library, so the expected text is produced with the
    // same %p instead of being written out.
    char pointer[32];
    std::snprintf(pointer, sizeof(pointer), "%p", static_cast<void*>(&object));
    EXPECT_EQ(Text(Ptr(&object)), pointer);

    // 1e300 has 301 digits before the point, and with ".00" that makes 304 characters. A small
    // fixed buffer for number texts would not hold it.
    std::string huge = Text(Real(1e300));
    EXPECT_EQ(huge.size(), 304u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(301), ".00");

    // An unset value is the one kind here whose text also brings a report, so it stands apart from
    // the table, which must leave no reports behind.
    EXPECT_EQ(Text(Of(VALUE_UNSET)), "");
    EXPECT_NE(errors.Take().find("STRING argument is unset"), std::string::npos);
}

// RValue_AppendText changes cursor, block and capacity in place, as the block may move when it
// grows. A caller must go on with the updated variables and keep no older copy of either pointer.
TEST(ValueText, AppendGrowsTheBlockAndEndsOnTheZero)
{
    size_t capacity = 4;
    // Cleared memory makes the block an empty text from the start, with the cursor on its ending
    // zero.
    char* block = static_cast<char*>(MEMORY_ALLOC_CLEAR(capacity));
    char* cursor = block;
    RValue word = String("hello world");
    RValue_AppendText(cursor, block, capacity, &word);
    // The larger of twice the capacity (8) and the length plus one (12).
    EXPECT_EQ(capacity, 12u);
    EXPECT_EQ(cursor, block + 11);
    EXPECT_STREQ(block, "hello world");

    RValue number = Real(42);
    // Eleven characters, two more and the zero need 14 bytes, which 12 cannot hold. Twice the
    // capacity is 24 and larger than 14, so the block grows to 24.
    RValue_AppendText(cursor, block, capacity, &number);
    EXPECT_EQ(capacity, 24u);
    EXPECT_STREQ(block, "hello world42");
    // The cursor rests on the ending zero and not behind it. The next append then overwrites that
    // zero, which is how "42" joined the word without a gap.
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(cursor, block + 13);
    MemoryManager_Free(block);
    RValue_Release(&word);
}

// Arrays built with the element writes of compiled code; released in the
// destructor, cutting any cycle a test made.
class ArrayText : public testing::Test {
protected:
    ~ArrayText() override
    {
        // Elements are released before the arrays themselves. In a cycle each record is held by an
        // element of another, or of its own, so releasing only the variables would leave the
        // counts above zero. An element released here is met again when its array goes, so a
        // release has to leave a value that can be released once more.
        for (RValue& v : m_values) {
            if (RValue_Kind(&v) == VALUE_ARRAY && v.pRefArray != nullptr)
                for (int32_t r = 0; r < v.pRefArray->rowCount; ++r)
                    for (int32_t c = 0; c < v.pRefArray->rows[r].length; ++c)
                        RValue_Release(&v.pRefArray->rows[r].elements[c]);
        }
        for (RValue& v : m_values)
            RValue_Release(&v);
    }
    // Row and column are packed into the single index that compiled code uses. Storing takes a
    // reference of its own, so the caller still has to release a value that holds a record.
    void Set(RValue& array, int32_t row, int32_t column, const RValue& value)
    {
        RValue_SetIndexed(&array, &value, Array_PackIndex(row, column));
    }
    // A list built from arrays: `length` arrays, each the only element of the
    // next, the innermost holding undefined.
    void MakeList(RValue& head, int length)
    {
        // Each round wraps the present head as element 0 of a new array. After two rounds an
        // undefined head has become an array holding an array holding undefined.
        for (int i = 0; i < length; ++i) {
            RValue node = Of(VALUE_UNDEFINED);
            Set(node, 0, 0, head);
            // Assigning drops the head's former array, which survives because node's element
            // already holds it. Node may be released only afterwards, when head has a reference to
            // the new array.
            RValue_Assign(&head, &node);
            RValue_Release(&node);
        }
    }
    // Everything placed in these slots is released by the destructor. The third slot has no short
    // name and takes other values that need releasing, such as a string.
    RValue m_values[3] = {Of(VALUE_UNDEFINED), Of(VALUE_UNDEFINED), Of(VALUE_UNDEFINED)};
    RValue& a = m_values[0];
    RValue& b = m_values[1];
};

// Shows how the text is put together: "{ " opens the array, each row is written as "{ ...  }" with
// its elements parted by commas and followed by ", ", and " }" closes the array. The comma after
// the last row stays, which is where the two spaces before the final brace come from.
TEST_F(ArrayText, RowsAndElements)
{
    Set(a, 0, 0, Real(1));
    // Kept in a slot instead of being passed as a temporary, because the string has its own
    // reference that the destructor must give back.
    m_values[2] = String("two");
    Set(a, 0, 1, m_values[2]);
    Set(a, 1, 0, Real(3.5));
    EXPECT_EQ(Text(a), "{ { 1,two }, { 3.50 },  }");
}

// An array met again after a "," of a row is written again in full; met
// again before one (here in the next row) it is written as empty.
TEST_F(ArrayText, RepeatedArrays)
{
    Set(b, 0, 0, Real(1));
    Set(a, 0, 0, b);
    Set(a, 0, 1, b);
    Set(a, 1, 0, b);
    // On its own b reads "{ { 1 },  }". Row 0 holds that text twice, and row 1 holds only "{  }"
    // in its place.
    EXPECT_EQ(Text(a), "{ { { { 1 },  },{ { 1 },  } }, { {  } },  }");
    // A fresh conversion writes everything again.
    EXPECT_EQ(Text(b), "{ { 1 },  }");
}

// An array with a row but no elements has no element conversions of its own
// between its two places in the row: it is still written twice in full.
TEST_F(ArrayText, RepeatedArrayWithoutElements)
{
    // Column -1 stores nothing but makes row 0.
    Set(b, 0, -1, Real(1));
    // Confirms that the row exists, since the text expected below has one empty row. Without any
    // row, b would print as "{  }".
    ASSERT_EQ(b.pRefArray->rowCount, 1);
    Set(a, 0, 0, b);
    Set(a, 0, 1, b);
    EXPECT_EQ(Text(a), "{ { { {  },  },{ {  },  } },  }");
    // The write to column -1 is out of range, and this global outlives the test, so it is put back
    // to its empty state for the tests that follow.
    g_ArrayIndexError = {};
}

TEST_F(ArrayText, ArrayHoldingItselfIsBounded)
{
    Set(a, 0, 0, Real(1));
    // The array becomes its own second element. An array that is still being written prints as "{
    // }" even behind a comma, since writing it in full would never end.
    Set(a, 0, 1, a);
    Set(a, 0, 2, Real(2));
    EXPECT_EQ(Text(a), "{ { 1,{  },2 },  }");

    // Two arrays holding each other behind commas.
    Set(b, 0, 0, Real(7));
    Set(b, 0, 1, a);
    // Replaces the reference to itself, so the only way round now leads through b. The text shows
    // b in full once, and the a inside it as "{  }".
    Set(a, 0, 1, b);
    EXPECT_EQ(Text(a), "{ { 1,{ { 7,{  } },  },2 },  }");
}

// However long the list, its text and its release stay off the stack's limit:
// the text is cut at the nesting bound, where a list just past it is cut too.
TEST_F(ArrayText, ListOfArraysOfAnyLengthIsWrittenAndReleased)
{
    MakeList(a, 100000);
    // The bound comes from the constant, so the test need not know where the cut lies. Equal texts
    // mean that a list far too deep and one barely too deep stop at the same level.
    MakeList(b, kArrayMaxNesting + 1);
    EXPECT_EQ(Text(a), Text(b));
}

// ---------------------------------------------------------------------------
// Arithmetic

// "kind:text", enough to tell results apart.
std::string Describe(const RValue& v)
{
    // The text alone would not do: an int32 3 and a real 3 both print "3", and the kind of a
    // result is half of what the tests below check.
    return std::string(RValue_KindName(&v)) + ":" + Text(v);
}

using Compound = void (*)(RValue* left, const RValue* right);
// Gives subtraction the same in-place shape as the other compound operations, so one table can run
// them all.
void SubInPlace(RValue* left, const RValue* right)
{
    RValue result;
    RValue_Sub(&result, left, right);
    // The old left value is released only after RValue_Sub has read it. The plain assignment that
    // follows passes the result's reference on to left, which is why result itself is not
    // released.
    RValue_Release(left);
    *left = result;
}

class ValueArith : public ValueTest {};

// Addition and subtraction keep the kind of a numeric left operand, and a real on the right is cut
// to an integer first: Int32(5) - 2.9 is 5 - 2 = 3, whereas cutting the exact 2.1 would give 2.
// Integer overflow wraps. Kinds that do not fit leave the left value as it was and report both
// operands with their kind tags.
TEST_F(ValueArith, CompoundOperationsByKind)
{
    struct Case {
        const char* name;
        // Multiplication and division may change the kind: int32 with int64 gives int64, and a
        // real or bool on either side gives a real, so 7 / 2 is 3 for two int32 values but 3.50
        // with a real 2. Integer quotients drop toward zero. An integer divided by an integer zero
        // reports and stays as it was, while real division gives inf or NaN without a report. The
        // smallest integer divided by -1 stays itself, as its positive counterpart does not fit.
        Compound operation;
        RValue left, right;
        // Bool results print 1 for any non-zero payload, so "bool:1" shows the kept kind but not
        // the exact sum. The "(nil)" in the pointer case is glibc's spelling of a null pointer.
        const char* expected; // Describe() of the left afterwards
        const char* report;   // null: none
    } cases[] = {
        {"real += bool", RValue_AddAssign, Real(1), Bool(1), "number:2", nullptr},
        {"bool += int32 stays bool", RValue_AddAssign, Bool(1), Int32(2), "bool:1", nullptr},
        {"int32 += real truncates", RValue_AddAssign, Int32(5), Real(2.9), "int32:7", nullptr},
        {"int32 += wraps", RValue_AddAssign, Int32(kInt32Max), Int32(1), "int32:-2147483648",
         nullptr},
        {"int64 += int32", RValue_AddAssign, Int64(kInt64Max), Int32(1),
         "int64:-9223372036854775808", nullptr},
        {"string += string", RValue_AddAssign, String("ab"), String("cd"), "string:abcd", nullptr},
        {"string without text += string", RValue_AddAssign, String(nullptr), String("cd"),
         "string:cd", nullptr},
        {"string += real", RValue_AddAssign, String("a"), Real(1), "string:a",
         "invalid type for += lhs=a (type=1), rhs=1 (type=0)"},
        {"undefined += real", RValue_AddAssign, kUndefined, Real(2.5), "undefined:undefined",
         "invalid type for += lhs=undefined (type=5), rhs=2.50 (type=0)"},
        {"real - string", SubInPlace, Real(10), String("2.5x"), "number:7.50", nullptr},
        {"int32 - real", SubInPlace, Int32(5), Real(2.9), "int32:3", nullptr},
        {"int32 - wraps", SubInPlace, Int32(kInt32Min), Int32(1), "int32:2147483647", nullptr},
        {"int64 - int32", SubInPlace, Int64(10), Int32(-3), "int64:13", nullptr},
        {"string - string", SubInPlace, String("b"), String("a"), "string:b",
         "invalid type for -= lhs=b (type=1), rhs=a (type=1)"},
        {"real * undefined", RValue_MulAssign, Real(3), kUndefined, "number:0", nullptr},
        {"int32 * int32 wraps", RValue_MulAssign, Int32(65536), Int32(65536), "int32:0", nullptr},
        {"int32 * int64 widens", RValue_MulAssign, Int32(-3), Int64(int64_t(1) << 40),
         "int64:-3298534883328", nullptr},
        {"int32 * real", RValue_MulAssign, Int32(3), Real(1.5), "number:4.50", nullptr},
        {"int64 * int64 wraps", RValue_MulAssign, Int64(kInt64Max), Int64(2), "int64:-2", nullptr},
        {"int64 * int32", RValue_MulAssign, Int64(int64_t(1) << 40), Int32(-2),
         "int64:-2199023255552", nullptr},
        {"int64 * string", RValue_MulAssign, Int64(10), String("2.5"), "number:25", nullptr},
        {"ptr * real", RValue_MulAssign, Of(VALUE_PTR, 0), Real(2), "ptr:(nil)",
         "invalid type for *= lhs=(nil) (type=3), rhs=2 (type=0)"},
        {"int32 / int32", RValue_DivAssign, Int32(7), Int32(2), "int32:3", nullptr},
        {"int32 / int32 toward zero", RValue_DivAssign, Int32(-7), Int32(2), "int32:-3", nullptr},
        {"int32 / real", RValue_DivAssign, Int32(7), Real(2), "number:3.50", nullptr},
        {"int32 / int64", RValue_DivAssign, Int32(-7), Int64(2), "int64:-3", nullptr},
        {"int64 / int32", RValue_DivAssign, Int64(10), Int32(3), "int64:3", nullptr},
        {"int64 / bool", RValue_DivAssign, Int64(3), Bool(2), "number:1.50", nullptr},
        {"real / 0", RValue_DivAssign, Real(1), Real(0), "number:inf", nullptr},
        {"real 0 / 0", RValue_DivAssign, Real(0), Int32(0), "number:NaN", nullptr},
        {"int32 min / -1", RValue_DivAssign, Int32(kInt32Min), Int32(-1), "int32:-2147483648",
         nullptr},
        {"int64 min / -1", RValue_DivAssign, Int64(kInt64Min), Int32(-1),
         "int64:-9223372036854775808", nullptr},
        {"int32 / int32 0", RValue_DivAssign, Int32(7), Int32(0), "int32:7", "Divide by zero"},
        {"int32 / int64 0", RValue_DivAssign, Int32(7), Int64(0), "int32:7", "Divide by zero"},
        {"int64 / int32 0", RValue_DivAssign, Int64(7), Int32(0), "int64:7", "Divide by zero"},
        {"int64 / int64 0", RValue_DivAssign, Int64(7), Int64(0), "int64:7", "Divide by zero"},
        {"undefined / real", RValue_DivAssign, kUndefined, Real(2), "undefined:undefined",
         "invalid type for /= lhs=undefined (type=5), rhs=2 (type=0)"},
    };
    for (Case& c : cases) {
        c.operation(&c.left, &c.right);
        EXPECT_EQ(Describe(c.left), c.expected) << c.name;
        std::string reported = errors.Take();
        if (c.report == nullptr)
            EXPECT_EQ(reported, "") << c.name;
        else
            EXPECT_NE(reported.find(c.report), std::string::npos) << c.name << ": " << reported;
        // The operation has replaced or kept the left value, and either way it holds one reference
        // now. The right one was only read and still holds its own.
        RValue_Release(&c.left);
        RValue_Release(&c.right);
    }
}

// The forms that write a fresh result leave their operands alone.
TEST_F(ValueArith, FreshResultsLeaveOperands)
{
    RValue a = String("ab");
    RValue b = String("cd");
    RValue result;
    RValue_Add(&result, &a, &b);
    EXPECT_EQ(Describe(result), "string:abcd");
    EXPECT_EQ(Describe(a), "string:ab");
    // Both counts are still 1, so the joined text is in a record of its own and neither operand
    // was left with an extra reference.
    EXPECT_EQ(a.pRefString->count, 1);
    EXPECT_EQ(b.pRefString->count, 1);
    // The string has to be given back before the next call writes over the same variable. The
    // numbers written after it hold no record and can simply be overwritten.
    RValue_Release(&result);

    RValue seven = Int32(7);
    RValue two = Int32(2);
    RValue_Mul(&result, &seven, &two);
    EXPECT_EQ(Describe(result), "int32:14");
    RValue_Div(&result, &seven, &two);
    EXPECT_EQ(Describe(result), "int32:3");
    EXPECT_EQ(Describe(seven), "int32:7");

    // A result that is also the right operand is read before it is written.
    RValue right = Real(4);
    // Works out 7 - 4 in place. If the result were cleared or given its kind before the right
    // operand was read, the 4 would be lost.
    RValue_Sub(&right, &seven, &right);
    EXPECT_EQ(Describe(right), "int32:3");
    EXPECT_EQ(errors.Take(), "");
    RValue_Release(&a);
    RValue_Release(&b);
}

// An array operand converts its element 0; as a left operand it is invalid,
// and the copy that becomes the result belongs to the result.
TEST_F(ValueArith, ArrayOperands)
{
    RValue array = kUndefined;
    RValue two = Real(2);
    RValue_SetIndexed(&array, &two, 0);
    RValue result;
    // The array counts as its element 0, so this is 1 + 2.
    RValue_DoubleAdd(&result, 1, &array);
    EXPECT_EQ(Describe(result), "number:3");

    RValue owner = kUndefined;
    RValue_SetIndexed(&owner, &two, 0);
    RValue_Release(&array); // the copy below finds the record without owner
    RValue holder;
    RValue_CopyConstruct(&holder, &owner);
    // Comes after the copy, so the record lives on through holder. Its owner pointer no longer
    // names the released variable, which leaves the record shared by nobody and owned by nobody.
    RValue_Release(&owner);
    ASSERT_EQ(holder.pRefArray->owner, nullptr);
    RValue_Add(&result, &holder, &two);
    EXPECT_NE(errors.Take().find("invalid type for += lhs={ { 2 },  } (type=2), rhs=2 (type=0)"),
              std::string::npos);
    EXPECT_EQ(result.pRefArray, holder.pRefArray);
    // The record had no owner, so copying the left operand into the result gives it one. That must
    // be the caller's variable: had the copy been made in a temporary first, the record would name
    // a variable that no longer exists.
    EXPECT_EQ(result.pRefArray->owner, &result);
    RValue_Release(&result);
    RValue_Release(&holder);
}

// AddInt, SubInt and AddFloat keep the kind of the value. MulInt and DivDouble give a real even
// for an int32, so 3 times 2 is "number:6", unlike RValue_Mul on two int32 values. With the plain
// number on the left the result is a real as well, and dividing by an int32 zero then gives inf
// without a report. Undefined passes through AddInt silently, while a string is kept and reported.
TEST_F(ValueArith, FormsWithAPlainNumber)
{
    using Form = void (*)(RValue * result, const RValue* value);
    struct Case {
        const char* name;
        // The lambdas fix the plain number, which lets forms with different number types, and with
        // the number on either side, share one signature.
        Form form;
        RValue value;
        const char* expected;
        const char* report;
    } cases[] = {
        {"real AddInt", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, 2); }, Real(0.5),
         "number:2.50", nullptr},
        {"bool AddInt stays bool", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, 2); },
         Bool(1), "bool:1", nullptr},
        {"int32 AddInt wraps", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, 1); },
         Int32(kInt32Max), "int32:-2147483648", nullptr},
        {"int64 AddInt", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, -1); }, Int64(0),
         "int64:-1", nullptr},
        {"undefined AddInt", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, 1); }, kUndefined,
         "undefined:undefined", nullptr},
        {"string AddInt", [](RValue* r, const RValue* v) { RValue_AddInt(r, v, 1); }, String("x"),
         "string:x", "unable to add a number to string"},
        {"int32 AddFloat truncates",
         [](RValue* r, const RValue* v) { RValue_AddFloat(r, v, 2.9f); }, Int32(2), "int32:4",
         nullptr},
        {"int64 AddFloat truncates",
         [](RValue* r, const RValue* v) { RValue_AddFloat(r, v, -2.9f); }, Int64(2), "int64:0",
         nullptr},
        {"real AddFloat", [](RValue* r, const RValue* v) { RValue_AddFloat(r, v, 0.5f); }, Real(1),
         "number:1.50", nullptr},
        {"string AddFloat", [](RValue* r, const RValue* v) { RValue_AddFloat(r, v, 1.0f); },
         String("x"), "string:x", "unable to add a number to string"},
        {"int32 SubInt", [](RValue* r, const RValue* v) { RValue_SubInt(r, v, 2); }, Int32(5),
         "int32:3", nullptr},
        {"string SubInt", [](RValue* r, const RValue* v) { RValue_SubInt(r, v, 2); }, String("x"),
         "string:x", "invalid type for -= lhs=x (type=1), rhs=2 (type=0)"},
        {"int32 DivDouble", [](RValue* r, const RValue* v) { RValue_DivDouble(r, v, 2); }, Int32(7),
         "number:3.50", nullptr},
        {"int32 MulInt becomes real", [](RValue* r, const RValue* v) { RValue_MulInt(r, v, 2); },
         Int32(3), "number:6", nullptr},
        {"real MulDouble", [](RValue* r, const RValue* v) { RValue_MulDouble(r, v, 1.5); }, Real(2),
         "number:3", nullptr},
        {"IntAdd string", [](RValue* r, const RValue* v) { RValue_IntAdd(r, 1, v); }, String("2"),
         "number:3", nullptr},
        {"FloatAdd real", [](RValue* r, const RValue* v) { RValue_FloatAdd(r, 0.5f, v); }, Real(1),
         "number:1.50", nullptr},
        {"DoubleAdd undefined", [](RValue* r, const RValue* v) { RValue_DoubleAdd(r, 1, v); },
         kUndefined, "number:1", nullptr},
        {"IntSub real", [](RValue* r, const RValue* v) { RValue_IntSub(r, 1, v); }, Real(0.5),
         "number:0.50", nullptr},
        {"DoubleSub int32", [](RValue* r, const RValue* v) { RValue_DoubleSub(r, 10, v); },
         Int32(4), "number:6", nullptr},
        {"IntMul bool", [](RValue* r, const RValue* v) { RValue_IntMul(r, 2, v); }, Bool(1),
         "number:2", nullptr},
        {"DoubleMul int64", [](RValue* r, const RValue* v) { RValue_DoubleMul(r, 2, v); }, Int64(3),
         "number:6", nullptr},
        {"DoubleDiv int32 0", [](RValue* r, const RValue* v) { RValue_DoubleDiv(r, 1, v); },
         Int32(0), "number:inf", nullptr},
    };
    for (Case& c : cases) {
        // A new variable in each round, as these forms write their result without needing a valid
        // value there beforehand.
        RValue result;
        c.form(&result, &c.value);
        EXPECT_EQ(Describe(result), c.expected) << c.name;
        std::string reported = errors.Take();
        if (c.report == nullptr)
            EXPECT_EQ(reported, "") << c.name;
        else
            EXPECT_NE(reported.find(c.report), std::string::npos) << c.name << ": " << reported;
        // A refused string comes back as the result, with a reference besides the one in the
        // case's value, so both are released.
        RValue_Release(&result);
        RValue_Release(&c.value);
    }
}

// ---------------------------------------------------------------------------
// Comparison

TEST(ValueCompare, PairsOfKinds)
{
    VVObjectBase object;
    RValue objectValue = Of(VALUE_OBJECT, reinterpret_cast<intptr_t>(&object));
    RValue array = kUndefined;
    RValue one = Real(1);
    RValue_SetIndexed(&array, &one, 0);
    RValue sameArray;
    RValue_CopyConstruct(&sameArray, &array);
    RValue otherArray = kUndefined;
    // Holds the same content as array but in a record of its own. Arrays compare equal only when
    // they share the record, so this one gives 1 while sameArray gives 0.
    RValue_SetIndexed(&otherArray, &one, 0);
    // Only the addresses are used, so the cells need no values. Elements of one array are certain
    // to be ordered, which makes low the smaller address.
    int cells[2];
    RValue low = Of(VALUE_PTR, reinterpret_cast<intptr_t>(&cells[0]));
    RValue high = Of(VALUE_PTR, reinterpret_cast<intptr_t>(&cells[1]));

    struct Case {
        const char* name;
        // The pair of kinds decides the precision. Real against int32 compares in single
        // precision, where 16777217 rounds to 16777216 and so equals it. Against an int64 the real
        // is cut to an integer instead: 2.9 equals 2, and 2^53 + 1 stays different from 2^53. A
        // real and a string are not converted to each other: 1 is below "1".
        RValue a, b;
        // 0 means equal and -1 less, but 1 means greater or not comparable. NaN against 1 gives 1
        // in both orders, as does a missing text against "x", and an object or null gives 1 even
        // against itself. Swapping the operands therefore need not flip the sign. Pointers run the
        // other way from numbers: the lower address gives 1.
        int expected;
        // 0.1 + 0.2 lies about 5.6e-17 above 0.3, which the usual tolerance treats as equal. The
        // row that passes 0.0 sees the difference and expects 1.
        double tolerance = g_MathEpsilon;
    } cases[] = {
        {"0.1 + 0.2 vs 0.3", Real(0.1 + 0.2), Real(0.3), 0},
        {"0.1 + 0.2 vs 0.3 exactly", Real(0.1 + 0.2), Real(0.3), 1, 0.0},
        {"1 vs 2", Real(1), Real(2), -1},
        {"2 vs 1", Real(2), Real(1), 1},
        {"NaN vs 1", Real(kNaN), Real(1), 1},
        {"1 vs NaN", Real(1), Real(kNaN), 1},
        {"bool vs real", Bool(1), Real(1), 0},
        {"int32 2^24 + 1 vs real 2^24", Int32(16777217), Real(16777216), 0},
        {"real 2^24 vs int32 2^24 + 1", Real(16777216), Int32(16777217), 0},
        {"real vs int32 in single precision", Real(1.5), Int32(2), -1},
        {"bool 1.9 vs int32 1", Bool(1.9), Int32(1), 0},
        {"int32 vs bool", Int32(0), Bool(1), -1},
        {"int32 extremes", Int32(kInt32Min), Int32(1), -1},
        {"int32 extremes reversed", Int32(kInt32Max), Int32(-1), 1},
        {"int32 vs int64", Int32(-1), Int64(int64_t(1) << 40), -1},
        {"int64 extremes", Int64(kInt64Max), Int64(kInt64Min), 1},
        {"int64 2^53 + 1 vs real 2^53", Int64((int64_t(1) << 53) + 1), Real(9007199254740992.0), 1},
        {"real 2.9 vs int64 2", Real(2.9), Int64(2), 0},
        {"strings", String("abc"), String("abd"), -1},
        {"strings reversed", String("b"), String("a"), 1},
        {"equal strings", String("same"), String("same"), 0},
        {"bytes compare unsigned", String("\xC3\xA9"), String("z"), 1},
        // Texts holding zero bytes compare over their whole length.
        {"zero byte, then different", Bytes({"a\0b", 3}), Bytes({"a\0c", 3}), -1},
        {"zero byte, then more", Bytes({"a\0b", 3}), String("a"), 1},
        {"zero bytes alike", Bytes({"a\0b", 3}), Bytes({"a\0b", 3}), 0},
        {"no text vs empty", String(nullptr), String(""), 0},
        {"no text vs no text", String(nullptr), String(nullptr), 0},
        {"no text vs text", String(nullptr), String("x"), 1},
        {"text vs no text", String("x"), String(nullptr), 1},
        {"string without record", Of(VALUE_STRING, 0), Of(VALUE_STRING, 0), 1},
        {"real vs string", Real(1), String("1"), -1},
        {"string vs real", String("1"), Real(1), 1},
        {"undefined vs undefined", kUndefined, kUndefined, 0},
        {"real vs undefined", Real(0), kUndefined, -1},
        {"null vs null", Of(VALUE_NULL, 0), Of(VALUE_NULL, 0), 1},
        {"object with itself", objectValue, objectValue, 1},
        {"object vs real", objectValue, Real(0), 1},
        {"same array", array, sameArray, 0},
        {"other array", array, otherArray, 1},
        {"arrays without record", Of(VALUE_ARRAY, 0), Of(VALUE_ARRAY, 0), 1},
        {"ptr below", low, high, 1},
        {"ptr above", high, low, -1},
        {"same ptr", low, low, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(RValue_Compare(&c.a, &c.b, c.tolerance), c.expected) << c.name;
        // Only strings were made for a single row. The array rows are plain copies of the
        // variables above, some used in several rows, and their references are given back once
        // after the loop.
        if (RValue_Kind(&c.a) == VALUE_STRING) RValue_Release(&c.a);
        if (RValue_Kind(&c.b) == VALUE_STRING) RValue_Release(&c.b);
    }
    RValue_Release(&sameArray);
    RValue_Release(&otherArray);
    RValue_Release(&array);
}

} // namespace
