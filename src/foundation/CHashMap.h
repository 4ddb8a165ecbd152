// An open-addressing hash map with Robin Hood displacement, keyed by integers
// or by texts (the map does not own key texts). It grows to twice its capacity
// before an insert finds more than 0.6 of the slots used. Values are stored by
// value; lookups hand out their address, valid until the next insert.
#pragma once

#include <cassert>
#include <cstdint>

#include "foundation/Hashing.h"
#include "foundation/MemoryManager.h"

// The hash of an integer key: key + 1 with the top bit cleared.
inline uint32_t CHashMap_HashInt(int32_t key)
{
    return (uint32_t(key) + 1) & 0x7FFFFFFF;
}

inline uint32_t CHashMap_HashKey(int32_t key)
{
    return CHashMap_HashInt(key);
}

inline uint32_t CHashMap_HashKey(const char* key)
{
    return MurmurHash3_String(key) & 0x7FFFFFFF;
}

inline bool CHashMap_SameKey(int32_t a, int32_t b)
{
    return a == b;
}

inline bool CHashMap_SameKey(const char* a, const char* b)
{
    return Text_Equal(a, b);
}

template <typename TKey, typename TValue>
class CHashMap {
public:
    // A slot is used by its own mark, not by its hash: keys such as -1 and
    // 0x7FFFFFFF hash to 0 and must still be found.
    struct Element {
        TValue v;
        TKey k;
        uint32_t hash;
        bool used;
    };

    // capacity must be a power of two.
    explicit CHashMap(int capacity) { Init(capacity); }
    ~CHashMap() { MemoryManager_Free(m_pBuckets); }

    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // Empties the map into a fresh zeroed slot array of the capacity.
    void Init(int capacity)
    {
        assert(capacity > 0 && (capacity & (capacity - 1)) == 0);
        MemoryManager_Free(m_pBuckets);
        m_CurSize = capacity;
        m_UsedCount = 0;
        m_CurMask = capacity - 1;
        m_GrowThreshold = int(float(capacity) * 0.6f);
        m_pBuckets = static_cast<Element*>(
            MemoryManager_Alloc(sizeof(Element) * size_t(capacity), __FILE__, __LINE__, true));
    }

    // Stores the value under the key; an existing key keeps its slot and takes
    // the new value.
    void Insert(TKey key, TValue value)
    {
        if (m_UsedCount > m_GrowThreshold) Grow();
        Place(key, value, CHashMap_HashKey(key));
    }

    // The slot of the key, or -1.
    int FindSlot(TKey key) const
    {
        const uint32_t hash = CHashMap_HashKey(key);
        int slot = int(hash & uint32_t(m_CurMask));
        for (int distance = 0; distance <= m_CurMask; ++distance) {
            const Element& e = m_pBuckets[slot];
            if (!e.used || ProbeDistance(e.hash, slot) < distance) return -1;
            if (e.hash == hash && CHashMap_SameKey(e.k, key)) return slot;
            slot = (slot + 1) & m_CurMask;
        }
        return -1;
    }

    // The address of the key's value, or null.
    TValue* Find(TKey key)
    {
        const int slot = FindSlot(key);
        return slot >= 0 ? &m_pBuckets[slot].v : nullptr;
    }

    // Removes the key's entry; the entries after it that are away from their
    // home slot shift back by one, so no probe chain is broken. False when
    // the key is not there.
    bool Remove(TKey key)
    {
        int slot = FindSlot(key);
        if (slot < 0) return false;
        for (;;) {
            const int next = (slot + 1) & m_CurMask;
            Element& e = m_pBuckets[next];
            if (!e.used || ProbeDistance(e.hash, next) == 0) break;
            m_pBuckets[slot] = e;
            slot = next;
        }
        m_pBuckets[slot] = Element{};
        --m_UsedCount;
        return true;
    }

    // The value of the n-th used slot in slot order and its key; null when n is
    // negative or not below the count.
    TValue* GetNth(int n, TKey* keyOut)
    {
        if (n < 0 || n >= m_UsedCount) return nullptr;
        for (int slot = 0; slot < m_CurSize; ++slot) {
            Element& e = m_pBuckets[slot];
            if (e.used && n-- == 0) {
                if (keyOut != nullptr) *keyOut = e.k;
                return &e.v;
            }
        }
        return nullptr;
    }

    // The next used slot at or after the cursor: moves the cursor past it and
    // returns its value and key; null at the end.
    TValue* IterNext(int& cursor, TKey* keyOut)
    {
        for (; cursor >= 0 && cursor < m_CurSize; ++cursor) {
            Element& e = m_pBuckets[cursor];
            if (e.used) {
                ++cursor;
                if (keyOut != nullptr) *keyOut = e.k;
                return &e.v;
            }
        }
        return nullptr;
    }

    // Doubles the capacity, placing every entry again.
    void Grow()
    {
        Element* old = m_pBuckets;
        const int oldSize = m_CurSize;
        m_pBuckets = nullptr;
        Init(oldSize * 2);
        for (int slot = 0; slot < oldSize; ++slot)
            if (old[slot].used) Place(old[slot].k, old[slot].v, old[slot].hash);
        MemoryManager_Free(old);
    }

    int GetCapacity() const { return m_CurSize; }
    int GetCount() const { return m_UsedCount; }
    int GetGrowThreshold() const { return m_GrowThreshold; }

private:
    int ProbeDistance(uint32_t hash, int slot) const
    {
        return (m_CurSize + slot - int(hash & uint32_t(m_CurMask))) & m_CurMask;
    }

    // Robin Hood insertion: an entry further from its home than the resident
    // takes the slot and the resident moves on.
    void Place(TKey key, TValue value, uint32_t hash)
    {
        int slot = int(hash & uint32_t(m_CurMask));
        int distance = 0;
        for (;;) {
            Element& e = m_pBuckets[slot];
            if (!e.used) {
                e = Element{value, key, hash, true};
                ++m_UsedCount;
                return;
            }
            const int residentDistance = ProbeDistance(e.hash, slot);
            if (residentDistance < distance) {
                Element carried = e;
                e = Element{value, key, hash, true};
                key = carried.k;
                value = carried.v;
                hash = carried.hash;
                distance = residentDistance;
            } else if (e.hash == hash && CHashMap_SameKey(e.k, key)) {
                e.v = value;
                return;
            }
            slot = (slot + 1) & m_CurMask;
            ++distance;
        }
    }

    int m_CurSize = 0;
    int m_UsedCount = 0;
    int m_CurMask = 0;
    int m_GrowThreshold = 0;
    Element* m_pBuckets = nullptr;
};
