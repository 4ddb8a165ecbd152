/*
 * Collects asynchronous buffer saves and loads from script calls, hands them over as requests and
 * carries out the file work. The save and load builtins add entries to a pending list in s_state;
 * outside a group the entry becomes a request at once, inside one the list waits for the group's
 * end. QueueGroup moves the list into a BufferAsyncGroup and passes it to the queue service, whose
 * return value becomes the script's result. Buffer_AsyncWork then does the reading and writing
 * from the request alone, and Buffer_AsyncCompletionMap turns its outcome into a map.
 * Buffer_AsyncFreeGroup releases the request with its entries.
 */
#include "data/Buffer_Async.h"

#include <cstring>
#include <string>

#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "data/LoadSaveF.h"
#include "foundation/Console.h"
#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"

// While the queue member is null, a request is freed again in QueueGroup and the script gets -1.
BufferAsyncServices g_BufferAsyncServices;

namespace {

// The group being collected and the options as the game set them. Nothing in
// this runner reads the options or the titles; they are kept as given.
struct GroupState {
    std::string name;
    bool open = false;
    // At most one of the two lists is non-null, because each builtin refuses to add while the
    // other list has entries. With no group open both are null between calls, since QueueGroup
    // detaches whatever it is given.
    BufferAsyncEntry* pendingSaves = nullptr;
    BufferAsyncEntry* pendingLoads = nullptr;
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = true;
    int32_t savePadIndex = -1;
    int32_t saveSlotSize = -1;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};
GroupState s_state;

// Frees a whole list with the names and data its entries own; a null list is fine. A load's entry
// holds only a buffer handle, so the buffer itself is left alone.
void FreeEntries(BufferAsyncEntry* entry)
{
    while (entry != nullptr) {
        // The link has to be read before the entry is deleted.
        BufferAsyncEntry* next = entry->next;
        MemoryManager_Free(entry->name);
        if (entry->data != nullptr) MemoryManager_Free(entry->data);
        delete entry;
        entry = next;
    }
}

// Releases the old value first, so a result can be set twice, as the builtins do with -1 and then
// the real answer.
void SetReal(RValue& result, double x)
{
    RValue_Release(&result);
    RValue_SetReal(&result, x);
}

// Makes and queues the request of a list; -1 without one.
int32_t QueueGroup(bool save, BufferAsyncEntry* list, const char* name, bool group)
{
    // The list now belongs to this call. Clearing both heads before anything can fail keeps
    // s_state from pointing at entries that are freed below or owned by the request.
    s_state.pendingSaves = nullptr;
    s_state.pendingLoads = nullptr;
    if (!save) {
        int files = 0, bundled = 0;
        for (BufferAsyncEntry* e = list; e != nullptr; e = e->next) {
            g_pDebugConsole->Output("LOAD: checking file %s\n", e->name);
            ++files;
            if (LoadSave_ReadPathExists(e->name)) ++bundled;
        }
        g_pDebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", files, bundled);
        // A load must find all of its files on the read path or none: 3 of 3 or 0 of 3 goes on, 2
        // of 3 frees the list and returns -1. The check uses the bare file names, without the
        // group's folder.
        if (bundled > 0 && bundled != files) {
            FreeEntries(list);
            Error_Fatal("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* request = new BufferAsyncGroup;
    request->entries = list;
    request->name = LoadSaveF_CopyName(name);
    request->save = save;
    request->group = group;
    if (g_BufferAsyncServices.queue == nullptr) {
        Buffer_AsyncFreeGroup(request);
        return -1;
    }
    return g_BufferAsyncServices.queue(request);
}

// The buffer and byte range of a save or load, checked as every buffer
// builtin checks its index; null after the report.
IBuffer* CheckedBuffer(const BuiltinArgs& args)
{
    const int32_t index = VVGetInt32(args, 0);
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) Error_Fatal("Illegal Buffer Index %d", index);
    return buffer;
}

// buffer_save_async(buffer, name, offset, size)
void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    if (s_state.pendingLoads != nullptr) {
        Error_Fatal("mixing async save and loads in the same group");
        return;
    }
    IBuffer* buffer = CheckedBuffer(args);
    const char* name = VVGetString(args, 1);
    // Nothing has been allocated yet, so leaving here only keeps the result at -1.
    if (buffer == nullptr || name == nullptr) return;
    // The bytes are copied now: later changes to the buffer do not reach the file.
    int32_t length = 0;
    uint8_t* data = buffer->CopyRegion(VVGetInt32(args, 2), VVGetInt32(args, 3), &length);
    auto* entry = new BufferAsyncEntry;
    entry->name = LoadSaveF_CopyName(name);
    entry->data = data;
    entry->size = length;
    entry->offset = VVGetInt32(args, 2);
    // New entries go to the front, so saves called as a, b, c are worked through as c, b, a.
    entry->next = s_state.pendingSaves;
    s_state.pendingSaves = entry;
    // Inside an open group the result stays -1; the request's id comes from the group's end.
    // Outside, the list holds just this entry.
    if (!s_state.open) SetReal(result, QueueGroup(true, s_state.pendingSaves, "default", false));
}

// buffer_load_async(buffer, name, offset, size)
void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    if (s_state.pendingSaves != nullptr) {
        Error_Fatal("mixing async save and loads in the same group");
        return;
    }
    IBuffer* buffer = CheckedBuffer(args);
    const char* name = VVGetString(args, 1);
    if (buffer == nullptr || name == nullptr) return;
    auto* entry = new BufferAsyncEntry;
    // The load happens later, so a handle is kept instead of the pointer; Buffer_AsyncWork looks
    // the buffer up again and counts a null as a failure.
    entry->buffer = Buffer_HandleOf(VVGetInt32(args, 0));
    entry->name = LoadSaveF_CopyName(name);
    entry->size = VVGetInt32(args, 3);
    entry->offset = VVGetInt32(args, 2);
    entry->next = s_state.pendingLoads;
    s_state.pendingLoads = entry;
    if (!s_state.open) SetReal(result, QueueGroup(false, s_state.pendingLoads, "default", false));
}

// buffer_async_group_begin(name)
void F_BufferAsyncGroupBegin(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (s_state.open) {
        Error_Fatal("only one buffer group at a time");
        return;
    }
    const char* name = VVGetString(args, 0);
    // The name becomes a folder: no separators, and something to name it.
    if (name == nullptr || *name == '\0' || std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        Error_Fatal("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_state.name = name;
    s_state.open = true;
}

// buffer_async_group_option(option, value)
void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, 0);
    const char* option = VVGetString(args, 0);
    if (option == nullptr) return;
    // Reads the value as text only for the options that call it, and turns null into an empty
    // string, which std::string could not be built from.
    auto text = [&] {
        const char* value = VVGetString(args, 1);
        return std::string(value != nullptr ? value : "");
    };
    if (std::strcmp(option, "subtitle") == 0) {
        s_state.subtitle = text();
        SetReal(result, 1);
    } else if (std::strcmp(option, "slottitle") == 0) {
        s_state.slotTitle = text();
        SetReal(result, 1);
    } else if (std::strcmp(option, "showdialog") == 0) {
        s_state.showDialog = VVGetBool(args, 1);
        SetReal(result, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // Game code may not open folders outside the save area for writing;
        // only a folder the player picks can be.
        g_pDebugConsole->Output("buffer_async_group_option: temprloc %s not added\n", text().c_str());
    } else if (std::strcmp(option, "savepadindex") == 0) {
        // This option and the numeric ones below store their value but leave the result at 0.
        s_state.savePadIndex = VVGetInt32(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        s_state.saveSlotSize = VVGetInt32(args, 1);
    } else if (std::strcmp(option, "vita_outofspace_msg") == 0) {
        s_state.outOfSpaceMessage = VVGetInt32(args, 1);
    } else if (std::strcmp(option, "accountindex") == 0) {
        s_state.accountIndex = VVGetInt32(args, 1);
    } else {
        g_pDebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

// buffer_async_group_end()
void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetReal(result, -1);
    if (!s_state.open) {
        Error_Fatal("no matching buffer_group_begin");
        return;
    }
    // The request must be made before the name is cleared below, as QueueGroup is given a pointer
    // into s_state.name. An empty group reports an error and is still closed.
    if (s_state.pendingLoads != nullptr)
        SetReal(result, QueueGroup(false, s_state.pendingLoads, s_state.name.c_str(), true));
    else if (s_state.pendingSaves != nullptr)
        SetReal(result, QueueGroup(true, s_state.pendingSaves, s_state.name.c_str(), true));
    else
        Error_Fatal("no content in group to save");
    // Only the account index goes back to its default here; the other options last until
    // Buffer_AsyncReset.
    s_state.accountIndex = -1;
    s_state.name.clear();
    s_state.open = false;
}

// The content of a file of a load: the save area's copy first, then the
// read mapping's.
LoadSaveBlock ReadForLoad(const std::string& name, size_t* size)
{
    if (LoadSaveBlock block = LoadSave_ReadFromSaveArea(name.c_str(), size)) return block;
    return LoadSave_ReadFromReadPath(name.c_str(), size);
}

} // namespace

// Runs the entries one after another. A failed entry clears success and the rest still run, so one
// bad file marks the whole request as failed.
void Buffer_AsyncWork(BufferAsyncGroup* group)
{
    for (BufferAsyncEntry* e = group->entries; e != nullptr; e = e->next) {
        // A save of "a.sav" outside a group goes to "default/a.sav", since the request's name is
        // the folder even then.
        const std::string path = std::string(group->name) + "/" + e->name;
        if (group->save) {
            // Stands in for null data, so the writer is given a valid address.
            static const uint8_t kNothing = 0;
            if (!LoadSave_WriteToSaveArea(path.c_str(), e->data != nullptr ? e->data : &kNothing,
                                          size_t(e->size)))
                group->success = false;
            continue;
        }
        size_t size = 0;
        LoadSaveBlock content = ReadForLoad(path, &size);
        // Files not found under the group's folder are tried by their bare name, again in the save
        // area first.
        if (content == nullptr) content = ReadForLoad(e->name, &size);
        IBuffer* buffer = Buffer_FromHandle(e->buffer);
        // The size is passed on as an int32_t, so anything above INT32_MAX fails here instead of
        // being cut short by the cast.
        if (content == nullptr || buffer == nullptr || size > size_t(INT32_MAX)) {
            group->success = false;
            continue;
        }
        // An empty file counts as a success and leaves the buffer as it was.
        if (size > 0)
            Buffer_CopyIntoBuffer(buffer, content.get(), int32_t(size), 0, e->size, e->offset, true, false,
                                  false);
    }
}

// A failure shows only as status 0; the error entry is 0 either way.
int32_t Buffer_AsyncCompletionMap(int32_t id, const BufferAsyncGroup* group)
{
    return DsMap_CreateWithPairs(3, "id", double(id), nullptr, "status", group->success ? 1.0 : 0.0,
                                 nullptr, "error", 0.0, nullptr);
}

void Buffer_AsyncFreeGroup(BufferAsyncGroup* group)
{
    if (group == nullptr) return;
    FreeEntries(group->entries);
    if (group->name != nullptr) MemoryManager_Free(group->name);
    delete group;
}

void Buffer_AsyncReset()
{
    // The lists must be freed before the assignment, which would drop the only pointers to them.
    // Requests already queued are not affected.
    FreeEntries(s_state.pendingSaves);
    FreeEntries(s_state.pendingLoads);
    s_state = GroupState{};
}

void Function_BufferAsync_Register()
{
    Function_Bind("buffer_save_async", F_BufferSaveAsync);
    Function_Bind("buffer_load_async", F_BufferLoadAsync);
    Function_Bind("buffer_async_group_begin", F_BufferAsyncGroupBegin);
    Function_Bind("buffer_async_group_end", F_BufferAsyncGroupEnd);
    Function_Bind("buffer_async_group_option", F_BufferAsyncGroupOption);
}
