// Compiled event handlers from a test's own code table. LinkRecordScope makes
// a link record over the table the current one while it lives.
// CompiledCodeScope also turns compiled code on, starts the code table afresh
// with position 0 holding no code, and numbers new instances on from a given
// id. Both put back what they changed when they end; as fixture members they
// end after the fixture's TearDown, once the world that ran the code is gone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "world/Instance_Main.h"

class LinkRecordScope {
public:
    template <size_t N> explicit LinkRecordScope(LinkCodeEntry (&table)[N])
    {
        m_record.codeCount = int32_t(N);
        m_record.codeTable = table;
        m_record.callStackHead = &m_head;
        Code_SetLinkRecord(&m_record);
    }
    ~LinkRecordScope() { Code_SetLinkRecord(nullptr); }
    LinkRecordScope(const LinkRecordScope&) = delete;
    LinkRecordScope& operator=(const LinkRecordScope&) = delete;

private:
    CallFrame* m_head = nullptr;
    GameLinkRecord m_record{};
};

class CompiledCodeScope : public LinkRecordScope {
public:
    template <size_t N>
    CompiledCodeScope(LinkCodeEntry (&table)[N], int32_t lastInstanceId)
        : LinkRecordScope(table), m_savedCompiled(g_CompiledCode),
          m_savedLastId(Instance_GetLastId())
    {
        g_CompiledCode = true;
        Code_ResetTable();
        Code_AddToTable(-1, 0, LinkCodeKind::InstanceCreation); // position 0: no code
        Instance_SetLastId(lastInstanceId);
    }
    ~CompiledCodeScope()
    {
        Code_ResetTable();
        g_CompiledCode = m_savedCompiled;
        Instance_SetLastId(m_savedLastId);
    }

private:
    bool m_savedCompiled;
    int32_t m_savedLastId;
};
