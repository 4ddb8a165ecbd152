/*
 * Loads a script's entry from the game data and later ties the script to runnable code.
 * LoadFromChunk reads a name offset and a second word, which is a code index when compiled code or
 * a code chunk is present and otherwise the offset of source text. CScript_Compile works from the
 * stored index, so loading has to come first.
 */
#include "code/Script_Class.h"

#include <cstring>
#include <string>

#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "code/vm/VMBuffer.h"
#include "foundation/ByteReader.h"
#include "foundation/MemoryManager.h"

CScript::~CScript()
{
    delete m_pCode;
    MemoryManager_Free(m_pText);
}

const char* CScript::LoadFromChunk(const ByteReader& data, uint32_t entryOffset)
{
    ByteReader entry = data.Window(entryOffset, 8, "SCPT");
    uint32_t nameOffset = 0, second = 0;
    if (!entry.u32(nameOffset) || !entry.u32(second)) return "entry lies outside the game data";
    const char* name = nullptr;
    if (!entry.textAt(nameOffset, name)) return "name lies outside the game data";
    if (name == nullptr) return "no name";

    // The name is checked before anything is released, so the failures above leave the script as
    // it was; the later ones leave it already reset.
    delete m_pCode;
    m_pCode = nullptr;
    VM_CodeChanged();
    MemoryManager_Free(m_pText);
    m_pText = nullptr;
    m_codeIndex = -1;
    m_pName = name;

    if (g_CompiledCode || Code_ChunkPresent()) {
        m_codeIndex = int32_t(second);
        // A script is code: no index, -1 included, names none of it.
        if (m_codeIndex < 0) {
            // Static so that the returned pointer outlives the call; the next bad index overwrites
            // the text.
            static std::string s_problem;
            s_problem = "code index " + std::to_string(m_codeIndex) + " is no code entry";
            return s_problem.c_str();
        }
        // The script binds when the game is prepared; a code index it could
        // not bind is noted now, so that the loader refuses the game.
        if (g_CompiledCode) Code_CompiledEntry(m_codeIndex, LinkCodeKind::Script);
        return nullptr;
    }
    const char* text = nullptr;
    if (!entry.textAt(second, text)) return "source text lies outside the game data";
    if (text == nullptr) text = "";
    const size_t size = std::strlen(text) + 1;
    m_pText = static_cast<char*>(MEMORY_ALLOC(size));
    std::memcpy(m_pText, text, size);
    return nullptr;
}

bool CScript_Compile(CScript* script)
{
    if (g_CompiledCode) {
        script->m_pCompiledEntry = Code_CompiledEntry(script->m_codeIndex, LinkCodeKind::Script);
        return script->m_pCompiledEntry != nullptr;
    }
    // A script that has only source text ends here unbound.
    if (!Code_ChunkPresent()) return false;
    // Binding again replaces the code object, so a pointer taken earlier from CScript_GetCode is
    // no longer valid.
    delete script->m_pCode;
    script->m_pCode = new CCode(script->m_codeIndex, 0, LinkCodeKind::Script);
    VM_CodeChanged();
    return true;
}

CCode* CScript_GetCode(CScript* script)
{
    // Null until CScript_Compile has bound the script in bytecode mode; the script keeps
    // ownership.
    return script->m_pCode;
}

const char* CScript_GetText(CScript* script)
{
    return script->m_pText != nullptr ? script->m_pText : "";
}
