#include "game/ai/AiManager.h"

#include "game/data/records/TroopsData.h"

#include <cstddef>

namespace {

bool IsMoveCostArea(int nAreaId)
{
    return nAreaId >= 0 && nAreaId < CAIManager::kMoveCostAreaCount;
}

std::size_t MoveCostIndex(int nFromArea, int nToArea)
{
    return static_cast<std::size_t>(nFromArea) * CAIManager::kMoveCostAreaCount + static_cast<std::size_t>(nToArea);
}

} // namespace

void CAIManager::Reset()
{
    ++m_nResetCount;
    m_districts.clear();
    ClearMoveCostCache();
}

void CAIManager::OnWorldReplaced(bool bLoadedGame)
{
    ++m_nWorldReplacedCount;
    m_bLastWorldLoaded = bLoadedGame;
    ClearMoveCostCache();
}

void CAIManager::SetDistrictEntry(const CDistrictData* pDistrict, vexa::BehaviorTreeInstance* pInstance)
{
    if (!pDistrict) return;
    if (pInstance)
        m_districts[pDistrict] = pInstance;
    else
        m_districts.erase(pDistrict);
}

vexa::BehaviorTreeInstance* CAIManager::FindTroopsEntry(const CDistrictData* pDistrict) const
{
    const auto it = m_districts.find(pDistrict);
    return it != m_districts.end() ? it->second : nullptr;
}

std::int32_t CAIManager::GetCachedMoveCost(int nFromArea, int nToArea) const
{
    if (!m_pMoveCosts || !IsMoveCostArea(nFromArea) || !IsMoveCostArea(nToArea)) return 0;
    return m_pMoveCosts[MoveCostIndex(nFromArea, nToArea)];
}

void CAIManager::SetCachedMoveCost(int nFromArea, int nToArea, std::int32_t nCost)
{
    if (!IsMoveCostArea(nFromArea) || !IsMoveCostArea(nToArea)) return;
    if (!m_pMoveCosts) {
        constexpr std::size_t kEntries = std::size_t{kMoveCostAreaCount} * kMoveCostAreaCount;
        m_pMoveCosts = std::make_unique<std::int32_t[]>(kEntries);
    }
    m_pMoveCosts[MoveCostIndex(nFromArea, nToArea)] = nCost;
}

void CAIManager::ClearMoveCostCache()
{
    m_pMoveCosts.reset();
}

int CAIManager::RegisterTroops(CTroopsData* pTroops)
{
    if (!pTroops || m_troops.find(pTroops) != m_troops.end()) return 0;
    BehaviorTreeInstance* pInstance = pTroops->GetBehavior();
    if (!pInstance) pInstance = CreateBehaviorTreeInstance(GetTroopsTree());
    if (!pInstance) return 0;
    m_troops.emplace(pTroops, pInstance);
    pTroops->SetBehavior(pInstance);
    return 1;
}

void CAIManager::DestroyTroopsInstance(CTroopsData* pTroops, BehaviorTreeInstance* pInstance)
{
    ReleaseHeapListEntries(pInstance, kTroopsAgentType);
    DestroyBehaviorTreeInstance(pInstance);
    if (pTroops) pTroops->SetBehavior(nullptr);
}

void CAIManager::UnregisterTroops(CTroopsData* pTroops)
{
    if (!pTroops) return;
    if (const auto it = m_troops.find(pTroops); it != m_troops.end()) {
        BehaviorTreeInstance* const pInstance = it->second;
        m_troops.erase(it);
        // The record may hold another instance than the registered one only
        // by a fault elsewhere; both go so that none is left behind.
        if (pTroops->GetBehavior() && pTroops->GetBehavior() != pInstance)
            DestroyTroopsInstance(nullptr, pTroops->GetBehavior());
        DestroyTroopsInstance(pTroops, pInstance);
        return;
    }
    if (BehaviorTreeInstance* const pOwn = pTroops->GetBehavior()) DestroyTroopsInstance(pTroops, pOwn);
}

void CAIManager::UnregisterAllTroops()
{
    while (!m_troops.empty()) UnregisterTroops(m_troops.begin()->first);
}

BehaviorTreeInstance* CAIManager::FindTroopsEntry(const CTroopsData* pTroops) const
{
    const auto it = m_troops.find(pTroops);
    return it != m_troops.end() ? it->second : nullptr;
}

CAIManager& GetAIManager()
{
    static CAIManager s_manager;
    return s_manager;
}
