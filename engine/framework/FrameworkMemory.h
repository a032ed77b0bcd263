#pragma once
// The framework's memory helpers: blocks from the shared-memory allocator
// of the engine context (the process's platform context), tagged as
// framework memory.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>

namespace pelk {

// Reallocates pOld (callers pass null) to nSize bytes; null without an
// engine context or memory.
void* AllocateSharedMemory(void* pOld, std::size_t nSize);
// Frees a block of AllocateSharedMemory; null is ignored.
void FreeSharedMemory(void* pBlock);

// The fallback of script-machine containers without an allocator of their
// own: the process-wide script allocator (ScriptSupport.h) with the script
// tag 30. Null, and nothing freed, while none is installed.
void* AllocateScriptMemory(std::size_t nSize);
void FreeScriptMemory(void* pBlock);

// The allocator's free; a null allocator or block is ignored.
void FreeWithAllocator(vexa::IMemoryAllocator* pAllocator, void* pBlock);
// memcpy that returns the destination.
void* CopyBytes(void* pDestination, const void* pSource, std::size_t nCount);

} // namespace pelk
