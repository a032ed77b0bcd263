#pragma once
// Fixed-capacity node pools for the game's linked lists. All nodes of one
// element kind live in one pool, built once at application start; a list is
// only a handle into its pool, which keeps the first node, the last node and
// the element count of every list in flat tables indexed by the handle
// number. Adding, removing and clearing never touch the general heap, and a
// whole list is cleared by splicing its chain back onto the free list.
//
// Locking: the element mutex guards the nodes, the free list and the tables;
// the handle mutex guards the handle chains; no operation holds both. The
// reading operations take no lock: a reader on another thread must hold the
// list-level lock of its list kind (SharedListLock for pointer lists) while
// the list may change.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cassert>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace qlib {

// Reported as the handle number of a list that has no handle. Lists test
// the handle itself, never this number: a large pool has a real handle 0xFFFF.
inline constexpr std::uint32_t kNoHandleIndex = 0xFFFF;

template <class T>
class shared_linked_list {
public:
    struct node {
        T value;
        node* next;
        node* prev;
    };

    struct handle_node {
        std::uint32_t index; // the handle number; handle node i carries i for good
        handle_node* next;
        handle_node* prev;
    };

    // Forward iterator over the nodes of one list; the end is the empty node.
    // Dereferencing yields the stored value converted to TValue (the record
    // pointer type for pointer lists).
    template <class TValue>
    class iterator_type {
    public:
        iterator_type() = default;
        explicit iterator_type(node* pNode) : m_pNode(pNode) {}

        TValue operator*() const { return static_cast<TValue>(m_pNode->value); }
        iterator_type& operator++()
        {
            m_pNode = m_pNode->next;
            return *this;
        }
        iterator_type operator++(int)
        {
            iterator_type old = *this;
            m_pNode = m_pNode->next;
            return old;
        }
        bool operator==(const iterator_type&) const = default;

        node* GetNode() const { return m_pNode; }
        bool IsEnd() const { return m_pNode == nullptr; }

    protected:
        node* m_pNode = nullptr;
    };

    constexpr shared_linked_list() = default;
    shared_linked_list(const shared_linked_list&) = delete;
    shared_linked_list& operator=(const shared_linked_list&) = delete;

    // Builds the pool: nNodeCount nodes chained in storage order into the free
    // list, nHandleCount entries in each table and, with bBuildHandles, as
    // many list handles (handed out 0, 1, 2, ... from a fresh pool). A pool
    // already built is torn down first. False, with everything given back and
    // the pool not built, when an allocation fails or an argument is unusable.
    bool Initialize(std::uint64_t nNodeCount, std::uint32_t nHandleCount, vexa::IMemoryAllocator* pAllocator,
                    bool bBuildHandles);
    // Gives all storage back and zeroes every field; nothing when not built.
    void Terminate();
    bool IsBuilt() const { return m_pNodes != nullptr; }

    // Takes the first free node and links it at the end (bAtTail) or the
    // front of list n; the caller stores the value. None when n is out of
    // range or no node is free.
    node* AddNode(std::uint32_t nHandle, bool bAtTail);
    // Takes a free node holding value and links it right after pAfter in list n.
    node* InsertNodeAfter(const T& value, node* pAfter, std::uint32_t nHandle);
    // Unlinks pNode from list n and frees it; yields its former previous
    // node. The node must belong to list n (checked in debug builds).
    node* RemoveListNode(node* pNode, std::uint32_t nHandle);
    // Gives every node of list n back at once by splicing its chain onto the
    // free list.
    void ReleaseList(std::uint32_t nHandle);
    // Takes a free handle (the one released last); none when all are in use.
    handle_node* AcquireListHandle();
    // Gives a handle back; its list must have been released first. Yields the
    // handle's former previous node in the in-use chain.
    handle_node* ReleaseListHandle(handle_node* pHandle);
    // Stable insertion sort of list n in place; before(a, b) is true when a
    // goes before b. Runs under the element mutex: before must not call into
    // this pool. Quadratic, allocation-free, meant for short lists.
    template <class TBefore>
    void Sort(std::uint32_t nHandle, TBefore before);

    // Reading operations; no lock (see the file comment).
    node* GetFirstNode(std::uint32_t nHandle) const
    {
        return nHandle < m_nHandleCount ? m_ppFirst[nHandle] : nullptr;
    }
    node* GetLastNode(std::uint32_t nHandle) const { return nHandle < m_nHandleCount ? m_ppLast[nHandle] : nullptr; }
    std::uint64_t GetCount(std::uint32_t nHandle) const
    {
        return nHandle < m_nHandleCount ? m_pCounts[nHandle] : 0;
    }
    std::uint64_t GetNodesInUse() const { return m_nNodesInUse; }
    std::uint64_t GetNodeCapacity() const { return m_nNodeCapacity; }
    std::uint32_t GetHandleCount() const { return m_nHandleCount; }
    std::uint64_t GetHandlesInUse() const { return m_handles.m_nInUse; }
    std::uint64_t GetHandleCapacity() const { return m_handles.m_nCapacity; }
    // The next node to be handed out (the head of the free list).
    node* PeekFreeNode() const { return m_pFree; }

private:
    struct handle_pool {
        vexa::IMemoryAllocator* m_pAllocator = nullptr;
        handle_node* m_pStorage = nullptr;
        handle_node* m_pFirstUsed = nullptr;
        handle_node* m_pLastUsed = nullptr;
        handle_node* m_pFree = nullptr;
        std::uint64_t m_nInUse = 0;
        std::uint64_t m_nCapacity = 0;
        std::mutex m_mutex;
    };

    template <class TItem>
    TItem* AllocateArray(std::uint64_t nCount);
    bool ListHoldsNode(std::uint32_t nHandle, const node* pNode) const;

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    node* m_pNodes = nullptr;
    node** m_ppFirst = nullptr;
    node** m_ppLast = nullptr;
    node* m_pFree = nullptr;
    std::uint64_t* m_pCounts = nullptr;
    std::uint64_t m_nNodesInUse = 0;
    std::uint64_t m_nNodeCapacity = 0;
    std::uint32_t m_nHandleCount = 0;
    handle_pool m_handles;
    std::mutex m_mutex;
};

template <class T>
template <class TItem>
TItem* shared_linked_list<T>::AllocateArray(std::uint64_t nCount)
{
    if (nCount == 0 || nCount > std::numeric_limits<std::size_t>::max() / sizeof(TItem)) return nullptr;
    void* const pBlock = m_pAllocator->AllocateAligned(static_cast<std::size_t>(nCount) * sizeof(TItem),
                                                       alignof(TItem), &vexa::kAllocationTagGameHeap);
    return static_cast<TItem*>(pBlock);
}

template <class T>
bool shared_linked_list<T>::Initialize(std::uint64_t nNodeCount, std::uint32_t nHandleCount,
                                       vexa::IMemoryAllocator* pAllocator, bool bBuildHandles)
{
    Terminate();
    if (!pAllocator || nNodeCount == 0 || nHandleCount == 0) return false;
    std::scoped_lock lock(m_mutex, m_handles.m_mutex);
    m_pAllocator = pAllocator;
    m_handles.m_pAllocator = pAllocator;

    node* const pNodes = AllocateArray<node>(nNodeCount);
    node** const ppFirst = AllocateArray<node*>(nHandleCount);
    node** const ppLast = AllocateArray<node*>(nHandleCount);
    auto* const pCounts = AllocateArray<std::uint64_t>(nHandleCount);
    handle_node* const pHandles = bBuildHandles ? AllocateArray<handle_node>(nHandleCount) : nullptr;
    if (!pNodes || !ppFirst || !ppLast || !pCounts || (bBuildHandles && !pHandles)) {
        for (void* pBlock : {static_cast<void*>(pNodes), static_cast<void*>(ppFirst), static_cast<void*>(ppLast),
                             static_cast<void*>(pCounts), static_cast<void*>(pHandles)}) {
            pAllocator->Free(pBlock);
        }
        m_pAllocator = nullptr;
        m_handles.m_pAllocator = nullptr;
        return false;
    }

    for (std::uint64_t i = 0; i < nNodeCount; ++i) {
        node* const pNext = i + 1 < nNodeCount ? pNodes + i + 1 : nullptr;
        ::new (static_cast<void*>(pNodes + i)) node{T(), pNext, nullptr};
    }
    for (std::uint32_t i = 0; i < nHandleCount; ++i) {
        ::new (static_cast<void*>(ppFirst + i)) node*(nullptr);
        ::new (static_cast<void*>(ppLast + i)) node*(nullptr);
        ::new (static_cast<void*>(pCounts + i)) std::uint64_t(0);
    }
    m_pNodes = pNodes;
    m_pFree = pNodes;
    m_ppFirst = ppFirst;
    m_ppLast = ppLast;
    m_pCounts = pCounts;
    m_nNodesInUse = 0;
    m_nNodeCapacity = nNodeCount;
    m_nHandleCount = nHandleCount;

    if (pHandles) {
        for (std::uint32_t i = 0; i < nHandleCount; ++i) {
            handle_node* const pNext = i + 1 < nHandleCount ? pHandles + i + 1 : nullptr;
            ::new (static_cast<void*>(pHandles + i)) handle_node{i, pNext, nullptr};
        }
        m_handles.m_pStorage = pHandles;
        m_handles.m_pFree = pHandles;
        m_handles.m_nCapacity = nHandleCount;
    }
    return true;
}

template <class T>
void shared_linked_list<T>::Terminate()
{
    std::scoped_lock lock(m_mutex, m_handles.m_mutex);
    if (!m_pNodes) return;
    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (std::uint64_t i = 0; i < m_nNodeCapacity; ++i) std::destroy_at(&m_pNodes[i].value);
    }
    m_handles.m_pAllocator->Free(m_handles.m_pStorage);
    m_handles.m_pAllocator = nullptr;
    m_handles.m_pStorage = nullptr;
    m_handles.m_pFirstUsed = nullptr;
    m_handles.m_pLastUsed = nullptr;
    m_handles.m_pFree = nullptr;
    m_handles.m_nInUse = 0;
    m_handles.m_nCapacity = 0;

    m_pAllocator->Free(m_ppFirst);
    m_pAllocator->Free(m_ppLast);
    m_pAllocator->Free(m_pCounts);
    m_pAllocator->Free(m_pNodes);
    m_pAllocator = nullptr;
    m_pNodes = nullptr;
    m_ppFirst = nullptr;
    m_ppLast = nullptr;
    m_pFree = nullptr;
    m_pCounts = nullptr;
    m_nNodesInUse = 0;
    m_nNodeCapacity = 0;
    m_nHandleCount = 0;
}

template <class T>
typename shared_linked_list<T>::node* shared_linked_list<T>::AddNode(std::uint32_t nHandle, bool bAtTail)
{
    if (nHandle >= m_nHandleCount) return nullptr;
    std::lock_guard lock(m_mutex);
    node* const pNode = m_pFree;
    if (!pNode) return nullptr;
    m_pFree = pNode->next;
    if (bAtTail) {
        node* const pLast = m_ppLast[nHandle];
        pNode->next = nullptr;
        pNode->prev = pLast;
        if (pLast)
            pLast->next = pNode;
        else
            m_ppFirst[nHandle] = pNode;
        m_ppLast[nHandle] = pNode;
    } else {
        node* const pFirst = m_ppFirst[nHandle];
        pNode->prev = nullptr;
        pNode->next = pFirst;
        if (pFirst)
            pFirst->prev = pNode;
        else
            m_ppLast[nHandle] = pNode;
        m_ppFirst[nHandle] = pNode;
    }
    ++m_pCounts[nHandle];
    ++m_nNodesInUse;
    return pNode;
}

template <class T>
typename shared_linked_list<T>::node* shared_linked_list<T>::InsertNodeAfter(const T& value, node* pAfter,
                                                                             std::uint32_t nHandle)
{
    if (!pAfter || nHandle >= m_nHandleCount) return nullptr;
    std::lock_guard lock(m_mutex);
    node* const pNode = m_pFree;
    if (!pNode) return nullptr;
    m_pFree = pNode->next;
    pNode->value = value;
    pNode->prev = pAfter;
    pNode->next = pAfter->next;
    if (pAfter->next)
        pAfter->next->prev = pNode;
    else
        m_ppLast[nHandle] = pNode;
    pAfter->next = pNode;
    ++m_pCounts[nHandle];
    ++m_nNodesInUse;
    return pNode;
}

template <class T>
bool shared_linked_list<T>::ListHoldsNode(std::uint32_t nHandle, const node* pNode) const
{
    for (const node* p = m_ppFirst[nHandle]; p; p = p->next) {
        if (p == pNode) return true;
    }
    return false;
}

template <class T>
typename shared_linked_list<T>::node* shared_linked_list<T>::RemoveListNode(node* pNode, std::uint32_t nHandle)
{
    if (!pNode || nHandle >= m_nHandleCount) return pNode;
    std::lock_guard lock(m_mutex);
    // A node of another list would corrupt both lists' first/last entries
    // and counts; callers must pass a node of list n.
    assert(ListHoldsNode(nHandle, pNode) && "RemoveListNode: the node does not belong to this list");
    node* const pPrev = pNode->prev;
    node* const pNext = pNode->next;
    if (pPrev)
        pPrev->next = pNext;
    else
        m_ppFirst[nHandle] = pNext;
    if (pNext)
        pNext->prev = pPrev;
    else
        m_ppLast[nHandle] = pPrev;
    pNode->prev = nullptr;
    pNode->next = m_pFree;
    m_pFree = pNode;
    --m_pCounts[nHandle];
    --m_nNodesInUse;
    return pPrev;
}

template <class T>
void shared_linked_list<T>::ReleaseList(std::uint32_t nHandle)
{
    if (!m_ppFirst || nHandle >= m_nHandleCount) return;
    std::lock_guard lock(m_mutex);
    node* const pFirst = m_ppFirst[nHandle];
    if (!pFirst) return;
    m_ppLast[nHandle]->next = m_pFree;
    m_pFree = pFirst;
    m_ppFirst[nHandle] = nullptr;
    m_ppLast[nHandle] = nullptr;
    m_nNodesInUse -= m_pCounts[nHandle];
    m_pCounts[nHandle] = 0;
}

template <class T>
typename shared_linked_list<T>::handle_node* shared_linked_list<T>::AcquireListHandle()
{
    std::lock_guard lock(m_handles.m_mutex);
    handle_node* const pHandle = m_handles.m_pFree;
    if (!pHandle) return nullptr;
    m_handles.m_pFree = pHandle->next;
    pHandle->prev = nullptr;
    pHandle->next = m_handles.m_pFirstUsed;
    if (m_handles.m_pFirstUsed)
        m_handles.m_pFirstUsed->prev = pHandle;
    else
        m_handles.m_pLastUsed = pHandle;
    m_handles.m_pFirstUsed = pHandle;
    ++m_handles.m_nInUse;
    return pHandle;
}

template <class T>
typename shared_linked_list<T>::handle_node* shared_linked_list<T>::ReleaseListHandle(handle_node* pHandle)
{
    if (!pHandle) return nullptr;
    std::lock_guard lock(m_handles.m_mutex);
    assert(pHandle >= m_handles.m_pStorage && pHandle < m_handles.m_pStorage + m_handles.m_nCapacity &&
           "ReleaseListHandle: the handle does not belong to this pool");
    handle_node* const pPrev = pHandle->prev;
    handle_node* const pNext = pHandle->next;
    if (pPrev)
        pPrev->next = pNext;
    else
        m_handles.m_pFirstUsed = pNext;
    if (pNext)
        pNext->prev = pPrev;
    else
        m_handles.m_pLastUsed = pPrev;
    pHandle->prev = nullptr;
    pHandle->next = m_handles.m_pFree;
    m_handles.m_pFree = pHandle;
    --m_handles.m_nInUse;
    return pPrev;
}

template <class T>
template <class TBefore>
void shared_linked_list<T>::Sort(std::uint32_t nHandle, TBefore before)
{
    if (nHandle >= m_nHandleCount) return;
    std::lock_guard lock(m_mutex);
    node* const pHead = m_ppFirst[nHandle];
    node* pNode = pHead ? pHead->next : nullptr;
    while (pNode) {
        node* const pFollowing = pNode->next;
        node* const pPrev = pNode->prev;
        if (before(pNode->value, pPrev->value)) {
            // Unlink, then walk back past every node it goes before; equal
            // elements stop the walk, so they never pass each other.
            pPrev->next = pFollowing;
            if (pFollowing)
                pFollowing->prev = pPrev;
            else
                m_ppLast[nHandle] = pPrev;
            node* pStop = pPrev->prev;
            while (pStop && before(pNode->value, pStop->value)) pStop = pStop->prev;
            if (pStop) {
                pNode->prev = pStop;
                pNode->next = pStop->next;
                pStop->next->prev = pNode;
                pStop->next = pNode;
            } else {
                node* const pFirst = m_ppFirst[nHandle];
                pNode->prev = nullptr;
                pNode->next = pFirst;
                pFirst->prev = pNode;
                m_ppFirst[nHandle] = pNode;
            }
        }
        pNode = pFollowing;
    }
}

} // namespace qlib
