// Fixed-size block pools. A pool carves process-heap pages into equal blocks
// and keeps the free ones on an intrusive list; its pages live until the
// process ends. Registered pools enter every page in the memory manager's page
// registry so that a bare block address leads back to its pool; private
// (unregistered) pools belong to one owner, are used on one thread, and take
// back only blocks from their own pages. Pools take no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/MemoryManager.h"

// Validation results shared by every pool: the free blocks checked so far, and
// whether one of them lay outside every page of its pool.
extern int g_BucketBlocksChecked;
extern bool g_BucketCorrupted;

// Enters a registered pool's new page in the memory manager's page registry.
// Called with the memory manager's lock held.
void MemoryManager_RegisterPage(void* page, size_t size);

class CBucketBase {
public:
    // Forgets the pages and the free list; the pages are not returned.
    virtual void Reset() = 0;
    // Checks that every free block lies inside one of the pool's pages.
    virtual void Validate() = 0;
    virtual int BlockSize() const = 0;
    // Takes a block back; false (and nothing changed) when a private pool does
    // not own it.
    virtual bool Free(void* block) = 0;

    int32_t HandedOut() const { return m_handedOut; }
    int32_t FreeCount() const { return m_freeCount; }

protected:
    constexpr CBucketBase() = default;
    // Pools are never destroyed through the base, and are trivially destructible
    // so that global ones stay usable by exit routines.
    ~CBucketBase() = default;

    void* m_pPages = nullptr;    // first page; a page's first word links the next
    void* m_pFreeList = nullptr; // first free block; its first word links the next
    int32_t m_handedOut = 0;
    int32_t m_freeCount = 0;
};

// The two words at the start of every page.
struct CBucketPageHead {
    void* pNext;
    CBucketBase* pOwner;
};

template <int kBlockSize, int kPageSize, int kRegistered> class CBucket final : public CBucketBase {
    static_assert(kBlockSize >= int(sizeof(void*)) && (kBlockSize & (kBlockSize - 1)) == 0,
                  "blocks hold a free-list link and are a power of two");
    static_assert(kPageSize % kBlockSize == 0 && kPageSize / kBlockSize >= 2,
                  "a page holds at least one block");

public:
    // A page is its head, the page size, and one block more so that the first
    // block can be aligned to the block size.
    static constexpr size_t kPageAllocSize = sizeof(CBucketPageHead) + kPageSize + kBlockSize;
    static constexpr int kBlocksPerPage = kPageSize / kBlockSize - 1;

    constexpr CBucket() = default;

    // A block of the pool: the head of the free list, refilled with a new page
    // when the list is empty. Its content is whatever the block last held.
    void* Alloc()
    {
        if (m_pFreeList == nullptr) AddPage();
        void* block = m_pFreeList;
        m_pFreeList = *static_cast<void**>(block);
        ++m_handedOut;
        --m_freeCount;
        return block;
    }

    void Reset() override
    {
        m_pPages = nullptr;
        m_pFreeList = nullptr;
        m_handedOut = 0;
        m_freeCount = 0;
    }

    void Validate() override
    {
        for (void* block = m_pFreeList; block != nullptr; block = *static_cast<void**>(block)) {
            ++g_BucketBlocksChecked;
            if (!Owns(block)) {
                g_BucketCorrupted = true;
                return; // the link of a stray block cannot be trusted
            }
        }
    }

    int BlockSize() const override { return kBlockSize; }

    bool Free(void* block) override
    {
        // A registered pool is only reached through the page registry, which
        // has already found the block's page.
        if (kRegistered == 0 && !Owns(block)) return false;
        *static_cast<void**>(block) = m_pFreeList;
        m_pFreeList = block;
        --m_handedOut;
        ++m_freeCount;
        return true;
    }

    // True when the address lies in the block area of one of the pool's pages.
    bool Owns(const void* block) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(block);
        for (void* page = m_pPages; page != nullptr;
             page = static_cast<CBucketPageHead*>(page)->pNext) {
            uintptr_t first = reinterpret_cast<uintptr_t>(FirstBlock(page));
            if (address >= first && address < first + size_t(kBlocksPerPage) * kBlockSize)
                return true;
        }
        return false;
    }

private:
    static char* FirstBlock(void* page)
    {
        uintptr_t past = reinterpret_cast<uintptr_t>(page) + sizeof(CBucketPageHead) + kBlockSize;
        return reinterpret_cast<char*>(past & ~uintptr_t(kBlockSize - 1));
    }

    void AddPage()
    {
        void* page = std::malloc(kPageAllocSize);
        if (page == nullptr) MemoryManager_OutOfMemory(kPageAllocSize);
        // Untouched bytes stay recognisable in a memory dump.
        std::memset(static_cast<char*>(page) + sizeof(CBucketPageHead), 'x',
                    kPageAllocSize - sizeof(CBucketPageHead));
        CBucketPageHead* head = static_cast<CBucketPageHead*>(page);
        head->pNext = m_pPages;
        head->pOwner = this;
        m_pPages = page;
        if (kRegistered != 0) MemoryManager_RegisterPage(page, kPageAllocSize);

        // In address order, so the page's last block is handed out first.
        char* block = FirstBlock(page);
        for (int i = 0; i < kBlocksPerPage; ++i, block += kBlockSize) {
            *reinterpret_cast<void**>(block) = m_pFreeList;
            m_pFreeList = block;
        }
        m_freeCount += kBlocksPerPage;
    }
};

// The value cells of objects' variable maps: a private pool of the object model.
using VarSlotPool = CBucket<16, 1048576, 0>;
