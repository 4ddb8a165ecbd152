// The containers' text form: the golden byte sequences of each kind written and
// read back byte for byte, the older and legacy encodings, the old colon form
// of maps, nested lists and maps carried whole, pointers stored as numbers, and
// a corpus of malformed texts that every reader refuses without change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Function_Table.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Ds_TextForm.h"
#include "data/Support_Stream.h"
#include "DsValues.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"

namespace {

// Takes a text from a writer.
std::string Take(char* text)
{
    // A null text becomes the word "(null)", so a writer that gave nothing shows up as a failed
    // comparison; building a std::string from a null pointer would be undefined.
    std::string taken = text != nullptr ? text : "(null)";
    // The text belongs to the caller once the writer returns, so it is freed here, after the copy
    // above has been made.
    MemoryManager_Free(text);
    return taken;
}

// T is deduced from both arguments, so a structure can be paired only with a writer of its own
// kind. Any writer with this signature fits, which lets one helper serve lists, maps, stacks,
// queues, grids and priorities.
template <typename T>
std::string Write(const T* structure, void (*writer)(const T*, char**))
{
    char* text = nullptr;
    writer(structure, &text);
    return Take(text);
}

std::string ListText(const CDS_List* l) { return Write(l, CDS_List_WriteText); }
std::string MapText(const CDS_Map* m) { return Write(m, CDS_Map_WriteText); }

// Turns the values into their descriptions, so that a whole list can be compared with a vector of
// strings in one expectation and a failure prints readable text.
std::vector<std::string> Contents(const CDS_List* list)
{
    std::vector<std::string> described;
    for (int32_t i = 0; i < list->m_Count; ++i) described.push_back(Describe(&list->m_pValues[i]));
    return described;
}

// Takes over the key and releases it once the search is done, so a call can pass Text("k")
// directly. "absent" means no entry was found, which keeps it apart from an entry whose value is
// undefined.
std::string Lookup(const CDS_Map* map, RValue key)
{
    const CDS_MapEntry* entry = CDS_Map_Find(map, &key);
    RValue_Release(&key);
    return entry != nullptr ? Describe(&entry->value) : "absent";
}

// Counts the slots of the list table that still hold a list. A destroyed list leaves a null slot
// within Count(), so Count() alone would not tell whether a list had leaked. Lists declared on a
// test's stack are not in the table and do not count.
int32_t LiveLists()
{
    int32_t live = 0;
    for (int32_t i = 0; i < g_DsLists.Count(); ++i) live += g_DsLists.Get(i) != nullptr ? 1 : 0;
    return live;
}

// Releases the caller's value after the list has taken it in, so a call can pass a fresh Text(...)
// without keeping a variable for it. Do not use the same string or array value again after the
// call.
void Add(CDS_List* list, RValue v)
{
    CDS_List_Add(list, &v);
    RValue_Release(&v);
}

// As with Add, both key and value are given up by the caller. A value that is needed afterwards
// has to go in through CDS_Map_Add directly.
void Put(CDS_Map* map, RValue key, RValue v)
{
    CDS_Map_Add(map, &key, &v);
    RValue_Release(&key);
    RValue_Release(&v);
}

// Containers declared in a test body are destroyed when the body ends, before TearDown runs;
// TearDown then empties the global tables of what the test stored there. The console capture is a
// member, so it outlives both steps.
class DsTextForm : public testing::Test {
protected:
    void TearDown() override { Ds_DestroyAll(); }
    ScopedConsoleCapture debug{g_pDebugConsole};
};

} // namespace

// The golden texts pin the layout itself, which a round trip alone cannot do: a writer and a
// reader that changed together would still agree with each other.
TEST_F(DsTextForm, GoldenTextsAreWrittenAndReadByteForByte)
{
    CDS_List empty;
    CDS_Stack one;
    const RValue realOne = Real(1);
    CDS_Stack_Push(&one, &realOne);
    CDS_List ab;
    Add(&ab, Text("ab"));
    // Two grids with the same number of cells but width and height exchanged, so a swap of the two
    // dimensions cannot go unnoticed.
    CDS_Grid wide(2, 1), tall(1, 2);
    const RValue a = Real(1), b = Real(2);
    CDS_Grid_SetCell(&wide, 1, 0, &b);
    // Cell (0, 0) of the tall grid is left untouched on purpose: its golden text shows that such a
    // cell is written as the real 0, a zero kind word followed by eight zero bytes.
    CDS_Grid_SetCell(&tall, 0, 1, &b);
    CDS_Grid_SetCell(&wide, 0, 0, &a);

    // Numbers are stored low byte first. The list of "ab" reads as the form number 2E010000, the
    // count 1, the kind 1 for a string, the length 2 and then the bytes 61 62. A real is the kind
    // 0 followed by its eight bytes, so 1 ends in F03F.
    struct Case {
        const char* what;
        std::string text;
        std::string golden;
    } cases[] = {
        {"empty list", ListText(&empty), "2E01000000000000"},
        {"stack of 1", Write(&one, CDS_Stack_WriteText), "660000000100000000000000000000000000F03F"},
        {"list of ab", ListText(&ab), "2E010000010000000100000002000000" "6162"},
        {"grid 2x1", Write(&wide, CDS_Grid_WriteText),
         "5A020000" "02000000" "01000000" "00000000000000000000F03F" "000000000000000000000040"},
        {"grid 1x2", Write(&tall, CDS_Grid_WriteText),
         "5A020000" "01000000" "02000000" "000000000000000000000000" "000000000000000000000040"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.golden) << c.what;

    // Each reads back into a fresh container of its kind and writes the same.
    CDS_List list;
    ASSERT_TRUE(CDS_List_ReadText(&list, cases[2].golden.c_str(), false));
    EXPECT_EQ(ListText(&list), cases[2].golden);
    CDS_Stack stack;
    ASSERT_TRUE(CDS_Stack_ReadText(&stack, cases[1].golden.c_str(), false));
    EXPECT_EQ(Write(&stack, CDS_Stack_WriteText), cases[1].golden);
    CDS_Grid grid(0, 0);
    // The grid starts with no cells at all, so its width and height can come only from the text.
    ASSERT_TRUE(CDS_Grid_ReadText(&grid, cases[3].golden.c_str(), false));
    EXPECT_EQ(Write(&grid, CDS_Grid_WriteText), cases[3].golden);
    // Lower-case digits read as well.
    ASSERT_TRUE(CDS_Grid_ReadText(&grid, "5a020000010000000200000000000000000000000000000000000000000000000000f03f",
                                  false));
    EXPECT_EQ(Describe(CDS_Grid_Cell(&grid, 0, 1)), "real 1");
    // A grid of no cells keeps its width, however large, and has no cells to walk.
    const char* wideEmpty = "5A020000" "FFFFFF7F" "00000000";
    // The width here is 2147483647 and the height 0. The product is 0, so no value follows, but a
    // reader or writer that looped over the columns first would run for a very long time.
    ASSERT_TRUE(CDS_Grid_ReadText(&grid, wideEmpty, false));
    EXPECT_EQ(Write(&grid, CDS_Grid_WriteText), wideEmpty);
}

TEST_F(DsTextForm, EveryKindRoundTripsItsValues)
{
    CDS_Queue queue;
    for (double d : {1.0, 2.0, 3.0}) {
        const RValue v = Real(d);
        CDS_Queue_Enqueue(&queue, &v);
    }
    RValue out = Undefined();
    // Taking 1 out before writing leaves a queue whose front is no longer its first slot. The copy
    // must then have the size 2 and the head 2.
    CDS_Queue_Dequeue(&queue, &out);
    CDS_Priority priority;
    const RValue low = Real(1), high = Real(9), u = Int32(-3);
    RValue t = Text("t");
    // Value and priority are deliberately unlike: "t" has priority 9 and -3 has priority 1. Mixing
    // up the two when reading would change what FindMax and FindMin give.
    CDS_Priority_Add(&priority, &t, &high);
    CDS_Priority_Add(&priority, &u, &low);
    RValue_Release(&t);
    CDS_Map map;
    Put(&map, Text("k"), Text("v"));
    Put(&map, Real(2), Int32(7));
    RValue big;
    // Outside the range of 32 bits, so the value survives only if all 64 bits are stored.
    RValue_SetInt64(&big, -5000000000LL);
    Put(&map, Text("big"), big);
    RValue truth;
    RValue_SetBool(&truth, true);
    Put(&map, Text("yes"), truth);
    Put(&map, Text("none"), Undefined());

    const std::string queueText = Write(&queue, CDS_Queue_WriteText);
    const std::string priorityText = Write(&priority, CDS_Priority_WriteText);
    const std::string mapText = MapText(&map);

    CDS_Queue queueBack;
    ASSERT_TRUE(CDS_Queue_ReadText(&queueBack, queueText.c_str(), false));
    EXPECT_EQ(CDS_Queue_Size(&queueBack), 2);
    EXPECT_EQ(Describe(CDS_Queue_Head(&queueBack)), "real 2");
    EXPECT_EQ(Write(&queueBack, CDS_Queue_WriteText), queueText);

    CDS_Priority priorityBack;
    ASSERT_TRUE(CDS_Priority_ReadText(&priorityBack, priorityText.c_str(), false));
    EXPECT_EQ(Describe(CDS_Priority_FindMax(&priorityBack)), "string t");
    EXPECT_EQ(Describe(CDS_Priority_FindMin(&priorityBack)), "int32 -3");

    CDS_Map mapBack;
    ASSERT_TRUE(CDS_Map_ReadText(&mapBack, mapText.c_str(), false));
    // Equal text asks for more than equal entries: the map read back must also give them in the
    // same order.
    EXPECT_EQ(MapText(&mapBack), mapText);
    EXPECT_EQ(Lookup(&mapBack, Text("k")), "string v");
    EXPECT_EQ(Lookup(&mapBack, Real(2)), "int32 7");
    EXPECT_EQ(Lookup(&mapBack, Text("big")), "int64 -5000000000");
    EXPECT_EQ(Lookup(&mapBack, Text("yes")), "bool true");
    EXPECT_EQ(Lookup(&mapBack, Text("none")), "undefined");
    RValue_Release(&out);
}

TEST_F(DsTextForm, ArraysAndPointersRoundTrip)
{
    RValue array = Undefined();
    const RValue one = Real(1);
    RValue word = Text("w");
    // The value starts undefined, and setting an indexed element is what turns it into an array.
    RValue_SetIndexed(&array, &one, Array_PackIndex(0, 0));
    // Row 1, column 2 is set with nothing before it in that row, so the array has two rows of
    // unequal length and a gap that must survive the trip.
    RValue_SetIndexed(&array, &word, Array_PackIndex(1, 2));
    CDS_List list;
    CDS_List_Add(&list, &array);
    // The list keeps the array alive from here on; the test's own hold on it is no longer needed.
    RValue_Release(&array);
    RValue_Release(&word);
    // A pointer is stored as its whole 64-bit value and reads back as a
    // number: bytes from outside never make a live pointer.
    int target = 0;
    RValue pointer;
    pointer.ptr = &target;
    // The owned flag makes this the hardest case: a pointer that came back with its kind and this
    // flag would be freed along with the list that read it.
    pointer.flags = VALUE_FLAG_OWNED;
    pointer.kind = VALUE_PTR;
    CDS_List_Add(&list, &pointer);

    CDS_List back;
    ASSERT_TRUE(CDS_List_ReadText(&back, ListText(&list).c_str(), false));
    ASSERT_EQ(back.m_Count, 2);
    RValue* copy = &back.m_pValues[0];
    ASSERT_EQ(RValue_Kind(copy), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(copy->pRefArray->rowCount, 2);
    EXPECT_EQ(Describe(Array_ElementForRead(copy, Array_PackIndex(0, 0))), "real 1");
    EXPECT_EQ(Describe(Array_ElementForRead(copy, Array_PackIndex(1, 2))), "string w");
    // Compares the raw kind word and not RValue_Kind, so leftover mark bits would fail here too.
    EXPECT_EQ(back.m_pValues[1].kind, uint32_t(VALUE_INT64));
    EXPECT_EQ(back.m_pValues[1].v64, int64_t(reinterpret_cast<intptr_t>(&target)));
    list.m_pValues[1].kind = VALUE_UNDEFINED;  // the test's int is not the list's to free
}

TEST_F(DsTextForm, OlderAndLegacyEncodings)
{
    // The texts differ in what follows a kind word. Under 301 a bool has no payload, so the count
    // 2 covers the bare word 0D000000 and then a real 1. Under 302 the bool carries a real, where
    // 1 gives true. A legacy value has all three fields whatever its kind: "q" is stored with a
    // real 0, and 2.5 with a text of length 0.
    struct Case {
        const char* what;
        const char* text;
        bool legacy;
        std::vector<std::string> values;
    } cases[] = {
        // 301: nothing follows a bool's word; the real after it is the next value.
        {"301 bool", "2D010000" "02000000" "0D000000" "00000000" "000000000000F03F", false, {"bool false", "real 1"}},
        {"302 bool", "2E010000" "01000000" "0D000000" "000000000000F03F", false, {"bool true"}},
        {"301 text", "2D010000" "01000000" "01000000" "01000000" "7A", false, {"string z"}},
        // 301: a nested mark or a reference kind never comes back as one.
        {"301 marks", "2D010000" "03000000" "00000040" "06000000" "03000000", false,
         {"undefined", "undefined", "int64 0"}},
        // Legacy: every value is a word, a real and a text.
        {"legacy", "2E010000" "02000000" "01000000" "0000000000000000" "01000000" "71"
                   "00000000" "0000000000000440" "00000000",
         true, {"string q", "real 2.5"}},
    };
    for (const Case& c : cases) {
        CDS_List list;
        ASSERT_TRUE(CDS_List_ReadText(&list, c.text, c.legacy)) << c.what;
        EXPECT_EQ(Contents(&list), c.values) << c.what;
    }
    // The empty list's text is no stack: refused, the stack kept.
    CDS_Stack stack;
    const RValue keep = Real(4);
    // The stack needs a value beforehand, since a refused read that emptied it could not be told
    // from one that left it alone.
    CDS_Stack_Push(&stack, &keep);
    EXPECT_FALSE(CDS_Stack_ReadText(&stack, "2E01000000000000", false));
    EXPECT_EQ(Describe(CDS_Stack_Top(&stack)), "real 4");
    CDS_List list;
    Add(&list, Real(1));
    // For a list the same text is valid, and a successful read replaces the old contents: the 1
    // added above is gone.
    EXPECT_TRUE(CDS_List_ReadText(&list, "2E01000000000000", false));
    EXPECT_EQ(list.m_Count, 0);
}

TEST_F(DsTextForm, MapsReadTheOldColonForm)
{
    CDS_Map map;
    // In this form the leading digit tells which parts are text: 1 for the key, 2 for the value, 3
    // for both, 0 for neither. Reals are written high byte first, so 1 is 3FF0000000000000 here
    // and not the reverse order of the numbered forms.
    ASSERT_TRUE(CDS_Map_ReadText(&map, "1:6B:3FF0000000000000", false));
    EXPECT_EQ(Lookup(&map, Text("k")), "real 1");
    // Repeated keys all stay.
    ASSERT_TRUE(CDS_Map_ReadText(&map, "0:3FF0000000000000:0000000000000000,0:3FF0000000000000:4000000000000000",
                                 false));
    // Two entries and not three: each read starts from an emptied map, so "k" from the text before
    // is gone. The lookup then finds the first of the two repeated keys.
    EXPECT_EQ(CDS_Map_Size(&map), 2);
    EXPECT_EQ(Lookup(&map, Real(1)), "real 0");
    // A real may be cut short after its leading bytes: 40 stands for 4000000000000000, which is 2.
    // An empty part is valid where the digit says text, and gives an empty string.
    ASSERT_TRUE(CDS_Map_ReadText(&map, "3:6B:76,2:40:", false));
    EXPECT_EQ(Lookup(&map, Text("k")), "string v");
    EXPECT_EQ(Lookup(&map, Real(2)), "string ");

    // In order: no value part, a real of more than 16 digits, an odd number of digits, a digit
    // that is not hexadecimal, a comma with no entry after it, and one colon too many.
    for (const char* bad : {"1:6B", "1:6B:3FF00000000000000000", "1:6B:3F0", "1:6Z:00", "1:6B:00,", "1:6B:00:"}) {
        // Put back before every text, because a failed read leaves the map empty. Without it the
        // size 0 would prove nothing after the first round.
        Put(&map, Text("kept?"), Real(1));
        EXPECT_FALSE(CDS_Map_ReadText(&map, bad, false)) << bad;
        EXPECT_EQ(CDS_Map_Size(&map), 0) << bad;
    }
}

TEST_F(DsTextForm, NestedListsAndMapsAreCarriedWhole)
{
    // map { "inner": list [1, map { "deep": "x" }] , "n": 3 }
    const int32_t inner = g_DsLists.Store(new CDS_List());
    const int32_t deep = g_DsMaps.Store(new CDS_Map());
    Put(g_DsMaps.Get(deep), Text("deep"), Text("x"));
    Add(g_DsLists.Get(inner), Real(1));
    // A nested container is held as a real, the index in its table, with a mark bit in the kind
    // word that says which table is meant.
    RValue deepValue = Real(deep);
    deepValue.kind |= kDsMarkMap;
    CDS_List_Add(g_DsLists.Get(inner), &deepValue);
    CDS_Map holder;
    RValue innerValue = Real(inner);
    innerValue.kind |= kDsMarkList;
    Put(&holder, Text("inner"), innerValue);
    Put(&holder, Text("n"), Real(3));

    const std::string text = MapText(&holder);
    EXPECT_EQ(text.substr(0, 8), "93010000") << "the nested form";
    CDS_Map back;
    ASSERT_TRUE(CDS_Map_ReadText(&back, text.c_str(), false));
    // The containers read back sit at other indices than the ones written, so the texts can be
    // equal only because the indices are not part of them.
    EXPECT_EQ(MapText(&back), text.substr(0, 8) + text.substr(8)) << "same layout, new indices alike";
    RValue innerKey = Text("inner");
    const CDS_MapEntry* entry = CDS_Map_Find(&back, &innerKey);
    RValue_Release(&innerKey);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->value.kind, VALUE_REAL | kDsMarkList);
    const int32_t readList = int32_t(entry->value.val);
    // The original list is still alive in its slot, so the one read must have been given a slot of
    // its own. Sharing the index would make both maps owners of one list.
    ASSERT_NE(readList, inner);
    const CDS_List* list = g_DsLists.Get(readList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_Count, 2);
    EXPECT_EQ(Describe(&list->m_pValues[1]).substr(0, 5), "real ");
    const CDS_Map* readDeep = g_DsMaps.Get(int32_t(list->m_pValues[1].val));
    ASSERT_NE(readDeep, nullptr);
    EXPECT_EQ(Lookup(readDeep, Text("deep")), "string x");
    // They belong to the map read: clearing it destroys them.
    CDS_Map_Clear(&back);
    EXPECT_EQ(g_DsLists.Get(readList), nullptr);

    // A list without nested values keeps the current form.
    EXPECT_EQ(ListText(g_DsLists.Get(inner)).substr(0, 8), "2F010000");
    // Also destroys the original list and map through their marks. The empty console then covers
    // the whole run: writing, reading and both clears.
    CDS_Map_Clear(&holder);
    EXPECT_TRUE(debug.Text().empty()) << debug.Text();
}

TEST_F(DsTextForm, NestedValuesTheFormCannotCarryAreReported)
{
    // A map holding itself, and a mark naming a list that is gone.
    const int32_t self = g_DsMaps.Store(new CDS_Map());
    CDS_Map* map = g_DsMaps.Get(self);
    RValue selfValue = Real(self);
    selfValue.kind |= kDsMarkMap;
    Put(map, Text("me"), selfValue);
    // No list is stored in this test, so index 40 names nothing when the writer follows the mark.
    RValue gone = Real(40);
    gone.kind |= kDsMarkList;
    Put(map, Text("gone"), gone);

    CDS_Map back;
    // The writer must notice that it is already inside this map; following the mark would recurse
    // without end. The map stays in its table until TearDown, so destroying it has to cope with
    // the cycle as well.
    ASSERT_TRUE(CDS_Map_ReadText(&back, MapText(map).c_str(), false));
    EXPECT_EQ(Lookup(&back, Text("me")), "undefined");
    EXPECT_EQ(Lookup(&back, Text("gone")), "undefined");
    EXPECT_NE(debug.Text().find("holds its holder; written as undefined"), std::string::npos) << debug.Text();
    EXPECT_NE(debug.Text().find("names none; written as undefined"), std::string::npos) << debug.Text();

    // A current-form text with a marked word alone, as older writers left it.
    debug.console.text.clear();
    CDS_Map old;
    // The last word, 00000040, is 0x40000000 read low byte first: the 1073741824 in the message.
    // Nothing follows it, so the entry is kept with an undefined value.
    ASSERT_TRUE(CDS_Map_ReadText(&old, "92010000" "01000000" "01000000" "01000000" "6B" "00000040", false));
    EXPECT_EQ(Lookup(&old, Text("k")), "undefined");
    EXPECT_EQ(debug.Text(), "Attempting to ReadValue for unsupported type 1073741824\n");
    // Values this form has no room for are written as their word and logged.
    debug.console.text.clear();
    CDS_Stack stack;
    RValue vec{};
    vec.kind = VALUE_VEC4;
    CDS_Stack_Push(&stack, &vec);
    // Form, count 1 and the kind word 8, with no payload after it.
    EXPECT_EQ(Write(&stack, CDS_Stack_WriteText), "66000000" "01000000" "08000000");
    EXPECT_EQ(debug.Text(), "Attempting to WriteValue for unsupported type 8\n");

    // A struct, held alone or in an array, reads back undefined, never as an
    // object kind without its object (as a saved game's value record).
    RValue object{};
    object.kind = VALUE_OBJECT;
    // A made-up address, so a writer that followed the pointer instead of going by the kind would
    // fault here.
    object.pObj = reinterpret_cast<VVObjectBase*>(uintptr_t(0x1000));
    RValue holder = MakeRealArray({1});
    // Index 1 is row 0, column 1, the element looked up at the end. Element 0 stays a real, so the
    // array is a mix of what can and cannot be stored.
    RValue_SetIndexed(&holder, &object, 1);
    CDS_List structs;
    Add(&structs, object);
    Add(&structs, holder);
    CDS_List structsBack;
    ASSERT_TRUE(CDS_List_ReadText(&structsBack, ListText(&structs).c_str(), false));
    ASSERT_EQ(Contents(&structsBack), (std::vector<std::string>{"undefined", "array"}));
    const RValue* element = Array_FindElement(structsBack.m_pValues[1].pRefArray, 0, 1);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Describe(element), "undefined");
}

TEST_F(DsTextForm, MalformedTextsAreRefusedAndChangeNothing)
{
    // The cases fail at different depths: in the digits, in the header, in a value's length, or
    // inside a nested list. A count of 2147483647 with four bytes left must be refused by
    // comparing it with what remains, before room is made for it. In "text past the end" the
    // length says 9 and one byte follows.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"odd digit count", "2E0100000"},
        {"not hexadecimal", "2E01000001000000000000000000000000000G3F"},
        {"cut form number", "2E01"},
        {"cut count", "2E010000010000"},
        {"cut real", "2E0100000100000000000000000000000000F0"},
        {"negative count", "2E010000FFFFFFFF"},
        {"huge count", "2E010000FFFFFF7F00000000"},
        {"count past the values", "2E0100000200000005000000"},
        {"negative text length", "2E0100000100000001000000FEFFFFFF"},
        {"text past the end", "2E01000001000000010000000900000061"},
        {"array rows past the end", "2E0100000100000002000000FFFFFF7F"},
        {"array row negative", "2E01000001000000020000000100000080000000"},
        {"nested list cut", "2F010000010000000000004" "02E010000"},
        {"cut after a whole nested list", "2F010000" "02000000" "00000040" "2E010000" "00000000" "0500"},
        {"nested kind mismatch", "2F01000001000000000000409201000000000000"},
        {"legacy value cut", "2E0100000100000000000000000000000000F03F"},
    };
    for (const Case& c : cases) {
        CDS_List list;
        Add(&list, Text("kept"));
        // The label also chooses the encoding: a name that begins with "legacy" is read as legacy.
        // That case has a word and a real but no text length, and would be a valid list of the
        // real 1 in the current encoding, so renaming it would break the test.
        const bool legacy = std::string(c.what).rfind("legacy", 0) == 0;
        EXPECT_FALSE(CDS_List_ReadText(&list, c.text.c_str(), legacy)) << c.what;
        EXPECT_EQ(Contents(&list), std::vector<std::string>{"string kept"}) << c.what;
    }
    // Matters most for the text cut after a whole nested list: that list had already been read
    // when the next kind word turned out to be two bytes short, so the refusal has to destroy it
    // again.
    EXPECT_EQ(LiveLists(), 0) << "no nested list was left behind";

    // The other kinds' own counts.
    CDS_Queue queue;
    for (const char* text : {"CA000000" "03000000" "01000000" "02000000" "0500000000000000050000000000",
                             "CA000000" "00000000" "01000000" "00000000", "CA000000" "01000000" "00000000" "FFFFFFFF"})
        EXPECT_FALSE(CDS_Queue_ReadText(&queue, text, false)) << text;
    CDS_Grid grid(1, 1);
    // A width of -1; a product of 2147483647 by 2147483647, which does not fit 32 bits; and two
    // cells with a single value to fill them.
    for (const char* text : {"5A020000" "FFFFFFFF" "01000000", "5A020000" "FFFFFF7F" "FFFFFF7F" "05000000",
                             "5A020000" "02000000" "01000000" "05000000"})
        EXPECT_FALSE(CDS_Grid_ReadText(&grid, text, false)) << text;
    EXPECT_EQ(grid.m_Width, 1);
    CDS_Priority priority;
    // One entry is promised but a single undefined value follows, and an entry needs both a value
    // and a priority.
    EXPECT_FALSE(CDS_Priority_ReadText(&priority, "F6010000" "01000000" "05000000", false));
    CDS_Map map;
    Put(&map, Text("k"), Real(1));
    // Two entries need four values and the text has three, so it ends after the second key.
    EXPECT_FALSE(CDS_Map_ReadText(&map, "92010000" "02000000" "05000000" "05000000" "05000000", false));
    EXPECT_EQ(CDS_Map_Size(&map), 0) << "a map is cleared whatever the text holds";
}

TEST_F(DsTextForm, BuiltinsWriteAndReadByIndex)
{
    BuiltinRegistryScope registry;
    // Finds the routine by name and calls it directly, with no instance behind it. The arguments
    // are released here after the call, so callers can pass fresh texts. A result that is not a
    // string comes back as an empty string.
    auto call = [](const char* name, std::vector<RValue> args) {
        int id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        EXPECT_FALSE(Function_IsNotImplemented(id)) << name;
        RValue result = Undefined();
        routine(result, nullptr, nullptr, int(args.size()), args.data());
        for (RValue& arg : args) RValue_Release(&arg);
        const char* text = RValue_Kind(&result) == VALUE_STRING ? RValue_GetStringPtr(&result) : "";
        // Copied before the result is released, since the characters belong to it.
        const std::string taken = text != nullptr ? text : "";
        RValue_Release(&result);
        return taken;
    };
    const int32_t l = g_DsLists.Store(new CDS_List());
    Add(g_DsLists.Get(l), Text("ab"));
    const std::string text = call("ds_list_write", {Real(l)});
    EXPECT_EQ(text, "2E010000010000000100000002000000" "6162");

    const int32_t other = g_DsLists.Store(new CDS_List());
    // With the legacy flag the text's values do not fit the legacy encoding.
    call("ds_list_read", {Real(other), Text(text.c_str()), Real(1)});
    EXPECT_EQ(g_DsLists.Get(other)->m_Count, 0);
    call("ds_list_read", {Real(other), Text(text.c_str()), Real(0)});
    EXPECT_EQ(Contents(g_DsLists.Get(other)), std::vector<std::string>{"string ab"});
    // The legacy flag may be left out. The text is an empty list, so the "ab" read just before
    // must be gone.
    call("ds_list_read", {Real(other), Text("2E01000000000000")});
    EXPECT_EQ(g_DsLists.Get(other)->m_Count, 0);
    // Lists are absent because their builtins were called above. For the others it is enough that
    // the name is registered and has a real routine behind it.
    for (const char* kind : {"stack", "queue", "map", "priority", "grid"}) {
        const std::string name = std::string("ds_") + kind + "_write";
        int id = -1;
        ASSERT_TRUE(Function_Find(name.c_str(), &id));
        EXPECT_FALSE(Function_IsNotImplemented(id)) << name;
    }
}
