#pragma once
// Trivial behaviours that many virtual slots of the engine and the game
// share, named once so that an override can say which one it is. None of
// them touches global state.

#include <cstdint>

namespace vexa {

// Empty hooks of controls, screens and game objects.
template <class... TArgs>
constexpr void NoOperation(TArgs&&...)
{
}

// Empty slots of engine shaders, renderers and type infos.
template <class... TArgs>
constexpr void NoOperationEngine(TArgs&&...)
{
}

template <class... TArgs>
constexpr bool ReturnTrue(TArgs&&...)
{
    return true;
}

template <class... TArgs>
constexpr bool ReturnFalse(TArgs&&...)
{
    return false;
}

// 0, or none, whatever the result type.
template <class TResult = int, class... TArgs>
constexpr TResult ReturnZeroValue(TArgs&&...)
{
    return TResult{};
}

template <class TObject>
constexpr TObject* ReturnArgument(TObject* pObject)
{
    return pObject;
}

template <class TObject, class TValue>
constexpr TValue ReturnSecondArgument(TObject&&, TValue value)
{
    return value;
}

struct SIntPair {
    std::int32_t m_nFirst;
    std::int32_t m_nSecond;
};

constexpr SIntPair* MakeIntPair(SIntPair* pPair, std::int32_t nFirst, std::int32_t nSecond)
{
    pPair->m_nFirst = nFirst;
    pPair->m_nSecond = nSecond;
    return pPair;
}

template <class T>
constexpr T** StorePointerAndReturnOut(T** ppOut, T* pPointer)
{
    *ppOut = pPointer;
    return ppOut;
}

} // namespace vexa
