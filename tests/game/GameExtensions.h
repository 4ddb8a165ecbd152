// The embedded game's extension packages, for fixture games that run the
// game's own code: its link record names the extension functions, and a game
// whose link record names a function nothing provides does not load.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "game/Game_Link.h"
#include "services/Extension_Class.h"
#include "services/Extension_Main.h"
#include "support/FormWriter.h"
#include "support/GameDataChunks.h"

// The packages of the embedded game's EXTN chunk, read by the runtime's own
// loader, as the fixture writer takes them (none when the game has none).
inline std::vector<FormExtension> GameExtensionPackages()
{
    GameLinkRecord record{};
    Game_InitLinkRecord(&record);
    const std::vector<uint8_t> data(record.gameData, record.gameData + record.gameDataSize);
    std::vector<FormExtension> packages;
    for (const GameDataChunk& chunk : GameData_Chunks(data)) {
        if (chunk.tag != GameData_Tag("EXTN")) continue;
        ByteReader body = GameData_ChunkBody(data, chunk, "EXTN");
        if (!Extension_Load(body)) break;
        for (int32_t i = 0; i < Extension_PackageCount(); ++i) {
            const CExtensionPackage* loaded = Extension_Package(i);
            FormExtension& package = packages.emplace_back();
            package.folderName = loaded->folderName;
            package.name = loaded->name;
            package.className = loaded->className;
            for (const auto& loadedFile : loaded->files) {
                FormExtensionFile& file = package.files.emplace_back();
                file.fileName = loadedFile->fileName;
                file.initName = loadedFile->initName;
                file.finalName = loadedFile->finalName;
                file.kind = loadedFile->kind;
                for (const auto& loadedFunction : loadedFile->functions) {
                    FormExtensionFunction& function = file.functions.emplace_back();
                    function.name = loadedFunction->name;
                    function.id = loadedFunction->id;
                    function.kind = loadedFunction->kind;
                    function.returnType = loadedFunction->returnType;
                    function.externalName = loadedFunction->externalName;
                    for (int32_t a = 0; a < loadedFunction->argumentCount; ++a)
                        function.argumentTypes.push_back(loadedFunction->GetArgType(a));
                }
            }
        }
        break;
    }
    Extension_Reset();
    return packages;
}
