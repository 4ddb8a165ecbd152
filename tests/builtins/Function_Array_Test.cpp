// The kind, conversion and array builtins, called by name as compiled code
// calls them: the array arguments are the test's own variables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "code/Function_Math.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

namespace {

RValue R(double d)
{
    return MakeReal(d);
}

// The value holds a string reference, so whoever keeps it has to release it.
RValue T(std::string_view text)
{
    return MakeText(text);
}

// Sets a true boolean kind rather than the number 0 or 1, since is_bool and typeof tell the two
// apart.
RValue B(bool b)
{
    RValue v;
    RValue_SetBool(&v, b);
    return v;
}

// A variable holding a one-row array of the values, owned by the variable.
class ArrayVariable {
public:
    // Makes the record with this variable as its owner, then stores the elements from index 0 up.
    // Without elements the array has no rows at all, which the tests of empty arrays count on.
    explicit ArrayVariable(std::vector<RValue> elements = {})
    {
        // Gives the storage a definite state before the array kind and record are put into it.
        RValue_SetUndefined(&m_value);
        m_value.kind = VALUE_ARRAY;
        m_value.pRefArray = Array_Create(&m_value);
        for (size_t i = 0; i < elements.size(); ++i) {
            RValue_SetIndexed(&m_value, &elements[i], int32_t(i));
            // The stored element has its own reference by now, so the one passed in is given up.
            // Callers can therefore hand over fresh texts and shared arrays without releasing
            // them.
            RValue_Release(&elements[i]);
        }
    }
    // A second variable sharing the array of another (b = a).
    static ArrayVariable SharedWith(const ArrayVariable& other)
    {
        // Starts out with an empty array of its own, which the assignment then replaces with a
        // reference to the other's record.
        ArrayVariable shared;
        RValue_Assign(&shared.m_value, &other.m_value);
        return shared;
    }
    // Takes a second reference instead of emptying the source. The source stays valid and gives up
    // its own reference in its destructor.
    ArrayVariable(ArrayVariable&& other) noexcept
    {
        RValue_SetUndefined(&m_value);
        RValue_Assign(&m_value, &other.m_value);
    }
    ~ArrayVariable() { RValue_Release(&m_value); }
    // No silent copies: a second holder has to be made on purpose, through SharedWith or Share, so
    // the tests know who shares a record.
    ArrayVariable(const ArrayVariable&) = delete;
    ArrayVariable& operator=(const ArrayVariable&) = delete;

    // Taking the address yields the inner value, so a variable can be written as &a in an argument
    // list, as compiled code passes its own variable. The address of the wrapper itself needs
    // std::addressof.
    RValue* operator&() { return &m_value; }
    // Tests compare this pointer to tell whether two variables still share one array or a copy was
    // made.
    const RefArray* Record() const { return m_value.pRefArray; }

    // Row 0 as "v1,v2,...".
    std::string Row0() const { return Row(0); }
    // Gives an empty text for a row that does not exist as well as for one without elements, so
    // tests that care also check the row count. The row must not be negative.
    std::string Row(int32_t row) const
    {
        std::string text;
        const RefArray* record = m_value.pRefArray;
        if (record == nullptr || row >= record->rowCount) return text;
        for (int32_t c = 0; c < record->rows[row].length; ++c) {
            if (c > 0) text += ',';
            text += DescribeValue(record->rows[row].elements[c]);
        }
        return text;
    }

private:
    RValue m_value;
};

// A counted copy of the variable's array, to store as an element.
RValue Share(ArrayVariable& variable)
{
    // Constructed rather than assigned, because the new value holds nothing yet that could be
    // released.
    RValue copy;
    RValue_CopyConstruct(&copy, &variable);
    return copy;
}

// Calls with the variables' own values for the arrays, made values else.
RValue CallWith(const char* name, std::vector<RValue*> args)
{
    // Pointers are passed on, so a builtin that writes to its array argument changes the test's
    // own variable and not a temporary.
    return CallBuiltinWith(name, std::move(args));
}

// Takes over the result: the text is made first and then the value released, so the caller must
// not use or release it again.
std::string Describe(RValue result)
{
    std::string text = DescribeValue(result);
    RValue_Release(&result);
    return text;
}

class ArrayBuiltins : public testing::Test {
protected:
    // Sets the epsilon to 1e-10, the value that the equality cases are chosen around, so a change
    // to it cannot carry over into another test.
    void TearDown() override { g_MathEpsilon = 1e-10; }
    BuiltinRegistryScope m_registry;
};

TEST_F(ArrayBuiltins, KindsAndConversions)
{
    ArrayVariable numbers({R(4), R(5)});
    // A plain copy that does not count as a reference. It may be used in several cases below, but
    // must never be released.
    RValue numbersValue = *&numbers;
    // Converting an array takes its first element, so [4, 5] gives 4. Conversion to int64 cuts
    // towards zero, so -3.9 gives -3, and text that is no number gives 0.
    struct Case {
        const char* name;
        RValue arg;
        std::string expected;
    } cases[] = {
        {"is_real", R(5), "1"},
        {"is_bool", R(5), "0"},
        {"is_bool", B(true), "1"},
        {"is_string", T("x"), "1"},
        {"is_array", numbersValue, "1"},
        {"is_undefined", MakeUndefined(), "1"},
        {"is_real", MakeUndefined(), "0"},
        {"typeof", MakeUndefined(), "'undefined'"},
        {"typeof", R(1), "'number'"},
        {"typeof", B(false), "'bool'"},
        {"typeof", numbersValue, "'array'"},
        {"real", T("12.5"), "12.5"},
        {"real", T("not a number"), "0"},
        {"real", B(true), "1"},
        {"real", numbersValue, "4"},
        {"bool", R(0.7), "true"},
        {"bool", T("0.2"), "false"},
        {"int64", R(-3.9), "int64:-3"},
        {"int64", T("42"), "int64:42"},
        {"ptr", R(16), "ptr"},
    };
    for (Case& c : cases) {
        RValue* arg = &c.arg;
        EXPECT_EQ(Describe(CallWith(c.name, {arg})), c.expected) << c.name;
    }
    // Only the strings are owned by the table. Releasing the array values too would drop
    // references that belong to the variable above.
    for (Case& c : cases)
        if (RValue_Kind(&c.arg) == VALUE_STRING) RValue_Release(&c.arg);
    // The marks a container puts in the kind word make the value no real.
    RValue marked = R(1);
    marked.kind |= 0x40000000u;
    EXPECT_EQ(Describe(CallWith("is_real", {&marked})), "0");
}

// real() of an array reads element 0 without writing the caller's array,
// not even to make a missing element 0.
TEST_F(ArrayBuiltins, ConvertingAnArrayLeavesItAlone)
{
    ArrayVariable empty;
    EXPECT_EQ(Describe(CallWith("real", {&empty})), "0");
    // Still no rows, so reading the missing element did not create it.
    EXPECT_EQ(empty.Record()->rowCount, 0);
    ArrayVariable numbers({R(2), R(3)});
    ArrayVariable shared = ArrayVariable::SharedWith(numbers);
    EXPECT_EQ(Describe(CallWith("real", {&shared})), "2");
    // The two variables still hold one record, so the conversion did not split them.
    EXPECT_EQ(shared.Record(), numbers.Record());
}

TEST_F(ArrayBuiltins, LengthsAndReads)
{
    ArrayVariable a({R(1), T("two"), R(3)});
    RValue other = R(5);
    // Row 0 is the single row here, so 1 and -1 name rows that do not exist and 40 is a column far
    // past the end.
    RValue one = R(1), minusOne = R(-1), two = R(2), zero = R(0), far = R(40);
    EXPECT_EQ(Describe(CallWith("array_length_1d", {&a})), "3");
    // A value that is no array has length 0 rather than causing an error.
    EXPECT_EQ(Describe(CallWith("array_length_1d", {&other})), "0");
    EXPECT_EQ(Describe(CallWith("array_length_2d", {&a, &zero})), "3");
    EXPECT_EQ(Describe(CallWith("array_length_2d", {&a, &minusOne})), "0");
    EXPECT_EQ(Describe(CallWith("array_length_2d", {&a, &one})), "0");
    EXPECT_EQ(Describe(CallWith("array_height_2d", {&a})), "1");
    // A second argument is one too many for this builtin, and the answer is 0 although the array
    // has a row.
    EXPECT_EQ(Describe(CallWith("array_height_2d", {&a, &one})), "0");
    EXPECT_EQ(Describe(CallWith("array_get", {&a, &one})), "'two'");
    EXPECT_EQ(Describe(CallWith("array_get", {&other, &one})), "undefined");
    EXPECT_EQ(Describe(CallWith("array_get_2D", {&a, &zero, &two})), "3");
    // A missing row or column reads as 0 here, with no error. The one-index array_get treats a bad
    // index as fatal, as the misuse test below shows.
    EXPECT_EQ(Describe(CallWith("array_get_2D", {&a, &one, &two})), "0");
    EXPECT_EQ(Describe(CallWith("array_get_2D", {&a, &zero, &far})), "0");
    // Without the column there is nothing to read, so the result is undefined rather than 0.
    EXPECT_EQ(Describe(CallWith("array_get_2D", {&a, &zero})), "undefined");
}

TEST_F(ArrayBuiltins, WritesGrowTheArrayTheCallerHolds)
{
    ArrayVariable a({R(1), R(2)});
    RValue five = R(5), one = R(1), zero = R(0), nine = R(9), minus = R(-1);
    // Writing index 5 of a two-element array fills the gap, indexes 2 to 4, with 0.
    EXPECT_EQ(Describe(CallWith("array_set", {&a, &five, &one})), "undefined");
    EXPECT_EQ(a.Row0(), "1,2,0,0,0,1");
    // The post form answers with the value from before the write, here the 1 at index 0, and the
    // pre form with the value just written.
    EXPECT_EQ(Describe(CallWith("array_set_post", {&a, &zero, &nine})), "1");
    EXPECT_EQ(Describe(CallWith("array_set_pre", {&a, &one, &nine})), "9");
    EXPECT_EQ(a.Row0(), "9,9,0,0,0,1");
    // A negative index writes nothing and reports nothing.
    EXPECT_EQ(Describe(CallWith("array_set", {&a, &minus, &five})), "undefined");
    EXPECT_EQ(a.Row0(), "9,9,0,0,0,1");

    RValue row = R(2), column = R(1);
    // Row 2 does not exist yet, so the old value is given as 0. The write adds rows 1 and 2, and
    // leaves row 1 empty because nothing was stored there.
    EXPECT_EQ(Describe(CallWith("array_set_2D_post", {&a, &row, &column, &five})), "0");
    EXPECT_EQ(Describe(CallWith("array_set_2D_pre", {&a, &row, &column, &nine})), "9");
    CallWith("array_set_2D", {&a, &zero, &zero, &five});
    EXPECT_EQ(a.Record()->rowCount, 3);
    EXPECT_EQ(a.Row(1), "");
    EXPECT_EQ(a.Row(2), "0,9");
    EXPECT_EQ(a.Row0(), "5,9,0,0,0,1");
}

// The set forms and array_copy write into the array their first argument
// holds, whichever variable passes it: every variable sharing that array sees
// the change, and no copy is made.
TEST_F(ArrayBuiltins, WritesGoIntoTheSharedArrayForEveryHolder)
{
    RValue zero = R(0), one = R(1), two = R(2), seven = R(7), nine = R(9);
    ArrayVariable source({R(8)});
    // Each row lists the arguments that follow the array, with what rows 0 and 1 should hold
    // afterwards. In the last case one element of the source, the 8, is copied to index 2.
    struct Case {
        const char* name;
        std::vector<RValue*> args;  // after the array
        std::string row0, row1;
    } cases[] = {
        {"array_set", {&zero, &nine}, "9,2,3", ""},
        {"array_set_pre", {&one, &nine}, "1,9,3", ""},
        {"array_set_post", {&two, &nine}, "1,2,9", ""},
        {"array_set_2D", {&one, &zero, &seven}, "1,2,3", "7"},
        {"array_set_2D_pre", {&zero, &two, &seven}, "1,2,7", ""},
        {"array_set_2D_post", {&zero, &zero, &seven}, "7,2,3", ""},
        {"array_copy", {&two, &source, &zero, &one}, "1,2,8", ""},
    };
    for (const Case& c : cases) {
        for (bool throughOwner : {false, true}) {
            // A new pair for each round, because the call under test writes into the array.
            ArrayVariable owner({R(1), R(2), R(3)});
            ArrayVariable sharer = ArrayVariable::SharedWith(owner);
            std::vector<RValue*> args = {throughOwner ? &owner : &sharer};
            args.insert(args.end(), c.args.begin(), c.args.end());
            RValue result = CallWith(c.name, args);
            RValue_Release(&result);
            const std::string where =
                std::string(c.name) + (throughOwner ? " through the owner" : " through a sharer");
            // The same record on both sides shows that the write did not give the caller a private
            // copy.
            EXPECT_EQ(owner.Record(), sharer.Record()) << where;
            // Rows are joined with a slash, so writing 7 to row 1 must read "1,2,3/7".
            EXPECT_EQ(owner.Row0() + "/" + owner.Row(1), c.row0 + "/" + c.row1) << where;
            EXPECT_EQ(sharer.Row0() + "/" + sharer.Row(1), c.row0 + "/" + c.row1) << where;
        }
    }
}

TEST_F(ArrayBuiltins, EqualityComparesContentWithinTheEpsilon)
{
    // Two separate arrays with equal content, to show that nested arrays are compared by record
    // and not element by element.
    ArrayVariable inner1({R(1)});
    ArrayVariable inner2({R(1)});
    struct Case {
        const char* name;
        ArrayVariable a, b;
        bool expected;
    };
    // Filled with push_back, which can move each case in. An initializer list would have to copy
    // the variables, and that is not allowed.
    std::vector<Case> cases;
    cases.push_back({"equal contents", ArrayVariable({R(1), T("x")}), ArrayVariable({R(1), T("x")}), true});
    cases.push_back({"within epsilon", ArrayVariable({R(1)}), ArrayVariable({R(1 + 1e-12)}), true});
    cases.push_back({"beyond epsilon", ArrayVariable({R(1)}), ArrayVariable({R(1 + 1e-9)}), false});
    cases.push_back({"lengths", ArrayVariable({R(1)}), ArrayVariable({R(1), R(1)}), false});
    cases.push_back({"kinds", ArrayVariable({R(1)}), ArrayVariable({T("1")}), false});
    cases.push_back({"both empty", ArrayVariable(), ArrayVariable(), true});
    cases.push_back({"nested by identity", ArrayVariable({Share(inner1)}), ArrayVariable({Share(inner2)}), false});
    cases.push_back({"nested same", ArrayVariable({Share(inner1)}), ArrayVariable({Share(inner1)}), true});
    for (Case& c : cases) {
        // The overloaded operator gives the inner values, ready to be passed as arguments.
        RValue* a = &c.a;
        RValue* b = &c.b;
        EXPECT_EQ(Describe(CallWith("array_equals", {a, b})), c.expected ? "true" : "false") << c.name;
    }
    // The rows count too.
    ArrayVariable tall({R(1)});
    // Row 0 is the same in both arrays, so the extra row alone has to make them unequal.
    RValue row = R(1), zero = R(0);
    CallWith("array_set_2D", {&tall, &row, &zero, &zero});
    ArrayVariable flat({R(1)});
    EXPECT_EQ(Describe(CallWith("array_equals", {&tall, &flat})), "false");
}

TEST_F(ArrayBuiltins, CreateFillsEveryIndexBelowTheCount)
{
    // A count with an optional fill value; without one the elements are 0. Negative counts, minus
    // infinity and NaN give an empty array. Converting such doubles to an integer is undefined in
    // C++ when they do not fit, so they have to be caught before that.
    struct Case {
        std::vector<double> args;
        std::string row0;
    } cases[] = {
        {{3}, "0,0,0"},
        {{0}, ""},
        {{-2}, ""},
        {{-1e20}, ""},
        {{-INFINITY}, ""},
        {{NAN}, ""},
        {{2, 7}, "7,7"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(R(a));
        RValue made = CallBuiltin("array_create", args);
        ASSERT_EQ(RValue_Kind(&made), VALUE_ARRAY);
        std::string row0;
        const RefArray* record = made.pRefArray;
        // The row count is tested first because an array made with a count of zero has no row 0 to
        // look at.
        for (int32_t i = 0; record->rowCount > 0 && i < record->rows[0].length; ++i) {
            if (i > 0) row0 += ',';
            row0 += DescribeValue(record->rows[0].elements[i]);
        }
        EXPECT_EQ(row0, c.row0) << testing::PrintToString(c.args);
        RValue_Release(&made);
    }
    RValue text = CallBuiltin("array_create", {R(2), T("x")});
    // The elements share one string record instead of each holding a copy of the text.
    EXPECT_EQ(text.pRefArray->rows[0].elements[1].pRefString, text.pRefArray->rows[0].elements[0].pRefString);
    RValue_Release(&text);

    // Past one row the packed indexes run on into the next, with one
    // argument as with two: every index below the count names an element.
    for (bool withValue : {false, true}) {
        // One more than the 32000 elements a row holds, so the last one must land in row 1.
        std::vector<RValue> args = {R(32001)};
        if (withValue) args.push_back(R(0));
        RValue big = CallBuiltin("array_create", args);
        ASSERT_EQ(big.pRefArray->rowCount, 2) << withValue;
        EXPECT_EQ(big.pRefArray->rows[0].length, 32000) << withValue;
        EXPECT_EQ(big.pRefArray->rows[1].length, 1) << withValue;
        RValue_Release(&big);
    }
}

// array_copy takes the source's elements before it writes, so a copy within
// one array reads each element as it was, whichever way the ranges overlap.
TEST_F(ArrayBuiltins, CopyTakesTheSourceBeforeWriting)
{
    // Gives a fresh array for each case, since the copy changes it.
    auto letters = [] { return ArrayVariable({T("a"), T("b"), T("c"), T("d"), T("e")}); };
    // Source indexes that do not exist are passed over together with their destinations. From -2
    // with length 3, only index 0 exists, and it goes to destination 2. From 3 with length 10,
    // just 'd' and 'e' are there to copy.
    struct Case {
        const char* name;
        double destIndex, sourceIndex, length;
        std::string expected;
    } cases[] = {
        // Copied in place from the last element to the first, this would give
        // 'e','d','e','d','e': index 2 would take 'e' before index 0 reads it.
        {"down, overlapping", 0, 2, 3, "'c','d','e','d','e'"},
        {"up, overlapping", 2, 0, 3, "'a','b','a','b','c'"},
        {"past the source's end", 0, 3, 10, "'d','e','c','d','e'"},
        {"a length past the range", 0, 3, 1e20, "'d','e','c','d','e'"},
        {"a length past the range, moved up", 1, 0, 3e9, "'a','a','b','c','d','e'"},
        {"from before the start", 0, -2, 3, "'a','b','a','d','e'"},
        {"no length", 0, 1, 0, "'a','b','c','d','e'"},
        {"grows the destination", 4, 0, 2, "'a','b','c','d','a','b'"},
    };
    for (const Case& c : cases) {
        ArrayVariable array = letters();
        RValue di = R(c.destIndex), si = R(c.sourceIndex), length = R(c.length);
        // The same variable is both destination and source, which is what makes the ranges
        // overlap.
        CallWith("array_copy", {&array, &di, &array, &si, &length});
        EXPECT_EQ(array.Row0(), c.expected) << c.name;
    }
    // Missing source elements leave the destination's as they are.
    ArrayVariable dest({R(1), R(2), R(3)});
    ArrayVariable source({R(7), R(8)});
    RValue zero = R(0), three = R(3);
    CallWith("array_copy", {&dest, &zero, &source, &zero, &three});
    // Three were asked for and two exist, so the 3 at index 2 stays.
    EXPECT_EQ(dest.Row0(), "7,8,3");
}

TEST_F(ArrayBuiltins, MisuseIsAFatalError)
{
    ErrorCapture errors;
    ArrayVariable a({R(1)});
    RValue* array = &a;
    // One element above the limit: 2 to the power 26 is 67108864, and the count passed is
    // 67108865.
    RValue number = R(3), zero = R(0), ten = R(10), big = R(double((int64_t(1) << 26) + 1));
    // The message does not always carry the name that was called: the pre and post forms report as
    // array_set, and the 2D ones as array_set_2d in small letters.
    struct Case {
        const char* name;
        std::vector<RValue*> args;
        std::string message;
    } cases[] = {
        {"array_get", {array, &ten}, "array_get :: Index [0,10] out of range [1,1]"},
        {"array_set", {&number, &zero, &zero}, "array_set :: argument 0 is not an array"},
        {"array_set", {array, &zero}, "array_set :: takes 3 arguments"},
        // The kind is reported before the count.
        {"array_set", {&number, &zero}, "array_set :: argument 0 is not an array"},
        {"array_set_pre", {&number, &zero, &zero}, "array_set :: argument 0 is not an array"},
        {"array_set_2D", {array, &zero, &zero}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_post", {&number, &zero, &zero, &zero}, "array_set_2d :: argument 0 is not an array"},
        {"array_equals", {array}, "array_equals :: takes 2 arguments"},
        {"array_equals", {&number, array}, "array_equals :: argument 0 is not an array"},
        {"array_equals", {array, &number}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {array, &zero, array, &zero}, "array_copy :: takes 5 arguments"},
        {"array_copy", {&number, &zero, array, &zero, &ten}, "array_copy :: argument 0 is not an array"},
        {"array_copy", {array, &zero, &number, &zero, &ten}, "array_copy :: argument 2 is not an array"},
        {"array_create", {&big}, "array_create :: Illegal size 67108865 elements (at most 67108864)"},
    };
    // The captured error lets the call return, so the loop can go on to the next case.
    for (Case& c : cases) {
        RValue result = CallWith(c.name, c.args);
        RValue_Release(&result);
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
    }
    // A row that does not exist is reported with its length as -1.
    RValue beyond = R(64000);
    // With 32000 indexes to a row, 64000 names row 2, column 0, and the array has one row.
    CallWith("array_get", {array, &beyond});
    EXPECT_NE(errors.Take().find("array_get :: Index [2,0] out of range [1,-1]"), std::string::npos);
    // None of the failed calls above may have written to the array.
    EXPECT_EQ(a.Row0(), "1");
}

} // namespace
