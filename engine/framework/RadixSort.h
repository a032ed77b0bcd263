#pragma once
// The stable least-significant-digit radix sort the framework's tables are
// built with: four passes of 8 bits over a 32-bit key, between the items and
// a scratch array of the same size. Equal keys keep their order.

#include <cstdint>
#include <utility>

namespace pelk {

// Sorts nCount items by keyOf(item); the sorted items end in pItems.
template <class T, class KeyOf>
void RadixSortWithBuffer(T* pItems, std::uint32_t nCount, T* pScratch, KeyOf keyOf)
{
    T* pFrom = pItems;
    T* pTo = pScratch;
    for (std::uint32_t nShift = 0; nShift < 32; nShift += 8) {
        std::uint32_t counts[256] = {};
        for (std::uint32_t i = 0; i < nCount; ++i) ++counts[(keyOf(pFrom[i]) >> nShift) & 0xffu];
        std::uint32_t nSum = 0;
        for (std::uint32_t& nBucket : counts) {
            const std::uint32_t nHere = nBucket;
            nBucket = nSum;
            nSum += nHere;
        }
        for (std::uint32_t i = 0; i < nCount; ++i)
            pTo[counts[(keyOf(pFrom[i]) >> nShift) & 0xffu]++] = pFrom[i];
        std::swap(pFrom, pTo);
    }
    // Four passes: the sorted items are back in pItems.
}

} // namespace pelk
