#pragma once
// FixedPoolList: a doubly linked list over a fixed number of entries taken
// in one block from an allocator when the pool is created. Every entry is on
// exactly one of two chains, the used chain (in list order) and the free
// chain; acquiring moves the first free entry to the used chain, releasing
// moves an entry back. The battle step keeps its working data in such pools
// so that a step allocates nothing.
//
// An entry type carries its links as its last two members:
//     T* m_pPoolNext = nullptr;
//     T* m_pPoolPrev = nullptr;
// A released entry keeps its content: callers initialise what they acquire.
//
// Threads: acquire, release, clear, create and release of the storage hold
// the pool's own mutex for their whole length. Walking the used chain and
// sorting it take no lock: only the thread that changes the chain walks it.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

template <class T> class FixedPoolList {
public:
    FixedPoolList() = default;
    ~FixedPoolList() { ReleaseStorage(); }
    FixedPoolList(const FixedPoolList&) = delete;
    FixedPoolList& operator=(const FixedPoolList&) = delete;

    // Gives any previous block back to its allocator, takes nCapacity
    // entries, default-initialises each and chains all of them, in storage
    // order, as the free chain. False (and an empty pool) when the allocator
    // gives nothing or there is none.
    bool Create(int nCapacity, vexa::IMemoryAllocator* pAllocator)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ReleaseLocked();
        if (!pAllocator || nCapacity <= 0) return false;
        void* const pBlock =
            pAllocator->AllocateAligned(sizeof(T) * static_cast<std::size_t>(nCapacity), alignof(T), nullptr);
        if (!pBlock) return false;
        m_pAllocator = pAllocator;
        m_pStorage = static_cast<T*>(pBlock);
        m_nCapacity = nCapacity;
        for (int i = 0; i < nCapacity; ++i) {
            T* const pEntry = ::new (static_cast<void*>(m_pStorage + i)) T();
            pEntry->m_pPoolPrev = i > 0 ? m_pStorage + i - 1 : nullptr;
            pEntry->m_pPoolNext = nullptr;
            if (i > 0) m_pStorage[i - 1].m_pPoolNext = pEntry;
        }
        m_pFreeHead = m_pStorage;
        ++m_nGeneration;
        return true;
    }

    // Every entry's block back to its allocator; the pool is empty and
    // holds no entry until the next Create.
    void ReleaseStorage()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ReleaseLocked();
    }

    // Takes the wanted entry when it is on the free chain, else the first
    // free entry; links it at the tail (bAtBack) or at the head of the used
    // chain. Null when no entry is free.
    T* Acquire(bool bAtBack = true, T* pWanted = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        T* pEntry = m_pFreeHead;
        if (pWanted) {
            for (T* p = m_pFreeHead; p; p = p->m_pPoolNext) {
                if (p == pWanted) {
                    pEntry = p;
                    break;
                }
            }
        }
        if (!pEntry) return nullptr;
        // Off the free chain.
        if (pEntry->m_pPoolPrev) pEntry->m_pPoolPrev->m_pPoolNext = pEntry->m_pPoolNext;
        else m_pFreeHead = pEntry->m_pPoolNext;
        if (pEntry->m_pPoolNext) pEntry->m_pPoolNext->m_pPoolPrev = pEntry->m_pPoolPrev;
        pEntry->m_pPoolNext = nullptr;
        pEntry->m_pPoolPrev = nullptr;
        // Onto the used chain.
        if (bAtBack) {
            pEntry->m_pPoolPrev = m_pTail;
            if (m_pTail) m_pTail->m_pPoolNext = pEntry;
            else m_pHead = pEntry;
            m_pTail = pEntry;
        } else {
            pEntry->m_pPoolNext = m_pHead;
            if (m_pHead) m_pHead->m_pPoolPrev = pEntry;
            else m_pTail = pEntry;
            m_pHead = pEntry;
        }
        ++m_nCount;
        ++m_nGeneration;
        return pEntry;
    }

    // Unlinks a used entry and pushes it on the front of the free chain;
    // the entry that preceded it in the used chain (null for the head). A
    // null entry does nothing.
    T* Release(T* pEntry)
    {
        if (!pEntry) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        T* const pPrev = pEntry->m_pPoolPrev;
        Unlink(pEntry);
        pEntry->m_pPoolPrev = nullptr;
        pEntry->m_pPoolNext = m_pFreeHead;
        if (m_pFreeHead) m_pFreeHead->m_pPoolPrev = pEntry;
        m_pFreeHead = pEntry;
        --m_nCount;
        ++m_nGeneration;
        return pPrev;
    }

    // Moves the whole used chain, in order, in front of the free chain.
    // Nothing when the used chain is empty.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pHead) return;
        m_pTail->m_pPoolNext = m_pFreeHead;
        if (m_pFreeHead) m_pFreeHead->m_pPoolPrev = m_pTail;
        m_pFreeHead = m_pHead;
        m_pHead = nullptr;
        m_pTail = nullptr;
        m_nCount = 0;
        ++m_nGeneration;
    }

    // The stable insertion sort of the used chain: from the second entry to
    // the tail, an entry that must go before its predecessor (less(entry,
    // predecessor)) is unlinked and moved back past every entry it must go
    // before, stopping at the first it need not. Equal entries keep their
    // order; the comparison need not be a strict weak order.
    template <class TLess> void Sort(TLess less)
    {
        if (!m_pHead) return;
        T* pEntry = m_pHead->m_pPoolNext;
        while (pEntry) {
            T* const pNext = pEntry->m_pPoolNext;
            T* pBefore = pEntry->m_pPoolPrev;
            if (less(*pEntry, *pBefore)) {
                while (pBefore->m_pPoolPrev && less(*pEntry, *pBefore->m_pPoolPrev)) {
                    pBefore = pBefore->m_pPoolPrev;
                }
                Unlink(pEntry);
                // Relinked just before pBefore.
                pEntry->m_pPoolNext = pBefore;
                pEntry->m_pPoolPrev = pBefore->m_pPoolPrev;
                if (pBefore->m_pPoolPrev) pBefore->m_pPoolPrev->m_pPoolNext = pEntry;
                else m_pHead = pEntry;
                pBefore->m_pPoolPrev = pEntry;
            }
            pEntry = pNext;
        }
    }

    // The same order as Sort for a comparison that is a strict weak order,
    // in n log n: a stable bottom-up merge sort of the used chain through
    // two arrays of the caller's, each with room for nRoom entries, then
    // the chain relinked in that order. False, with nothing changed, when
    // the used chain holds more than nRoom entries.
    template <class TLess> bool MergeSort(TLess less, T** ppEntries, T** ppScratch, int nRoom)
    {
        if (m_nCount > nRoom) return false;
        const int n = m_nCount;
        int i = 0;
        for (T* p = m_pHead; p; p = p->m_pPoolNext) ppEntries[i++] = p;
        T** ppFrom = ppEntries;
        T** ppTo = ppScratch;
        for (int nWidth = 1; nWidth < n; nWidth *= 2) {
            for (int nLeft = 0; nLeft < n; nLeft += 2 * nWidth) {
                const int nMid = nLeft + nWidth < n ? nLeft + nWidth : n;
                const int nEnd = nLeft + 2 * nWidth < n ? nLeft + 2 * nWidth : n;
                int a = nLeft;
                int b = nMid;
                int k = nLeft;
                // Equal entries keep their order: the right one moves first
                // only when it goes strictly before.
                while (a < nMid && b < nEnd) ppTo[k++] = less(*ppFrom[b], *ppFrom[a]) ? ppFrom[b++] : ppFrom[a++];
                while (a < nMid) ppTo[k++] = ppFrom[a++];
                while (b < nEnd) ppTo[k++] = ppFrom[b++];
            }
            T** const ppSwap = ppFrom;
            ppFrom = ppTo;
            ppTo = ppSwap;
        }
        m_pHead = n > 0 ? ppFrom[0] : nullptr;
        m_pTail = n > 0 ? ppFrom[n - 1] : nullptr;
        for (int j = 0; j < n; ++j) {
            ppFrom[j]->m_pPoolPrev = j > 0 ? ppFrom[j - 1] : nullptr;
            ppFrom[j]->m_pPoolNext = j + 1 < n ? ppFrom[j + 1] : nullptr;
        }
        return true;
    }

    T* GetHead() const { return m_pHead; }
    T* GetTail() const { return m_pTail; }
    static T* Next(const T* pEntry) { return pEntry->m_pPoolNext; }
    static T* Prev(const T* pEntry) { return pEntry->m_pPoolPrev; }
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_pHead == nullptr; }
    bool IsCreated() const { return m_pStorage != nullptr; }
    // The first entry of the free chain (null when none is free).
    T* GetFreeHead() const { return m_pFreeHead; }
    // Changes whenever an entry joins or leaves the used chain (acquire,
    // release, clear, create, release of the storage), so that a caller's
    // index over the used entries knows when to rebuild. Read on the thread
    // that changes the pool.
    std::uint32_t GetGeneration() const { return m_nGeneration; }

    // Walks the used chain from head to tail: for (T& entry : pool).
    class iterator {
    public:
        explicit iterator(T* pEntry) : m_pEntry(pEntry) {}
        T& operator*() const { return *m_pEntry; }
        T* operator->() const { return m_pEntry; }
        iterator& operator++()
        {
            m_pEntry = m_pEntry->m_pPoolNext;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_pEntry == other.m_pEntry; }

    private:
        T* m_pEntry;
    };
    iterator begin() const { return iterator(m_pHead); }
    iterator end() const { return iterator(nullptr); }

private:
    // Takes the entry out of the used chain.
    void Unlink(T* pEntry)
    {
        if (pEntry->m_pPoolPrev) pEntry->m_pPoolPrev->m_pPoolNext = pEntry->m_pPoolNext;
        else m_pHead = pEntry->m_pPoolNext;
        if (pEntry->m_pPoolNext) pEntry->m_pPoolNext->m_pPoolPrev = pEntry->m_pPoolPrev;
        else m_pTail = pEntry->m_pPoolPrev;
    }

    void ReleaseLocked()
    {
        if (m_pStorage) {
            for (int i = 0; i < m_nCapacity; ++i) m_pStorage[i].~T();
            m_pAllocator->Free(m_pStorage);
        }
        m_pAllocator = nullptr;
        m_pStorage = nullptr;
        m_pHead = nullptr;
        m_pTail = nullptr;
        m_pFreeHead = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
        ++m_nGeneration;
    }

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    T* m_pStorage = nullptr;
    T* m_pHead = nullptr;
    T* m_pTail = nullptr;
    T* m_pFreeHead = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
    std::uint32_t m_nGeneration = 0;
    std::mutex m_mutex;
};
