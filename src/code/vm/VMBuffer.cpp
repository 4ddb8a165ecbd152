#include "code/vm/VMBuffer.h"

#include "code/GameData_Block.h"
#include "foundation/MemoryManager.h"

uint64_t g_VMCodeEpoch = 1;

VMBuffer::VMBuffer(const uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord)
    : m_size(size),
      m_localsCount(localsCount),
      m_argumentWord(argumentWord),
      m_pCode(code)
{
    // A buffer made where a freed one lay is not the one a call remembers.
    VM_CodeChanged();
}

VMBuffer::~VMBuffer()
{
    VM_CodeChanged();
    MemoryManager_Free(m_pHandlers);
    MemoryManager_Free(m_pOps);
    MemoryManager_Free(m_pPositions);
    MemoryManager_Free(m_pShapes);
    MemoryManager_Free(m_pShapesAfter);
    MemoryManager_Free(m_pKept);
    MemoryManager_Free(m_pStackObjectTargets);
    // Bytecode inside the game data is used in place and never freed.
    if (m_pCode != nullptr && !GameData_ContainsPointer(m_pCode))
        MemoryManager_Free(const_cast<uint8_t*>(m_pCode));
}

