#include "world/Event_Class.h"

#include <string>

#include "code/Code_Main.h"
#include "code/VM_Mode.h"
#include "foundation/ByteReader.h"
#include "world/Object_Main.h"

namespace {

constexpr uint32_t kActionRecordWords = 14;
constexpr uint32_t kActionCodeWord = 8;

} // namespace

CEvent::~CEvent()
{
    delete m_pCode;
}

void CEvent::SetCode(int32_t codeIndex)
{
    delete m_pCode;
    m_pCode = new CCode(codeIndex, 0, LinkCodeKind::ObjectEvent);
    m_pName = "";
    Object_HandlersChanged();
}

const char* CEvent::LoadFromChunk(const ByteReader& data, uint32_t actionListOffset)
{
    ByteReader list = data.Window(actionListOffset, data.blockSize() - actionListOffset, "OBJT");
    uint32_t count = 0;
    if (actionListOffset == 0 || !list.ok() || !list.u32(count)) return "action list lies outside the game data";
    if (!list.require(count, 4)) return "action count does not fit the game data";
    if (!(g_CompiledCode || Code_ChunkPresent())) return nullptr;
    // Only the first action names the code; a handler without actions keeps none.
    if (count == 0) return nullptr;
    uint32_t actionOffset = 0;
    list.u32(actionOffset);
    ByteReader action = data.Window(actionOffset, kActionRecordWords * 4, "OBJT");
    int32_t codeIndex = -1;
    if (actionOffset == 0 || !action.ok() || !action.seek(kActionCodeWord * 4) || !action.s32(codeIndex))
        return "action record lies outside the game data";
    // -1 is no code; any other negative index is no entry at all, and a
    // handler bound to it would silently run nothing.
    if (codeIndex < -1) {
        static std::string s_problem;
        s_problem = "code index " + std::to_string(codeIndex) + " is no code entry";
        return s_problem.c_str();
    }
    SetCode(codeIndex);
    return nullptr;
}
