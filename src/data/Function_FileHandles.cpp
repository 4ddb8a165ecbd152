/*
 * Gives game code binary files read and written a byte at a time, text files read by line or
 * number, and one older text file that needs no handle, all over LoadSaveF streams. Two fixed
 * tables hold the open files, and a handle is an index into one of them, so the same number can
 * name a binary and a text file at once. An open resolves the name to a path, opens the stream and
 * fills a slot only on success. Later calls find the slot, check its mode or state and use its
 * stream, until a close or File_CloseAll empties it.
 */
#include "data/File_Handles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/IBuffer.h"
#include "data/LoadSave.h"
#include "data/LoadSaveF.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"

// File_CloseAll calls the freeAsyncRequests hook kept here and skips it while it is null.
FileHandleServices g_FileHandleServices;

namespace {

// A default-built slot is a free one. The slot owns its stream, but assigning over a slot does not
// close it, so the stream has to be closed first, as CloseBinary does.
struct BinarySlot {
    std::string name;   // the name as the game gave it
    std::string found;  // where the file was read from; "" when nowhere
    // As the game passed it: 0 reads, 1 writes, 2 does both. The byte builtins test this number
    // and not the stream.
    int32_t mode = 0;
    LoadSaveF* file = nullptr;
    bool used = false;
};

// One value tells both whether a slot is taken and in which direction. Lookups compare it for
// equality, so a reading file refuses writes, a writing file refuses reads and a free slot refuses
// both.
enum : int32_t { kTextFree = 0, kTextReading = 1, kTextWriting = 2 };

// Slots are filled as TextSlot{name, file, state}, so the order of the members matters. A state
// other than kTextFree goes with a non-null file, which lets the lookups return the file without
// testing it.
struct TextSlot {
    std::string name;
    LoadSaveF* file = nullptr;
    int32_t state = kTextFree;
};

// Entry 0 is never handed out: the search for a free slot starts at 1 and BinaryAt refuses 0.
BinarySlot s_binary[kFileSlots];
// Slots 1..31 are the file_text_* handles; slot 0 is the older builtins' file.
TextSlot s_text[kFileSlots];

constexpr const char* kMaximumExceeded = "Cannot open another file (maximum exceeded).";
constexpr const char* kNotOpened = "File is not opened.";
constexpr const char* kNotForReading = "File is not opened for reading.";
constexpr const char* kNotForWriting = "File not opened for writing.";
// Used by the older read builtins except file_eof, which reports kNotForReading as the text
// handles do.
constexpr const char* kOlderNotForReading = "File not opened for reading.";

void Report(const char* message)
{
    Error_ReportRuntime(message, false);
}

void SetReal(RValue& result, double value)
{
    RValue_SetReal(&result, value);
}

// The path a name is opened at for writing, its folders made; "" when refused.
std::string WritePath(const char* name)
{
    std::string path = LoadSave_MapSavePath(name);
    // An empty path means the name was refused. Folders are made only for an accepted one, and
    // before the caller opens the file.
    if (!path.empty()) File_CreateParentDirectories(path.c_str());
    return path;
}

// An append keeps what the game shipped: a file only in the game folder is
// first copied into the save area, which the append then extends.
std::string AppendPath(const char* name)
{
    // A copy already in the save area is left alone, so a second append adds to the first one's
    // result. With 10 bytes shipped and no saved copy, those 10 bytes are copied and the new text
    // starts after them.
    if (!LoadSave_SavePathExists(name) && LoadSave_ReadPathExists(name)) {
        size_t size = 0;
        LoadSaveBlock content = LoadSave_ReadFromReadPath(name, &size);
        // If the shipped file cannot be read, nothing is copied and the append goes on without its
        // content.
        if (content != nullptr) LoadSave_WriteToSaveArea(name, content.get(), size);
    }
    return WritePath(name);
}

// ---- binary files ----

BinarySlot* BinaryAt(int32_t handle)
{
    // The range is tested before the table is indexed, since the handle is whatever number game
    // code passed: -1, 0 and kFileSlots all give null.
    return handle >= 1 && handle < kFileSlots && s_binary[handle].used ? &s_binary[handle] : nullptr;
}

// Also works on a free slot, where there is no stream to close and only the reset is left. The
// stream goes first because the reset drops the slot's pointer to it.
void CloseBinary(BinarySlot& slot)
{
    if (slot.file != nullptr) LoadSaveF_Close(slot.file);
    slot = BinarySlot{};
}

// Where a binary file's writes go: the save mapping of the name itself, the
// place every later open looks at first. (The save mapping of the path the
// file was read from differs when the game runs from a folder above its own:
// it names the game folder below the save area, which no open reads.) A name
// the save area refuses keeps the path it was read from.
std::string BinaryWritePath(const std::string& name, const std::string& found)
{
    std::string path = LoadSave_MapSavePath(name.c_str());
    // The path read from may itself be "", when the file was found nowhere; callers then have no
    // place to write and must test for that.
    if (path.empty()) return found;
    File_CreateParentDirectories(path.c_str());
    return path;
}

// Any number but 0 and 1 gives "rw", negative ones included.
const char* BinaryModeText(int32_t mode)
{
    return mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
}

// file_bin_open(name, mode)
void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t mode = VVGetInt32(args, 1);
    // The failure answer is set first, so each early return below leaves -1 and only a finished
    // open replaces it.
    SetReal(result, -1.0);
    // Takes the lowest free number: with 1 and 3 open, the next file gets 2. When all are taken
    // the loop stops at kFileSlots, and its bound is tested before the table is read.
    int32_t handle = 1;
    while (handle < kFileSlots && s_binary[handle].used) ++handle;
    if (handle == kFileSlots) {
        Report(kMaximumExceeded);
        return;
    }
    BinarySlot& slot = s_binary[handle];
    CloseBinary(slot);
    // A null name leaves both paths empty, so no branch below opens anything. The read path is
    // looked up in mode 1 too, because the split open takes one path to read and one to write.
    const std::string found = name != nullptr ? LoadSave_FindToRead(name) : std::string();
    const std::string written = mode != 0 && name != nullptr ? BinaryWritePath(name, found) : std::string();
    LoadSaveF* file = nullptr;
    if (mode == 0) {
        if (!found.empty()) file = LoadSaveF_Open(found.c_str(), BinaryModeText(mode));
    } else if (!written.empty()) {
        // The content comes from where the file was found and the writes go to the save mapping.
        // For a file that is only in the game folder the two paths differ; for a new file there is
        // nothing to read, so the write path serves as both.
        file = LoadSaveF_OpenSplit(found.empty() ? written.c_str() : found.c_str(), written.c_str(),
                                   BinaryModeText(mode));
    }
    // A failed open is told to the console and by -1, not as a runtime error. The slot has not
    // been marked used, so it stays free.
    if (file == nullptr) {
        g_pDebugConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    // The name cannot be null here, because a null one never gets a stream and has returned above.
    slot.name = name;
    slot.found = found;
    slot.mode = mode;
    slot.file = file;
    // Until this is set, BinaryAt does not find the slot and the next open would take it.
    slot.used = true;
    SetReal(result, double(handle));
}

// file_bin_rewrite(handle): the same name again, empty, for writing only.
void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryAt(VVGetInt32(args, 0));
    if (slot == nullptr) {
        Report("Trying to rewrite unopened file.");
        return;
    }
    // The old stream is closed before the same name is opened again. Its pointer is dead from here
    // until the assignment below replaces it, with null if there is no path.
    LoadSaveF_Close(slot->file);
    const std::string written = BinaryWritePath(slot->name, slot->found);
    slot->file = written.empty() ? nullptr : LoadSaveF_Open(written.c_str(), "wb+");
    // Writing only from now on, whatever the mode was: file_bin_read_byte tests this number and
    // refuses, although the stream is opened with "wb+".
    slot->mode = 1;
    // A failed reopen frees the handle without a report; the next call with it reports an unopened
    // file. The old stream is already closed, so a plain reset is enough.
    if (slot->file == nullptr) *slot = BinarySlot{};
}

// file_bin_close(handle)
void F_FileBinClose(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryAt(VVGetInt32(args, 0));
    if (slot == nullptr) {
        Report("Trying to close unopened file.");
        return;
    }
    // The number is free again at once and may be given to the next open, so a handle kept by game
    // code after closing can come to name another file.
    CloseBinary(*slot);
}

// The shared lookup of the builtins that report kNotOpened. Rewrite and close have messages of
// their own and call BinaryAt directly. Null means the report has been made.
BinarySlot* BinaryArg(const BuiltinArgs& args)
{
    BinarySlot* slot = BinaryAt(VVGetInt32(args, 0));
    if (slot == nullptr) Report(kNotOpened);
    return slot;
}

// file_bin_position(handle)
void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (BinarySlot* slot = BinaryArg(args)) SetReal(result, double(LoadSaveF_Tell(slot->file)));
}

// file_bin_size(handle): the position is kept.
void F_FileBinSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryArg(args);
    if (slot == nullptr) return;
    const int32_t position = LoadSaveF_Tell(slot->file);
    // The size is the value the seek to the end returns, so this relies on LoadSaveF_Seek giving
    // the new position, not the 0 of fseek. Origins are 0 for the start, 1 for the current
    // position and 2 for the end. At position 5 of a 100-byte file, it goes to 100 and then back
    // to 5.
    const int32_t size = LoadSaveF_Seek(slot->file, 0, 2);
    LoadSaveF_Seek(slot->file, position, 0);
    SetReal(result, double(size));
}

// file_bin_seek(handle, position)
void F_FileBinSeek(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryArg(args);
    const int32_t position = VVGetInt32(args, 1);
    // The position goes on as given, counted from the start; it is not clamped to the file's size
    // here.
    if (slot != nullptr) LoadSaveF_Seek(slot->file, position, 0);
}

// file_bin_read_byte(handle)
void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryArg(args);
    if (slot == nullptr) return;
    uint8_t byte = 0;
    // The mode is tested first, so a file open for writing only is refused without touching its
    // stream. A read at the end of the file fails the count and ends in the same report, with 0 as
    // the answer.
    if ((slot->mode == 0 || slot->mode == 2) && LoadSaveF_Read(&byte, 1, 1, slot->file) == 1) {
        SetReal(result, double(byte));
        return;
    }
    Report("Error reading byte.");
    SetReal(result, 0.0);
}

// file_bin_write_byte(handle, byte)
void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BinarySlot* slot = BinaryArg(args);
    // Only the low eight bits are kept: 256 writes 0, 257 writes 1 and -1 writes 255.
    const uint8_t byte = uint8_t(VVGetInt32(args, 1) & 0xFF);
    // A file opened in mode 0 ignores the write without a report, unlike a refused read.
    if (slot != nullptr && (slot->mode == 1 || slot->mode == 2)) LoadSaveF_Write(&byte, 1, 1, slot->file);
}

// ---- text files ----

void CloseText(TextSlot& slot)
{
    if (slot.file != nullptr) LoadSaveF_Close(slot.file);
    slot = TextSlot{};
}

// The first free text handle, or 0 after the report.
int32_t FreeTextHandle()
{
    // Starting at 1 keeps slot 0 for the older builtins and leaves 0 to mean that no handle is
    // free. The slot is not reserved: it stays free until the caller fills it.
    for (int32_t handle = 1; handle < kFileSlots; ++handle)
        if (s_text[handle].state == kTextFree) return handle;
    Report(kMaximumExceeded);
    return 0;
}

// Callers set the result to -1 beforehand, as a failure here does not touch it. The handle must
// come from FreeTextHandle, since the slot is overwritten without closing what it held. An empty
// path counts as a failed open.
void OpenText(RValue& result, int32_t handle, const std::string& path, const char* mode, int32_t state)
{
    LoadSaveF* file = path.empty() ? nullptr : LoadSaveF_Open(path.c_str(), mode);
    if (file == nullptr) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    s_text[handle] = TextSlot{path, file, state};
    SetReal(result, double(handle));
}

// file_text_open_read(name)
void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    SetReal(result, -1.0);
    // The handle is looked for first, so with a full table the name is never searched for.
    const int32_t handle = FreeTextHandle();
    if (handle == 0) return;
    const std::string path = name != nullptr ? LoadSave_FindToRead(name) : std::string();
    // Handled here rather than in OpenText so that the message can show the name the game gave;
    // the path is empty and would show nothing.
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return;
    }
    OpenText(result, handle, path, "rt", kTextReading);
}

// Opens the name for writing in a free text slot: emptied, or appended to.
void OpenTextForWriting(RValue& result, const BuiltinArgs& args, bool append)
{
    const char* name = VVGetString(args, 0);
    SetReal(result, -1.0);
    const int32_t handle = FreeTextHandle();
    // Giving up needs no undoing, since the free slot was only looked up and not marked.
    if (handle == 0 || name == nullptr) return;
    // Both modes are kept as kTextWriting, so the read builtins refuse an appending file even
    // though "a+" could read. The path is worked out only now because AppendPath may copy a file
    // into the save area.
    OpenText(result, handle, append ? AppendPath(name) : WritePath(name), append ? "a+" : "w", kTextWriting);
}

// file_text_open_write(name)
void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    OpenTextForWriting(result, BuiltinArgs(argc, argv), false);
}

// file_text_open_append(name)
void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    OpenTextForWriting(result, BuiltinArgs(argc, argv), true);
}

// file_text_open_from_string(text): a reading file over the text's bytes,
// with no name, so nothing is ever written back.
void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1.0);
    const int32_t handle = FreeTextHandle();
    if (handle == 0) return;
    // Other kinds are refused and not converted: the number 12 does not become the text "12".
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        g_pDebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = RValue_GetStringPtr(&args[0]);
    // The length stops at the first zero byte and leaves the terminator out, so "abc" gives a file
    // of 3 bytes. A null text counts as zero bytes.
    IBuffer* buffer = Buffer_CopyOfBytes(text, text != nullptr ? std::strlen(text) : 0);
    if (buffer == nullptr) return;
    // No path is opened, so the stream is put together by hand, including the text flag. From here
    // on it is used and closed like any other text slot.
    LoadSaveF* file = new LoadSaveF;
    file->buffer = buffer;
    file->text = true;
    s_text[handle] = TextSlot{"FileFromString", file, kTextReading};
    SetReal(result, double(handle));
}

// file_text_close(handle)
void F_FileTextClose(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t handle = VVGetInt32(args, 0);
    // Handle 0 is refused, which keeps this builtin off the older builtins' file. A number in
    // range whose slot is free passes and is closed without a report.
    if (handle < 1 || handle >= kFileSlots) {
        Report("Trying to close text file that has not been opened.");
        return;
    }
    CloseText(s_text[handle]);
}

// Returns the stream only if the handle is in range and open in the wanted direction. Null means
// the matching message has been reported, so callers just stop; those that answer something leave
// the result untouched.
LoadSaveF* TextFile(const BuiltinArgs& args, int32_t state)
{
    const int32_t handle = VVGetInt32(args, 0);
    if (handle >= 1 && handle < kFileSlots && s_text[handle].state == state) return s_text[handle].file;
    Report(state == kTextReading ? kNotForReading : kNotForWriting);
    return nullptr;
}

// The rest of the line, its line end left unread. Every byte but a line end
// is kept, 255 included.
std::string ReadLineText(LoadSaveF* file)
{
    std::string text;
    // The end is tested before each read, so that no end-of-file value is taken for a character.
    while (!LoadSaveF_Eof(file)) {
        const int32_t c = LoadSaveF_GetChar(file);
        if (c == '\r' || c == '\n') {
            // One byte back from the current position, so that file_text_eoln and file_text_readln
            // still meet the line end. From "ab" followed by a line feed this returns "ab" and
            // stays at position 2; a second call there returns "" until a readln moves on.
            LoadSaveF_Seek(file, -1, 1);
            break;
        }
        text += char(c);
    }
    return text;
}

// Everything up to and including the line end: a line feed, or a carriage
// return that no line feed follows (files with carriage returns alone still
// read line by line).
std::string ReadLineWithEnd(LoadSaveF* file)
{
    std::string text;
    while (!LoadSaveF_Eof(file)) {
        const int32_t c = LoadSaveF_GetChar(file);
        // Added before the tests, so the line end is part of the text. A last line without one is
        // returned as it is, and at the end of the file the answer is "".
        text += char(c);
        if (c == '\n') break;
        // A carriage return needs one byte of lookahead. If a line feed follows, both end the
        // line; any other byte is put back and starts the next line. As the last byte of the file
        // it has nothing after it, so nothing is read or put back, and the loop ends by its own
        // test.
        if (c == '\r' && !LoadSaveF_Eof(file)) {
            const int32_t next = LoadSaveF_GetChar(file);
            if (next == '\n') {
                text += '\n';
                break;
            }
            LoadSaveF_Seek(file, -1, 1);
            break;
        }
    }
    return text;
}

// Takes the length from the string, so zero bytes read from a file stay in the value; a plain C
// string would end at the first. The old value is released before its fields are overwritten.
void SetText(RValue& result, const std::string& text)
{
    RValue_Release(&result);
    result.pRefString = RefString_CreateN(text.data(), int32_t(text.size()));
    result.flags = 0;
    result.kind = VALUE_STRING;
}

// file_text_eof(handle)
void F_FileTextEof(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LoadSaveF* file = TextFile(args, kTextReading)) SetReal(result, LoadSaveF_Eof(file) ? 1.0 : 0.0);
}

// file_text_eoln(handle)
void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LoadSaveF* file = TextFile(args, kTextReading)) SetReal(result, LoadSaveF_Eoln(file) ? 1.0 : 0.0);
}

// file_text_read_string(handle)
void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LoadSaveF* file = TextFile(args, kTextReading)) SetText(result, ReadLineText(file));
}

// file_text_read_real(handle)
void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    LoadSaveF* file = TextFile(args, kTextReading);
    if (file == nullptr) return;
    // Zero is the answer wherever LoadSaveF_ReadReal stores nothing, as its return value is not
    // looked at.
    double value = 0.0;
    LoadSaveF_ReadReal(file, &value);
    SetReal(result, value);
}

// file_text_readln(handle)
void F_FileTextReadln(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Reads from the current position and not from the line's start: after file_text_read_string
    // it returns just the line end, which is how a reader steps to the next line.
    if (LoadSaveF* file = TextFile(args, kTextReading)) SetText(result, ReadLineWithEnd(file));
}

// file_text_write_string(handle, text)
void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    LoadSaveF* file = TextFile(args, kTextWriting);
    const char* text = VVGetString(args, 1);
    // The text goes out as it is, without a line end; file_text_writeln adds that.
    if (file != nullptr && text != nullptr) LoadSaveF_WriteText(file, text);
}

// file_text_write_real(handle, real): six significant digits and one blank.
void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    LoadSaveF* file = TextFile(args, kTextWriting);
    const double value = VVGetReal(args, 1);
    if (file == nullptr) return;
    char text[64];
    // 3.14159265 becomes "3.14159 " and 1000000 becomes "1e+06 ". The blank keeps numbers written
    // in a row apart.
    std::snprintf(text, sizeof(text), "%g ", value);
    LoadSaveF_WriteText(file, text);
}

// file_text_writeln(handle)
void F_FileTextWriteln(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LoadSaveF* file = TextFile(args, kTextWriting)) LoadSaveF_WriteText(file, "\n");
}

// ---- the older single-file builtins, over text slot 0 ----

TextSlot& Older()
{
    // Returns a reference, so assigning to Older() replaces the slot itself.
    return s_text[0];
}

// file_open_read(name): read where the text files read (the save area's copy
// first), never a path outside the game's places.
void F_FileOpenRead(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    // The previous file is closed whatever happens next. If the new one cannot be opened the slot
    // stays free, and the failure shows only in the report of the next read.
    CloseText(Older());
    const std::string path = name != nullptr ? LoadSave_FindToRead(name) : std::string();
    if (path.empty()) return;
    if (LoadSaveF* file = LoadSaveF_Open(path.c_str(), "rt")) Older() = TextSlot{path, file, kTextReading};
}

// The message is for a null name only, and that case returns before the close, so the file already
// open stays open. A refused path or failed open comes after the close and leaves the slot free
// without a report.
void OpenOlderForWriting(const BuiltinArgs& args, const char* message, bool append)
{
    const char* name = VVGetString(args, 0);
    if (name == nullptr) {
        Report(message);
        return;
    }
    // Closed before the new path is worked out, so AppendPath looks at the disk, and the same name
    // is opened again, with no stream left in this slot.
    CloseText(Older());
    const std::string path = append ? AppendPath(name) : WritePath(name);
    if (path.empty()) return;
    if (LoadSaveF* file = LoadSaveF_Open(path.c_str(), append ? "a+" : "w"))
        Older() = TextSlot{path, file, kTextWriting};
}

// file_open_write(name)
void F_FileOpenWrite(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    OpenOlderForWriting(BuiltinArgs(argc, argv), "Error opening file for writing.", false);
}

// file_open_append(name)
void F_FileOpenAppend(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    OpenOlderForWriting(BuiltinArgs(argc, argv), "Error opening file for appending.", true);
}

// file_close()
void F_FileClose(RValue&, CInstance*, CInstance*, int, RValue*)
{
    CloseText(Older());
}

// The counterpart of TextFile for slot 0: there is no handle to test, and the caller chooses the
// message because the wording differs between builtins.
LoadSaveF* OlderFile(int32_t state, const char* message)
{
    if (Older().state == state) return Older().file;
    Report(message);
    return nullptr;
}

// file_eof()
void F_FileEof(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (LoadSaveF* file = OlderFile(kTextReading, kNotForReading))
        SetReal(result, LoadSaveF_Eof(file) ? 1.0 : 0.0);
}

// file_read_string(): the line without its end, which is consumed. No length
// limit, and the byte 255 is kept as any other.
void F_FileReadString(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    LoadSaveF* file = OlderFile(kTextReading, kOlderNotForReading);
    if (file == nullptr) return;
    std::string text = ReadLineText(file);
    // ReadLineText stops before the line end, so one byte more is taken to step over it; at the
    // end of the file there is none to take. The text is already complete and does not get this
    // byte.
    if (!LoadSaveF_Eof(file)) LoadSaveF_GetChar(file);
    SetText(result, text);
}

// file_read_real()
void F_FileReadReal(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    LoadSaveF* file = OlderFile(kTextReading, kOlderNotForReading);
    if (file == nullptr) return;
    double value = 0.0;
    LoadSaveF_ReadReal(file, &value);
    SetReal(result, value);
}

// file_readln(): the line with its end.
void F_FileReadln(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (LoadSaveF* file = OlderFile(kTextReading, kOlderNotForReading)) SetText(result, ReadLineWithEnd(file));
}

// file_write_string(text)
void F_FileWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* text = VVGetString(args, 0);
    LoadSaveF* file = OlderFile(kTextWriting, kNotForWriting);
    if (file != nullptr && text != nullptr) LoadSaveF_WriteText(file, text);
}

// file_write_real(real): width 10, four decimals, no separator.
void F_FileWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double value = VVGetReal(args, 0);
    LoadSaveF* file = OlderFile(kTextWriting, kNotForWriting);
    if (file == nullptr) return;
    // Fixed notation writes out every digit: the largest double has 309 before the point, and with
    // sign, point, four decimals and terminator needs 316 bytes.
    char text[352];
    // 3.14159 becomes "    3.1416", padded on the left to ten characters. A longer number is not
    // cut: 123456.5 gives the eleven characters "123456.5000", with no blank before it.
    std::snprintf(text, sizeof(text), "%10.4f", value);
    LoadSaveF_WriteText(file, text);
}

// file_writeln()
void F_FileWriteln(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (LoadSaveF* file = OlderFile(kTextWriting, kNotForWriting)) LoadSaveF_WriteText(file, "\n");
}

} // namespace

void File_CloseAll()
{
    // The slots are emptied before LoadSaveF_CloseAll runs, so none keeps a pointer to a stream
    // that call might close. Both loops take in entry 0, which closes the older builtins' file
    // too.
    for (BinarySlot& slot : s_binary) CloseBinary(slot);
    for (TextSlot& slot : s_text) CloseText(slot);
    LoadSaveF_CloseAll();
    // The hook is optional and runs last, after the files are closed.
    if (g_FileHandleServices.freeAsyncRequests != nullptr) g_FileHandleServices.freeAsyncRequests();
}

// Binds the three families, file_bin_*, file_text_* and the older file_* names, to the functions
// above. The last two share the text table but not the lookup, so similar names such as
// file_readln and file_text_readln must not be swapped: one uses slot 0, the other expects a
// handle.
void Function_FileHandles_Register()
{
    Function_Bind("file_bin_open", F_FileBinOpen);
    Function_Bind("file_bin_rewrite", F_FileBinRewrite);
    Function_Bind("file_bin_close", F_FileBinClose);
    Function_Bind("file_bin_position", F_FileBinPosition);
    Function_Bind("file_bin_size", F_FileBinSize);
    Function_Bind("file_bin_seek", F_FileBinSeek);
    Function_Bind("file_bin_read_byte", F_FileBinReadByte);
    Function_Bind("file_bin_write_byte", F_FileBinWriteByte);
    Function_Bind("file_text_open_from_string", F_FileTextOpenFromString);
    Function_Bind("file_text_open_read", F_FileTextOpenRead);
    Function_Bind("file_text_open_write", F_FileTextOpenWrite);
    Function_Bind("file_text_open_append", F_FileTextOpenAppend);
    Function_Bind("file_text_close", F_FileTextClose);
    Function_Bind("file_text_read_string", F_FileTextReadString);
    Function_Bind("file_text_read_real", F_FileTextReadReal);
    Function_Bind("file_text_readln", F_FileTextReadln);
    Function_Bind("file_text_eof", F_FileTextEof);
    Function_Bind("file_text_eoln", F_FileTextEoln);
    Function_Bind("file_text_write_string", F_FileTextWriteString);
    Function_Bind("file_text_write_real", F_FileTextWriteReal);
    Function_Bind("file_text_writeln", F_FileTextWriteln);
    Function_Bind("file_open_read", F_FileOpenRead);
    Function_Bind("file_open_write", F_FileOpenWrite);
    Function_Bind("file_open_append", F_FileOpenAppend);
    Function_Bind("file_close", F_FileClose);
    Function_Bind("file_read_string", F_FileReadString);
    Function_Bind("file_read_real", F_FileReadReal);
    Function_Bind("file_readln", F_FileReadln);
    Function_Bind("file_eof", F_FileEof);
    Function_Bind("file_write_string", F_FileWriteString);
    Function_Bind("file_write_real", F_FileWriteReal);
    Function_Bind("file_writeln", F_FileWriteln);
}
