// The extension packages of the game data: a package lists files (shared
// libraries), a file lists the functions game code calls by name. The loader
// owns the whole tree; each level owns the one below it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kExtensionMaxArguments = 16;
constexpr int32_t kExtensionTypeString = 1;
constexpr int32_t kExtensionTypeReal = 2;

class CExtensionFunction {
public:
    // Real for an index past the sixteen kept.
    int32_t GetArgType(int32_t index) const;
    // Only the first sixteen argument types are kept.
    void SetArgType(int32_t index, int32_t type);

    std::string name;          // the name game code calls
    std::string externalName;  // the name the library exports
    int32_t kind = 0;          // the calling convention
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t returnType = kExtensionTypeReal;

private:
    int32_t m_argumentTypes[kExtensionMaxArguments] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

class CExtensionFile {
public:
    // The first function of that name, or null.
    const CExtensionFunction* FindFunction(const char* name) const;

    std::string fileName;  // the library's file name
    std::string initName;  // run when the game starts; empty for none
    std::string finalName; // run when the game ends; empty for none
    int32_t kind = 0;
    // A slot the game data leaves empty holds a function of default values.
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
};

class CExtensionPackage {
public:
    // The first function of that name over the files in order, or null.
    const CExtensionFunction* FindFunction(const char* name) const;

    std::string folderName;
    std::string name;
    std::string className;
    // A slot the game data leaves empty holds an empty file.
    std::vector<std::unique_ptr<CExtensionFile>> files;
};
