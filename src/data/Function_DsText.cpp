// ds_*_write and ds_*_read of every kind: a container to its text form and
// back. The map builtins hold "DsMutex" while they run.
#include "code/Code_Function.h"
#include "data/Ds_Common.h"
#include "data/Ds_TextForm.h"
#include "data/Function_Data_Structures.h"
#include "foundation/MemoryManager.h"

namespace {

// ds_*_write(id): the text form as a new string.
template <typename T, void (*Write)(const T*, char**)>
void F_DsWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    const T* structure = Ds_Find(DsKind<T>::Table(), VVGetInt32(args, 0));
    if (structure == nullptr) return;
    char* text = nullptr;
    Write(structure, &text);
    DsValue_Release(&result);
    RValue_SetString(&result, text != nullptr ? text : "");
    MemoryManager_Free(text);
}

// ds_*_read(id, text [, legacy]): the legacy flag counts only as a third
// argument above 0 (ds_priority_read reads it as a bool). A text argument that
// is no string leaves the structure as it is.
template <typename T, bool (*Read)(T*, const char*, bool), bool kBoolFlag = false>
void F_DsRead(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    [[maybe_unused]] typename DsKind<T>::Lock lock;
    const BuiltinArgs args(argc, argv);
    T* structure = Ds_Find(DsKind<T>::Table(), VVGetInt32(args, 0));
    if (structure == nullptr) return;
    const char* text = VVGetString(args, 1);
    if (text == nullptr) return;
    bool legacy = false;
    if (args.Count() == 3) legacy = kBoolFlag ? VVGetBool(args, 2) : VVGetInt32(args, 2) > 0;
    Read(structure, text, legacy);
}

} // namespace

void Function_DsText_Register()
{
    Function_Bind("ds_stack_write", F_DsWrite<CDS_Stack, CDS_Stack_WriteText>);
    Function_Bind("ds_stack_read", F_DsRead<CDS_Stack, CDS_Stack_ReadText>);
    Function_Bind("ds_queue_write", F_DsWrite<CDS_Queue, CDS_Queue_WriteText>);
    Function_Bind("ds_queue_read", F_DsRead<CDS_Queue, CDS_Queue_ReadText>);
    Function_Bind("ds_list_write", F_DsWrite<CDS_List, CDS_List_WriteText>);
    Function_Bind("ds_list_read", F_DsRead<CDS_List, CDS_List_ReadText>);
    Function_Bind("ds_map_write", F_DsWrite<CDS_Map, CDS_Map_WriteText>);
    Function_Bind("ds_map_read", F_DsRead<CDS_Map, CDS_Map_ReadText>);
    Function_Bind("ds_priority_write", F_DsWrite<CDS_Priority, CDS_Priority_WriteText>);
    Function_Bind("ds_priority_read", F_DsRead<CDS_Priority, CDS_Priority_ReadText, true>);
    Function_Bind("ds_grid_write", F_DsWrite<CDS_Grid, CDS_Grid_WriteText>);
    Function_Bind("ds_grid_read", F_DsRead<CDS_Grid, CDS_Grid_ReadText>);
}
