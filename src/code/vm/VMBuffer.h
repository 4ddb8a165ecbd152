// The bytecode of a code object: its words, used in place inside the loaded
// game data or held in a memory-manager block that the buffer then owns, and
// the interpreter's two pre-decoded arrays, which the buffer owns once the
// interpreter has built them on first use.
#pragma once

#include <cstdint>

// One entry of the handler array: the interpreter keeps its routines here under
// this neutral function type and casts them back to its handler signature.
using VMHandlerSlot = void (*)();

class VMBuffer {
public:
    // The words are not copied: a block outside the game data becomes the
    // buffer's to free.
    VMBuffer(const uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_size;          // bytes
    int32_t m_localsCount;
    int32_t m_argumentWord;  // as stored: bits 0-12 argument count, 13-15 code flags
    const uint8_t* m_pCode;
    // One routine per instruction plus a spare entry; null until first used.
    VMHandlerSlot* m_pHandlers = nullptr;
    // Per 4-byte word of the code, plus one: the number of the instruction
    // that begins at that word; null until first used.
    int32_t* m_pPositions = nullptr;
};
