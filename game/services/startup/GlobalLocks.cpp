#include "game/services/startup/GlobalLocks.h"

#include "engine/platform/context/EngineLock.h"

#include <array>

namespace {

std::array<vexa::EngineLock*, kGlobalLockObjectCount> g_globalLocks{};

} // namespace

bool CreateGlobalLockObjects(vexa::EngineContext* pContext)
{
    bool bAll = true;
    for (vexa::EngineLock*& pLock : g_globalLocks) {
        if (!pLock) pLock = vexa::CreateLockObject(pContext);
        bAll = bAll && pLock != nullptr;
    }
    return bAll;
}

void ReleaseGlobalLockObjects()
{
    for (vexa::EngineLock*& pLock : g_globalLocks) {
        // The count is dropped under the engine context's reference lock.
        if (pLock) pLock->Release();
        pLock = nullptr;
    }
}

vexa::EngineLock* GetGlobalLockObject(std::size_t n)
{
    return n < g_globalLocks.size() ? g_globalLocks[n] : nullptr;
}
