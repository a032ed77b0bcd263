#pragma once
// Small services of the application shell that every layer of the game
// uses: the millisecond clock, the system heap pair behind the global heap
// and the game memory block, a free through a given allocator, and an
// atomic decrement of a bit field.

#include <cstddef>
#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

// The engine's time counter in milliseconds (counter x 1000 / frequency);
// 0 while there is no engine context.
std::int64_t GetTimeMilliseconds();

// A block of nSize bytes from the system heap (16-byte aligned); null when
// the system has none.
void* AllocateFromSystemHeap(std::size_t nSize);
// Gives back a block of AllocateFromSystemHeap; null is ignored.
void FreeFromSystemHeap(void* pBlock);

// Frees pBlock through pAllocator when both are there; always 0.
int FreeThroughAllocator(void* pBlock, vexa::IMemoryAllocator* pAllocator);

// Atomically replaces the bits of word that nMask selects (a contiguous
// mask) by their value minus 1, wrapping within the field, and yields the
// new field bits (still in place). With a one-bit mask the bit toggles.
std::uint32_t AtomicDecrementField(std::uint32_t& word, std::uint32_t nMask);
