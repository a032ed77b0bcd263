// pending: see PendingObjectTypes.h.

#include "engine/framework/PendingObjectTypes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

namespace pelk {

namespace {

struct SRegistry {
    std::recursive_mutex m_lock;
    std::map<std::uint32_t, const STypeInfo*> m_types;
    std::map<std::uint32_t, std::unique_ptr<CObjectRecord>> m_objects;
};

SRegistry& Registry()
{
    static SRegistry registry;
    return registry;
}

// Destroys a record whose last reference went (lock held).
void DestroyLocked(SRegistry& registry, CObjectRecord* pRecord)
{
    const auto it = registry.m_objects.find(pRecord->GetNameHash());
    if (it == registry.m_objects.end() || it->second.get() != pRecord) return;
    std::unique_ptr<CObjectRecord> pOwned = std::move(it->second);
    registry.m_objects.erase(it);
    const STypeInfo* const pType = pOwned->GetTypeInfo();
    if (pType && pType->m_pDestroy) pType->m_pDestroy(*pOwned);
}

} // namespace

const std::vector<std::uint8_t>* CCreationParameterList::FindDataBlock(std::uint32_t nKey) const
{
    const auto it = m_blocks.find(nKey);
    return it == m_blocks.end() ? nullptr : &it->second;
}

const SPropertyDescriptor* FindEntryByKey(const std::vector<SPropertyDescriptor>& table, std::uint32_t nKey)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nKey](const SPropertyDescriptor& entry) { return entry.m_nKey == nKey; });
    return it == table.end() ? nullptr : &*it;
}

bool RegisterTypeInfo(std::uint32_t nHash, const STypeInfo* pInfo)
{
    if (!pInfo) return false;
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    const auto it = registry.m_types.find(nHash);
    if (it != registry.m_types.end()) return it->second == pInfo;
    registry.m_types[nHash] = pInfo;
    return true;
}

void UnregisterTypeInfo(std::uint32_t nHash)
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    registry.m_types.erase(nHash);
}

const STypeInfo* LookupTypeInfoByHash(CFrameworkContext*, std::uint32_t nHash)
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    const auto it = registry.m_types.find(nHash);
    return it == registry.m_types.end() ? nullptr : it->second;
}

bool InheritsFromType(const STypeInfo* pInfo, std::uint32_t nBaseHash, CFrameworkContext* pContext)
{
    std::set<const STypeInfo*> seen;
    std::vector<const STypeInfo*> pending{pInfo};
    while (!pending.empty()) {
        const STypeInfo* const pType = pending.back();
        pending.pop_back();
        if (!pType || !seen.insert(pType).second) continue;
        if (pType->m_nTypeHash == nBaseHash) return true;
        for (const std::uint32_t nBase : pType->m_baseHashes) {
            if (nBase == nBaseHash) return true;
            pending.push_back(LookupTypeInfoByHash(pContext, nBase));
        }
    }
    return false;
}

bool InheritsFromBehavior(const STypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromType(pInfo, kBehaviorCategoryHash, pContext);
}

CObjectRecord* CreateObjectRecord(CFrameworkContext* pContext, std::uint32_t nNameHash, std::uint32_t nTypeHash,
                                  const CCreationParameterList& params)
{
    const STypeInfo* const pType = LookupTypeInfoByHash(pContext, nTypeHash);
    if (!pType || nNameHash == 0) return nullptr;
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    if (registry.m_objects.count(nNameHash) != 0) return nullptr;
    auto pRecord = std::make_unique<CObjectRecord>(nNameHash, pType);
    if (pType->m_pCreate && !pType->m_pCreate(*pRecord, params)) return nullptr;
    CObjectRecord* const pResult = pRecord.get();
    AddObjectReference(pResult);
    registry.m_objects[nNameHash] = std::move(pRecord);
    return pResult;
}

void DestroyObjectRecord(CObjectRecord* pRecord, CFrameworkContext* pContext)
{
    ReleaseObjectReference(pRecord, nullptr, pContext);
}

CObjectRecord* AcquireObjectRecordByNameHash(CFrameworkContext*, CTask*, std::uint32_t nNameHash)
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    const auto it = registry.m_objects.find(nNameHash);
    if (it == registry.m_objects.end()) return nullptr;
    AddObjectReference(it->second.get());
    return it->second.get();
}

void ReleaseAcquiredObject(CObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    ReleaseObjectReference(pRecord, pTask, pContext);
}

void AddObjectReference(CObjectRecord* pRecord)
{
    if (!pRecord) return;
    std::lock_guard lock(Registry().m_lock);
    ++pRecord->m_nReferences;
}

void ReleaseObjectReference(CObjectRecord* pRecord, CTask*, CFrameworkContext*)
{
    if (!pRecord) return;
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.m_lock);
    if (--pRecord->m_nReferences <= 0) DestroyLocked(registry, pRecord);
}

bool StepObjectBuild(CObjectRecord* pRecord)
{
    if (!pRecord) return false;
    if (pRecord->IsBuilt()) return true;
    const STypeInfo* const pType = pRecord->GetTypeInfo();
    if (pType && pType->m_pBuildStep && !pType->m_pBuildStep(*pRecord)) return false;
    pRecord->MarkBuilt();
    return true;
}

} // namespace pelk
