#pragma once
// Pointer lists: every qlib::ptr_list of the program, whatever it points to,
// shares one node pool (shared_linked_list<void*>), and every change of a
// pointer list runs under one process-wide recursive lock, SharedListLock.
// The lock's flag is off until the pool has been built and goes off again
// before it is torn down; while it is off, list operations run unlocked.
//
// A list without a handle (made before the pool was built, or when every
// handle was taken) reads as empty and ignores every change; assigning to it
// (AssignFrom, EnsureHandle) after the pool is built gives it a handle.

#include "engine/platform/memory/SharedLinkedList.h"

#include <atomic>
#include <mutex>
#include <type_traits>

namespace qlib {

// Capacities of the shared pointer-list pool built at application start.
inline constexpr std::uint64_t kSharedListNodeCount = 0x18000; // 98,304
inline constexpr std::uint32_t kSharedListHandleCount = 81920;

using shared_pointer_pool = shared_linked_list<void*>;

// The pool of every pointer list.
shared_pointer_pool& GetSharedListPool();

// The recursive lock that serialises changes of pointer lists. lock() and
// unlock() always take the mutex, so a reader on another thread can hold it
// with std::lock_guard; list operations take it only while it is in use.
class CSharedListLock {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool IsInUse() const { return m_bInUse.load(std::memory_order_acquire); }
    void SetInUse(bool bInUse) { m_bInUse.store(bInUse, std::memory_order_release); }

private:
    std::recursive_mutex m_mutex;
    std::atomic<bool> m_bInUse{false};
};

CSharedListLock& SharedListLock();

// Holds SharedListLock for a list operation when the lock is in use.
class CSharedListGuard {
public:
    CSharedListGuard() : m_bLocked(SharedListLock().IsInUse())
    {
        if (m_bLocked) SharedListLock().lock();
    }
    ~CSharedListGuard()
    {
        if (m_bLocked) SharedListLock().unlock();
    }
    CSharedListGuard(const CSharedListGuard&) = delete;
    CSharedListGuard& operator=(const CSharedListGuard&) = delete;

private:
    bool m_bLocked;
};

// Builds the pointer-list pool from pAllocator, then switches SharedListLock
// on. False when the pool cannot be built (application start fails then).
bool InitializeSharedListPool(vexa::IMemoryAllocator* pAllocator, std::uint64_t nNodeCount = kSharedListNodeCount,
                              std::uint32_t nHandleCount = kSharedListHandleCount);
// Switches SharedListLock off, then tears the pool down.
void TerminateSharedListPool();

template <class T>
class ptr_list {
    static_assert(std::is_pointer_v<T>, "ptr_list holds record pointers: ptr_list<CRecord*>");

public:
    using node = shared_pointer_pool::node;
    using handle_node = shared_pointer_pool::handle_node;
    using iterator = shared_pointer_pool::iterator_type<T>;

    ptr_list() { EnsureHandle(); }
    // A copy takes a handle of its own and copies the elements.
    ptr_list(const ptr_list& other) { AssignFrom(other); }
    ptr_list& operator=(const ptr_list& other)
    {
        AssignFrom(other);
        return *this;
    }
    virtual ~ptr_list() { ReleaseSharedList(); }

    // Takes a handle when the list has none (or its pool was rebuilt); stays
    // without one when the pool is not built or every handle is taken.
    void EnsureHandle()
    {
        if (HasHandle()) return;
        CSharedListGuard guard;
        m_pHandle = GetSharedListPool().AcquireListHandle();
    }
    // Gives back the nodes and the handle.
    void ReleaseSharedList()
    {
        if (HasHandle()) {
            CSharedListGuard guard;
            GetSharedListPool().ReleaseList(m_pHandle->index);
            GetSharedListPool().ReleaseListHandle(m_pHandle);
        }
        m_pHandle = nullptr;
    }
    // Gives back the nodes; the handle is kept.
    void ClearSharedList()
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        GetSharedListPool().ReleaseList(m_pHandle->index);
    }

    bool IsEmpty() const { return GetFirstNode() == nullptr; }
    std::uint64_t Size() const { return HasHandle() ? GetSharedListPool().GetCount(m_pHandle->index) : 0; }
    node* GetFirstNode() const { return HasHandle() ? GetSharedListPool().GetFirstNode(m_pHandle->index) : nullptr; }
    T GetLast() const
    {
        node* const pLast = HasHandle() ? GetSharedListPool().GetLastNode(m_pHandle->index) : nullptr;
        return pLast ? static_cast<T>(pLast->value) : nullptr;
    }
    std::uint32_t GetHandleIndex() const { return HasHandle() ? m_pHandle->index : kNoHandleIndex; }
    bool HasHandle() const { return m_pHandle && GetSharedListPool().IsBuilt(); }

    iterator begin() const { return iterator(GetFirstNode()); }
    iterator end() const { return iterator(); }

    // Appends at the tail; none (and the list unchanged) when the pool has no
    // free node or the list has no handle.
    node* AppendToSharedList(T pValue)
    {
        if (!HasHandle()) return nullptr;
        CSharedListGuard guard;
        node* const pNode = GetSharedListPool().AddNode(m_pHandle->index, true);
        if (pNode) pNode->value = StoredValue(pValue);
        return pNode;
    }

    // Removes every node holding pValue.
    void Remove(T pValue)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        shared_pointer_pool& pool = GetSharedListPool();
        const std::uint32_t nHandle = m_pHandle->index;
        for (node* pNode = pool.GetFirstNode(nHandle); pNode;) {
            node* const pNext = pNode->next;
            if (pNode->value == StoredValue(pValue)) pool.RemoveListNode(pNode, nHandle);
            pNode = pNext;
        }
    }

    void RemoveFirst() { RemoveEnd(true); }
    void RemoveLast() { RemoveEnd(false); }

    // Inserts before the iterator's node: at the end it appends, at the first
    // node it prepends; otherwise the iterator is moved to the node before
    // and the value inserted after that, so the iterator is left on the new
    // node's predecessor.
    void InsertBefore(iterator& position, T pValue)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        shared_pointer_pool& pool = GetSharedListPool();
        const std::uint32_t nHandle = m_pHandle->index;
        node* const pAt = position.GetNode();
        if (!pAt || pAt == pool.GetFirstNode(nHandle)) {
            if (node* const pNode = pool.AddNode(nHandle, pAt == nullptr)) pNode->value = StoredValue(pValue);
            return;
        }
        position = iterator(pAt->prev);
        pool.InsertNodeAfter(StoredValue(pValue), position.GetNode(), nHandle);
    }

    // Inserts the values of [first, last) before position, in source order;
    // both iterators are advanced in place. Values beyond the pool's free
    // nodes are dropped. The number of source values is counted first, so a
    // range of this very list is copied once, not chased into its own copies.
    void InsertSharedListRange(iterator& position, iterator& first, iterator last)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        shared_pointer_pool& pool = GetSharedListPool();
        const std::uint32_t nHandle = m_pHandle->index;
        std::uint64_t nLeft = CountRange(first, last);
        const auto takeSource = [&] {
            node* const pSource = first.GetNode();
            first = iterator(pSource->next);
            --nLeft;
            return pSource->value;
        };
        if (position.IsEnd()) {
            while (nLeft > 0) {
                void* const pValue = takeSource();
                if (node* const pNode = pool.AddNode(nHandle, true)) pNode->value = pValue;
            }
            return;
        }
        if (nLeft == 0) return;
        if (position.GetNode() == pool.GetFirstNode(nHandle)) {
            void* const pValue = takeSource();
            node* const pNode = pool.AddNode(nHandle, false);
            if (!pNode) {
                while (nLeft > 0) takeSource();
                return;
            }
            pNode->value = pValue;
            position = iterator(pNode);
        } else {
            position = iterator(position.GetNode()->prev);
        }
        while (nLeft > 0) {
            void* const pValue = takeSource();
            if (node* const pNode = pool.InsertNodeAfter(pValue, position.GetNode(), nHandle))
                position = iterator(pNode);
        }
    }

    // Replaces the contents with the values of [first, last); first ends
    // equal to last. A range of this very list keeps just that range (the
    // nodes before and after it are removed) instead of releasing the nodes
    // it is about to read, so assigning a list to itself changes nothing.
    void AssignSharedListRange(iterator& first, iterator last)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        shared_pointer_pool& pool = GetSharedListPool();
        const std::uint32_t nHandle = m_pHandle->index;
        if (HoldsNode(first.GetNode())) {
            for (node* pNode = pool.GetFirstNode(nHandle); pNode && pNode != first.GetNode();) {
                node* const pNext = pNode->next;
                pool.RemoveListNode(pNode, nHandle);
                pNode = pNext;
            }
            if (HoldsNode(last.GetNode())) {
                for (node* pNode = last.GetNode(); pNode;) {
                    node* const pNext = pNode->next;
                    pool.RemoveListNode(pNode, nHandle);
                    pNode = pNext;
                }
            }
            first = last;
            return;
        }
        pool.ReleaseList(nHandle);
        for (; first != last; ++first) {
            if (node* const pNode = pool.AddNode(nHandle, true)) pNode->value = first.GetNode()->value;
        }
    }

    // Takes a handle if needed and copies the other list; self-assignment
    // changes nothing.
    void AssignFrom(const ptr_list& other)
    {
        if (&other == this) return;
        EnsureHandle();
        iterator first = other.begin();
        AssignSharedListRange(first, other.end());
    }

    // Stable sort; before(a, b) is true when a goes before b.
    template <class TBefore>
    void Sort(TBefore before)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        GetSharedListPool().Sort(m_pHandle->index, [&before](void* pA, void* pB) {
            return before(static_cast<T>(pA), static_cast<T>(pB));
        });
    }

private:
    static void* StoredValue(T pValue)
    {
        return const_cast<void*>(static_cast<const volatile void*>(pValue));
    }

    static std::uint64_t CountRange(iterator first, iterator last)
    {
        std::uint64_t nCount = 0;
        for (; first != last && !first.IsEnd(); ++first) ++nCount;
        return nCount;
    }

    bool HoldsNode(const node* pTarget) const
    {
        if (!pTarget) return false;
        for (const node* pNode = GetFirstNode(); pNode; pNode = pNode->next) {
            if (pNode == pTarget) return true;
        }
        return false;
    }

    void RemoveEnd(bool bFirst)
    {
        if (!HasHandle()) return;
        CSharedListGuard guard;
        shared_pointer_pool& pool = GetSharedListPool();
        const std::uint32_t nHandle = m_pHandle->index;
        node* const pNode = bFirst ? pool.GetFirstNode(nHandle) : pool.GetLastNode(nHandle);
        if (pNode) pool.RemoveListNode(pNode, nHandle);
    }

    handle_node* m_pHandle = nullptr;
};

} // namespace qlib
