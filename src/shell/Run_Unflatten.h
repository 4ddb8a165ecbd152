// Files shipped with their folders flattened into the name, "@" standing for
// the folder separator: "textures@ui@a.png" becomes textures/ui/a.png. Only
// the game folder is touched: a name whose parts would leave it ("..", ".",
// an empty part, a separator inside a part) is left alone, folders are made
// only as real folders inside it, an existing file is never replaced, and
// every move is written to the debug console.
#pragma once

#include <string>

// Unflattens every plain, writable, visible file directly in the folder;
// answers the number of files moved.
int Win32_UnflattenAllFiles(const std::string& folder);

// Unflattens one name of the folder; true when the file was moved.
bool Win32_UnflattenFileName(const std::string& folder, const std::string& name);
