#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/StringBuilder.h"
#include "foundation/TextBuffer.h"

namespace {

struct GrowthStep {
    const char* piece;
    size_t capacity;
    size_t length;
};

// One growth story for both text types: 1.5 x the old capacity while that
// holds length + n, else 1.5 x (length + n); no growth while the piece fits.
const GrowthStep kGrowth[] = {
    {"abc", 6, 3},                   // empty: 1.5 x 4
    {"defgh", 9, 8},                 // 1.5 x 6 = 9, not below 3 + 6
    {"0123456789012345678", 42, 27},  // 1.5 x 9 = 13 is below 8 + 20: 1.5 x 28
    {"", 42, 27},
    {nullptr, 42, 27},
    {"0123456789abc", 42, 40},       // exactly the free bytes
    {"e", 63, 41},
};

// Runs the growth story, then frees the text and checks it is empty again.
template <typename Text, typename Append, typename Free>
void CheckGrowthAndFree(Append append, Free release, const char* kind)
{
    Text text;
    std::string expected;
    for (const GrowthStep& step : kGrowth) {
        append(text, step.piece);
        if (step.piece != nullptr) expected += step.piece;
        SCOPED_TRACE(std::string(kind) + " after \"" + (step.piece ? step.piece : "(null)") + "\"");
        EXPECT_EQ(text.capacity, step.capacity);
        EXPECT_EQ(text.length, step.length);
        EXPECT_EQ(text.text, expected);
    }
    release(text);
    EXPECT_EQ(text.text, nullptr) << kind;
    EXPECT_EQ(text.capacity, 0u) << kind;
    EXPECT_EQ(text.length, 0u) << kind;
}

TEST(TextBuffer, GrowsByHalfAgain)
{
    CheckGrowthAndFree<TextBuffer>(TextBuffer_Append, TextBuffer_Free, "TextBuffer");
}

TEST(StringBuilder, GrowsByHalfAgain)
{
    CheckGrowthAndFree<StringBuilder>(StringBuilder_Append, StringBuilder_Free, "StringBuilder");
}

TEST(TextBuffer, ReserveGivesTheWritePosition)
{
    TextBuffer buffer;
    TextBuffer_Append(buffer, "ab");
    char* end = TextBuffer_Reserve(buffer, 100);
    EXPECT_EQ(end, buffer.text + 2);
    EXPECT_GE(buffer.capacity, 102u);
    EXPECT_STREQ(buffer.text, "ab");  // the old text moved with the block
    TextBuffer_Free(buffer);
}

TEST(TextBuffer, AppendIntWritesDecimal)
{
    TextBuffer buffer;
    for (int n : {0, -17, 305, INT_MAX, INT_MIN}) {
        TextBuffer_AppendInt(buffer, n);
        TextBuffer_Append(buffer, " ");
    }
    EXPECT_STREQ(buffer.text, "0 -17 305 2147483647 -2147483648 ");
    EXPECT_EQ(buffer.length, std::strlen(buffer.text));
    TextBuffer_Free(buffer);
}

TEST(StringBuilder, AppendFFormatsTextsOfAnyLength)
{
    std::string longText(5000, 'q');
    longText[4999] = 'Q';
    StringBuilder builder;
    StringBuilder_Append(builder, "[");
    StringBuilder_AppendF(builder, "%d items", 3);
    StringBuilder_AppendF(builder, "%s", "");
    StringBuilder_AppendF(builder, "<%s>", longText.c_str());  // many rounds of growth
    StringBuilder_AppendF(builder, "%c%05.1f]", ':', 2.25);
    std::string expected = "[3 items<" + longText + ">:002.2]";
    EXPECT_EQ(builder.text, expected);
    EXPECT_EQ(builder.length, expected.size());
    EXPECT_GT(builder.capacity, builder.length);
    StringBuilder_Free(builder);
}

}  // namespace
