#pragma once
// Value lists: the elements are stored in the nodes, and each element type
// has a node pool of its own (list<int>, and the game's list<CUnionData> and
// list<SAnnihilate>). They take no list-level lock: each pool operation runs
// under the pool's own mutexes, so a multi-step change (assign, sort) is not
// atomic, and one list is changed by one thread at a time.
//
// A list without a handle (made before its pool was built, or when every
// handle was taken) reads as empty and ignores every change until it is
// assigned to after the pool is built.

#include "engine/platform/memory/SharedLinkedList.h"

namespace qlib {

// Capacities of the int-list pool built at application start.
inline constexpr std::uint64_t kIntListNodeCount = 32768;
inline constexpr std::uint32_t kIntListHandleCount = 1024;

template <class T>
class list {
public:
    using pool_type = shared_linked_list<T>;
    using node = typename pool_type::node;
    using handle_node = typename pool_type::handle_node;

    class iterator {
    public:
        iterator() = default;
        explicit iterator(node* pNode) : m_pNode(pNode) {}
        T& operator*() const { return m_pNode->value; }
        T* operator->() const { return &m_pNode->value; }
        iterator& operator++()
        {
            m_pNode = m_pNode->next;
            return *this;
        }
        bool operator==(const iterator&) const = default;
        node* GetNode() const { return m_pNode; }
        bool IsEnd() const { return m_pNode == nullptr; }

    private:
        node* m_pNode = nullptr;
    };

    // The pool of this element type; the application builds it at start.
    static pool_type& GetPool() { return s_pool; }

    list() { EnsureHandle(); }
    list(const list& other) { AssignFrom(other); }
    list& operator=(const list& other)
    {
        AssignFrom(other);
        return *this;
    }
    virtual ~list() { Release(); }

    void EnsureHandle()
    {
        if (!HasHandle()) m_pHandle = s_pool.AcquireListHandle();
    }
    void Release()
    {
        if (HasHandle()) {
            s_pool.ReleaseList(m_pHandle->index);
            s_pool.ReleaseListHandle(m_pHandle);
        }
        m_pHandle = nullptr;
    }
    void Clear()
    {
        if (HasHandle()) s_pool.ReleaseList(m_pHandle->index);
    }

    bool IsEmpty() const { return GetFirstNode() == nullptr; }
    std::uint64_t Size() const { return HasHandle() ? s_pool.GetCount(m_pHandle->index) : 0; }
    node* GetFirstNode() const { return HasHandle() ? s_pool.GetFirstNode(m_pHandle->index) : nullptr; }
    std::uint32_t GetHandleIndex() const { return HasHandle() ? m_pHandle->index : kNoHandleIndex; }
    bool HasHandle() const { return m_pHandle && s_pool.IsBuilt(); }

    iterator begin() const { return iterator(GetFirstNode()); }
    iterator end() const { return iterator(); }

    // Appends a copy of value; none (and the list unchanged) when the pool has
    // no free node or the list has no handle.
    node* Append(const T& value)
    {
        if (!HasHandle()) return nullptr;
        node* const pNode = s_pool.AddNode(m_pHandle->index, true);
        if (pNode) pNode->value = value;
        return pNode;
    }

    // Replaces the contents with a copy of the other list; as many elements
    // as there are free nodes. Self-assignment changes nothing.
    void AssignFrom(const list& other)
    {
        if (&other == this) return;
        EnsureHandle();
        if (!HasHandle()) return;
        s_pool.ReleaseList(m_pHandle->index);
        for (const T& value : other) Append(value);
    }

    // Stable sort; before(a, b) is true when a goes before b.
    template <class TBefore>
    void Sort(TBefore before)
    {
        if (HasHandle()) s_pool.Sort(m_pHandle->index, before);
    }
    // Smallest first, stable (list<int>).
    void SortAscending()
    {
        Sort([](const T& a, const T& b) { return a < b; });
    }

private:
    static constinit inline pool_type s_pool{};

    handle_node* m_pHandle = nullptr;
};

} // namespace qlib
