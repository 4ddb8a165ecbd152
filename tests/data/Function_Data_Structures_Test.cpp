// The ds_* builtins called by name as compiled code calls them: index tables
// and their reuse, the id check of every builtin, the nested lists and maps
// that go with their holders (cycles included), the map and list forms, the
// grid builtins with and without the runtime checks, and the engine's entry
// points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Function_Data_Structures.h"
#include "foundation/MemoryManager.h"
#include "DsValues.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"

namespace {

// Matches may overlap, because the search resumes one character after the last hit: "aa" is found
// twice in "aaa". Tests use the result to tell one report from several.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Searched for as a fragment with Count, so a report may carry other text around it and still be
// recognised.
const std::string kNotExist = "Data structure with index does not exist.";

// The structure tables, the function table, the precision and the choice of grid accessors are all
// global. The fixture therefore registers before a test and puts everything back afterwards, so
// that no test depends on what ran before it.
class DsBuiltins : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override
    {
        // Besides freeing what a test left behind, this resets the tables, so the next test can
        // count on its first structure of a kind getting index 0.
        Ds_DestroyAll();
        // Some tests switch to the unchecked accessors. Without this line, later tests would miss
        // the out of bounds reports they expect.
        DsGrid_SelectAccessors(true);
        Function_Free();
        // One test sets the precision to 0.5, which would otherwise carry over into the tests
        // after it.
        Ds_SetPrecision(0.00000001);
    }

    // Calls the builtin with the arguments (released afterwards) and describes
    // its result, "unset" when the routine left it alone.
    std::string Call(const char* name, std::vector<RValue> args = {})
    {
        // The routine is looked up by name on each call and not kept, so a change made by
        // DsGrid_SelectAccessors between two calls applies to the second.
        int id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        EXPECT_FALSE(Function_IsNotImplemented(id)) << name;
        RValue result;
        result.v64 = 0;
        result.flags = 0;
        // The kind is the signal: a routine that returns without writing leaves VALUE_UNSET here,
        // which is how a refusal is told from an answer of 0 or undefined.
        result.kind = VALUE_UNSET;
        routine(result, nullptr, nullptr, int(args.size()), args.empty() ? nullptr : args.data());
        // Call owns the arguments it is given and releases them before it describes the result, so
        // a caller must not use the strings in them again.
        for (RValue& arg : args) RValue_Release(&arg);
        // The text is taken before the release, since a string result may lose its characters with
        // it.
        const std::string text = result.kind == VALUE_UNSET ? "unset" : Describe(&result);
        DsValue_Release(&result);
        return text;
    }
    // The result of a builtin that answers a number, as an int.
    int Index(const char* name, std::vector<RValue> args = {})
    {
        // Describe writes numbers as "real 12", so the digits start at position 5. The text
        // "unset" is exactly five characters long and gives -999, an index no structure has, after
        // the failed expectation has named the builtin.
        const std::string text = Call(name, std::move(args));
        EXPECT_EQ(text.rfind("real ", 0), 0u) << name << " gave " << text;
        return text.size() > 5 ? std::stoi(text.substr(5)) : -999;
    }
    // Only the exact answer "real 1" counts as existing, so a routine that left its result alone
    // reads as false too.
    bool Exists(int id, int kind) { return Call("ds_exists", {Real(id), Real(kind)}) == "real 1"; }

    // Take hands over the text gathered so far and starts afresh, so a check sees just the reports
    // made since the previous Take.
    ErrorCapture errors;
};

} // namespace

TEST_F(DsBuiltins, EachKindHandsOutItsLowestFreeIndex)
{
    EXPECT_EQ(Index("ds_list_create"), 0);
    EXPECT_EQ(Index("ds_list_create"), 1);
    EXPECT_EQ(Index("ds_list_create"), 2);
    // This leaves 0 and 2 in use. The next create must fill the hole at 1, and the one after that
    // goes on with 3, not with 2, which is still taken.
    Call("ds_list_destroy", {Real(1)});
    EXPECT_EQ(Index("ds_list_create"), 1);
    EXPECT_EQ(Index("ds_list_create"), 3);

    EXPECT_EQ(Index("ds_stack_create"), 0) << "a table of its own";
    // Id 0 is a list and a stack at the same time but not a map, so an id means something only
    // together with its kind. The numbers 0 and 7 answer false, as do -1 and 4, one past the four
    // lists 0 to 3. Asking is quiet: the test ends with no error captured.
    struct Case {
        int id, kind;
        bool exists;
    } cases[] = {{0, kDsTypeStack, true}, {0, kDsTypeList, true},  {0, kDsTypeMap, false}, {0, 7, false},
                 {0, 0, false},          {-1, kDsTypeList, false}, {4, kDsTypeList, false}};
    for (const Case& c : cases) EXPECT_EQ(Exists(c.id, c.kind), c.exists) << c.id << " of kind " << c.kind;

    // The seventeenth stack grows the table; the first ones keep their places.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(Index("ds_stack_create"), i);
    // Stack 0 was made before the table grew and stack 16 is the one that made it grow, so this
    // pair shows that both old and new places work after the move.
    Call("ds_stack_push", {Real(0), Text("bottom")});
    Call("ds_stack_push", {Real(16), Text("last")});
    EXPECT_EQ(Call("ds_stack_top", {Real(0)}), "string bottom");
    EXPECT_EQ(Call("ds_stack_top", {Real(16)}), "string last");

    // An id is truncated: 2.9 is list 2.
    Call("ds_list_add", {Real(2.9), Text("x")});
    // Lists 2 and 3 both exist and were empty, so a size of 1 here rules out rounding, which would
    // have put the value in list 3.
    EXPECT_EQ(Call("ds_list_size", {Real(2)}), "real 1");
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, EveryBuiltinChecksItsIdAndChangesNothingElse)
{
    // Grid 0 is the only structure in this test, so even id 0 is wrong for stacks and lists, and
    // rows can pair a good grid with a bad one.
    Index("ds_grid_create", {Real(2), Real(2)});
    // What a refused call answers depends on the builtin. Most leave the result alone, the map's
    // add and replace forms and the grid sizes give 0, and ds_map_set_pre hands back the value it
    // was given, here 7, although nothing was stored. The rows that pass only an id to a push or
    // add show that the id is checked even with no value to store.
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* result;
    } cases[] = {
        {"ds_stack_destroy", {5}, "unset"},      {"ds_stack_clear", {5}, "unset"},
        {"ds_stack_size", {5}, "unset"},         {"ds_stack_empty", {5}, "unset"},
        {"ds_stack_push", {5, 1}, "unset"},      {"ds_stack_push", {0}, "unset"},
        {"ds_stack_pop", {5}, "unset"},          {"ds_queue_dequeue", {5}, "unset"},
        {"ds_queue_head", {5}, "unset"},         {"ds_queue_copy", {5, 5}, "unset"},
        {"ds_list_add", {5, 1}, "unset"},        {"ds_list_add", {0}, "unset"},
        {"ds_list_find_value", {5, 0}, "unset"}, {"ds_list_set_post", {5, 0, 1}, "unset"},
        {"ds_list_destroy", {-1}, "unset"},      {"ds_map_add", {5, 1, 1}, "real 0"},
        {"ds_map_replace_map", {5, 1, 1}, "real 0"}, {"ds_map_set_pre", {5, 1, 7}, "real 7"},
        {"ds_map_find_first", {5}, "unset"},     {"ds_map_destroy", {-1}, "unset"},
        {"ds_priority_add", {5, 1, 1}, "unset"}, {"ds_priority_delete_min", {5}, "unset"},
        {"ds_grid_width", {5}, "real 0"},        {"ds_grid_height", {5}, "real 0"},
        {"ds_grid_get", {5, 0, 0}, "unset"},     {"ds_grid_set_pre", {5, 0, 0, 1}, "unset"},
        {"ds_grid_get_max", {5, 0, 0, 1, 1}, "unset"}, {"ds_grid_copy", {0, 5}, "unset"},
        {"ds_grid_set_grid_region", {0, 5, 0, 0, 1, 1, 0, 0}, "unset"}, {"ds_grid_destroy", {5}, "unset"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(Call(c.name, args), c.result) << c.name;
        // Exactly one report is expected even where two ids are wrong, as in ds_queue_copy with 5
        // and 5. Take also clears the text, so a report cannot be counted again for the next row.
        EXPECT_EQ(Count(errors.Take(), kNotExist), 1) << c.name;
    }
    // Nothing was made on the way, and the one grid is as it was.
    for (int kind : {kDsTypeStack, kDsTypeQueue, kDsTypeList, kDsTypeMap, kDsTypePriority})
        EXPECT_FALSE(Exists(0, kind)) << kind;
    // Both corners belong to the area, so this sums all four cells of the 2 by 2 grid. They
    // started at 0, and a sum of 0 shows that the refused copy and region copy wrote nothing
    // visible into it.
    EXPECT_EQ(Call("ds_grid_get_sum", {Real(0), Real(0), Real(0), Real(1), Real(1)}), "real 0");
}

TEST_F(DsBuiltins, DestroyingTwiceIsReportedExceptForListsAndMaps)
{
    // The reports column is for the second destroy of an id whose slot is still within the table.
    // Lists and maps pass over such an empty slot quietly, the other three report it.
    struct Case {
        const char* kind;
        int reports;
    } cases[] = {{"stack", 1}, {"queue", 1}, {"priority", 1}, {"list", 0}, {"map", 0}};
    for (const Case& c : cases) {
        const std::string create = std::string("ds_") + c.kind + "_create";
        const std::string destroy = std::string("ds_") + c.kind + "_destroy";
        const int id = Index(create.c_str());
        Call(destroy.c_str(), {Real(id)});
        EXPECT_TRUE(errors.Take().empty()) << c.kind;
        Call(destroy.c_str(), {Real(id)});
        EXPECT_EQ(Count(errors.Take(), kNotExist), c.reports) << c.kind;
        // Far past the end of the table the quiet treatment of lists and maps ends: all five kinds
        // report this id.
        Call(destroy.c_str(), {Real(100000)});
        EXPECT_EQ(Count(errors.Take(), kNotExist), 1) << c.kind << ": an id the table never reached";
    }
}

TEST_F(DsBuiltins, StacksQueuesAndPriorityQueuesAndTheirEmptyAnswers)
{
    const int s = Index("ds_stack_create");
    const int q = Index("ds_queue_create");
    const int p = Index("ds_priority_create");
    // The rows run from top to bottom on the same three structures, so their order matters: the
    // first eight need them empty, and later rows depend on what was pushed. On an empty priority
    // queue the delete forms answer 0 while the find forms answer undefined. After pushing 1, 2, 3
    // the stack gives 3 first and the queue gives 1. Raising "low" from 1 to 10 puts it above
    // "high" at 9, so with "mid" deleted the minimum is "high".
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* result;
    } cases[] = {
        {"ds_stack_pop", {Real(s)}, "undefined"},
        {"ds_stack_top", {Real(s)}, "undefined"},
        {"ds_queue_dequeue", {Real(q)}, "undefined"},
        {"ds_queue_tail", {Real(q)}, "undefined"},
        {"ds_priority_delete_min", {Real(p)}, "real 0"},
        {"ds_priority_delete_max", {Real(p)}, "real 0"},
        {"ds_priority_find_min", {Real(p)}, "undefined"},
        {"ds_priority_find_priority", {Real(p), Real(1)}, "undefined"},
        {"ds_queue_enqueue", {Real(q)}, "unset"},  // silent with no value
        {"ds_stack_push", {Real(s), Real(1), Real(2), Real(3)}, "unset"},
        {"ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)}, "unset"},
        {"ds_stack_empty", {Real(s)}, "real 0"},
        {"ds_stack_pop", {Real(s)}, "real 3"},
        {"ds_queue_dequeue", {Real(q)}, "real 1"},
        {"ds_queue_head", {Real(q)}, "real 2"},
        {"ds_queue_tail", {Real(q)}, "real 3"},
        {"ds_queue_size", {Real(q)}, "real 2"},
        {"ds_priority_add", {Real(p), Text("low"), Real(1)}, "unset"},
        {"ds_priority_add", {Real(p), Text("high"), Real(9)}, "unset"},
        {"ds_priority_add", {Real(p), Text("mid"), Real(5)}, "unset"},
        {"ds_priority_change_priority", {Real(p), Text("low"), Real(10)}, "unset"},
        {"ds_priority_find_max", {Real(p)}, "string low"},
        {"ds_priority_find_priority", {Real(p), Text("mid")}, "real 5"},
        {"ds_priority_delete_value", {Real(p), Text("mid")}, "unset"},
        {"ds_priority_delete_min", {Real(p)}, "string high"},
        {"ds_priority_size", {Real(p)}, "real 1"},
    };
    // The arguments are moved, not copied, because Call releases them. A row is used up once it
    // has run.
    for (Case& c : cases) EXPECT_EQ(Call(c.name, std::move(c.args)), c.result) << c.name;
    EXPECT_TRUE(errors.Take().empty());

    // A negative precision is stored by its size, so -0.5 becomes 0.5.
    Call("ds_set_precision", {Real(-0.5)});
    EXPECT_EQ(DsPrecision, 0.5);
}

TEST_F(DsBuiltins, MapAddsSetsAndReplacesAndItsWalk)
{
    const int m = Index("ds_map_create");
    // These rows build on each other. ds_map_add refuses a key already there, so "a" stays 1.
    // ds_map_replace stores either way and answers whether the key existed: 0 with "b" set to 3,
    // then 1 with 4. For a new key ds_map_set_post answers the new value, 5; for an existing one
    // it answers the old value, so storing 6 gives 5 again. After "a" is deleted, "b" and "c"
    // remain.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* result;
    } cases[] = {
        {"ds_map_add", {Real(m), Text("a"), Real(1)}, "real 1"},
        {"ds_map_add", {Real(m), Text("a"), Real(2)}, "real 0"},
        {"ds_map_find_value", {Real(m), Text("a")}, "real 1"},
        {"ds_map_replace", {Real(m), Text("b"), Real(3)}, "real 0"},
        {"ds_map_replace", {Real(m), Text("b"), Real(4)}, "real 1"},
        {"ds_map_find_value", {Real(m), Text("b")}, "real 4"},
        {"ds_map_set_post", {Real(m), Text("c"), Real(5)}, "real 5"},
        {"ds_map_set_post", {Real(m), Text("c"), Real(6)}, "real 5"},
        {"ds_map_set_pre", {Real(m), Text("c"), Real(7)}, "real 7"},
        {"ds_map_set", {Real(m), Text("c"), Real(8)}, "unset"},
        {"ds_map_find_value", {Real(m), Text("c")}, "real 8"},
        {"ds_map_exists", {Real(m), Text("z")}, "real 0"},
        {"ds_map_find_value", {Real(m), Text("z")}, "undefined"},
        {"ds_map_size", {Real(m)}, "real 3"},
        {"ds_map_delete", {Real(m), Text("a")}, "unset"},
        {"ds_map_exists", {Real(m), Text("a")}, "real 0"},
        {"ds_map_find_next", {Real(m), Text("z")}, "undefined"},
    };
    for (Case& c : cases) EXPECT_EQ(Call(c.name, std::move(c.args)), c.result) << c.name;

    // The walk: first to last through next, and back through previous.
    std::vector<std::string> forward, backward;
    // A key comes back as "string b", so cutting seven characters leaves the bare key for the next
    // step. The walk stops at the plain text "undefined", which a string key cannot produce
    // because of its prefix.
    for (std::string key = Call("ds_map_find_first", {Real(m)}); key != "undefined";
         key = Call("ds_map_find_next", {Real(m), Text(key.substr(7).c_str())}))
        forward.push_back(key);
    // Keys are put at the front, so a correct backward walk yields the same sequence as the
    // forward one. The order itself is not fixed by the test, only that both directions agree.
    for (std::string key = Call("ds_map_find_last", {Real(m)}); key != "undefined";
         key = Call("ds_map_find_previous", {Real(m), Text(key.substr(7).c_str())}))
        backward.insert(backward.begin(), key);
    EXPECT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward, backward);

    // A bucket count of 0 or less still makes a working map.
    for (double buckets : {0.0, -3.0, 100.0}) {
        // The size of the map is not limited by this argument; a value that makes no sense as a
        // count must not stop the first add and find.
        const int sized = Index("ds_map_create", {Real(buckets)});
        EXPECT_EQ(Call("ds_map_add", {Real(sized), Real(1), Real(2)}), "real 1") << buckets;
        EXPECT_EQ(Call("ds_map_find_value", {Real(sized), Real(1)}), "real 2") << buckets;
    }
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, NestedListsAndMapsAreCheckedMarkedAndHandedBackPlain)
{
    // The map and the list both get index 0, since each kind has its own table. The number alone
    // cannot say which one is meant, which is why a holder needs a mark on its entry.
    const int m = Index("ds_map_create");
    const int l = Index("ds_list_create");
    EXPECT_EQ(Call("ds_map_add_list", {Real(m), Text("l"), Real(l)}), "real 1");
    EXPECT_EQ(Call("ds_map_find_value", {Real(m), Text("l")}), "real " + std::to_string(l));
    // This reads the stored value directly, past the builtin. The mark shown as " +list" is kept
    // in the map, while the line above gets the same entry without it.
    EXPECT_EQ(Describe(&CDS_Map_FindFirst(DsMap_FromIndex(m))->value), "real " + std::to_string(l) + " +list");

    // A value that already carries the list mark in its kind, as it would look if copied straight
    // out of a holder. Such a value is refused as an index even though list l exists.
    RValue marked = Real(l);
    marked.kind |= kDsMarkList;
    // An index is accepted only as a plain real that names an existing structure: 3 and 7 name
    // none, and an Int32 is refused although its number is right. Replacing with the map itself is
    // refused as well, whereas ds_map_add_map does take the map's own index.
    struct Refusal {
        const char* name;
        RValue value;
        const char* message;
    } refusals[] = {
        {"ds_map_add_list", Real(3), "Invalid list index for value"},
        {"ds_map_add_list", marked, "Invalid list index for value"},
        {"ds_map_add_list", Int32(l), "Invalid list index for value"},
        {"ds_map_add_map", Real(7), "Invalid map index for value"},
        {"ds_map_replace_list", Real(3), "Invalid list index for value"},
        {"ds_map_replace_map", Real(m), "Unable to use same map for replace"},
        {"ds_map_replace_map", Real(7), "Invalid map index for value"},
    };
    for (Refusal& r : refusals) {
        EXPECT_EQ(Call(r.name, {Real(m), Text("refused"), r.value}), "real 0") << r.name;
        EXPECT_NE(errors.Take().find(r.message), std::string::npos) << r.name;
    }
    // All seven refusals used this key, so its absence shows that a refused value is not stored
    // even as a plain number.
    EXPECT_EQ(Call("ds_map_exists", {Real(m), Text("refused")}), "real 0");

    // A list entry marked as a map: the mark stays held, the answer is plain.
    const int inner = Index("ds_map_create");
    Call("ds_list_add", {Real(l), Real(inner)});
    // The entry was added as an ordinary number; marking it is what makes the list responsible for
    // the inner map. The answer is the entry's value without the mark.
    EXPECT_EQ(Call("ds_list_mark_as_map", {Real(l), Real(0)}), "real " + std::to_string(inner));
    // Position 10 is past the single entry, so there is nothing to mark and the answer is
    // undefined, without an error.
    EXPECT_EQ(Call("ds_list_mark_as_list", {Real(l), Real(10)}), "undefined");
    EXPECT_EQ(Describe(CDS_List_Get(g_DsLists.Get(l), 0)), "real " + std::to_string(inner) + " +map");
    EXPECT_EQ(Call("ds_list_find_value", {Real(l), Real(0)}), "real " + std::to_string(inner));

    // The map holds the list, which holds a map: destroying the map takes all
    // three.
    Call("ds_map_destroy", {Real(m)});
    EXPECT_FALSE(Exists(m, kDsTypeMap));
    EXPECT_FALSE(Exists(l, kDsTypeList));
    EXPECT_FALSE(Exists(inner, kDsTypeMap));
    // Map indices 0 and 1 were both freed by the one destroy, so two creates return them in
    // ascending order, m first and inner second.
    EXPECT_EQ(Index("ds_map_create"), m) << "the freed indices are handed out again";
    EXPECT_EQ(Index("ds_map_create"), inner);
    EXPECT_EQ(Index("ds_list_create"), l);
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, StructuresThatLeadBackToThemselvesAreClearedCopiedAndDestroyedOnce)
{
    // A map added into itself.
    const int m = Index("ds_map_create");
    // A map may own itself, so any code that follows marked entries has to cope with arriving back
    // where it started.
    EXPECT_EQ(Call("ds_map_add_map", {Real(m), Text("self"), Real(m)}), "real 1");
    const int copy = Index("ds_map_create");
    // The copied entry still names m and not the copy, so the copy ends up holding a reference to
    // a map it did not create.
    Call("ds_map_copy", {Real(copy), Real(m)});
    // Clearing meets the entry that names m itself. It must be dropped without destroying m,
    // because the caller still holds that index.
    Call("ds_map_clear", {Real(m)});
    EXPECT_TRUE(Exists(m, kDsTypeMap)) << "a clear empties the map without destroying it";
    EXPECT_EQ(Call("ds_map_size", {Real(m)}), "real 0");
    Call("ds_map_add_map", {Real(m), Text("self"), Real(m)});
    Call("ds_map_destroy", {Real(m)});
    EXPECT_FALSE(Exists(m, kDsTypeMap));
    // The entry in the copy now points at a free index. The empty error text at the end of the
    // test shows that such a leftover is passed over quietly.
    Call("ds_map_destroy", {Real(copy)});  // names the map already gone

    // A list and a map that hold each other, and a list marked as itself.
    const int l = Index("ds_list_create");
    const int n = Index("ds_map_create");
    Call("ds_map_add_list", {Real(n), Text("l"), Real(l)});
    // The earlier maps are gone, so n and l are both index 0 and the two entries are equal
    // numbers. Only the marks set next make position 0 the map and position 1 the list itself.
    Call("ds_list_add", {Real(l), Real(n), Real(l)});
    Call("ds_list_mark_as_map", {Real(l), Real(0)});
    Call("ds_list_mark_as_list", {Real(l), Real(1)});
    // The clear destroys map n, and n in turn owns list l. That path back to the list must stop
    // there, since l has to survive its own clear.
    Call("ds_list_clear", {Real(l)});
    EXPECT_TRUE(Exists(l, kDsTypeList));
    EXPECT_FALSE(Exists(n, kDsTypeMap)) << "the map the list owned went with the clear";

    const int o = Index("ds_map_create");
    Call("ds_map_add_list", {Real(o), Text("l"), Real(l)});
    Call("ds_list_add", {Real(l), Real(o)});
    // Position 0 again, because the clear emptied the list and the map just added is its first
    // entry.
    Call("ds_list_mark_as_map", {Real(l), Real(0)});
    // Here the cycle starts with a destroy, so both go: the list takes the map, and the map's
    // reference back to the list must not destroy it a second time.
    Call("ds_list_destroy", {Real(l)});
    EXPECT_FALSE(Exists(l, kDsTypeList));
    EXPECT_FALSE(Exists(o, kDsTypeMap));
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, ListPositionsAndTheSetForms)
{
    const int l = Index("ds_list_create");
    // The rows share one list and trace its size. Setting position 5 in an empty list makes it 6
    // long, and -1 is ignored. Setting 7 makes it 8 long and answers 0 as the old value. The
    // insert at 0 shifts "a" to 1, where it is replaced by "second", and makes 9 entries; the
    // delete brings it back to 8.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* result;
    } cases[] = {
        {"ds_list_set", {Real(l), Real(5), Text("x")}, "unset"},
        {"ds_list_size", {Real(l)}, "real 6"},
        {"ds_list_set", {Real(l), Real(-1), Text("y")}, "unset"},
        {"ds_list_size", {Real(l)}, "real 6"},
        {"ds_list_set_post", {Real(l), Real(5), Text("z")}, "string x"},
        {"ds_list_set_pre", {Real(l), Real(0), Text("a")}, "string a"},
        {"ds_list_set_post", {Real(l), Real(7), Text("end")}, "real 0"},
        {"ds_list_find_index", {Real(l), Text("z")}, "real 5"},
        {"ds_list_find_index", {Real(l), Text("q")}, "real -1"},
        {"ds_list_insert", {Real(l), Real(0), Text("first")}, "unset"},
        {"ds_list_replace", {Real(l), Real(1), Text("second")}, "unset"},
        {"ds_list_delete", {Real(l), Real(2)}, "unset"},
        {"ds_list_find_value", {Real(l), Real(1)}, "string second"},
        {"ds_list_find_value", {Real(l), Real(99)}, "undefined"},
        {"ds_list_size", {Real(l)}, "real 8"},
        {"ds_list_empty", {Real(l)}, "real 0"},
    };
    for (Case& c : cases) EXPECT_EQ(Call(c.name, std::move(c.args)), c.result) << c.name;

    const int sorted = Index("ds_list_create");
    Call("ds_list_add", {Real(sorted), Real(2), Text("a"), Real(1)});
    // 0 sorts downwards and 1 upwards. Strings rank above numbers, so the mixed list starts with
    // "a" here and with 1 after the second sort.
    Call("ds_list_sort", {Real(sorted), Real(0)});
    EXPECT_EQ(Call("ds_list_find_value", {Real(sorted), Real(0)}), "string a");
    Call("ds_list_sort", {Real(sorted), Real(1)});
    EXPECT_EQ(Call("ds_list_find_value", {Real(sorted), Real(0)}), "real 1");
    // The order after a shuffle is not predictable, so only the number of entries is checked.
    Call("ds_list_shuffle", {Real(sorted)});
    EXPECT_EQ(Call("ds_list_size", {Real(sorted)}), "real 3");
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, EveryKindCopiedOntoItselfKeepsItsValues)
{
    // A copy that emptied its target before reading the source would lose the value when both are
    // the same structure. One value goes in, the copy runs, and the same value must come out.
    struct Case {
        const char* kind;
        const char* fill;
        std::vector<RValue> fillArgs;  // after the id
        const char* read;
        std::vector<RValue> readArgs;
    } cases[] = {
        {"stack", "ds_stack_push", {Text("v")}, "ds_stack_top", {}},
        {"queue", "ds_queue_enqueue", {Text("v")}, "ds_queue_head", {}},
        {"list", "ds_list_add", {Text("v")}, "ds_list_find_value", {Real(0)}},
        {"map", "ds_map_add", {Text("k"), Text("v")}, "ds_map_find_value", {Text("k")}},
        {"priority", "ds_priority_add", {Text("v"), Real(1)}, "ds_priority_find_max", {}},
    };
    for (Case& c : cases) {
        const int id = Index((std::string("ds_") + c.kind + "_create").c_str());
        // The id is known only after the create, so it is put in front of the arguments prepared
        // in the table.
        c.fillArgs.insert(c.fillArgs.begin(), Real(id));
        Call(c.fill, std::move(c.fillArgs));
        Call((std::string("ds_") + c.kind + "_copy").c_str(), {Real(id), Real(id)});
        c.readArgs.insert(c.readArgs.begin(), Real(id));
        EXPECT_EQ(Call(c.read, std::move(c.readArgs)), "string v") << c.kind;
    }
    const int g = Index("ds_grid_create", {Real(2), Real(2)});
    Call("ds_grid_set", {Real(g), Real(1), Real(1), Text("v")});
    Call("ds_grid_copy", {Real(g), Real(g)});
    EXPECT_EQ(Call("ds_grid_get", {Real(g), Real(1), Real(1)}), "string v");
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(DsBuiltins, GridCellsOutsideTheGridAreReportedWhileCheckedAndNeverTouched)
{
    const int g = Index("ds_grid_create", {Real(4), Real(3)});
    Call("ds_grid_set", {Real(g), Real(1), Real(1), Real(2)});
    // The post form answers the value before the write, 2, and the pre form below answers the one
    // just written, 6. Both do store, as the read of 5 shows.
    EXPECT_EQ(Call("ds_grid_set_post", {Real(g), Real(1), Real(1), Real(5)}), "real 2");
    EXPECT_EQ(Call("ds_grid_set_pre", {Real(g), Real(2), Real(1), Real(6)}), "real 6");
    EXPECT_EQ(Call("ds_grid_get", {Real(g), Real(1), Real(1)}), "real 5");

    // 4 and 3 are the first positions past a grid of 4 by 3, and -1 is the last one before it. The
    // refused write leaves its result unset, while the refused read answers undefined.
    EXPECT_EQ(Call("ds_grid_set", {Real(g), Real(4), Real(0), Real(9)}), "unset");
    EXPECT_EQ(Call("ds_grid_get", {Real(g), Real(0), Real(3)}), "undefined");
    EXPECT_EQ(Call("ds_grid_add", {Real(g), Real(-1), Real(0), Real(9)}), "unset");
    // The whole text is compared, so order, count and wording must all match. ds_grid_add is
    // reported as writing, although it also needs the old value.
    EXPECT_EQ(errors.Take(), "Grid 0, index out of bounds writing [4,0] - size is [4,3]\n"
                             "Grid 0, index out of bounds reading [0,3] - size is [4,3]\n"
                             "Grid 0, index out of bounds writing [-1,0] - size is [4,3]\n");

    // Release mode: the quiet forms report nothing, still refuse the cell,
    // and still work inside the grid; an id that names no grid is reported.
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(Call("ds_grid_set", {Real(g), Real(4), Real(0), Real(9)}), "unset");
    EXPECT_EQ(Call("ds_grid_set", {Real(g), Real(0), Real(100000), Real(9)}), "unset");
    EXPECT_EQ(Call("ds_grid_get", {Real(g), Real(-5), Real(0)}), "undefined");
    EXPECT_EQ(Call("ds_grid_set", {Real(g), Real(3), Real(2), Real(7)}), "unset");
    EXPECT_EQ(Call("ds_grid_get", {Real(g), Real(3), Real(2)}), "real 7");
    EXPECT_TRUE(errors.Take().empty());
    // The cells hold 5, 6 and 7, which makes 18. Had one of the refused writes of 9 landed in
    // another cell of the grid, the sum would differ.
    EXPECT_EQ(Call("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(3), Real(2)}), "real 18");
    EXPECT_EQ(Call("ds_grid_get", {Real(9), Real(0), Real(0)}), "unset");
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1);

    // The choice can be reversed at run time, and the same read as before reports again.
    DsGrid_SelectAccessors(true);
    Call("ds_grid_get", {Real(g), Real(0), Real(3)});
    EXPECT_EQ(Count(errors.Take(), "reading [0,3]"), 1);
}

TEST_F(DsBuiltins, TheCompiledGameAlwaysGetsACellToRead)
{
    const int g = DsGrid_Create(3, 2);
    const int empty = DsGrid_Create(0, 0);
    Call("ds_grid_set", {Real(g), Real(0), Real(0), Text("corner")});
    Call("ds_grid_set", {Real(g), Real(2), Real(1), Text("far")});

    EXPECT_EQ(Describe(DsGrid_GetCellPtr(g, 2, 1)), "string far");
    // A position outside the grid yields its first cell, the one at 0,0, so the caller gets a
    // pointer it can read without checking. The builtin ds_grid_get answers undefined in the same
    // situation.
    EXPECT_EQ(Describe(DsGrid_GetCellPtr(g, -1, 0)), "string corner");
    EXPECT_EQ(errors.Take(), "Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n");
    // With no first cell to fall back on, the pointer leads to an undefined value instead.
    EXPECT_EQ(Describe(DsGrid_GetCellPtr(empty, 0, 0)), "undefined") << "a grid without cells";
    // Whatever the empty grid reported is dropped here, so that the count below concerns the wrong
    // id alone.
    errors.Take();
    EXPECT_EQ(Describe(DsGrid_GetCellPtr(7, 0, 0)), "undefined");
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1);

    DsGrid_SelectAccessors(false);
    // 3 equals the width and is just outside. The fallback to the corner is the same as in the
    // checked mode, only the report is missing.
    EXPECT_EQ(Describe(DsGrid_GetCellPtr(g, 3, 0)), "string corner");
    EXPECT_TRUE(errors.Take().empty());
    EXPECT_EQ(Describe(DsGrid_GetCellPtr(7, 0, 0)), "undefined");
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1) << "a wrong id is reported in release mode too";
}

TEST_F(DsBuiltins, GridBuiltinsOverAreasAndRows)
{
    const int g = Index("ds_grid_create", {Real(3), Real(3)});
    // All cells start at 1. The region raises four to 3, and the disk around 2,2 multiplies that
    // cell and its two neighbours to 10, so the sum is 12 + 30 + 2 = 44. The value 10 is found at
    // x 1, in cell 1,2, so the search goes column by column. The region copy takes this same grid,
    // index 0, as its source. After the resize column 0 holds 3, 3, 1 and a new 0, which the
    // downward sort leaves in that order.
    struct Case {
        const char* name;
        std::vector<double> args;  // after the id
        const char* result;
    } cases[] = {
        {"ds_grid_clear", {1}, "unset"},
        {"ds_grid_add_region", {0, 0, 1, 1, 2}, "unset"},
        {"ds_grid_multiply_disk", {2, 2, 1, 10}, "unset"},
        {"ds_grid_get_sum", {0, 0, 2, 2}, "real 44"},
        {"ds_grid_get_max", {0, 0, 2, 2}, "real 10"},
        {"ds_grid_get_disk_min", {0, 0, 1}, "real 3"},
        {"ds_grid_get_mean", {0, 0, 0, 1}, "real 3"},
        {"ds_grid_value_x", {0, 0, 2, 2, 10}, "real 1"},
        {"ds_grid_value_disk_exists", {0, 0, 0.5, 10}, "real 0"},
        {"ds_grid_set_grid_region", {0, 0, 0, 0, 0, 2, 2}, "unset"},
        {"ds_grid_get", {2, 2}, "real 3"},
        {"ds_grid_multiply", {2, 2, 2}, "unset"},
        {"ds_grid_get", {2, 2}, "real 6"},
        {"ds_grid_resize", {2, 4}, "unset"},
        {"ds_grid_width", {}, "real 2"},
        {"ds_grid_height", {}, "real 4"},
        {"ds_grid_sort", {0, 0}, "unset"},
        {"ds_grid_get", {0, 0}, "real 3"},
        {"ds_grid_get", {0, 3}, "real 0"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args{Real(g)};
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(Call(c.name, args), c.result) << c.name;
    }
    Call("ds_grid_destroy", {Real(g)});
    EXPECT_EQ(Call("ds_grid_width", {Real(g)}), "real 0");
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1);
}

TEST_F(DsBuiltins, EngineEntryPointsReachTheSameStructures)
{
    const int q = DsQueue_CreateIndex();
    int marker = 0;
    // After the count of 2 come two pairs of a number and a pointer. With a null pointer the
    // number is queued, otherwise the pointer is, so this queues 4.5 and then the address of
    // marker.
    DsQueue_Enqueue(q, 2, 4.5, static_cast<void*>(nullptr), 0.0, static_cast<void*>(&marker));
    // An index of -1 is accepted quietly here and in DsQueue_Size: the only report counted further
    // down comes from the list lookup.
    DsQueue_Enqueue(-1, 1, 1.0, static_cast<void*>(nullptr));
    EXPECT_EQ(DsQueue_Size(q), 2);
    EXPECT_EQ(DsQueue_Size(-1), 0);
    RValue out = Undefined();
    DsQueue_Dequeue(q, &out);
    EXPECT_EQ(Describe(&out), "real 4.5");
    DsQueue_Dequeue(q, &out);
    EXPECT_EQ(RValue_Kind(&out), VALUE_PTR);
    EXPECT_EQ(out.ptr, &marker);
    DsQueue_Enqueue(q, 1, 1.0, static_cast<void*>(nullptr));
    DsQueue_ClearIndex(q);
    EXPECT_EQ(DsQueue_Size(q), 0);

    const int s = DsStack_CreateIndex();
    int32_t count = 0;
    // The pool is indexed directly by stack index, and the count bounds it, so it must be greater
    // than s.
    EXPECT_NE(Ds_GetStackPool(&count)[s], nullptr);
    EXPECT_GT(count, s);
    EXPECT_EQ(DsList_FromIndex(3), nullptr);
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1);

    const int m = DsMap_CreateWithPairs(1, "a", 1.0, static_cast<const char*>(nullptr));
    const int g = DsGrid_Create(2, 2);
    // Forty lists make sure that index 39 is within the list table before the reset, which the
    // check after it relies on.
    for (int i = 0; i < 40; ++i) Index("ds_list_create");
    Ds_DestroyAll();
    EXPECT_FALSE(Exists(q, kDsTypeQueue));
    EXPECT_FALSE(Exists(s, kDsTypeStack));
    EXPECT_FALSE(Exists(m, kDsTypeMap));
    EXPECT_FALSE(Exists(g, kDsTypeGrid));
    // The tables are as new, as the next game finds them: no index they held
    // is in range, and each kind starts again at 0.
    EXPECT_EQ(Ds_GetStackPool(&count), nullptr);
    EXPECT_EQ(count, 0);
    // Within the table, destroying a free list is quiet. A report for 39 therefore proves that the
    // table itself was shrunk and not just emptied.
    Call("ds_list_destroy", {Real(39)});
    EXPECT_EQ(Count(errors.Take(), kNotExist), 1);
    EXPECT_EQ(Index("ds_list_create"), 0);
}

// A grid with one side 0 has no cells, however long the other side: the area
// builtins find nothing to visit and return at once (a walk along the long
// side would take seconds per call), whether the grid was made or read.
TEST_F(DsBuiltins, AGridWithOneSideZeroIsNeverWalked)
{
    // The largest 32-bit signed integer, which makes any loop over the long side obvious in the
    // running time.
    const double kWidest = 2147483647.0;
    const int wide = Index("ds_grid_create", {Real(kWidest), Real(0)});
    const int tall = Index("ds_grid_create", {Real(0), Real(kWidest)});
    const std::string text = Call("ds_grid_write", {Real(wide)});
    // A failure must end the test here, since the next step cuts the seven characters of "string "
    // off this text.
    ASSERT_EQ(text.rfind("string ", 0), 0u) << text;
    // It starts as 1 by 1, so the size checked after the read can only have come from the text.
    const int read = Index("ds_grid_create", {Real(1), Real(1)});
    Call("ds_grid_read", {Real(read), Text(text.substr(7).c_str())});
    EXPECT_EQ(Call("ds_grid_width", {Real(read)}), "real 2147483647");
    EXPECT_EQ(Call("ds_grid_height", {Real(read)}), "real 0");

    // With nothing to visit, sums and means are 0, searches say not found and positions are -1.
    // One row gives its corners in reverse order. Areas reaching past the empty side are not
    // reported, as the empty error text at the end confirms.
    struct Case {
        const char* name;
        std::vector<double> args;  // after the id; -1 names the grid itself
        const char* result;
    } cases[] = {
        {"ds_grid_clear", {1}, "unset"},
        {"ds_grid_set_region", {0, 0, kWidest, kWidest, 1}, "unset"},
        {"ds_grid_add_region", {kWidest, kWidest, 0, 0, 1}, "unset"},
        {"ds_grid_multiply_region", {0, 0, kWidest, kWidest, 2}, "unset"},
        {"ds_grid_set_disk", {0, 0, kWidest, 1}, "unset"},
        {"ds_grid_get_sum", {0, 0, kWidest, kWidest}, "real 0"},
        {"ds_grid_get_mean", {0, 0, kWidest, kWidest}, "real 0"},
        {"ds_grid_get_disk_sum", {0, 0, kWidest}, "real 0"},
        {"ds_grid_value_exists", {0, 0, kWidest, kWidest, 0}, "real 0"},
        {"ds_grid_value_x", {0, 0, kWidest, kWidest, 0}, "real -1"},
        {"ds_grid_value_y", {0, 0, kWidest, kWidest, 0}, "real -1"},
        {"ds_grid_value_disk_exists", {0, 0, kWidest, 0}, "real 0"},
        {"ds_grid_shuffle", {}, "unset"},
        {"ds_grid_sort", {0, 1}, "unset"},
        {"ds_grid_set_grid_region", {-1, 0, 0, kWidest, kWidest, 1, 1}, "unset"},
    };
    for (int g : {wide, tall, read}) {
        for (const Case& c : cases) {
            std::vector<RValue> args{Real(g)};
            // -1 stands for the grid under test, so the region copy uses it as both source and
            // target.
            for (double a : c.args) args.push_back(Real(a < 0 ? g : a));
            EXPECT_EQ(Call(c.name, args), c.result) << c.name << " on grid " << g;
        }
    }
    EXPECT_TRUE(errors.Take().empty());
}

// Indices are handed out lowest free first however many structures there are
// and in whatever order they were freed; the tables grow geometrically. One
// JSON text of 100,000 lists makes them without a walk over the table per
// list (which took minutes) and with a few dozen moves of growing blocks
// (a fixed step of 16 entries would move the table over 6,000 times).
TEST_F(DsBuiltins, ManyStructuresTakeTheLowestFreeIndicesWithoutAWalk)
{
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Index("ds_list_create"), i);
    // The order of freeing is deliberately mixed, as the indices must come back sorted: 0, 3, 5,
    // 17, 30, 39, and only then the new index 40.
    for (int freed : {30, 3, 17, 5, 39, 0}) Call("ds_list_destroy", {Real(freed)});
    for (int expected : {0, 3, 5, 17, 30, 39, 40}) EXPECT_EQ(Index("ds_list_create"), expected);
    // An index asked for but not yet filled is still the lowest free one.
    EXPECT_EQ(DsList_AllocIndex(), 41);
    EXPECT_EQ(DsList_AllocIndex(), 41);
    // Frees all 41 lists, so that the decoded ones can start at index 0.
    for (int i = 0; i <= 40; ++i) Call("ds_list_destroy", {Real(i)});

    constexpr int kLists = 100000;
    // The text starts with one empty list and the loop adds 99,999 more, which makes kLists in one
    // array.
    std::string text = "{\"lists\": [[]";
    for (int i = 1; i < kLists; ++i) text += ",[]";
    text += "]}";
    // The counter is read before and after, so only the moves made during the decode are counted.
    const size_t movedBefore = MemoryManager_MovedBlockCount();
    const int map = Index("json_decode", {Text(text.c_str())});
    const size_t moved = MemoryManager_MovedBlockCount() - movedBefore;
    EXPECT_EQ(map, 0);
    EXPECT_LT(moved, 200u);
    // The lists nested in the holding one take the lowest indices, in order.
    for (int i = 0; i < kLists; i += 9973) EXPECT_EQ(Call("ds_list_size", {Real(i)}), "real 0") << i;
    // The holding list gets its index after the lists inside it, so it sits at 100000, right
    // behind indices 0 to 99999.
    EXPECT_EQ(Call("ds_list_size", {Real(kLists)}), "real 100000");
    EXPECT_EQ(Index("ds_list_create"), kLists + 1);
    // The map owns the holding list and that one owns the other 100,000, so this single call frees
    // them all and index 0 is the lowest free one again.
    Call("ds_map_destroy", {Real(map)});
    EXPECT_EQ(Index("ds_list_create"), 0);
    EXPECT_TRUE(errors.Take().empty());
}
