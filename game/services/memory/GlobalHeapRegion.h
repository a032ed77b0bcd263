#pragma once
// pending: the application shell's system-heap service behind the global
// heap. Only the part the global heap needs is here.

#include <cstddef>

// pending: the shell's AllocateFromGlobalHeap. Marks the global heap as in
// use (a process-wide flag set once) and returns malloc(nSize), null when
// that fails; nFlag is not used. Release the block with std::free.
void* AllocateFromGlobalHeap(std::size_t nSize, int nFlag);

// Whether AllocateFromGlobalHeap has been called.
bool IsGlobalHeapInUse();
