#pragma once
// The framework's memory helpers: blocks from the shared-memory allocator
// of the engine context (the process's platform context), tagged as
// framework memory.

#include <cstddef>

namespace pelk {

// Reallocates pOld (callers pass null) to nSize bytes; null without an
// engine context or memory.
void* AllocateSharedMemory(void* pOld, std::size_t nSize);
// Frees a block of AllocateSharedMemory; null is ignored.
void FreeSharedMemory(void* pBlock);

} // namespace pelk
