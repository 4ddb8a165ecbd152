// Folder helpers of the file builtins and the save-area rules: existence
// tests, making a folder with its parents, removing a folder tree, and the
// folder part of a path. Paths are full, mapped paths; only the removal of a
// tree looks at the save-area rules, to keep their own folders.
#pragma once

#include <string>

// True for an existing path that is a file (a link is followed).
bool File_Exists(const char* path);
// True for an existing folder (a link is followed).
bool Directory_Exists(const char* path);

// The part before the last "/" or "\" (separator excluded); "/" for a name at
// the top; "" when there is no separator.
std::string File_GetDirectoryPart(const char* path);

// True when the system made the folder.
bool Directory_CreateOne(const char* path);
// True when the folder exists afterwards; its missing parents are made first.
// A name without any separator is not made.
bool Directory_CreatePath(const char* path);
// Makes the missing folders of the path's folder part.
void File_CreateParentDirectories(const char* path);

// Removes the folder and everything in it; links inside are removed, never
// followed. A folder the save-area rules map into, or one that holds such a
// folder, is refused with a line on the debug console.
bool Directory_Delete(const char* path);

// The parts of a file name as game code sees them; "/" and "\" both separate.
// The name after the last separator.
std::string File_GetNamePart(const char* path);
// A drive such as "C:" at the start of the path; "" for any path here without one.
std::string File_GetDrivePart(const char* path);
// The name part's extension from its last ".", the dot included; "" for none.
std::string File_GetExtension(const char* path);
