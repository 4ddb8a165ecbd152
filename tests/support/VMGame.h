// Bytecode scripts for interpreter tests: a CODE chunk of assembled blocks
// and an SCPT chunk naming them, loaded as the game data would be (bytecode
// mode, the current data format) and bound to their code objects.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "code/Code_Main.h"
#include "code/GameData_Block.h"
#include "code/Script_Main.h"
#include "code/VM_Mode.h"
#include "foundation/ByteReader.h"
#include "foundation/Shell_Services.h"
#include "support/FormWriter.h"
#include "support/VMAssembler.h"

class VMGame {
public:
    // {script name, source} in script-index order; script n is code entry n.
    using Scripts = std::vector<std::pair<std::string, std::string>>;
    explicit VMGame(const Scripts& scripts, uint16_t locals = 8)
        : m_savedCompiled(g_CompiledCode), m_savedVersion(g_GameDataVersion)
    {
        g_CompiledCode = false;
        g_GameDataVersion = 16;
        FormWriter form;
        FormCode code;
        std::vector<FormScript> table;
        for (size_t i = 0; i < scripts.size(); ++i) {
            code.blocks.push_back(VM_Assemble(scripts[i].second));
            code.entries.push_back({"fsl_Script_" + scripts[i].first, i, locals, 0, 0, 0});
            table.push_back({scripts[i].first, uint32_t(i)});
        }
        const size_t codeChunk = form.ChunkCount();
        form.AddCODE(code);
        const size_t scriptChunk = form.ChunkCount();
        form.AddSCPT(table);
        form.AddSTRG();
        m_data = form.Finish();
        GameData_SetBlock(m_data.data(), m_data.size());
        ok = Code_SetChunk(Body(form, codeChunk));
        ByteReader scriptBody = Body(form, scriptChunk);
        ok = ok && Script_Load(scriptBody) && Script_Prepare();
    }
    ~VMGame()
    {
        Script_Free();
        Code_ClearChunk();
        GameData_SetBlock(nullptr, 0);
        g_CompiledCode = m_savedCompiled;
        g_GameDataVersion = m_savedVersion;
    }
    VMGame(const VMGame&) = delete;
    VMGame& operator=(const VMGame&) = delete;

    bool ok = false;

private:
    ByteReader Body(const FormWriter& form, size_t chunk) const
    {
        const size_t start = form.ChunkStart(chunk) + 8;
        uint32_t size = 0;
        std::memcpy(&size, m_data.data() + start - 4, 4);
        return ByteReader(m_data.data(), m_data.size(), "test").Window(start, size, "test");
    }

    std::vector<uint8_t> m_data;
    bool m_savedCompiled;
    int m_savedVersion;
};
