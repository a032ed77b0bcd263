#pragma once
// Creating game objects on the global heap. Every construction site tests
// the result: exhaustion of the 128 MiB heap yields null, never an
// exception.
//
//   CForceWork* pWork = GameNew<CForceWork>(nForceId);
//   if (!pWork) return false;
//   ...
//   GameDelete(pWork);

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// A raw block of the process-wide global heap (16-byte aligned, tag {48, 0});
// null when the heap is exhausted. GameFree takes any such block; null is
// ignored.
void* GameAllocate(std::size_t nSize);
void GameFree(void* pBlock);

inline constexpr std::size_t kGameHeapAlignment = 16;

// Constructs a T in a block of the global heap; null when no block is left.
template <class T, class... TArgs>
T* GameNew(TArgs&&... args)
{
    static_assert(alignof(T) <= kGameHeapAlignment, "the global heap aligns blocks to 16 bytes");
    void* const pBlock = GameAllocate(sizeof(T));
    if (!pBlock) return nullptr;
    return ::new (pBlock) T(std::forward<TArgs>(args)...);
}

// Destroys an object made by GameNew (through a base pointer too, when the
// destructor is virtual) and gives its block back. Null does nothing.
template <class T>
void GameDelete(T* pObject)
{
    if (!pObject) return;
    void* pBlock = const_cast<void*>(static_cast<const volatile void*>(pObject));
    if constexpr (std::is_polymorphic_v<T>) {
        // The block starts at the most-derived object, which is not where a
        // secondary base lies.
        pBlock = const_cast<void*>(dynamic_cast<const volatile void*>(pObject));
    }
    pObject->~T();
    GameFree(pBlock);
}

namespace game_allocation_detail {

// An array block starts with its element count, padded to the heap alignment.
inline constexpr std::size_t kArrayPrefix = kGameHeapAlignment;

} // namespace game_allocation_detail

// nCount value-initialised elements in one block; null when the heap is
// exhausted or the size does not fit a size_t.
template <class T>
T* GameNewArray(std::size_t nCount)
{
    static_assert(alignof(T) <= kGameHeapAlignment, "the global heap aligns blocks to 16 bytes");
    using game_allocation_detail::kArrayPrefix;
    if (nCount > (SIZE_MAX - kArrayPrefix) / sizeof(T)) return nullptr;
    void* const pBlock = GameAllocate(kArrayPrefix + nCount * sizeof(T));
    if (!pBlock) return nullptr;
    ::new (pBlock) std::size_t(nCount);
    T* const pFirst = reinterpret_cast<T*>(static_cast<unsigned char*>(pBlock) + kArrayPrefix);
    for (std::size_t i = 0; i < nCount; ++i) ::new (static_cast<void*>(pFirst + i)) T();
    return pFirst;
}

// Destroys the elements of an array made by GameNewArray, last first, and
// gives the block back. Null does nothing.
template <class T>
void GameDeleteArray(T* pFirst)
{
    if (!pFirst) return;
    using game_allocation_detail::kArrayPrefix;
    void* const pBlock = reinterpret_cast<unsigned char*>(pFirst) - kArrayPrefix;
    const std::size_t nCount = *std::launder(static_cast<std::size_t*>(pBlock));
    for (std::size_t i = nCount; i > 0; --i) pFirst[i - 1].~T();
    GameFree(pBlock);
}
