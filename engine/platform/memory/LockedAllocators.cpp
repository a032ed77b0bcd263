#include "engine/platform/memory/LockedAllocators.h"

#include <new>

namespace vexa {

std::recursive_mutex& GetContextAllocatorLock()
{
    // Built on first use and never destroyed, so allocators freed by static
    // destructors at exit still find their lock.
    alignas(std::recursive_mutex) static unsigned char s_storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* const s_pLock = ::new (static_cast<void*>(s_storage)) std::recursive_mutex;
    return *s_pLock;
}

} // namespace vexa
