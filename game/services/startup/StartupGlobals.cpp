#include "game/services/startup/StartupGlobals.h"

#include "engine/gfx/material/MaterialFeatureResource.h"
#include "engine/platform/math/Noise.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"

#include <cstdlib>
#include <mutex>

namespace {

std::array<std::uint8_t, 256> g_noiseTable{};

void BuildMessageManager()
{
    GetMessageManager();
}

void BuildDataMessageTables()
{
    GetDataMessageTables();
}

void BuildListLocks()
{
    // The pools' element and handle mutexes are built with the pools
    // (constant-initialised); the pointer lists' lock is built here.
    qlib::SharedListLock();
}

void BuildPersonList()
{
    GetGlobalPersonList();
}

void ReleasePersonList()
{
    GetGlobalPersonList().ReleaseSharedList();
}

void BuildIntList()
{
    GetGlobalIntList();
}

void ReleaseIntList()
{
    GetGlobalIntList().Release();
}

void BuildMaterialFeatureResource()
{
    vexa::GetMaterialFeatureResourceObject();
}

void ReleaseMaterialFeatureResource()
{
    vexa::GetMaterialFeatureResourceObject().Release();
}

constexpr SStartupGlobal kBuiltInGlobals[] = {
    {"message manager", &BuildMessageManager, &UnloadGameMessages},
    {"data message tables", &BuildDataMessageTables, &UnloadDataMessages},
    {"list locks", &BuildListLocks, nullptr},
    {"global person list", &BuildPersonList, &ReleasePersonList},
    {"global int list", &BuildIntList, &ReleaseIntList},
    {"material feature resource", &BuildMaterialFeatureResource, &ReleaseMaterialFeatureResource},
    {"noise table", &InitGlobalNoiseTable, nullptr},
};
constexpr std::size_t kBuiltInCount = std::size(kBuiltInGlobals);

struct SRegistry {
    std::mutex m_lock;
    std::array<SStartupGlobal, kMaxRegisteredGlobals> m_registered{};
    std::size_t m_nRegistered = 0;
    std::size_t m_nBuilt = 0; // built-in first, then registered
};

SRegistry& Registry()
{
    // Never destroyed: ShutdownStartupGlobals runs from atexit.
    static SRegistry* const s_pRegistry = new SRegistry;
    return *s_pRegistry;
}

const SStartupGlobal& EntryAt(const SRegistry& registry, std::size_t n)
{
    return n < kBuiltInCount ? kBuiltInGlobals[n] : registry.m_registered[n - kBuiltInCount];
}

} // namespace

bool RegisterStartupGlobal(const char* pszName, StartupAction pInit, StartupAction pExit)
{
    SRegistry& registry = Registry();
    const std::lock_guard lock(registry.m_lock);
    if (registry.m_nBuilt != 0 || registry.m_nRegistered == kMaxRegisteredGlobals) return false;
    registry.m_registered[registry.m_nRegistered++] = {pszName, pInit, pExit};
    return true;
}

bool ClearRegisteredStartupGlobals()
{
    SRegistry& registry = Registry();
    const std::lock_guard lock(registry.m_lock);
    if (registry.m_nBuilt != 0) return false;
    registry.m_nRegistered = 0;
    return true;
}

void InitStartupGlobals()
{
    SRegistry& registry = Registry();
    const std::lock_guard lock(registry.m_lock);
    const std::size_t nTotal = kBuiltInCount + registry.m_nRegistered;
    if (registry.m_nBuilt == nTotal) return;
    while (registry.m_nBuilt < nTotal) {
        const SStartupGlobal& global = EntryAt(registry, registry.m_nBuilt);
        if (global.m_pInit) global.m_pInit();
        ++registry.m_nBuilt;
    }
    // Registered after the objects were built, so that at exit the exit
    // actions run before the run-time destroys those objects. Shutting down
    // twice does nothing, so a registration per building pass is harmless.
    std::atexit(&ShutdownStartupGlobals);
}

void ShutdownStartupGlobals()
{
    SRegistry& registry = Registry();
    const std::lock_guard lock(registry.m_lock);
    while (registry.m_nBuilt > 0) {
        const SStartupGlobal& global = EntryAt(registry, --registry.m_nBuilt);
        if (global.m_pExit) global.m_pExit();
    }
}

std::size_t GetBuiltStartupGlobalCount()
{
    SRegistry& registry = Registry();
    const std::lock_guard lock(registry.m_lock);
    return registry.m_nBuilt;
}

std::span<const SStartupGlobal> GetBuiltInStartupGlobals()
{
    return kBuiltInGlobals;
}

qlib::ptr_list<CPersonData*>& GetGlobalPersonList()
{
    static qlib::ptr_list<CPersonData*> s_list;
    return s_list;
}

qlib::list<int>& GetGlobalIntList()
{
    static qlib::list<int> s_list;
    return s_list;
}

std::span<const std::uint8_t, 256> GetGlobalNoiseTable()
{
    return g_noiseTable;
}

void InitGlobalNoiseTable()
{
    vexa::InitNoisePermutation(g_noiseTable);
}
