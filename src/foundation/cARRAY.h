// Arrays whose items live in one memory-manager block, reallocated as a whole.
// The kinds differ in what setting the length to less lets go of:
//   cARRAY_CLASS           owns its objects and deletes those it drops;
//   cARRAY_CLASS_NO_DELETE holds pointers it does not own;
//   cARRAY_MEMORY          frees the dropped blocks that the memory manager tracks;
//   cARRAY_STRUCTURE       holds plain records by value;
//   cARRAY_CLASS_LIST      an owning cARRAY_CLASS with a used count that Add fills.
// Entries a growth adds are always empty, also when the block was kept from
// an earlier, longer length.
#pragma once

#include <cassert>
#include <cstring>
#include <type_traits>

#include "foundation/MemoryManager.h"

// The item block every kind shares. TItem is a pointer or a plain record.
template <typename TItem>
class cARRAY_BLOCK {
public:
    cARRAY_BLOCK() = default;
    cARRAY_BLOCK(const cARRAY_BLOCK&) = delete;
    cARRAY_BLOCK& operator=(const cARRAY_BLOCK&) = delete;

    int GetLength() const { return m_Length; }
    TItem* GetItems() const { return m_pItems; }

    // The entry at the index, or an empty one outside the array.
    TItem Get(int index) const { return index >= 0 && index < m_Length ? m_pItems[index] : TItem{}; }

    TItem& operator[](int index)
    {
        assert(index >= 0 && index < m_Length);
        return m_pItems[index];
    }

protected:
    ~cARRAY_BLOCK() { MemoryManager_Free(m_pItems); }

    // Gives the block n entries (n above 0), clearing the ones beyond the old length.
    void ResizeBlock(int n)
    {
        static_assert(std::is_trivially_copyable_v<TItem>);
        m_pItems = static_cast<TItem*>(MemoryManager_Realloc(m_pItems, sizeof(TItem) * size_t(n), __FILE__, __LINE__));
        if (n > m_Length) std::memset(static_cast<void*>(m_pItems + m_Length), 0, sizeof(TItem) * size_t(n - m_Length));
        m_Length = n;
    }

    // Frees the block; the length becomes 0.
    void FreeBlock()
    {
        MemoryManager_Free(m_pItems);
        m_pItems = nullptr;
        m_Length = 0;
    }

    // Sets the length; first lets `drop` release each entry from n upward.
    template <typename Drop>
    void SetLengthDropping(int n, Drop drop)
    {
        if (n == m_Length || n < 0) return;
        for (int i = n; i < m_Length; ++i) {
            drop(m_pItems[i]);
            m_pItems[i] = TItem{};
        }
        if (n == 0) FreeBlock();
        else ResizeBlock(n);
    }

    int m_Length = 0;
    TItem* m_pItems = nullptr;
};

// Owns its objects: the entries dropped by a shorter length are deleted.
template <typename T>
class cARRAY_CLASS : public cARRAY_BLOCK<T*> {
public:
    cARRAY_CLASS() = default;
    explicit cARRAY_CLASS(int length) { SetLength(length); }
    ~cARRAY_CLASS() { SetLength(0); }

    void SetLength(int n)
    {
        this->SetLengthDropping(n, [](T*& item) { delete item; });
    }
};

// Holds pointers it does not own.
template <typename T>
class cARRAY_CLASS_NO_DELETE : public cARRAY_BLOCK<T*> {
public:
    cARRAY_CLASS_NO_DELETE() = default;
    explicit cARRAY_CLASS_NO_DELETE(int length) { SetLength(length); }

    void SetLength(int n)
    {
        this->SetLengthDropping(n, [](T*&) {});
    }
};

// Holds memory-manager blocks; only blocks with the tracked header are freed,
// so entries may also point at memory the array did not get from the manager.
template <typename T>
class cARRAY_MEMORY : public cARRAY_BLOCK<T*> {
public:
    cARRAY_MEMORY() = default;
    explicit cARRAY_MEMORY(int length) { SetLength(length); }
    ~cARRAY_MEMORY() { SetLength(0); }

    void SetLength(int n)
    {
        this->SetLengthDropping(n, [](T*& block) {
            if (block != nullptr && MemoryManager_IsTracked(block)) MemoryManager_Free(block);
        });
    }
};

// Plain records of one size, held by value.
template <typename T>
class cARRAY_STRUCTURE : public cARRAY_BLOCK<T> {
public:
    cARRAY_STRUCTURE() = default;
    explicit cARRAY_STRUCTURE(int length) { SetLength(length); }

    void SetLength(int n)
    {
        this->SetLengthDropping(n, [](T&) {});
    }
};

// An owning pointer array with a used count: Add reuses the first empty entry
// below the count, else appends, growing the array by its step when full.
template <typename T>
class cARRAY_CLASS_LIST : public cARRAY_CLASS<T> {
public:
    explicit cARRAY_CLASS_LIST(int length = 0, int step = 8) : m_Step(step)
    {
        assert(step > 0);
        SetLength(length);
    }

    // Shortening below the used count shortens the count with it.
    void SetLength(int n)
    {
        cARRAY_CLASS<T>::SetLength(n);
        if (m_Count > this->m_Length) m_Count = this->m_Length;
    }

    // Stores the item and returns its index.
    int Add(T* item)
    {
        for (int i = 0; i < m_Count; ++i) {
            if (this->m_pItems[i] == nullptr) {
                this->m_pItems[i] = item;
                return i;
            }
        }
        if (m_Count >= this->m_Length) SetLength(this->m_Length + m_Step);
        this->m_pItems[m_Count] = item;
        return m_Count++;
    }

    int GetCount() const { return m_Count; }
    int GetStep() const { return m_Step; }

private:
    int m_Count = 0;
    int m_Step;
};
