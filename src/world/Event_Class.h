// One event handler of an object definition: the code object it runs. The
// definition's event table owns its handlers, and a handler owns the code
// object it made. A handler without a name text was never given code and
// counts as absent in every lookup.
#pragma once

#include <cstdint>

class ByteReader;
class CCode;

class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads an action list at a data offset of `data` (a reader over the whole
    // game data): the action count, then one data offset per action. With a
    // CODE chunk or compiled code the handler takes the code object of the
    // first action's code index (word 8 of its record); otherwise it stays
    // without code. An index below -1 is refused. Null on success, else what
    // was wrong (the text stays until the next refusal).
    const char* LoadFromChunk(const ByteReader& data, uint32_t actionListOffset);
    // Binds the handler to the code entry directly (object_event_add and tests).
    void SetCode(int32_t codeIndex);
    // Nothing to clear: the handler keeps its code.
    void Clear() {}
    // Always succeeds: the code object was made when the handler was loaded.
    bool Compile() { return true; }

    bool HasCode() const { return m_pName != nullptr; }

    CCode* m_pCode = nullptr;       // owned
    const char* m_pName = nullptr;  // the empty text once the handler has code
};
