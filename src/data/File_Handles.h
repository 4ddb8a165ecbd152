// The game's open files: 31 binary handles, 31 text handles and the one file
// of the older single-file builtins, all emulated files (LoadSaveF) whose
// names go through the save-area rules. Handles are slot numbers from 1.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kFileSlots = 32;  // slot 0 is never handed out as a handle

// What File_CloseAll asks of the asynchronous request list, which the shell
// owns and installs: the list emptied, every record freed, none delivered.
struct FileHandleServices {
    void (*freeAsyncRequests)() = nullptr;
};
extern FileHandleServices g_FileHandleServices;

// Closes every file still open in the three tables, writing back those that
// write, then every other emulated file still open: nothing the game wrote
// is lost at game end. Then empties the asynchronous request list.
void File_CloseAll();

// Binds the file_bin_*, file_text_* and older file_* builtins.
void Function_FileHandles_Register();
