// One script of the game: a named, callable piece of game code. In
// compiled-code mode it is a function of the compiled game, reached through the
// link record's code table; in bytecode mode a code object that the script
// owns. The script's name is a text inside the game data.
#pragma once

#include <cstdint>

class ByteReader;
class CCode;
struct LinkCodeEntry;

class CScript {
public:
    CScript() = default;
    // Deletes the code object and the script's own source text.
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reads the SCPT entry at a data offset of `data` (a reader over the whole
    // game data): the name, then the CODE index (or, in bytecode mode without a
    // CODE chunk, the script's source text). Null on success, else what was wrong.
    const char* LoadFromChunk(const ByteReader& data, uint32_t entryOffset);

    // Owned; bytecode mode only. Whoever gives the script other code calls
    // VM_CodeChanged (code/vm/VMBuffer.h), or calls go on entering the old.
    CCode* m_pCode = nullptr;
    const LinkCodeEntry* m_pCompiledEntry = nullptr;  // compiled-code mode only
    int32_t m_codeIndex = -1;
    char* m_pText = nullptr;     // memory manager; only without a CODE chunk in bytecode mode
    const char* m_pName = nullptr;
};

// Binds the script to its code: the code-table entry of its code index in
// compiled-code mode, a new code object in bytecode mode. False when there is
// nothing to bind it to.
bool CScript_Compile(CScript* script);
CCode* CScript_GetCode(CScript* script);
// The script's own source text; the empty text for a script that has a code
// index instead. (The oldest data format's encoded script streams are not read
// by this runner, so no script carries one.)
const char* CScript_GetText(CScript* script);
