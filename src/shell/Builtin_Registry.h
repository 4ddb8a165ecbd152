// The registry of every builtin category with the modules that bind its
// routines, whatever floor they live on. Installed at start-up, before the
// game's header is read and InitFSLFunctions registers the names.
#pragma once

void Builtin_InstallCategories();
