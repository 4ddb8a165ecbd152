// A chained hash table with integer keys. Each bucket keeps its nodes in
// insertion order; a key's bucket is key AND (bucket count - 1). The table owns
// its nodes only: values are disposed of by the mode the caller passes.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "foundation/MemoryManager.h"

// How a container disposes of a value it lets go of.
enum DisposeMode {
    kDisposeKeep = 0,         // leave the value alone
    kDisposeDelete = 1,       // delete it (virtual deleting destructor when it has one)
    kDisposeFree = 2,         // free its block through the memory manager
    kDisposeDestroyFree = 3,  // run its virtual destructor only, then free its block
};

template <typename T>
void Container_Dispose(T* value, int mode)
{
    if (value == nullptr) return;
    switch (mode) {
    case kDisposeDelete:
        delete value;
        break;
    case kDisposeFree:
        MemoryManager_Free(value);
        break;
    case kDisposeDestroyFree:
        if constexpr (std::has_virtual_destructor_v<T>) {
            void* block = dynamic_cast<void*>(value);  // the whole object, wherever T sits in it
            value->~T();
            MemoryManager_Free(block);
        } else {
            MemoryManager_Free(value);
        }
        break;
    default:
        break;
    }
}

template <typename T>
struct HashNode {
    HashNode* m_pPrev;
    HashNode* m_pNext;
    int32_t m_ID;
    T* m_pObj;
};

template <typename T>
struct HashBucket {
    HashNode<T>* m_pFirst;
    HashNode<T>* m_pLast;
};

template <typename T>
class Hash {
public:
    // bucketCount is at least 1. With a power of two every bucket is used; with
    // any other count the buckets whose number has a bit outside the mask
    // stay empty.
    explicit Hash(int bucketCount)
        : m_pBuckets(static_cast<HashBucket<T>*>(
              MemoryManager_Alloc(sizeof(HashBucket<T>) * size_t(bucketCount), __FILE__, __LINE__, true))),
          m_HashMask(bucketCount - 1)
    {
        assert(bucketCount > 0);
    }

    // Frees the nodes and buckets; the values are left alone.
    ~Hash()
    {
        Clear(kDisposeKeep);
        MemoryManager_Free(m_pBuckets);
    }

    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Appends a node at the tail of the key's bucket; duplicate keys are not detected.
    void Insert(int32_t key, T* value)
    {
        auto* node = static_cast<HashNode<T>*>(MemoryManager_Alloc(sizeof(HashNode<T>), __FILE__, __LINE__, true));
        node->m_ID = key;
        node->m_pObj = value;
        HashBucket<T>& bucket = BucketOf(key);
        node->m_pPrev = bucket.m_pLast;
        if (bucket.m_pLast != nullptr) bucket.m_pLast->m_pNext = node;
        else bucket.m_pFirst = node;
        bucket.m_pLast = node;
        ++m_Count;
    }

    // The value of the first node with the key, or null.
    T* Find(int32_t key) const
    {
        HashNode<T>* node = FindNode(key);
        return node != nullptr ? node->m_pObj : nullptr;
    }

    // Unlinks the first node with the key, disposes of its value by mode and
    // frees the node; false when no node has the key.
    bool Delete(int32_t key, int mode)
    {
        HashNode<T>* node = FindNode(key);
        if (node == nullptr) return false;
        Unlink(node);
        Container_Dispose(node->m_pObj, mode);
        MemoryManager_Free(node);
        return true;
    }

    // Delete that leaves the value alone.
    bool Remove(int32_t key) { return Delete(key, kDisposeKeep); }

    // Unlinks the node that holds this very value under the key, leaving the
    // value alone: another value under the same key stays found. False when
    // no node holds it.
    bool RemoveValue(int32_t key, const T* value)
    {
        for (HashNode<T>* node = BucketOf(key).m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_ID == key && node->m_pObj == value) {
                Unlink(node);
                MemoryManager_Free(node);
                return true;
            }
        return false;
    }

    // Unlinks a node of this table found by the caller (one of several with
    // the same key), disposes of its value by mode and frees the node.
    void DeleteNode(HashNode<T>* node, int mode)
    {
        Unlink(node);
        Container_Dispose(node->m_pObj, mode);
        MemoryManager_Free(node);
    }

    // Disposes of every value by mode, last bucket first, and frees every node.
    void Clear(int mode)
    {
        for (int b = m_HashMask; b >= 0; --b) {
            HashNode<T>* node = m_pBuckets[b].m_pFirst;
            while (node != nullptr) {
                HashNode<T>* next = node->m_pNext;
                Container_Dispose(node->m_pObj, mode);
                MemoryManager_Free(node);
                node = next;
            }
            m_pBuckets[b].m_pFirst = nullptr;
            m_pBuckets[b].m_pLast = nullptr;
        }
        m_Count = 0;
    }

    int GetCount() const { return m_Count; }
    int GetBucketCount() const { return m_HashMask + 1; }
    const HashBucket<T>& GetBucket(int index) const { return m_pBuckets[index]; }

private:
    HashBucket<T>& BucketOf(int32_t key) const { return m_pBuckets[key & m_HashMask]; }

    HashNode<T>* FindNode(int32_t key) const
    {
        for (HashNode<T>* node = BucketOf(key).m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_ID == key) return node;
        return nullptr;
    }

    void Unlink(HashNode<T>* node)
    {
        HashBucket<T>& bucket = BucketOf(node->m_ID);
        if (node->m_pPrev != nullptr) node->m_pPrev->m_pNext = node->m_pNext;
        else bucket.m_pFirst = node->m_pNext;
        if (node->m_pNext != nullptr) node->m_pNext->m_pPrev = node->m_pPrev;
        else bucket.m_pLast = node->m_pPrev;
        --m_Count;
    }

    HashBucket<T>* m_pBuckets;
    int m_HashMask;
    int m_Count = 0;
};

// A walk over a Hash in bucket order, each bucket from its head. A caller that
// deletes while walking reads the next node before deleting the current one.
template <typename T>
struct HashIterator {
    int m_Cursor = -1;  // bucket being walked; -1 once past the last
    HashNode<T>* m_pCurrent = nullptr;
    const Hash<T>* m_pHash = nullptr;
};

// Makes the head of the first non-empty bucket at or after the cursor current
// and returns its value; past the last bucket the cursor becomes -1 and the
// answer is null.
template <typename T>
T* HashIterator_Advance(HashIterator<T>& it)
{
    if (it.m_Cursor >= 0) {
        for (; it.m_Cursor < it.m_pHash->GetBucketCount(); ++it.m_Cursor) {
            HashNode<T>* head = it.m_pHash->GetBucket(it.m_Cursor).m_pFirst;
            if (head != nullptr) {
                it.m_pCurrent = head;
                return head->m_pObj;
            }
        }
    }
    it.m_Cursor = -1;
    it.m_pCurrent = nullptr;
    return nullptr;
}

// Starts a walk at bucket 0; returns the first value or null.
template <typename T>
T* HashIterator_Begin(HashIterator<T>& it, const Hash<T>* hash)
{
    it.m_pHash = hash;
    it.m_Cursor = 0;
    it.m_pCurrent = nullptr;
    return HashIterator_Advance(it);
}

// The value after the current one, or null at the end.
template <typename T>
T* HashIterator_Next(HashIterator<T>& it)
{
    if (it.m_pCurrent == nullptr) return nullptr;
    it.m_pCurrent = it.m_pCurrent->m_pNext;
    if (it.m_pCurrent != nullptr) return it.m_pCurrent->m_pObj;
    ++it.m_Cursor;
    return HashIterator_Advance(it);
}
