// A doubly linked list threaded through link fields of its elements (the
// room's instance lists, layers): no nodes, and an element sits on one list
// per pair of link fields. The list does not own its elements; Delete
// disposes of one by the mode the caller passes.
#pragma once

#include "foundation/Hash.h"

template <typename T, T* T::*kPrev, T* T::*kNext>
class LinkedList {
public:
    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    // Links the element at the tail; it must be on no list through these links.
    void Append(T* element)
    {
        element->*kPrev = m_pLast;
        element->*kNext = nullptr;
        if (m_pLast != nullptr) m_pLast->*kNext = element;
        else m_pFirst = element;
        m_pLast = element;
        ++m_Count;
    }

    // Unlinks the element, rejoining its neighbours, clears its links and
    // disposes of it by mode (DisposeMode); always true.
    bool Delete(T* element, int mode)
    {
        T* prev = element->*kPrev;
        T* next = element->*kNext;
        if (prev != nullptr) prev->*kNext = next;
        else m_pFirst = next;
        if (next != nullptr) next->*kPrev = prev;
        else m_pLast = prev;
        element->*kPrev = nullptr;
        element->*kNext = nullptr;
        --m_Count;
        Container_Dispose(element, mode);
        return true;
    }

    // Whether the element is on this list: its predecessors lead back to this
    // list's head (links alone would also pass an element of another list).
    bool Holds(const T* element) const
    {
        const T* first = element;
        while (first->*kPrev != nullptr) first = first->*kPrev;
        return first == m_pFirst && m_pFirst != nullptr;
    }

    T* GetFirst() const { return m_pFirst; }
    T* GetLast() const { return m_pLast; }
    int GetCount() const { return m_Count; }

private:
    T* m_pFirst = nullptr;
    T* m_pLast = nullptr;
    int m_Count = 0;
};
