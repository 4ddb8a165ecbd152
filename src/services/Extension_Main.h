// The game data's extension packages at run time: the EXTN chunk read into a
// package tree, every function defined from its library when the game is
// prepared, calls by id from game code, and the files' initialisation and
// finalisation functions. Libraries are taken from the game folder only.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

class ByteReader;
class CExtensionPackage;
struct RValue;

// Builds the package tree from the chunk body, replacing any earlier one.
// False, keeping no package, when a count, offset or text lies outside the
// game data (the reader's message says where).
bool Extension_Load(ByteReader& body);
// Defines every function of every package from its file's library (a
// package of the folder "TaviGames" is dropped). A library or export that is
// missing, or a file name that is refused, is reported by name on the debug
// console; calls of such a function answer the real 0. Always true.
bool Extension_Prepare();
// Forgets the packages and the call tables (new game data follows).
void Extension_Reset();

// The id of the first function so named (id 0 or more), or -1.
int32_t Extension_FindFunctionId(const char* name);
// False when no function was prepared under the id (the result untouched).
bool Extension_CallFunction(int32_t id, int32_t argc, const RValue* args, RValue* result);
// The same by registry id (500000 + the function's id).
bool Extension_CallById(int32_t registryId, int32_t argc, const RValue* args, RValue* result);

// Each file's initialisation (finalisation) function, packages and files in
// order: a script of that name, else a function of the same package. False,
// after a fatal error, at the first that cannot be found or fails.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();

int32_t Extension_PackageCount();
// Null for an empty slot or an index outside the packages.
const CExtensionPackage* Extension_Package(int32_t index);

// The file in the game folder that a package's file name stands for (a
// ".dll" name stands for the ".so" of the same name); "" with the reason in
// `why` when the name leads out of the game folder or there is no such file.
std::string Extension_LibraryPath(const std::string& fileName, std::string& why);
