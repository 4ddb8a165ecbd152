// A growable list of items (pointers or small plain values). Add keeps the
// items distinct: adding an item it already holds changes nothing; Append
// always appends. Starts with room for 32 and doubles.
#pragma once

#include <cstring>
#include <type_traits>

#include "foundation/MemoryManager.h"

template <typename T>
class List {
public:
    static_assert(std::is_trivially_copyable_v<T>);

    List()
        : m_pItems(static_cast<T*>(MemoryManager_Alloc(sizeof(T) * kInitialCapacity, __FILE__, __LINE__, true))),
          m_Capacity(kInitialCapacity)
    {
    }
    ~List() { MemoryManager_Free(m_pItems); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends the item unless the list holds it; returns its position.
    int Add(T item)
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_pItems[i] == item) return i;
        return Append(item);
    }

    // Appends the item, held already or not; returns its position.
    int Append(T item)
    {
        if (m_Count == m_Capacity) {
            m_Capacity *= 2;
            m_pItems = static_cast<T*>(MemoryManager_Realloc(m_pItems, sizeof(T) * size_t(m_Capacity), __FILE__, __LINE__));
        }
        m_pItems[m_Count] = item;
        return m_Count++;
    }

    // Takes every occurrence of the item out, the others keeping their order;
    // answers how many went.
    int RemoveAll(T item)
    {
        int kept = 0;
        for (int i = 0; i < m_Count; ++i)
            if (!(m_pItems[i] == item)) m_pItems[kept++] = m_pItems[i];
        const int removed = m_Count - kept;
        m_Count = kept;
        return removed;
    }

    // Forgets every item, keeping the room.
    void Clear() { m_Count = 0; }

    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    // The item at the index, or an empty one outside the list.
    T Get(int index) const { return index >= 0 && index < m_Count ? m_pItems[index] : T{}; }

private:
    static constexpr int kInitialCapacity = 32;

    T* m_pItems;
    int m_Capacity;
    int m_Count = 0;
};
