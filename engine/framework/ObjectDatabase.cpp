#include "engine/framework/ObjectDatabase.h"

#include <algorithm>

namespace pelk {

// ---------------------------------------------------------------------------
// Objects

CFrameworkObject::CFrameworkObject(std::uint32_t nNameHash, std::unique_ptr<IObjectInstance> pInstance,
                                   std::uint32_t nBuildSteps)
    : m_nNameHash(nNameHash), m_pInstance(std::move(pInstance)), m_nBuildStepsLeft(nBuildSteps)
{
}

bool CFrameworkObject::GetProperty(std::uint32_t nHash, std::uint32_t& nValue) const
{
    const std::lock_guard lock(m_propertyLock);
    const auto it = m_properties.find(nHash);
    if (it == m_properties.end()) return false;
    nValue = it->second;
    return true;
}

void CFrameworkObject::SetProperty(std::uint32_t nHash, std::uint32_t nValue)
{
    const std::lock_guard lock(m_propertyLock);
    m_properties[nHash] = nValue;
}

std::vector<std::uint32_t> CFrameworkObject::GetHashListProperty(std::uint32_t nHash) const
{
    const std::lock_guard lock(m_propertyLock);
    const auto it = m_hashLists.find(nHash);
    return it == m_hashLists.end() ? std::vector<std::uint32_t>() : it->second;
}

void CFrameworkObject::SetHashListProperty(std::uint32_t nHash, std::vector<std::uint32_t> hashes)
{
    const std::lock_guard lock(m_propertyLock);
    m_hashLists[nHash] = std::move(hashes);
}

bool CFrameworkObject::StepBuild()
{
    std::uint32_t nLeft = m_nBuildStepsLeft.load();
    while (nLeft > 0 && !m_nBuildStepsLeft.compare_exchange_weak(nLeft, nLeft - 1)) {}
    return nLeft <= 1;
}

// ---------------------------------------------------------------------------
// The database

CObjectDatabase::~CObjectDatabase() = default;

CFrameworkObject* CObjectDatabase::AddObject(std::uint32_t nHash, std::unique_ptr<IObjectInstance> pInstance)
{
    const std::lock_guard lock(m_lock);
    m_resident.push_back(std::make_unique<CFrameworkObject>(nHash, std::move(pInstance)));
    return m_resident.back().get();
}

void CObjectDatabase::DefineDatabase(std::uint32_t nHash, std::uint32_t nBuildSteps)
{
    const std::lock_guard lock(m_lock);
    m_databases[nHash].m_nBuildSteps = nBuildSteps;
}

CFrameworkObject* CObjectDatabase::AddDatabaseObject(std::uint32_t nDatabaseHash, std::uint32_t nHash,
                                                     std::unique_ptr<IObjectInstance> pInstance)
{
    const std::lock_guard lock(m_lock);
    auto& objects = m_databases[nDatabaseHash].m_objects;
    objects.push_back(std::make_unique<CFrameworkObject>(nHash, std::move(pInstance)));
    return objects.back().get();
}

CResourceEntry* CObjectDatabase::AddResource(std::uint32_t nHash, std::uint32_t nLoadAfterQueries,
                                             std::uint32_t nBuildSteps, CResourceEntry::Factory factory)
{
    const std::lock_guard lock(m_lock);
    m_resources.push_back(std::unique_ptr<CResourceEntry>(
        new CResourceEntry(nHash, nLoadAfterQueries, nBuildSteps, std::move(factory))));
    return m_resources.back().get();
}

CFrameworkObject* CObjectDatabase::FindVisibleLocked(std::uint32_t nHash) const
{
    if (nHash == 0) return nullptr;
    for (auto it = m_sceneStack.rbegin(); it != m_sceneStack.rend(); ++it) {
        const auto database = m_databases.find(*it);
        if (database == m_databases.end()) continue;
        for (const auto& pObject : database->second.m_objects) {
            if (pObject->GetNameHash() == nHash) return pObject.get();
        }
    }
    for (const auto& pObject : m_resident) {
        if (pObject->GetNameHash() == nHash) return pObject.get();
    }
    return nullptr;
}

CFrameworkObject* CObjectDatabase::AcquireObject(std::uint32_t nHash)
{
    const std::lock_guard lock(m_lock);
    CFrameworkObject* const pObject = FindVisibleLocked(nHash);
    if (pObject) ++pObject->m_nObjectRefs;
    return pObject;
}

void CObjectDatabase::ReleaseObject(CFrameworkObject* pObject)
{
    if (!pObject) return;
    std::int32_t nCount = pObject->m_nObjectRefs.load();
    do {
        if (nCount <= 0) return;
    } while (!pObject->m_nObjectRefs.compare_exchange_weak(nCount, nCount - 1));
    if (nCount == 1 && pObject->m_bCreatedFromResource) delete pObject;
}

void CObjectDatabase::AddSlotReference(CFrameworkObject* pObject)
{
    if (pObject) ++pObject->m_nSlotRefs;
}

void CObjectDatabase::ReleaseSlotReference(CFrameworkObject* pObject)
{
    if (!pObject) return;
    std::int32_t nCount = pObject->m_nSlotRefs.load();
    do {
        if (nCount <= 0) return;
    } while (!pObject->m_nSlotRefs.compare_exchange_weak(nCount, nCount - 1));
}

bool CObjectDatabase::PushDatabase(std::uint32_t nHash)
{
    const std::lock_guard lock(m_lock);
    m_pushLog.push_back(nHash);
    const auto database = m_databases.find(nHash);
    if (nHash == 0 || database == m_databases.end()) return false;
    if (std::ranges::find(m_refusedPushes, nHash) != m_refusedPushes.end()) return false;
    m_sceneStack.push_back(nHash);
    m_nPendingBuildSteps += database->second.m_nBuildSteps;
    return true;
}

bool CObjectDatabase::PopSceneDatabase()
{
    const std::lock_guard lock(m_lock);
    if (m_nPopRefusals > 0) {
        if (m_nPopsBeforeRefusals > 0) {
            --m_nPopsBeforeRefusals;
        } else {
            --m_nPopRefusals;
            return false;
        }
    }
    if (m_sceneStack.empty()) return false;
    m_sceneStack.pop_back();
    ++m_nPops;
    return true;
}

bool CObjectDatabase::IsBuildPending() const
{
    const std::lock_guard lock(m_lock);
    return m_nPendingBuildSteps > 0;
}

void CObjectDatabase::StepPendingBuild()
{
    const std::lock_guard lock(m_lock);
    if (!m_bBuildsHeld && m_nPendingBuildSteps > 0) --m_nPendingBuildSteps;
}

CResourceEntry* CObjectDatabase::FindResource(std::uint32_t nHash) const
{
    const std::lock_guard lock(m_lock);
    for (const auto& pEntry : m_resources) {
        if (pEntry->GetHash() == nHash) return pEntry.get();
    }
    return nullptr;
}

void CObjectDatabase::AddUseReference(CResourceEntry* pEntry)
{
    if (pEntry) ++pEntry->m_nUseRefs;
}

void CObjectDatabase::ReleaseUseReference(CResourceEntry* pEntry)
{
    if (pEntry && pEntry->m_nUseRefs.load() > 0) --pEntry->m_nUseRefs;
}

bool CObjectDatabase::IsDataLoaded(CResourceEntry* pEntry)
{
    if (!pEntry) return false;
    std::uint32_t nLeft = pEntry->m_nQueriesUntilLoaded.load();
    while (nLeft > 0 && !pEntry->m_nQueriesUntilLoaded.compare_exchange_weak(nLeft, nLeft - 1)) {}
    return nLeft == 0;
}

CFrameworkObject* CObjectDatabase::CreateObjectFromResource(CResourceEntry* pEntry, std::uint32_t nEntry)
{
    if (!pEntry || pEntry->m_nQueriesUntilLoaded.load() != 0 || !pEntry->m_factory) return nullptr;
    std::unique_ptr<IObjectInstance> pInstance = pEntry->m_factory(nEntry);
    if (!pInstance) return nullptr;
    auto* const pObject =
        new CFrameworkObject(pEntry->GetHash(), std::move(pInstance), pEntry->m_nBuildSteps);
    pObject->m_bCreatedFromResource = true;
    pObject->m_nObjectRefs = 1;
    ++pEntry->m_nCreated;
    return pObject;
}

void CObjectDatabase::RefusePush(std::uint32_t nHash)
{
    const std::lock_guard lock(m_lock);
    m_refusedPushes.push_back(nHash);
}

void CObjectDatabase::RefuseNextPops(std::uint32_t nCount, std::uint32_t nAllowFirst)
{
    const std::lock_guard lock(m_lock);
    m_nPopRefusals = nCount;
    m_nPopsBeforeRefusals = nCount > 0 ? nAllowFirst : 0;
}

void CObjectDatabase::HoldBuilds(bool bHold)
{
    const std::lock_guard lock(m_lock);
    m_bBuildsHeld = bHold;
}

std::vector<std::uint32_t> CObjectDatabase::GetPushLog() const
{
    const std::lock_guard lock(m_lock);
    return m_pushLog;
}

std::uint32_t CObjectDatabase::GetPopCount() const
{
    const std::lock_guard lock(m_lock);
    return m_nPops;
}

std::vector<std::uint32_t> CObjectDatabase::GetSceneStack() const
{
    const std::lock_guard lock(m_lock);
    return m_sceneStack;
}

std::uint32_t CObjectDatabase::GetPendingBuildSteps() const
{
    const std::lock_guard lock(m_lock);
    return m_nPendingBuildSteps;
}

// ---------------------------------------------------------------------------
// List containers

bool CListContainer::Add(CFrameworkObject* pObject)
{
    if (!pObject) return false;
    const std::lock_guard lock(m_lock);
    if (std::ranges::find(m_objects, pObject) != m_objects.end()) return false;
    m_objects.push_back(pObject);
    return true;
}

bool CListContainer::Remove(CFrameworkObject* pObject)
{
    const std::lock_guard lock(m_lock);
    return std::erase(m_objects, pObject) != 0;
}

bool CListContainer::Contains(const CFrameworkObject* pObject) const
{
    const std::lock_guard lock(m_lock);
    return std::ranges::find(m_objects, pObject) != m_objects.end();
}

std::vector<CFrameworkObject*> CListContainer::GetObjects() const
{
    const std::lock_guard lock(m_lock);
    return m_objects;
}

void CListContainer::Clear()
{
    const std::lock_guard lock(m_lock);
    m_objects.clear();
}

} // namespace pelk
