/*
 * Turns the extension packages of the game data into functions that game code can call by id.
 * Loading reads the nested offset tables into a tree; preparing then defines each file's functions
 * through the DLL layer and records, per function id, the definition it got. Calls go through that
 * id table alone, while name searches and the initialisation and finalisation runs walk the tree.
 * So a load must be followed by a prepare before anything is called, and a reset empties both tree
 * and table.
 */
#include "services/Extension_Main.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Main.h"
#include "data/LoadSave.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/DLL_Main.h"
#include "services/Extension_Class.h"
#include "world/Instance_Class.h"

namespace {

// Slots in chunk order; a slot the chunk leaves at offset 0 is null.
std::vector<std::unique_ptr<CExtensionPackage>> s_packages;
// The DLL definition of each prepared function id (-1 when its definition
// failed); an id without an entry has no route.
std::map<int32_t, int32_t> s_definitionById;

// Reads one offset word from the record and follows it into the data. An offset that resolves to
// no text gives "", not an error; a cut word or an offset outside the data fails.
bool Text(const ByteReader& body, ByteReader& record, std::string& text, const char* what)
{
    uint32_t offset = 0;
    const char* found = nullptr;
    if (!record.u32(offset)) return record.fail("%s is cut", what);
    if (!body.textAt(offset, found)) return record.fail("%s text at %u lies outside the data", what, offset);
    text = found != nullptr ? found : "";
    return true;
}

// A record at a data offset, read to the end of the data at most.
bool Record(const ByteReader& body, uint32_t offset, const char* what, ByteReader& record)
{
    record = body.From(offset, what);
    if (!record.ok()) return record.fail("record at %u lies outside the data", offset);
    return true;
}

// A count word and the offset table that follows it.
bool OffsetTable(ByteReader& record, const char* what, std::vector<uint32_t>& offsets)
{
    uint32_t count = 0;
    if (!record.u32(count)) return record.fail("%s count is cut", what);
    // Checked before the resize, so a damaged count cannot ask for a huge table: 3 offsets need 12
    // bytes left. It also lets the reads below go unchecked.
    if (!record.require(count, 4)) return record.fail("%u %s do not fit the data", count, what);
    offsets.resize(count);
    for (uint32_t& offset : offsets) record.u32(offset);
    return true;
}

bool ReadFunction(const ByteReader& body, uint32_t offset, CExtensionFunction& function)
{
    ByteReader r = body;
    if (!Record(body, offset, "EXTN function", r)) return false;
    int32_t words[3] = {};
    uint32_t count = 0;
    if (!Text(body, r, function.name, "name")) return false;
    for (int32_t& word : words)
        if (!r.s32(word)) return r.fail("function %s is cut", function.name.c_str());
    // With the base of 500000 the largest id accepted is 2146983647. A negative id passes here,
    // but gets no route in DefineFile and is passed over by Extension_FindFunctionId.
    function.id = words[0];
    // Game code calls the function by 500000 + its id, which must be a number.
    if (function.id > INT32_MAX - kFunctionIdExtensionBase)
        return r.fail("function %s has the id %d, too large to call", function.name.c_str(), function.id);
    function.kind = words[1];
    function.returnType = words[2];
    if (!Text(body, r, function.externalName, "external name")) return false;
    if (!r.u32(count) || !r.require(count, 4))
        return r.fail("argument types of %s do not fit the data", function.name.c_str());
    function.argumentCount = count > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(count);
    for (uint32_t i = 0; i < count && i < uint32_t(kExtensionMaxArguments); ++i) {
        int32_t type = 0;
        r.s32(type);
        function.SetArgType(int32_t(i), type);
    }
    return true;
}

// The finalisation name comes before the initialisation name in the data; swapping the two reads
// would run each function at the wrong end of the game.
bool ReadFile(const ByteReader& body, uint32_t offset, CExtensionFile& file)
{
    ByteReader r = body;
    if (!Record(body, offset, "EXTN file", r)) return false;
    if (!Text(body, r, file.fileName, "file name") || !Text(body, r, file.finalName, "finalisation name") ||
        !Text(body, r, file.initName, "initialisation name"))
        return false;
    if (!r.s32(file.kind)) return r.fail("file %s is cut", file.fileName.c_str());
    std::vector<uint32_t> offsets;
    if (!OffsetTable(r, "functions", offsets)) return false;
    for (uint32_t functionOffset : offsets) {
        file.functions.push_back(std::make_unique<CExtensionFunction>());
        if (functionOffset != 0 && !ReadFunction(body, functionOffset, *file.functions.back())) return false;
    }
    return true;
}

bool ReadPackage(const ByteReader& body, uint32_t offset, CExtensionPackage& package)
{
    ByteReader r = body;
    if (!Record(body, offset, "EXTN package", r)) return false;
    if (!Text(body, r, package.folderName, "folder name") || !Text(body, r, package.name, "package name") ||
        !Text(body, r, package.className, "class name"))
        return false;
    std::vector<uint32_t> offsets;
    if (!OffsetTable(r, "files", offsets)) return false;
    for (uint32_t fileOffset : offsets) {
        package.files.push_back(std::make_unique<CExtensionFile>());
        if (fileOffset != 0 && !ReadFile(body, fileOffset, *package.files.back())) return false;
    }
    return true;
}

bool EndsWithDll(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return suffix == ".dll";
}

// Resolves links, "." and ".." to an absolute path. realpath fails for a path that does not exist,
// which comes back as "", so callers test for empty.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Defines every function of the file; a refused or missing library, or a
// function it does not export, is reported with the package's name.
void DefineFile(const CExtensionPackage& package, const CExtensionFile& file)
{
    std::string why;
    const std::string path = Extension_LibraryPath(file.fileName, why);
    if (path.empty())
        g_pDebugConsole->Output("Extension \"%s\": library %s is not loaded: %s\n", package.name.c_str(),
                                file.fileName.c_str(), why.c_str());
    // The functions are walked even when the library was refused: each id of 0 or more then gets
    // the route -1, so its calls answer 0 instead of finding no route.
    for (const auto& function : file.functions) {
        int32_t definition = -1;
        if (!path.empty()) {
            int32_t kinds[kDllMaxArguments + 1] = {};
            // Turns the data's types into the DLL layer's: 1 (a string) becomes 1, while 2 and
            // anything else become 0, a real. The seventeenth entry is 0, as GetArgType answers
            // real past the sixteen.
            for (int32_t i = 0; i <= kDllMaxArguments; ++i)
                kinds[i] = function->GetArgType(i) == kExtensionTypeString ? 1 : 0;
            const int32_t resultKind = function->returnType == kExtensionTypeString ? 1 : 0;
            // Kind 12 passes convention 0 and the rest 1, which DLL_DefineAt accepts without
            // consulting.
            definition = DLL_DefineAt(path.c_str(), function->externalName.c_str(), function->kind == 12 ? 0 : 1,
                                      function->argumentCount, kinds, resultKind, &why);
            if (definition < 0)
                g_pDebugConsole->Output("Extension \"%s\": function %s (%s of %s) is not available: %s\n",
                                        package.name.c_str(), function->name.c_str(),
                                        function->externalName.c_str(), file.fileName.c_str(), why.c_str());
        }
        // The later of two functions with one id owns it.
        if (function->id >= 0) s_definitionById[function->id] = definition;
    }
}

// Runs the named initialisation or finalisation function of each file.
bool RunNamed(std::string CExtensionFile::*member, const char* missing)
{
    for (const auto& package : s_packages) {
        if (package == nullptr) continue;
        for (const auto& file : package->files) {
            const std::string& name = (*file).*member;
            if (name.empty()) continue;
            CInstance temporary(0.0f, 0.0f, 0, 0, false);
            RValue result;
            RValue_SetReal(&result, 0.0);
            // A script of the name wins over an extension function of the same name, and the
            // function is sought in the file's own package only.
            const int script = Script_Find(name.c_str());
            bool ran = true;
            if (script >= 0) {
                if (!Script_Perform(script, &temporary, &temporary, 0, &result, nullptr)) {
                    char message[1024];
                    std::snprintf(message, sizeof message, "The script %s failed", name.c_str());
                    Error_Show(message, true);
                    ran = false;
                }
            } else if (const CExtensionFunction* function = package->FindFunction(name.c_str())) {
                Extension_CallFunction(function->id, 0, nullptr, &result);
            } else {
                char message[1024];
                std::snprintf(message, sizeof message, missing, name.c_str());
                Error_Show(message, true);
                ran = false;
            }
            // Released on the failing path too, before the return, because the call may have left
            // a text in it.
            RValue_Release(&result);
            if (!ran) return false;
        }
    }
    return true;
}

} // namespace

bool Extension_Load(ByteReader& body)
{
    Extension_Reset();
    std::vector<uint32_t> offsets;
    if (!OffsetTable(body, "packages", offsets)) return false;
    for (uint32_t offset : offsets) {
        if (offset == 0) {
            // The null keeps later packages at their chunk index, which Extension_Package uses.
            s_packages.push_back(nullptr);
            continue;
        }
        auto package = std::make_unique<CExtensionPackage>();
        if (!ReadPackage(body, offset, *package)) {
            Extension_Reset();
            return false;
        }
        s_packages.push_back(std::move(package));
    }
    return true;
}

bool Extension_Prepare()
{
    s_definitionById.clear();
    for (auto& package : s_packages) {
        // The slot becomes null and is not erased, so the other indices hold; the test after it
        // skips dropped and empty slots alike.
        if (package != nullptr && package->folderName == "TaviGames") package.reset();
        if (package == nullptr) continue;
        for (const auto& file : package->files) DefineFile(*package, *file);
    }
    return true;
}

// Clears tree and table together, since the routes belong to the loaded packages. Definitions
// already made in the DLL layer are not touched here.
void Extension_Reset()
{
    s_packages.clear();
    s_definitionById.clear();
}

// Each package offers its first match alone. If that one has a negative id, the search goes on
// with the next package, not with a later function of the same one.
int32_t Extension_FindFunctionId(const char* name)
{
    for (const auto& package : s_packages) {
        if (package == nullptr) continue;
        const CExtensionFunction* function = package->FindFunction(name);
        if (function != nullptr && function->id >= 0) return function->id;
    }
    return -1;
}

// A route of -1 is still a route: DLL_Call gets the index -1, answers the real 0, and this returns
// true. False is kept for an id without a route.
bool Extension_CallFunction(int32_t id, int32_t argc, const RValue* args, RValue* result)
{
    const auto route = s_definitionById.find(id);
    if (route == s_definitionById.end()) return false;
    DLL_Call(route->second, argc, args, result);
    return true;
}

// 500003 calls the function with id 3. A registry id below the base turns negative and finds no
// route, since DefineFile stores ids from 0 up.
bool Extension_CallById(int32_t registryId, int32_t argc, const RValue* args, RValue* result)
{
    return Extension_CallFunction(registryId - kFunctionIdExtensionBase, argc, args, result);
}

bool Extension_RunInitFunctions()
{
    return RunNamed(&CExtensionFile::initName, "Could not locate initialization function %s");
}

bool Extension_RunFinalFunctions()
{
    return RunNamed(&CExtensionFile::finalName, "Could not locate finalization function %s");
}

// Counts empty and dropped slots too, so a loop up to this count must expect null from
// Extension_Package.
int32_t Extension_PackageCount()
{
    return int32_t(s_packages.size());
}

const CExtensionPackage* Extension_Package(int32_t index)
{
    return index >= 0 && size_t(index) < s_packages.size() ? s_packages[size_t(index)].get() : nullptr;
}

// Turns "lib\Foo.DLL" into "lib/Foo.so" and looks for it in the game folder. The name is checked
// as text first, and the resolved path is checked again.
std::string Extension_LibraryPath(const std::string& fileName, std::string& why)
{
    std::string name = fileName;
    for (char& c : name)
        if (c == '\\') c = '/';
    // Packages name their libraries the way the platform they were made on
    // does; the same library here is a ".so".
    if (EndsWithDll(name)) name.replace(name.size() - 4, 4, ".so");
    if (name.empty()) {
        why = "the file has no name";
        return {};
    }
    bool climbs = name[0] == '/';
    // Compares whole path parts with "..": "a/../b" has such a part and is refused, while "a..b"
    // has none. Running up to start == size gives "a/" one empty last part, which is harmless.
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        climbs = climbs || name.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    const std::string folder =
        g_LoadSaveServices.gameFolder != nullptr ? RealPath(g_LoadSaveServices.gameFolder()) : std::string();
    if (folder.empty()) {
        why = "there is no game folder";
        return {};
    }
    if (climbs) {
        why = "the path leads out of the game folder";
        return {};
    }
    const std::string path = RealPath(folder + "/" + name);
    if (path.empty()) {
        why = "there is no " + name + " in the game folder " + folder;
        return {};
    }
    // A link may lead anywhere: what it leads to must lie in the folder too.
    if (path.compare(0, folder.size() + 1, folder + "/") != 0) {
        // The slash in the compared prefix matters: without it, "/games/ab/x.so" would pass for a
        // file in "/games/a".
        why = "the path leads out of the game folder";
        return {};
    }
    // A directory resolves too, so the path must also prove to be a regular file.
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = name + " is not a file";
        return {};
    }
    return path;
}
