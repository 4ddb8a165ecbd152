// Emulated files: opening reads the whole file into a grow buffer, reads,
// writes and seeks work on that buffer, and closing a file opened for writing
// writes the buffer's used bytes to the save area in one go. A record is owned
// by whoever opened it; records still open when the game ends are written and
// freed by LoadSaveF_CloseAll. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;

struct LoadSaveF {
    IBuffer* buffer = nullptr;  // grow, alignment 1: size = file size, position = file position
    bool text = false;          // the mode held "t": a UTF-8 byte-order mark is skipped
    char* name = nullptr;       // kept only when writing: where the close writes back
    bool write = false;
};

// Mode letters anywhere in the mode: "r" reads the content, "w" writes
// (starting empty unless "r" or "a" loaded it), "a" reads, writes and starts
// at the end, "+" writes, "t" is text. Null when nothing could be read and
// the mode does not write.
LoadSaveF* LoadSaveF_Open(const char* name, const char* mode);
// The same, with the content read from `readName` and written back to
// `writeName`.
LoadSaveF* LoadSaveF_OpenSplit(const char* readName, const char* writeName, const char* mode);
// Writes back when the record writes, then frees it; false when that write
// failed.
bool LoadSaveF_Close(LoadSaveF* file);
// Closes every record still open, writing back those that write.
void LoadSaveF_CloseAll();

// A memory-manager copy of a file name (the caller frees it): what records and
// requests keep of the names they were given.
char* LoadSaveF_CopyName(const char* name);

int32_t LoadSaveF_Tell(const LoadSaveF* file);
// Origins 0 start, 1 current, 2 end (offset counted back from the end); any
// other leaves the position. The new position.
int32_t LoadSaveF_Seek(LoadSaveF* file, int32_t offset, int32_t origin);
bool LoadSaveF_Eof(const LoadSaveF* file);
// At the end, or at a carriage return or a line feed; the position stays.
bool LoadSaveF_Eoln(LoadSaveF* file);
// The byte at the position (0..255), or -1 at the end; the position moves on
// by one either way.
int32_t LoadSaveF_GetChar(LoadSaveF* file);
// Skips white space and parses a number there; the bytes it took (0 when
// there was none, and *value is then 0).
int32_t LoadSaveF_ReadReal(LoadSaveF* file, double* value);
int32_t LoadSaveF_Read(void* dest, int32_t elementSize, int32_t count, LoadSaveF* file);
int32_t LoadSaveF_Write(const void* source, int32_t elementSize, int32_t count, LoadSaveF* file);
// Writes the text with every line feed not preceded by a carriage return
// written as CR LF; the bytes written.
int32_t LoadSaveF_WriteText(LoadSaveF* file, const char* text);
