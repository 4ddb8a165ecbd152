// Load-time fix-ups of bytecode and the pre-decoded handler arrays; source
// lines of bytecode positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/Code_Function.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Handlers.h"
#include "code/vm/VM_Image.h"
#include "code/vm/VM_Lines.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/ByteBuilder.h"
#include "support/ErrorCapture.h"
#include "support/VMAssembler.h"

namespace {

uint32_t WordAt(const ByteBuilder& b, size_t at)
{
    uint32_t w;
    std::memcpy(&w, b.data.data() + at, 4);
    return w;
}

class VMImage : public testing::Test {
protected:
    void SetUp() override { m_savedVersion = g_GameDataVersion; }
    void TearDown() override
    {
        g_GameDataVersion = m_savedVersion;
        VARI_Forget();
        Variable_FreeNameStorage();
        Function_Free();
    }
    ErrorCapture errors;

private:
    int m_savedVersion = 0;
};

TEST_F(VMImage, OldOpcodesAreRenumbered)
{
    // 0x13 was a compare (kind 3 now); a word with an operand steps over it by
    // the old sizes, in which type 7 has none.
    ByteBuilder code;
    code.u32(0x13550000 | 0xA0000000);
    code.u32(0x40020000);  // opcode 0 with an int operand
    code.u32(0x02000000);  // the operand: left alone
    code.u32(0x5D070000);  // opcode 29 with a type-7 "operand" of no size
    code.u32(0x02000000);
    Bytecode_Renumber(code.data.data(), int32_t(code.data.size()));
    EXPECT_EQ(WordAt(code, 0), 0xB5550300u) << "handler 21, kind 3, bits 29-31 kept";
    EXPECT_EQ(WordAt(code, 8), 0x02000000u);
    EXPECT_EQ(WordAt(code, 12), 0x5C070000u) << "opcode 29 is handler 28";
    EXPECT_EQ(WordAt(code, 16), 0x06000000u) << "opcode 2 is dup";
}

TEST_F(VMImage, VariableChainsGetTheirIds)
{
    g_GameDataVersion = 16;
    ByteBuilder data;
    data.u32(0);  // data offset 0 means no name
    const size_t name = data.text("hp");
    const size_t args = data.text("arguments");
    const size_t other = data.text("other_name");
    while (data.data.size() % 4 != 0) data.u8(0);
    // Three references: operands 16, 8 and 0 lead from r to r + 16 and r + 24.
    const size_t r = data.u32(0xC0000000);
    data.u32(0xB0000000 | 16);
    data.u32(0);
    data.u32(0);
    data.u32(0xC0000000);
    data.u32(8);
    data.u32(0xC0000000);
    data.u32(0);
    const size_t body = data.u32(2);
    data.u32(0);  // instance count 0 is taken as 2
    data.u32(1);
    data.u32(uint32_t(name));
    data.u32(uint32_t(-1));
    data.u32(0);
    data.u32(3);
    data.u32(uint32_t(r));
    // other_name is an instance variable; its entry of kind -6 takes the id it has.
    data.u32(uint32_t(other));
    data.u32(uint32_t(-1));
    data.u32(1);
    data.u32(0);
    data.u32(0);
    for (size_t text : {args, other}) {
        data.u32(uint32_t(text));
        data.u32(0);
        data.u32(uint32_t(-6));
        data.u32(0);
        data.u32(0);
    }
    ASSERT_TRUE(VARI_Load(data.Window(body, "VARI")));
    int32_t globals = 0, instances = 0;
    VARI_GetCounts(&globals, &instances);
    EXPECT_EQ(globals, 2);
    EXPECT_EQ(instances, 2);
    for (size_t at : {r + 4, r + 20, r + 28}) EXPECT_EQ(WordAt(data, at) & 0x0FFFFFFF, 100000u) << at;
    EXPECT_EQ(WordAt(data, r + 4) >> 28, 0xBu) << "the top bits stay";
    EXPECT_EQ(Variable_FindByScope("arguments", kVariableFindInstance), 100000 + 10000000);
    EXPECT_EQ(Variable_FindByScope("other_name", kVariableFindInstance), 100001);
}

TEST_F(VMImage, FunctionChainsGetTheirIds)
{
    Builtins_RegisterAll();
    g_GameDataVersion = 16;
    ByteBuilder data;
    data.u32(0);
    const size_t name = data.text("make_colour_rgb");
    while (data.data.size() % 4 != 0) data.u8(0);
    const size_t r = data.u32(0x59020003);
    data.u32(8);
    data.u32(0x59020003);
    data.u32(0);
    const size_t body = data.u32(1);
    data.u32(uint32_t(name));
    data.u32(2);
    data.u32(uint32_t(r));
    data.u32(0);  // no code-local names
    ASSERT_TRUE(FUNC_Load(data.Window(body, "FUNC"))) << errors.Take();
    int id = -1;
    ASSERT_TRUE(Function_Find("make_colour_rgb", &id));
    EXPECT_EQ(WordAt(data, r + 4), uint32_t(id));
    EXPECT_EQ(WordAt(data, r + 12), uint32_t(id));
}

TEST_F(VMImage, CallsArePreDecodedByTheirFunctionId)
{
    std::vector<uint8_t> words = VM_Assemble(R"(
        call.i 499999 0
        call.i 100005 0
        call.i 12 0
        call.i 500001 0
    )");
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size()));
    std::memcpy(block, words.data(), words.size());
    VMBuffer buffer(block, int32_t(words.size()), 0, 0);
    std::string reason;
    EXPECT_TRUE(VMBuffer_Predecode(&buffer, 0, &reason)) << reason;
    ASSERT_NE(buffer.m_pHandlers, nullptr);
    auto handler = [&](int i) { return reinterpret_cast<VMHandler>(buffer.m_pHandlers[i]); };
    EXPECT_EQ(handler(0), g_VMHandlers[VM_OP_CALL]);
    EXPECT_EQ(handler(1), &DoCallScript);
    EXPECT_EQ(handler(2), &DoCallBuiltin);
    EXPECT_EQ(handler(3), g_VMHandlers[VM_OP_CALL]);
    // Operands are stepped over: instruction n starts at word 2n.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer.m_pPositions[2 * i], i);
    EXPECT_EQ(buffer.m_pPositions[1], -1);
}

TEST_F(VMImage, EveryEntryOfOneBufferRecordsTheDeepestStackItReaches)
{
    // Three entries reach three variables: the first (byte 0) by itself, the
    // second (byte 40) by a branch into the first one's code, the third
    // (byte 56) through the very stack shapes the first one recorded.
    const std::string pushTwo = "push.int 2\nconv.i.v\npush.int 3\nconv.i.v\n";
    std::vector<uint8_t> words = VM_Assemble("push.int 1\nconv.i.v\n@join:\n" + pushTwo + "ret.v\n" +
                                             "push.int 1\nconv.i.v\nb @join\n" +
                                             "push.int 1\nconv.i.v\n" + pushTwo + "ret.v\n");
    ASSERT_EQ(words.size(), 96u);
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size()));
    std::memcpy(block, words.data(), words.size());
    VMBuffer buffer(block, int32_t(words.size()), 0, 0);
    for (int32_t entry : {0, 40, 56, 0}) {
        std::string reason;
        const VMBuffer::CheckedEntry* checked = VMBuffer_CheckedEntry(&buffer, entry, &reason);
        ASSERT_NE(checked, nullptr) << reason;
        EXPECT_EQ(checked->maxDepth, 3 * VM_EntrySize(VM_TYPE_VARIABLE)) << "entry " << entry;
    }
}

// The check takes the object entries of -9 and -10 from below the target as
// the access makes it: from the instruction or a constant on the stack, and
// with the instance offset (then an instance id, which has none). The
// pre-decoded store into a local steps over a target on the stack. A
// constant that an operation changes, in place or by a conversion, is no
// longer known: the access takes nothing below it.
TEST_F(VMImage, ObjectTargetsTakeTheirEntriesAsTheAccessMakesTheTarget)
{
    struct Case {
        const char* what;
        const char* source;
        size_t left;  // entries on the stack at the end of the code
    } cases[] = {
        {"-9 in the word", "push.v -13 0\npush.v -9 100000", 1},
        {"-9 in the word, instance offset", "push.v -13 0\nword 0x4005FFF7\nword 0xE00186A0", 2},
        {"-9 from the stack", "push.v -13 0\npush.e -9\npush.v stack 100000", 1},
        {"-9 from the stack, instance offset", "push.v -13 0\npush.e -9\nword 0x40050000\nword 0xC00186A0", 2},
        {"-10 from the stack", "push.v -13 0\npush.v -13 0\npush.i -10\npush.v stack 100000", 1},
        {"-10 from the stack, copied", "push.v -13 0\npush.v -13 0\npush.i -10\ndup.i 0\npopz.i\npush.v stack 100000",
         1},
        {"-9 from the stack into a local", "push.v -13 0\npush.v -13 0\npush.i -9\nword 0x4555FFF9\nword 0x800186A0",
         1},
        {"-9 negated, then inverted", "push.v -13 0\npush.v -13 0\npush.i -9\nneg.i\nnot.i\npush.v stack 100000", 3},
        {"-10 inverted, then negated", "push.v -13 0\npush.v -13 0\npush.i -10\nnot.i\nneg.i\npush.v stack 100000",
         3},
        {"-10 negated", "push.v -13 0\npush.v -13 0\npush.i -10\nneg.i\npush.v stack 100000", 3},
        {"-9 to a real and back", "push.v -13 0\npush.v -13 0\npush.i -9\nconv.i.d\nconv.d.i\npush.v stack 100000",
         3},
        {"-9 to a bool and back", "push.v -13 0\npush.v -13 0\npush.i -9\nconv.i.b\nconv.b.i\npush.v stack 100000",
         3},
        {"-9 as an int again", "push.v -13 0\npush.v -13 0\npush.i -9\nconv.i.i\npush.v stack 100000", 3},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> words = VM_Assemble(c.source);
        auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size()));
        std::memcpy(block, words.data(), words.size());
        VMBuffer buffer(block, int32_t(words.size()), 0, 0);
        std::string reason;
        ASSERT_NE(VMBuffer_CheckedEntry(&buffer, 0, &reason), nullptr) << c.what << ": " << reason;
        const int32_t end = buffer.m_pShapes[buffer.m_instructionCount];
        ASSERT_GE(end, 0) << c.what;
        EXPECT_EQ(buffer.m_stackShapes[size_t(end)].size(), c.left) << c.what;
    }
}

TEST(VMLines, LineNumbersHonourLineDirectives)
{
    auto entry = [](uint32_t offset) {
        static uint32_t words[2];
        words[0] = 0;
        words[1] = offset;
        return reinterpret_cast<const uint8_t*>(words);
    };
    const char* plain = "a = 1;\nb = 2;\nc = 3;\n";
    EXPECT_EQ(Code_GetLineNumber(entry(15), plain, nullptr), 3);
    EXPECT_EQ(Code_GetLineNumber(entry(999), plain, nullptr), 3) << "past the end: the last byte";
    EXPECT_EQ(Code_GetLineNumber(nullptr, plain, nullptr), -1);
    EXPECT_EQ(Code_GetLineNumber(entry(0), "", nullptr), -1);

    const char* joined = "\n#line obj_a_Step_0 10\nx = 1;\n";
    char* name = nullptr;
    EXPECT_EQ(Code_GetLineNumber(entry(26), joined, &name), 10);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "obj_a_Step_0");
    MemoryManager_Free(name);

    EXPECT_STREQ(Code_GetSourceLine(entry(9), plain), "b = 2;");
    EXPECT_STREQ(Code_GetSourceLine(nullptr, plain), "<unknown source line>");
    const std::string longLine(300, 'x');
    EXPECT_EQ(std::string(Code_GetSourceLine(entry(5), longLine.c_str())).size(), 255u);

    // The last entry not beyond the position.
    const uint32_t table[] = {0, 1, 8, 2, 20, 3};
    const CodeLineTable lines{reinterpret_cast<const uint8_t*>(table), 3};
    auto offsetAt = [&](int32_t position) {
        const uint8_t* e = Code_FindLineEntry(&lines, position);
        return e == nullptr ? -1 : int(reinterpret_cast<const uint32_t*>(e)[1]);
    };
    EXPECT_EQ(offsetAt(0), 1);
    EXPECT_EQ(offsetAt(19), 2);
    EXPECT_EQ(offsetAt(400), 3);
    const uint32_t late[] = {8, 1};
    const CodeLineTable lateLines{reinterpret_cast<const uint8_t*>(late), 1};
    EXPECT_EQ(Code_FindLineEntry(&lateLines, 4), nullptr);
}

} // namespace
