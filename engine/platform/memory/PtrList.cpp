#include "engine/platform/memory/PtrList.h"

#include <new>

namespace qlib {
namespace {

// Constant-initialised, so lists made by static initialisers before any
// code runs find it (not built) whatever the order of initialisation.
constinit shared_pointer_pool g_sharedListPool{};

} // namespace

shared_pointer_pool& GetSharedListPool()
{
    return g_sharedListPool;
}

CSharedListLock& SharedListLock()
{
    // Never destroyed: lists destroyed by static destructors still find it.
    alignas(CSharedListLock) static unsigned char s_storage[sizeof(CSharedListLock)];
    static CSharedListLock* const s_pLock = ::new (static_cast<void*>(s_storage)) CSharedListLock;
    return *s_pLock;
}

bool InitializeSharedListPool(vexa::IMemoryAllocator* pAllocator, std::uint64_t nNodeCount,
                              std::uint32_t nHandleCount)
{
    if (!g_sharedListPool.Initialize(nNodeCount, nHandleCount, pAllocator, true)) return false;
    SharedListLock().SetInUse(true);
    return true;
}

void TerminateSharedListPool()
{
    SharedListLock().SetInUse(false);
    g_sharedListPool.Terminate();
}

} // namespace qlib
