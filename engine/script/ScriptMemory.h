#pragma once
// Memory of the script virtual machine: every block carries tag 30 and comes
// from the allocator its owner was created with, or from the framework's
// default allocator when that is null. GrowableArray is the stack and table
// container of the machine: a growable one doubles (2 × count + 2) when a
// push finds it full; a fixed one (carved out of a one-block allocation)
// refuses the push instead.

#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace pelk::script {

inline constexpr vexa::SAllocationTag kScriptAllocationTag{30, 0, 0};

void* ScriptAllocate(vexa::IMemoryAllocator* pAllocator, std::size_t nSize, std::size_t nAlignment);
void ScriptFree(vexa::IMemoryAllocator* pAllocator, void* pBlock);

// Rounds n up to a multiple of the power of two a.
constexpr std::size_t AlignUp(std::size_t n, std::size_t a) { return (n + a - 1) & ~(a - 1); }

template <class T> class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    ~GrowableArray() { Release(); }

    // A growable array with room for nCapacity elements; false when that
    // first block cannot be had.
    bool InitGrowable(vexa::IMemoryAllocator* pAllocator, std::uint32_t nCapacity)
    {
        Release();
        m_pAllocator = pAllocator;
        m_bGrowable = true;
        return nCapacity == 0 || Reserve(nCapacity);
    }
    // A fixed array over storage owned by someone else.
    void InitFixed(T* pStorage, std::uint32_t nCapacity)
    {
        Release();
        m_pData = pStorage;
        m_nCapacity = nCapacity;
        m_bGrowable = false;
    }
    void Release()
    {
        if (m_bGrowable && m_pData)
            ScriptFree(m_pAllocator, m_pData);
        m_pData = nullptr;
        m_nCount = m_nCapacity = 0;
    }

    std::uint32_t Count() const { return m_nCount; }
    std::uint32_t Capacity() const { return m_nCapacity; }
    bool Empty() const { return m_nCount == 0; }
    T* Data() { return m_pData; }
    const T* Data() const { return m_pData; }
    T& operator[](std::uint32_t i) { return m_pData[i]; }
    const T& operator[](std::uint32_t i) const { return m_pData[i]; }
    T& Top() { return m_pData[m_nCount - 1]; }
    const T& Top() const { return m_pData[m_nCount - 1]; }

    [[gnu::always_inline]] bool Push(const T& value)
    {
        if (m_nCount == m_nCapacity) [[unlikely]]
            return PushGrowing(value);
        m_pData[m_nCount++] = value;
        return true;
    }
    // Grows to exactly nCount elements when needed (fixed arrays refuse).
    bool EnsureCapacity(std::uint32_t nCount) { return nCount <= m_nCapacity || Reserve(nCount); }
    // Sets the count within the capacity (new elements are left as they are).
    bool Resize(std::uint32_t nCount)
    {
        if (!EnsureCapacity(nCount))
            return false;
        m_nCount = nCount;
        return true;
    }
    void Pop() { --m_nCount; }
    void Cut(std::uint32_t nCount)
    {
        if (nCount < m_nCount)
            m_nCount = nCount;
    }
    void Clear() { m_nCount = 0; }

private:
    // The push that finds the array full, kept out of line so that the
    // common push stays small enough to inline into the interpreter.
    [[gnu::noinline]] bool PushGrowing(const T& value)
    {
        if (!Reserve(2 * m_nCount + 2))
            return false;
        m_pData[m_nCount++] = value;
        return true;
    }
    bool Reserve(std::uint32_t nCapacity)
    {
        if (!m_bGrowable || nCapacity <= m_nCapacity)
            return m_bGrowable;
        T* const pNew = static_cast<T*>(ScriptAllocate(m_pAllocator, sizeof(T) * nCapacity, alignof(T) < 8 ? 8 : alignof(T)));
        if (!pNew)
            return false;
        if (m_nCount)
            std::memcpy(static_cast<void*>(pNew), m_pData, sizeof(T) * m_nCount);
        if (m_pData)
            ScriptFree(m_pAllocator, m_pData);
        m_pData = pNew;
        m_nCapacity = nCapacity;
        return true;
    }

    T* m_pData = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nCapacity = 0;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    bool m_bGrowable = false;
};

// A block of n elements that lives as long as its owner (tables of a loaded
// program).
template <class T> class ScriptTable {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ScriptTable() = default;
    ScriptTable(const ScriptTable&) = delete;
    ScriptTable& operator=(const ScriptTable&) = delete;
    ~ScriptTable() { Release(); }

    // Lays the table into storage the owner's creator supplies for at most
    // nCapacity elements: Allocate then uses it (and fails beyond the
    // capacity) and nothing frees it.
    void Supply(T* pStorage, std::uint32_t nCapacity)
    {
        Release();
        m_pSupplied = pStorage;
        m_nSuppliedCapacity = pStorage ? nCapacity : 0;
    }
    bool Allocate(vexa::IMemoryAllocator* pAllocator, std::uint32_t nCount)
    {
        Release();
        m_pAllocator = pAllocator;
        if (nCount == 0)
            return true;
        if (m_pSupplied) {
            if (nCount > m_nSuppliedCapacity)
                return false;
            m_pData = m_pSupplied;
            m_nCount = nCount;
            return true;
        }
        m_pData = static_cast<T*>(ScriptAllocate(pAllocator, sizeof(T) * nCount, 16));
        if (!m_pData)
            return false;
        m_nCount = nCount;
        return true;
    }
    void Release()
    {
        if (m_pData && m_pData != m_pSupplied)
            ScriptFree(m_pAllocator, m_pData);
        m_pData = nullptr;
        m_nCount = 0;
    }
    std::uint32_t Count() const { return m_nCount; }
    T& operator[](std::uint32_t i) { return m_pData[i]; }
    const T& operator[](std::uint32_t i) const { return m_pData[i]; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nCount; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nCount; }

private:
    T* m_pData = nullptr;
    std::uint32_t m_nCount = 0;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    T* m_pSupplied = nullptr;
    std::uint32_t m_nSuppliedCapacity = 0;
};

// Constructs a T in a block of its own (tag 30); null when allocation fails.
template <class T, class... Args> T* ScriptNew(vexa::IMemoryAllocator* pAllocator, Args&&... args)
{
    void* const pBlock = ScriptAllocate(pAllocator, sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    return pBlock ? new (pBlock) T(static_cast<Args&&>(args)...) : nullptr;
}

template <class T> void ScriptDelete(vexa::IMemoryAllocator* pAllocator, T* pObject)
{
    if (!pObject)
        return;
    pObject->~T();
    ScriptFree(pAllocator, pObject);
}

} // namespace pelk::script
