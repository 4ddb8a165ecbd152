// The file-system builtins of the file category: existence, removal, renaming
// and copying of files, folders, attributes, the file search, the parts of a
// file name, and load_csv. Every name goes through the save-area rules.
#include <fnmatch.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Csv_Load.h"
#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "platform/Platform_File.h"

namespace {

enum : int32_t {
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrSystem = 4,
    kAttrFolder = 16,
    kAttrArchive = 32,
};

void SetReal(RValue& result, double value)
{
    RValue_SetReal(&result, value);
}

void SetFlag(RValue& result, bool yes)
{
    RValue_SetReal(&result, yes ? 1.0 : 0.0);
}

void SetText(RValue& result, const std::string& text)
{
    RValue_SetString(&result, text.c_str());
}

// The attribute bits of a path: hidden for a name starting with ".",
// read-only when it cannot be written, system for anything neither file nor
// folder, and archive for every plain file (as a freshly written file has).
int32_t Attributes(const std::string& path, const std::string& name)
{
    PlatformFileInfo info;
    if (!Platform_FileStat(path.c_str(), info, true)) return 0;
    int32_t bits = 0;
    if (info.kind == PlatformFileKind::Folder) bits |= kAttrFolder;
    else if (info.kind == PlatformFileKind::File) bits |= kAttrArchive;
    else bits |= kAttrSystem;
    if (!name.empty() && name[0] == '.') bits |= kAttrHidden;
    if (!Platform_FileWritable(path.c_str())) bits |= kAttrReadOnly;
    return bits;
}

// file_exists(name)
void F_FileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    SetFlag(result, name != nullptr && (LoadSave_ReadPathExists(name) || LoadSave_SavePathExists(name)));
}

// file_delete(name): only the save area's files are ever removed.
void F_FileDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    if (name != nullptr && LoadSave_SavePathExists(name)) SetFlag(result, LoadSave_DeleteInSaveArea(name));
}

// file_rename(old, new): within the save area.
void F_FileRename(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* from = VVGetString(args, 0);
    const char* to = VVGetString(args, 1);
    if (from == nullptr || to == nullptr || !LoadSave_SavePathExists(from)) return;
    const std::string fromPath = LoadSave_MapRemovePath(from);
    const std::string toPath = LoadSave_MapSavePath(to);
    const bool renamed =
        !fromPath.empty() && !toPath.empty() && Platform_FileRename(fromPath.c_str(), toPath.c_str());
    if (renamed) {
        LoadSave_NotifyChanged(fromPath);
        LoadSave_NotifyChanged(toPath);
    }
    SetFlag(result, renamed);
}

// file_copy(source, destination): 0 when copied, -1 otherwise.
void F_FileCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* source = VVGetString(args, 0);
    const char* destination = VVGetString(args, 1);
    SetReal(result, -1.0);
    if (source == nullptr || destination == nullptr) return;
    const std::string sourcePath = LoadSave_FindToRead(source);
    size_t size = 0;
    LoadSaveBlock content = LoadSave_ReadWholeFile(sourcePath.c_str(), &size);
    if (content == nullptr) {
        g_pDebugConsole->Output("Unable to open source file %s\n", source);
        return;
    }
    if (!LoadSave_WriteToSaveArea(destination, content.get(), size)) {
        g_pDebugConsole->Output("Unable to open destination file %s\n", destination);
        return;
    }
    SetReal(result, 0.0);
}

// directory_exists(name)
void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    if (name == nullptr) {
        SetFlag(result, false);
        return;
    }
    SetFlag(result, Directory_Exists(LoadSave_MapSavePath(name).c_str()) ||
                        Directory_Exists(LoadSave_MapReadPath(name).c_str()));
}

// directory_create(name)
void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const std::string path = name != nullptr ? LoadSave_MapSavePath(name) : std::string();
    SetFlag(result, !path.empty() && Directory_CreatePath(path.c_str()));
}

// directory_destroy(name): only folders the save mapping accepts; a link is
// removed itself, never what it leads to.
void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const std::string path = name != nullptr ? LoadSave_MapRemovePath(name) : std::string();
    if (!path.empty() && Directory_Delete(path.c_str())) LoadSave_NotifyChanged(path);
}

// file_attributes(name, attributes): the second argument is not used.
void F_FileAttributes(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const std::string path = name != nullptr ? LoadSave_FindToRead(name) : std::string();
    SetReal(result, path.empty() ? 0.0 : double(Attributes(path, File_GetNamePart(path.c_str()))));
}

// ---- the file search ----

struct FileSearch {
    std::vector<std::string> names;
    size_t cursor = 0;
    bool active = false;
};
FileSearch s_search;

// Adds the names in the mapped pattern's folder that match its last part and
// the attributes, in name order, skipping names already found.
void FileFind_Collect(const std::string& pattern, int32_t attributes, std::vector<std::string>& names)
{
    if (pattern.empty()) return;
    const std::string folder = File_GetDirectoryPart(pattern.c_str());
    std::string mask = File_GetNamePart(pattern.c_str());
    if (folder.empty() || mask.empty()) return;
    // "*.*" asks for every name, those without a dot too.
    if (mask == "*.*") mask = "*";
    std::vector<PlatformFolderEntry> entries;
    if (!Platform_FolderList(folder.c_str(), entries)) return;
    std::sort(entries.begin(), entries.end(),
              [](const PlatformFolderEntry& a, const PlatformFolderEntry& b) { return a.name < b.name; });
    for (const PlatformFolderEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        if (fnmatch(mask.c_str(), entry.name.c_str(), 0) != 0) continue;
        const int32_t bits = Attributes(folder + "/" + entry.name, entry.name);
        bool keep;
        if ((bits & kAttrFolder) != 0) keep = (attributes & kAttrFolder) != 0;
        else
            keep = (attributes & ~kAttrFolder) == 0 ||
                   (bits & attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) != 0;
        if (!keep || std::find(names.begin(), names.end(), entry.name) != names.end()) continue;
        names.push_back(entry.name);
    }
}

void EndSearch()
{
    s_search = FileSearch{};
}

// file_find_first(mask, attributes): the save area's names, then the game's.
void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* mask = VVGetString(args, 0);
    const int32_t attributes = VVGetInt32(args, 1);
    EndSearch();
    SetText(result, "");
    if (mask == nullptr) return;
    FileFind_Collect(LoadSave_MapSavePath(mask), attributes, s_search.names);
    FileFind_Collect(LoadSave_MapReadPath(mask), attributes, s_search.names);
    if (s_search.names.empty()) return;
    s_search.active = true;
    SetText(result, s_search.names[0]);
}

// file_find_next()
void F_FileFindNext(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (s_search.active && s_search.cursor + 1 < s_search.names.size()) {
        SetText(result, s_search.names[++s_search.cursor]);
        return;
    }
    if (s_search.active) s_search.cursor = s_search.names.size();
    SetText(result, "");
}

// file_find_close()
void F_FileFindClose(RValue&, CInstance*, CInstance*, int, RValue*)
{
    EndSearch();
}

// ---- file name parts ----

// filename_name(path)
void F_FilenameName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetText(result, File_GetNamePart(VVGetString(args, 0)));
}

// filename_drive(path)
void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetText(result, File_GetDrivePart(VVGetString(args, 0)));
}

// filename_ext(path)
void F_FilenameExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetText(result, File_GetExtension(VVGetString(args, 0)));
}

// The folder part of a path; for a bare name, that of the file it maps to
// (the save area's first), or "" when it exists in neither place.
bool FolderOf(const BuiltinArgs& args, const char* nullMessage, std::string& folder)
{
    const char* path = VVGetString(args, 0);
    if (path == nullptr) {
        Error_ReportRuntime(nullMessage, false);
        return false;
    }
    folder = File_GetDirectoryPart(path);
    if (folder.empty()) {
        const std::string mapped = LoadSave_FindToRead(path);
        if (!mapped.empty()) folder = File_GetDirectoryPart(mapped.c_str());
    }
    return true;
}

// filename_path(path): the folder part with one separator after it.
void F_FilenamePath(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    std::string folder;
    if (!FolderOf(BuiltinArgs(argc, argv), "null string passed to filename_path", folder)) return;
    SetText(result, folder.empty() ? folder : folder + "\\");
}

// filename_dir(path): the folder part without a separator at its end.
void F_FilenameDir(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    std::string folder;
    if (!FolderOf(BuiltinArgs(argc, argv), "null string passed to filename_dir", folder)) return;
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    SetText(result, folder);
}

// filename_change_ext(path, extension): the extension brings its own dot.
void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* path = VVGetString(args, 0);
    const char* extension = VVGetString(args, 1);
    if (path == nullptr) {
        SetText(result, "");
        return;
    }
    const std::string text(path);
    const std::string ext = extension != nullptr ? extension : "";
    const size_t dot = text.find_last_of('.');
    if (dot != std::string::npos) SetText(result, text.substr(0, dot) + ext);
    else if (!ext.empty() && ext[0] != '.') SetText(result, text + "." + ext);
    else SetText(result, text + ext);
}

// load_csv(name): the index of a new grid, or -1.
void F_LoadCsv(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportRuntime("load_csv - parameter should be a filename", false);
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, double(CSV_LoadToGrid(RValue_GetStringPtr(&args[0]))));
}

} // namespace

void Function_FileSystem_Register()
{
    Function_Bind("file_exists", F_FileExists);
    Function_Bind("file_delete", F_FileDelete);
    Function_Bind("file_rename", F_FileRename);
    Function_Bind("file_copy", F_FileCopy);
    Function_Bind("directory_exists", F_DirectoryExists);
    Function_Bind("directory_create", F_DirectoryCreate);
    Function_Bind("directory_destroy", F_DirectoryDestroy);
    Function_Bind("file_find_first", F_FileFindFirst);
    Function_Bind("file_find_next", F_FileFindNext);
    Function_Bind("file_find_close", F_FileFindClose);
    Function_Bind("file_attributes", F_FileAttributes);
    Function_Bind("filename_name", F_FilenameName);
    Function_Bind("filename_path", F_FilenamePath);
    Function_Bind("filename_dir", F_FilenameDir);
    Function_Bind("filename_drive", F_FilenameDrive);
    Function_Bind("filename_ext", F_FilenameExt);
    Function_Bind("filename_change_ext", F_FilenameChangeExt);
    Function_Bind("load_csv", F_LoadCsv);
}
