#pragma once
// Big reservations of address space. The game takes its whole long-lived
// memory (2.3 GB, most of it the engine's share) as one block at start-up
// and carves it; the block is reserved without committing memory, so pages
// cost nothing until they are first touched, as on a system that commits on
// demand.

#include <cstddef>

namespace host {

// A zero-filled, readable and writable block of nSize bytes whose pages are
// backed only when touched; page aligned. Null when the system has no
// address space for it or nSize is 0.
void* ReserveAddressSpace(std::size_t nSize);
// Gives back a block of ReserveAddressSpace with its size; null is ignored.
void ReleaseAddressSpace(void* pBlock, std::size_t nSize);

} // namespace host
