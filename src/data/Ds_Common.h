// What the builtins of every kind of structure share: the kind's table, lock
// and operations, the create, destroy, clear, copy, size and empty routines
// written once over them, and the ways a result is handed back. Only the
// builtin files of this folder include it.
#pragma once

#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/RValue.h"

class CInstance;

// The map table and every map's contents are shared with worker threads; the
// other kinds are the main thread's alone.
struct DsNoLock {};

template <typename T> struct DsKind;

template <> struct DsKind<CDS_Stack> {
    using Lock = DsNoLock;
    static constexpr bool kQuietOnFreedIndex = false;
    static DsTable<CDS_Stack>& Table() { return g_DsStacks; }
    static CDS_Stack* Make(const BuiltinArgs&) { return new CDS_Stack(); }
    static int32_t Size(const CDS_Stack* s) { return CDS_Stack_Size(s); }
    static void Clear(CDS_Stack* s) { CDS_Stack_Clear(s); }
    static void Copy(CDS_Stack* s, const CDS_Stack* source) { CDS_Stack_Copy(s, source); }
};

template <> struct DsKind<CDS_Queue> {
    using Lock = DsNoLock;
    static constexpr bool kQuietOnFreedIndex = false;
    static DsTable<CDS_Queue>& Table() { return g_DsQueues; }
    static CDS_Queue* Make(const BuiltinArgs&) { return new CDS_Queue(); }
    static int32_t Size(const CDS_Queue* q) { return CDS_Queue_Size(q); }
    static void Clear(CDS_Queue* q) { CDS_Queue_Clear(q); }
    static void Copy(CDS_Queue* q, const CDS_Queue* source) { CDS_Queue_Copy(q, source); }
};

// Lists and maps are destroyed with their holders, so game code that destroys
// one itself afterwards finds its index freed: that is not reported.
template <> struct DsKind<CDS_List> {
    using Lock = DsNoLock;
    static constexpr bool kQuietOnFreedIndex = true;
    static DsTable<CDS_List>& Table() { return g_DsLists; }
    static CDS_List* Make(const BuiltinArgs&) { return new CDS_List(); }
    static int32_t Size(const CDS_List* l) { return CDS_List_Size(l); }
    static void Clear(CDS_List* l) { CDS_List_Clear(l); }
    static void Copy(CDS_List* l, const CDS_List* source) { CDS_List_Copy(l, source); }
};

template <> struct DsKind<CDS_Map> {
    using Lock = DsMutexGuard;
    static constexpr bool kQuietOnFreedIndex = true;
    static DsTable<CDS_Map>& Table() { return g_DsMaps; }
    // ds_map_create(buckets) takes a bucket count beyond its registered count.
    static CDS_Map* Make(const BuiltinArgs& args)
    {
        return args.Count() >= 1 ? new CDS_Map(VVGetInt32(args, 0)) : new CDS_Map();
    }
    static int32_t Size(const CDS_Map* m) { return CDS_Map_Size(m); }
    static void Clear(CDS_Map* m) { CDS_Map_Clear(m); }
    static void Copy(CDS_Map* m, const CDS_Map* source) { CDS_Map_Copy(m, source); }
};

template <> struct DsKind<CDS_Priority> {
    using Lock = DsNoLock;
    static constexpr bool kQuietOnFreedIndex = false;
    static DsTable<CDS_Priority>& Table() { return g_DsPriorities; }
    static CDS_Priority* Make(const BuiltinArgs&) { return new CDS_Priority(); }
    static int32_t Size(const CDS_Priority* p) { return CDS_Priority_Size(p); }
    static void Clear(CDS_Priority* p) { CDS_Priority_Clear(p); }
    static void Copy(CDS_Priority* p, const CDS_Priority* source) { CDS_Priority_Copy(p, source); }
};

template <> struct DsKind<CDS_Grid> {
    using Lock = DsNoLock;
    static constexpr bool kQuietOnFreedIndex = false;
    static DsTable<CDS_Grid>& Table() { return g_DsGrids; }
    static void Copy(CDS_Grid* g, const CDS_Grid* source) { CDS_Grid_Copy(g, source); }
};

// Results.
inline void DsResult_Undefined(RValue& result)
{
    DsValue_Release(&result);
}
// A copy of a held value with its marks cleared, or undefined for none.
inline void DsResult_Held(RValue& result, const RValue* held)
{
    if (held != nullptr) DsValue_CopyOut(&result, held);
    else DsResult_Undefined(result);
}
inline void DsResult_Real(RValue& result, double value)
{
    DsValue_Release(&result);
    RValue_SetReal(&result, value);
}

// ds_*_create: the index of a new empty structure.
template <typename T>
void F_DsCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    T* made = DsKind<T>::Make(args);
    DsResult_Real(result, double(DsKind<T>::Table().Store(made)));
}

// ds_*_destroy(id)
template <typename T>
void F_DsDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    DsTable<T>& table = DsKind<T>::Table();
    if (table.Destroy(id)) return;
    if (!DsKind<T>::kQuietOnFreedIndex || !table.InRange(id)) Ds_ReportNotExist();
}

// ds_*_clear(id)
template <typename T>
void F_DsClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    if (T* structure = Ds_Find(DsKind<T>::Table(), VVGetInt32(args, 0))) DsKind<T>::Clear(structure);
}

// ds_*_copy(id, source): the destination is checked first.
template <typename T>
void F_DsCopy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t sourceId = VVGetInt32(args, 1);
    T* structure = Ds_Find(DsKind<T>::Table(), id);
    if (structure == nullptr) return;
    const T* source = Ds_Find(DsKind<T>::Table(), sourceId);
    if (source != nullptr) DsKind<T>::Copy(structure, source);
}

// ds_*_size(id)
template <typename T>
void F_DsSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    if (const T* structure = Ds_Find(DsKind<T>::Table(), VVGetInt32(args, 0)))
        DsResult_Real(result, double(DsKind<T>::Size(structure)));
}

// ds_*_empty(id)
template <typename T>
void F_DsEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    if (const T* structure = Ds_Find(DsKind<T>::Table(), VVGetInt32(args, 0)))
        DsResult_Real(result, DsKind<T>::Size(structure) == 0 ? 1.0 : 0.0);
}

// Binds ds_<kind>_create, _destroy, _clear, _copy, _size and _empty.
template <typename T>
void Ds_BindCommon(const char* kind)
{
    const std::string prefix = std::string("ds_") + kind + "_";
    Function_Bind((prefix + "create").c_str(), F_DsCreate<T>);
    Function_Bind((prefix + "destroy").c_str(), F_DsDestroy<T>);
    Function_Bind((prefix + "clear").c_str(), F_DsClear<T>);
    Function_Bind((prefix + "copy").c_str(), F_DsCopy<T>);
    Function_Bind((prefix + "size").c_str(), F_DsSize<T>);
    Function_Bind((prefix + "empty").c_str(), F_DsEmpty<T>);
}
