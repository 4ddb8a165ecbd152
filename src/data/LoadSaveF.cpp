/*
 * Gives game code C-style file access on records held wholly in memory. Opening copies the file's
 * bytes into a buffer or starts an empty one, reads, writes and seeks then move that buffer's one
 * position, and closing a writable record saves the whole buffer under its name. Nothing written
 * reaches the disk before the close. Open records are kept in a shared list, so that those still
 * open can be closed together.
 */
#include "data/LoadSaveF.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "foundation/MemoryManager.h"

namespace {

// Every record opened and not yet closed, so that none is lost at game end.
std::vector<LoadSaveF*>& OpenFiles()
{
    // Built on first use, so it exists however early a record is opened.
    static std::vector<LoadSaveF*> s_open;
    return s_open;
}

} // namespace

char* LoadSaveF_CopyName(const char* name)
{
    // The extra byte carries the terminating zero. The record owns this copy until its close,
    // which returns it to the memory manager.
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MEMORY_ALLOC(length));
    std::memcpy(copy, name, length);
    return copy;
}

LoadSaveF* LoadSaveF_Open(const char* name, const char* mode)
{
    return LoadSaveF_OpenSplit(name, name, mode);
}

// Mode letters count wherever they stand in the string. "r" needs an existing file; "r+" starts at
// its beginning, or with an empty buffer when there is none; "w" alone never loads the old
// content, so the close replaces it.
LoadSaveF* LoadSaveF_OpenSplit(const char* readName, const char* writeName, const char* mode)
{
    if (readName == nullptr || writeName == nullptr || mode == nullptr) return nullptr;
    const bool read = std::strchr(mode, 'r') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool writes = std::strchr(mode, 'w') != nullptr || append || std::strchr(mode, '+') != nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;

    LoadSaveF* file = nullptr;
    if (read || append) {
        size_t size = 0;
        LoadSaveBlock content = LoadSave_ReadFromReadPath(readName, &size);
        // The save area is tried second, the reverse of LoadSave_FindToRead.
        if (content == nullptr) content = LoadSave_ReadFromSaveArea(readName, &size);
        IBuffer* buffer = content != nullptr ? Buffer_CopyOfBytes(content.get(), size) : nullptr;
        if (buffer != nullptr) {
            file = new LoadSaveF;
            file->buffer = buffer;
            // A UTF-8 byte order mark is skipped, not removed: it stays in the buffer and is saved
            // again. The size test keeps the comparison inside the block.
            if (text && size > 2 && std::memcmp(content.get(), "\xEF\xBB\xBF", 3) == 0)
                file->buffer->Seek(eBuffer_SeekStart, 3);
        } else if (LoadSave_ReadPathExists(readName) || LoadSave_SavePathExists(readName)) {
            // A file there that could not be read (too large for a buffer, say)
            // is not opened at all: opened empty, it would be written back
            // over at the close.
            return nullptr;
        }
    }
    if (writes) {
        if (file == nullptr) {
            file = new LoadSaveF;
            file->buffer = new Buffer_Standard(0, eBuffer_Grow, 1);
        } else if (append) {
            // Loaded content is kept and writing goes on behind it; a new buffer is empty and
            // needs no seek.
            file->buffer->Seek(eBuffer_SeekEnd, 0);
        }
        file->name = LoadSaveF_CopyName(writeName);
        file->write = true;
    }
    if (file == nullptr) return nullptr;
    file->text = text;
    OpenFiles().push_back(file);
    return file;
}

bool LoadSaveF_Close(LoadSaveF* file)
{
    if (file == nullptr) return false;
    std::vector<LoadSaveF*>& open = OpenFiles();
    // Must come before the deletion: LoadSaveF_CloseAll loops until the list is empty.
    open.erase(std::remove(open.begin(), open.end(), file), open.end());
    bool written = true;
    // A record opened only for reading has no name, saves nothing and reports true.
    if (file->write && file->name != nullptr)
        written = file->buffer->Save(file->name, 0, file->buffer->GetUsedSize());
    if (file->name != nullptr) MemoryManager_Free(file->name);
    delete file->buffer;
    delete file;
    return written;
}

void LoadSaveF_CloseAll()
{
    // Closing takes each record off the list.
    while (!OpenFiles().empty()) LoadSaveF_Close(OpenFiles().back());
}

int32_t LoadSaveF_Tell(const LoadSaveF* file)
{
    return file->buffer->m_position;
}

int32_t LoadSaveF_Seek(LoadSaveF* file, int32_t offset, int32_t origin)
{
    // An unknown origin leaves the position as it was.
    if (origin < eBuffer_SeekStart || origin > eBuffer_SeekEnd) return file->buffer->m_position;
    return file->buffer->Seek(origin, offset);
}

// True once the position reaches the size; unlike C's feof, no read has to fail first.
bool LoadSaveF_Eof(const LoadSaveF* file)
{
    return file->buffer->m_position >= file->buffer->m_size;
}

bool LoadSaveF_Eoln(LoadSaveF* file)
{
    if (LoadSaveF_Eof(file)) return true;
    const uint8_t byte = file->buffer->m_pData[file->buffer->m_position];
    return byte == '\r' || byte == '\n';
}

int32_t LoadSaveF_GetChar(LoadSaveF* file)
{
    IBuffer* buffer = file->buffer;
    if (LoadSaveF_Eof(file)) {
        // A read at the end still advances: with 5 bytes, a read at position 5 gives -1 and leaves
        // 6. The limit prevents overflow.
        if (buffer->m_position < INT32_MAX) ++buffer->m_position;
        return -1;
    }
    return buffer->m_pData[buffer->m_position++];
}

int32_t LoadSaveF_ReadReal(LoadSaveF* file, double* value)
{
    *value = 0.0;
    IBuffer* buffer = file->buffer;
    // strchr also finds the terminating zero of its set, so a zero byte must be ruled out
    // separately.
    while (!LoadSaveF_Eof(file) && std::strchr(" \t\n\v\f\r", buffer->m_pData[buffer->m_position]) != nullptr &&
           buffer->m_pData[buffer->m_position] != 0)
        ++buffer->m_position;
    if (LoadSaveF_Eof(file) || buffer->m_position < 0) return 0;
    // The bytes of a buffer are followed by a zero byte of its block, so the
    // conversion stops at the end of the data at the latest.
    const char* start = reinterpret_cast<const char*>(buffer->m_pData + buffer->m_position);
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    // Skipped blanks are not counted: "  12.5 x" from position 0 returns 4 and leaves position 6.
    // Without a number the result is 0, yet the blanks stay skipped.
    const int32_t used = int32_t(end - start);
    if (used <= 0) return 0;
    *value = parsed;
    buffer->m_position += used;
    return used;
}

int32_t LoadSaveF_Read(void* dest, int32_t elementSize, int32_t count, LoadSaveF* file)
{
    return file->buffer->ReadBytes(dest, elementSize, count);
}

int32_t LoadSaveF_Write(const void* source, int32_t elementSize, int32_t count, LoadSaveF* file)
{
    return file->buffer->WriteBytes(source, elementSize, count);
}

int32_t LoadSaveF_WriteText(LoadSaveF* file, const char* text)
{
    if (text == nullptr || *text == '\0') return 0;
    std::string converted;
    for (const char* c = text; *c != '\0'; ++c) {
        // A lone line feed gains a carriage return, "a\nb" becoming "a\r\nb", while an existing
        // pair is kept. Testing for the first character avoids reading before the text.
        if (*c == '\n' && (c == text || c[-1] != '\r')) converted += '\r';
        converted += *c;
    }
    // Checked after conversion, since added bytes can push the length past 32 bits; nothing is
    // written then.
    if (converted.size() > size_t(INT32_MAX)) return 0;
    return file->buffer->WriteBytes(converted.data(), 1, int32_t(converted.size()));
}
