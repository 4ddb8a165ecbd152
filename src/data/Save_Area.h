// The folder the game may write into, and the rules that keep every file the
// game names inside it.
#pragma once

#include <string>

// The save folder, with a trailing slash. Until set it is the game's save
// prefix (from the source the shell installs, once the game data names the
// project), else $XDG_DATA_HOME/orbit-courier/ (or
// ~/.local/share/orbit-courier/); an empty path goes back to that.
void SaveArea_SetFolder(const std::string& path);
std::string SaveArea_GetFolder();
using SaveAreaPrefixSource = const std::string& (*)();
void SaveArea_SetPrefixSource(SaveAreaPrefixSource source);
// The full path of a file the game wants to write: the name taken below the
// save folder by the save mapping (LoadSave.h), the folders on the way made
// when missing; a full path inside the save folder stays as it is. False
// (with a note on the debug console) for a ".." segment or an empty segment,
// or when the mapping refuses the name (a full path elsewhere); nothing is
// made then.
bool SaveArea_ResolveWrite(const std::string& name, std::string* out);
// True for a name that stays below the folder it is taken in: relative, and
// no segment empty or "..".
bool SaveArea_NameStaysInside(const std::string& name);
