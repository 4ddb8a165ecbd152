#include "code/vm/VMBuffer.h"

#include <atomic>

#include "code/GameData_Block.h"
#include "foundation/MemoryManager.h"

namespace {
std::atomic<uint64_t> s_lastGeneration{0};
}

VMBuffer::VMBuffer(const uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord)
    : m_generation(s_lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1),
      m_size(size),
      m_localsCount(localsCount),
      m_argumentWord(argumentWord),
      m_pCode(code)
{
}

VMBuffer::~VMBuffer()
{
    MemoryManager_Free(m_pHandlers);
    MemoryManager_Free(m_pOps);
    MemoryManager_Free(m_pPositions);
    MemoryManager_Free(m_pShapes);
    MemoryManager_Free(m_pShapesAfter);
    MemoryManager_Free(m_pKept);
    // Bytecode inside the game data is used in place and never freed.
    if (m_pCode != nullptr && !GameData_ContainsPointer(m_pCode))
        MemoryManager_Free(const_cast<uint8_t*>(m_pCode));
}
