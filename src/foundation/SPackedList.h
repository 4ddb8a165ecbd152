// A list of pointers kept packed in one array, in the order they were
// appended, for walks that visit every value by position. Taking the first
// value off only moves the start, so emptying the list from the front is
// linear; any other value leaves by closing the gap behind it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class SPackedList {
public:
    void Append(T* value)
    {
        m_items.push_back(value);
    }

    // Takes the first place holding the value off the list; false when none does.
    bool Remove(T* value)
    {
        const auto found = std::find(m_items.begin() + std::ptrdiff_t(m_first), m_items.end(), value);
        if (found == m_items.end()) return false;
        if (found != m_items.begin() + std::ptrdiff_t(m_first)) {
            m_items.erase(found);
            return true;
        }
        // The places left at the front are given back once they are half the array.
        if (++m_first * 2 >= m_items.size()) Compact();
        return true;
    }

    // Takes every value that passes the test off the list, in one walk.
    template <typename Test>
    void RemoveIf(Test test)
    {
        Compact();
        std::erase_if(m_items, test);
    }

    void Clear()
    {
        m_items.clear();
        m_first = 0;
    }

    size_t GetCount() const { return m_items.size() - m_first; }
    T* operator[](size_t n) const { return m_items[m_first + n]; }
    // The values in order; valid until the list next changes.
    T* const* Data() const { return m_items.data() + m_first; }

private:
    void Compact()
    {
        m_items.erase(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_first));
        m_first = 0;
    }

    std::vector<T*> m_items;
    size_t m_first = 0;
};
