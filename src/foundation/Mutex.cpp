/*
 * Holds the lock in a heap object made by the first Init or Lock, so an unused Mutex allocates
 * nothing.
 */
#include "foundation/Mutex.h"

Mutex::~Mutex()
{
    delete m_pLock;
    m_pLock = nullptr;
}

void Mutex::Init(const char* /*name*/)
{
    if (m_pLock == nullptr) m_pLock = new std::recursive_mutex();
}

bool Mutex::Lock()
{
    if (m_pLock == nullptr) Init(nullptr);
    m_pLock->lock();
    return true;
}

void Mutex::Unlock()
{
    if (m_pLock != nullptr) m_pLock->unlock();
}
