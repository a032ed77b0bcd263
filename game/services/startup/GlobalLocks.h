#pragma once
// The game side's three shared lock objects: counted engine locks made once
// at application start and let go at its exit, for game code that shares a
// lock between objects of different lifetimes.

#include <cstddef>

namespace vexa {
class EngineContext;
class EngineLock;
} // namespace vexa

inline constexpr std::size_t kGlobalLockObjectCount = 3;

// Makes each of the three locks that does not exist yet from the context's
// allocator. True when all three exist afterwards; a lock that cannot be
// made leaves its slot empty (the others are kept).
bool CreateGlobalLockObjects(vexa::EngineContext* pContext);
// Drops the reference of each lock that exists (the last reference frees
// it) and empties its slot. Calling it again does nothing.
void ReleaseGlobalLockObjects();
// Lock n (0..2), or null when it does not exist or n is out of range.
vexa::EngineLock* GetGlobalLockObject(std::size_t n);
