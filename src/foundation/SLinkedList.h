// A doubly linked list of pointers, its nodes from the memory manager. The list
// owns its nodes; what happens to the values on clearing is the caller's choice.
#pragma once

#include "foundation/Hash.h"
#include "foundation/MemoryManager.h"

template <typename T>
struct SLinkedListNode {
    SLinkedListNode* m_pNext;
    SLinkedListNode* m_pPrev;
    T* m_pValue;
};

template <typename T>
class SLinkedList {
public:
    SLinkedList() = default;
    // Frees the nodes; the values are left alone.
    ~SLinkedList() { Clear(kDisposeKeep); }

    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    // Links a new node holding the value at the tail and returns it.
    SLinkedListNode<T>* Append(T* value)
    {
        auto* node = static_cast<SLinkedListNode<T>*>(
            MemoryManager_Alloc(sizeof(SLinkedListNode<T>), __FILE__, __LINE__, true));
        node->m_pValue = value;
        node->m_pPrev = m_pLast;
        if (m_pLast != nullptr) m_pLast->m_pNext = node;
        else m_pFirst = node;
        m_pLast = node;
        ++m_Count;
        return node;
    }

    // Unlinks and frees the first node holding the value; false when none does.
    bool Remove(T* value)
    {
        for (SLinkedListNode<T>* node = m_pFirst; node != nullptr; node = node->m_pNext) {
            if (node->m_pValue != value) continue;
            Unlink(node);
            return true;
        }
        return false;
    }

    // Unlinks and frees every node whose value passes the test, in one walk.
    template <typename Test>
    void RemoveIf(Test test)
    {
        SLinkedListNode<T>* node = m_pFirst;
        while (node != nullptr) {
            SLinkedListNode<T>* next = node->m_pNext;
            if (test(node->m_pValue)) Unlink(node);
            node = next;
        }
    }

    // Disposes of each value by mode (DisposeMode), first to last, and frees the nodes.
    void Clear(int mode)
    {
        SLinkedListNode<T>* node = m_pFirst;
        while (node != nullptr) {
            SLinkedListNode<T>* next = node->m_pNext;
            Container_Dispose(node->m_pValue, mode);
            MemoryManager_Free(node);
            node = next;
        }
        m_pFirst = nullptr;
        m_pLast = nullptr;
        m_Count = 0;
    }

    SLinkedListNode<T>* GetFirst() const { return m_pFirst; }
    SLinkedListNode<T>* GetLast() const { return m_pLast; }
    int GetCount() const { return m_Count; }

private:
    void Unlink(SLinkedListNode<T>* node)
    {
        if (node->m_pPrev != nullptr) node->m_pPrev->m_pNext = node->m_pNext;
        else m_pFirst = node->m_pNext;
        if (node->m_pNext != nullptr) node->m_pNext->m_pPrev = node->m_pPrev;
        else m_pLast = node->m_pPrev;
        --m_Count;
        MemoryManager_Free(node);
    }

    SLinkedListNode<T>* m_pFirst = nullptr;
    SLinkedListNode<T>* m_pLast = nullptr;
    int m_Count = 0;
};
