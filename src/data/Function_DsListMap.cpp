// The builtins of lists and maps, the two kinds that can own one another: a
// value marked as a nested list or map is destroyed with its holder. Values
// handed back to game code never carry the marks. Every map builtin holds
// "DsMutex" from before it reads its arguments until it returns.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Ds_Common.h"
#include "data/Function_Data_Structures.h"
#include "foundation/Size_Bound.h"

namespace {

// Lists.

CDS_List* FindList(const BuiltinArgs& args)
{
    return Ds_Find(g_DsLists, VVGetInt32(args, 0));
}

// ds_list_add(id, value, ...): with no value it reports as for a bad id.
void F_DsListAdd(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (args.Count() < 2) {
        Ds_ReportNotExist();
        return;
    }
    CDS_List* list = FindList(args);
    if (list == nullptr) return;
    for (int i = 1; i < args.Count(); ++i) CDS_List_Add(list, &args[i]);
}

// ds_list_insert(id, pos, value), ds_list_replace(id, pos, value)
template <void (*Store)(CDS_List*, int32_t, const RValue*)>
void F_DsListStore(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_List* list = FindList(args);
    if (list != nullptr) Store(list, VVGetInt32(args, 1), &args[2]);
}

// ds_list_delete(id, pos)
void F_DsListDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_List* list = FindList(args);
    if (list != nullptr) CDS_List_Delete(list, VVGetInt32(args, 1));
}

// ds_list_find_index(id, value): -1 when no value is equal.
void F_DsListFindIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_List* list = FindList(args);
    if (list != nullptr) DsResult_Real(result, double(CDS_List_FindIndex(list, &args[1])));
}

// ds_list_find_value(id, pos): undefined outside the list.
void F_DsListFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_List* list = FindList(args);
    if (list != nullptr) DsResult_Held(result, CDS_List_Get(list, VVGetInt32(args, 1)));
}

// ds_list_mark_as_list(id, pos), ds_list_mark_as_map(id, pos): the list owns
// the structure the value names from now on; the value is handed back.
template <uint32_t Mark>
void F_DsListMark(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_List* list = FindList(args);
    if (list == nullptr) return;
    RValue* held = CDS_List_Get(list, VVGetInt32(args, 1));
    if (held != nullptr) held->kind |= Mark;
    DsResult_Held(result, held);
}

// ds_list_sort(id, ascending)
void F_DsListSort(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_List* list = FindList(args);
    if (list == nullptr) return;
    CDS_List_Sort(list, VVGetBool(args, 1));
}

// ds_list_shuffle(id)
void F_DsListShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_List* list = FindList(args);
    if (list != nullptr) CDS_List_Shuffle(list);
}

enum class SetResult { kNone, kPre, kPost };

// ds_list_set(id, pos, value) and its forms: pre answers the value stored,
// post what the position held before.
template <SetResult Answer>
void F_DsListSet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CDS_List* list = FindList(args);
    if (list == nullptr) return;
    const int32_t position = VVGetInt32(args, 1);
    // A position past the end extends the list to it.
    if (!Size_Allowed(nullptr, int64_t(position) + 1, INT64_MIN, kDsListMaxSize, "values")) return;
    CDS_List_Set(list, position, &args[2], Answer == SetResult::kPost ? &result : nullptr);
    if (Answer == SetResult::kPre) DsValue_Assign(&result, &args[2]);
    else if (Answer == SetResult::kPost) result.kind &= VALUE_KIND_MASK;
}

// Maps.

CDS_Map* FindMap(const BuiltinArgs& args)
{
    return Ds_Find(g_DsMaps, VVGetInt32(args, 0));
}

// ds_map_add(id, key, value): 1 when added, 0 when the key was present.
void F_DsMapAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    DsResult_Real(result, 0.0);
    const BuiltinArgs args(argc, argv);
    CDS_Map* map = FindMap(args);
    if (map != nullptr && CDS_Map_Add(map, &args[1], &args[2])) DsResult_Real(result, 1.0);
}

// ds_map_set(id, key, value) and its forms.
template <SetResult Answer>
void F_DsMapSet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    // The new value is the answer even when the id names no map.
    if (Answer == SetResult::kPre) DsValue_Assign(&result, &args[2]);
    CDS_Map* map = FindMap(args);
    if (map == nullptr) return;
    CDS_Map_Set(map, &args[1], &args[2], Answer == SetResult::kPost ? &result : nullptr);
    if (Answer == SetResult::kPost) result.kind &= VALUE_KIND_MASK;
}

// The value of ds_map_add_list and ds_map_add_map: a plain real (no marks,
// no other kind) naming a live structure of the table.
template <typename T>
bool NamesLive(const DsTable<T>& table, const RValue& value)
{
    if (value.kind != VALUE_REAL) return false;
    RValue number = value;
    return table.Get(RValue_ToInt32(&number)) != nullptr;
}

// ds_map_add_list(id, key, list), ds_map_add_map(id, key, map): the map owns
// the nested structure from now on. A map may be added to itself; its destroy
// and clear meet it again only through an emptied or clearing slot.
template <typename T, uint32_t Mark>
void F_DsMapAddNested(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    DsResult_Real(result, 0.0);
    const BuiltinArgs args(argc, argv);
    CDS_Map* map = FindMap(args);
    if (map == nullptr) return;
    if (!NamesLive(DsKind<T>::Table(), args[2])) {
        Error_ReportRuntime(Mark == kDsMarkList ? "Invalid list index for value" : "Invalid map index for value",
                            false);
        return;
    }
    RValue marked = args[2];
    marked.kind = VALUE_REAL | Mark;
    if (CDS_Map_Add(map, &args[1], &marked)) DsResult_Real(result, 1.0);
}

// ds_map_replace(id, key, value): 1 when a present value was replaced, 0 when
// the key was added.
void F_DsMapReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    DsResult_Real(result, 0.0);
    const BuiltinArgs args(argc, argv);
    CDS_Map* map = FindMap(args);
    if (map != nullptr && CDS_Map_Replace(map, &args[1], &args[2])) DsResult_Real(result, 1.0);
}

// ds_map_replace_list(id, key, list), ds_map_replace_map(id, key, map): the
// value keeps its kind and takes the mark.
template <typename T, uint32_t Mark>
void F_DsMapReplaceNested(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    DsResult_Real(result, 0.0);
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    CDS_Map* map = Ds_Find(g_DsMaps, id);
    if (map == nullptr) return;
    const int32_t nested = VVGetInt32(args, 2);
    if (Mark == kDsMarkMap && nested == id) {
        Error_ReportRuntime("Unable to use same map for replace", false);
        return;
    }
    if (DsKind<T>::Table().Get(nested) == nullptr) {
        Error_ReportRuntime(Mark == kDsMarkList ? "Invalid list index for value" : "Invalid map index for value",
                            false);
        return;
    }
    RValue marked = args[2];
    marked.kind = (marked.kind & 0x0FFFFFFFu) | Mark;
    if (CDS_Map_Replace(map, &args[1], &marked)) DsResult_Real(result, 1.0);
}

// ds_map_delete(id, key)
void F_DsMapDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    CDS_Map* map = FindMap(args);
    if (map != nullptr) CDS_Map_Delete(map, &args[1]);
}

// ds_map_exists(id, key)
void F_DsMapExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    const CDS_Map* map = FindMap(args);
    if (map != nullptr) DsResult_Real(result, CDS_Map_Exists(map, &args[1]) ? 1.0 : 0.0);
}

// ds_map_find_value(id, key): undefined when absent.
void F_DsMapFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    const CDS_Map* map = FindMap(args);
    if (map == nullptr) return;
    const CDS_MapEntry* entry = CDS_Map_Find(map, &args[1]);
    DsResult_Held(result, entry != nullptr ? &entry->value : nullptr);
}

// ds_map_find_previous(id, key), ds_map_find_next(id, key): the key beside it
// in table order, undefined at either end or when absent.
template <CDS_MapEntry* (*Beside)(const CDS_Map*, const RValue*)>
void F_DsMapFindBeside(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    const CDS_Map* map = FindMap(args);
    if (map == nullptr) return;
    const CDS_MapEntry* entry = Beside(map, &args[1]);
    DsResult_Held(result, entry != nullptr ? &entry->key : nullptr);
}

// ds_map_find_first(id), ds_map_find_last(id): undefined when empty.
template <CDS_MapEntry* (*End)(const CDS_Map*)>
void F_DsMapFindEnd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    DsMutexGuard lock;
    const BuiltinArgs args(argc, argv);
    const CDS_Map* map = FindMap(args);
    if (map == nullptr) return;
    const CDS_MapEntry* entry = End(map);
    DsResult_Held(result, entry != nullptr ? &entry->key : nullptr);
}

} // namespace

void Function_DsListMap_Register()
{
    Ds_BindCommon<CDS_List>("list");
    Function_Bind("ds_list_add", F_DsListAdd);
    Function_Bind("ds_list_insert", F_DsListStore<CDS_List_Insert>);
    Function_Bind("ds_list_replace", F_DsListStore<CDS_List_Replace>);
    Function_Bind("ds_list_delete", F_DsListDelete);
    Function_Bind("ds_list_find_index", F_DsListFindIndex);
    Function_Bind("ds_list_find_value", F_DsListFindValue);
    Function_Bind("ds_list_mark_as_list", F_DsListMark<kDsMarkList>);
    Function_Bind("ds_list_mark_as_map", F_DsListMark<kDsMarkMap>);
    Function_Bind("ds_list_sort", F_DsListSort);
    Function_Bind("ds_list_shuffle", F_DsListShuffle);
    Function_Bind("ds_list_set", F_DsListSet<SetResult::kNone>);
    Function_Bind("ds_list_set_post", F_DsListSet<SetResult::kPost>);
    Function_Bind("ds_list_set_pre", F_DsListSet<SetResult::kPre>);

    Ds_BindCommon<CDS_Map>("map");
    Function_Bind("ds_map_add", F_DsMapAdd);
    Function_Bind("ds_map_set", F_DsMapSet<SetResult::kNone>);
    Function_Bind("ds_map_set_pre", F_DsMapSet<SetResult::kPre>);
    Function_Bind("ds_map_set_post", F_DsMapSet<SetResult::kPost>);
    Function_Bind("ds_map_add_list", F_DsMapAddNested<CDS_List, kDsMarkList>);
    Function_Bind("ds_map_add_map", F_DsMapAddNested<CDS_Map, kDsMarkMap>);
    Function_Bind("ds_map_replace", F_DsMapReplace);
    Function_Bind("ds_map_replace_list", F_DsMapReplaceNested<CDS_List, kDsMarkList>);
    Function_Bind("ds_map_replace_map", F_DsMapReplaceNested<CDS_Map, kDsMarkMap>);
    Function_Bind("ds_map_delete", F_DsMapDelete);
    Function_Bind("ds_map_exists", F_DsMapExists);
    Function_Bind("ds_map_find_value", F_DsMapFindValue);
    Function_Bind("ds_map_find_previous", F_DsMapFindBeside<CDS_Map_FindPrevious>);
    Function_Bind("ds_map_find_next", F_DsMapFindBeside<CDS_Map_FindNext>);
    Function_Bind("ds_map_find_first", F_DsMapFindEnd<CDS_Map_FindFirst>);
    Function_Bind("ds_map_find_last", F_DsMapFindEnd<CDS_Map_FindLast>);
}
